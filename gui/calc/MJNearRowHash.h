#pragma once
// The hashes of rows that differ from one known sequence's row in a few key words, as the
// candidate medians of a triple differ from its first sequence: the mixes of those words take
// the place of the sequence's in its sum (see TMJBitSequences::HashKey), so that a row is not
// hashed whole. The same for TMJExistingRows::FreeHash, whose mixes of the sequence are taken once
// per sequence and only when a look-up asks for them.

#include "MJBitDistance.h"
#include "MJExistingRows.h"

#include <cstdint>
#include <vector>

class TMJNearRowHash {
public:
  // Hashes rows near position X of `codes`; `existing` gives the positions FreeHash keeps. Both
  // must stay as they are while the hashes are asked for.
  void Prepare(const TMJBitSequences& codes, int X, const TMJExistingRows& existing);
  // TMJBitSequences::HashKey of the row.
  uint64_t Hash(const uint64_t* row) const;
  // TMJExistingRows::FreeHash of the row (with rows holding 'X' among the existing ones).
  uint64_t FreeHash(const uint64_t* row);

private:
  const uint64_t* x_ = nullptr;
  const uint64_t* free_ = nullptr;
  std::size_t planes_ = 0, words_ = 0;
  uint64_t sum_ = 0, freeSum_ = 0;
  bool freeMixed_ = false;
  std::vector<uint64_t> mix_, freeMix_;  // per key word of X: its mix, and on the free positions
};
