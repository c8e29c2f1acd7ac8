// Cost blow-up of the reduction instance: scaled costs with a small random amount per edge.

#include "CostBlowUp.h"

#include "ReduceGraph.h"

#include "LogStream.h"
#include "Random.h"
#include "Shell.h"

#include <algorithm>
#include <cstdint>

namespace tesmo {

void CostBlowUp::run() {
  ReduceGraph& R = R_;
  if (R.costScale != 1) return;
  log(3) << "\n\n\n Blowing up... \n\n\n";
  const int wanted = shell.Iget("blowUp", 1000);
  int r = std::max(1, shell.Iget("blowUpRandom", 10));
  if (wanted < 1) return;  // a factor below 1 would wipe out or turn around the cost order

  // Every tree and every path of the instance costs at most the contracted cost plus all live
  // edges; so do the stored and the bottleneck values. Scaled, that sum (with every edge's
  // random amount) must stay below maxint, which the searches read as "unreachable": a single
  // cost within range is not enough, as a path of such costs may pass it.
  std::int64_t total = std::max<std::int64_t>(0, R.contractCost);
  std::int64_t edges = 0;
  for (int s = 1; s <= 2 * R.E; ++s)
    if (s < R.partner[s] && !R.delE[s]) {
      total += std::max(0, R.arcs[s].cost);
      ++edges;
    }
  // Contractions still pending add their edges' costs to the contracted cost later.
  for (int i = 1; i <= R.pendingContractions(); ++i) {
    total += std::max(0, R.arcs[R.vertexWork[i]].cost);
    ++edges;
  }
  if (R.upperValue < maxint) total = std::max<std::int64_t>(total, R.upperValue);
  if (R.blowUpMark < maxint) total = std::max<std::int64_t>(total, R.blowUpMark);
  total = std::max<std::int64_t>({total, R.maxCost, 1});
  std::int64_t room = maxint - 1 - edges * (r - 1);
  if (room < 2 * total) {
    r = 1;  // the random amounts alone would not fit: multiply exactly
    room = maxint - 1;
  }
  const std::int64_t f64 = std::min<std::int64_t>(wanted, room / total);
  if (f64 < 2) {
    // (A factor of 1 leaves no room for random amounts either: nothing to do.)
    if (wanted > 1) log(1) << "blowUp stopped: costs times " << wanted << " would pass " << maxint << "\n";
    return;
  }
  const int f = static_cast<int>(f64);
  if (f < wanted)
    log(1) << "blowUp: factor " << f << " in place of " << wanted << ", so that sums of costs stay below " << maxint
           << "\n";
  // The random amounts break ties only: on no tree may they add up to a whole step of the
  // factor, else a tree dearer in the original costs could become the cheapest.
  const std::int64_t treeEdges = std::max(1, R.Vanz - 1 + R.pendingContractions());
  const std::int64_t amount = std::min<std::int64_t>(r - 1, (f - 1) / treeEdges);
  if (amount < r - 1)
    log(3) << "blowUpRandom: amounts up to " << amount << ", so that no tree gains a step of the factor\n";
  r = static_cast<int>(amount) + 1;

  R.costScale = f;
  if (R.upperValue < maxint) R.upperValue *= f;
  if (R.blowUpMark < maxint) R.blowUpMark *= f;
  R.contractCost *= f;
  R.maxCost = R.maxCost * f + (r - 1);  // a cost may gain its random amount on top
  for (int s = 1; s <= 2 * R.E; ++s) {
    const int p = R.partner[s];
    if (s >= p) continue;
    // Live and pending edges fit by the choice of f; a dead slot's old cost may not.
    const std::int64_t scaled = std::int64_t{R.arcs[s].cost} * f + randomNumber(r) - 1;
    const int cost = static_cast<int>(std::clamp<std::int64_t>(scaled, -maxint, maxint));
    R.arcs[s].cost = cost;
    R.arcs[p].cost = cost;
  }
}

// The instance's own operation of the data model.
void ReduceGraph::blowUp() { CostBlowUp(*this).run(); }

}  // namespace tesmo
