// The last step of a layout: the placed network is made readable with the sizes the finished
// drawing gives its nodes and names. The layout works with small circles and no texts, so large
// (frequent) nodes and names end up on top of each other, and the fit of the first layout may
// leave nodes off the surface or crowd them into one part of it.
//
// A researcher reads the network's shape first, so the step keeps it. It scales the network by one
// factor for both axes (so a link's length stays proportional to its mutations), turned so that it
// fills as much of the surface as it can, within the 20-pixel margin of the layout's fit. Nodes on
// one point are set apart. Then overlapping circles, names and labels are cleared by a stress
// model over the placed positions: every link keeps its length, and every node keeps its distance
// to its nearest neighbours, except that a pair that overlaps asks for a little more (at most half
// as much again per round), so the network opens where it is crowded and keeps its relative
// positions. A result that costs the shape (links far off their lengths, new crossings) is drawn
// back towards the placement until it keeps it. Last, leaves turn about their node where that
// clears an overlap, their links keeping their lengths. Where the surface cannot hold the network
// without overlaps at one scale, the step is done again on a larger surface, the drawing growing
// past the window by the smallest of a few factors that clears them (the window scrolls); where
// none does, the overlaps stay.

#include "Graphik_LayoutInternal.h"
#include "Graphik_Programm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

constexpr double kMargin = 20;  // pixels kept free along the surface's edges
constexpr double kGap = 2;      // pixels kept between two circles or texts
constexpr int kRounds = 30;      // rounds of the stress model, each with fresh targets
constexpr int kSweeps = 8;       // sweeps over the nodes per round
constexpr double kMostGrowth = 1.5;  // a crowded pair asks for at most this much more per round
constexpr int kNeighbours = 6;   // nearest neighbours whose distances a node keeps
constexpr double kLinkWeight = 4;  // a link's length counts this much more than a neighbour's distance
// Terms updated in all rounds together: a large network stops before the window stalls long, by
// a count rather than a clock, so a run gives the same picture on any machine.
constexpr std::size_t kMaxWork = 20'000'000;
constexpr double kMostTextShare = 0.3;  // of the surface, for circles, names and labels together
constexpr double kApart = 1;  // pixels (at most) between nodes set apart from one point
constexpr int kApartDirections = 12;  // directions tried for a node set apart
constexpr double kLeastApartShare = 1.0 / 64;  // of its link's length, the least a node is set apart by
constexpr int kLeafTurns = 6;  // turns tried each way for a leaf
constexpr double kLeafTurnStep = std::numbers::pi / 18;  // 10 degrees
constexpr int kTurnPasses = 2;  // passes over the leaves
constexpr std::size_t kFewestLeaves = 50;  // leaves the count of work must allow for any to be turned
// A link grows to at most this share of what the check of the shape allows, so that the moves
// of the other nodes keep the result within it.
constexpr double kStretchShare = 0.7;
// Crossings are counted for the check of the shape up to this many links (a count of a few
// million segment pairs at most); larger networks are checked on a fixed sample of link pairs.
constexpr std::size_t kMostCheckedLinks = 3000;
constexpr int kCrossingSamples = 1'000'000;
constexpr int kTurnSteps = 36;  // turns tried: every 5 degrees of a half turn
// Growths past the window tried, smallest first, when overlaps remain on the window's surface.
// At three times the window's width and height the drawing is about nine screens, still read by
// scrolling; a network crowded beyond that is drawn at the window's size, whole at one look.
constexpr std::array<double, 8> kGrowths{1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5};
constexpr std::size_t kMostGrowthWork = 3 * kMaxWork;  // all tries together, the window's spread included
// Overlaps the window's spread may keep when grown by the largest factor, for the tries to be made.
constexpr std::size_t kFewOverlaps = 5;
constexpr double kTurnGain = 1.05;  // a turn must enlarge the scale by this much to be taken

// What must not overlap: a node (its circle and name) or a mutation label, as a box around a
// centre; a label's centre is off + (1 - w) * node s + w * node e (the ends of its link's path).
struct TItem {
  double x = 0, y = 0;
  double left = 0, right = 0, top = 0, bottom = 0;  // reach from the centre
  int s = -1, e = -1;  // 0-based nodes; a node item has s = itself, e = -1
  double w = 0;
  double offX = 0, offY = 0;
};

// A wish of the stress model: items a and b (0-based) `target` pixels apart, with `weight`.
struct TTerm {
  int a = 0, b = 0;
  double target = 0, weight = 0;
};

// How much the distance between two items' centres must grow for their boxes to come apart
// (1 when they do not overlap).
double Growth(const TItem& a, const TItem& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double needX = dx >= 0 ? a.right + b.left : a.left + b.right;
  const double needY = dy >= 0 ? a.bottom + b.top : a.top + b.bottom;
  if (std::abs(dx) >= needX || std::abs(dy) >= needY) return 1;
  const double tx = std::abs(dx) > 1e-9 ? needX / std::abs(dx) : std::numeric_limits<double>::max();
  const double ty = std::abs(dy) > 1e-9 ? needY / std::abs(dy) : std::numeric_limits<double>::max();
  return std::max(1.0, std::min(tx, ty));
}

// Pairs among the first `count` items that overlap when their centres lie `grow` times as far apart
// (the items keep their sizes), counted up to `most`. A sweep over the left edges, which gives up
// after `mostLooked` pairs (a count, so every machine decides alike) and then answers `most`.
std::size_t CountOverlaps(const std::vector<TItem>& items, std::size_t count, double grow, std::size_t most,
                          std::size_t mostLooked) {
  // Left edges with their items, sorted (the edge computed once, not in every comparison).
  std::vector<std::pair<double, int>> order(count);
  for (std::size_t k = 0; k < count; ++k) order[k] = {grow * items[k].x - items[k].left, static_cast<int>(k)};
  std::sort(order.begin(), order.end());
  std::size_t looked = 0, found = 0;
  for (std::size_t p = 0; p < order.size(); ++p) {
    TItem a = items[order[p].second];
    a.x *= grow;
    a.y *= grow;
    for (std::size_t q = p + 1; q < order.size(); ++q) {
      TItem b = items[order[q].second];
      b.x *= grow;
      b.y *= grow;
      if (b.x - b.left >= a.x + a.right) break;
      if (++looked > mostLooked) return most;
      if (Growth(a, b) > 1 && ++found >= most) return most;
    }
  }
  return found;
}

// The squared distance between two items' centres.
double SquaredDistance(const TItem& a, const TItem& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// The first `count` items paired each with its `k` nearest others (by distance, then by index), through
// a tree that halves the items by x and by y in turn: quick however unevenly the nodes crowd (a grid
// of even cells is not, where most nodes of a large network sit in a few cells).
// Each pair once, its lower index first, sorted.
std::vector<std::pair<int, int>> NearestOthers(const std::vector<TItem>& items, int count, int k) {
  constexpr int kLeaf = 8;  // items a part of the tree scans one by one
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  const auto coordinate = [&](int i, int axis) { return axis == 0 ? items[i].x : items[i].y; };
  // Splits order[lo, hi) at its middle by the axis of its depth; the parts below are split further.
  struct TPart {
    int lo, hi, axis;
  };
  std::vector<TPart> parts{{0, count, 0}};
  while (!parts.empty()) {
    const TPart p = parts.back();
    parts.pop_back();
    if (p.hi - p.lo <= kLeaf) continue;
    const int mid = (p.lo + p.hi) / 2;
    std::nth_element(order.begin() + p.lo, order.begin() + mid, order.begin() + p.hi, [&](int a, int b) {
      const double ca = coordinate(a, p.axis), cb = coordinate(b, p.axis);
      return ca != cb ? ca < cb : a < b;
    });
    parts.push_back({p.lo, mid, 1 - p.axis});
    parts.push_back({mid + 1, p.hi, 1 - p.axis});
  }
  std::vector<std::pair<int, int>> nearest;
  nearest.reserve(static_cast<std::size_t>(count) * k);
  std::vector<std::pair<double, int>> best;  // the k nearest so far, nearest first
  // Parts still to look at, with the least squared distance any of their items can have.
  std::vector<std::pair<TPart, double>> stack;
  // Queried in the tree's order, so that one query's parts are still at hand for the next.
  for (const int q : order) {
    best.clear();
    const auto consider = [&](int j) {
      if (j == q) return;
      const std::pair<double, int> c{SquaredDistance(items[q], items[j]), j};
      if (static_cast<int>(best.size()) == k) {
        if (!(c < best.back())) return;
        best.pop_back();
      }
      best.insert(std::upper_bound(best.begin(), best.end(), c), c);
    };
    stack.assign(1, {{0, count, 0}, 0.0});
    while (!stack.empty()) {
      const auto [p, least] = stack.back();
      stack.pop_back();
      // A part further than the k-th found holds none nearer (at the same distance it may hold a
      // lower index).
      if (static_cast<int>(best.size()) == k && least > best.back().first) continue;
      if (p.hi - p.lo <= kLeaf) {
        for (int m = p.lo; m < p.hi; ++m) consider(order[m]);
        continue;
      }
      const int mid = (p.lo + p.hi) / 2;
      const double gap = coordinate(q, p.axis) - coordinate(order[mid], p.axis);
      const TPart lower{p.lo, mid, 1 - p.axis}, upper{mid + 1, p.hi, 1 - p.axis};
      consider(order[mid]);
      // The far side after the near one (a stack: pushed first).
      stack.push_back({gap < 0 ? upper : lower, std::max(least, gap * gap)});
      stack.push_back({gap < 0 ? lower : upper, least});
    }
    for (const auto& [d, j] : best) nearest.push_back({std::min(q, j), std::max(q, j)});
  }
  std::sort(nearest.begin(), nearest.end());
  nearest.erase(std::unique(nearest.begin(), nearest.end()), nearest.end());
  return nearest;
}

// Whether two segments cross properly, from the sides each one's ends lie on of the other's line
// (d1, d2: the first's ends against the second; d3, d4 the other way): strictly apart both ways,
// so that touching or lying on one line does not count.
bool CrossProperly(double d1, double d2, double d3, double d4) {
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether the segments p-q and r-s cross properly (touching or lying on one line does not count).
bool SegmentsCross(const TItem& p, const TItem& q, const TItem& r, const TItem& s) {
  const auto side = [](const TItem& o, const TItem& a, const TItem& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  const double d1 = side(r, s, p), d2 = side(r, s, q), d3 = side(p, q, r), d4 = side(p, q, s);
  return CrossProperly(d1, d2, d3, d4);
}

// Pairs of links without a common end whose straight lines cross, the nodes at (xs, ys).
long long CountCrossings(const std::vector<TTerm>& links, const std::vector<double>& xs, const std::vector<double>& ys) {
  struct TSpan {
    double lo, hi;
    int t;
  };
  std::vector<TSpan> spans;
  spans.reserve(links.size());
  for (int t = 0; t < static_cast<int>(links.size()); ++t) {
    const double a = xs[links[t].a], b = xs[links[t].b];
    spans.push_back({std::min(a, b), std::max(a, b), t});
  }
  std::sort(spans.begin(), spans.end(), [](const TSpan& p, const TSpan& q) { return p.lo != q.lo ? p.lo < q.lo : p.t < q.t; });
  const auto side = [&](int o, int p, int q) {
    return (xs[p] - xs[o]) * (ys[q] - ys[o]) - (ys[p] - ys[o]) * (xs[q] - xs[o]);
  };
  long long count = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TTerm& s = links[spans[i].t];
    for (std::size_t j = i + 1; j < spans.size() && spans[j].lo <= spans[i].hi; ++j) {
      const TTerm& u = links[spans[j].t];
      if (s.a == u.a || s.a == u.b || s.b == u.a || s.b == u.b) continue;
      const double d1 = side(u.a, u.b, s.a), d2 = side(u.a, u.b, s.b);
      const double d3 = side(s.a, s.b, u.a), d4 = side(s.a, s.b, u.b);
      if (CrossProperly(d1, d2, d3, d4)) ++count;
    }
  }
  return count;
}

}  // namespace

void TGraphik_Programm::SpreadForDrawing(const TDrawOptions& finished) {
  TDrawNetwork_Diagramm& d = diagram_;
  DrawingGrowth = 1;
  if (d.NodeCount() == 0 || d.LinkCount() == 0) return;
  // The placement, for each growth to start from, and the spread on the window's surface, kept
  // for when no growth clears more.
  struct TState {
    std::vector<std::pair<double, double>> nodes;
    std::vector<std::vector<HelpPoint>> bends;
    double unit = 0;
  };
  const auto save = [&] {
    TState s;
    for (const TaxonType& t : d.Taxa) s.nodes.push_back({t.X, t.Y});
    for (const HelpPointLinkType& h : d.HelpPointLinks) s.bends.push_back(h.Points);
    s.unit = UnitLength;
    return s;
  };
  const auto restore = [&](const TState& s) {
    for (std::size_t k = 0; k < d.Taxa.size(); ++k) std::tie(d.Taxa[k].X, d.Taxa[k].Y) = s.nodes[k];
    for (std::size_t k = 0; k < d.HelpPointLinks.size(); ++k) d.HelpPointLinks[k].Points = s.bends[k];
    UnitLength = s.unit;
  };
  const TState placed = save();
  const int W = Width(), H = Height();
  const TSpread window = SpreadOn(finished, W, H);
  if (!window.overlapping) return;
  // Overlaps the window's surface cannot clear at one scale: the drawing grows past the window by
  // the smallest of a few factors that clears them all, spread afresh on a surface that much
  // larger (one scale again, the shape kept as on the window, circles and texts keeping their
  // pixel sizes). The surface grows with it; the window scrolls over it. The tries are for
  // drawings that a growth clears: those whose spread on the window, grown by the largest factor
  // without moving anything, keeps only a few overlaps (which a spread on the larger surface then
  // clears). A network crowded throughout keeps the window's size and its overlaps at once. The
  // tries stop at a count of work, so a large network stays quick and every machine draws the
  // same picture.
  if (window.atMostGrowth > kFewOverlaps) return;
  const TState onWindow = save();
  std::size_t work = window.work;
  for (const double grow : kGrowths) {
    if (work >= kMostGrowthWork) break;
    restore(placed);
    const int grownW = static_cast<int>(std::ceil(grow * W)), grownH = static_cast<int>(std::ceil(grow * H));
    const TSpread grown = SpreadOn(finished, grownW, grownH);
    work += grown.work;
    if (!grown.overlapping) {
      DrawingGrowth = grow;
      impl_->canvas.reset();  // a new image must not replace one under an open painter
      surface_ = QImage(grownW, grownH, surface_.format());
      surface_.fill(Qt::white);
      return;
    }
  }
  restore(onWindow);
}

TGraphik_Programm::TSpread TGraphik_Programm::SpreadOn(const TDrawOptions& finished, int W, int H) {
  TDrawNetwork_Diagramm& d = diagram_;
  const int n = d.NodeCount();
  RebuildIndex();

  // Each link's end nodes (0-based, -1 when none), found from the nodes' side: a lookup per node
  // rather than two per link, which counts in a network of half a million links.
  std::vector<std::array<int, 2>> linkEnds(d.Links.size(), {-1, -1});
  for (int i = 0; i < n; ++i) {
    const std::string& name = d.Taxa[i].Name;
    if (FirstNode(name) != i + 1) continue;
    for (const int j : LinksAt(name)) {
      const LinkType& l = d.Links[j - 1];
      if (l.Taxon1 == name) linkEnds[j - 1][0] = i;
      if (l.Taxon2 == name) linkEnds[j - 1][1] = i;
    }
  }
  // The line a link is drawn along, as the drawing's own path; only a bent link (a torso link of
  // more than one mutation) needs the lookup of its help points.
  const TLinkLookup& lookup = *impl_->drawLookup;
  std::vector<HelpPoint> path;
  const auto pathOf = [&](const LinkType& l, const std::array<int, 2>& ends) {
    if (l.InTorso && l.MutationCount() > 1) {
      path = LinkPath(d, l, lookup);
    } else {
      path.clear();
      if (ends[0] >= 0 && ends[1] >= 0) {
        path.push_back({d.Taxa[ends[0]].X, d.Taxa[ends[0]].Y});
        path.push_back({d.Taxa[ends[1]].X, d.Taxa[ends[1]].Y});
      }
    }
  };
  // The names' and labels' boxes as the finished drawing lays them out; drawn on a surface of no
  // size, which measures every text and paints none. Links and circles set no box and are left out;
  // the labels go along the paths found above, as DrawMutationLabels takes them.
  {
    QImage scratch(1, 1, QImage::Format_RGB32);
    TQtCanvas canvas(scratch);
    if (finished.ShowNodeNames) DrawNodeNames(d, canvas, 0, 0, finished);
    if (finished.ShowCharacters)
      for (std::size_t li = 0; li < d.Links.size(); ++li) {
        LinkType& l = d.Links[li];
        if (!IsLinkDrawn(l, finished)) continue;
        pathOf(l, linkEnds[li]);
        DrawLinkLabels(d, canvas, l, path, 0, 0);
      }
  }
  const std::vector<bool> shown = ShownNodes(d, finished);
  const double dx = d.ImageOffsetX(), dy = d.ImageOffsetY();
  std::vector<TItem> items;
  std::vector<int> itemOf(n, -1);
  double reachL = 0, reachR = 0, reachT = 0, reachB = 0;
  for (int i = 0; i < n; ++i) {
    if (!shown[i]) continue;
    const TaxonType& t = d.Taxa[i];
    TItem x;
    x.s = i;
    x.x = t.X + dx;
    x.y = t.Y + dy;
    const double r = NodeRadius(t, finished);
    x.left = x.right = x.top = x.bottom = r;
    const TNameBox& b = t.NameBox;
    if (finished.ShowNodeNames && b.Right > b.Left) {
      x.left = std::max(x.left, t.X - b.Left);
      x.right = std::max(x.right, b.Right - t.X);
      x.top = std::max(x.top, t.Y - b.Top);
      x.bottom = std::max(x.bottom, b.Bottom - t.Y);
    }
    x.left += kGap / 2;
    x.right += kGap / 2;
    x.top += kGap / 2;
    x.bottom += kGap / 2;
    reachL = std::max(reachL, x.left);
    reachR = std::max(reachR, x.right);
    reachT = std::max(reachT, x.top);
    reachB = std::max(reachB, x.bottom);
    itemOf[i] = static_cast<int>(items.size());
    items.push_back(x);
  }
  const int nodeItems = static_cast<int>(items.size());
  if (nodeItems == 0) return {};

  // One scale for both axes, and the turn that lets it grow most: the drawing fills the surface
  // in its tighter direction, within the margin.
  const double roomX = W - 2 * kMargin - reachL - reachR, roomY = H - 2 * kMargin - reachT - reachB;
  double midX = 0, midY = 0;
  for (int k = 0; k < nodeItems; ++k) {
    midX += items[k].x;
    midY += items[k].y;
  }
  midX /= nodeItems;
  midY /= nodeItems;
  const auto scaleAt = [&](double angle, double* boxMidX, double* boxMidY) {
    const double c = std::cos(angle), s = std::sin(angle);
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (int k = 0; k < nodeItems; ++k) {
      const double x = items[k].x - midX, y = items[k].y - midY;
      const double u = c * x - s * y, v = s * x + c * y;
      minX = std::min(minX, u);
      maxX = std::max(maxX, u);
      minY = std::min(minY, v);
      maxY = std::max(maxY, v);
    }
    if (boxMidX) *boxMidX = (minX + maxX) / 2;
    if (boxMidY) *boxMidY = (minY + maxY) / 2;
    constexpr double kNone = std::numeric_limits<double>::max();
    const double sx = maxX - minX > 1e-9 ? std::max(roomX, 1.0) / (maxX - minX) : kNone;
    const double sy = maxY - minY > 1e-9 ? std::max(roomY, 1.0) / (maxY - minY) : kNone;
    const double scale = std::min(sx, sy);
    return scale == kNone ? 1.0 : scale;
  };
  double angle = 0;
  const double straight = scaleAt(0, nullptr, nullptr);
  double best = straight * kTurnGain;
  for (int k = 1; k < kTurnSteps; ++k) {
    const double a = k * std::numbers::pi / kTurnSteps;
    const double s = scaleAt(a, nullptr, nullptr);
    if (s > best) {
      best = s;
      angle = a;
    }
  }
  double boxMidX = 0, boxMidY = 0;
  const double scale = scaleAt(angle, &boxMidX, &boxMidY);
  const double turnC = std::cos(angle), turnS = std::sin(angle);
  const double toX = kMargin + reachL + std::max(roomX, 1.0) / 2, toY = kMargin + reachT + std::max(roomY, 1.0) / 2;
  const auto place = [&](double& x, double& y) {
    const double u = turnC * (x - midX) - turnS * (y - midY) - boxMidX;
    const double v = turnS * (x - midX) + turnC * (y - midY) - boxMidY;
    x = toX + scale * u;
    y = toY + scale * v;
  };
  for (int k = 0; k < nodeItems; ++k) place(items[k].x, items[k].y);
  // Help points follow in surface coordinates, and so do the nodes for the labels' paths.
  for (HelpPointLinkType& h : d.HelpPointLinks)
    for (HelpPoint& p : h.Points) {
      double x = p.X + dx, y = p.Y + dy;
      place(x, y);
      p.X = x - dx;
      p.Y = y - dy;
    }
  for (int k = 0; k < nodeItems; ++k) {
    d.Taxa[items[k].s].X = items[k].x - dx;
    d.Taxa[items[k].s].Y = items[k].y - dy;
  }
  UnitLength *= scale;

  // The mutation labels at their places on the scaled links, with the sizes they are drawn in.
  // A label has no place of its own: where it covers something, its link's ends and the other
  // item's nodes ask to be further apart.
  // Built apart from the nodes, so that labels set aside below need not be copied.
  std::vector<TItem> labelItems;
  if (finished.ShowCharacters) {
    for (std::size_t li = 0; li < d.Links.size(); ++li) {
      const LinkType& l = d.Links[li];
      if (!IsLinkDrawn(l, finished) || l.Mutations.empty()) continue;
      pathOf(l, linkEnds[li]);
      if (path.size() < 2) continue;
      // The path runs from one end node to the other; which one is in front as LinkPath chose.
      const int n1 = linkEnds[li][0], n2 = linkEnds[li][1];
      if (n1 < 0 || n2 < 0) continue;
      const bool forward = path.front().X == d.Taxa[n1].X && path.front().Y == d.Taxa[n1].Y;
      const int front = forward ? n1 : n2, back = forward ? n2 : n1;
      if (itemOf[front] < 0 || itemOf[back] < 0 || front == back) continue;
      const double fx = path.front().X + dx, fy = path.front().Y + dy;
      const double bx = path.back().X + dx, by = path.back().Y + dy;
      const int count = l.MutationCount();
      const std::size_t last = path.size() - 1;
      for (int j = 1; j <= count; ++j) {
        const TNameBox& box = l.Mutations[j - 1].NameBox;
        if (box.Right <= box.Left) continue;
        TItem x;
        x.s = front;
        x.e = back;
        double px, py;
        if (path.size() == 2) {
          // From the back node towards the front node, as the labels are drawn.
          const double t = static_cast<double>(j) / (count + 1);
          px = bx + (fx - bx) * t;
          py = by + (fy - by) * t;
          x.w = 1 - t;
        } else {
          const std::size_t segment = std::min<std::size_t>(j, last);
          px = (path[segment - 1].X + path[segment].X) / 2 + dx;
          py = (path[segment - 1].Y + path[segment].Y) / 2 + dy;
          x.w = (2.0 * segment - 1) / (2.0 * last);
        }
        x.offX = px - ((1 - x.w) * fx + x.w * bx);
        x.offY = py - ((1 - x.w) * fy + x.w * by);
        x.x = px;
        x.y = py;
        const double hw = (box.Right - box.Left) / 2 + kGap / 2, hh = (box.Bottom - box.Top) / 2 + kGap / 2;
        x.left = x.right = hw;
        x.top = x.bottom = hh;
        labelItems.push_back(x);
      }
    }
  }
  // Labels that would cover much of the surface have no room however the nodes move; they are
  // drawn where they fall.
  double textArea = 0;
  for (const TItem& x : items) textArea += (x.left + x.right) * (x.top + x.bottom);
  for (const TItem& x : labelItems) textArea += (x.left + x.right) * (x.top + x.bottom);
  // Kept aside for the growth past the window (last), which must clear them too.
  std::vector<TItem> crowdedLabels;
  if (textArea > kMostTextShare * W * H)
    crowdedLabels = std::move(labelItems);
  else
    items.insert(items.end(), labelItems.begin(), labelItems.end());
  const auto follow = [&](TItem& x) {
    if (x.e < 0) return;
    const TItem &s = items[itemOf[x.s]], &e = items[itemOf[x.e]];
    x.x = x.offX + (1 - x.w) * s.x + x.w * e.x;
    x.y = x.offY + (1 - x.w) * s.y + x.w * e.y;
  };

  std::vector<double> startX(n, 0), startY(n, 0);
  for (int k = 0; k < nodeItems; ++k) {
    startX[items[k].s] = items[k].x;
    startY[items[k].s] = items[k].y;
  }

  // The links between shown nodes, with the lengths the placement gave them at this scale. A link
  // whose ends lie on one point gets the length of its mutations.
  // A bent link is drawn longer than the line between its ends: `pathShare` keeps how much, for
  // the lengths per mutation that the check of the shape compares (the bends follow the ends).
  std::vector<TTerm> links;
  std::vector<int> linkMutations;
  std::vector<double> pathShare;
  bool linkOnOnePoint = false;  // the placement's spread of lengths is endless: no bound to keep
  {
    for (std::size_t li = 0; li < d.Links.size(); ++li) {
      const LinkType& l = d.Links[li];
      if (!IsLinkDrawn(l, finished)) continue;
      const int a = linkEnds[li][0], b = linkEnds[li][1];
      if (a < 0 || b < 0 || itemOf[a] < 0 || itemOf[b] < 0 || itemOf[a] == itemOf[b]) continue;
      const TItem &p = items[itemOf[a]], &q = items[itemOf[b]];
      double length = std::hypot(q.x - p.x, q.y - p.y), share = 1;
      if (length < 0.5) {
        length = std::max(1.0, UnitLength * std::max(1, l.MutationCount()));
        linkOnOnePoint = true;
      } else if (l.InTorso && l.MutationCount() > 1) {
        pathOf(l, linkEnds[li]);
        double drawn = 0;
        for (std::size_t k = 1; k < path.size(); ++k)
          drawn += std::hypot(path[k].X - path[k - 1].X, path[k].Y - path[k - 1].Y);
        share = std::max(1.0, drawn / length);
      }
      links.push_back({itemOf[a], itemOf[b], length, kLinkWeight / (length * length)});
      linkMutations.push_back(l.MutationCount());
      pathShare.push_back(share);
    }
  }
  // Each node's links in index order, so that a node's links, a group's neighbours and the link
  // between two nodes are found without going through all links.
  // `linkOther` holds the other end beside each, so that a search reads one row.
  std::vector<int> linkStart(nodeItems + 1, 0), linksAt(2 * links.size()), linkOther(2 * links.size());
  for (const TTerm& t : links) {
    ++linkStart[t.a + 1];
    ++linkStart[t.b + 1];
  }
  for (int k = 0; k < nodeItems; ++k) linkStart[k + 1] += linkStart[k];
  {
    std::vector<int> fill(linkStart.begin(), linkStart.end() - 1);
    for (int t = 0; t < static_cast<int>(links.size()); ++t) {
      linkOther[fill[links[t].a]] = links[t].b;
      linksAt[fill[links[t].a]++] = t;
      linkOther[fill[links[t].b]] = links[t].a;
      linksAt[fill[links[t].b]++] = t;
    }
  }
  // The first link between nodes a and b, -1 when none: through the links of the one with fewer.
  const auto linkBetween = [&](int a, int b) {
    if (linkStart[a + 1] - linkStart[a] > linkStart[b + 1] - linkStart[b]) std::swap(a, b);
    for (int m = linkStart[a]; m < linkStart[a + 1]; ++m)
      if (linkOther[m] == b) return linksAt[m];
    return -1;
  };
  // A link may grow where its own labels or ends cover each other, as far as the spread of the
  // pixels per mutation over all links may grow (see the check of the shape below).
  double longestLink = 0;  // pixels per mutation a link may reach
  double placedSpread = 1;  // longest over shortest pixels per mutation, as placed
  {
    double lo = std::numeric_limits<double>::max(), hi = 0;
    for (std::size_t t = 0; t < links.size(); ++t) {
      if (linkMutations[t] <= 0) continue;
      lo = std::min(lo, pathShare[t] * links[t].target / linkMutations[t]);
      hi = std::max(hi, pathShare[t] * links[t].target / linkMutations[t]);
    }
    if (hi > 0) {
      placedSpread = hi / lo;
      longestLink = kStretchShare * std::max(2.0, 1.5 * placedSpread) * lo;
    }
  }
  std::vector<int> stretchedIn(links.size(), -1);  // the round that last grew a link
  int round = 0;
  // Grows link t once per round, by what one of its overlaps asks.
  const auto stretch = [&](int t, double growth) {
    if (stretchedIn[t] == round) return;
    stretchedIn[t] = round;
    TTerm& l = links[t];
    const double most = std::max(l.target, longestLink * std::max(1, linkMutations[t]));
    l.target = std::min(most, l.target * std::min(growth, kMostGrowth));
    l.weight = kLinkWeight / (l.target * l.target);
  };

  // Back on the surface by one scale about the middle of the room, when the model grew the
  // drawing past it.
  const auto fitRoom = [&](std::vector<double>& xs, std::vector<double>& ys) -> double {
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (int k = 0; k < nodeItems; ++k) {
      minX = std::min(minX, xs[k]);
      maxX = std::max(maxX, xs[k]);
      minY = std::min(minY, ys[k]);
      maxY = std::max(maxY, ys[k]);
    }
    const double rx = std::max(roomX, 1.0), ry = std::max(roomY, 1.0);
    double f = 1;
    if (maxX - minX > rx) f = std::min(f, rx / (maxX - minX));
    if (maxY - minY > ry) f = std::min(f, ry / (maxY - minY));
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (int k = 0; k < nodeItems; ++k) {
      xs[k] = toX + f * (xs[k] - cx);
      ys[k] = toY + f * (ys[k] - cy);
    }
    return f;
  };

  // The shape the placement gave, as the measures of a drawing see it: pixels per mutation of the
  // links and the crossings of their straight lines.
  const auto spreadOf = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
    double lo = std::numeric_limits<double>::max(), hi = 0;
    for (std::size_t t = 0; t < links.size(); ++t) {
      if (linkMutations[t] <= 0) continue;
      const double perMutation =
          pathShare[t] * std::hypot(xs[links[t].b] - xs[links[t].a], ys[links[t].b] - ys[links[t].a]) / linkMutations[t];
      lo = std::min(lo, perMutation);
      hi = std::max(hi, perMutation);
    }
    if (hi == 0) return 1.0;
    return lo > 1e-9 ? hi / lo : std::numeric_limits<double>::infinity();
  };
  // Up to kMostCheckedLinks links every pair is tested; beyond, the same fixed sample of pairs
  // without a common end each time (drawn by a generator of its own, so every machine draws the
  // same), whose crossings stand for the whole in proportion.
  const bool checkAll = links.size() <= kMostCheckedLinks;
  // The four end nodes of each pair, so that a count reads the sample in order.
  std::vector<std::array<int, 4>> sample;
  if (!checkAll) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      return z ^ (z >> 31);
    };
    sample.reserve(kCrossingSamples);
    for (int k = 0; k < kCrossingSamples; ++k) {
      const int a = static_cast<int>(next() % links.size()), b = static_cast<int>(next() % links.size());
      const TTerm &s = links[a], &u = links[b];
      if (s.a == u.a || s.a == u.b || s.b == u.a || s.b == u.b) continue;
      sample.push_back({s.a, s.b, u.a, u.b});
    }
  }
  const auto crossingsOf = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
    if (checkAll) return CountCrossings(links, xs, ys);
    const auto side = [&](int o, int p, int q) {
      return (xs[p] - xs[o]) * (ys[q] - ys[o]) - (ys[p] - ys[o]) * (xs[q] - xs[o]);
    };
    long long count = 0;
    for (const auto& [sa, sb, ua, ub] : sample) {
      const double d1 = side(ua, ub, sa), d2 = side(ua, ub, sb);
      const double d3 = side(sa, sb, ua), d4 = side(sa, sb, ub);
      if (CrossProperly(d1, d2, d3, d4)) ++count;
    }
    return count;
  };
  // The crossings of the placement as it stands, nodes on one point still on it: the shape that the
  // nodes set apart and the model's result are checked against. A drawing without crossings (a
  // tree) keeps none, unless nodes on one point had to be set apart; others gain few (7.5 %). The
  // count is of straight lines, which bent links are not, and of a sample in a large network, so
  // the allowance stays below a tenth.
  std::vector<double> tryX(nodeItems), tryY(nodeItems);
  for (int k = 0; k < nodeItems; ++k) {
    tryX[k] = items[k].x;
    tryY[k] = items[k].y;
  }
  fitRoom(tryX, tryY);
  const long long baseCrossings = crossingsOf(tryX, tryY);
  // Nodes on one point are set apart, around it in index order; the model moves them further.
  bool setApart = false;
  // Where each node set apart went: from the point (x, y) in the direction `angle`, `r` pixels.
  struct TApart {
    int node;
    double x, y, angle, r;
  };
  std::vector<TApart> setApartNodes;
  // Little against a mutation's length, so that the links of their neighbours keep theirs.
  const double apart = std::min(kApart, 0.1 * UnitLength);
  {
    std::vector<std::size_t> groupAt(nodeItems, std::numeric_limits<std::size_t>::max());  // the group a node was found in
    std::size_t apartWork = 0;  // segment pairs tested for the directions
    std::vector<int> byPlace(nodeItems);
    std::iota(byPlace.begin(), byPlace.end(), 0);
    std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
      if (items[a].x != items[b].x) return items[a].x < items[b].x;
      if (items[a].y != items[b].y) return items[a].y < items[b].y;
      return a < b;
    });
    for (std::size_t g = 0; g < byPlace.size();) {
      const double cx = items[byPlace[g]].x, cy = items[byPlace[g]].y;
      std::size_t e = g + 1;
      while (e < byPlace.size() && std::abs(items[byPlace[e]].x - cx) < 0.01 && std::abs(items[byPlace[e]].y - cy) < 0.01)
        ++e;
      if (e - g > 1) {
        setApart = true;
        std::sort(byPlace.begin() + static_cast<std::ptrdiff_t>(g), byPlace.begin() + static_cast<std::ptrdiff_t>(e));
        // Away from the group's other neighbours; a node linked to the group's first one goes as
        // far as its link is long, the others a little.
        double nx = 0, ny = 0;
        int neighbours = 0;
        for (std::size_t k = g; k < e; ++k) groupAt[byPlace[k]] = g;
        for (std::size_t k = g; k < e; ++k)
          for (int m = linkStart[byPlace[k]]; m < linkStart[byPlace[k] + 1]; ++m) {
            const TTerm& t = links[linksAt[m]];
            const int other = t.a == byPlace[k] ? t.b : t.a;
            if (groupAt[other] == g) continue;
            nx += items[other].x;
            ny += items[other].y;
            ++neighbours;
          }
        const double away = neighbours > 0 && std::hypot(cx - nx / neighbours, cy - ny / neighbours) > 1e-9
                                ? std::atan2(cy - ny / neighbours, cx - nx / neighbours)
                                : 0;
        const double others = static_cast<double>(e - g - 1);
        for (std::size_t k = g + 1; k < e; ++k) {
          const int node = byPlace[k];
          const int t = linkBetween(byPlace[g], node);
          const double r = t >= 0 ? links[t].target : apart;
          // Towards the node's own neighbours off the point where it has any, else round the
          // point; of these and a dozen more directions, the one whose links cross fewest others
          // (while a count of the work allows; a count, so every machine chooses alike).
          double ox = 0, oy = 0;
          int own = 0;
          for (int m = linkStart[node]; m < linkStart[node + 1]; ++m) {
            const TTerm& l = links[linksAt[m]];
            const int other = l.a == node ? l.b : l.a;
            if (groupAt[other] == g) continue;
            ox += items[other].x;
            oy += items[other].y;
            ++own;
          }
          std::vector<double> angles;
          if (own > 0 && std::hypot(ox / own - cx, oy / own - cy) > 1e-9) angles.push_back(std::atan2(oy / own - cy, ox / own - cx));
          angles.push_back(away + 2 * std::numbers::pi * static_cast<double>(k - g - 1) / others);
          for (int j = 1; j < kApartDirections; ++j) angles.push_back(angles.front() + 2 * std::numbers::pi * j / kApartDirections);
          const auto crossingsAt = [&]() {
            long long count = 0;
            for (int m = linkStart[node]; m < linkStart[node + 1]; ++m) {
              const TTerm& l = links[linksAt[m]];
              for (const TTerm& u : links) {
                if (u.a == l.a || u.a == l.b || u.b == l.a || u.b == l.b) continue;
                if (SegmentsCross(items[l.a], items[l.b], items[u.a], items[u.b])) ++count;
              }
            }
            return count;
          };
          double best = angles.front();
          const std::size_t cost = static_cast<std::size_t>(linkStart[node + 1] - linkStart[node]) * links.size() * angles.size();
          if (cost > 0 && apartWork + cost <= kMaxWork) {
            apartWork += cost;
            long long fewest = std::numeric_limits<long long>::max();
            for (const double a : angles) {
              items[node].x = cx + r * std::cos(a);
              items[node].y = cy + r * std::sin(a);
              const long long count = crossingsAt();
              if (count < fewest) {
                fewest = count;
                best = a;
              }
            }
          }
          items[node].x = cx + r * std::cos(best);
          items[node].y = cy + r * std::sin(best);
          setApartNodes.push_back({node, cx, cy, best, r});
        }
      }
      g = e;
    }
  }
  const long long allowed = baseCrossings > 0 || setApart ? std::max<long long>(2, baseCrossings * 3 / 40) : 0;
  // Set apart by their links' lengths, the nodes of a crowded network may cross the links around
  // their point (a third more crossings in a network of many such points): then they go a half, a
  // quarter, ... as far, down to a pixel, the first distance that keeps the placement's crossings
  // taken; the lengths of their links are left short rather than the shape lost.
  // The shares tried are 1, 1/2, ... 1/64, then 0 (a pixel); the last is kept whatever it crosses.
  for (double share = 1; setApart; share = share > kLeastApartShare ? share / 2 : 0) {
    for (const TApart& a : setApartNodes) {
      const double r = std::max(apart, share * a.r);
      items[a.node].x = a.x + r * std::cos(a.angle);
      items[a.node].y = a.y + r * std::sin(a.angle);
    }
    if (share == 0) break;
    for (int k = 0; k < nodeItems; ++k) {
      tryX[k] = items[k].x;
      tryY[k] = items[k].y;
    }
    fitRoom(tryX, tryY);
    if (crossingsOf(tryX, tryY) <= baseCrossings + allowed) break;
  }
  std::vector<double> fromX(nodeItems), fromY(nodeItems);
  for (int k = 0; k < nodeItems; ++k) {
    fromX[k] = items[k].x;
    fromY[k] = items[k].y;
  }

  // Each node's nearest neighbours.
  std::vector<std::pair<int, int>> near;
  {
    near = NearestOthers(items, nodeItems, kNeighbours);
    // A linked pair keeps its link's length instead.
    near.erase(std::remove_if(near.begin(), near.end(), [&](const std::pair<int, int>& p) { return linkBetween(p.first, p.second) >= 0; }),
               near.end());
  }
  // Where each node's pairs begin (the lower node first), for the few of a node to be read at once.
  std::vector<int> nearStart(nodeItems + 1, 0);
  for (const auto& [a, b] : near) ++nearStart[a + 1];
  for (int k = 0; k < nodeItems; ++k) nearStart[k + 1] += nearStart[k];
  const auto isNear = [&](int a, int b) {
    for (int m = nearStart[a]; m < nearStart[a + 1]; ++m)
      if (near[m].second == b) return true;
    return false;
  };

  // The stress model, by localised majorisation: each node in turn moves to where its wishes
  // balance, in index order (so a run gives the same picture on any machine). A round sets the
  // neighbours' targets from where the nodes are: their distance, grown for a pair that overlaps;
  // pairs that overlap without being neighbours join the round's wishes.
  std::vector<TTerm> terms;
  std::vector<int> adjStart(nodeItems + 1);
  // A node's wishes in one row each (the other node, its target and weight) and the nodes'
  // places in two arrays, so that the sweeps of a large network read memory in order.
  struct TWish {
    int other;
    double target, weight;
  };
  std::vector<TWish> adj;
  std::vector<double> px(nodeItems), py(nodeItems);
  std::vector<int> order(items.size());
  std::size_t work = 0;
  // A later round starts only while the count leaves room for its search of overlapping pairs and
  // one sweep, as the round before took them: else it would search and stop unswept.
  std::size_t roundPairs = 0;
  for (; round < kRounds && work < kMaxWork && (round == 0 || work + roundPairs + adj.size() < kMaxWork); ++round) {
    terms = links;
    bool overlapping = false;
    const auto wish = [&](int a, int b, double growth, double strength = 1) {
      const TItem &p = items[a], &q = items[b];
      if (growth > 1) overlapping = true;
      const double target = std::max(kApart, std::sqrt(SquaredDistance(p, q))) * std::min(growth, kMostGrowth);
      terms.push_back({a, b, target, strength / (target * target)});
    };
    for (const auto& [a, b] : near) wish(a, b, Growth(items[a], items[b]));
    // Overlapping pairs found by a sweep over the left edges; a pair with a label asks its nodes
    // to come apart: a label covering a neighbouring link's label or end opens the angle between
    // the two links, and a label over its own link (its end, another label of it) stays, since only
    // a longer link would clear it.
    for (std::size_t k = nodeItems; k < items.size(); ++k) follow(items[k]);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const double la = items[a].x - items[a].left, lb = items[b].x - items[b].left;
      return la != lb ? la < lb : a < b;
    });
    const std::size_t mostWishes = terms.size() + 8 * static_cast<std::size_t>(nodeItems);
    const std::size_t pairsFrom = work;
    for (std::size_t p = 0; p < order.size() && work < kMaxWork && terms.size() < mostWishes; ++p) {
      const TItem& a = items[order[p]];
      for (std::size_t q = p + 1; q < order.size() && terms.size() < mostWishes; ++q) {
        const TItem& b = items[order[q]];
        if (b.x - b.left >= a.x + a.right) break;
        ++work;
        const double growth = Growth(a, b);
        if (growth <= 1) continue;
        if (a.e < 0 && b.e < 0) {
          const auto pair = std::minmax(order[p], order[q]);
          if (const int t = linkBetween(pair.first, pair.second); t >= 0) stretch(t, growth);
          if (!isNear(pair.first, pair.second))
            wish(pair.first, pair.second, growth);
          continue;
        }
        const std::array<int, 2> na{a.s, a.e}, nb{b.s, b.e};
        int shared = -1;
        for (const int u : na)
          for (const int v : nb)
            if (u >= 0 && u == v) shared = u;
        if (shared >= 0) {
          int u = -1, v = -1;
          for (const int x : na)
            if (x >= 0 && x != shared) u = x;
          for (const int x : nb)
            if (x >= 0 && x != shared) v = x;
          if (u >= 0 && v >= 0 && u != v) {
            wish(itemOf[u], itemOf[v], growth);
          } else {
            // On its own link: only a longer link clears it, which the check of the lengths bounds.
            const TItem& label = a.e >= 0 ? a : b;
            const int t = linkBetween(itemOf[label.s], itemOf[label.e]);
            if (t >= 0) {
              overlapping = true;
              stretch(t, growth);
            }
          }
          continue;
        }
        for (const int u : na)
          for (const int v : nb)
            if (u >= 0 && v >= 0) wish(itemOf[u], itemOf[v], growth);
      }
    }
    roundPairs = work - pairsFrom;
    // Nodes set apart from one point still need their links' lengths.
    if (!overlapping && !(round == 0 && setApart)) break;
    // The count is spent: a later round's wishes are not swept (the first round sweeps at least once).
    if (round > 0 && work >= kMaxWork) break;
    std::fill(adjStart.begin(), adjStart.end(), 0);
    for (const TTerm& t : terms) {
      ++adjStart[t.a + 1];
      ++adjStart[t.b + 1];
    }
    for (int k = 0; k < nodeItems; ++k) adjStart[k + 1] += adjStart[k];
    adj.resize(adjStart[nodeItems]);
    {
      std::vector<int> fill(adjStart.begin(), adjStart.end() - 1);
      for (const TTerm& t : terms) {
        adj[fill[t.a]++] = {t.b, t.target, t.weight};
        adj[fill[t.b]++] = {t.a, t.target, t.weight};
      }
    }
    for (int k = 0; k < nodeItems; ++k) {
      px[k] = items[k].x;
      py[k] = items[k].y;
    }
    for (int sweep = 0; sweep < kSweeps && (work < kMaxWork || (round == 0 && sweep == 0)); ++sweep) {
      work += adj.size();
      for (int k = 0; k < nodeItems; ++k) {
        double sx = 0, sy = 0, sw = 0;
        for (int m = adjStart[k]; m < adjStart[k + 1]; ++m) {
          const TWish& t = adj[m];
          const double ox = px[t.other], oy = py[t.other];
          double ux = px[k] - ox, uy = py[k] - oy;
          double len = std::sqrt(ux * ux + uy * uy);
          if (len < 1e-9) {
            // On one point: apart in a direction of the pair's own.
            const double a = 2.399963 * (k + 1);
            ux = std::cos(a);
            uy = std::sin(a);
            len = 1;
          }
          const double pull = t.weight * t.target / len;
          sx += t.weight * ox + pull * ux;
          sy += t.weight * oy + pull * uy;
          sw += t.weight;
        }
        if (sw > 0) {
          px[k] = sx / sw;
          py[k] = sy / sw;
        }
      }
    }
    for (int k = 0; k < nodeItems; ++k) {
      items[k].x = px[k];
      items[k].y = py[k];
    }
  }

  std::vector<double> endX(nodeItems), endY(nodeItems);
  for (int k = 0; k < nodeItems; ++k) {
    endX[k] = items[k].x;
    endY[k] = items[k].y;
  }
  double shrink = 1;
  for (const double share : {1.0, 0.75, 0.5, 0.375, 0.25, 0.125, 0.0}) {
    for (int k = 0; k < nodeItems; ++k) {
      tryX[k] = fromX[k] + share * (endX[k] - fromX[k]);
      tryY[k] = fromY[k] + share * (endY[k] - fromY[k]);
    }
    shrink = fitRoom(tryX, tryY);
    if (share > 0) {
      const double spread = spreadOf(tryX, tryY);
      if (!linkOnOnePoint && spread > std::max(2.0, 1.5 * placedSpread)) continue;
      if (crossingsOf(tryX, tryY) > baseCrossings + allowed) continue;
    }
    break;
  }
  for (int k = 0; k < nodeItems; ++k) {
    items[k].x = tryX[k];
    items[k].y = tryY[k];
  }
  UnitLength *= shrink;

  // Leaves turned about the node they hang on, their link keeping its length, where that clears
  // circles, names and labels without a new crossing: a name often covers a short leaf link's own
  // label, which no length of the other links mends.
  for (std::size_t k = nodeItems; k < items.size(); ++k) follow(items[k]);
  {
    std::vector<int> degree(nodeItems, 0), linkAt(nodeItems, -1);
    for (int t = 0; t < static_cast<int>(links.size()); ++t) {
      ++degree[links[t].a];
      ++degree[links[t].b];
      linkAt[links[t].a] = linkAt[links[t].b] = t;
    }
    std::vector<bool> bent(nodeItems, false);
    for (const HelpPointLinkType& h : d.HelpPointLinks) {
      if (h.Points.empty()) continue;
      for (const std::string* name : {&h.Taxon1, &h.Taxon2}) {
        const int i = FirstNode(*name) - 1;
        if (i >= 0 && itemOf[i] >= 0) bent[itemOf[i]] = true;
      }
    }
    std::vector<std::vector<int>> labelsAt(nodeItems);
    for (std::size_t k = nodeItems; k < items.size(); ++k) {
      labelsAt[itemOf[items[k].s]].push_back(static_cast<int>(k));
      labelsAt[itemOf[items[k].e]].push_back(static_cast<int>(k));
    }
    std::vector<int> moved;
    const auto inside = [&](const TItem& x, double margin) {
      return x.x - x.left >= margin && x.x + x.right <= W - margin && x.y - x.top >= margin && x.y + x.bottom <= H - margin;
    };
    // Overlaps of the moved items with the others, or -1 when one leaves the surface.
    const auto overlapsOf = [&]() -> long long {
      long long count = 0;
      for (const int m : moved) {
        if (!inside(items[m], m < nodeItems ? kMargin : 0)) return -1;
        work += items.size();
        for (int o = 0; o < static_cast<int>(items.size()); ++o)
          if (std::find(moved.begin(), moved.end(), o) == moved.end() && Growth(items[m], items[o]) > 1) ++count;
      }
      return count;
    };
    const auto crossingsAt = [&](int t) {
      const int a = links[t].a, b = links[t].b;
      const auto side = [&](int o, int p, int q) {
        return (items[p].x - items[o].x) * (items[q].y - items[o].y) - (items[p].y - items[o].y) * (items[q].x - items[o].x);
      };
      long long count = 0;
      work += links.size();
      for (const TTerm& u : links) {
        if (u.a == a || u.a == b || u.b == a || u.b == b) continue;
        const double d1 = side(u.a, u.b, a), d2 = side(u.a, u.b, b);
        const double d3 = side(a, b, u.a), d4 = side(a, b, u.b);
        if (CrossProperly(d1, d2, d3, d4)) ++count;
      }
      return count;
    };
    // Each leaf tried costs a pass over all items and links per turn: in a network so large that
    // the count of work would stop after a few dozen leaves, none is turned (the few would not show,
    // and the window would wait for them).
    const std::size_t perLeaf = (items.size() + links.size()) * (2 * kLeafTurns + 1);
    const std::size_t budget = perLeaf * kFewestLeaves > kMaxWork ? work : work + kMaxWork;
    for (int pass = 0; pass < kTurnPasses && work < budget; ++pass) {
      bool turned = false;
      for (int v = 0; v < nodeItems && work < budget; ++v) {
        if (degree[v] != 1 || bent[v]) continue;
        const int t = linkAt[v], u = links[t].a == v ? links[t].b : links[t].a;
        moved.assign(1, v);
        moved.insert(moved.end(), labelsAt[v].begin(), labelsAt[v].end());
        const long long before = overlapsOf();
        if (before == 0) continue;
        const long long crossed = crossingsAt(t);
        const double ox = items[v].x, oy = items[v].y;
        const double length = std::hypot(ox - items[u].x, oy - items[u].y), angle = std::atan2(oy - items[u].y, ox - items[u].x);
        double bestX = ox, bestY = oy;
        long long best = before < 0 ? std::numeric_limits<long long>::max() : before;
        for (int k = 1; k <= 2 * kLeafTurns && work < budget; ++k) {
          const double a = angle + (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2) * kLeafTurnStep;
          items[v].x = items[u].x + length * std::cos(a);
          items[v].y = items[u].y + length * std::sin(a);
          for (const int m : labelsAt[v]) follow(items[m]);
          const long long count = overlapsOf();
          if (count >= 0 && count < best && crossingsAt(t) <= crossed) {
            best = count;
            bestX = items[v].x;
            bestY = items[v].y;
          }
        }
        items[v].x = bestX;
        items[v].y = bestY;
        for (const int m : labelsAt[v]) follow(items[m]);
        if (bestX != ox || bestY != oy) turned = true;
      }
      if (!turned) break;
    }
  }

  // Back to diagram coordinates; help points move with the two ends of their link, each in
  // proportion to how far along the link it lies.
  std::vector<double> moveX(n, 0), moveY(n, 0);
  for (int k = 0; k < nodeItems; ++k) {
    const int i = items[k].s;
    moveX[i] = items[k].x - startX[i];
    moveY[i] = items[k].y - startY[i];
    TaxonType& t = d.Taxa[i];
    t.X = items[k].x - dx;
    t.Y = items[k].y - dy;
  }
  for (HelpPointLinkType& h : d.HelpPointLinks) {
    const int a = FirstNode(h.Taxon1), b = FirstNode(h.Taxon2);
    const std::size_t count = h.Points.size();
    for (std::size_t k = 0; k < count; ++k) {
      HelpPoint& p = h.Points[k];
      const double t = static_cast<double>(k + 1) / static_cast<double>(count + 1);
      if (a != 0 && b != 0) {
        p.X += (1 - t) * moveX[a - 1] + t * moveX[b - 1];
        p.Y += (1 - t) * moveY[a - 1] + t * moveY[b - 1];
      }
      p.X = std::clamp(p.X + dx, kMargin, W - kMargin) - dx;
      p.Y = std::clamp(p.Y + dy, kMargin, H - kMargin) - dy;
    }
  }

  // What is left on top of each other, the labels too crowded to be moved for included. The nodes
  // alone decide where they reach the count asked (a crowded network), and the labels need not be
  // sorted in: counting them too could only find more, or give up, which answers alike.
  for (std::size_t k = nodeItems; k < items.size(); ++k) follow(items[k]);
  bool crowdedIn = false;
  const auto overlaps = [&](double grow, std::size_t most) {
    if (CountOverlaps(items, nodeItems, grow, most, kMaxWork) >= most) return most;
    if (!crowdedIn) {
      crowdedIn = true;
      for (TItem& x : crowdedLabels) {
        follow(x);
        items.push_back(x);
      }
    }
    return CountOverlaps(items, items.size(), grow, most, kMaxWork);
  };
  return {overlaps(1, 1) > 0, work, overlaps(kGrowths.back(), kFewOverlaps + 1)};
}
