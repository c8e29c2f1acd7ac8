#include "MJExistingRows.h"

namespace {

const uint64_t* MaskOf(const TMJBitSequences& codes, const uint64_t* row) {
  return row + codes.KeyWords();
}

bool HoldsX(const TMJBitSequences& codes, const uint64_t* row) {
  if (!codes.MaskX()) return false;
  const uint64_t* mask = MaskOf(codes, row);
  for (int i = 0; i < codes.Words(); ++i)
    if (mask[i] != 0) return true;
  return false;
}

}  // namespace

bool TMJExistingRows::Agree(const TMJBitSequences& codes, const uint64_t* a, const uint64_t* b) {
  const auto w = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  const uint64_t* ma = MaskOf(codes, a);
  const uint64_t* mb = MaskOf(codes, b);
  for (std::size_t i = 0; i < w; ++i) {
    uint64_t diff = 0;
    for (std::size_t p = 0; p < planes; ++p) diff |= a[p * w + i] ^ b[p * w + i];
    if ((diff & ~(ma[i] | mb[i])) != 0) return false;
  }
  return true;
}

void TMJExistingRows::Reset(const TMJBitSequences& codes, const std::vector<int>& positions) {
  exact_.Clear();
  ids_.clear();
  wild_ = false;
  for (int p : positions) {
    exact_.Insert(codes.Hash(p), p);
    ids_.push_back(p);
    wild_ = wild_ || HoldsX(codes, codes.Row(p));
  }
  if (wild_) RebuildFree(codes);
}

void TMJExistingRows::Insert(const TMJBitSequences& codes, int pos) {
  exact_.Insert(codes.Hash(pos), pos);
  ids_.push_back(pos);
  const uint64_t* row = codes.Row(pos);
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
  const std::size_t key = codes.KeyWords();
  scratch_.resize(key);
  for (std::size_t k = 0; k < key; ++k) scratch_[k] = row[k] & free_[k % w];
  return TMJBitSequences::HashKey(scratch_.data(), key);
}

bool TMJExistingRows::Contains(const TMJBitSequences& codes, const uint64_t* row,
                               uint64_t hash) const {
  const auto equal = [&](int32_t p) {
    const uint64_t* other = codes.Row(p);
    for (std::size_t k = 0; k < codes.KeyWords(); ++k)
      if (other[k] != row[k]) return false;
    return true;
  };
  if (exact_.Find(hash, equal) >= 0) return true;
  const bool holdsX = HoldsX(codes, row);
  if (!wild_ && !holdsX) return false;
  const auto agree = [&](int32_t p) { return Agree(codes, codes.Row(p), row); };
  // A row holding 'X' where no stored row does may agree with rows that differ from it there:
  // every stored row is compared (no candidate built from stored rows is such a row).
  if (!wild_ || MaskOutsideFree(codes, row)) {
    for (int p : ids_)
      if (agree(p)) return true;
    return false;
  }
  const uint64_t free = FreeHash(codes, row);
  return byFreeX_.Find(free, agree) >= 0 || (holdsX && byFreePlain_.Find(free, agree) >= 0);
}
