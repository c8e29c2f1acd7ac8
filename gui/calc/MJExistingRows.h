#pragma once
// The sequences a candidate median vector is looked up among. A candidate exists when some
// sequence agrees with it on every active character, where 'X' (amino acids) matches every state:
// such a candidate lies at distance 0 from that sequence, and a link to it would carry no mutation.
// Rows are found by the hash of the whole row; when rows hold 'X', a miss is looked up again by the
// hash of the row on the positions at which no stored row holds 'X' (a row at distance 0 agrees
// there), and the rows found are compared with 'X' matching. Without 'X' this is plain equality.

#include "MJBitDistance.h"
#include "MJRowSet.h"

#include <cstdint>
#include <vector>

class TMJExistingRows {
public:
  // Starts over with the given positions of `codes`.
  void Reset(const TMJBitSequences& codes, const std::vector<int>& positions);
  // Adds one more position of `codes`.
  void Insert(const TMJBitSequences& codes, int pos);
  // True when a stored row lies at distance 0 from `row` (whose HashKey is `hash`).
  bool Contains(const TMJBitSequences& codes, const uint64_t* row, uint64_t hash) const;
  bool Contains(const TMJBitSequences& codes, const uint64_t* row) const {
    return Contains(codes, row, TMJBitSequences::HashKey(row, codes.KeyWords()));
  }
  // True when the rows agree on every encoded character, 'X' matching every state.
  static bool Agree(const TMJBitSequences& codes, const uint64_t* a, const uint64_t* b);
  // True when some stored row holds 'X' (the look-ups then go beyond plain equality).
  bool Wild() const { return wild_; }

private:
  // The hash of `row` on the positions of free_.
  uint64_t FreeHash(const TMJBitSequences& codes, const uint64_t* row) const;
  // True when `row` holds 'X' at a position of free_.
  bool MaskOutsideFree(const TMJBitSequences& codes, const uint64_t* row) const;
  void RebuildFree(const TMJBitSequences& codes);
  void InsertByFree(const TMJBitSequences& codes, int pos);

  TMJRowSet exact_;
  std::vector<int> ids_;         // the stored positions
  bool wild_ = false;
  std::vector<uint64_t> free_;   // per word: the positions at which no stored row holds 'X'
  // With wild_: the stored rows by FreeHash, those holding 'X' apart from the others (a row
  // without 'X' lies at distance 0 from a row without 'X' only when they are equal).
  TMJRowSet byFreeX_, byFreePlain_;
  mutable std::vector<uint64_t> scratch_;
};
