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
  // Links at each sequence, ascending (a link whose ends agree is listed once), each with its
  // other end so that the walk over the link pairs reads one list after the other (the lengths
  // stay in the caller's list, and most come with the cost). The third side of a triple is
  // computed from the planes, which stay in the processor's caches where the distance triangle
  // does not.
  const auto c = static_cast<int>(links.size());
  const bool binary = settings.binary;
  const int mw = settings.minimumWeight;
  int maxEnd = count;
  for (const TMJLink& l : links) maxEnd = std::max({maxEnd, l.a, l.b});
  // The caller's lengths are read in place; only without them are they computed here.
  const int* length = nullptr;
  if (lengths) {
    length = lengths->data();
  } else {
    ResizeDiscarding(length_, static_cast<std::size_t>(c));
    if (cache) {
      for (int k = 0; k < c; ++k) {
        const TMJLink& l = links[static_cast<std::size_t>(k)];
        length_[static_cast<std::size_t>(k)] = l.a == l.b ? 0 : static_cast<int>(cache->Get(l.a, l.b));
      }
    } else if (c > 0) {
      static_assert(sizeof(TMJLink) == 3 * sizeof(int32_t));
      codes.PairDistances(&links[0].a, 3, links.size(), length_.data());
    }
    length = length_.data();
  }
  // Binary triples with a side of the smallest weight are passed over (below), so such links are
  // not listed there.
  const auto listed = [&](int k) { return !binary || length[k] != mw; };
  start_.assign(static_cast<std::size_t>(maxEnd) + 2, 0);
  for (int k = 0; k < c; ++k) {
    if (!listed(k)) continue;
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    ++start_[static_cast<std::size_t>(l.a) + 1];
    if (l.b != l.a) ++start_[static_cast<std::size_t>(l.b) + 1];
  }
  for (std::size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
  ResizeDiscarding(at_, static_cast<std::size_t>(start_.back()));
  fill_.assign(start_.begin(), start_.end() - 1);
  for (int k = 0; k < c; ++k) {
    if (!listed(k)) continue;
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    at_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.a)]++)] = {k, static_cast<uint32_t>(l.b)};
    if (l.b != l.a)
      at_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.b)]++)] = {k, static_cast<uint32_t>(l.a)};
  }
  // A triple of two links at a sequence that did nothing in the last run (passed over for its
  // sides of the smallest weight, or all its candidates existing) does nothing again while both
  // links stay and sequences are only appended. Per link and end the cost below which all its
  // triples there did so is kept: once the running best (plus epsilon) lies below it, those
  // triples either do nothing or are passed over for their cost, and need not be looked at.
  const auto ends = static_cast<std::size_t>(maxEnd) + 1;
  const BoundScale scale{WeightUnit(codes)};
  MarkFreshLinks(links, maxEnd, scale.unit);
  for (LinkAt& l : at_)
    if (fresh_[static_cast<std::size_t>(l.link)]) l.end |= FreshBit;
  quietAt_.assign(ends, NothingBelow);
  for (int k = 0; k < c; ++k) {
    const auto ku = static_cast<std::size_t>(k);
    if (!listed(k) || fresh_[ku]) continue;
    const TMJLink& l = links[ku];
    auto& qa = quietAt_[static_cast<std::size_t>(l.a)];
    auto& qb = quietAt_[static_cast<std::size_t>(l.b)];
    qa = std::min(qa, scale.Widen(quiet_[ku].at[SlotOf(l.a, l.b)]));
    qb = std::min(qb, scale.Widen(quiet_[ku].at[SlotOf(l.b, l.a)]));
  }
  // The new links per sequence on their own, and the last of them: an old link after it has no
  // pair with a new one there.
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
  // The places in freshAt_ of the new links at v after the entry at place `at`. The walk asks
  // with places that only grow per sequence, so a cursor per sequence answers.
  freshNext_.assign(freshStart_.begin(), freshStart_.end() - 1);
  const auto laterFresh = [&](int v, int at) {
    int& next = freshNext_[static_cast<std::size_t>(v)];
    const int last = freshStart_[static_cast<std::size_t>(v) + 1];
    while (next < last && freshAt_[static_cast<std::size_t>(next)] <= at) ++next;
    return std::make_pair(next, last);
  };
  const auto distance = [&](int a, int b) { return a == b ? 0 : codes.Distance(a, b); };
  // Triple keys hold sequence numbers below 2^20 apart.
  const bool shortKeys = maxEnd < (1 << 20);
  const bool sidesOnPlanes = !codes.AnySlow();
  present_.assign(ends, 0);
  for (std::size_t v = 1; v < ends && v <= static_cast<std::size_t>(codes.Count()); ++v) {
    if (start_[v] == start_[v + 1]) continue;
    const auto pos = static_cast<int>(v);
    present_[v] = existing.Contains(codes, codes.Row(pos), codes.Hash(pos));
  }

  const bool fhp = settings.criterion == TMJCriterion::GreedyFHP;
  // A new candidate lies at distance 0 from none of the triple's three sequences when all three
  // are stored rows, so at least the smallest weight from each, and a triple's cost is at least
  // the sum of its candidate's three distances: three smallest weights is the least cost a
  // triple with a new candidate can have. Characters of weight 0 tell rows apart at no distance
  // and leave no such least cost.
  const int32_t leastNewCost = 3 * mw;
  bool mayStop = room_ >= 0 && !fhp && shortKeys && mw > 0;
  for (const TMJBitSequences::Group& g : codes.Groups()) mayStop = mayStop && g.weight > 0;
  for (int k = 0; k < c && mayStop; ++k) {
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    mayStop = existing.Stores(l.a) && existing.Stores(l.b);
  }
  stoppedAtRoom_ = false;
  bool picking = false;
  std::size_t picked = 0;  // candidates_ seen by the selection's replay

  const std::size_t stride = codes.Stride();
  rows_.assign(stride * 3, 0);
  // The triples of the last run with a new candidate: with the median vectors added since, one
  // whose candidates all exist did nothing after all.
  if (remembered_ && !pending_.empty()) {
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
        const int perTriple = CandidateRows(codes, t.X, t.Y, t.Z, settings.binary, rows_.data());
        for (int k = 0; k < perTriple; ++k)
          if (!existing.Contains(codes, rows_.data() + stride * static_cast<std::size_t>(k))) {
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
  // What the walk reads and writes per link is kept at the link's entries, which the walk reads
  // in order, instead of by link number at random. Taken in list order, each link's entry at
  // either end is the next one there: fill_ is the place of that entry, here and in the walk.
  ResizeDiscarding(entry_, at_.size());
  fill_.assign(start_.begin(), start_.end() - 1);
  for (int k = 0; k < c; ++k) {
    if (!listed(k)) continue;
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    const EndBounds& b = quiet_[static_cast<std::size_t>(k)];
    entry_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.a)]++)] = {b.at[SlotOf(l.a, l.b)], NoneBelow};
    if (l.b != l.a)
      entry_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.b)]++)] = {b.at[SlotOf(l.b, l.a)], NoneBelow};
  }
  FreeBuffer(quiet_);
  // The links' differences at their ends, where they differ at one or two characters, and per
  // sequence its neighbours one character away.
  const bool differences = useDifferences_ && shortKeys && sidesOnPlanes && codes.Planes() <= 5 &&
                           codes.Words() <= 1024;
  if (differences) {
    const std::size_t kw = static_cast<std::size_t>(codes.Words());
    ResizeDiscarding(weightOfWord_, kw);
    for (const TMJBitSequences::Group& g : codes.Groups())
      for (int w = g.firstWord; w < g.firstWord + g.words; ++w)
        weightOfWord_[static_cast<std::size_t>(w)] = g.weight;
    // Computed when a pair first asks: many links have no pair that comes so far.
    ResizeDiscarding(differences_, at_.size());
    std::fill(differences_.begin(), differences_.end(), UnknownDifference);
    nearKnown_.assign(at_.size(), 0);
    nearStart_.assign(ends, -1);
    nearEnd_.assign(ends, -1);
    nearOne_.clear();
    nearOne_.reserve(at_.size());  // room for every entry: the pool never moves in the walk
  }
  const auto planesCount = static_cast<std::size_t>(codes.Planes());
  // The differences of entry e's link seen from v (the entry's sequence).
  const auto differenceAt = [&](std::size_t e, int v) {
    uint64_t& d = differences_[e];
    if (d == UnknownDifference) {
      const int other = at_[e].Other();
      d = other == v ? difference::More
                     : difference::Between(codes.Row(v), codes.Row(other),
                                           static_cast<std::size_t>(codes.Words()), planesCount,
                                           codes.MaskX());
    }
    return d;
  };
  // A candidate one character away from S, found among S's neighbours (their rows differ from S's
  // there alone). Their list is made when first asked for: those that some existing row agrees
  // with, as (character, state). Scanned without branches on the keys: the lists are short and
  // the answers fall every way.
  const auto foundNear = [&](int v, uint64_t key) {
    if (difference::Count(key) != 1) return false;
    const auto sv = static_cast<std::size_t>(v);
    if (nearStart_[sv] < 0) {
      nearStart_[sv] = static_cast<int>(nearOne_.size());
      for (int e = start_[sv]; e < start_[sv + 1]; ++e) {
        const uint64_t d = differenceAt(static_cast<std::size_t>(e), v);
        if (difference::Count(d) == 1 && present_[static_cast<std::size_t>(at_[static_cast<std::size_t>(e)].Other())])
          nearOne_.push_back(static_cast<uint32_t>(difference::Change(difference::Field(d, 0))));
      }
      nearEnd_[sv] = static_cast<int>(nearOne_.size());
    }
    const auto change = static_cast<uint32_t>(key >> 2);
    bool hit = false;
    for (int e = nearStart_[sv]; e < nearEnd_[sv]; ++e) hit |= nearOne_[static_cast<std::size_t>(e)] == change;
    return hit;
  };
  fill_.assign(start_.begin(), start_.end() - 1);
  skippedFirst_.assign(ends, INT32_MAX);
  skippedQuiet_.assign(ends, NoneBelow);
  kept_.Clear();
  disjointPassed_ = 0;
  foundNearby_ = 0;
  // Greedy FHP has no cost bound: triples are passed over only where none does anything.
  const auto above = [&](int32_t below) {
    return fhp ? below == NothingBelow
               : static_cast<int64_t>(below) > static_cast<int64_t>(running.best) + settings.epsilon;
  };
  const auto passOver = [&](int v) { return above(quietAt_[static_cast<std::size_t>(v)]); };
  // Records at the entries of links i and j that their triple does nothing below `below` (in
  // the bounds' units).
  EntryState* entry = entry_.data();
  const auto didSomething = [&](std::size_t eI, std::size_t eJ, uint8_t below) {
    entry[eI].idle = std::min(entry[eI].idle, below);
    entry[eJ].idle = std::min(entry[eJ].idle, below);
  };
  // The place of link j's entry at v, for a link met at its other end.
  const auto entryAt = [&](int v, int j) {
    const LinkAt* first = at_.data() + start_[static_cast<std::size_t>(v)];
    const LinkAt* last = at_.data() + start_[static_cast<std::size_t>(v) + 1];
    return static_cast<std::size_t>(
        std::lower_bound(first, last, j, [](const LinkAt& e, int x) { return e.link < x; }) -
        at_.data());
  };
  const auto words = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  ResizeDiscarding(differI_, words);
  uint64_t* differI = differI_.data();
  int nearOf = -1;  // the link whose X near_ holds
  mjpairs::Gauge gauge(static_cast<double>(c) * (c - 1) / 2.0);
  double examined = 0;
  for (int i = 0; i + 1 < c; ++i) {
    // A link's pairs take well under a millisecond: the window's hooks every 64 links.
    if (observer && i % 64 == 0) {
      observer->KeepAlive();
      gauge.Move(examined, [&](int p) { observer->CombinationProgress(p); });
    }
    examined += c - 1 - i;
    if (!listed(i)) continue;
    const TMJLink& li = links[static_cast<std::size_t>(i)];
    const int X = li.a, Y = li.b;
    const int dXY = length[i];
    // Link i's own entries at X and at Y.
    const int atX = fill_[static_cast<std::size_t>(X)]++;
    const int atY = Y == X ? atX : fill_[static_cast<std::size_t>(Y)]++;
    // The links after link i at X and at Y. At a quiet end only the pairs with a new link are
    // looked at (all of them when link i is new), none once the last new link there comes
    // before link i.
    const bool oldI = !at_[static_cast<std::size_t>(atX)].Fresh();
    const uint64_t* rowX = codes.Row(X);
    const uint64_t* rowY = codes.Row(Y);
    // Link i's differences at X and at Y (More where they are not read), read when a pair
    // first asks: many links have no pair that comes so far.
    constexpr uint64_t Unread = UINT64_MAX;
    uint64_t differI_X = differences && X != Y ? Unread : difference::More;
    uint64_t differI_Y = differI_X;
    const auto differAt = [&](bool atXEnd) {
      uint64_t& d = atXEnd ? differI_X : differI_Y;
      if (d == Unread) d = differenceAt(static_cast<std::size_t>(atXEnd ? atX : atY), atXEnd ? X : Y);
      return d;
    };
    // Most candidates found nearby take one of link i's own changes at the shared sequence:
    // whether each is a neighbour there is found once per link (0 not yet, 1 no, 2 yes). Most
    // others take one of link j's (where the three states differ), remembered at its entry.
    uint8_t ownNear[2][2] = {{0, 0}, {0, 0}};
    const auto foundNearFor = [&](int end, uint64_t differI, uint64_t key, std::size_t eJ,
                                  uint64_t differJ) {
      const int v = end == 0 ? X : Y;
      for (int f = 0; f < 2; ++f) {
        if (f >= difference::Count(differI) ||
            key != difference::KeyOf(1, difference::Change(difference::Field(differI, f)), 0))
          continue;
        uint8_t& known = ownNear[end][f];
        if (known == 0) known = foundNear(v, key) ? 2 : 1;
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
          known = foundNear(v, key) ? 2u : 1u;
          bits = static_cast<uint8_t>(bits | known << shift);
        }
        return known == 2;
      }
      return foundNear(v, key);
    };
    // A triple centred at a sequence that exists may be passed over for disjoint differences:
    // those of link i are the encoded characters at which X and Y differ (weight 0 and 'X'
    // included).
    const bool disjointX = passOverDisjoint_ && shortKeys && present_[static_cast<std::size_t>(X)];
    const bool disjointY = passOverDisjoint_ && shortKeys && present_[static_cast<std::size_t>(Y)];
    if (disjointX || disjointY)
      for (std::size_t w = 0; w < words; ++w) {
        uint64_t d = 0;
        for (std::size_t p = 0; p < planes; ++p) d |= rowX[p * words + w] ^ rowY[p * words + w];
        differI[w] = d;
      }
    // The entries walked at X and at Y: the places at .. end in at_, or in freshAt_ (places
    // non-null) for the new links alone.
    struct Walk {
      const int* places = nullptr;
      int at = 0, end = 0;
      uint64_t bits = 0;  // link i's characters there where its disjoint triples are skipped, else 0
      int Place() const { return places ? places[at] : at; }
    } p, q;
    // The same where link i's own value lies above the threshold: its pairs with later old
    // links there are passed over unseen, and their values go to those links at the end.
    const auto quietEnd = [&](int v, int at) {
      if (!oldI) return false;
      if (passOver(v)) return true;
      const uint8_t own = entry[static_cast<std::size_t>(at)].quiet;
      if (!above(scale.Widen(own))) return false;
      const auto sv = static_cast<std::size_t>(v);
      skippedFirst_[sv] = std::min(skippedFirst_[sv], i);
      skippedQuiet_[sv] = std::min(skippedQuiet_[sv], own);
      return true;
    };
    if (!quietEnd(X, atX)) {
      p.at = atX + 1;
      p.end = start_[static_cast<std::size_t>(X) + 1];
    } else if (lastFresh_[static_cast<std::size_t>(X)] > i) {
      p.places = freshAt_.data();
      std::tie(p.at, p.end) = laterFresh(X, atX);
    }
    if (!quietEnd(Y, atY)) {
      q.at = atY + 1;
      q.end = start_[static_cast<std::size_t>(Y) + 1];
    } else if (lastFresh_[static_cast<std::size_t>(Y)] > i) {
      q.places = freshAt_.data();
      std::tie(q.at, q.end) = laterFresh(Y, atY);
    }
    // Where link i differs at one or two characters from a shared sequence that exists, the
    // entries there whose links differ at other characters alone are stepped over unseen: their
    // triples are the disjoint ones below, passed over first. Parallel links share link i's
    // characters and loops read as more, so what is stepped over is exactly such a triple.
    const auto stepBits = [&](bool atXEnd) {
      const uint64_t bits = difference::CharBits(differAt(atXEnd));
      return bits == ~uint64_t{0} ? uint64_t{0} : bits;
    };
    if (differences) {
      if (disjointX && p.at < p.end) p.bits = stepBits(true);
      if (disjointY && q.at < q.end) q.bits = stepBits(false);
    }
    constexpr int Done = INT32_MAX;
    const auto nextLink = [&](Walk& w) {
      if (w.bits != 0) {
        const int from = w.at;
        while (w.at < w.end &&
               (difference::CharBits(differences_[static_cast<std::size_t>(w.Place())]) & w.bits) == 0)
          ++w.at;
        disjointPassed_ += w.at - from;
      }
      return w.at < w.end ? at_[static_cast<std::size_t>(w.Place())].link : Done;
    };
    int linkP = nextLink(p), linkQ = nextLink(q);
    // Every later link sharing an end with link i, ascending, once.
    while (linkP != Done || linkQ != Done) {
      // Link j joins the shared sequence to Z; eJ is its entry there.
      std::size_t eJ;
      int shared;
      if (linkP <= linkQ) {
        eJ = static_cast<std::size_t>(p.Place());
        shared = X;
        // A link with both ends in common appears in both lists.
        if (linkQ == linkP) {
          ++q.at;
          linkQ = nextLink(q);
        }
        ++p.at;
        linkP = nextLink(p);
      } else {
        eJ = static_cast<std::size_t>(q.Place());
        shared = Y;
        ++q.at;
        linkQ = nextLink(q);
      }
      const LinkAt& lj = at_[eJ];
      const int j = lj.link;
      int Z = lj.Other();
      if (Z == X || Z == Y) {
        // Both ends of link j are ends of link i: its first end listed is the shared one.
        const TMJLink& lk = links[static_cast<std::size_t>(j)];
        const bool first = lk.a == X || lk.a == Y;
        const int met = shared;
        shared = first ? lk.a : lk.b;
        Z = first ? lk.b : lk.a;
        if (shared != met) eJ = entryAt(shared, j);
      }
      const std::size_t eI = static_cast<std::size_t>(shared == X ? atX : atY);
      // Two links of one or two differences each give the triple from those characters.
      const uint64_t differA = differAt(shared == X);
      const bool near = difference::Count(differA) <= 2 && Z != X && Z != Y &&
                        difference::Count(differenceAt(eJ, shared)) <= 2;
      const uint64_t differZ = near ? differences_[eJ] : difference::More;
      // Where the shared sequence S differs from its two neighbours at disjoint characters, each
      // character has S's state in one of them, so the triple's one candidate is S's own row: it
      // exists while S does, and the triple does nothing whatever its cost. It is passed over
      // before the links' bounds, so that it records nothing at them, stepped over or not.
      if ((shared == X ? disjointX : disjointY) &&
          (near ? difference::Disjoint(differA, differZ)
                : DisjointFrom(differI, shared == X ? rowX : rowY, codes.Row(Z), words, planes))) {
        ++disjointPassed_;
        continue;
      }
      const bool oldPair = oldI && !lj.Fresh();
      if (oldPair && passOver(shared)) continue;
      // Below the larger bound of two old links a triple does nothing.
      int32_t bound = 0;
      if (oldPair) {
        const uint8_t larger = std::max(entry[eI].quiet, entry[eJ].quiet);
        bound = scale.Widen(larger);
        if (above(bound)) {
          didSomething(eI, eJ, larger);
          continue;
        }
      }
      // Most other such triples meet at one character c, where A (link i's other end) and Z
      // either take one state, and the one candidate is S with A's change at c, or take two
      // states of their own, and the three candidates are S, S with A's change and S with Z's.
      // S with A's change is A itself where that is A's only change (Z's likewise), and else
      // most often one of S's neighbours. Where every candidate exists the triple does nothing,
      // decided before its cost.
      if (near) {
        const difference::Pair pr(differA, differZ);
        if (pr.m00 + pr.m01 + pr.m10 + pr.m11 == 1) {
          const uint32_t fa = pr.m10 | pr.m11 ? pr.a1 : pr.a0;
          const uint32_t fz = pr.m00 | pr.m10 ? pr.z0 : pr.z1;
          const int end = shared == X ? 0 : 1;
          const bool aAlone = difference::Count(differA) == 1 &&
                              present_[static_cast<std::size_t>(shared == X ? Y : X)];
          const bool zAlone = difference::Count(differZ) == 1 && present_[static_cast<std::size_t>(Z)];
          const auto nearby = [&](uint32_t field) {
            return foundNearFor(end, differA, difference::KeyOf(1, difference::Change(field), 0), eJ,
                                differZ);
          };
          const bool all =
              difference::StateOf(fa) == difference::StateOf(fz)
                  ? zAlone || aAlone || nearby(fa)
                  : !binary && present_[static_cast<std::size_t>(shared)] && (aAlone || nearby(fa)) &&
                        (zAlone || nearby(fz));
          if (all) {
            ++foundNearby_;
            continue;
          }
        }
      }
      // Sides of the smallest weight: binary triples with one are passed over (their links of
      // that length are not listed), others with two. Link j's length is read here only where
      // link i's is of that weight; the third side is computed only when it can decide, or
      // together with the cost.
      if (!binary && dXY == mw && length[j] == mw) continue;
      // The cost, the third side and which candidates are X, Y or Z themselves come from one
      // pass over the three rows; the third side of sequences that do not go through the planes
      // comes from the data set.
      int dXZ = 0, dYZ = 0;
      unsigned shape = 0;
      difference::Triple fromDifferences;
      int cost;
      if (near) {
        difference::Of(differA, differZ, shared == X, weightOfWord_.data(), fromDifferences);
        cost = fromDifferences.cost;
        dXZ = fromDifferences.dXZ;
        dYZ = fromDifferences.dYZ;
        shape = fromDifferences.shape;
      } else {
        cost = codes.TripleCostAndSides(rowX, rowY, codes.Row(Z), dXZ, dYZ, shape);
      }
      if (cost < bound) continue;
      // Link j's length, the side from the shared sequence to Z, came with the cost.
      const int dShared = sidesOnPlanes ? (shared == X ? dXZ : dYZ) : length[j];
      if (binary || dXY == mw || dShared == mw) {
        const int third = sidesOnPlanes ? (shared == X ? dYZ : dXZ) : distance(shared == X ? Y : X, Z);
        if (third == mw) continue;
      }
      // A triple above the running best cannot lower it nor be kept, whether or not its
      // candidates exist. Its candidates are still looked up: where all exist it does nothing at
      // any cost, and its links' bounds stay where they are, so that a later round whose best
      // lies higher need not look at it again.
      const bool aboveBest = !fhp && cost > running.best + settings.epsilon;
      if (aboveBest && !shortKeys) {
        didSomething(eI, eJ, scale.Narrow(cost));
        continue;
      }
      // The tests above and this one only pass over triples, so their order is free.
      const uint64_t triple = TripleKeyOf(X, Y, Z);
      const int perTriple = binary || !(shape & TMJBitSequences::AllDiffer) ? 1 : 3;
      // A candidate equal to one of the three sequences exists when that sequence does, with no
      // row built and no look-up; most existing candidates are such.
      bool known[3] = {false, false, false};
      for (int k = 0; k < perTriple; ++k) {
        const unsigned corners = CandidateCorners(shape, k);
        known[k] = ((corners & 1) && present_[static_cast<std::size_t>(X)]) ||
                   ((corners & 2) && present_[static_cast<std::size_t>(Y)]) ||
                   ((corners & 4) && present_[static_cast<std::size_t>(Z)]);
      }
      if (shortKeys && known[0] && (perTriple == 1 || (known[1] && known[2]))) continue;
      // Candidates that are neighbours of the shared sequence are found without their rows; the
      // others are looked up as below.
      if (near) {
        bool all = true;
        for (int k = 0; k < perTriple && all; ++k)
          if (!known[k]) {
            const uint64_t key = fromDifferences.Key(k);
            all = key != 0 && foundNearFor(shared == X ? 0 : 1, differA, key, eJ, differZ);
          }
        if (all) {
          ++foundNearby_;
          continue;
        }
      }
      // Candidates 1 and 2 are rows of their own only where three states meet.
      BuildRows(codes, rowX, rowY, codes.Row(Z), perTriple == 3, rows_.data());
      if (nearOf != i) {
        near_.Prepare(codes, X, existing);
        nearOf = i;
      }
      const auto exists = [&](int k) {
        if (known[k]) return true;
        const uint64_t* row = rows_.data() + stride * static_cast<std::size_t>(k);
        return existing.Contains(codes, row, near_.Hash(row), [&] { return near_.FreeHash(row); });
      };
      // A triple shares its key only with triples of the same three sequences and the same X;
      // swapping Y and Z keeps candidate 0 and swaps candidates 1 and 2, so they have the same
      // candidates, and a triple is kept only with a new one. Where all candidates exist the kept
      // test is therefore answered without the kept set, which is too large for the processor's
      // caches, and most candidates exist.
      bool found[3] = {false, false, false};
      int looked = 0;  // candidates looked up so far, all existing but perhaps the last
      if (shortKeys) {
        while (looked < perTriple && (found[looked] = exists(looked))) ++looked;
        if (looked == perTriple) continue;
        ++looked;
      }
      if (aboveBest) {
        didSomething(eI, eJ, scale.Narrow(cost));
        continue;
      }
      // A triple with a new candidate is looked at again in the next run only if the median
      // vectors added then leave one of its candidates new.
      if (kept_.Contains(triple)) {
        pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
        continue;
      }
      bool pending = false;
      for (int k = 0; k < perTriple; ++k) {
        const uint64_t* row = rows_.data() + stride * static_cast<std::size_t>(k);
        if (k < looked ? found[k] : exists(k)) continue;
        if (!pending) pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
        pending = true;
        TMJPlaneCandidate cc;
        cc.cost = cost;
        if (!fhp) {
          running.best = std::min(running.best, cost);
          if (cost > running.best + settings.epsilon) continue;
        } else {
          cc.longest = std::max(dXY, dShared);
          const TMJLink& lk = links[static_cast<std::size_t>(j)];
          const bool computed = binary || (shared == lk.a && k == 0) || (shared == lk.b && k == 1);
          cc.saving = computed ? codes.PlainDifference(codes.Row(shared), row) : 0;
          if ((cc.saving > running.best && cc.longest == running.longest) ||
              (cc.longest < running.longest && cc.saving > 0)) {
            running.best = cc.saving;
            running.longest = cc.longest;
          }
          if (!(cc.saving >= running.best - settings.epsilon && cc.longest == running.longest &&
                cc.saving > 0))
            continue;
        }
        cc.X = X;
        cc.Y = Y;
        cc.Z = Z;
        cc.k = k;
        candidates_.push_back(cc);
        kept_.Insert(triple);
        if (observer) observer->FeasibleCombinations(static_cast<int>(candidates_.size()));
        // The selection's replay: only once the best is final and the kept candidates could
        // outnumber the room (the replay costs a row built and looked up per candidate).
        if (mayStop && running.best == leastNewCost && candidates_.size() > static_cast<std::size_t>(room_)) {
          if (!picking) {
            picked_.EmptyLike(codes);
            pickedRows_.Reset(picked_, {});
            picking = true;
          }
          while (picked < candidates_.size() && !stoppedAtRoom_) {
            const TMJPlaneCandidate& e = candidates_[picked++];
            if (e.cost > leastNewCost + settings.epsilon) continue;
            const uint64_t* added = BuildRow(codes, e.X, e.Y, e.Z, e.k, pickRow_);
            if (pickedRows_.Contains(picked_, added)) continue;
            picked_.AppendRow(added);
            pickedRows_.Insert(picked_, picked_.Count());
            stoppedAtRoom_ = picked_.Count() > room_;
          }
          if (stoppedAtRoom_) break;
        }
      }
      if (stoppedAtRoom_) break;
    }
    if (stoppedAtRoom_) break;
  }
  if (picking) {
    picked_.EmptyLike(codes);
    pickedRows_.Reset(picked_, {});
    FreeBuffer(pickRow_);
  }
  // The entries' values go to their links; at sequences passed over (with the final best, as
  // every time before) old links keep what was known of their triples.
  ResizeDiscarding(idle_, static_cast<std::size_t>(c));
  std::fill(idle_.begin(), idle_.end(), EndBounds{{NoneBelow, NoneBelow}});
  for (std::size_t v = 1; v < ends; ++v) {
    const bool passed = passOver(static_cast<int>(v));
    for (int e = start_[v]; e < start_[v + 1]; ++e) {
      const LinkAt& l = at_[static_cast<std::size_t>(e)];
      const EntryState& s = entry[static_cast<std::size_t>(e)];
      uint8_t idle = s.idle;
      if (!l.Fresh()) {
        if (passed)
          idle = std::min(idle, s.quiet);
        else if (l.link >= skippedFirst_[v])  // a link passed over itself has its own value there
          idle = std::min(idle, std::max(s.quiet, skippedQuiet_[v]));
      }
      idle_[static_cast<std::size_t>(l.link)].at[SlotOf(static_cast<int>(v), l.Other())] = idle;
    }
  }
  // The lists at the sequences are not held through the rest of the round (the rounds' peak is
  // the sum of their buffers).
  FreeBuffer(entry_);
  FreeBuffer(at_);
  FreeBuffer(freshAt_);
  FreeBuffer(freshNext_);
  FreeBuffer(differences_);
  FreeBuffer(nearKnown_);
  FreeBuffer(nearOne_);
  FreeBuffer(nearStart_);
  FreeBuffer(nearEnd_);
  // What the next run knows: the links' keys and values, in the order of this run's links.
  if (maxEnd < ShortEnds) {
    lastBounds_.swap(idle_);
    lastOrder_ = std::move(order_);
  }
  FreeBuffer(idle_);
  order_.Free();
  // A walk ended at the room leaves its values incomplete: the next run starts afresh.
  remembered_ = !stoppedAtRoom_;
  if (observer) observer->CombinationProgress(100);
}
