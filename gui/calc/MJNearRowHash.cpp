/*
 * Hashes rows that differ from one prepared row X in a few key words by starting from X's key sum
 * and swapping in the mixes of only the differing words. Prepare must run first; FreeHash builds
 * its own masked mixes of X once per Prepare, on its first call.
 */
#include "MJNearRowHash.h"

#include "MJBuffers.h"

void TMJNearRowHash::Prepare(const TMJBitSequences& codes, int X, const TMJExistingRows& existing) {
  x_ = codes.Row(X);
  planes_ = static_cast<std::size_t>(codes.Planes());
  words_ = static_cast<std::size_t>(codes.Words());
  sum_ = codes.KeySum(X);
  const std::size_t key = codes.KeyWords();
  ResizeDiscarding(mix_, key);
  // Each mix is subtracted in Hash, so a word equal to X's adds nothing to the sum.
  for (std::size_t k = 0; k < key; ++k) mix_[k] = TMJBitSequences::KeyWordMix(x_[k], k);
  free_ = existing.FreeWords();
  // Forces the first FreeHash after each Prepare to rebuild its mixes for the new X and free
  // words.
  freeMixed_ = false;
}

uint64_t TMJNearRowHash::Hash(const uint64_t* row) const {
  uint64_t sum = sum_;
  const std::size_t key = planes_ * words_;
  for (std::size_t k = 0; k < key; ++k)
    if (row[k] != x_[k]) sum += TMJBitSequences::KeyWordMix(row[k], k) - mix_[k];
  return TMJBitSequences::FinishKey(sum);
}

uint64_t TMJNearRowHash::FreeHash(const uint64_t* row) {
  const std::size_t key = planes_ * words_;
  if (!freeMixed_) {
    ResizeDiscarding(freeMix_, key);
    freeSum_ = TMJBitSequences::KeySeed(key);
    for (std::size_t p = 0, k = 0; p < planes_; ++p)
      for (std::size_t i = 0; i < words_; ++i, ++k) {
        freeMix_[k] = TMJBitSequences::KeyWordMix(x_[k] & free_[i], k);
        freeSum_ += freeMix_[k];
      }
    freeMixed_ = true;
  }
  uint64_t sum = freeSum_;
  for (std::size_t p = 0, k = 0; p < planes_; ++p)
    for (std::size_t i = 0; i < words_; ++i, ++k)
      if (((row[k] ^ x_[k]) & free_[i]) != 0)
        sum += TMJBitSequences::KeyWordMix(row[k] & free_[i], k) - freeMix_[k];
  return TMJBitSequences::FinishKey(sum);
}
