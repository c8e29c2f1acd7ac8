#pragma once
// The sequences a candidate median vector is looked up among. A candidate exists when some
// sequence agrees with it on every active character, where 'X' (amino acids) matches every state:
// such a candidate lies at distance 0 from that sequence, and a link to it would carry no mutation.
// Rows are found by the hash of the whole row; when rows hold 'X', a miss is looked up again by the
// hash of the row on the positions at which no stored row holds 'X' (a row at distance 0 agrees
// there), and the rows found are compared with 'X' matching (the row found is remembered by the
// hash of the row looked up and tried first the next time). Without 'X' this is plain equality.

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
  bool Contains(const TMJBitSequences& codes, const uint64_t* row, uint64_t hash) const {
    return Contains(codes, row, hash, [&] { return FreeHash(codes, row); });
  }
  bool Contains(const TMJBitSequences& codes, const uint64_t* row) const {
    return Contains(codes, row, TMJBitSequences::HashKey(row, codes.KeyWords()));
  }
  // The same, where freeHash() gives FreeHash(codes, row) (asked for only when rows hold 'X' and
  // no stored row equals `row`), so that a caller that knows the hashes of a nearby row can
  // give them without the whole row hashed.
  template <class FreeHashOf>
  bool Contains(const TMJBitSequences& codes, const uint64_t* row, uint64_t hash,
                FreeHashOf&& freeHash) const {
    if (ContainsEqual(codes, row, hash)) return true;
    const bool holdsX = HoldsX(codes, row);
    if (!wild_ && !holdsX) return false;
    Seen& seen = seen_[static_cast<std::size_t>(hash >> 20) & (seen_.size() - 1)];
    if (seen.hash == hash && IsStored(seen.id) && Agree(codes, codes.Row(seen.id), row))
      return true;
    const int32_t found = !wild_ || MaskOutsideFree(codes, row)
                              ? AgreeingAny(codes, row)
                              : FindAgreeing(codes, row, freeHash(), holdsX);
    if (found < 0) return false;
    seen = {hash, found};
    return true;
  }
  // True when the rows agree on every encoded character, 'X' matching every state.
  static bool Agree(const TMJBitSequences& codes, const uint64_t* a, const uint64_t* b);
  // True when position `pos` itself is among the stored rows.
  bool Stores(int pos) const { return IsStored(pos); }
  // True when some stored row holds 'X' (the look-ups then go beyond plain equality).
  bool Wild() const { return wild_; }
  // With Wild(): per word of a plane, the positions at which no stored row holds 'X'; else null.
  const uint64_t* FreeWords() const { return wild_ ? free_.data() : nullptr; }
  // The hash of `row` on the positions of FreeWords(): HashKey of the row's key words with the
  // other positions cleared.
  uint64_t FreeHash(const TMJBitSequences& codes, const uint64_t* row) const;

private:
  static bool HoldsX(const TMJBitSequences& codes, const uint64_t* row) {
    if (!codes.MaskX()) return false;
    const uint64_t* mask = row + codes.KeyWords();
    for (int i = 0; i < codes.Words(); ++i)
      if (mask[i] != 0) return true;
    return false;
  }
  bool ContainsEqual(const TMJBitSequences& codes, const uint64_t* row, uint64_t hash) const {
    const std::size_t key = codes.KeyWords();
    return exact_.Find(hash, [&](int32_t p) {
      const uint64_t* other = codes.Row(p);
      for (std::size_t k = 0; k < key; ++k)
        if (other[k] != row[k]) return false;
      return true;
    }) >= 0;
  }
  // A stored row at distance 0 from `row`, or -1.
  int32_t AgreeingAny(const TMJBitSequences& codes, const uint64_t* row) const;
  int32_t FindAgreeing(const TMJBitSequences& codes, const uint64_t* row, uint64_t freeHash,
                       bool holdsX) const;
  bool IsStored(int32_t pos) const {
    return pos > 0 && static_cast<std::size_t>(pos) < stored_.size() && stored_[static_cast<std::size_t>(pos)];
  }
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
  std::vector<uint8_t> stored_;  // per position: among the stored rows
  // Rows that no stored row equals but some agrees with come again and again (the same median
  // from other triples and rounds): per slot of their hash, the last such row's hash and the
  // stored row found, tried first (and compared again: the answer stays exact). Look-ups write
  // it, so one set of rows serves one thread.
  struct Seen {
    uint64_t hash = 0;
    int32_t id = 0;
  };
  mutable std::vector<Seen> seen_ = std::vector<Seen>(1);
};
