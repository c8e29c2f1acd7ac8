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
// At five times the window's width and height the drawing is about 25 screens, still read by
// scrolling and zooming; a network crowded beyond that is drawn at the window's size, whole at one
// look.
constexpr std::array<double, 8> kGrowths{1.25, 1.5, 1.75, 2, 2.5, 3, 4,
                                         TGraphik_Programm::MostDrawingGrowth};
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

// A node set apart from one point: from the point (x, y) in the direction `angle`, `r` pixels.
struct TApart {
  int node;
  double x, y, angle, r;
};

// A node's wish of one round of the stress model: the other node, its target and weight. A node's
// wishes lie in one row, and the nodes' places in two arrays, so that the sweeps of a large
// network read memory in order.
struct TWish {
  int other;
  double target, weight;
};

// Where the placement goes on the surface: turned about the nodes' middle, scaled by one factor
// and centred in the room left by the margin and the largest reach of a circle or name.
struct TFit {
  double midX = 0, midY = 0, turnC = 1, turnS = 0, boxMidX = 0, boxMidY = 0, scale = 1, toX = 0, toY = 0;
  void Place(double& x, double& y) const {
    const double u = turnC * (x - midX) - turnS * (y - midY) - boxMidX;
    const double v = turnS * (x - midX) + turnC * (y - midY) - boxMidY;
    x = toX + scale * u;
    y = toY + scale * v;
  }
};

// The finishing step on one surface of W x H, step by step in the order the steps run (see Run).
// The items, the links they keep and the model's buffers are the state the steps share; each
// buffer is sized once per run. Positions are the surface's pixels until the last step writes
// them back to the diagram.
class TSpreadRun {
public:
  struct TResult {
    bool overlapping = false;
    std::size_t work = 0;
    std::size_t atMostGrowth = 0;
  };
  TSpreadRun(TGraphik_Programm& layout, const TLinkLookup& lookup, const TDrawOptions& finished, int W, int H)
      : layout_(layout), d_(layout.Diagram()), lookup_(lookup), finished_(finished), W_(W), H_(H),
        n_(d_.NodeCount()) {}
  TResult Run();

private:
  // Measuring the items.
  void FindLinkEnds();
  void FindPath(std::size_t li);
  void MeasureTexts();
  bool MeasureNodes();
  // One scale.
  double ScaleAt(const TFit& fit, double angle, double* boxMidX, double* boxMidY) const;
  void ScaleToSurface();
  void AddLabelsOf(std::size_t li, std::vector<TItem>& labels) const;
  void PlaceLabels();
  void Follow(TItem& x) const;
  void FollowLabels();
  void CollectLinks();
  void IndexLinks();
  int LinkBetween(int a, int b) const;
  void BoundStretch();
  void Stretch(int t, double growth);
  // The check of the shape's measures.
  double FitRoom(std::vector<double>& xs, std::vector<double>& ys) const;
  double SpreadOf(const std::vector<double>& xs, const std::vector<double>& ys) const;
  long long CrossingsOf(const std::vector<double>& xs, const std::vector<double>& ys) const;
  void CountPlacedCrossings();
  // Nodes on one point.
  void SetApartNodesOnOnePoint();
  void SetApartNode(int first, int node, std::size_t group, double cx, double cy, double around, std::size_t& apartWork);
  long long CrossingsOfLinksAt(int node) const;
  void ShortenSetApartUntilCrossingsHold();
  // The stress model.
  void FindNeighbours();
  bool IsNear(int a, int b) const;
  void PushApart();
  bool CollectRoundWishes();
  void Wish(int a, int b, double growth);
  void WishPairApart(int ia, int ib, double growth);
  void BuildWishRows();
  void Sweep();
  void DrawBackToShape();
  // Leaves.
  void TurnLeaves();
  bool TurnLeaf(int v, std::size_t budget);
  long long OverlapsOfMoved();
  long long CrossingsOfLink(int t);
  // The result.
  void WriteBack();
  TResult CountLeft();
  std::size_t OverlapsLeft(double grow, std::size_t most);

  TGraphik_Programm& layout_;
  TDrawNetwork_Diagramm& d_;
  const TLinkLookup& lookup_;
  const TDrawOptions& finished_;
  const int W_, H_, n_;

  std::vector<std::array<int, 2>> linkEnds_;  // per link: its end nodes, 0-based, -1 when none
  std::vector<HelpPoint> path_;               // the line of the link FindPath looked at
  // Nodes first (nodeItems_ of them), then the labels that have room.
  std::vector<TItem> items_;
  std::vector<int> itemOf_;  // per node: its item, -1 when not shown
  int nodeItems_ = 0;
  double reachL_ = 0, reachR_ = 0, reachT_ = 0, reachB_ = 0;  // the largest reach of a node item
  double dx_ = 0, dy_ = 0;                                    // the diagram's offset on the surface
  double roomX_ = 0, roomY_ = 0;                              // room for the nodes' centres
  TFit fit_;
  std::vector<TItem> crowdedLabels_;  // labels with no room however the nodes move
  std::vector<double> startX_, startY_;  // per node: where the scaled placement put it

  // The links between shown nodes, as wishes of the model over node items.
  std::vector<TTerm> links_;
  std::vector<int> linkMutations_;
  std::vector<double> pathShare_;  // a bent link's drawn length over the line between its ends
  bool linkOnOnePoint_ = false;    // the placement's spread of lengths is endless: no bound to keep
  // Each node's links in index order; `linkOther_` holds the other end beside each, so that a
  // search reads one row.
  std::vector<int> linkStart_, linksAt_, linkOther_;
  double longestLink_ = 0;   // pixels per mutation a link may reach
  double placedSpread_ = 1;  // longest over shortest pixels per mutation, as placed
  std::vector<int> stretchedIn_;  // the round that last grew a link

  // The check of the shape.
  bool checkAll_ = true;
  std::vector<std::array<int, 4>> sample_;  // the end nodes of each sampled pair of links
  std::vector<double> tryX_, tryY_;
  long long baseCrossings_ = 0, allowed_ = 0;

  bool setApart_ = false;
  std::vector<TApart> setApartNodes_;
  std::vector<std::size_t> groupAt_;  // per node item: the group on one point it was found in
  std::vector<double> angles_;        // directions tried for a node set apart
  double apart_ = 0;
  std::vector<double> fromX_, fromY_;  // where the model starts from

  // The stress model.
  std::vector<std::pair<int, int>> near_;  // each node's nearest neighbours, not linked, sorted
  std::vector<int> nearStart_;             // where each node's pairs begin (the lower node first)
  std::vector<TTerm> terms_;
  std::vector<int> adjStart_, adjFill_;
  std::vector<TWish> adj_;
  std::vector<double> px_, py_;
  std::vector<int> order_;
  int round_ = 0;
  bool roundOverlapping_ = false;
  std::size_t work_ = 0;  // terms, pairs and tests done, against kMaxWork

  // Turning the leaves.
  std::vector<int> degree_, leafLink_;
  std::vector<bool> bent_;
  std::vector<std::vector<int>> labelsAt_;
  std::vector<int> moved_;

  bool crowdedIn_ = false;
};

TSpreadRun::TResult TSpreadRun::Run() {
  FindLinkEnds();
  MeasureTexts();
  if (!MeasureNodes()) return {};
  ScaleToSurface();
  PlaceLabels();
  CollectLinks();
  IndexLinks();
  BoundStretch();
  CountPlacedCrossings();
  SetApartNodesOnOnePoint();
  ShortenSetApartUntilCrossingsHold();
  FindNeighbours();
  PushApart();
  DrawBackToShape();
  TurnLeaves();
  WriteBack();
  return CountLeft();
}

// Each link's end nodes (0-based, -1 when none), found from the nodes' side: a lookup per node
// rather than two per link, which counts in a network of half a million links.
void TSpreadRun::FindLinkEnds() {
  linkEnds_.assign(d_.Links.size(), {-1, -1});
  for (int i = 0; i < n_; ++i) {
    const std::string& name = d_.Taxa[i].Name;
    if (layout_.FirstNode(name) != i + 1) continue;
    for (const int j : layout_.LinksAt(name)) {
      const LinkType& l = d_.Links[j - 1];
      if (l.Taxon1 == name) linkEnds_[j - 1][0] = i;
      if (l.Taxon2 == name) linkEnds_[j - 1][1] = i;
    }
  }
}

// The line a link is drawn along, as the drawing's own path; only a bent link (a torso link of
// more than one mutation) needs the lookup of its help points.
void TSpreadRun::FindPath(std::size_t li) {
  const LinkType& l = d_.Links[li];
  const std::array<int, 2>& ends = linkEnds_[li];
  if (l.InTorso && l.MutationCount() > 1) {
    path_ = LinkPath(d_, l, lookup_);
  } else {
    path_.clear();
    if (ends[0] >= 0 && ends[1] >= 0) {
      path_.push_back({d_.Taxa[ends[0]].X, d_.Taxa[ends[0]].Y});
      path_.push_back({d_.Taxa[ends[1]].X, d_.Taxa[ends[1]].Y});
    }
  }
}

// The names' and labels' boxes as the finished drawing lays them out; drawn on a surface of no
// size, which measures every text and paints none. Links and circles set no box and are left out;
// the labels go along the links' paths, as DrawMutationLabels takes them.
void TSpreadRun::MeasureTexts() {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TQtCanvas canvas(scratch);
  if (finished_.ShowNodeNames) DrawNodeNames(d_, canvas, 0, 0, finished_);
  if (!finished_.ShowCharacters) return;
  for (std::size_t li = 0; li < d_.Links.size(); ++li) {
    LinkType& l = d_.Links[li];
    if (!IsLinkDrawn(l, finished_)) continue;
    FindPath(li);
    DrawLinkLabels(d_, canvas, l, path_, 0, 0);
  }
}

// A shown node's item: its circle and its name, whichever reaches further each way, with half the
// gap around. False when no node is shown.
bool TSpreadRun::MeasureNodes() {
  const std::vector<bool> shown = ShownNodes(d_, finished_);
  dx_ = d_.ImageOffsetX();
  dy_ = d_.ImageOffsetY();
  itemOf_.assign(n_, -1);
  for (int i = 0; i < n_; ++i) {
    if (!shown[i]) continue;
    const TaxonType& t = d_.Taxa[i];
    TItem x;
    x.s = i;
    x.x = t.X + dx_;
    x.y = t.Y + dy_;
    const double r = NodeRadius(t, finished_);
    x.left = x.right = x.top = x.bottom = r;
    const TNameBox& b = t.NameBox;
    if (finished_.ShowNodeNames && b.Right > b.Left) {
      x.left = std::max(x.left, t.X - b.Left);
      x.right = std::max(x.right, b.Right - t.X);
      x.top = std::max(x.top, t.Y - b.Top);
      x.bottom = std::max(x.bottom, b.Bottom - t.Y);
    }
    x.left += kGap / 2;
    x.right += kGap / 2;
    x.top += kGap / 2;
    x.bottom += kGap / 2;
    reachL_ = std::max(reachL_, x.left);
    reachR_ = std::max(reachR_, x.right);
    reachT_ = std::max(reachT_, x.top);
    reachB_ = std::max(reachB_, x.bottom);
    itemOf_[i] = static_cast<int>(items_.size());
    items_.push_back(x);
  }
  nodeItems_ = static_cast<int>(items_.size());
  return nodeItems_ > 0;
}

// The scale at which the nodes turned by `angle` fill the room, and the middle of their box.
double TSpreadRun::ScaleAt(const TFit& fit, double angle, double* boxMidX, double* boxMidY) const {
  const double c = std::cos(angle), s = std::sin(angle);
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (int k = 0; k < nodeItems_; ++k) {
    const double x = items_[k].x - fit.midX, y = items_[k].y - fit.midY;
    const double u = c * x - s * y, v = s * x + c * y;
    minX = std::min(minX, u);
    maxX = std::max(maxX, u);
    minY = std::min(minY, v);
    maxY = std::max(maxY, v);
  }
  if (boxMidX) *boxMidX = (minX + maxX) / 2;
  if (boxMidY) *boxMidY = (minY + maxY) / 2;
  constexpr double kNone = std::numeric_limits<double>::max();
  const double sx = maxX - minX > 1e-9 ? std::max(roomX_, 1.0) / (maxX - minX) : kNone;
  const double sy = maxY - minY > 1e-9 ? std::max(roomY_, 1.0) / (maxY - minY) : kNone;
  const double scale = std::min(sx, sy);
  return scale == kNone ? 1.0 : scale;
}

// One scale for both axes, so that a link's length stays proportional to its mutations, and the
// turn that lets it grow most: the drawing fills the surface in its tighter direction, within the
// margin. A turn must gain kTurnGain, so that a network that fits about as well stays upright.
void TSpreadRun::ScaleToSurface() {
  roomX_ = W_ - 2 * kMargin - reachL_ - reachR_;
  roomY_ = H_ - 2 * kMargin - reachT_ - reachB_;
  TFit& fit = fit_;
  for (int k = 0; k < nodeItems_; ++k) {
    fit.midX += items_[k].x;
    fit.midY += items_[k].y;
  }
  fit.midX /= nodeItems_;
  fit.midY /= nodeItems_;
  double angle = 0;
  const double straight = ScaleAt(fit, 0, nullptr, nullptr);
  double best = straight * kTurnGain;
  for (int k = 1; k < kTurnSteps; ++k) {
    const double a = k * std::numbers::pi / kTurnSteps;
    const double s = ScaleAt(fit, a, nullptr, nullptr);
    if (s > best) {
      best = s;
      angle = a;
    }
  }
  fit.scale = ScaleAt(fit, angle, &fit.boxMidX, &fit.boxMidY);
  fit.turnC = std::cos(angle);
  fit.turnS = std::sin(angle);
  fit.toX = kMargin + reachL_ + std::max(roomX_, 1.0) / 2;
  fit.toY = kMargin + reachT_ + std::max(roomY_, 1.0) / 2;
  for (int k = 0; k < nodeItems_; ++k) fit.Place(items_[k].x, items_[k].y);
  // Help points follow in surface coordinates, and so do the nodes for the labels' paths.
  for (HelpPointLinkType& h : d_.HelpPointLinks)
    for (HelpPoint& p : h.Points) {
      double x = p.X + dx_, y = p.Y + dy_;
      fit.Place(x, y);
      p.X = IntoDrawingReach(x - dx_);
      p.Y = IntoDrawingReach(y - dy_);
    }
  for (int k = 0; k < nodeItems_; ++k) {
    d_.Taxa[items_[k].s].X = IntoDrawingReach(items_[k].x - dx_);
    d_.Taxa[items_[k].s].Y = IntoDrawingReach(items_[k].y - dy_);
  }
  layout_.UnitLength *= fit.scale;
}

// The mutation labels of link li at their places on the scaled link, with the sizes they are drawn
// in. A label has no place of its own: where it covers something, its link's ends and the other
// item's nodes ask to be further apart.
void TSpreadRun::AddLabelsOf(std::size_t li, std::vector<TItem>& labels) const {
  const LinkType& l = d_.Links[li];
  const std::vector<HelpPoint>& path = path_;
  if (path.size() < 2) return;
  // The path runs from one end node to the other; which one is in front as LinkPath chose.
  const int n1 = linkEnds_[li][0], n2 = linkEnds_[li][1];
  if (n1 < 0 || n2 < 0) return;
  const bool forward = path.front().X == d_.Taxa[n1].X && path.front().Y == d_.Taxa[n1].Y;
  const int front = forward ? n1 : n2, back = forward ? n2 : n1;
  if (itemOf_[front] < 0 || itemOf_[back] < 0 || front == back) return;
  const double fx = path.front().X + dx_, fy = path.front().Y + dy_;
  const double bx = path.back().X + dx_, by = path.back().Y + dy_;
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
      px = (path[segment - 1].X + path[segment].X) / 2 + dx_;
      py = (path[segment - 1].Y + path[segment].Y) / 2 + dy_;
      x.w = (2.0 * segment - 1) / (2.0 * last);
    }
    x.offX = px - ((1 - x.w) * fx + x.w * bx);
    x.offY = py - ((1 - x.w) * fy + x.w * by);
    x.x = px;
    x.y = py;
    const double hw = (box.Right - box.Left) / 2 + kGap / 2, hh = (box.Bottom - box.Top) / 2 + kGap / 2;
    x.left = x.right = hw;
    x.top = x.bottom = hh;
    labels.push_back(x);
  }
}

// The labels join the items after the nodes, unless together with the nodes they would cover much
// of the surface: then they have no room however the nodes move and are drawn where they fall,
// kept aside for the count at the end (the growth past the window must clear them too). Built
// apart from the nodes, so that labels set aside need not be copied.
void TSpreadRun::PlaceLabels() {
  std::vector<TItem> labelItems;
  if (finished_.ShowCharacters)
    for (std::size_t li = 0; li < d_.Links.size(); ++li) {
      const LinkType& l = d_.Links[li];
      if (!IsLinkDrawn(l, finished_) || l.Mutations.empty()) continue;
      FindPath(li);
      AddLabelsOf(li, labelItems);
    }
  double textArea = 0;
  for (const TItem& x : items_) textArea += (x.left + x.right) * (x.top + x.bottom);
  for (const TItem& x : labelItems) textArea += (x.left + x.right) * (x.top + x.bottom);
  if (textArea > kMostTextShare * W_ * H_)
    crowdedLabels_ = std::move(labelItems);
  else
    items_.insert(items_.end(), labelItems.begin(), labelItems.end());
}

// A label back on its link after the link's ends moved.
void TSpreadRun::Follow(TItem& x) const {
  if (x.e < 0) return;
  const TItem &s = items_[itemOf_[x.s]], &e = items_[itemOf_[x.e]];
  x.x = x.offX + (1 - x.w) * s.x + x.w * e.x;
  x.y = x.offY + (1 - x.w) * s.y + x.w * e.y;
}

void TSpreadRun::FollowLabels() {
  for (std::size_t k = nodeItems_; k < items_.size(); ++k) Follow(items_[k]);
}

// The links between shown nodes, with the lengths the placement gave them at this scale. A link
// whose ends lie on one point gets the length of its mutations. A bent link is drawn longer than
// the line between its ends: `pathShare_` keeps how much, for the lengths per mutation that the
// check of the shape compares (the bends follow the ends).
void TSpreadRun::CollectLinks() {
  startX_.assign(n_, 0);
  startY_.assign(n_, 0);
  for (int k = 0; k < nodeItems_; ++k) {
    startX_[items_[k].s] = items_[k].x;
    startY_[items_[k].s] = items_[k].y;
  }
  for (std::size_t li = 0; li < d_.Links.size(); ++li) {
    const LinkType& l = d_.Links[li];
    if (!IsLinkDrawn(l, finished_)) continue;
    const int a = linkEnds_[li][0], b = linkEnds_[li][1];
    if (a < 0 || b < 0 || itemOf_[a] < 0 || itemOf_[b] < 0 || itemOf_[a] == itemOf_[b]) continue;
    const TItem &p = items_[itemOf_[a]], &q = items_[itemOf_[b]];
    double length = std::hypot(q.x - p.x, q.y - p.y), share = 1;
    if (length < 0.5) {
      length = std::max(1.0, layout_.UnitLength * std::max(1, l.MutationCount()));
      linkOnOnePoint_ = true;
    } else if (l.InTorso && l.MutationCount() > 1) {
      FindPath(li);
      double drawn = 0;
      for (std::size_t k = 1; k < path_.size(); ++k)
        drawn += std::hypot(path_[k].X - path_[k - 1].X, path_[k].Y - path_[k - 1].Y);
      share = std::max(1.0, drawn / length);
    }
    links_.push_back({itemOf_[a], itemOf_[b], length, kLinkWeight / (length * length)});
    linkMutations_.push_back(l.MutationCount());
    pathShare_.push_back(share);
  }
}

// Each node's links in index order, so that a node's links, a group's neighbours and the link
// between two nodes are found without going through all links.
void TSpreadRun::IndexLinks() {
  linkStart_.assign(nodeItems_ + 1, 0);
  linksAt_.resize(2 * links_.size());
  linkOther_.resize(2 * links_.size());
  for (const TTerm& t : links_) {
    ++linkStart_[t.a + 1];
    ++linkStart_[t.b + 1];
  }
  for (int k = 0; k < nodeItems_; ++k) linkStart_[k + 1] += linkStart_[k];
  std::vector<int> fill(linkStart_.begin(), linkStart_.end() - 1);
  for (int t = 0; t < static_cast<int>(links_.size()); ++t) {
    linkOther_[fill[links_[t].a]] = links_[t].b;
    linksAt_[fill[links_[t].a]++] = t;
    linkOther_[fill[links_[t].b]] = links_[t].a;
    linksAt_[fill[links_[t].b]++] = t;
  }
}

// The first link between nodes a and b, -1 when none: through the links of the one with fewer.
int TSpreadRun::LinkBetween(int a, int b) const {
  if (linkStart_[a + 1] - linkStart_[a] > linkStart_[b + 1] - linkStart_[b]) std::swap(a, b);
  for (int m = linkStart_[a]; m < linkStart_[a + 1]; ++m)
    if (linkOther_[m] == b) return linksAt_[m];
  return -1;
}

// A link may grow where its own labels or ends cover each other, as far as the spread of the
// pixels per mutation over all links may grow (see DrawBackToShape), by a share of it so that the
// moves of the other nodes keep the result within it.
void TSpreadRun::BoundStretch() {
  double lo = std::numeric_limits<double>::max(), hi = 0;
  for (std::size_t t = 0; t < links_.size(); ++t) {
    if (linkMutations_[t] <= 0) continue;
    lo = std::min(lo, pathShare_[t] * links_[t].target / linkMutations_[t]);
    hi = std::max(hi, pathShare_[t] * links_[t].target / linkMutations_[t]);
  }
  if (hi > 0) {
    placedSpread_ = hi / lo;
    longestLink_ = kStretchShare * std::max(2.0, 1.5 * placedSpread_) * lo;
  }
  stretchedIn_.assign(links_.size(), -1);
}

// Grows link t once per round, by what one of its overlaps asks.
void TSpreadRun::Stretch(int t, double growth) {
  if (stretchedIn_[t] == round_) return;
  stretchedIn_[t] = round_;
  TTerm& l = links_[t];
  const double most = std::max(l.target, longestLink_ * std::max(1, linkMutations_[t]));
  l.target = std::min(most, l.target * std::min(growth, kMostGrowth));
  l.weight = kLinkWeight / (l.target * l.target);
}

// Back on the surface by one scale about the middle of the room, when the model grew the drawing
// past it; the factor taken.
double TSpreadRun::FitRoom(std::vector<double>& xs, std::vector<double>& ys) const {
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (int k = 0; k < nodeItems_; ++k) {
    minX = std::min(minX, xs[k]);
    maxX = std::max(maxX, xs[k]);
    minY = std::min(minY, ys[k]);
    maxY = std::max(maxY, ys[k]);
  }
  const double rx = std::max(roomX_, 1.0), ry = std::max(roomY_, 1.0);
  double f = 1;
  if (maxX - minX > rx) f = std::min(f, rx / (maxX - minX));
  if (maxY - minY > ry) f = std::min(f, ry / (maxY - minY));
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  for (int k = 0; k < nodeItems_; ++k) {
    xs[k] = fit_.toX + f * (xs[k] - cx);
    ys[k] = fit_.toY + f * (ys[k] - cy);
  }
  return f;
}

// The shape as the measures of a drawing see it: longest over shortest pixels per mutation of the
// links, the nodes at (xs, ys).
double TSpreadRun::SpreadOf(const std::vector<double>& xs, const std::vector<double>& ys) const {
  double lo = std::numeric_limits<double>::max(), hi = 0;
  for (std::size_t t = 0; t < links_.size(); ++t) {
    if (linkMutations_[t] <= 0) continue;
    const double perMutation =
        pathShare_[t] * std::hypot(xs[links_[t].b] - xs[links_[t].a], ys[links_[t].b] - ys[links_[t].a]) / linkMutations_[t];
    lo = std::min(lo, perMutation);
    hi = std::max(hi, perMutation);
  }
  if (hi == 0) return 1.0;
  return lo > 1e-9 ? hi / lo : std::numeric_limits<double>::infinity();
}

// The crossings of the links' straight lines, the nodes at (xs, ys): of every pair up to
// kMostCheckedLinks links, beyond of the fixed sample, whose crossings stand for the whole in
// proportion.
long long TSpreadRun::CrossingsOf(const std::vector<double>& xs, const std::vector<double>& ys) const {
  if (checkAll_) return CountCrossings(links_, xs, ys);
  const auto side = [&](int o, int p, int q) {
    return (xs[p] - xs[o]) * (ys[q] - ys[o]) - (ys[p] - ys[o]) * (xs[q] - xs[o]);
  };
  long long count = 0;
  for (const auto& [sa, sb, ua, ub] : sample_) {
    const double d1 = side(ua, ub, sa), d2 = side(ua, ub, sb);
    const double d3 = side(sa, sb, ua), d4 = side(sa, sb, ub);
    if (CrossProperly(d1, d2, d3, d4)) ++count;
  }
  return count;
}

// The crossings of the placement as it stands, nodes on one point still on it: the shape that the
// nodes set apart and the model's result are checked against. Beyond kMostCheckedLinks links the
// same fixed sample of pairs without a common end is counted each time, drawn by a generator of
// its own so that every machine draws the same.
void TSpreadRun::CountPlacedCrossings() {
  checkAll_ = links_.size() <= kMostCheckedLinks;
  if (!checkAll_) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      return z ^ (z >> 31);
    };
    sample_.reserve(kCrossingSamples);
    for (int k = 0; k < kCrossingSamples; ++k) {
      const int a = static_cast<int>(next() % links_.size()), b = static_cast<int>(next() % links_.size());
      const TTerm &s = links_[a], &u = links_[b];
      if (s.a == u.a || s.a == u.b || s.b == u.a || s.b == u.b) continue;
      sample_.push_back({s.a, s.b, u.a, u.b});
    }
  }
  tryX_.resize(nodeItems_);
  tryY_.resize(nodeItems_);
  for (int k = 0; k < nodeItems_; ++k) {
    tryX_[k] = items_[k].x;
    tryY_[k] = items_[k].y;
  }
  FitRoom(tryX_, tryY_);
  baseCrossings_ = CrossingsOf(tryX_, tryY_);
}

// Nodes on one point are set apart, around it in index order; the model moves them further. The
// distance is little against a mutation's length, so that the links of their neighbours keep
// theirs, unless a node is linked to the group's first node: then its link's length.
void TSpreadRun::SetApartNodesOnOnePoint() {
  apart_ = std::min(kApart, 0.1 * layout_.UnitLength);
  groupAt_.assign(nodeItems_, std::numeric_limits<std::size_t>::max());
  std::size_t apartWork = 0;  // segment pairs tested for the directions
  std::vector<int> byPlace(nodeItems_);
  std::iota(byPlace.begin(), byPlace.end(), 0);
  std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
    if (items_[a].x != items_[b].x) return items_[a].x < items_[b].x;
    if (items_[a].y != items_[b].y) return items_[a].y < items_[b].y;
    return a < b;
  });
  for (std::size_t g = 0; g < byPlace.size();) {
    const double cx = items_[byPlace[g]].x, cy = items_[byPlace[g]].y;
    std::size_t e = g + 1;
    while (e < byPlace.size() && std::abs(items_[byPlace[e]].x - cx) < 0.01 && std::abs(items_[byPlace[e]].y - cy) < 0.01)
      ++e;
    if (e - g > 1) {
      setApart_ = true;
      std::sort(byPlace.begin() + static_cast<std::ptrdiff_t>(g), byPlace.begin() + static_cast<std::ptrdiff_t>(e));
      // Away from the group's other neighbours.
      double nx = 0, ny = 0;
      int neighbours = 0;
      for (std::size_t k = g; k < e; ++k) groupAt_[byPlace[k]] = g;
      for (std::size_t k = g; k < e; ++k)
        for (int m = linkStart_[byPlace[k]]; m < linkStart_[byPlace[k] + 1]; ++m) {
          const TTerm& t = links_[linksAt_[m]];
          const int other = t.a == byPlace[k] ? t.b : t.a;
          if (groupAt_[other] == g) continue;
          nx += items_[other].x;
          ny += items_[other].y;
          ++neighbours;
        }
      const double away = neighbours > 0 && std::hypot(cx - nx / neighbours, cy - ny / neighbours) > 1e-9
                              ? std::atan2(cy - ny / neighbours, cx - nx / neighbours)
                              : 0;
      const double others = static_cast<double>(e - g - 1);
      for (std::size_t k = g + 1; k < e; ++k)
        SetApartNode(byPlace[g], byPlace[k], g, cx, cy, away + 2 * std::numbers::pi * static_cast<double>(k - g - 1) / others,
                     apartWork);
    }
    g = e;
  }
}

// Sets apart `node` of the group on the point (cx, cy) whose first node is `first`: towards the
// node's own neighbours off the point where it has any, else `around` the point; of these and a
// dozen more directions, the one whose links cross fewest others (while a count of the work
// allows; a count, so every machine chooses alike).
void TSpreadRun::SetApartNode(int first, int node, std::size_t group, double cx, double cy, double around,
                              std::size_t& apartWork) {
  const int t = LinkBetween(first, node);
  const double r = t >= 0 ? links_[t].target : apart_;
  double ox = 0, oy = 0;
  int own = 0;
  for (int m = linkStart_[node]; m < linkStart_[node + 1]; ++m) {
    const TTerm& l = links_[linksAt_[m]];
    const int other = l.a == node ? l.b : l.a;
    if (groupAt_[other] == group) continue;
    ox += items_[other].x;
    oy += items_[other].y;
    ++own;
  }
  angles_.clear();
  if (own > 0 && std::hypot(ox / own - cx, oy / own - cy) > 1e-9) angles_.push_back(std::atan2(oy / own - cy, ox / own - cx));
  angles_.push_back(around);
  for (int j = 1; j < kApartDirections; ++j) angles_.push_back(angles_.front() + 2 * std::numbers::pi * j / kApartDirections);
  double best = angles_.front();
  const std::size_t cost = static_cast<std::size_t>(linkStart_[node + 1] - linkStart_[node]) * links_.size() * angles_.size();
  if (cost > 0 && apartWork + cost <= kMaxWork) {
    apartWork += cost;
    long long fewest = std::numeric_limits<long long>::max();
    for (const double a : angles_) {
      items_[node].x = cx + r * std::cos(a);
      items_[node].y = cy + r * std::sin(a);
      const long long count = CrossingsOfLinksAt(node);
      if (count < fewest) {
        fewest = count;
        best = a;
      }
    }
  }
  items_[node].x = cx + r * std::cos(best);
  items_[node].y = cy + r * std::sin(best);
  setApartNodes_.push_back({node, cx, cy, best, r});
}

// Crossings of node's links with all links, at the items' places.
long long TSpreadRun::CrossingsOfLinksAt(int node) const {
  long long count = 0;
  for (int m = linkStart_[node]; m < linkStart_[node + 1]; ++m) {
    const TTerm& l = links_[linksAt_[m]];
    for (const TTerm& u : links_) {
      if (u.a == l.a || u.a == l.b || u.b == l.a || u.b == l.b) continue;
      if (SegmentsCross(items_[l.a], items_[l.b], items_[u.a], items_[u.b])) ++count;
    }
  }
  return count;
}

// The allowance of crossings: a drawing without crossings (a tree) keeps none, unless nodes on one
// point had to be set apart; others gain few (7.5 %). The count is of straight lines, which bent
// links are not, and of a sample in a large network, so the allowance stays below a tenth.
// Set apart by their links' lengths, the nodes of a crowded network may cross the links around
// their point (a third more crossings in a network of many such points): then they go a half, a
// quarter, ... as far, down to a pixel, the first distance that keeps the placement's crossings
// taken; the lengths of their links are left short rather than the shape lost.
// The shares tried are 1, 1/2, ... 1/64, then 0 (a pixel); the last is kept whatever it crosses.
void TSpreadRun::ShortenSetApartUntilCrossingsHold() {
  allowed_ = baseCrossings_ > 0 || setApart_ ? std::max<long long>(2, baseCrossings_ * 3 / 40) : 0;
  for (double share = 1; setApart_; share = share > kLeastApartShare ? share / 2 : 0) {
    for (const TApart& a : setApartNodes_) {
      const double r = std::max(apart_, share * a.r);
      items_[a.node].x = a.x + r * std::cos(a.angle);
      items_[a.node].y = a.y + r * std::sin(a.angle);
    }
    if (share == 0) break;
    for (int k = 0; k < nodeItems_; ++k) {
      tryX_[k] = items_[k].x;
      tryY_[k] = items_[k].y;
    }
    FitRoom(tryX_, tryY_);
    if (CrossingsOf(tryX_, tryY_) <= baseCrossings_ + allowed_) break;
  }
  fromX_.resize(nodeItems_);
  fromY_.resize(nodeItems_);
  for (int k = 0; k < nodeItems_; ++k) {
    fromX_[k] = items_[k].x;
    fromY_[k] = items_[k].y;
  }
}

// Each node's nearest neighbours, whose distances it keeps; a linked pair keeps its link's length
// instead.
void TSpreadRun::FindNeighbours() {
  near_ = NearestOthers(items_, nodeItems_, kNeighbours);
  near_.erase(std::remove_if(near_.begin(), near_.end(),
                             [&](const std::pair<int, int>& p) { return LinkBetween(p.first, p.second) >= 0; }),
              near_.end());
  nearStart_.assign(nodeItems_ + 1, 0);
  for (const auto& [a, b] : near_) ++nearStart_[a + 1];
  for (int k = 0; k < nodeItems_; ++k) nearStart_[k + 1] += nearStart_[k];
}

bool TSpreadRun::IsNear(int a, int b) const {
  for (int m = nearStart_[a]; m < nearStart_[a + 1]; ++m)
    if (near_[m].second == b) return true;
  return false;
}

// The stress model, by localised majorisation: each node in turn moves to where its wishes
// balance, in index order (so a run gives the same picture on any machine). A round sets the
// neighbours' targets from where the nodes are: their distance, grown for a pair that overlaps;
// pairs that overlap without being neighbours join the round's wishes. A later round starts only
// while the count leaves room for its search of overlapping pairs and one sweep, as the round
// before took them: else it would search and stop unswept.
void TSpreadRun::PushApart() {
  adjStart_.resize(nodeItems_ + 1);
  px_.resize(nodeItems_);
  py_.resize(nodeItems_);
  order_.resize(items_.size());
  std::size_t roundPairs = 0;
  for (; round_ < kRounds && work_ < kMaxWork && (round_ == 0 || work_ + roundPairs + adj_.size() < kMaxWork); ++round_) {
    const std::size_t pairsFrom = work_;
    const bool overlapping = CollectRoundWishes();
    roundPairs = work_ - pairsFrom;
    // Nodes set apart from one point still need their links' lengths.
    if (!overlapping && !(round_ == 0 && setApart_)) break;
    // The count is spent: a later round's wishes are not swept (the first round sweeps at least once).
    if (round_ > 0 && work_ >= kMaxWork) break;
    BuildWishRows();
    Sweep();
  }
}

// One round's wishes: the links' lengths, the neighbours' distances, and the pairs that overlap,
// found by a sweep over the left edges. Whether anything overlaps.
bool TSpreadRun::CollectRoundWishes() {
  terms_ = links_;
  roundOverlapping_ = false;
  for (const auto& [a, b] : near_) Wish(a, b, Growth(items_[a], items_[b]));
  FollowLabels();
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](int a, int b) {
    const double la = items_[a].x - items_[a].left, lb = items_[b].x - items_[b].left;
    return la != lb ? la < lb : a < b;
  });
  const std::size_t mostWishes = terms_.size() + 8 * static_cast<std::size_t>(nodeItems_);
  for (std::size_t p = 0; p < order_.size() && work_ < kMaxWork && terms_.size() < mostWishes; ++p) {
    const TItem& a = items_[order_[p]];
    for (std::size_t q = p + 1; q < order_.size() && terms_.size() < mostWishes; ++q) {
      const TItem& b = items_[order_[q]];
      if (b.x - b.left >= a.x + a.right) break;
      ++work_;
      const double growth = Growth(a, b);
      if (growth > 1) WishPairApart(order_[p], order_[q], growth);
    }
  }
  return roundOverlapping_;
}

// Items a and b asked further apart: their distance grown, by at most kMostGrowth a round.
void TSpreadRun::Wish(int a, int b, double growth) {
  const TItem &p = items_[a], &q = items_[b];
  if (growth > 1) roundOverlapping_ = true;
  const double target = std::max(kApart, std::sqrt(SquaredDistance(p, q))) * std::min(growth, kMostGrowth);
  terms_.push_back({a, b, target, 1 / (target * target)});
}

// Overlapping items ia and ib: two nodes ask to come apart (and their link to grow); a pair with a
// label asks its nodes to come apart: a label covering a neighbouring link's label or end opens
// the angle between the two links, and a label over its own link (its end, another label of it)
// stays, since only a longer link would clear it.
void TSpreadRun::WishPairApart(int ia, int ib, double growth) {
  const TItem &a = items_[ia], &b = items_[ib];
  if (a.e < 0 && b.e < 0) {
    const auto pair = std::minmax(ia, ib);
    if (const int t = LinkBetween(pair.first, pair.second); t >= 0) Stretch(t, growth);
    if (!IsNear(pair.first, pair.second)) Wish(pair.first, pair.second, growth);
    return;
  }
  const std::array<int, 2> na{a.s, a.e}, nb{b.s, b.e};
  int shared = -1;
  for (const int u : na)
    for (const int v : nb)
      if (u >= 0 && u == v) shared = u;
  if (shared < 0) {
    for (const int u : na)
      for (const int v : nb)
        if (u >= 0 && v >= 0) Wish(itemOf_[u], itemOf_[v], growth);
    return;
  }
  int u = -1, v = -1;
  for (const int x : na)
    if (x >= 0 && x != shared) u = x;
  for (const int x : nb)
    if (x >= 0 && x != shared) v = x;
  if (u >= 0 && v >= 0 && u != v) {
    Wish(itemOf_[u], itemOf_[v], growth);
    return;
  }
  // On its own link: only a longer link clears it, which the check of the lengths bounds.
  const TItem& label = a.e >= 0 ? a : b;
  const int t = LinkBetween(itemOf_[label.s], itemOf_[label.e]);
  if (t >= 0) {
    roundOverlapping_ = true;
    Stretch(t, growth);
  }
}

// The round's wishes in one row per node, both ends of each, and the nodes' places in two arrays.
void TSpreadRun::BuildWishRows() {
  std::fill(adjStart_.begin(), adjStart_.end(), 0);
  for (const TTerm& t : terms_) {
    ++adjStart_[t.a + 1];
    ++adjStart_[t.b + 1];
  }
  for (int k = 0; k < nodeItems_; ++k) adjStart_[k + 1] += adjStart_[k];
  adj_.resize(adjStart_[nodeItems_]);
  adjFill_.assign(adjStart_.begin(), adjStart_.end() - 1);
  for (const TTerm& t : terms_) {
    adj_[adjFill_[t.a]++] = {t.b, t.target, t.weight};
    adj_[adjFill_[t.b]++] = {t.a, t.target, t.weight};
  }
  for (int k = 0; k < nodeItems_; ++k) {
    px_[k] = items_[k].x;
    py_[k] = items_[k].y;
  }
}

// The round's sweeps: each node moves to the weighted balance of where its wishes put it.
void TSpreadRun::Sweep() {
  for (int sweep = 0; sweep < kSweeps && (work_ < kMaxWork || (round_ == 0 && sweep == 0)); ++sweep) {
    work_ += adj_.size();
    for (int k = 0; k < nodeItems_; ++k) {
      double sx = 0, sy = 0, sw = 0;
      for (int m = adjStart_[k]; m < adjStart_[k + 1]; ++m) {
        const TWish& t = adj_[m];
        const double ox = px_[t.other], oy = py_[t.other];
        double ux = px_[k] - ox, uy = py_[k] - oy;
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
        px_[k] = sx / sw;
        py_[k] = sy / sw;
      }
    }
  }
  for (int k = 0; k < nodeItems_; ++k) {
    items_[k].x = px_[k];
    items_[k].y = py_[k];
  }
}

// The check of the shape: the model's result, back in the room, is taken only if the spread of
// pixels per mutation stays within max(2, 1.5 x placed) and the crossings within the allowance;
// otherwise the move is drawn back towards where the model started until it keeps them.
void TSpreadRun::DrawBackToShape() {
  std::vector<double>& endX = px_;
  std::vector<double>& endY = py_;
  for (int k = 0; k < nodeItems_; ++k) {
    endX[k] = items_[k].x;
    endY[k] = items_[k].y;
  }
  double shrink = 1;
  for (const double share : {1.0, 0.75, 0.5, 0.375, 0.25, 0.125, 0.0}) {
    for (int k = 0; k < nodeItems_; ++k) {
      tryX_[k] = fromX_[k] + share * (endX[k] - fromX_[k]);
      tryY_[k] = fromY_[k] + share * (endY[k] - fromY_[k]);
    }
    shrink = FitRoom(tryX_, tryY_);
    if (share > 0) {
      const double spread = SpreadOf(tryX_, tryY_);
      if (!linkOnOnePoint_ && spread > std::max(2.0, 1.5 * placedSpread_)) continue;
      if (CrossingsOf(tryX_, tryY_) > baseCrossings_ + allowed_) continue;
    }
    break;
  }
  for (int k = 0; k < nodeItems_; ++k) {
    items_[k].x = tryX_[k];
    items_[k].y = tryY_[k];
  }
  layout_.UnitLength *= shrink;
}

// Leaves turned about the node they hang on, their link keeping its length, where that clears
// circles, names and labels without a new crossing: a name often covers a short leaf link's own
// label, which no length of the other links mends. A leaf whose link is bent stays. Each leaf tried
// costs a pass over all items and links per turn: in a network so large that the count of work
// would stop after a few dozen leaves, none is turned (the few would not show, and the window
// would wait for them).
void TSpreadRun::TurnLeaves() {
  FollowLabels();
  degree_.assign(nodeItems_, 0);
  leafLink_.assign(nodeItems_, -1);
  for (int t = 0; t < static_cast<int>(links_.size()); ++t) {
    ++degree_[links_[t].a];
    ++degree_[links_[t].b];
    leafLink_[links_[t].a] = leafLink_[links_[t].b] = t;
  }
  bent_.assign(nodeItems_, false);
  for (const HelpPointLinkType& h : d_.HelpPointLinks) {
    if (h.Points.empty()) continue;
    for (const std::string* name : {&h.Taxon1, &h.Taxon2}) {
      const int i = layout_.FirstNode(*name) - 1;
      if (i >= 0 && itemOf_[i] >= 0) bent_[itemOf_[i]] = true;
    }
  }
  labelsAt_.assign(nodeItems_, {});
  for (std::size_t k = nodeItems_; k < items_.size(); ++k) {
    labelsAt_[itemOf_[items_[k].s]].push_back(static_cast<int>(k));
    labelsAt_[itemOf_[items_[k].e]].push_back(static_cast<int>(k));
  }
  const std::size_t perLeaf = (items_.size() + links_.size()) * (2 * kLeafTurns + 1);
  const std::size_t budget = perLeaf * kFewestLeaves > kMaxWork ? work_ : work_ + kMaxWork;
  for (int pass = 0; pass < kTurnPasses && work_ < budget; ++pass) {
    bool turned = false;
    for (int v = 0; v < nodeItems_ && work_ < budget; ++v) {
      if (degree_[v] != 1 || bent_[v]) continue;
      if (TurnLeaf(v, budget)) turned = true;
    }
    if (!turned) break;
  }
}

// Leaf v turned by up to kLeafTurns steps each way, to the place with the fewest overlaps that
// keeps it and its labels on the surface and its link from crossing more; whether it moved.
bool TSpreadRun::TurnLeaf(int v, std::size_t budget) {
  const int t = leafLink_[v], u = links_[t].a == v ? links_[t].b : links_[t].a;
  moved_.assign(1, v);
  moved_.insert(moved_.end(), labelsAt_[v].begin(), labelsAt_[v].end());
  const long long before = OverlapsOfMoved();
  if (before == 0) return false;
  const long long crossed = CrossingsOfLink(t);
  const double ox = items_[v].x, oy = items_[v].y;
  const double length = std::hypot(ox - items_[u].x, oy - items_[u].y), angle = std::atan2(oy - items_[u].y, ox - items_[u].x);
  double bestX = ox, bestY = oy;
  long long best = before < 0 ? std::numeric_limits<long long>::max() : before;
  for (int k = 1; k <= 2 * kLeafTurns && work_ < budget; ++k) {
    const double a = angle + (k % 2 == 1 ? 1 : -1) * ((k + 1) / 2) * kLeafTurnStep;
    items_[v].x = items_[u].x + length * std::cos(a);
    items_[v].y = items_[u].y + length * std::sin(a);
    for (const int m : labelsAt_[v]) Follow(items_[m]);
    const long long count = OverlapsOfMoved();
    if (count >= 0 && count < best && CrossingsOfLink(t) <= crossed) {
      best = count;
      bestX = items_[v].x;
      bestY = items_[v].y;
    }
  }
  items_[v].x = bestX;
  items_[v].y = bestY;
  for (const int m : labelsAt_[v]) Follow(items_[m]);
  return bestX != ox || bestY != oy;
}

// Overlaps of the moved items with the others, or -1 when one leaves the surface (a node within
// the margin).
long long TSpreadRun::OverlapsOfMoved() {
  const auto inside = [&](const TItem& x, double margin) {
    return x.x - x.left >= margin && x.x + x.right <= W_ - margin && x.y - x.top >= margin && x.y + x.bottom <= H_ - margin;
  };
  long long count = 0;
  for (const int m : moved_) {
    if (!inside(items_[m], m < nodeItems_ ? kMargin : 0)) return -1;
    work_ += items_.size();
    for (int o = 0; o < static_cast<int>(items_.size()); ++o)
      if (std::find(moved_.begin(), moved_.end(), o) == moved_.end() && Growth(items_[m], items_[o]) > 1) ++count;
  }
  return count;
}

// Crossings of link t with the other links, at the items' places.
long long TSpreadRun::CrossingsOfLink(int t) {
  const int a = links_[t].a, b = links_[t].b;
  const auto side = [&](int o, int p, int q) {
    return (items_[p].x - items_[o].x) * (items_[q].y - items_[o].y) - (items_[p].y - items_[o].y) * (items_[q].x - items_[o].x);
  };
  long long count = 0;
  work_ += links_.size();
  for (const TTerm& u : links_) {
    if (u.a == a || u.a == b || u.b == a || u.b == b) continue;
    const double d1 = side(u.a, u.b, a), d2 = side(u.a, u.b, b);
    const double d3 = side(a, b, u.a), d4 = side(a, b, u.b);
    if (CrossProperly(d1, d2, d3, d4)) ++count;
  }
  return count;
}

// Back to diagram coordinates; help points move with the two ends of their link, each in
// proportion to how far along the link it lies, and stay on the surface.
void TSpreadRun::WriteBack() {
  std::vector<double> moveX(n_, 0), moveY(n_, 0);
  for (int k = 0; k < nodeItems_; ++k) {
    const int i = items_[k].s;
    moveX[i] = items_[k].x - startX_[i];
    moveY[i] = items_[k].y - startY_[i];
    TaxonType& t = d_.Taxa[i];
    // On the surface, but the image may stand far from the diagram's centre (zoomed in during a
    // pause): what a drawing can hold bounds it.
    t.X = IntoDrawingReach(items_[k].x - dx_);
    t.Y = IntoDrawingReach(items_[k].y - dy_);
  }
  for (HelpPointLinkType& h : d_.HelpPointLinks) {
    const int a = layout_.FirstNode(h.Taxon1), b = layout_.FirstNode(h.Taxon2);
    const std::size_t count = h.Points.size();
    for (std::size_t k = 0; k < count; ++k) {
      HelpPoint& p = h.Points[k];
      const double t = static_cast<double>(k + 1) / static_cast<double>(count + 1);
      if (a != 0 && b != 0) {
        p.X += (1 - t) * moveX[a - 1] + t * moveX[b - 1];
        p.Y += (1 - t) * moveY[a - 1] + t * moveY[b - 1];
      }
      p.X = IntoDrawingReach(std::clamp(p.X + dx_, kMargin, W_ - kMargin) - dx_);
      p.Y = IntoDrawingReach(std::clamp(p.Y + dy_, kMargin, H_ - kMargin) - dy_);
    }
  }
}

// What is left on top of each other, the labels too crowded to be moved for included: whether
// anything overlaps, and how many pairs would with the drawing grown by the largest factor.
TSpreadRun::TResult TSpreadRun::CountLeft() {
  FollowLabels();
  TResult result;
  result.overlapping = OverlapsLeft(1, 1) > 0;
  result.work = work_;
  result.atMostGrowth = OverlapsLeft(kGrowths.back(), kFewOverlaps + 1);
  return result;
}

// Pairs that overlap with the drawing grown by `grow`, up to `most`. The nodes alone decide where
// they reach the count asked (a crowded network), and the labels need not be sorted in: counting
// them too could only find more, or give up, which answers alike.
std::size_t TSpreadRun::OverlapsLeft(double grow, std::size_t most) {
  if (CountOverlaps(items_, nodeItems_, grow, most, kMaxWork) >= most) return most;
  if (!crowdedIn_) {
    crowdedIn_ = true;
    for (TItem& x : crowdedLabels_) {
      Follow(x);
      items_.push_back(x);
    }
  }
  return CountOverlaps(items_, items_.size(), grow, most, kMaxWork);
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
  RebuildIndex();
  // The lookup of help points is rebuilt with the index.
  TSpreadRun run(*this, *impl_->drawLookup, finished, W, H);
  const TSpreadRun::TResult r = run.Run();
  return {r.overlapping, r.work, r.atMostGrowth};
}
