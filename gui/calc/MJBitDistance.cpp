/*
 * Stores sequences as bit planes and computes weighted distances between them with popcounts. The
 * same kernels are built twice, once for the baseline and once for processors with a popcount
 * instruction, and on x86-64 there is also an AVX-512 path over rows interleaved in blocks of
 * eight. Prepare gives each active character's states small codes, drops characters with a single
 * state, sorts the rest by weight into word-aligned groups and appends every taxon. Each row holds
 * planes_ code planes of words_ words followed by one mask plane for 'X'. Alongside the rows the
 * class keeps key rows (the first KeyWords() words of each row), per-row sums from KeySumOf, the
 * interleaved lane copy and a flag for rows whose distances must come from the data set; Append,
 * AppendRow and Erase keep all of these in step.
 */
#include "MJBitDistance.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Marks the popcount-targeted entry points. PopcntTarget only says that build exists;
// HardwarePopcountAvailable still asks the running processor.
#define MJ_POPCNT_TARGET __attribute__((target("popcnt")))
constexpr bool PopcntTarget = true;
#else
#define MJ_POPCNT_TARGET
constexpr bool PopcntTarget = false;
#endif

using Group = TMJBitSequences::Group;

// The kernels are written once and inlined into two entry points: one built for the baseline
// (std::popcount may be a library routine there), one built for processors with the popcount
// instruction.
struct PlaneSpan {
  // The weight groups to sum over. Distance, Distances, PairDistances, PlainDifference and
  // TripleCost start at firstWeighted_, so groups of weight 0 or below add nothing there.
  const Group* begin;
  const Group* end;
  // Also the offset between planes: plane p of word i is at p * w + i.
  std::size_t w;       // words per plane
  std::size_t planes;
};

// Planes > 0 fixes the number of planes (the loop over them unrolls); OneGroup stops after the
// first weight group (the caller knows there is only one).
template <bool Masked, int Planes = 0, bool OneGroup = false>
[[gnu::always_inline]] inline int DistanceOn(const uint64_t* x, const uint64_t* y, const PlaneSpan& s) {
  // A column differs when any plane bit differs, that is when the two codes differ. With Masked,
  // the plane after the last code plane marks 'X', and a column where either side has 'X' never
  // counts. Example on 2 planes: codes 2 (10) and 3 (11) differ only in plane 0, so the column
  // counts once, and in a group of weight 3 it adds 3.
  const std::size_t planes = Planes > 0 ? static_cast<std::size_t>(Planes) : s.planes;
  int total = 0;
  for (const Group* g = s.begin; g != s.end; ++g) {
    int count = 0;
    for (int k = g->firstWord; k < g->firstWord + g->words; ++k) {
      const auto i = static_cast<std::size_t>(k);
      uint64_t diff = 0;
      for (std::size_t p = 0; p < planes; ++p) diff |= x[p * s.w + i] ^ y[p * s.w + i];
      if (Masked) diff &= ~(x[planes * s.w + i] | y[planes * s.w + i]);
      count += std::popcount(diff);
    }
    total += count * g->weight;
    if (OneGroup) break;
  }
  return total;
}

// A column costs the number of distinct states among the three minus one: x = y ≠ z gives 0 + 1, x
// = z ≠ y gives 1 + 0, and three different states give 1 + 1. No mask is applied here, so 'X'
// counts as a state.
[[gnu::always_inline]] inline int TripleCostOn(const uint64_t* x, const uint64_t* y,
                                               const uint64_t* z, const PlaneSpan& s) {
  int total = 0;
  for (const Group* g = s.begin; g != s.end; ++g) {
    int count = 0;
    for (int k = g->firstWord; k < g->firstWord + g->words; ++k) {
      const auto i = static_cast<std::size_t>(k);
      uint64_t xy = 0, xz = 0, yz = 0;
      for (std::size_t p = 0; p < s.planes; ++p) {
        const std::size_t o = p * s.w + i;
        xy |= x[o] ^ y[o];
        xz |= x[o] ^ z[o];
        yz |= y[o] ^ z[o];
      }
      // distinct states - 1: y differs from x, plus z differs from both.
      count += std::popcount(xy) + std::popcount(xz & yz);
    }
    total += count * g->weight;
  }
  return total;
}

// The two entry points have the same body; only the target attribute differs, so the inlined
// std::popcount can become the processor instruction in the hardware build.
int DistancePortable(const uint64_t* x, const uint64_t* y, const PlaneSpan& s, bool masked) {
  return masked ? DistanceOn<true>(x, y, s) : DistanceOn<false>(x, y, s);
}
MJ_POPCNT_TARGET int DistanceHardware(const uint64_t* x, const uint64_t* y, const PlaneSpan& s,
                                      bool masked) {
  return masked ? DistanceOn<true>(x, y, s) : DistanceOn<false>(x, y, s);
}
// One sequence against consecutive rows, with the planes fixed for the usual counts and one
// weight group (the usual case) without the group loop.
template <int Planes, bool Masked, bool OneGroup>
[[gnu::always_inline]] inline void RowDistancesOn(const uint64_t* x, const uint64_t* rows,
                                                  std::size_t stride, std::size_t count,
                                                  const PlaneSpan& s, int* out) {
  // The rows lie one after another, `stride` words apart, so out[r] is the distance to the row r
  // strides after `rows`.
  for (std::size_t r = 0; r < count; ++r, rows += stride)
    out[r] = DistanceOn<Masked, Planes, OneGroup>(x, rows, s);
}

template <bool Masked, bool OneGroup>
[[gnu::always_inline]] inline void RowDistancesBy(const uint64_t* x, const uint64_t* rows,
                                                  std::size_t stride, std::size_t count,
                                                  const PlaneSpan& s, int* out) {
  // Plane counts 1 to 5 get an instantiation with a fixed count so the plane loop unrolls; any
  // other count uses the runtime value (Planes 0).
  switch (s.planes) {
    case 1: return RowDistancesOn<1, Masked, OneGroup>(x, rows, stride, count, s, out);
    case 2: return RowDistancesOn<2, Masked, OneGroup>(x, rows, stride, count, s, out);
    case 3: return RowDistancesOn<3, Masked, OneGroup>(x, rows, stride, count, s, out);
    case 4: return RowDistancesOn<4, Masked, OneGroup>(x, rows, stride, count, s, out);
    case 5: return RowDistancesOn<5, Masked, OneGroup>(x, rows, stride, count, s, out);
    default: return RowDistancesOn<0, Masked, OneGroup>(x, rows, stride, count, s, out);
  }
}

[[gnu::always_inline]] inline void RowDistances(const uint64_t* x, const uint64_t* rows,
                                                std::size_t stride, std::size_t count,
                                                const PlaneSpan& s, bool masked, int* out) {
  // With exactly one weighted group the OneGroup variant drops the group loop.
  const bool one = s.end - s.begin == 1;
  if (masked)
    one ? RowDistancesBy<true, true>(x, rows, stride, count, s, out)
        : RowDistancesBy<true, false>(x, rows, stride, count, s, out);
  else
    one ? RowDistancesBy<false, true>(x, rows, stride, count, s, out)
        : RowDistancesBy<false, false>(x, rows, stride, count, s, out);
}

void RowDistancesPortable(const uint64_t* x, const uint64_t* rows, std::size_t stride,
                          std::size_t count, const PlaneSpan& s, bool masked, int* out) {
  RowDistances(x, rows, stride, count, s, masked, out);
}
MJ_POPCNT_TARGET void RowDistancesHardware(const uint64_t* x, const uint64_t* rows,
                                           std::size_t stride, std::size_t count,
                                           const PlaneSpan& s, bool masked, int* out) {
  RowDistances(x, rows, stride, count, s, masked, out);
}

// Pairs of rows given by their positions (two ints at the start of each element of `stride` ints).
template <bool Masked>
[[gnu::always_inline]] inline void PairDistancesOn(const uint64_t* base, std::size_t rowStride,
                                                   const int32_t* ends, std::size_t stride,
                                                   std::size_t count, const PlaneSpan& s, int* out) {
  // Positions are 1-based, hence the - 1; equal positions give 0 without reading the rows.
  for (std::size_t r = 0; r < count; ++r, ends += stride) {
    const uint64_t* x = base + static_cast<std::size_t>(ends[0] - 1) * rowStride;
    const uint64_t* y = base + static_cast<std::size_t>(ends[1] - 1) * rowStride;
    out[r] = ends[0] == ends[1] ? 0 : DistanceOn<Masked>(x, y, s);
  }
}

void PairDistancesPortable(const uint64_t* base, std::size_t rowStride, const int32_t* ends,
                           std::size_t stride, std::size_t count, const PlaneSpan& s, bool masked,
                           int* out) {
  masked ? PairDistancesOn<true>(base, rowStride, ends, stride, count, s, out)
         : PairDistancesOn<false>(base, rowStride, ends, stride, count, s, out);
}
MJ_POPCNT_TARGET void PairDistancesHardware(const uint64_t* base, std::size_t rowStride,
                                            const int32_t* ends, std::size_t stride,
                                            std::size_t count, const PlaneSpan& s, bool masked,
                                            int* out) {
  masked ? PairDistancesOn<true>(base, rowStride, ends, stride, count, s, out)
         : PairDistancesOn<false>(base, rowStride, ends, stride, count, s, out);
}

#if defined(__x86_64__)
// The lane kernel needs AVX-512F and the 64-bit vector popcount; VectorPopcountAvailable checks
// both at run time.
#define MJ_LANES_TARGET __attribute__((target("avx512f,avx512vpopcntdq")))
constexpr bool LanesTarget = true;

// One sequence against rows kept in blocks of eight (word k of a block's rows side by side):
// the distances of x to the rows at 0-based places first .. first + count - 1.
template <int Planes, bool Masked>
MJ_LANES_TARGET void RowDistancesLanesOn(const uint64_t* x, const uint64_t* lanes,
                                         std::size_t stride, std::size_t first,
                                         std::size_t count, const PlaneSpan& s, int* out) {
  // Word o of the eight rows in a block lies at block start + o * 8 + lane, so one 512-bit load
  // reads that word for all eight rows while x's word is broadcast against them. Each block gives
  // eight distances, of which only the lanes from place % 8 up to the end of the request are
  // copied out. Example: first 5, count 6: the first pass copies lanes 5 to 7 of block 0, the
  // second lanes 0 to 2 of block 1.
  const std::size_t planes = Planes > 0 ? static_cast<std::size_t>(Planes) : s.planes;
  alignas(32) int32_t block[8];
  for (std::size_t r = 0; r < count;) {
    const std::size_t place = first + r;
    // Matches the block layout written by StoreLanes: block place / 8 starts at (place / 8) *
    // stride * 8.
    const uint64_t* b = lanes + (place / 8) * stride * 8;
    __m512i total = _mm512_setzero_si512();
    for (const Group* g = s.begin; g != s.end; ++g) {
      __m512i bits = _mm512_setzero_si512();
      for (int k = g->firstWord; k < g->firstWord + g->words; ++k) {
        const auto i = static_cast<std::size_t>(k);
        __m512i diff = _mm512_setzero_si512();
        for (std::size_t p = 0; p < planes; ++p) {
          const std::size_t o = p * s.w + i;
          diff = _mm512_or_si512(diff, _mm512_xor_si512(_mm512_loadu_si512(b + o * 8),
                                                        _mm512_set1_epi64(static_cast<long long>(x[o]))));
        }
        if (Masked) {
          const std::size_t o = planes * s.w + i;
          const __m512i anyX = _mm512_or_si512(_mm512_loadu_si512(b + o * 8),
                                               _mm512_set1_epi64(static_cast<long long>(x[o])));
          // The andnot computes ~anyX & diff in all eight lanes, clearing each column where x or
          // the row has 'X'.
          diff = _mm512_maskz_andnot_epi64(0xFF, anyX, diff);
        }
        bits = _mm512_add_epi64(bits, _mm512_popcnt_epi64(diff));
      }
      // Counts and weights fit 32 bits: the low halves multiply to the 64-bit product.
      total = _mm512_add_epi64(total, _mm512_maskz_mul_epu32(0xFF, bits, _mm512_set1_epi64(g->weight)));
    }
    // Narrows the eight 64-bit totals to 32-bit ints in the aligned block.
    _mm256_store_si256(reinterpret_cast<__m256i*>(block), _mm512_maskz_cvtepi64_epi32(0xFF, total));
    const std::size_t lane = place % 8;
    const std::size_t n = std::min(8 - lane, count - r);
    std::copy_n(block + lane, n, out + r);
    r += n;
  }
}

void RowDistancesLanes(const uint64_t* x, const uint64_t* lanes, std::size_t stride,
                       std::size_t first, std::size_t count, const PlaneSpan& s, bool masked,
                       int* out) {
  // WithPlaneCount hands the plane count over as a compile-time value (decltype(fixed)::value), so
  // the plane loop can unroll.
  WithPlaneCount(s.planes, [&](auto fixed) {
    constexpr int Planes = decltype(fixed)::value;
    masked ? RowDistancesLanesOn<Planes, true>(x, lanes, stride, first, count, s, out)
           : RowDistancesLanesOn<Planes, false>(x, lanes, stride, first, count, s, out);
  });
}
#else
// Without x86-64 VectorPopcountAvailable returns false and RowDistancesLanes does nothing.
constexpr bool LanesTarget = false;
void RowDistancesLanes(const uint64_t*, const uint64_t*, std::size_t, std::size_t, std::size_t,
                       const PlaneSpan&, bool, int*) {}
#endif

int TripleCostPortable(const uint64_t* x, const uint64_t* y, const uint64_t* z, const PlaneSpan& s) {
  return TripleCostOn(x, y, z, s);
}
MJ_POPCNT_TARGET int TripleCostHardware(const uint64_t* x, const uint64_t* y, const uint64_t* z,
                                        const PlaneSpan& s) {
  return TripleCostOn(x, y, z, s);
}

}  // namespace

// The processor is asked once per process; the function-local static keeps the answer.
bool TMJBitSequences::HardwarePopcountAvailable() {
  if constexpr (PopcntTarget) {
    static const bool available = __builtin_cpu_supports("popcnt");
    return available;
  }
  return false;
}

// Both features must be present; the answer is kept like the popcount one.
bool TMJBitSequences::VectorPopcountAvailable() {
  if constexpr (LanesTarget) {
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
    return available;
  }
  return false;
}

// Copies row pos (1-based) into the interleaved copy: word k of place p goes to block p / 8 at
// offset k * 8 + p % 8, and the copy grows by whole zero-filled blocks. Example with stride_ 3:
// pos 10 is place 9, its block starts at 24 and its word 1 lands at 33. Does nothing when lanes
// are not kept.
void TMJBitSequences::StoreLanes(int pos) {
  if (!lanesKept_) return;
  const auto place = static_cast<std::size_t>(pos - 1);
  const std::size_t block = place / 8 * stride_ * 8;
  if (lanes_.size() < block + stride_ * 8) lanes_.resize(block + stride_ * 8, 0);
  const uint64_t* row = Row(pos);
  for (std::size_t k = 0; k < stride_; ++k) lanes_[block + k * 8 + place % 8] = row[k];
}

// Needed after rows change places, as in Erase, because each row's lane slot depends on its
// position.
void TMJBitSequences::RebuildLanes() {
  lanes_.clear();
  for (int pos = 1; pos <= count_; ++pos) StoreLanes(pos);
}

bool TMJBitSequences::AnySlow() const {
  return std::find(slow_.begin(), slow_.end(), uint8_t{1}) != slow_.end();
}

// Per active character the states get codes 0, 1, 2, … in the order they are first seen, over the
// taxa and then `extra`, so sequences from `extra` appended later can be coded too. Example:
// states A, G, A, T give A 0, G 1, T 2.
void TMJBitSequences::Prepare(const Trdf_DataSet& data, const std::vector<Trdf_Sequence>& extra) {
  data_ = &data;
  columns_.clear();
  groups_.clear();
  // The mask plane is used only when 'X' is the one ambiguous state; otherwise Append marks rows
  // with ambiguous states in weighted columns as slow.
  maskX_ = data.AmbiguousStates == TCharSet("X");
  int maxStates = 1;
  std::vector<Column> used;
  for (int c = 0; c < data.CharacterCount(); ++c) {
    const Trdf_Character& ch = data.Characters[static_cast<std::size_t>(c)];
    if (!ch.Active) continue;
    Column col{c, {}};
    col.code.fill(-1);
    int16_t next = 0;
    const auto see = [&](const Trdf_Sequence& t) {
      if (static_cast<std::size_t>(c) >= t.States.size()) return;
      auto& code = col.code[static_cast<unsigned char>(t.States[static_cast<std::size_t>(c)])];
      if (code < 0) code = next++;
    };
    for (const Trdf_Sequence& t : data.Taxa) see(t);
    for (const Trdf_Sequence& t : extra) see(t);
    // A character with one state everywhere never adds to a distance; median vectors only take
    // states that their three sequences have, so it stays that way.
    if (next <= 1) continue;
    maxStates = std::max<int>(maxStates, next);
    used.push_back(col);
  }
  // The stable sort places equal weights next to each other, keeping character order within a
  // weight, and groups rise in weight.
  std::stable_sort(used.begin(), used.end(), [&](const Column& x, const Column& y) {
    return data.Characters[static_cast<std::size_t>(x.character)].Weight <
           data.Characters[static_cast<std::size_t>(y.character)].Weight;
  });
  // Enough planes for the largest code, at least one: 4 states (codes 0 to 3) need 2 planes, 5
  // states need 3.
  planes_ = std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(maxStates - 1))));
  // Each weight group starts at a word boundary so one weight multiplies one popcount.
  words_ = 0;
  // Example: 70 characters of weight 1 and then 10 of weight 2 give the groups {1, word 0, 2
  // words} and {2, word 2, 1 word}, so words_ is 3.
  for (std::size_t k = 0; k < used.size();) {
    const int w = data.Characters[static_cast<std::size_t>(used[k].character)].Weight;
    std::size_t end = k;
    while (end < used.size() &&
           data.Characters[static_cast<std::size_t>(used[end].character)].Weight == w)
      ++end;
    const int n = static_cast<int>(end - k);
    groups_.push_back({w, words_, (n + 63) / 64});
    words_ += (n + 63) / 64;
    k = end;
  }
  // Groups rise in weight, so those of weight 0 or below come first and firstWeighted_ points past
  // them.
  firstWeighted_ = 0;
  while (firstWeighted_ < groups_.size() && groups_[firstWeighted_].weight <= 0) ++firstWeighted_;
  columns_ = std::move(used);
  // A row is planes_ code planes plus the mask plane, words_ words each.
  stride_ = static_cast<std::size_t>(words_) * static_cast<std::size_t>(planes_ + 1);
  count_ = 0;
  complete_ = true;
  bits_.clear();
  keys_.clear();
  lanes_.clear();
  slow_.clear();
  slowCount_ = 0;
  sums_.clear();
  bits_.reserve(stride_ * data.Taxa.size());
  for (const Trdf_Sequence& t : data.Taxa) Append(t.States);
}

// Walks the columns in group order: a group's columns are the next run of columns_ with its
// weight, and `bit` is a column's place within its group. Sets the code bits per plane and the 'X'
// mask bit. The row is marked slow when a weighted column is missing from `states`, holds a state
// without a code, or, without the mask plane, holds an ambiguous state; slow rows take their
// distances from the data set.
void TMJBitSequences::Append(const std::string& states) {
  bits_.resize(bits_.size() + stride_, 0);
  uint64_t* row = bits_.data() + static_cast<std::size_t>(count_) * stride_;
  bool slow = false;
  std::size_t k = 0;
  for (const Group& g : groups_) {
    for (int bit = 0; k < columns_.size(); ++k, ++bit) {
      const Column& col = columns_[k];
      // A weight change ends this group; k is not reset, so the next group continues from this
      // column.
      if (data_->Characters[static_cast<std::size_t>(col.character)].Weight != g.weight) break;
      const bool weighted = g.weight > 0;
      const std::size_t word = static_cast<std::size_t>(g.firstWord + bit / 64);
      const uint64_t mask = uint64_t{1} << (bit % 64);
      if (static_cast<std::size_t>(col.character) >= states.size()) {
        slow = slow || weighted;
        complete_ = false;
        continue;
      }
      const char s = states[static_cast<std::size_t>(col.character)];
      const int code = col.code[static_cast<unsigned char>(s)];
      // An uncoded state leaves the plane bits at zero, the same as code 0, which is why a
      // weighted column like that makes the row slow. complete_ is cleared even for columns of
      // weight 0.
      if (code < 0) {
        slow = slow || weighted;
        complete_ = false;
      }
      if (maskX_) {
        if (s == 'X') row[static_cast<std::size_t>(planes_) * words_ + word] |= mask;
      } else if (weighted && data_->AmbiguousStates.Contains(s)) {
        slow = true;
      }
      for (int p = 0; p < planes_; ++p)
        if (code >= 0 && ((code >> p) & 1))
          row[static_cast<std::size_t>(p) * words_ + word] |= mask;
    }
  }
  slow_.push_back(slow ? 1 : 0);
  slowCount_ += slow ? 1 : 0;
  // The key row and its sum are taken after every bit of the row is set.
  sums_.push_back(KeySumOf(row, KeyWords()));
  keys_.insert(keys_.end(), row, row + KeyWords());
  ++count_;
  // count_ is raised first because StoreLanes takes a 1-based position.
  StoreLanes(count_);
}

// Takes the layout and settings of `other` with no rows; swapping with empty vectors releases
// their memory instead of only clearing them.
void TMJBitSequences::EmptyLike(const TMJBitSequences& other) {
  data_ = other.data_;
  columns_ = other.columns_;
  groups_ = other.groups_;
  firstWeighted_ = other.firstWeighted_;
  words_ = other.words_;
  planes_ = other.planes_;
  maskX_ = other.maskX_;
  complete_ = other.complete_;
  hardware_ = other.hardware_;
  stride_ = other.stride_;
  count_ = 0;
  std::vector<uint64_t>().swap(bits_);
  std::vector<uint8_t>().swap(slow_);
  slowCount_ = 0;
  std::vector<uint64_t>().swap(sums_);
  std::vector<uint64_t>().swap(keys_);
  std::vector<uint64_t>().swap(lanes_);
  lanesKept_ = other.lanesKept_;
}

// Takes a row already in this layout (stride_ words) and marks it not slow.
void TMJBitSequences::AppendRow(const uint64_t* row) {
  bits_.insert(bits_.end(), row, row + stride_);
  slow_.push_back(0);
  sums_.push_back(KeySumOf(row, KeyWords()));
  keys_.insert(keys_.end(), row, row + KeyWords());
  ++count_;
  StoreLanes(count_);
}

// `positions` must be 1-based and ascending; the walk matches them in order, so an entry out of
// order, or a repeat, is passed over. Example: 5 rows, erase {2, 4}: rows 1, 3 and 5 become 1, 2
// and 3.
void TMJBitSequences::Erase(const std::vector<int>& positions) {
  if (positions.empty()) return;
  std::size_t write = 0, next = 0;
  for (int pos = 1; pos <= count_; ++pos) {
    if (next < positions.size() && positions[next] == pos) {
      ++next;
      continue;
    }
    if (write != static_cast<std::size_t>(pos - 1)) {
      std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(pos - 1) * stride_),
                  stride_, bits_.begin() + static_cast<std::ptrdiff_t>(write * stride_));
      slow_[write] = slow_[static_cast<std::size_t>(pos - 1)];
      sums_[write] = sums_[static_cast<std::size_t>(pos - 1)];
    }
    ++write;
  }
  count_ = static_cast<int>(write);
  bits_.resize(write * stride_);
  // The key rows follow the rows.
  const std::size_t keyWords = KeyWords();
  keys_.resize(write * keyWords);
  for (std::size_t r = 0; r < write; ++r)
    std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(r * stride_), keyWords,
                keys_.begin() + static_cast<std::ptrdiff_t>(r * keyWords));
  slow_.resize(write);
  slowCount_ = static_cast<int>(std::count(slow_.begin(), slow_.end(), uint8_t{1}));
  sums_.resize(write);
  RebuildLanes();
}

// If either row is slow, the data set's WeightedDistance is asked with the smaller position first;
// otherwise only the weighted groups are summed.
int TMJBitSequences::Distance(int a, int b) const {
  if (a == b) return 0;
  if (slow_[static_cast<std::size_t>(a - 1)] || slow_[static_cast<std::size_t>(b - 1)])
    return data_->WeightedDistance(std::min(a, b), std::max(a, b), false);
  const PlaneSpan s{groups_.data() + firstWeighted_, groups_.data() + groups_.size(),
                static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  return hardware_ ? DistanceHardware(Row(a), Row(b), s, maskX_)
                   : DistancePortable(Row(a), Row(b), s, maskX_);
}

// Writes last - first + 1 distances, from `a` to each of the positions first to last. A slow `a`
// takes every value from Distance. Otherwise the kernel is chosen in this order: no weighted group
// gives zeros; then the lane copy (full rows, so the mask works); then key rows when there is no
// mask; then full rows.
void TMJBitSequences::Distances(int a, int first, int last, int* out) const {
  if (last < first) return;
  const auto count = static_cast<std::size_t>(last - first + 1);
  if (slow_[static_cast<std::size_t>(a - 1)]) {
    for (std::size_t r = 0; r < count; ++r) out[r] = Distance(a, first + static_cast<int>(r));
    return;
  }
  const PlaneSpan s{groups_.data() + firstWeighted_, groups_.data() + groups_.size(),
                    static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  if (s.begin == s.end) {
    std::fill_n(out, count, 0);
  } else if (hardware_ && lanesKept_) {
    RowDistancesLanes(Row(a), lanes_.data(), stride_, static_cast<std::size_t>(first - 1), count, s,
                      maskX_, out);
  } else if (!maskX_) {
    // Without the mask plane the key rows hold all a distance reads, in half the memory or less.
    const std::size_t keyWords = KeyWords();
    const uint64_t* x = keys_.data() + static_cast<std::size_t>(a - 1) * keyWords;
    const uint64_t* rows = keys_.data() + static_cast<std::size_t>(first - 1) * keyWords;
    if (hardware_)
      RowDistancesHardware(x, rows, keyWords, count, s, false, out);
    else
      RowDistancesPortable(x, rows, keyWords, count, s, false, out);
  } else if (hardware_) {
    RowDistancesHardware(Row(a), Row(first), stride_, count, s, maskX_, out);
  } else {
    RowDistancesPortable(Row(a), Row(first), stride_, count, s, maskX_, out);
  }
  // Rows whose distances go through the data set, and the sequence itself.
  if (slowCount_ > 0)
    for (std::size_t r = 0; r < count; ++r)
      if (slow_[static_cast<std::size_t>(first - 1) + r]) out[r] = Distance(a, first + static_cast<int>(r));
  // The distance of `a` to itself is set to 0 whichever path filled it.
  if (a >= first && a <= last) out[a - first] = 0;
}

// `ends` holds `count` pairs of 1-based positions, `stride` ints apart. Without the mask the key
// rows are read, with it the full rows; pairs involving a slow row are computed again afterwards
// through Distance.
void TMJBitSequences::PairDistances(const int32_t* ends, std::size_t stride, std::size_t count,
                                    int* out) const {
  const PlaneSpan s{groups_.data() + firstWeighted_, groups_.data() + groups_.size(),
                    static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  const uint64_t* base = maskX_ ? bits_.data() : keys_.data();
  const std::size_t rowStride = maskX_ ? stride_ : KeyWords();
  if (hardware_)
    PairDistancesHardware(base, rowStride, ends, stride, count, s, maskX_, out);
  else
    PairDistancesPortable(base, rowStride, ends, stride, count, s, maskX_, out);
  if (slowCount_ > 0)
    for (std::size_t r = 0; r < count; ++r) {
      const int a = ends[r * stride], b = ends[r * stride + 1];
      if (slow_[static_cast<std::size_t>(a - 1)] || slow_[static_cast<std::size_t>(b - 1)]) out[r] = Distance(a, b);
    }
}

// Compares raw rows over the weighted groups only, with no 'X' masking.
int TMJBitSequences::PlainDifference(const uint64_t* x, const uint64_t* y) const {
  const PlaneSpan s{groups_.data() + firstWeighted_, groups_.data() + groups_.size(),
                static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  return hardware_ ? DistanceHardware(x, y, s, false) : DistancePortable(x, y, s, false);
}

// Sums over the weighted groups only, and 'X' counts as a state because no mask is applied.
int TMJBitSequences::TripleCost(const uint64_t* x, const uint64_t* y, const uint64_t* z) const {
  const PlaneSpan s{groups_.data() + firstWeighted_, groups_.data() + groups_.size(),
                static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  return hardware_ ? TripleCostHardware(x, y, z, s) : TripleCostPortable(x, y, z, s);
}

namespace {

// The cost, the two sides to z and the shape of a triple together, over every group of the span
// (weight-0 groups add nothing to the sums but tell rows apart); the planes are a template
// argument for the usual counts so that their loop unrolls.
template <bool Masked, int Planes>
[[gnu::always_inline]] inline int TripleSidesOn(const uint64_t* x, const uint64_t* y,
                                                const uint64_t* z, const PlaneSpan& s, int& xz,
                                                int& yz, unsigned& shape) {
  // Cost and shape use the raw differences; the sides xz and yz mask 'X' afterwards, so 'X' is a
  // state in the cost but matches anything in a side. The shape records which patterns occur in
  // any column of the span.
  const std::size_t planes = Planes > 0 ? static_cast<std::size_t>(Planes) : s.planes;
  int cost = 0, sxz = 0, syz = 0;
  uint64_t onlyYZ = 0, onlyXZ = 0, onlyXY = 0, distinct = 0;
  for (const Group* g = s.begin; g != s.end; ++g) {
    int c = 0, cxz = 0, cyz = 0;
    for (int k = g->firstWord; k < g->firstWord + g->words; ++k) {
      const auto i = static_cast<std::size_t>(k);
      uint64_t dxy = 0, dxz = 0, dyz = 0;
      for (std::size_t p = 0; p < planes; ++p) {
        const std::size_t o = p * s.w + i;
        dxy |= x[o] ^ y[o];
        dxz |= x[o] ^ z[o];
        dyz |= y[o] ^ z[o];
      }
      c += std::popcount(dxy) + std::popcount(dxz & dyz);
      // dxy and dxz set while dyz is clear: x stands alone and y, z agree; the next two lines are
      // the same for the other pairs, and `distinct` marks a column where all three differ.
      onlyYZ |= dxy & dxz & ~dyz;
      onlyXZ |= dxy & dyz & ~dxz;
      onlyXY |= dxz & dyz & ~dxy;
      distinct |= dxy & dxz & dyz;
      if (Masked) {
        // 'X' matches everything in a distance (not in the cost, where it is a state).
        const std::size_t m = planes * s.w + i;
        dxz &= ~(x[m] | z[m]);
        dyz &= ~(y[m] | z[m]);
      }
      cxz += std::popcount(dxz);
      cyz += std::popcount(dyz);
    }
    cost += c * g->weight;
    sxz += cxz * g->weight;
    syz += cyz * g->weight;
  }
  // The sides are written only after every group is summed.
  xz = sxz;
  yz = syz;
  shape = (onlyYZ ? TMJBitSequences::OnlyYZAgree : 0u) |
          (onlyXZ ? TMJBitSequences::OnlyXZAgree : 0u) |
          (onlyXY ? TMJBitSequences::OnlyXYAgree : 0u) |
          (distinct ? TMJBitSequences::AllDiffer : 0u);
  return cost;
}

template <bool Masked>
[[gnu::always_inline]] inline int TripleSidesBy(const uint64_t* x, const uint64_t* y,
                                                const uint64_t* z, const PlaneSpan& s, int& xz,
                                                int& yz, unsigned& shape) {
  // The same plane-count dispatch as RowDistancesBy: 1 to 5 fixed, any other count at run time.
  switch (s.planes) {
    case 1: return TripleSidesOn<Masked, 1>(x, y, z, s, xz, yz, shape);
    case 2: return TripleSidesOn<Masked, 2>(x, y, z, s, xz, yz, shape);
    case 3: return TripleSidesOn<Masked, 3>(x, y, z, s, xz, yz, shape);
    case 4: return TripleSidesOn<Masked, 4>(x, y, z, s, xz, yz, shape);
    case 5: return TripleSidesOn<Masked, 5>(x, y, z, s, xz, yz, shape);
    default: return TripleSidesOn<Masked, 0>(x, y, z, s, xz, yz, shape);
  }
}

[[gnu::always_inline]] inline int TripleSides(const uint64_t* x, const uint64_t* y,
                                              const uint64_t* z, const PlaneSpan& s, bool masked,
                                              int& xz, int& yz, unsigned& shape) {
  return masked ? TripleSidesBy<true>(x, y, z, s, xz, yz, shape)
                : TripleSidesBy<false>(x, y, z, s, xz, yz, shape);
}

int TripleSidesPortable(const uint64_t* x, const uint64_t* y, const uint64_t* z,
                        const PlaneSpan& s, bool masked, int& xz, int& yz, unsigned& shape) {
  return TripleSides(x, y, z, s, masked, xz, yz, shape);
}
MJ_POPCNT_TARGET int TripleSidesHardware(const uint64_t* x, const uint64_t* y, const uint64_t* z,
                                         const PlaneSpan& s, bool masked, int& xz, int& yz,
                                         unsigned& shape) {
  return TripleSides(x, y, z, s, masked, xz, yz, shape);
}

}  // namespace

// Unlike Distance and TripleCost the span starts at the first group, weight-0 groups included, so
// they show in `shape`.
int TMJBitSequences::TripleCostAndSides(const uint64_t* x, const uint64_t* y, const uint64_t* z,
                                        int& xz, int& yz, unsigned& shape) const {
  const PlaneSpan s{groups_.data(), groups_.data() + groups_.size(),
                    static_cast<std::size_t>(words_), static_cast<std::size_t>(planes_)};
  return hardware_ ? TripleSidesHardware(x, y, z, s, maskX_, xz, yz, shape)
                   : TripleSidesPortable(x, y, z, s, maskX_, xz, yz, shape);
}
