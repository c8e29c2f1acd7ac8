#pragma once
// Candidate median vectors of one median-joining round built on the bit planes of the sequences:
// the same triples, candidates, costs and order as TMJCandidateGenerator, but each candidate is a
// row of a few words with a 64-bit hash, looked up among the existing sequences by that hash and
// compared exactly on a hit. Nothing is allocated per triple or per candidate; the buffers are
// kept from round to round. Requires complete planes (TMJBitSequences::Complete()).

#include "MJBitDistance.h"
#include "MJCandidates.h"
#include "MJDistanceCache.h"
#include "MJExistingRows.h"
#include "MJKeySet.h"
#include "MJObserver.h"
#include "MJRowSet.h"

#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

// A kept candidate: the triple it comes from and which of its (up to three) candidates it is.
struct TMJPlaneCandidate {
  int32_t X = 0, Y = 0, Z = 0;
  int32_t k = 0;
  int32_t cost = 0;
  int32_t saving = 0;
  int32_t longest = 0;
};

class TMJPlaneCandidates {
public:
  // Builds the candidates of the links (in list order). `existing` holds the rows of the active
  // sequences (a candidate at distance 0 from one of them is not new); `cache` (may be null) holds the distances of positions 1..count;
  // `lengths` (may be null) the links' lengths when the caller knows them.
  void Run(const TMJBitSequences& codes, const TMJDistanceCache* cache, const TMJLinkList& links,
           int count, const TMJCandidateSettings& settings, const TMJExistingRows& existing,
           TMJRunningBest& running, TMJObserver* observer = nullptr,
           const std::vector<int>* lengths = nullptr);
  const std::vector<TMJPlaneCandidate>& Candidates() const { return candidates_; }
  // Run remembers which triples of two links at a sequence did nothing and passes over them in
  // the next run while both links stay and sequences are only appended. Call this when
  // sequences are removed or start anew.
  void ForgetIdle() { remembered_ = false; }

  // The row of candidate k of the triple, built in `buffer`.
  static const uint64_t* BuildRow(const TMJBitSequences& codes, int X, int Y, int Z, int k,
                                  std::vector<uint64_t>& buffer);
  // Which of the triple's sequences candidate k equals (bit 0 X, bit 1 Y, bit 2 Z), from the
  // TMJBitSequences::TripleShape bits of the triple. Candidates 1 and 2 exist only where three
  // states meet.
  static unsigned CandidateCorners(unsigned shape, int k);
  // True when the first codes.KeyWords() words of the rows agree.
  static bool SameKey(const TMJBitSequences& codes, const uint64_t* a, const uint64_t* b);
private:
  // A link at a sequence: its number, its other end (the sequence itself for a link whose ends
  // agree) and its length.
  struct LinkAt {
    int link;
    int other;
    int length;
  };
  std::vector<int> start_;   // links at sequence v: at_[start_[v] .. start_[v + 1])
  std::vector<LinkAt> at_;
  // Per sequence: the next free place while filling at_ (and while ordering pending_), then the
  // place of the next link's own entry while walking the links.
  std::vector<int> fill_;
  std::vector<int> length_;  // per link, when the caller gives no lengths
  std::vector<uint8_t> present_;  // per sequence: its row is among the existing ones
  TMJKeySet kept_;           // triples holding a kept candidate
  std::vector<uint64_t> rows_;  // the three candidate rows of the triple at hand
  std::vector<TMJPlaneCandidate> candidates_;
  // Whether each link of this run is new (not among the last run's links), and the new links per
  // sequence (freshAt_[freshStart_[v] .. freshStart_[v + 1]), each at freshPlace_ in at_).
  std::vector<uint8_t> fresh_;
  std::vector<int> lastFresh_;
  std::vector<int> freshStart_;
  std::vector<LinkAt> freshAt_;
  std::vector<int> freshPlace_;
  // What is known of the triples of two links at a sequence, per entry of at_ (a link at one of
  // its ends): the cost below which every triple of that link with another link there does
  // nothing (none of its candidates new, or passed over for its sides of the smallest weight);
  // NothingBelow when none does anything. quietAt_ holds what the last run found for this run's
  // old links, idleAt_ gathers it for the next run. Per sequence, quiet_ is the least of its old
  // links' values. A triple of two old links is passed over when either link's value lies above
  // the threshold; what is known of it then carries over to both.
  static constexpr int32_t NothingBelow = INT32_MAX;
  std::vector<int32_t> quietAt_, idleAt_, quiet_;
  std::vector<uint8_t> freshEntry_;  // per entry of at_: its link is new
  // The last run's entries per sequence (lastStart_), each with the sequence at its link's other
  // end and its idleAt_ value: sequence numbers stay while sequences are only appended, so each
  // sequence finds its old links' values by their other ends.
  std::vector<int> lastStart_, lastOther_;
  std::vector<int32_t> lastIdleAt_;
  std::vector<int> mark_, markEntry_;  // per sequence, while one sequence's entries are matched
  std::vector<int32_t> markValue_;
  std::vector<int> pendingStart_, pendingOrder_;  // pending_ by their shared sequence
  // Triples of this run with a new candidate (kept or not): not in idleAt_ until the next run
  // knows whether the median vectors added left a candidate new.
  struct Pending {
    int shared, X, Y, Z, cost;
  };
  std::vector<Pending> pending_;
  bool remembered_ = false;
};
