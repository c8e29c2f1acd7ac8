#include "MJPlaneCandidates.h"

#include "MJBuffers.h"
#include "MJLinkPairs.h"

#include <algorithm>
#include <utility>
#include <tuple>

namespace {

// The three candidate rows of X, Y, Z into rows (three strides): per character the majority state
// where two agree (candidate 0 takes Y's state where only Y and Z agree), else X's, Y's and Z's
// state. Only candidate 0 without `all`. True when some character has three different states.
bool BuildRows(const TMJBitSequences& codes, const uint64_t* x, const uint64_t* y,
               const uint64_t* z, bool all, uint64_t* rows) {
  const auto w = static_cast<std::size_t>(codes.Words());
  const auto planes = static_cast<std::size_t>(codes.Planes());
  const std::size_t stride = codes.Stride();
  uint64_t* c0 = rows;
  uint64_t* c1 = rows + stride;
  uint64_t* c2 = rows + 2 * stride;
  uint64_t anyDistinct = 0;
  for (std::size_t i = 0; i < w; ++i) {
    uint64_t xy = 0, xz = 0, yz = 0;
    for (std::size_t p = 0; p < planes; ++p) {
      const std::size_t o = p * w + i;
      xy |= x[o] ^ y[o];
      xz |= x[o] ^ z[o];
      yz |= y[o] ^ z[o];
    }
    const uint64_t takeX = ~xy | ~xz;     // x agrees with y or with z
    const uint64_t takeY = xy & xz & ~yz; // only y and z agree
    const uint64_t distinct = xy & xz & yz;
    anyDistinct |= distinct;
    // The 'X' mask plane follows the states it belongs to.
    for (std::size_t p = 0; p <= planes; ++p) {
      const std::size_t o = p * w + i;
      c0[o] = (x[o] & ~takeY) | (y[o] & takeY);
      if (all) {
        c1[o] = (x[o] & takeX) | (y[o] & ~takeX);
        c2[o] = (x[o] & takeX) | (y[o] & takeY) | (z[o] & distinct);
      }
    }
  }
  return anyDistinct != 0;
}

// The candidate rows of the triple into rows; returns how many there are (one for binary data or
// where no character has three states).
int CandidateRows(const TMJBitSequences& codes, int X, int Y, int Z, bool binary, uint64_t* rows) {
  const bool three = BuildRows(codes, codes.Row(X), codes.Row(Y), codes.Row(Z), !binary, rows);
  return binary || !three ? 1 : 3;
}

uint64_t TripleKeyOf(int x, int y, int z) {
  return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 40 |
         static_cast<uint64_t>(static_cast<uint32_t>(std::min(y, z))) << 20 |
         static_cast<uint64_t>(static_cast<uint32_t>(std::max(y, z)));
}

}  // namespace

bool TMJPlaneCandidates::SameKey(const TMJBitSequences& codes, const uint64_t* a,
                                 const uint64_t* b) {
  const std::size_t n = codes.KeyWords();
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

unsigned TMJPlaneCandidates::CandidateCorners(unsigned shape, int k) {
  using B = TMJBitSequences;
  // Candidate 0 keeps X's state except where only Y and Z agree; candidate 1 keeps X's where X
  // agrees with Y or Z and Y's elsewhere; candidate 2 takes the majority and Z's where all three
  // differ (see BuildRows).
  const bool three = (shape & B::AllDiffer) != 0;
  switch (k) {
    case 0:
      return (shape & B::OnlyYZAgree ? 0u : 1u) |
             (three || (shape & B::OnlyXZAgree) ? 0u : 2u) |
             (three || (shape & B::OnlyXYAgree) ? 0u : 4u);
    case 1: return three && !(shape & B::OnlyXZAgree) ? 2u : 0u;
    case 2: return three && !(shape & B::OnlyXYAgree) ? 4u : 0u;
    default: return 0;
  }
}

const uint64_t* TMJPlaneCandidates::BuildRow(const TMJBitSequences& codes, int X, int Y, int Z,
                                             int k, std::vector<uint64_t>& buffer) {
  buffer.resize(codes.Stride() * 3);
  BuildRows(codes, codes.Row(X), codes.Row(Y), codes.Row(Z), k > 0, buffer.data());
  return buffer.data() + codes.Stride() * static_cast<std::size_t>(k);
}

void TMJPlaneCandidates::Run(const TMJBitSequences& codes, const TMJDistanceCache* cache,
                             const TMJLinkList& links, int count,
                             const TMJCandidateSettings& settings, const TMJExistingRows& existing,
                             TMJRunningBest& running, TMJObserver* observer,
                             const std::vector<int>* lengths) {
  candidates_.clear();
  if (observer) {
    observer->CombinationProgress(0);
    observer->FeasibleCombinations(0);
  }
  // Links at each sequence, ascending (a link whose ends agree is listed once), each with its
  // ends and its length so that the walk over the link pairs reads one list after the other. The
  // third side of a triple is computed from the planes, which stay in the processor's caches
  // where the distance triangle does not.
  const auto c = static_cast<int>(links.size());
  const bool binary = settings.binary;
  const int mw = settings.minimumWeight;
  int maxEnd = count;
  for (const TMJLink& l : links) maxEnd = std::max({maxEnd, l.a, l.b});
  // The caller's lengths are read in place; only without them are they computed here.
  const int* length = nullptr;
  if (lengths) {
    length = lengths->data();
  } else {
    ResizeDiscarding(length_, static_cast<std::size_t>(c));
    if (cache) {
      for (int k = 0; k < c; ++k) {
        const TMJLink& l = links[static_cast<std::size_t>(k)];
        length_[static_cast<std::size_t>(k)] = l.a == l.b ? 0 : static_cast<int>(cache->Get(l.a, l.b));
      }
    } else if (c > 0) {
      static_assert(sizeof(TMJLink) == 3 * sizeof(int32_t));
      codes.PairDistances(&links[0].a, 3, links.size(), length_.data());
    }
    length = length_.data();
  }
  // Binary triples with a side of the smallest weight are passed over (below), so such links are
  // not listed there.
  const auto listed = [&](int k) { return !binary || length[k] != mw; };
  start_.assign(static_cast<std::size_t>(maxEnd) + 2, 0);
  for (int k = 0; k < c; ++k) {
    if (!listed(k)) continue;
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    ++start_[static_cast<std::size_t>(l.a) + 1];
    if (l.b != l.a) ++start_[static_cast<std::size_t>(l.b) + 1];
  }
  for (std::size_t v = 1; v < start_.size(); ++v) start_[v] += start_[v - 1];
  ResizeDiscarding(at_, static_cast<std::size_t>(start_.back()));
  fill_.assign(start_.begin(), start_.end() - 1);
  // Until the links are matched with the last run's, freshEntry_ tells whether an entry lies at
  // its link's first end (read there in order, not from the links themselves).
  ResizeDiscarding(freshEntry_, at_.size());
  for (int k = 0; k < c; ++k) {
    if (!listed(k)) continue;
    const TMJLink& l = links[static_cast<std::size_t>(k)];
    const auto atA = static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.a)]++);
    at_[atA] = {k, l.b, length[k]};
    freshEntry_[atA] = 1;
    if (l.b != l.a) {
      const auto atB = static_cast<std::size_t>(fill_[static_cast<std::size_t>(l.b)]++);
      at_[atB] = {k, l.a, length[k]};
      freshEntry_[atB] = 0;
    }
  }
  // A triple of two links at a sequence that did nothing in the last run (passed over for its
  // sides of the smallest weight, or all its candidates existing) does nothing again while both
  // links stay and sequences are only appended. Per link and end the cost below which all its
  // triples there did so is kept: once the running best (plus epsilon) lies below it, those
  // triples either do nothing or are passed over for their cost, and need not be looked at.
  const auto ends = static_cast<std::size_t>(maxEnd) + 1;
  // Links of the last run are known by their ends (sequence numbers stay while sequences are only
  // appended): each sequence marks the other ends of its links of the last run and finds its
  // links of this run among them, together with what the last run found for them. A link is
  // new when its first end did not list it; a link listed twice (squared links may repeat one)
  // is taken as new, and a link listed twice in the last run is left unknown.
  fresh_.assign(static_cast<std::size_t>(c), 1);
  ResizeDiscarding(quietAt_, at_.size());
  quiet_.assign(ends, NothingBelow);
  if (!remembered_) {
    std::fill(freshEntry_.begin(), freshEntry_.end(), uint8_t{1});
  } else {
    mark_.assign(ends, 0);
    markEntry_.assign(ends, 0);
    ResizeDiscarding(markValue_, ends);
    const std::size_t lastEnds = lastStart_.empty() ? 0 : lastStart_.size() - 1;
    for (std::size_t v = 1; v < ends; ++v) {
      const int token = static_cast<int>(v);
      if (v < lastEnds)
        for (int e = lastStart_[v]; e < lastStart_[v + 1]; ++e) {
          const auto u = static_cast<std::size_t>(lastOther_[static_cast<std::size_t>(e)]);
          markValue_[u] = mark_[u] == token ? 0 : lastIdleAt_[static_cast<std::size_t>(e)];
          mark_[u] = token;
        }
      for (int e = start_[v]; e < start_[v + 1]; ++e) {
        const LinkAt& l = at_[static_cast<std::size_t>(e)];
        const auto u = static_cast<std::size_t>(l.other);
        // The first end (the smaller, visited first) decides.
        const auto eu = static_cast<std::size_t>(e);
        const bool first = freshEntry_[eu] != 0;
        if (mark_[u] == -token) {  // listed twice
          if (first) {
            const auto twin = static_cast<std::size_t>(markEntry_[u]);
            fresh_[static_cast<std::size_t>(l.link)] = 1;
            fresh_[static_cast<std::size_t>(at_[twin].link)] = 1;
            freshEntry_[twin] = 1;
          }
          quietAt_[eu] = 0;
        } else {
          const bool old = mark_[u] == token;
          if (first && old) fresh_[static_cast<std::size_t>(l.link)] = 0;
          quietAt_[eu] = old ? markValue_[u] : 0;
        }
        freshEntry_[eu] = fresh_[static_cast<std::size_t>(l.link)];
        mark_[u] = -token;
        markEntry_[u] = e;
      }
      for (int e = start_[v]; e < start_[v + 1]; ++e)
        if (!freshEntry_[static_cast<std::size_t>(e)])
          quiet_[v] = std::min(quiet_[v], quietAt_[static_cast<std::size_t>(e)]);
    }
    // Entries at sequence 0 (none are expected) count as new.
    for (int e = start_[0]; e < start_[1]; ++e) freshEntry_[static_cast<std::size_t>(e)] = 1;
  }
  // The last run's other ends are read; the list is made anew at the end of this run.
  FreeBuffer(lastOther_);
  // The new links per sequence on their own (with their places in at_), and the last of them: an
  // old link after it has no pair with a new one there.
  freshStart_.assign(ends + 1, 0);
  for (std::size_t v = 1; v < ends; ++v)
    for (int e = start_[v]; e < start_[v + 1]; ++e) freshStart_[v + 1] += freshEntry_[static_cast<std::size_t>(e)];
  for (std::size_t v = 1; v < freshStart_.size(); ++v) freshStart_[v] += freshStart_[v - 1];
  ResizeDiscarding(freshAt_, static_cast<std::size_t>(freshStart_.back()));
  ResizeDiscarding(freshPlace_, static_cast<std::size_t>(freshStart_.back()));
  lastFresh_.assign(ends, -1);
  for (std::size_t v = 1; v < ends; ++v) {
    int w = freshStart_[v];
    for (int e = start_[v]; e < start_[v + 1]; ++e) {
      if (!freshEntry_[static_cast<std::size_t>(e)]) continue;
      freshPlace_[static_cast<std::size_t>(w)] = e;
      freshAt_[static_cast<std::size_t>(w++)] = at_[static_cast<std::size_t>(e)];
    }
    if (w > freshStart_[v]) lastFresh_[v] = freshAt_[static_cast<std::size_t>(w - 1)].link;
  }
  const auto laterFresh = [&](int v, int i) {
    const LinkAt* first = freshAt_.data() + freshStart_[static_cast<std::size_t>(v)];
    const LinkAt* last = freshAt_.data() + freshStart_[static_cast<std::size_t>(v) + 1];
    return std::make_pair(
        std::upper_bound(first, last, i, [](int x, const LinkAt& e) { return x < e.link; }), last);
  };
  const auto distance = [&](int a, int b) { return a == b ? 0 : codes.Distance(a, b); };
  // Triple keys hold sequence numbers below 2^20 apart.
  const bool shortKeys = maxEnd < (1 << 20);
  const bool sidesOnPlanes = !codes.AnySlow();
  present_.assign(ends, 0);
  for (std::size_t v = 1; v < ends && v <= static_cast<std::size_t>(codes.Count()); ++v) {
    if (start_[v] == start_[v + 1]) continue;
    const auto pos = static_cast<int>(v);
    present_[v] = existing.Contains(codes, codes.Row(pos), codes.Hash(pos));
  }

  const std::size_t stride = codes.Stride();
  rows_.assign(stride * 3, 0);
  // The triples of the last run with a new candidate: with the median vectors added since, one
  // whose candidates all exist did nothing after all.
  if (remembered_ && !pending_.empty()) {
    pendingStart_.assign(ends + 1, 0);
    for (const Pending& t : pending_) ++pendingStart_[static_cast<std::size_t>(t.shared) + 1];
    for (std::size_t v = 1; v <= ends; ++v) pendingStart_[v] += pendingStart_[v - 1];
    ResizeDiscarding(pendingOrder_, pending_.size());
    fill_.assign(pendingStart_.begin(), pendingStart_.end() - 1);
    for (std::size_t t = 0; t < pending_.size(); ++t)
      pendingOrder_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(pending_[t].shared)]++)] =
          static_cast<int>(t);
    for (std::size_t v = 1; v < ends; ++v) {
      if (pendingStart_[v] == pendingStart_[v + 1]) continue;
      const int token = static_cast<int>(v + ends);  // apart from the tokens above
      for (int e = start_[v]; e < start_[v + 1]; ++e) {
        const auto u = static_cast<std::size_t>(at_[static_cast<std::size_t>(e)].other);
        mark_[u] = token;
        markEntry_[u] = e;
      }
      for (int o = pendingStart_[v]; o < pendingStart_[v + 1]; ++o) {
        const Pending& t = pending_[static_cast<std::size_t>(pendingOrder_[static_cast<std::size_t>(o)])];
        const auto u1 = static_cast<std::size_t>(t.shared == t.X ? t.Y : t.X);
        const auto u2 = static_cast<std::size_t>(t.Z);
        if (mark_[u1] != token || mark_[u2] != token) continue;  // the triple is gone
        const int eI = markEntry_[u1], eJ = markEntry_[u2];
        if (freshEntry_[static_cast<std::size_t>(eI)] || freshEntry_[static_cast<std::size_t>(eJ)])
          continue;  // looked at anew
        auto& qi = quietAt_[static_cast<std::size_t>(eI)];
        auto& qj = quietAt_[static_cast<std::size_t>(eJ)];
        if (qi <= t.cost && qj <= t.cost) continue;
        const int perTriple = CandidateRows(codes, t.X, t.Y, t.Z, settings.binary, rows_.data());
        for (int k = 0; k < perTriple; ++k)
          if (!existing.Contains(codes, rows_.data() + stride * static_cast<std::size_t>(k))) {
            qi = std::min(qi, t.cost);
            qj = std::min(qj, t.cost);
            quiet_[v] = std::min(quiet_[v], t.cost);
            break;
          }
      }
    }
  }
  pending_.clear();
  FreeBuffer(pendingOrder_);
  // The last run's values are read; their buffer gathers this run's.
  idleAt_ = std::move(lastIdleAt_);
  lastIdleAt_ = {};
  ResizeDiscarding(idleAt_, at_.size());
  std::fill(idleAt_.begin(), idleAt_.end(), NothingBelow);
  // The links are walked in list order, so each link's own entry at either end is the next one
  // there: fill_ becomes the place of that entry.
  fill_.assign(start_.begin(), start_.end() - 1);
  const bool fhp = settings.criterion == TMJCriterion::GreedyFHP;
  kept_.Clear();
  // Greedy FHP has no cost bound: triples are passed over only where none does anything.
  const auto above = [&](int32_t below) {
    return fhp ? below == NothingBelow
               : static_cast<int64_t>(below) > static_cast<int64_t>(running.best) + settings.epsilon;
  };
  const auto passOver = [&](int v) { return above(quiet_[static_cast<std::size_t>(v)]); };
  const auto didSomething = [&](int eI, int eJ, int32_t cost) {
    auto& a = idleAt_[static_cast<std::size_t>(eI)];
    auto& b = idleAt_[static_cast<std::size_t>(eJ)];
    a = std::min(a, cost);
    b = std::min(b, cost);
  };
  mjpairs::Gauge gauge(static_cast<double>(c) * (c - 1) / 2.0);
  double examined = 0;
  for (int i = 0; i + 1 < c; ++i) {
    if (observer) {
      observer->KeepAlive();
      gauge.Move(examined, [&](int p) { observer->CombinationProgress(p); });
    }
    examined += c - 1 - i;
    if (!listed(i)) continue;
    const TMJLink& li = links[static_cast<std::size_t>(i)];
    const int X = li.a, Y = li.b;
    const int dXY = length[i];
    // Link i's own entries at X and at Y.
    const int atX = fill_[static_cast<std::size_t>(X)]++;
    const int atY = Y == X ? atX : fill_[static_cast<std::size_t>(Y)]++;
    // The links after link i at X and at Y. At a quiet end only the pairs with a new link are
    // looked at (all of them when link i is new), none once the last new link there comes
    // before link i.
    const bool oldI = !fresh_[static_cast<std::size_t>(i)];
    const LinkAt *p = nullptr, *pEnd = nullptr, *q = nullptr, *qEnd = nullptr;
    bool pInAt = false, qInAt = false;  // whether p and q walk at_ (else freshAt_)
    if (!(oldI && passOver(X))) {
      p = at_.data() + atX + 1;
      pEnd = at_.data() + start_[static_cast<std::size_t>(X) + 1];
      pInAt = true;
    } else if (lastFresh_[static_cast<std::size_t>(X)] > i) {
      std::tie(p, pEnd) = laterFresh(X, i);
    }
    if (!(oldI && passOver(Y))) {
      q = at_.data() + atY + 1;
      qEnd = at_.data() + start_[static_cast<std::size_t>(Y) + 1];
      qInAt = true;
    } else if (lastFresh_[static_cast<std::size_t>(Y)] > i) {
      std::tie(q, qEnd) = laterFresh(Y, i);
    }
    const auto placeOf = [&](const LinkAt* e, bool inAt) {
      return inAt ? static_cast<int>(e - at_.data())
                  : freshPlace_[static_cast<std::size_t>(e - freshAt_.data())];
    };
    // Every later link sharing an end with link i, ascending, once.
    while (p != pEnd || q != qEnd) {
      // Link j joins the shared sequence to Z.
      const LinkAt* lj;
      int shared;
      int jAtX = -1, jAtY = -1;  // link j's entries at X and at Y, where read from their lists
      if (q == qEnd || (p != pEnd && p->link < q->link)) {
        jAtX = placeOf(p, pInAt);
        lj = p++;
        shared = X;
      } else if (p == pEnd || q->link < p->link) {
        jAtY = placeOf(q, qInAt);
        lj = q++;
        shared = Y;
      } else {  // a link with both ends in common appears in both lists
        jAtX = placeOf(p, pInAt);
        jAtY = placeOf(q, qInAt);
        lj = p++;
        ++q;
        shared = X;
      }
      int Z = lj->other;
      if (Z == X || Z == Y) {
        // Both ends of link j are ends of link i: its first end listed is the shared one.
        const TMJLink& lk = links[static_cast<std::size_t>(lj->link)];
        const bool first = lk.a == X || lk.a == Y;
        shared = first ? lk.a : lk.b;
        Z = first ? lk.b : lk.a;
      }
      // The entries of links i and j at the shared sequence; link j's is looked up (the entries
      // there ascend by link) only where it was not read from that sequence's list.
      const int eI = shared == X ? atX : atY;
      const auto entryJ = [&] {
        const int known = shared == X ? jAtX : jAtY;
        if (known >= 0) return known;
        const LinkAt* first = at_.data() + start_[static_cast<std::size_t>(shared)];
        const LinkAt* last = at_.data() + start_[static_cast<std::size_t>(shared) + 1];
        const int link = lj->link;
        return static_cast<int>(
            std::lower_bound(first, last, link, [](const LinkAt& e, int x) { return e.link < x; }) -
            at_.data());
      };
      // Below the larger bound of two old links a triple does nothing.
      int32_t bound = 0;
      if (oldI && !fresh_[static_cast<std::size_t>(lj->link)]) {
        if (passOver(shared)) continue;
        const int eJ = entryJ();
        bound = std::max(quietAt_[static_cast<std::size_t>(eI)], quietAt_[static_cast<std::size_t>(eJ)]);
        if (above(bound)) {
          didSomething(eI, eJ, bound);
          continue;
        }
      }
      // The other end of link i gives the third side.
      const int dShared = lj->length;
      // Sides of the smallest weight: binary triples with one are passed over, others with two.
      // The third side is computed only when it can decide, or together with the cost.
      const int e2 = (dXY == mw) + (dShared == mw);
      if (binary ? e2 > 0 : e2 >= 2) continue;
      // The cost, the third side and which candidates are X, Y or Z themselves come from one
      // pass over the three rows; the third side of sequences that do not go through the planes
      // comes from the data set.
      int dXZ = 0, dYZ = 0;
      unsigned shape = 0;
      int cost = codes.TripleCostAndSides(codes.Row(X), codes.Row(Y), codes.Row(Z), dXZ, dYZ, shape);
      if (cost < bound) continue;
      if (binary || e2 == 1) {
        const int third = sidesOnPlanes ? (shared == X ? dYZ : dXZ) : distance(shared == X ? Y : X, Z);
        if (third == mw) continue;
      }
      // A triple above the running best cannot lower it nor be kept, whether or not its
      // candidates exist: it is passed over before any candidate is built.
      if (!fhp && cost > running.best + settings.epsilon) {
        didSomething(eI, entryJ(), std::max(cost, 0));
        continue;
      }
      // The tests above and this one only pass over triples, so their order is free.
      const uint64_t triple = TripleKeyOf(X, Y, Z);
      const int perTriple = binary || !(shape & TMJBitSequences::AllDiffer) ? 1 : 3;
      // A candidate equal to one of the three sequences exists when that sequence does, with no
      // row built and no look-up; most existing candidates are such.
      bool known[3] = {false, false, false};
      for (int k = 0; k < perTriple; ++k) {
        const unsigned corners = CandidateCorners(shape, k);
        known[k] = ((corners & 1) && present_[static_cast<std::size_t>(X)]) ||
                   ((corners & 2) && present_[static_cast<std::size_t>(Y)]) ||
                   ((corners & 4) && present_[static_cast<std::size_t>(Z)]);
      }
      if (shortKeys && known[0] && (perTriple == 1 || (known[1] && known[2]))) continue;
      CandidateRows(codes, X, Y, Z, binary, rows_.data());
      const auto exists = [&](int k) {
        return known[k] ||
               existing.Contains(codes, rows_.data() + stride * static_cast<std::size_t>(k));
      };
      // A triple shares its key only with triples of the same three sequences and the same X;
      // swapping Y and Z keeps candidate 0 and swaps candidates 1 and 2, so they have the same
      // candidates, and a triple is kept only with a new one. Where all candidates exist the kept
      // test is therefore answered without the kept set, which is too large for the processor's
      // caches, and most candidates exist.
      bool found[3] = {false, false, false};
      int looked = 0;  // candidates looked up so far, all existing but perhaps the last
      if (shortKeys) {
        while (looked < perTriple && (found[looked] = exists(looked))) ++looked;
        if (looked == perTriple) continue;
        ++looked;
      }
      // A triple with a new candidate is looked at again in the next run only if the median
      // vectors added then leave one of its candidates new.
      if (kept_.Contains(triple)) {
        pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
        continue;
      }
      bool pending = false;
      for (int k = 0; k < perTriple; ++k) {
        const uint64_t* row = rows_.data() + stride * static_cast<std::size_t>(k);
        if (k < looked ? found[k] : exists(k)) continue;
        if (!pending) pending_.push_back({shared, X, Y, Z, std::max(cost, 0)});
        pending = true;
        TMJPlaneCandidate cc;
        cc.cost = cost;
        if (!fhp) {
          running.best = std::min(running.best, cost);
          if (cost > running.best + settings.epsilon) continue;
        } else {
          cc.longest = std::max(dXY, dShared);
          const TMJLink& lk = links[static_cast<std::size_t>(lj->link)];
          const bool computed = binary || (shared == lk.a && k == 0) || (shared == lk.b && k == 1);
          cc.saving = computed ? codes.PlainDifference(codes.Row(shared), row) : 0;
          if ((cc.saving > running.best && cc.longest == running.longest) ||
              (cc.longest < running.longest && cc.saving > 0)) {
            running.best = cc.saving;
            running.longest = cc.longest;
          }
          if (!(cc.saving >= running.best - settings.epsilon && cc.longest == running.longest &&
                cc.saving > 0))
            continue;
        }
        cc.X = X;
        cc.Y = Y;
        cc.Z = Z;
        cc.k = k;
        candidates_.push_back(cc);
        kept_.Insert(triple);
        if (observer) observer->FeasibleCombinations(static_cast<int>(candidates_.size()));
      }
    }
  }
  // Sequences passed over (with the final best, as every time before): their old links' triples
  // there keep what was known of them. What the next run knows is kept per sequence by the other
  // ends of its links (the last run's values are freed first, so as not to hold both).
  for (std::size_t v = 1; v < ends; ++v) {
    if (!passOver(static_cast<int>(v))) continue;
    for (int e = start_[v]; e < start_[v + 1]; ++e) {
      const auto eu = static_cast<std::size_t>(e);
      if (!freshEntry_[eu]) idleAt_[eu] = std::min(idleAt_[eu], quietAt_[eu]);
    }
  }
  FreeBuffer(quietAt_);
  ResizeDiscarding(lastOther_, at_.size());
  for (std::size_t e = 0; e < at_.size(); ++e) lastOther_[e] = at_[e].other;
  lastStart_.assign(start_.begin(), start_.end());
  lastIdleAt_ = std::move(idleAt_);
  idleAt_ = {};
  remembered_ = true;
  if (observer) observer->CombinationProgress(100);
}
