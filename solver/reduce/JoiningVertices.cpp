/*
 * Spares marked vertices so that the terminals stay joined. A union-find over unmarked live links
 * groups the vertices. While some terminal lies apart, a layered search from the first terminal's
 * group finds a path to another terminal's group that crosses the fewest marked vertices. Those
 * vertices are unmarked and their links joined in, which can merge groups beyond the path itself.
 * The buffers are sized once and reused by each call of spare, and sets_ holds the groups that the
 * search and spare share.
 */
#include "JoiningVertices.h"

namespace tesmo {

JoiningVertices::JoiningVertices(const ReduceGraph& R) : R_(R) {
  const std::size_t size = static_cast<std::size_t>(R.V) + 2;
  dist_.assign(size, maxint);
  pred_.assign(size, 0);
  stack_.assign(size, 0);
  nextLayer_.assign(size, 0);
  holdsTerminal_.assign(size, 0);
  spared_.assign(size, 0);
}

void JoiningVertices::joinLiveNeighbours(int v, const IntArray& removable) {
  for (int s = R_.nextLiveSlot(v, 0); s != 0; s = R_.nextLiveSlot(v, s)) {
    const int w = R_.arcs[s].head;
    if (removable[w] == 0) sets_.join(v, w);
  }
}

bool JoiningVertices::terminalsJoined() {
  // Only called from spare after R_.R > 1 is checked, so terminals[1] exists.
  const int root = sets_.find(R_.terminals[1]);
  for (int k = 2; k <= R_.R; ++k)
    if (sets_.find(R_.terminals[k]) != root) return false;
  return true;
}

int JoiningVertices::nearestApartVertex(const IntArray& removable) {
  const int V = R_.V;
  const int root = sets_.find(R_.terminals[1]);
  // Flags, by set root, the sets that hold any terminal; only indices 0..V are reset, as for
  // dist_.
  std::fill(holdsTerminal_.begin(), holdsTerminal_.begin() + V + 1, 0);
  for (int k = 1; k <= R_.R; ++k) holdsTerminal_[sets_.find(R_.terminals[k])] = 1;
  std::fill(dist_.begin(), dist_.begin() + V + 1, maxint);
  int top = 0;
  // Sources are every unmarked vertex already in the first terminal's set, at distance 0 and with
  // no predecessor; that 0 ends the walk back in spare.
  for (int v = 1; v <= V; ++v)
    if (removable[v] == 0 && sets_.find(v) == root) {
      dist_[v] = 0;
      pred_[v] = 0;
      stack_[++top] = v;
    }
  // Each vertex enters the stack once, with its final distance: a link into a marked vertex
  // leads to the next layer, any other link to the layer at hand.
  for (int layer = 0;; ++layer) {
    int waiting = 0;
    while (top > 0) {
      const int u = stack_[top--];
      // Vertices leave the stack layer by layer with final distances, so the first one found in
      // another terminal's set lies behind the fewest marked vertices.
      if (removable[u] == 0 && holdsTerminal_[sets_.find(u)] && sets_.find(u) != root) return u;
      for (int s = R_.nextLiveSlot(u, 0); s != 0; s = R_.nextLiveSlot(u, s)) {
        const int w = R_.arcs[s].head;
        // Entering a marked vertex costs 1 and any other costs 0. On layer 2, an unmarked w stays
        // on layer 2 and is searched now, while a marked one waits for layer 3.
        const int d = layer + (removable[w] != 0 ? 1 : 0);
        if (d >= dist_[w]) continue;
        dist_[w] = d;
        pred_[w] = u;
        if (d == layer) stack_[++top] = w;
        else nextLayer_[++waiting] = w;
      }
    }
    // A waiting vertex later lowered to this layer was already pushed; the distance test drops
    // such stale entries.
    for (int i = 1; i <= waiting; ++i)
      if (dist_[nextLayer_[i]] == layer + 1) stack_[++top] = nextLayer_[i];
    // No new layer means no other terminal's set is reachable over live links.
    if (top == 0) return 0;
  }
}

int JoiningVertices::spare(IntArray& removable) {
  spared_[0] = 0;
  // With at most one terminal there is nothing to join, and spared_ already reads as empty.
  if (R_.R <= 1) return 0;
  const int V = R_.V;
  sets_.reset(V);
  for (int v = 1; v <= V; ++v)
    if (removable[v] == 0) joinLiveNeighbours(v, removable);
  while (!terminalsJoined()) {
    const int reached = nearestApartVertex(removable);
    if (reached == 0) break;  // the live graph itself keeps them apart
    // The path back to the first terminal's set: its marked vertices stay.
    for (int v = reached; pred_[v] != 0; v = pred_[v]) {
      if (removable[v] != 0) {
        removable[v] = 0;
        spared_[++spared_[0]] = v;
        joinLiveNeighbours(v, removable);
      }
      sets_.join(v, pred_[v]);
    }
  }
  return spared_[0];
}

}  // namespace tesmo
