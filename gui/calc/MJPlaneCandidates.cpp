#include "MJPlaneCandidates.h"

#include "MJBuffers.h"
#include "MJLinkPairs.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>
#include <tuple>

namespace {

// The three candidate rows of X, Y, Z into rows (three strides): per character the majority state
// where two agree (candidate 0 takes Y's state where only Y and Z agree), else X's, Y's and Z's
// state. Only candidate 0 without `all`. True when some character has three different states.
// The usual plane counts are template arguments, so that the loops over the planes unroll.
template <std::size_t Planes, bool All>
bool BuildRowsOn(const uint64_t* x, const uint64_t* y, const uint64_t* z, std::size_t w,
                 std::size_t planesGiven, std::size_t stride, uint64_t* rows) {
  const std::size_t planes = Planes > 0 ? Planes : planesGiven;
  uint64_t* c0 = rows;
  uint64_t* c1 = rows + stride;
  uint64_t* c2 = rows + 2 * stride;
  uint64_t anyDistinct = 0;
  for (std::size_t i = 0; i < w; ++i) {
    uint64_t xy = 0, xz = 0, yz = 0;
    for (std::size_t p = 0; p < planes; ++p) {
      const std::size_t o = p * w + i;
      xy |= x[o] ^ y[o];
      xz |= x[o] ^ z[o];
      yz |= y[o] ^ z[o];
    }
    const uint64_t takeX = ~xy | ~xz;     // x agrees with y or with z
    const uint64_t takeY = xy & xz & ~yz; // only y and z agree
    const uint64_t distinct = xy & xz & yz;
    anyDistinct |= distinct;
    // The 'X' mask plane follows the states it belongs to.
    for (std::size_t p = 0; p <= planes; ++p) {
      const std::size_t o = p * w + i;
      c0[o] = (x[o] & ~takeY) | (y[o] & takeY);
      if (All) {
        c1[o] = (x[o] & takeX) | (y[o] & ~takeX);
        c2[o] = (x[o] & takeX) | (y[o] & takeY) | (z[o] & distinct);
      }
    }
  }
  return anyDistinct != 0;
}

template <bool All>
bool BuildRowsBy(const TMJBitSequences& codes, const uint64_t* x, const uint64_t* y,
                 const uint64_t* z, uint64_t* rows) {
  const auto w = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  const std::size_t stride = codes.Stride();
  return WithPlaneCount(planes, [&](auto fixed) {
    return BuildRowsOn<std::size_t{decltype(fixed)::value}, All>(x, y, z, w, planes, stride, rows);
  });
}

bool BuildRows(const TMJBitSequences& codes, const uint64_t* x, const uint64_t* y,
               const uint64_t* z, bool all, uint64_t* rows) {
  return all ? BuildRowsBy<true>(codes, x, y, z, rows) : BuildRowsBy<false>(codes, x, y, z, rows);
}

// The candidate rows of the triple into rows; returns how many there are (one for binary data or
// where no character has three states).
int CandidateRows(const TMJBitSequences& codes, int X, int Y, int Z, bool binary, uint64_t* rows) {
  const bool three = BuildRows(codes, codes.Row(X), codes.Row(Y), codes.Row(Z), !binary, rows);
  return binary || !three ? 1 : 3;
}

// True when the encoded characters at which rows s and z differ (weight 0 and 'X' included) are
// none of `differ`'s. The usual plane counts are template arguments, so that their loop unrolls.
template <std::size_t Planes>
bool DisjointOn(const uint64_t* differ, const uint64_t* s, const uint64_t* z, std::size_t words,
                std::size_t planes) {
  const std::size_t n = Planes > 0 ? Planes : planes;
  for (std::size_t w = 0; w < words; ++w) {
    uint64_t d = 0;
    for (std::size_t p = 0; p < n; ++p) d |= s[p * words + w] ^ z[p * words + w];
    if (d & differ[w]) return false;
  }
  return true;
}

bool DisjointFrom(const uint64_t* differ, const uint64_t* s, const uint64_t* z, std::size_t words,
                  std::size_t planes) {
  return WithPlaneCount(planes, [&](auto fixed) {
    return DisjointOn<std::size_t{decltype(fixed)::value}>(differ, s, z, words, planes);
  });
}

// A link's plain differences seen from one end, for links that differ at one or two encoded
// characters (weight 0 and 'X' as a state included): per character its index, both ends' state
// codes and 'X' marks, in one word (bits 0-1 the count, 3 for more than two). A triple of two
// such links at a sequence S has its cost, sides, shape and candidates in those characters
// alone, every other character agreeing in all three rows. The triples are many and their
// characters fall every way, so the code below decides without branches.
namespace difference {
constexpr uint64_t More = 3;
// Per character: index 16 bits, the other end's state 5, the own state 5, the other's mark 1,
// the own mark 1.
constexpr int FieldBits = 28;
constexpr uint32_t FieldMask = (1u << FieldBits) - 1;
inline int Count(uint64_t d) { return static_cast<int>(d & 3); }
inline uint32_t Field(uint64_t d, int k) {
  return static_cast<uint32_t>(d >> (2 + FieldBits * k)) & FieldMask;
}
inline int CharOf(uint32_t f) { return static_cast<int>(f & 0xFFFF); }
inline uint32_t StateOf(uint32_t f) { return (f >> 16) & 31; }
inline uint32_t OwnStateOf(uint32_t f) { return (f >> 21) & 31; }
inline uint32_t OtherMark(uint32_t f) { return (f >> 26) & 1; }
inline uint32_t OwnMark(uint32_t f) { return (f >> 27) & 1; }
// A change of S's row: a character and the state it takes there.
inline uint64_t Change(uint32_t f) { return f & 0x1FFFFF; }
// The key of a row that differs from S's by `count` changes (ascending by character).
inline uint64_t KeyOf(uint64_t count, uint64_t first, uint64_t second) {
  return count | first << 2 | second << 23;
}
// The differences of the row `other` from the row `own`.
uint64_t Between(const uint64_t* own, const uint64_t* other, std::size_t words,
                 std::size_t planes, bool masked) {
  uint64_t out = 0;
  int n = 0;
  for (std::size_t w = 0; w < words; ++w) {
    uint64_t d = 0;
    for (std::size_t p = 0; p < planes; ++p) d |= own[p * words + w] ^ other[p * words + w];
    while (d != 0) {
      if (n == 2) return More;
      const int bit = std::countr_zero(d);
      d &= d - 1;
      uint32_t state = 0, ownState = 0;
      for (std::size_t p = 0; p < planes; ++p) {
        state |= static_cast<uint32_t>((other[p * words + w] >> bit) & 1) << p;
        ownState |= static_cast<uint32_t>((own[p * words + w] >> bit) & 1) << p;
      }
      uint32_t field = static_cast<uint32_t>(w * 64 + static_cast<std::size_t>(bit)) | state << 16 |
                       ownState << 21;
      if (masked) {
        field |= static_cast<uint32_t>((other[planes * words + w] >> bit) & 1) << 26;
        field |= static_cast<uint32_t>((own[planes * words + w] >> bit) & 1) << 27;
      }
      out |= static_cast<uint64_t>(field) << (2 + FieldBits * n);
      ++n;
    }
  }
  return out | static_cast<uint64_t>(n);
}

// The fields of a and z decoded, with characters that never meet where a field is missing.
struct Pair {
  uint32_t a0, a1, z0, z1;
  int ca0, ca1, cz0, cz1;
  bool m00, m01, m10, m11;
  Pair(uint64_t a, uint64_t z)
      : a0(Field(a, 0)), a1(Field(a, 1)), z0(Field(z, 0)), z1(Field(z, 1)),
        ca0(Count(a) > 0 ? CharOf(a0) : -1), ca1(Count(a) > 1 ? CharOf(a1) : -2),
        cz0(Count(z) > 0 ? CharOf(z0) : -3), cz1(Count(z) > 1 ? CharOf(z1) : -4),
        m00(ca0 == cz0), m01(ca0 == cz1), m10(ca1 == cz0), m11(ca1 == cz1) {}
};

// True when the two sets of differences share no character.
inline bool Disjoint(uint64_t a, uint64_t z) {
  const Pair p(a, z);
  return !(p.m00 | p.m01 | p.m10 | p.m11);
}

// The characters of one or two differences as bits (index mod 64), all bits for none, for more
// or for differences not read yet: two such sets whose bits do not meet share no character.
inline uint64_t CharBits(uint64_t d) {
  const int n = Count(d);
  if (n == 0 || n == 3) return ~uint64_t{0};
  const uint64_t first = uint64_t{1} << (CharOf(Field(d, 0)) & 63);
  const uint64_t second = uint64_t{1} << (CharOf(Field(d, 1)) & 63);
  return n == 2 ? first | second : first;
}

// The triple of S with A (the other end of link i) and Z (that of link j), from the differences
// a and z of A and Z seen from S: what TripleCostAndSides gives, and per candidate the key of
// its row as changes of S's row (0 where it is S's row itself). sIsX: S is the triple's X (and A
// its Y), else S is Y and A is X.
struct Triple {
  int cost = 0, dXZ = 0, dYZ = 0;
  unsigned shape = 0;
  // Per character of a met by z: A and Z agree there, or all three differ; the changes of S's
  // row to A's and to Z's state there; whether S is the triple's X.
  bool same[2] = {false, false}, split[2] = {false, false}, sIsX = false;
  uint64_t toA[2] = {0, 0}, toZ[2] = {0, 0};
  // The key of candidate k's row.
  uint64_t Key(int k) const {
    // Where the three differ, candidate k takes the state of X, Y or Z: S's own for candidate 0
    // when S is X and for candidate 1 when S is Y; where A and Z agree, every candidate takes it.
    const int source = k == 2 ? 2 : (k == 0) == sIsX ? 0 : 1;
    uint64_t changes[2];
    uint64_t count = 0;
    for (int f = 0; f < 2; ++f) {
      const bool take = same[f] | (split[f] & (source != 0));
      changes[count] = same[f] || source == 1 ? toA[f] : toZ[f];
      count += take;
    }
    return count == 0 ? 0 : KeyOf(count, changes[0], count == 2 ? changes[1] : 0);
  }
};

inline void Of(uint64_t a, uint64_t z, bool sIsX, const int* weightOfWord, Triple& t) {
  using B = TMJBitSequences;
  const Pair p(a, z);
  const int na = Count(a), nz = Count(z);
  const int wa0 = na > 0 ? weightOfWord[CharOf(p.a0) >> 6] : 0;
  const int wa1 = na > 1 ? weightOfWord[CharOf(p.a1) >> 6] : 0;
  const int wz0 = nz > 0 ? weightOfWord[CharOf(p.z0) >> 6] : 0;
  const int wz1 = nz > 1 ? weightOfWord[CharOf(p.z1) >> 6] : 0;
  // Per field of a: met by a field of z, and that field.
  const bool met0 = p.m00 | p.m01, met1 = p.m10 | p.m11;
  const uint32_t za0 = p.m00 ? p.z0 : p.z1, za1 = p.m10 ? p.z0 : p.z1;
  const bool same0 = met0 & (StateOf(p.a0) == StateOf(za0));
  const bool same1 = met1 & (StateOf(p.a1) == StateOf(za1));
  const bool split0 = met0 & !same0, split1 = met1 & !same1;
  const bool zOnly0 = nz > 0 && !(p.m00 | p.m10), zOnly1 = nz > 1 && !(p.m01 | p.m11);
  const bool aOnly0 = na > 0 && !met0, aOnly1 = na > 1 && !met1;
  // Distinct states - 1 per character: one where A or Z alone differs or both agree, two where
  // all three differ.
  t.cost = wa0 * (1 + split0) + wa1 * (1 + split1) + wz0 * zOnly0 + wz1 * zOnly1;
  // S to Z over Z's characters; A to Z where A alone, Z alone, or both with their own states.
  const auto open = [](uint32_t x, uint32_t y) { return (x | y) == 0; };
  const int dSZ = wz0 * open(OwnMark(p.z0), OtherMark(p.z0)) + wz1 * open(OwnMark(p.z1), OtherMark(p.z1));
  const int dAZ = wa0 * (aOnly0 & open(OwnMark(p.a0), OtherMark(p.a0))) +
                  wa1 * (aOnly1 & open(OwnMark(p.a1), OtherMark(p.a1))) +
                  wz0 * (zOnly0 & open(OwnMark(p.z0), OtherMark(p.z0))) +
                  wz1 * (zOnly1 & open(OwnMark(p.z1), OtherMark(p.z1))) +
                  wa0 * (split0 & open(OtherMark(p.a0), OtherMark(za0))) +
                  wa1 * (split1 & open(OtherMark(p.a1), OtherMark(za1)));
  t.dXZ = sIsX ? dSZ : dAZ;
  t.dYZ = sIsX ? dAZ : dSZ;
  const unsigned aAlone = sIsX ? B::OnlyXZAgree : B::OnlyYZAgree;
  const unsigned bothAgree = sIsX ? B::OnlyYZAgree : B::OnlyXZAgree;
  t.shape = ((aOnly0 | aOnly1) ? aAlone : 0u) | ((zOnly0 | zOnly1) ? unsigned{B::OnlyXYAgree} : 0u) |
            ((same0 | same1) ? bothAgree : 0u) | ((split0 | split1) ? unsigned{B::AllDiffer} : 0u);
  t.same[0] = same0;
  t.same[1] = same1;
  t.split[0] = split0;
  t.split[1] = split1;
  t.sIsX = sIsX;
  t.toA[0] = Change(p.a0);
  t.toA[1] = Change(p.a1);
  t.toZ[0] = Change(za0);
  t.toZ[1] = Change(za1);
}
}  // namespace difference

// Link keys hold sequence numbers below 2^16, the smaller end first.
constexpr int ShortEnds = 1 << 16;
uint32_t LinkKeyOf(int a, int b) {
  return static_cast<uint32_t>(std::min(a, b)) << 16 | static_cast<uint32_t>(std::max(a, b));
}

// The slot of a link's values at end v (other the other end): 0 at its smaller end.
int SlotOf(int v, int other) { return v > other ? 1 : 0; }

// Bounds kept in one byte, in units of the greatest common divisor of the characters' weights
// (every cost is a multiple of it): 255 stands for no bound at all, and a larger cost is kept as
// the largest value below it (a lower bound claims less, so nothing is passed over wrongly).
struct BoundScale {
  int32_t unit;
  int32_t Widen(uint8_t v) const {
    if (v == UINT8_MAX) return INT32_MAX;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{v} * unit, INT32_MAX - 1));
  }
  uint8_t Narrow(int32_t v) const {
    if (v == INT32_MAX) return UINT8_MAX;
    return static_cast<uint8_t>(std::clamp<int32_t>(v / unit, 0, UINT8_MAX - 1));
  }
};

int32_t WeightUnit(const TMJBitSequences& codes) {
  int32_t unit = 0;
  for (const TMJBitSequences::Group& g : codes.Groups())
    if (g.weight > 0) unit = std::gcd(unit, g.weight);
  return std::max(unit, 1);
}

uint64_t TripleKeyOf(int x, int y, int z) {
  return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 40 |
         static_cast<uint64_t>(static_cast<uint32_t>(std::min(y, z))) << 20 |
         static_cast<uint64_t>(static_cast<uint32_t>(std::max(y, z)));
}

}  // namespace

bool TMJPlaneCandidates::SameKey(const TMJBitSequences& codes, const uint64_t* a,
                                 const uint64_t* b) {
  const std::size_t n = codes.KeyWords();
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

unsigned TMJPlaneCandidates::CandidateCorners(unsigned shape, int k) {
  using B = TMJBitSequences;
  // Candidate 0 keeps X's state except where only Y and Z agree; candidate 1 keeps X's where X
  // agrees with Y or Z and Y's elsewhere; candidate 2 takes the majority and Z's where all three
  // differ (see BuildRows).
  const bool three = (shape & B::AllDiffer) != 0;
  switch (k) {
    case 0:
      return (shape & B::OnlyYZAgree ? 0u : 1u) |
             (three || (shape & B::OnlyXZAgree) ? 0u : 2u) |
             (three || (shape & B::OnlyXYAgree) ? 0u : 4u);
    case 1: return three && !(shape & B::OnlyXZAgree) ? 2u : 0u;
    case 2: return three && !(shape & B::OnlyXYAgree) ? 4u : 0u;
    default: return 0;
  }
}

const uint64_t* TMJPlaneCandidates::BuildRow(const TMJBitSequences& codes, int X, int Y, int Z,
                                             int k, std::vector<uint64_t>& buffer) {
  buffer.resize(codes.Stride() * 3);
  BuildRows(codes, codes.Row(X), codes.Row(Y), codes.Row(Z), k > 0, buffer.data());
  return buffer.data() + codes.Stride() * static_cast<std::size_t>(k);
}

void TMJPlaneCandidates::KeyOrder::Find(std::size_t count, const uint32_t* keys) {
  std::size_t runs = count > 0 ? 1 : 0;
  second = count;
  for (std::size_t k = 1; k < count && runs <= 2; ++k)
    if (keys[k] < keys[k - 1] && ++runs == 2) second = k;
  twoRuns = runs <= 2;
  if (twoRuns) {
    FreeBuffer(sorted);
    return;
  }
  ResizeDiscarding(sorted, count);
  for (std::size_t k = 0; k < count; ++k) sorted[k] = static_cast<int>(k);
  std::sort(sorted.begin(), sorted.end(), [&](int l, int r) {
    const uint32_t kl = keys[l], kr = keys[r];
    return kl != kr ? kl < kr : l < r;
  });
}

void TMJPlaneCandidates::KeyOrder::Free() {
  second = 0;
  twoRuns = true;
  FreeBuffer(sorted);
}

void TMJPlaneCandidates::MarkFreshLinks(const TMJLinkList& links, int maxEnd, int32_t unit) {
  // Links of the last run are known by their ends (positions stay while sequences are only
  // appended). The links come as a few runs sorted by their ends: walked in the order of their
  // ends, they are compared with the last run's list, walked the same way, in one pass (a hash
  // set of millions of links would miss the caches at every look-up).
  const std::size_t c = links.size();
  ResizeDiscarding(fresh_, c);
  ResizeDiscarding(quiet_, c);
  if (maxEnd >= ShortEnds) {
    // Every link counts as new: nothing is passed over.
    std::fill(fresh_.begin(), fresh_.end(), uint8_t{1});
    std::fill(quiet_.begin(), quiet_.end(), EndBounds{{Unknown, Unknown}});
    FreeBuffer(lastKeys_);
    FreeBuffer(lastBounds_);
    lastOrder_.Free();
    order_.Free();
    return;
  }
  ResizeDiscarding(keys_, c);
  for (std::size_t k = 0; k < c; ++k) keys_[k] = LinkKeyOf(links[k].a, links[k].b);
  order_.Find(c, keys_.data());
  // Values kept in another unit are not read.
  const bool known = remembered_ && unit == lastUnit_;
  lastUnit_ = unit;
  // The lists are read and written through plain pointers, so that the byte stores do not make
  // the compiler read the vectors again.
  const uint32_t* keys = keys_.data();
  const uint32_t* lastKeys = lastKeys_.data();
  const EndBounds* lastBounds = lastBounds_.data();
  uint8_t* fresh = fresh_.data();
  EndBounds* quiet = quiet_.data();
  KeyOrder::Walk last(lastOrder_, lastKeys_.size(), lastKeys);
  std::size_t before = c;  // the link visited before
  for (KeyOrder::Walk now(order_, c, keys); !now.Done(); now.Advance()) {
    const std::size_t k = now.At();
    const uint32_t x = keys[k];
    uint8_t isNew = 1;
    EndBounds bounds{{Unknown, Unknown}};
    if (before < c && keys[before] == x) {
      // A link listed twice (squared links may repeat one) is taken as new.
      fresh[before] = 1;
    } else if (known) {
      while (!last.Done() && lastKeys[last.At()] < x) last.Advance();
      if (!last.Done() && lastKeys[last.At()] == x) {
        isNew = 0;
        const std::size_t at = last.At();
        last.Advance();
        // A link listed twice in the last run is left unknown.
        if (last.Done() || lastKeys[last.At()] != x) bounds = lastBounds[at];
      }
    }
    fresh[k] = isNew;
    quiet[k] = bounds;
    before = k;
  }
  // The last run's list is read: this run's keys take its place, and its values' buffer gathers
  // this run's (so that no new pages are taken for them every round).
  lastKeys_.swap(keys_);
  FreeBuffer(keys_);
  idle_.swap(lastBounds_);
  FreeBuffer(lastBounds_);
  lastOrder_.Free();
}

// What every step of a run reads: the run's inputs and the settings that follow from them.
struct TMJPlaneCandidates::RunInputs {
  const TMJBitSequences& codes;
  const TMJDistanceCache* cache;
  const TMJLinkList& links;
  const TMJCandidateSettings& settings;
  const TMJExistingRows& existing;
  TMJRunningBest& running;
  TMJObserver* observer;
  int c = 0;            // links
  int maxEnd = 0;       // the largest sequence number among the count and the links' ends
  std::size_t ends = 0;  // maxEnd + 1
  const int* length = nullptr;  // per link
  bool binary = false;
  int mw = 0;           // the smallest weight
  int32_t unit = 1;     // the bounds' unit (see BoundScale)
  bool fhp = false;     // greedy FHP: no cost bound
  bool shortKeys = false;  // triple keys hold the sequence numbers (below 2^20 apart)
  bool sidesOnPlanes = false;  // every sequence goes through the planes
  bool differences = false;  // the triples of short links are read from their differences
  bool mayStop = false;  // the walk may end at the room (see SetRoom)
  int32_t leastNewCost = 0;  // the least cost of a triple with a new candidate
  std::size_t stride = 0, words = 0, planes = 0;  // of the rows
  // Binary triples with a side of the smallest weight are passed over, so such links are not
  // listed at the sequences.
  bool Listed(int k) const { return !binary || length[k] != mw; }
};

// The walk over the link pairs: the run's inputs copied, so that the compiler keeps them in
// registers through the byte stores of the hot loop, and what the walk carries from link to link.
struct TMJPlaneCandidates::Walker {
  const RunInputs in;
  const BoundScale scale;
  EntryState* entry;   // entry_'s values, read and written through a plain pointer
  uint64_t* differI;   // link i's characters where its ends differ (differI_)
  int nearOf = -1;     // the link whose X near_ holds
};

// The entries walked at one end of link i: the places at .. end in at_, or in freshAt_ (places
// non-null) for the new links alone.
struct TMJPlaneCandidates::EntryRange {
  const int* places = nullptr;
  int at = 0, end = 0;
  uint64_t bits = 0;  // link i's characters there where its disjoint triples are skipped, else 0
  int Place() const { return places ? places[at] : at; }
};

// Link i, X-Y, while its pairs are walked.
struct TMJPlaneCandidates::LinkWalk {
  // Link i's differences at X or Y not read yet.
  static constexpr uint64_t Unread = UINT64_MAX;
  int i, X, Y, dXY;
  int atX, atY;  // link i's own entries at X and at Y
  bool oldI;     // link i was in the last run's list
  const uint64_t* rowX;
  const uint64_t* rowY;
  // Link i's differences at X and at Y (More where they are not read), read when a pair first
  // asks: many links have no pair that comes so far.
  uint64_t differX, differY;
  // Triples centred at X (at Y) may be passed over for disjoint differences.
  bool disjointX, disjointY;
  EntryRange p, q;  // the later links at X and at Y
};

// A pair of links i and j at the shared sequence S: the triple S, A (link i's other end), Z.
struct TMJPlaneCandidates::PairAt {
  std::size_t eI = 0, eJ = 0;  // the links' entries at S
  int j = 0, shared = 0, Z = 0;
  uint64_t differA = 0, differZ = 0;  // A's and Z's differences seen from S
  bool near = false;  // both differ from S at one or two characters
  bool freshJ = false;  // link j is new
  int32_t bound = 0;  // below it the triple does nothing (two old links), else 0
};

// What the triple's cost, sides and look-ups found.
struct TMJPlaneCandidates::TripleAt {
  int cost = 0, dXZ = 0, dYZ = 0;
  int dShared = 0;  // link j's length, the side from S to Z
  unsigned shape = 0;
  difference::Triple fromDifferences;
  bool aboveBest = false;  // above the running best: looked up, never kept
  uint64_t key = 0;        // TripleKeyOf
  int perTriple = 1;       // candidates
};

// The look-ups of the triple's candidates, apart from TripleAt: indexed by candidate, they stay
// in memory, and the triple's values in registers.
struct TMJPlaneCandidates::Lookups {
  // Per candidate: equal to one of the three sequences, which exists; found to exist.
  bool known[3] = {false, false, false};
  bool found[3] = {false, false, false};
  int looked = 0;  // candidates looked up so far, all existing but perhaps the last
};

void TMJPlaneCandidates::Run(const TMJBitSequences& codes, const TMJDistanceCache* cache,
                             const TMJLinkList& links, int count,
                             const TMJCandidateSettings& settings, const TMJExistingRows& existing,
                             TMJRunningBest& running, TMJObserver* observer,
                             const std::vector<int>* lengths) {
  candidates_.clear();
  if (observer) {
    observer->CombinationProgress(0);
    observer->FeasibleCombinations(0);
  }
  RunInputs in{codes, cache, links, settings, existing, running, observer};
  in.c = static_cast<int>(links.size());
  in.binary = settings.binary;
  in.mw = settings.minimumWeight;
  in.maxEnd = count;
  for (const TMJLink& l : links) in.maxEnd = std::max({in.maxEnd, l.a, l.b});
  in.ends = static_cast<std::size_t>(in.maxEnd) + 1;
  in.length = LinkLengths(in, lengths);
  in.unit = WeightUnit(codes);
  in.fhp = settings.criterion == TMJCriterion::GreedyFHP;
  in.shortKeys = in.maxEnd < (1 << 20);
  in.sidesOnPlanes = !codes.AnySlow();
  in.differences = useDifferences_ && in.shortKeys && in.sidesOnPlanes && codes.Planes() <= 5 &&
                   codes.Words() <= 1024;
  // A new candidate lies at distance 0 from none of the triple's three sequences when all three
  // are stored rows, so at least the smallest weight from each, and a triple's cost is at least
  // the sum of its candidate's three distances: three smallest weights is the least cost a
  // triple with a new candidate can have.
  in.leastNewCost = 3 * in.mw;
  in.mayStop = MayStopAtRoom(in);
  in.stride = codes.Stride();
  in.words = static_cast<std::size_t>(codes.Words());
  in.planes = static_cast<std::size_t>(codes.Planes());

  // Each step before the walk goes over all links or sequences once: the window's hooks between
  // them (in a large round they take tenths of a second together).
  const auto step = [observer] {
    if (observer) observer->KeepAliveOrStop();
  };
  ListLinksAtSequences(in);
  step();
  MarkFreshLinks(links, in.maxEnd, in.unit);
  step();
  ReadQuietBounds(in);
  ListFreshLinks(in);
  FindPresentSequences(in);
  step();
  stoppedAtRoom_ = false;
  rows_.assign(in.stride * 3, 0);
  ReviewPending(in);
  step();
  GatherEntries(in);
  PrepareDifferences(in);
  step();
  WalkLinkPairs(in);
  GatherIdle(in);
  KeepForNextRun(in.maxEnd);
  if (observer) observer->CombinationProgress(100);
}

// The links' lengths: the caller's, read in place; only without them are they computed here.
const int* TMJPlaneCandidates::LinkLengths(const RunInputs& in, const std::vector<int>* lengths) {
  if (lengths) return lengths->data();
  const int c = in.c;
  ResizeDiscarding(length_, static_cast<std::size_t>(c));
  if (in.cache) {
    for (int k = 0; k < c; ++k) {
      const TMJLink& l = in.links[static_cast<std::size_t>(k)];
      length_[static_cast<std::size_t>(k)] = l.a == l.b ? 0 : static_cast<int>(in.cache->Get(l.a, l.b));
    }
  } else if (c > 0) {
    static_assert(sizeof(TMJLink) == 3 * sizeof(int32_t));
    in.codes.PairDistances(&in.links[0].a, 3, in.links.size(), length_.data());
  }
  return length_.data();
}

// Whether the walk may end at the room: only with a cost bound whose least new cost holds, that
// is with all three sequences of every triple stored rows and no character of weight 0 (which
// tells rows apart at no distance).
bool TMJPlaneCandidates::MayStopAtRoom(const RunInputs& inputs) const {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  bool mayStop = room_ >= 0 && !in.fhp && in.shortKeys && in.mw > 0;
  for (const TMJBitSequences::Group& g : in.codes.Groups()) mayStop = mayStop && g.weight > 0;
  for (int k = 0; k < in.c && mayStop; ++k) {
    const TMJLink& l = in.links[static_cast<std::size_t>(k)];
    mayStop = in.existing.Stores(l.a) && in.existing.Stores(l.b);
  }
  return mayStop;
}

// Links at each sequence, ascending (a link whose ends agree is listed once), each with its
// other end so that the walk over the link pairs reads one list after the other (the lengths
// stay in the caller's list, and most come with the cost). The third side of a triple is
// computed from the planes, which stay in the processor's caches where the distance triangle
// does not. Which links are listed is marked first, without a branch: it falls every way, and
// the steps after read the marks (ForListedLinks) instead of testing each link again.
void TMJPlaneCandidates::ListLinksAtSequences(const RunInputs& inputs) {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  const std::size_t words = (static_cast<std::size_t>(in.c) + 63) / 64;
  ResizeDiscarding(listed_, words);
  for (std::size_t w = 0; w < words; ++w) {
    const int first = static_cast<int>(w * 64);
    const int last = std::min(in.c, first + 64);
    uint64_t bits = 0;
    for (int k = first; k < last; ++k) bits |= uint64_t{in.Listed(k)} << (k - first);
    listed_[w] = bits;
  }
  start_.assign(static_cast<std::size_t>(in.maxEnd) + 2, 0);
  ForListedLinks([&](int k) {
    const TMJLink& l = in.links[static_cast<std::size_t>(k)];
    ++start_[static_cast<std::size_t>(l.a) + 1];
    if (l.b != l.a) ++start_[static_cast<std::size_t>(l.b) + 1];
  });
  for (std::size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
  ResizeDiscarding(at_, static_cast<std::size_t>(start_.back()));
  fill_.assign(start_.begin(), start_.end() - 1);
  ForListedLinks([&](int k) {
    const TMJLink& l = in.links[static_cast<std::size_t>(k)];
    at_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.a)]++)] = {k, static_cast<uint32_t>(l.b)};
    if (l.b != l.a)
      at_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.b)]++)] = {k, static_cast<uint32_t>(l.a)};
  });
}

// Calls f(k) for the links marked in listed_, ascending: at most one mispredicted branch per 64
// links, where a test per link mispredicts as often as the listed links fall every way.
template <class F>
[[gnu::always_inline]] inline void TMJPlaneCandidates::ForListedLinks(F f) const {
  const uint64_t* marks = listed_.data();
  const std::size_t words = listed_.size();
  for (std::size_t w = 0; w < words; ++w)
    for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
      f(static_cast<int>(w * 64) + std::countr_zero(bits));
}

// A triple of two links at a sequence that did nothing in the last run (passed over for its
// sides of the smallest weight, or all its candidates existing) does nothing again while both
// links stay and sequences are only appended. Per link and end the cost below which all its
// triples there did so is kept: once the running best (plus epsilon) lies below it, those
// triples either do nothing or are passed over for their cost, and need not be looked at. Marks
// the new links' entries and takes per sequence the least of its old links' values (quietAt_).
void TMJPlaneCandidates::ReadQuietBounds(const RunInputs& inputs) {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  const BoundScale scale{in.unit};
  for (LinkAt& l : at_)
    if (fresh_[static_cast<std::size_t>(l.link)]) l.end |= FreshBit;
  quietAt_.assign(in.ends, NothingBelow);
  ForListedLinks([&](int k) {
    const auto ku = static_cast<std::size_t>(k);
    if (fresh_[ku]) return;
    const TMJLink& l = in.links[ku];
    auto& qa = quietAt_[static_cast<std::size_t>(l.a)];
    auto& qb = quietAt_[static_cast<std::size_t>(l.b)];
    qa = std::min(qa, scale.Widen(quiet_[ku].at[SlotOf(l.a, l.b)]));
    qb = std::min(qb, scale.Widen(quiet_[ku].at[SlotOf(l.b, l.a)]));
  });
}

// The new links per sequence on their own, and the last of them: an old link after it has no
// pair with a new one there.
void TMJPlaneCandidates::ListFreshLinks(const RunInputs& inputs) {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  const std::size_t ends = in.ends;
  freshStart_.assign(ends + 1, 0);
  for (std::size_t v = 1; v < ends; ++v)
    for (int e = start_[v]; e < start_[v + 1]; ++e)
      if (at_[static_cast<std::size_t>(e)].Fresh()) ++freshStart_[v + 1];
  for (std::size_t v = 1; v < freshStart_.size(); ++v) freshStart_[v] += freshStart_[v - 1];
  ResizeDiscarding(freshAt_, static_cast<std::size_t>(freshStart_.back()));
  lastFresh_.assign(ends, -1);
  for (std::size_t v = 1; v < ends; ++v) {
    int w = freshStart_[v];
    for (int e = start_[v]; e < start_[v + 1]; ++e)
      if (at_[static_cast<std::size_t>(e)].Fresh()) freshAt_[static_cast<std::size_t>(w++)] = e;
    if (w > freshStart_[v])
      lastFresh_[v] = at_[static_cast<std::size_t>(freshAt_[static_cast<std::size_t>(w - 1)])].link;
  }
  freshNext_.assign(freshStart_.begin(), freshStart_.end() - 1);
}

// Which sequences with links have their rows among the existing ones: a candidate equal to one
// of them exists with no look-up.
void TMJPlaneCandidates::FindPresentSequences(const RunInputs& in) {
  present_.assign(in.ends, 0);
  for (std::size_t v = 1; v < in.ends && v <= static_cast<std::size_t>(in.codes.Count()); ++v) {
    if (start_[v] == start_[v + 1]) continue;
    const auto pos = static_cast<int>(v);
    present_[v] = in.existing.Contains(in.codes, in.codes.Row(pos), in.codes.Hash(pos));
  }
}

// The triples of the last run with a new candidate: with the median vectors added since, one
// whose candidates all exist did nothing after all, and its links' values say so.
void TMJPlaneCandidates::ReviewPending(const RunInputs& in) {
  if (remembered_ && !pending_.empty()) {
    const std::size_t ends = in.ends;
    const BoundScale scale{in.unit};
    pendingStart_.assign(ends + 1, 0);
    for (const Pending& t : pending_) ++pendingStart_[static_cast<std::size_t>(t.shared) + 1];
    for (std::size_t v = 1; v <= ends; ++v) pendingStart_[v] += pendingStart_[v - 1];
    ResizeDiscarding(pendingOrder_, pending_.size());
    fill_.assign(pendingStart_.begin(), pendingStart_.end() - 1);
    for (std::size_t t = 0; t < pending_.size(); ++t)
      pendingOrder_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(pending_[t].shared)]++)] =
          static_cast<int>(t);
    mark_.assign(ends, 0);
    ResizeDiscarding(markLink_, ends);
    for (std::size_t v = 1; v < ends; ++v) {
      // A large round's pending triples take a few tenths of a second: the window's hooks.
      if (in.observer && v % 256 == 0) in.observer->KeepAliveOrStop();
      if (pendingStart_[v] == pendingStart_[v + 1]) continue;
      const int token = static_cast<int>(v);
      for (int e = start_[v]; e < start_[v + 1]; ++e) {
        const LinkAt& l = at_[static_cast<std::size_t>(e)];
        mark_[static_cast<std::size_t>(l.Other())] = token;
        markLink_[static_cast<std::size_t>(l.Other())] = l.link;
      }
      for (int o = pendingStart_[v]; o < pendingStart_[v + 1]; ++o) {
        const Pending& t = pending_[static_cast<std::size_t>(pendingOrder_[static_cast<std::size_t>(o)])];
        const int u1 = t.shared == t.X ? t.Y : t.X;
        const int u2 = t.Z;
        if (mark_[static_cast<std::size_t>(u1)] != token || mark_[static_cast<std::size_t>(u2)] != token)
          continue;  // the triple is gone
        const auto l1 = static_cast<std::size_t>(markLink_[static_cast<std::size_t>(u1)]);
        const auto l2 = static_cast<std::size_t>(markLink_[static_cast<std::size_t>(u2)]);
        if (fresh_[l1] || fresh_[l2]) continue;  // looked at anew
        auto& qi = quiet_[l1].at[SlotOf(t.shared, u1)];
        auto& qj = quiet_[l2].at[SlotOf(t.shared, u2)];
        if (scale.Widen(qi) <= t.cost && scale.Widen(qj) <= t.cost) continue;
        const int perTriple = CandidateRows(in.codes, t.X, t.Y, t.Z, in.settings.binary, rows_.data());
        for (int k = 0; k < perTriple; ++k)
          if (!in.existing.Contains(in.codes, rows_.data() + in.stride * static_cast<std::size_t>(k))) {
            qi = std::min(qi, scale.Narrow(t.cost));
            qj = std::min(qj, scale.Narrow(t.cost));
            quietAt_[v] = std::min(quietAt_[v], t.cost);
            break;
          }
      }
    }
  }
  pending_.clear();
  FreeBuffer(pendingOrder_);
}

// What the walk reads and writes per link is kept at the link's entries, which the walk reads
// in order, instead of by link number at random. Taken in list order, each link's entry at
// either end is the next one there: fill_ is the place of that entry, here and in the walk.
void TMJPlaneCandidates::GatherEntries(const RunInputs& inputs) {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  ResizeDiscarding(entry_, at_.size());
  fill_.assign(start_.begin(), start_.end() - 1);
  ForListedLinks([&](int k) {
    const TMJLink& l = in.links[static_cast<std::size_t>(k)];
    const EndBounds& b = quiet_[static_cast<std::size_t>(k)];
    entry_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.a)]++)] = {b.at[SlotOf(l.a, l.b)], NoneBelow};
    if (l.b != l.a)
      entry_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.b)]++)] = {b.at[SlotOf(l.b, l.a)], NoneBelow};
  });
  FreeBuffer(quiet_);
}

// The links' differences at their ends, where they differ at one or two characters, and per
// sequence its neighbours one character away: both computed when first asked for (many links
// have no pair that comes so far).
void TMJPlaneCandidates::PrepareDifferences(const RunInputs& in) {
  if (!in.differences) return;
  ResizeDiscarding(weightOfWord_, in.words);
  for (const TMJBitSequences::Group& g : in.codes.Groups())
    for (int w = g.firstWord; w < g.firstWord + g.words; ++w)
      weightOfWord_[static_cast<std::size_t>(w)] = g.weight;
  ResizeDiscarding(differences_, at_.size());
  std::fill(differences_.begin(), differences_.end(), UnknownDifference);
  nearKnown_.assign(at_.size(), 0);
  nearStart_.assign(in.ends, -1);
  nearEnd_.assign(in.ends, -1);
  nearOne_.clear();
  nearOne_.reserve(at_.size());  // room for every entry: the pool never moves in the walk
}

// The places in freshAt_ of the new links at v after the entry at place `at`. The walk asks
// with places that only grow per sequence, so a cursor per sequence answers.
[[gnu::always_inline]] inline std::pair<int, int> TMJPlaneCandidates::LaterFresh(int v, int at) {
  int& next = freshNext_[static_cast<std::size_t>(v)];
  const int last = freshStart_[static_cast<std::size_t>(v) + 1];
  while (next < last && freshAt_[static_cast<std::size_t>(next)] <= at) ++next;
  return std::make_pair(next, last);
}

// The differences of entry e's link seen from v (the entry's sequence).
[[gnu::always_inline]] inline uint64_t TMJPlaneCandidates::DifferenceAt(const TMJBitSequences& codes,
                                                                        std::size_t e, int v) {
  uint64_t& d = differences_[e];
  if (d == UnknownDifference) {
    const int other = at_[e].Other();
    d = other == v ? difference::More
                   : difference::Between(codes.Row(v), codes.Row(other),
                                         static_cast<std::size_t>(codes.Words()),
                                         static_cast<std::size_t>(codes.Planes()), codes.MaskX());
  }
  return d;
}

// A candidate one character away from S, found among S's neighbours (their rows differ from S's
// there alone). Their list is made when first asked for: those that some existing row agrees
// with, as (character, state). Scanned without branches on the keys: the lists are short and
// the answers fall every way.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::FoundNear(const TMJBitSequences& codes, int v,
                                                                 uint64_t key) {
  if (difference::Count(key) != 1) return false;
  const auto sv = static_cast<std::size_t>(v);
  if (nearStart_[sv] < 0) {
    nearStart_[sv] = static_cast<int>(nearOne_.size());
    for (int e = start_[sv]; e < start_[sv + 1]; ++e) {
      const uint64_t d = DifferenceAt(codes, static_cast<std::size_t>(e), v);
      if (difference::Count(d) == 1 && present_[static_cast<std::size_t>(at_[static_cast<std::size_t>(e)].Other())])
        nearOne_.push_back(static_cast<uint32_t>(difference::Change(difference::Field(d, 0))));
    }
    nearEnd_[sv] = static_cast<int>(nearOne_.size());
  }
  const auto change = static_cast<uint32_t>(key >> 2);
  bool hit = false;
  for (int e = nearStart_[sv]; e < nearEnd_[sv]; ++e) hit |= nearOne_[static_cast<std::size_t>(e)] == change;
  return hit;
}

// Link i's differences at X (atXEnd) or at Y.
[[gnu::always_inline]] inline uint64_t TMJPlaneCandidates::DifferAt(const RunInputs& in, LinkWalk& lw,
                                                                    bool atXEnd) {
  // Each field named on its own (no reference that picks one), so that lw stays in registers;
  // the end is picked by a select, not a branch: the pairs come at X and at Y every way.
  uint64_t d = atXEnd ? lw.differX : lw.differY;
  if (d == LinkWalk::Unread) {
    d = DifferenceAt(in.codes, static_cast<std::size_t>(atXEnd ? lw.atX : lw.atY), atXEnd ? lw.X : lw.Y);
    if (atXEnd)
      lw.differX = d;
    else
      lw.differY = d;
  }
  return d;
}

// FoundNear at v, an end of link i, whose own changes there are `differI` and whether they are
// neighbours there ownNear (0 not yet asked, 1 no, 2 yes). Most candidates found nearby take one
// of link i's own changes at the shared sequence: whether each is a neighbour there is found
// once per link. Most others take one of link j's (where the three states differ), remembered at
// its entry eJ. Not forced inline: its callers' state stays in registers.
bool TMJPlaneCandidates::FoundNearFor(const TMJBitSequences& codes, int v, uint8_t* ownNear,
                                      uint64_t differI, uint64_t key, std::size_t eJ, uint64_t differJ) {
  for (int f = 0; f < 2; ++f) {
    if (f >= difference::Count(differI) ||
        key != difference::KeyOf(1, difference::Change(difference::Field(differI, f)), 0))
      continue;
    uint8_t& known = ownNear[f];
    if (known == 0) known = FoundNear(codes, v, key) ? 2 : 1;
    return known == 2;
  }
  for (int f = 0; f < 2; ++f) {
    if (f >= difference::Count(differJ) ||
        key != difference::KeyOf(1, difference::Change(difference::Field(differJ, f)), 0))
      continue;
    uint8_t& bits = nearKnown_[eJ];
    const int shift = 2 * f;
    unsigned known = (bits >> shift) & 3u;
    if (known == 0) {
      known = FoundNear(codes, v, key) ? 2u : 1u;
      bits = static_cast<uint8_t>(bits | known << shift);
    }
    return known == 2;
  }
  return FoundNear(codes, v, key);
}

// Whether a value lies above the threshold (the running best plus epsilon): the triples below
// it do nothing. Greedy FHP has no cost bound: triples are passed over only where none does
// anything.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::Above(const RunInputs& in, int32_t below) {
  return in.fhp ? below == NothingBelow
                : static_cast<int64_t>(below) > static_cast<int64_t>(in.running.best) + in.settings.epsilon;
}

[[gnu::always_inline]] inline bool TMJPlaneCandidates::PassOver(const RunInputs& in, int v) const {
  return Above(in, quietAt_[static_cast<std::size_t>(v)]);
}

// Records at the entries of links i and j that their triple does nothing below `below` (in the
// bounds' units).
[[gnu::always_inline]] inline void TMJPlaneCandidates::DidSomething(EntryState* entry, std::size_t eI,
                                                                    std::size_t eJ, uint8_t below) {
  entry[eI].idle = std::min(entry[eI].idle, below);
  entry[eJ].idle = std::min(entry[eJ].idle, below);
}

// The place of link j's entry at v, for a link met at its other end.
[[gnu::always_inline]] inline std::size_t TMJPlaneCandidates::EntryAt(int v, int j) const {
  const LinkAt* first = at_.data() + start_[static_cast<std::size_t>(v)];
  const LinkAt* last = at_.data() + start_[static_cast<std::size_t>(v) + 1];
  return static_cast<std::size_t>(
      std::lower_bound(first, last, j, [](const LinkAt& e, int x) { return e.link < x; }) - at_.data());
}

// Whether link i's pairs with later old links at v are passed over unseen (link i old, and its
// own value or v's above the threshold). Where link i's own value decides, their values go to
// those links at the end.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::QuietEnd(Walker& wk, const LinkWalk& lw, int v,
                                                                int at) {
  if (!lw.oldI) return false;
  if (PassOver(wk.in, v)) return true;
  const uint8_t own = wk.entry[static_cast<std::size_t>(at)].quiet;
  if (!Above(wk.in, wk.scale.Widen(own))) return false;
  const auto sv = static_cast<std::size_t>(v);
  skippedFirst_[sv] = std::min(skippedFirst_[sv], lw.i);
  skippedQuiet_[sv] = std::min(skippedQuiet_[sv], own);
  return true;
}

// The entries after link i's own entry at v (place `at`) that the walk reads: all of them, only
// the new links' at a quiet end, none once the last new link there comes before link i.
[[gnu::always_inline]] inline void TMJPlaneCandidates::StartRange(Walker& wk, const LinkWalk& lw, int v,
                                                                  int at, EntryRange& range) {
  if (!QuietEnd(wk, lw, v, at)) {
    range.at = at + 1;
    range.end = start_[static_cast<std::size_t>(v) + 1];
  } else if (lastFresh_[static_cast<std::size_t>(v)] > lw.i) {
    range.places = freshAt_.data();
    std::tie(range.at, range.end) = LaterFresh(v, at);
  }
}

// The characters of link i's differences at an end where its disjoint triples are stepped
// over, 0 where they are not (none, or more than two).
namespace {
[[gnu::always_inline]] inline uint64_t StepBits(uint64_t differ) {
  const uint64_t bits = difference::CharBits(differ);
  return bits == ~uint64_t{0} ? uint64_t{0} : bits;
}
}  // namespace

// Link i's state for the walk over its pairs: its ends, its entries, and the later entries at
// either end that the walk reads.
[[gnu::always_inline]] inline void TMJPlaneCandidates::BeginLink(Walker& wk, LinkWalk& lw, int i) {
  const RunInputs& in = wk.in;
  const TMJLink& li = in.links[static_cast<std::size_t>(i)];
  lw.i = i;
  lw.X = li.a;
  lw.Y = li.b;
  const int X = lw.X, Y = lw.Y;
  lw.dXY = in.length[i];
  lw.atX = fill_[static_cast<std::size_t>(X)]++;
  lw.atY = Y == X ? lw.atX : fill_[static_cast<std::size_t>(Y)]++;
  // At a quiet end only the pairs with a new link are looked at (all of them when link i is new).
  lw.oldI = !at_[static_cast<std::size_t>(lw.atX)].Fresh();
  lw.rowX = in.codes.Row(X);
  lw.rowY = in.codes.Row(Y);
  lw.differX = in.differences && X != Y ? LinkWalk::Unread : difference::More;
  lw.differY = lw.differX;
  // A triple centred at a sequence that exists may be passed over for disjoint differences:
  // those of link i are the encoded characters at which X and Y differ (weight 0 and 'X'
  // included).
  lw.disjointX = passOverDisjoint_ && in.shortKeys && present_[static_cast<std::size_t>(X)];
  lw.disjointY = passOverDisjoint_ && in.shortKeys && present_[static_cast<std::size_t>(Y)];
  if (lw.disjointX || lw.disjointY)
    for (std::size_t w = 0; w < in.words; ++w) {
      uint64_t d = 0;
      for (std::size_t p = 0; p < in.planes; ++p) d |= lw.rowX[p * in.words + w] ^ lw.rowY[p * in.words + w];
      wk.differI[w] = d;
    }
  StartRange(wk, lw, X, lw.atX, lw.p);
  StartRange(wk, lw, Y, lw.atY, lw.q);
  // Where link i differs at one or two characters from a shared sequence that exists, the
  // entries there whose links differ at other characters alone are stepped over unseen: their
  // triples are the disjoint ones below, passed over first. Parallel links share link i's
  // characters and loops read as more, so what is stepped over is exactly such a triple.
  if (in.differences) {
    if (lw.disjointX && lw.p.at < lw.p.end) lw.p.bits = StepBits(DifferAt(in, lw, true));
    if (lw.disjointY && lw.q.at < lw.q.end) lw.q.bits = StepBits(DifferAt(in, lw, false));
  }
}

// The link of the next entry of the range not stepped over (Done at its end).
[[gnu::always_inline]] inline int TMJPlaneCandidates::NextLink(EntryRange& w) {
  if (w.bits != 0) {
    const int from = w.at;
    while (w.at < w.end &&
           (difference::CharBits(differences_[static_cast<std::size_t>(w.Place())]) & w.bits) == 0)
      ++w.at;
    disjointPassed_ += w.at - from;
  }
  return w.at < w.end ? at_[static_cast<std::size_t>(w.Place())].link : Done;
}

// The triple of link j (entry eJ at `shared`) with link i: its ends, entries and differences.
[[gnu::always_inline]] inline void TMJPlaneCandidates::ResolvePair(Walker& wk, LinkWalk& lw, std::size_t eJ,
                                                                   int shared, PairAt& pr) {
  const RunInputs& in = wk.in;
  const int X = lw.X, Y = lw.Y;
  const LinkAt& lj = at_[eJ];
  pr.j = lj.link;
  pr.freshJ = lj.Fresh();
  int Z = lj.Other();
  if (Z == X || Z == Y) {
    // Both ends of link j are ends of link i: its first end listed is the shared one.
    const TMJLink& lk = in.links[static_cast<std::size_t>(pr.j)];
    const bool first = lk.a == X || lk.a == Y;
    const int met = shared;
    shared = first ? lk.a : lk.b;
    Z = first ? lk.b : lk.a;
    if (shared != met) eJ = EntryAt(shared, pr.j);
  }
  pr.shared = shared;
  pr.Z = Z;
  pr.eJ = eJ;
  pr.eI = static_cast<std::size_t>(shared == X ? lw.atX : lw.atY);
  // Two links of one or two differences each give the triple from those characters.
  pr.differA = DifferAt(in, lw, shared == X);
  pr.near = difference::Count(pr.differA) <= 2 && Z != X && Z != Y &&
            difference::Count(DifferenceAt(in.codes, eJ, shared)) <= 2;
  pr.differZ = pr.near ? differences_[eJ] : difference::More;
}

// True when the triple is passed over before its cost: its shared sequence differs from its two
// neighbours at disjoint characters, its links' values lie above the threshold, or every
// candidate of a triple meeting at one character is found nearby.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::PassedOverUnseen(Walker& wk, LinkWalk& lw,
                                                                        OwnNear& ownNear, PairAt& pr) {
  const RunInputs& in = wk.in;
  const int X = lw.X, Y = lw.Y, Z = pr.Z, shared = pr.shared;
  // Where the shared sequence S differs from its two neighbours at disjoint characters, each
  // character has S's state in one of them, so the triple's one candidate is S's own row: it
  // exists while S does, and the triple does nothing whatever its cost. It is passed over
  // before the links' bounds, so that it records nothing at them, stepped over or not.
  if ((shared == X ? lw.disjointX : lw.disjointY) &&
      (pr.near ? difference::Disjoint(pr.differA, pr.differZ)
               : DisjointFrom(wk.differI, shared == X ? lw.rowX : lw.rowY, in.codes.Row(Z), in.words,
                              in.planes))) {
    ++disjointPassed_;
    return true;
  }
  const bool oldPair = lw.oldI && !pr.freshJ;
  if (oldPair && PassOver(in, shared)) return true;
  // Below the larger bound of two old links a triple does nothing.
  pr.bound = 0;
  if (oldPair) {
    const uint8_t larger = std::max(wk.entry[pr.eI].quiet, wk.entry[pr.eJ].quiet);
    pr.bound = wk.scale.Widen(larger);
    if (Above(in, pr.bound)) {
      DidSomething(wk.entry, pr.eI, pr.eJ, larger);
      return true;
    }
  }
  // Most other such triples meet at one character c, where A (link i's other end) and Z
  // either take one state, and the one candidate is S with A's change at c, or take two
  // states of their own, and the three candidates are S, S with A's change and S with Z's.
  // S with A's change is A itself where that is A's only change (Z's likewise), and else
  // most often one of S's neighbours. Where every candidate exists the triple does nothing,
  // decided before its cost.
  if (pr.near) {
    const difference::Pair dp(pr.differA, pr.differZ);
    if (dp.m00 + dp.m01 + dp.m10 + dp.m11 == 1) {
      const uint32_t fa = dp.m10 | dp.m11 ? dp.a1 : dp.a0;
      const uint32_t fz = dp.m00 | dp.m10 ? dp.z0 : dp.z1;
      const int end = shared == X ? 0 : 1;
      const bool aAlone = difference::Count(pr.differA) == 1 &&
                          present_[static_cast<std::size_t>(shared == X ? Y : X)];
      const bool zAlone = difference::Count(pr.differZ) == 1 && present_[static_cast<std::size_t>(Z)];
      const TMJBitSequences& codes = in.codes;
      uint8_t* own = ownNear[end];
      const uint64_t differA = pr.differA, differZ = pr.differZ;
      const std::size_t eJ = pr.eJ;
      const auto nearby = [this, &codes, shared, own, differA, differZ, eJ](uint32_t field) {
        return FoundNearFor(codes, shared, own, differA, difference::KeyOf(1, difference::Change(field), 0),
                            eJ, differZ);
      };
      const bool all =
          difference::StateOf(fa) == difference::StateOf(fz)
              ? zAlone || aAlone || nearby(fa)
              : !in.binary && present_[static_cast<std::size_t>(shared)] && (aAlone || nearby(fa)) &&
                    (zAlone || nearby(fz));
      if (all) {
        ++foundNearby_;
        return true;
      }
    }
  }
  return false;
}

// The triple's cost, its third side and which candidates are X, Y or Z themselves; false when
// these pass it over.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::MeasureTriple(Walker& wk, const LinkWalk& lw,
                                                                     const PairAt& pr, TripleAt& t) {
  const RunInputs& in = wk.in;
  const int X = lw.X, Y = lw.Y, Z = pr.Z, shared = pr.shared, mw = in.mw;
  // Sides of the smallest weight: binary triples with one are passed over (their links of
  // that length are not listed), others with two. Link j's length is read here only where
  // link i's is of that weight; the third side is computed only when it can decide, or
  // together with the cost.
  if (!in.binary && lw.dXY == mw && in.length[pr.j] == mw) return false;
  // The cost, the third side and which candidates are X, Y or Z themselves come from one
  // pass over the three rows; the third side of sequences that do not go through the planes
  // comes from the data set.
  if (pr.near) {
    difference::Of(pr.differA, pr.differZ, shared == X, weightOfWord_.data(), t.fromDifferences);
    t.cost = t.fromDifferences.cost;
    t.dXZ = t.fromDifferences.dXZ;
    t.dYZ = t.fromDifferences.dYZ;
    t.shape = t.fromDifferences.shape;
  } else {
    // Through locals: t's address stays in this function.
    int dXZ = 0, dYZ = 0;
    unsigned shape = 0;
    t.cost = in.codes.TripleCostAndSides(lw.rowX, lw.rowY, in.codes.Row(Z), dXZ, dYZ, shape);
    t.dXZ = dXZ;
    t.dYZ = dYZ;
    t.shape = shape;
  }
  if (t.cost < pr.bound) return false;
  // Link j's length, the side from the shared sequence to Z, came with the cost.
  t.dShared = in.sidesOnPlanes ? (shared == X ? t.dXZ : t.dYZ) : in.length[pr.j];
  if (in.binary || lw.dXY == mw || t.dShared == mw) {
    const int A = shared == X ? Y : X;
    const int third = in.sidesOnPlanes ? (shared == X ? t.dYZ : t.dXZ)
                                       : (A == Z ? 0 : in.codes.Distance(A, Z));
    if (third == mw) return false;
  }
  // A triple above the running best cannot lower it nor be kept, whether or not its
  // candidates exist. Its candidates are still looked up: where all exist it does nothing at
  // any cost, and its links' bounds stay where they are, so that a later round whose best
  // lies higher need not look at it again.
  t.aboveBest = !in.fhp && t.cost > in.running.best + in.settings.epsilon;
  if (t.aboveBest && !in.shortKeys) {
    DidSomething(wk.entry, pr.eI, pr.eJ, wk.scale.Narrow(t.cost));
    return false;
  }
  return true;
}

// Whether candidate k of the triple exists, its row built in rows_.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::CandidateExists(const Walker& wk, const Lookups& lk,
                                                                       int k) {
  if (lk.known[k]) return true;
  const uint64_t* row = rows_.data() + wk.in.stride * static_cast<std::size_t>(k);
  return wk.in.existing.Contains(wk.in.codes, row, near_.Hash(row), [&] { return near_.FreeHash(row); });
}

// Looks the triple's candidates up until one is new; false when none is (or the triple lies
// above the best), and the triple is passed over.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::LookUpCandidates(Walker& wk, const LinkWalk& lw,
                                                                        OwnNear& ownNear, const PairAt& pr,
                                                                        TripleAt& t, Lookups& lk) {
  const RunInputs& in = wk.in;
  const int X = lw.X, Y = lw.Y, Z = pr.Z;
  // The tests before and this one only pass over triples, so their order is free.
  t.key = TripleKeyOf(X, Y, Z);
  t.perTriple = in.binary || !(t.shape & TMJBitSequences::AllDiffer) ? 1 : 3;
  // A candidate equal to one of the three sequences exists when that sequence does, with no
  // row built and no look-up; most existing candidates are such.
  for (int k = 0; k < t.perTriple; ++k) {
    const unsigned corners = CandidateCorners(t.shape, k);
    lk.known[k] = ((corners & 1) && present_[static_cast<std::size_t>(X)]) ||
                 ((corners & 2) && present_[static_cast<std::size_t>(Y)]) ||
                 ((corners & 4) && present_[static_cast<std::size_t>(Z)]);
  }
  if (in.shortKeys && lk.known[0] && (t.perTriple == 1 || (lk.known[1] && lk.known[2]))) return false;
  // Candidates that are neighbours of the shared sequence are found without their rows; the
  // others are looked up as below.
  if (pr.near) {
    bool all = true;
    for (int k = 0; k < t.perTriple && all; ++k)
      if (!lk.known[k]) {
        const uint64_t key = t.fromDifferences.Key(k);
        all = key != 0 && FoundNearFor(in.codes, pr.shared, ownNear[pr.shared == X ? 0 : 1], pr.differA, key,
                                        pr.eJ, pr.differZ);
      }
    if (all) {
      ++foundNearby_;
      return false;
    }
  }
  // Candidates 1 and 2 are rows of their own only where three states meet.
  BuildRows(in.codes, lw.rowX, lw.rowY, in.codes.Row(Z), t.perTriple == 3, rows_.data());
  if (wk.nearOf != lw.i) {
    near_.Prepare(in.codes, X, in.existing);
    wk.nearOf = lw.i;
  }
  // A triple shares its key only with triples of the same three sequences and the same X;
  // swapping Y and Z keeps candidate 0 and swaps candidates 1 and 2, so they have the same
  // candidates, and a triple is kept only with a new one. Where all candidates exist the kept
  // test is therefore answered without the kept set, which is too large for the processor's
  // caches, and most candidates exist.
  lk.looked = 0;
  if (in.shortKeys) {
    while (lk.looked < t.perTriple && (lk.found[lk.looked] = CandidateExists(wk, lk, lk.looked))) ++lk.looked;
    if (lk.looked == t.perTriple) return false;
    ++lk.looked;
  }
  if (t.aboveBest) {
    DidSomething(wk.entry, pr.eI, pr.eJ, wk.scale.Narrow(t.cost));
    return false;
  }
  return true;
}

// Keeps the triple's new candidates within epsilon of the running best, which they may lower;
// true when the walk ends at the room.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::KeepNewCandidates(Walker& wk, const LinkWalk& lw,
                                                                         const PairAt& pr, const TripleAt& t,
                                                                         const Lookups& lk) {
  const RunInputs& in = wk.in;
  const int X = lw.X, Y = lw.Y, Z = pr.Z, shared = pr.shared, cost = t.cost;
  TMJRunningBest& running = in.running;
  // A triple with a new candidate is looked at again in the next run only if the median
  // vectors added then leave one of its candidates new.
  if (kept_.Contains(t.key)) {
    pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
    return false;
  }
  bool pending = false;
  for (int k = 0; k < t.perTriple; ++k) {
    const uint64_t* row = rows_.data() + in.stride * static_cast<std::size_t>(k);
    if (k < lk.looked ? lk.found[k] : CandidateExists(wk, lk, k)) continue;
    if (!pending) pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
    pending = true;
    TMJPlaneCandidate cc;
    cc.cost = cost;
    if (!in.fhp) {
      running.best = std::min(running.best, cost);
      if (cost > running.best + in.settings.epsilon) continue;
    } else {
      cc.longest = std::max(lw.dXY, t.dShared);
      const TMJLink& lk = in.links[static_cast<std::size_t>(pr.j)];
      const bool computed = in.binary || (shared == lk.a && k == 0) || (shared == lk.b && k == 1);
      cc.saving = computed ? in.codes.PlainDifference(in.codes.Row(shared), row) : 0;
      if ((cc.saving > running.best && cc.longest == running.longest) ||
          (cc.longest < running.longest && cc.saving > 0)) {
        running.best = cc.saving;
        running.longest = cc.longest;
      }
      if (!(cc.saving >= running.best - in.settings.epsilon && cc.longest == running.longest &&
            cc.saving > 0))
        continue;
    }
    cc.X = X;
    cc.Y = Y;
    cc.Z = Z;
    cc.k = k;
    candidates_.push_back(cc);
    kept_.Insert(t.key);
    if (in.observer) in.observer->FeasibleCombinations(static_cast<int>(candidates_.size()));
    // The selection's replay: only once the best is final and the kept candidates could
    // outnumber the room (the replay costs a row built and looked up per candidate).
    if (in.mayStop && running.best == in.leastNewCost &&
        candidates_.size() > static_cast<std::size_t>(room_) &&
        ReplaySelection(in.codes, in.leastNewCost + in.settings.epsilon))
      return true;
  }
  return false;
}

// Adds the kept candidates the round's selection would add (those of cost at most `most`), as
// it adds them, until they outnumber the room; true then.
bool TMJPlaneCandidates::ReplaySelection(const TMJBitSequences& codes, int64_t most) {
  if (!replaying_) {
    picked_.EmptyLike(codes);
    pickedRows_.Reset(picked_, {});
    replaying_ = true;
  }
  while (replayed_ < candidates_.size() && !stoppedAtRoom_) {
    const TMJPlaneCandidate& e = candidates_[replayed_++];
    if (e.cost > most) continue;
    const uint64_t* added = BuildRow(codes, e.X, e.Y, e.Z, e.k, pickRow_);
    if (pickedRows_.Contains(picked_, added)) continue;
    picked_.AppendRow(added);
    pickedRows_.Insert(picked_, picked_.Count());
    stoppedAtRoom_ = picked_.Count() > room_;
  }
  return stoppedAtRoom_;
}

// The triple of links i and j at the shared sequence, tested step by step; true when the walk
// ends at the room.
[[gnu::always_inline]] inline bool TMJPlaneCandidates::LookAtPair(Walker& wk, LinkWalk& lw, OwnNear& ownNear,
                                                                  std::size_t eJ, int shared) {
  PairAt pr;
  ResolvePair(wk, lw, eJ, shared, pr);
  if (PassedOverUnseen(wk, lw, ownNear, pr)) return false;
  TripleAt t;
  if (!MeasureTriple(wk, lw, pr, t)) return false;
  Lookups lk;
  if (!LookUpCandidates(wk, lw, ownNear, pr, t, lk)) return false;
  return KeepNewCandidates(wk, lw, pr, t, lk);
}

// The walk over the pairs of links that share a sequence, in list order: every later link
// sharing an end with link i, ascending, once.
void TMJPlaneCandidates::WalkLinkPairs(const RunInputs& inputs) {
  const std::size_t ends = inputs.ends;
  fill_.assign(start_.begin(), start_.end() - 1);
  skippedFirst_.assign(ends, INT32_MAX);
  skippedQuiet_.assign(ends, NoneBelow);
  kept_.Clear();
  disjointPassed_ = 0;
  foundNearby_ = 0;
  ResizeDiscarding(differI_, inputs.words);
  replaying_ = false;
  replayed_ = 0;
  Walker wk{inputs, BoundScale{inputs.unit}, entry_.data(), differI_.data()};
  const RunInputs& in = wk.in;
  const int c = in.c;
  mjpairs::Gauge gauge(static_cast<double>(c) * (c - 1) / 2.0);
  double examined = 0;
  for (int i = 0; i + 1 < c; ++i) {
    // A link's pairs take well under a millisecond: the window's hooks every 64 links.
    if (in.observer && i % 64 == 0) {
      TMJObserver* observer = in.observer;  // by value: wk's address stays in this function
      observer->KeepAliveOrStop();
      gauge.Move(examined, [observer](int p) { observer->CombinationProgress(p); });
    }
    examined += c - 1 - i;
    if (!in.Listed(i)) continue;
    LinkWalk lw;
    BeginLink(wk, lw, i);
    // Whether each of link i's changes at X (0) and Y (1) is a neighbour there: 0 not yet asked,
    // 1 no, 2 yes. Apart from lw, whose fields then stay in registers across calls.
    OwnNear ownNear = {{0, 0}, {0, 0}};
    EntryRange& p = lw.p;
    EntryRange& q = lw.q;
    int linkP = NextLink(p), linkQ = NextLink(q);
    while (linkP != Done || linkQ != Done) {
      // Link j joins the shared sequence to Z; eJ is its entry there.
      std::size_t eJ;
      int shared;
      if (linkP <= linkQ) {
        eJ = static_cast<std::size_t>(p.Place());
        shared = lw.X;
        // A link with both ends in common appears in both lists.
        if (linkQ == linkP) {
          ++q.at;
          linkQ = NextLink(q);
        }
        ++p.at;
        linkP = NextLink(p);
      } else {
        eJ = static_cast<std::size_t>(q.Place());
        shared = lw.Y;
        ++q.at;
        linkQ = NextLink(q);
      }
      if (LookAtPair(wk, lw, ownNear, eJ, shared)) break;
    }
    if (stoppedAtRoom_) break;
  }
  if (replaying_) {
    picked_.EmptyLike(in.codes);
    pickedRows_.Reset(picked_, {});
    FreeBuffer(pickRow_);
  }
}

// The entries' values go to their links; at sequences passed over (with the final best, as
// every time before) old links keep what was known of their triples.
void TMJPlaneCandidates::GatherIdle(const RunInputs& inputs) {
  const RunInputs in = inputs;  // a copy: its values stay in registers through the stores
  ResizeDiscarding(idle_, static_cast<std::size_t>(in.c));
  std::fill(idle_.begin(), idle_.end(), EndBounds{{NoneBelow, NoneBelow}});
  // Through plain pointers and per-sequence locals, so that the byte stores do not make the
  // compiler read the vectors again for every entry.
  const int* start = start_.data();
  const LinkAt* at = at_.data();
  const EntryState* entry = entry_.data();
  EndBounds* idle = idle_.data();
  for (std::size_t v = 1; v < in.ends; ++v) {
    const bool passed = PassOver(in, static_cast<int>(v));
    const int skippedFirst = skippedFirst_[v];
    const uint8_t skippedQuiet = skippedQuiet_[v];
    const int end = start[v + 1];
    for (int e = start[v]; e < end; ++e) {
      const LinkAt& l = at[e];
      const EntryState& s = entry[e];
      uint8_t value = s.idle;
      if (!l.Fresh()) {
        if (passed)
          value = std::min(value, s.quiet);
        else if (l.link >= skippedFirst)  // a link passed over itself has its own value there
          value = std::min(value, std::max(s.quiet, skippedQuiet));
      }
      idle[l.link].at[SlotOf(static_cast<int>(v), l.Other())] = value;
    }
  }
}

// Frees the lists at the sequences, which are not held through the rest of the round (the
// rounds' peak is the sum of their buffers), and keeps what the next run knows: the links' keys
// and values, in the order of this run's links.
void TMJPlaneCandidates::KeepForNextRun(int maxEnd) {
  FreeBuffer(entry_);
  FreeBuffer(at_);
  FreeBuffer(freshAt_);
  FreeBuffer(freshNext_);
  FreeBuffer(differences_);
  FreeBuffer(nearKnown_);
  FreeBuffer(nearOne_);
  FreeBuffer(nearStart_);
  FreeBuffer(nearEnd_);
  if (maxEnd < ShortEnds) {
    lastBounds_.swap(idle_);
    lastOrder_ = std::move(order_);
  }
  FreeBuffer(idle_);
  order_.Free();
  // A walk ended at the room leaves its values incomplete: the next run starts afresh.
  remembered_ = !stoppedAtRoom_;
}
