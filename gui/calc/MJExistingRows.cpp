/*
 * Keeps stored rows of bit-encoded sequences for look-ups in which 'X' positions match anything.
 * Reset and Insert fill an exact hash set. Once any row holds 'X', free_ marks the positions that
 * no stored row masks, and every row is also filed by its hash on those positions, split by
 * whether it holds 'X'. An insert that masks a free position shrinks free_ and refiles every row,
 * because every free hash changes.
 */
#include "MJExistingRows.h"

namespace {

// A row's mask words follow its KeyWords() key words; HoldsX reads these same words.
const uint64_t* MaskOf(const TMJBitSequences& codes, const uint64_t* row) {
  return row + codes.KeyWords();
}

}  // namespace

bool TMJExistingRows::Agree(const TMJBitSequences& codes, const uint64_t* a, const uint64_t* b) {
  const auto w = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  const uint64_t* ma = MaskOf(codes, a);
  const uint64_t* mb = MaskOf(codes, b);
  for (std::size_t i = 0; i < w; ++i) {
    uint64_t diff = 0;
    // Key words run plane after plane, Words() each. diff marks the positions where any plane
    // differs, and a difference counts only where neither row masks it.
    for (std::size_t p = 0; p < planes; ++p) diff |= a[p * w + i] ^ b[p * w + i];
    if ((diff & ~(ma[i] | mb[i])) != 0) return false;
  }
  return true;
}

void TMJExistingRows::Reset(const TMJBitSequences& codes, const std::vector<int>& positions) {
  exact_.Clear();
  ids_.clear();
  wild_ = false;
  stored_.assign(static_cast<std::size_t>(codes.Count()) + 1, 0);
  for (int p : positions) {
    exact_.Insert(codes.Hash(p), p);
    ids_.push_back(p);
    stored_[static_cast<std::size_t>(p)] = 1;
    wild_ = wild_ || HoldsX(codes, codes.Row(p));
  }
  // The rows seen stay: what they name is checked at every use.
  if (codes.MaskX() && seen_.size() == 1) seen_.resize(std::size_t{1} << 15);
  if (wild_) RebuildFree(codes);
}

void TMJExistingRows::Insert(const TMJBitSequences& codes, int pos) {
  exact_.Insert(codes.Hash(pos), pos);
  ids_.push_back(pos);
  if (static_cast<std::size_t>(pos) >= stored_.size()) stored_.resize(static_cast<std::size_t>(pos) + 1, 0);
  stored_[static_cast<std::size_t>(pos)] = 1;
  const uint64_t* row = codes.Row(pos);
  // A row without 'X' keeps the plain mode; the first row holding 'X' turns the free-position
  // index on.
  if (!wild_) {
    if (!HoldsX(codes, row)) return;
    wild_ = true;
    RebuildFree(codes);
  } else if (MaskOutsideFree(codes, row)) {
    RebuildFree(codes);
  } else {
    InsertByFree(codes, pos);
  }
}

void TMJExistingRows::InsertByFree(const TMJBitSequences& codes, int pos) {
  const uint64_t* row = codes.Row(pos);
  (HoldsX(codes, row) ? byFreeX_ : byFreePlain_).Insert(FreeHash(codes, row), pos);
}

void TMJExistingRows::RebuildFree(const TMJBitSequences& codes) {
  const auto w = static_cast<std::size_t>(codes.Words());
  free_.assign(w, ~uint64_t{0});
  for (int p : ids_) {
    const uint64_t* mask = MaskOf(codes, codes.Row(p));
    for (std::size_t i = 0; i < w; ++i) free_[i] &= ~mask[i];
  }
  byFreeX_.Clear();
  byFreePlain_.Clear();
  for (int p : ids_) InsertByFree(codes, p);
}

bool TMJExistingRows::MaskOutsideFree(const TMJBitSequences& codes, const uint64_t* row) const {
  const uint64_t* mask = MaskOf(codes, row);
  for (std::size_t i = 0; i < free_.size(); ++i)
    if ((mask[i] & free_[i]) != 0) return true;
  return false;
}

uint64_t TMJExistingRows::FreeHash(const TMJBitSequences& codes, const uint64_t* row) const {
  const auto w = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  uint64_t sum = TMJBitSequences::KeySeed(codes.KeyWords());
  for (std::size_t p = 0, k = 0; p < planes; ++p)
    for (std::size_t i = 0; i < w; ++i, ++k) sum += TMJBitSequences::KeyWordMix(row[k] & free_[i], k);
  return TMJBitSequences::FinishKey(sum);
}

// A row holding 'X' where no stored row does may agree with rows that differ from it there:
// every stored row is compared (no candidate built from stored rows is such a row).
int32_t TMJExistingRows::AgreeingAny(const TMJBitSequences& codes, const uint64_t* row) const {
  for (int p : ids_)
    if (Agree(codes, codes.Row(p), row)) return p;
  return -1;
}

int32_t TMJExistingRows::FindAgreeing(const TMJBitSequences& codes, const uint64_t* row,
                                      uint64_t freeHash, bool holdsX) const {
  const auto agree = [&](int32_t p) { return Agree(codes, codes.Row(p), row); };
  const int32_t found = byFreeX_.Find(freeHash, agree);
  // byFreePlain_ is searched only for a row holding 'X': a row without 'X' matches a plain row
  // only when the two are equal, which the exact look-up has already ruled out.
  return found >= 0 || !holdsX ? found : byFreePlain_.Find(freeHash, agree);
}
