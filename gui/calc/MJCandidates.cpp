/*
 * Builds the candidate median vectors of one round and the square option's extra links.
 * IncidentLinks lists the links that touch each sequence. GenerateMedianCandidates pairs each link
 * with the later links that share an end to form the triple X, Y, Z, then builds up to three
 * candidate state strings with MedianStates. It drops candidates that TMJSequenceIndex already
 * contains and keeps the rest that pass the running criterion, updating the running values as it
 * goes. Because those values change during generation, a candidate kept early may still fail the
 * round's final Selected test.
 */
#include "MJCandidates.h"

#include "MJLinkPairs.h"

#include <algorithm>
#include <array>

namespace {

using mjpairs::ForAdjacentLaterLinks;
using mjpairs::Gauge;

// A triple already holding a kept candidate: X and the unordered pair {Y, Z}.
struct TripleKey {
  // Y and Z are stored as lo and hi, so the pair is unordered: (X, Y, Z) and (X, Z, Y) give one
  // key.
  int32_t x, lo, hi;
  bool operator==(const TripleKey&) const = default;
};
struct TripleHash {
  // Folds the three fields in with a multiply-xor chain over their 32-bit patterns, then mixes the
  // high bits down into the low ones.
  std::size_t operator()(const TripleKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.x);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.lo);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.hi);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace

// A list grows past count + 1 when a link has a larger end, so every end is a valid index. Links
// are taken in order, so each list is ascending, and a link whose two ends are equal is listed
// once.
std::vector<std::vector<int>> IncidentLinks(const TMJLinkList& links, std::size_t count) {
  std::vector<std::vector<int>> incident(count + 1);
  for (std::size_t k = 0; k < links.size(); ++k) {
    const TMJLink& l = links[k];
    const std::size_t need = static_cast<std::size_t>(std::max(l.a, l.b)) + 1;
    if (need > incident.size()) incident.resize(need);
    incident[static_cast<std::size_t>(l.a)].push_back(static_cast<int>(k));
    if (l.b != l.a) incident[static_cast<std::size_t>(l.b)].push_back(static_cast<int>(k));
  }
  return incident;
}

// The active taxa are added in order. fixed_ starts all 1, so the first key holding 'X' at any
// position triggers a rebuild.
TMJSequenceIndex::TMJSequenceIndex(const Trdf_DataSet& data)
    : wildcard_(data.AmbiguousStates.Contains('X')) {
  for (int c = 0; c < data.CharacterCount(); ++c)
    if (data.Characters[static_cast<std::size_t>(c)].Active) activeColumns_.push_back(c);
  keys_.reserve(data.Taxa.size() * 2);
  fixed_.assign(activeColumns_.size(), 1);
  for (const Trdf_Sequence& t : data.Taxa)
    if (t.Active) Add(t.States);
}

bool TMJSequenceIndex::Agree(const std::string& a, const std::string& b) const {
  // Both keys come from KeyOf and have the same length. Example: 'AXG' agrees with 'ACG' but not
  // with 'ACT'.
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k] && a[k] != 'X' && b[k] != 'X') return false;
  return true;
}

// Example: fixed_ = 1,0,1 turns 'ACG' into 'AG'. Stored keys that agree are equal here, because no
// stored key holds 'X' at a kept position.
std::string TMJSequenceIndex::FixedKeyOf(const std::string& key) const {
  std::string fixed;
  for (std::size_t k = 0; k < key.size(); ++k)
    if (fixed_[k]) fixed.push_back(key[k]);
  return fixed;
}

// Needed when a new key holds 'X' at a position still marked fixed: that position leaves the fixed
// part, so every fixed key changes and the multimap must be built again from list_.
void TMJSequenceIndex::RebuildFixed() {
  fixed_.assign(activeColumns_.size(), 1);
  for (const std::string& key : list_)
    for (std::size_t k = 0; k < key.size(); ++k)
      if (key[k] == 'X') fixed_[k] = 0;
  byFixed_.clear();
  for (std::size_t i = 0; i < list_.size(); ++i) byFixed_.emplace(FixedKeyOf(list_[i]), i);
}

void TMJSequenceIndex::Add(const std::string& states) {
  // keys_ holds every key for the exact look-up. Without the wildcard, list_ and byFixed_ stay
  // empty.
  std::string key = KeyOf(states);
  keys_.insert(key);
  if (!wildcard_) return;
  // newX means the key holds 'X' at a position that is still fixed, so the fixed part shrinks.
  bool newX = false;
  for (std::size_t k = 0; k < key.size(); ++k)
    if (key[k] == 'X') {
      anyX_ = true;
      newX = newX || fixed_[k];
    }
  list_.push_back(std::move(key));
  if (newX) {
    RebuildFixed();
  } else {
    // fixed_ is unchanged here, so only the new key's entry is added; its index is its place in
    // list_.
    byFixed_.emplace(FixedKeyOf(list_.back()), list_.size() - 1);
  }
}

bool TMJSequenceIndex::Contains(const std::string& states) const {
  const std::string key = KeyOf(states);
  if (keys_.count(key) != 0) return true;
  if (!wildcard_) return false;
  bool outsideFixed = false, holdsX = false;
  for (std::size_t k = 0; k < key.size(); ++k)
    if (key[k] == 'X') {
      holdsX = true;
      outsideFixed = outsideFixed || fixed_[k];
    }
  // With no 'X' on either side, agreeing means being equal, and keys_ has already ruled that out.
  if (!anyX_ && !holdsX) return false;
  // A key holding 'X' where no stored key does is compared with every stored key.
  if (outsideFixed) {
    for (const std::string& other : list_)
      if (Agree(key, other)) return true;
    return false;
  }
  // The query holds no 'X' at fixed positions and the stored keys hold none there either, so an
  // agreeing key equals it on the fixed part. Only keys in that bucket need comparing.
  const auto [first, last] = byFixed_.equal_range(FixedKeyOf(key));
  for (auto it = first; it != last; ++it)
    if (Agree(key, list_[it->second])) return true;
  return false;
}

// A column past the end of states yields '\0', so a short string still gives a key of full length.
std::string TMJSequenceIndex::KeyOf(const std::string& states) const {
  std::string key;
  key.reserve(activeColumns_.size());
  for (int c : activeColumns_)
    key.push_back(static_cast<std::size_t>(c) < states.size() ? states[static_cast<std::size_t>(c)]
                                                              : '\0');
  return key;
}

TMJCandidateGenerator::TMJCandidateGenerator(const Trdf_DataSet& data,
                                             TMJCandidateSettings settings, DistanceFn distance,
                                             const TMJSequenceIndex& existing,
                                             TMJObserver* observer)
    : data_(data), settings_(settings), distance_(std::move(distance)), existing_(existing),
      observer_(observer) {
  // activeColumns_ and activeWeights_ run in step (weight k belongs to column activeColumns_[k]),
  // while characterActive_ is indexed by character.
  for (int c = 0; c < data.CharacterCount(); ++c) {
    const Trdf_Character& ch = data.Characters[static_cast<std::size_t>(c)];
    characterActive_.push_back(ch.Active ? 1 : 0);
    if (ch.Active) {
      activeColumns_.push_back(c);
      activeWeights_.push_back(ch.Weight);
    }
  }
}

int TMJCandidateGenerator::TripleConnectionCost(int X, int Y, int Z) const {
  const std::string& x = data_.Taxon(X).States;
  const std::string& y = data_.Taxon(Y).States;
  const std::string& z = data_.Taxon(Z).States;
  int cost = 0;
  for (std::size_t k = 0; k < activeColumns_.size(); ++k) {
    const auto c = static_cast<std::size_t>(activeColumns_[k]);
    const char a = x[c], b = y[c], d = z[c];
    // d adds a state only when it differs from both a and b. Example with weight 2: 'A','C','A'
    // gives distinct 2 and adds 2, while 'A','C','G' gives 3 and adds 4.
    const int distinct = 1 + (b != a) + (d != a && d != b);
    cost += activeWeights_[k] * (distinct - 1);
  }
  return cost;
}

int TMJCandidateGenerator::PlainWeightedDifference(const std::string& a,
                                                   const std::string& b) const {
  int sum = 0;
  for (std::size_t k = 0; k < activeColumns_.size(); ++k) {
    const auto c = static_cast<std::size_t>(activeColumns_[k]);
    if (a[c] != b[c]) sum += activeWeights_[k];
  }
  return sum;
}

bool TMJCandidateGenerator::AgreeOnActive(const std::string& a, const std::string& b) const {
  for (int c : activeColumns_)
    if (a[static_cast<std::size_t>(c)] != b[static_cast<std::size_t>(c)]) return false;
  return true;
}

bool TMJCandidateGenerator::Selected(const combinationtype& c,
                                     const TMJRunningBest& running) const {
  return Selected(settings_, c.cost, c.saving, c.longest, running);
}

// ConnectionCost passes a cost within epsilon of the lowest. GreedyFHP passes a positive saving
// within epsilon of the best, but only on links of exactly the running longest length.
bool TMJCandidateGenerator::Selected(const TMJCandidateSettings& settings, int cost, int saving,
                                     int longest, const TMJRunningBest& running) {
  if (settings.criterion == TMJCriterion::ConnectionCost) return cost <= running.best + settings.epsilon;
  return saving >= running.best - settings.epsilon && longest == running.longest && saving > 0;
}

// The loop stops at the shortest of the three strings; past that point the candidates keep their
// copied states. Example on an active character: x='A', y='G', z='G' gives 'G' in all three, while
// x='A', y='C', z='G' leaves 'A', 'C', 'G'.
void MedianStates(const std::string& sx, const std::string& sy, const std::string& sz,
                  const std::vector<uint8_t>& characterActive, bool all,
                  std::array<std::string, 3>& cand) {
  cand[0] = sx;
  if (all) {
    cand[1] = sy;
    cand[2] = sz;
  }
  const std::size_t len = std::min({sx.size(), sy.size(), sz.size()});
  for (std::size_t k = 0; k < len; ++k) {
    const char x = sx[k], y = sy[k], z = sz[k];
    const bool active = k < characterActive.size() && characterActive[k];
    if (x == y || (x == z && active)) {
      if (all) cand[1][k] = cand[2][k] = x;
    } else if (y == z && active) {
      cand[0][k] = y;
      if (all) cand[2][k] = y;
    }
  }
}

void TMJCandidateGenerator::GenerateMedianCandidates(const TMJLinkList& links,
                                                     TMJRunningBest& running,
                                                     std::vector<combinationtype>& candidates) {
  candidates.clear();
  if (observer_) {
    observer_->CombinationProgress(0);
    observer_->FeasibleCombinations(0);
  }
  const int c = static_cast<int>(links.size());
  // The lists are sized by taxon count, and ends beyond it grow them.
  const auto incident = IncidentLinks(links, static_cast<std::size_t>(data_.TaxaCount()));
  const auto byIndex = [&](int v) -> const std::vector<int>& {
    return incident[static_cast<std::size_t>(v)];
  };
  const int perTriple = settings_.binary ? 1 : 3;
  const bool fhp = settings_.criterion == TMJCriterion::GreedyFHP;
  // Holds each triple that already gave a kept candidate, so the same triple reached through
  // another pair of links is skipped. A triple whose candidates all failed is not stored and may
  // be tried again.
  std::unordered_set<TripleKey, TripleHash> kept;
  // examined counts, for each link before i, its later links. Example: with c = 5 the total is 10,
  // and when link 2 starts examined is 4 + 3 = 7.
  Gauge gauge(static_cast<double>(c) * (c - 1) / 2.0);
  double examined = 0;
  std::array<std::string, 3> cand;
  for (int i = 0; i + 1 < c; ++i) {
    if (observer_) {
      observer_->KeepAliveOrStop();
      gauge.Move(examined, [&](int p) { observer_->CombinationProgress(p); });
    }
    examined += c - 1 - i;
    const TMJLink& li = links[static_cast<std::size_t>(i)];
    const int A = li.a, B = li.b;
    // C is taken as the shared end when it equals A or B, otherwise D is; Z is the other end of
    // link j.
    ForAdjacentLaterLinks(links, byIndex, i, [&](int j) {
      const TMJLink& lj = links[static_cast<std::size_t>(j)];
      const int C = lj.a, D = lj.b;
      int Z, shared;
      if (C == A || C == B) {
        Z = D;
        shared = C;
      } else {
        Z = C;
        shared = D;
      }
      // X and Y are always link i's ends a and b, so the key fixes X and leaves Y and Z unordered.
      const int X = A, Y = B;
      if (kept.count({X, std::min(Y, Z), std::max(Y, Z)})) return;
      const int mw = settings_.minimumWeight;
      // e counts the triple's pairs at exactly minimumWeight. Example: mw = 1 with d(X,Y)=1,
      // d(X,Z)=1 and d(Y,Z)=2 gives e = 2, which is skipped in both modes; e = 1 is skipped only
      // for binary data.
      const int e = (distance_(X, Y) == mw) + (distance_(X, Z) == mw) + (distance_(Y, Z) == mw);
      if (settings_.binary ? e > 0 : e >= 2) return;

      MedianStates(data_.Taxon(X).States, data_.Taxon(Y).States, data_.Taxon(Z).States,
                   characterActive_, perTriple == 3, cand);
      int count = perTriple;
      // When the first two candidates agree on every active character, only cand[0] is tried.
      if (count == 3 && AgreeOnActive(cand[0], cand[1])) count = 1;
      // The cost is computed once per triple, and only when some candidate is not already stored.
      int cost = -1;
      for (int k = 0; k < count; ++k) {
        if (existing_.Contains(cand[static_cast<std::size_t>(k)])) continue;
        combinationtype cc;
        if (cost < 0) cost = TripleConnectionCost(X, Y, Z);
        cc.cost = cost;
        if (!fhp) {
          // best only falls, and a candidate kept earlier with a higher cost stays in the list for
          // the final Selected to drop. Example: with epsilon 0 and costs 5 then 3, both are
          // pushed, best ends at 3, and only the second passes.
          running.best = std::min(running.best, cost);
          if (cost > running.best + settings_.epsilon) continue;
        } else {
          const int la = distance_(li.a, li.b), lb = distance_(lj.a, lj.b);
          cc.longest = std::max(la, lb);
          // Otherwise saving is 0, and such a candidate is always skipped: it never updates
          // running and fails the saving > 0 test.
          const bool computed = settings_.binary || (shared == lj.a && k == 0) ||
                                (shared == lj.b && k == 1);
          cc.saving = computed ? PlainWeightedDifference(data_.Taxon(shared).States,
                                                         cand[static_cast<std::size_t>(k)])
                               : 0;
          // A shorter longest link with a positive saving resets both values, and on the same
          // longest a larger saving raises best. Example: from {0, 1000}, longest 3 with saving 2
          // gives {2, 3}, after which a candidate with longest 4 fails.
          if ((cc.saving > running.best && cc.longest == running.longest) ||
              (cc.longest < running.longest && cc.saving > 0)) {
            running.best = cc.saving;
            running.longest = cc.longest;
          }
          if (!(cc.saving >= running.best - settings_.epsilon && cc.longest == running.longest &&
                cc.saving > 0))
            continue;
        }
        cc.X = X;
        cc.Y = Y;
        cc.Z = Z;
        cc.sequence.States = cand[static_cast<std::size_t>(k)];
        cc.sequence.Frequency = 0;
        candidates.push_back(std::move(cc));
        // The triple is marked after its first kept candidate, but its remaining k still run.
        kept.insert({X, std::min(Y, Z), std::max(Y, Z)});
        if (observer_) observer_->FeasibleCombinations(static_cast<int>(candidates.size()));
      }
    });
  }
  if (observer_) observer_->CombinationProgress(100);
}

// Only the first c links are walked, and the incident lists are built before any append, so
// appended links are never paired.
void SquareLinks(TMJLinkList& links, TMJObserver* observer) {
  const int c = static_cast<int>(links.size());
  std::size_t maxEnd = 0;
  // maxEnd comes from the b ends only; IncidentLinks grows its lists for any larger a end.
  for (const TMJLink& l : links) maxEnd = std::max<std::size_t>(maxEnd, static_cast<std::size_t>(l.b));
  const auto incident = IncidentLinks(links, maxEnd);
  const auto byIndex = [&](int v) -> const std::vector<int>& {
    return incident[static_cast<std::size_t>(v)];
  };
  for (int p = 0; p + 1 < c; ++p) {
    if (observer) observer->KeepAliveOrStop();
    ForAdjacentLaterLinks(links, byIndex, p, [&](int q) {
      // These are copies rather than references because the push_back below may reallocate links.
      const TMJLink lp = links[static_cast<std::size_t>(p)];
      const TMJLink lq = links[static_cast<std::size_t>(q)];
      const int A = lp.a, B = lp.b, C = lq.a, D = lq.b;
      int u = 0, v = 0;
      // Later matches replace earlier ones.
      if (A == C) u = B, v = D;
      if (A == D) u = B, v = C;
      if (B == C) u = A, v = D;
      if (B == D) u = A, v = C;
      // u stays 0 when no end matched, and then nothing is appended.
      if (u != 0) links.push_back({std::min(u, v), std::max(u, v), 1});
    });
  }
}
