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
#include "MJNearRowHash.h"
#include "MJObserver.h"
#include "MJRowSet.h"

#include <algorithm>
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
  // Whether Run passes over, unseen, the triples whose shared sequence differs from its two
  // neighbours at disjoint characters (on by default; tests compare with the plain search), and
  // how many it passed over so in the last run.
  void PassOverDisjoint(bool on) { passOverDisjoint_ = on; }
  int64_t DisjointPassed() const { return disjointPassed_; }
  // Whether Run reads the triples of two links that differ at one or two characters from those
  // characters instead of the rows, and looks their candidates up first among the shared
  // sequence's neighbours (on by default; tests compare with the search on the rows).
  void UseLinkDifferences(bool on) { useDifferences_ = on; }
  // How many triples of the last run had all their candidates found that way.
  int64_t FoundNearby() const { return foundNearby_; }
  // How many median vectors the round may still add before the limit of sequences (negative: no
  // limit). Once the running best is the least cost any triple with a new candidate can have, it
  // is the round's best, and every candidate kept from then on within epsilon of it is selected.
  // When the kept candidates that the round's selection would add (distinct, in list order) then
  // outnumber the room, the selection stops at the last of them: Run ends its walk there, as
  // nothing after it can change what the round adds, and remembers nothing for the next run.
  void SetRoom(int room) { room_ = room; }
  bool StoppedAtRoom() const { return stoppedAtRoom_; }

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
  // A link at a sequence: its number and its other end (the sequence itself for a link whose
  // ends agree), with FreshBit set while the link is new (not in the last run's list).
  static constexpr uint32_t FreshBit = uint32_t{1} << 31;
  struct LinkAt {
    int link;
    uint32_t end;
    int Other() const { return static_cast<int>(end & ~FreshBit); }
    bool Fresh() const { return (end & FreshBit) != 0; }
  };
  // Marks in fresh_ the links not in the last run's list and reads what the last run found for
  // the others into quiet_, in units of `unit` (every link counts as new when an end reaches
  // 2^16, and all values are unknown when the unit differs from the last run's).
  void MarkFreshLinks(const TMJLinkList& links, int maxEnd, int32_t unit);
  // The steps of Run, in order (each says in the source what it computes and why), and the
  // pieces of the walk over the link pairs, which the compiler puts back into its loop.
  struct RunInputs;
  struct Walker;
  struct EntryRange;
  struct LinkWalk;
  struct PairAt;
  struct TripleAt;
  struct Lookups;
  static constexpr int Done = INT32_MAX;  // past the last link of an EntryRange
  const int* LinkLengths(const RunInputs& in, const std::vector<int>* lengths);
  bool MayStopAtRoom(const RunInputs& in) const;
  void ListLinksAtSequences(const RunInputs& in);
  template <class F>
  void ForListedLinks(F f) const;
  void ReadQuietBounds(const RunInputs& in);
  void ListFreshLinks(const RunInputs& in);
  void FindPresentSequences(const RunInputs& in);
  void ReviewPending(const RunInputs& in);
  void GatherEntries(const RunInputs& in);
  void PrepareDifferences(const RunInputs& in);
  void WalkLinkPairs(const RunInputs& in);
  void GatherIdle(const RunInputs& in);
  void KeepForNextRun(int maxEnd);
  std::pair<int, int> LaterFresh(int v, int at);
  uint64_t DifferenceAt(const TMJBitSequences& codes, std::size_t e, int v);
  bool FoundNear(const TMJBitSequences& codes, int v, uint64_t key);
  uint64_t DifferAt(const RunInputs& in, LinkWalk& lw, bool atXEnd);
  bool FoundNearFor(const TMJBitSequences& codes, int v, uint8_t* ownNear, uint64_t differI,
                    uint64_t key, std::size_t eJ, uint64_t differJ);
  static bool Above(const RunInputs& in, int32_t below);
  bool PassOver(const RunInputs& in, int v) const;
  struct EntryState;
  static void DidSomething(EntryState* entry, std::size_t eI, std::size_t eJ, uint8_t below);
  std::size_t EntryAt(int v, int j) const;
  bool QuietEnd(Walker& wk, const LinkWalk& lw, int v, int at);
  void StartRange(Walker& wk, const LinkWalk& lw, int v, int at, EntryRange& range);
  void BeginLink(Walker& wk, LinkWalk& lw, int i);
  int NextLink(EntryRange& w);
  void ResolvePair(Walker& wk, LinkWalk& lw, std::size_t eJ, int shared, PairAt& pr);
  using OwnNear = uint8_t[2][2];
  bool PassedOverUnseen(Walker& wk, LinkWalk& lw, OwnNear& ownNear, PairAt& pr);
  bool MeasureTriple(Walker& wk, const LinkWalk& lw, const PairAt& pr, TripleAt& t);
  bool CandidateExists(const Walker& wk, const Lookups& lk, int k);
  bool LookUpCandidates(Walker& wk, const LinkWalk& lw, OwnNear& ownNear, const PairAt& pr,
                        TripleAt& t, Lookups& lk);
  bool KeepNewCandidates(Walker& wk, const LinkWalk& lw, const PairAt& pr, const TripleAt& t,
                         const Lookups& lk);
  bool ReplaySelection(const TMJBitSequences& codes, int64_t most);
  bool LookAtPair(Walker& wk, LinkWalk& lw, OwnNear& ownNear, std::size_t eJ, int shared);
  // The order of a list of links by their keys (LinkKeyOf of their ends): the two runs of
  // ascending keys the rounds give are merged as they are walked, more are sorted.
  struct KeyOrder {
    std::size_t second = 0;  // where the second run starts, with at most two runs
    bool twoRuns = true;
    std::vector<int> sorted;  // else the list's places sorted by key, then place
    void Find(std::size_t count, const uint32_t* keys);
    void Free();
    // Walks the places of a list of `count` links with these keys in the order of the keys.
    class Walk {
    public:
      Walk(const KeyOrder& order, std::size_t count, const uint32_t* keys)
          : sorted_(order.twoRuns ? nullptr : order.sorted.data()), count_(count), keys_(keys),
            second_(std::min(order.second, count)), b_(second_) {
        Settle();
      }
      bool Done() const { return at_ == count_; }
      std::size_t At() const { return at_; }
      void Advance() {
        if (sorted_)
          ++next_;
        else if (a_ < second_ && at_ == a_)
          ++a_;
        else
          ++b_;
        Settle();
      }
    private:
      void Settle() {
        if (sorted_)
          at_ = next_ < count_ ? static_cast<std::size_t>(sorted_[next_]) : count_;
        else if (a_ < second_ && (b_ == count_ || keys_[a_] <= keys_[b_]))
          at_ = a_;
        else
          at_ = b_;  // count_ once both runs are walked
      }
      const int* sorted_;
      std::size_t count_;
      const uint32_t* keys_;
      std::size_t second_, a_ = 0, b_, next_ = 0, at_ = 0;
    };
  };
  TMJNearRowHash near_;  // the hashes of candidate rows, from those of link i's X
  std::vector<uint64_t> differI_;  // the characters at which link i's ends differ
  // Bit k: link k is listed at the sequences (one bit a link, kept from run to run).
  std::vector<uint64_t> listed_;
  std::vector<int> start_;   // links at sequence v: at_[start_[v] .. start_[v + 1])
  std::vector<LinkAt> at_;
  // Per sequence: the next free place while filling at_ (and while ordering pending_), then the
  // place of the next link's own entry while walking the links and gathering idle_.
  std::vector<int> fill_;
  std::vector<int> length_;  // per link, when the caller gives no lengths
  std::vector<uint8_t> present_;  // per sequence: its row is among the existing ones
  TMJKeySet kept_;           // triples holding a kept candidate
  std::vector<uint64_t> rows_;  // the three candidate rows of the triple at hand
  std::vector<TMJPlaneCandidate> candidates_;
  // Whether each link of this run is new (not among the last run's links), and the new links per
  // sequence (freshAt_[freshStart_[v] .. freshStart_[v + 1])).
  std::vector<uint8_t> fresh_;
  std::vector<int> lastFresh_;
  std::vector<int> freshStart_;
  std::vector<int> freshAt_;  // places in at_
  std::vector<int> freshNext_;  // per sequence, while walking: the next place in freshAt_
  // What is known of the triples of two links at a sequence, per link and end (slot 0 at its
  // smaller end, 1 at its larger): the cost below which every triple of that link with another
  // link there does nothing (none of its candidates new, or passed over for its sides of the
  // smallest weight). One byte a value, in units of the weights' greatest common divisor: a
  // cost too large for it is kept as the largest value below, which only claims less; Unknown
  // (0) claims nothing, NoneBelow that no such triple does anything. quiet_ holds what the last
  // run found for this run's old links, idle_ what this run found, for the next. Per sequence, quietAt_
  // is the least of its old links' values. A triple of two old links is passed over when either
  // link's value lies above the threshold; what is known of it then carries over to both.
  struct EndBounds {
    uint8_t at[2];
  };
  static constexpr uint8_t Unknown = 0;
  static constexpr uint8_t NoneBelow = UINT8_MAX;
  static constexpr int32_t NothingBelow = INT32_MAX;
  std::vector<EndBounds> quiet_, idle_;
  // Per entry of at_, while the links are walked: its link's quiet_ and idle_ values at that
  // end, which the walk reads in its own order instead of by link number at random (idle_ is
  // gathered from them afterwards).
  struct EntryState {
    uint8_t quiet, idle;
  };
  std::vector<EntryState> entry_;
  std::vector<int32_t> quietAt_;
  // The last run's links: their keys and idle_ values in their own order, and that order by key.
  std::vector<uint32_t> lastKeys_, keys_;  // keys_: this run's, until they take lastKeys_' place
  std::vector<EndBounds> lastBounds_;
  int32_t lastUnit_ = 0;
  KeyOrder lastOrder_, order_;
  std::vector<int> mark_, markLink_;  // per sequence, while one sequence's links are matched
  // Per sequence: the first old link whose own value passed its pairs with later old links over
  // unseen, and the least such value (those pairs' values go to the later links at the end).
  std::vector<int> skippedFirst_;
  std::vector<uint8_t> skippedQuiet_;
  std::vector<int> pendingStart_, pendingOrder_;  // pending_ by their shared sequence
  // Triples of this run with a new candidate (kept or not): not in idle_ until the next run
  // knows whether the median vectors added left a candidate new.
  struct Pending {
    int shared, X, Y, Z, cost;
  };
  std::vector<Pending> pending_;
  bool remembered_ = false;
  bool passOverDisjoint_ = true;
  int room_ = -1;
  bool stoppedAtRoom_ = false;
  // With a room: the rows the round's selection would add, as it adds them.
  // Whether the replay has begun, and how many of candidates_ it has seen.
  bool replaying_ = false;
  std::size_t replayed_ = 0;
  TMJBitSequences picked_;
  TMJExistingRows pickedRows_;
  std::vector<uint64_t> pickRow_;
  int64_t disjointPassed_ = 0;
  // Per entry of at_, with useDifferences_: its link's differences seen from the entry's
  // sequence (UnknownDifference until asked for); per sequence, the (character, state) of each
  // neighbour one character away (nearOne_[nearStart_[v] .. nearEnd_[v]), -1 until asked for),
  // where most candidates are found.
  static constexpr uint64_t UnknownDifference = UINT64_MAX;
  bool useDifferences_ = true;
  int64_t foundNearby_ = 0;
  std::vector<uint64_t> differences_;
  // Per entry of at_, with useDifferences_: whether each of its link's changes seen from the
  // entry's sequence is one of that sequence's neighbours (two bits a change: 0 not yet asked,
  // 1 no, 2 yes); candidates that take link j's change are asked for again and again.
  std::vector<uint8_t> nearKnown_;
  std::vector<int> nearStart_, nearEnd_;
  std::vector<uint32_t> nearOne_;
  std::vector<int> weightOfWord_;
};
