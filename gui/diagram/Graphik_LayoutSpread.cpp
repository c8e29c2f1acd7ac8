// The last step of a layout: the placed network is made readable with the sizes the finished
// drawing gives its nodes, names and mutation labels. The layout works with small circles and no
// texts, so large (frequent) nodes, names and labels end up on top of each other, and the fit of
// the first layout may leave nodes off the surface or crowd them into one part of it.
//
// The step scales the network by one factor for both axes (so a link's length stays proportional
// to its mutations), turned so that it fills as much of the surface as it can, within the 20-pixel
// margin of the layout's fit. Then it moves nodes apart, as little as it can, until no circle,
// name or label covers another, keeping every node and name on the surface. A label moves with the
// two ends of its link; a label over its own link's end or another label of its link lengthens
// the link.

#include "Graphik_LayoutInternal.h"
#include "Graphik_Programm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

constexpr double kMargin = 20;  // pixels kept free along the surface's edges
constexpr double kGap = 2;      // pixels kept between two circles or texts
constexpr int kMaxRounds = 2000;
constexpr double kPushShare = 0.5;  // of the overlap cleared by one push
// Pairs looked at in all rounds together (with the rounds' sorting): a dense network gives up
// before the window stalls long (about a second), and by a count rather than a clock, so a run
// gives the same picture on any machine.
constexpr std::size_t kMaxPairs = 40'000'000;
constexpr double kMostTextShare = 0.3;  // of the surface, for circles, names and labels together
constexpr int kTurnSteps = 36;  // turns tried: every 5 degrees of a half turn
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

// Moves `value` into [lo, hi]; into its middle when the range is empty.
double Clamp(double value, double lo, double hi) { return lo <= hi ? std::clamp(value, lo, hi) : (lo + hi) / 2; }

}  // namespace

void TGraphik_Programm::SpreadForDrawing(const TDrawOptions& finished) {
  TDrawNetwork_Diagramm& d = diagram_;
  const int n = d.NodeCount();
  if (n == 0 || d.LinkCount() == 0) return;
  const int W = Width(), H = Height();
  RebuildIndex();

  // The names' and labels' boxes as the finished drawing lays them out; drawn on a surface of no
  // size, which measures every text and paints none.
  {
    QImage scratch(1, 1, QImage::Format_RGB32);
    TQtCanvas canvas(scratch);
    DrawDiagram(d, canvas, 0, 0, finished);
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
  if (nodeItems == 0) return;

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
  if (finished.ShowCharacters) {
    const TLinkLookup lookup(d);
    for (const LinkType& l : d.Links) {
      if (!IsLinkDrawn(l, finished) || l.Mutations.empty()) continue;
      const std::vector<HelpPoint> path = LinkPath(d, l, lookup);
      if (path.size() < 2) continue;
      // The path runs from one end node to the other; which one is in front as LinkPath chose.
      const int n1 = FirstNode(l.Taxon1) - 1, n2 = FirstNode(l.Taxon2) - 1;
      const bool forward = path.front().X == d.Taxa[n1].X && path.front().Y == d.Taxa[n1].Y;
      const int front = forward ? n1 : n2, back = forward ? n2 : n1;
      if (itemOf[front] < 0 || itemOf[back] < 0) continue;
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
        items.push_back(x);
      }
    }
  }
  // Labels that would cover much of the surface have no room however the nodes move: pushing
  // the nodes apart for them only drives the network into the corners. They are drawn where
  // they fall.
  double textArea = 0;
  for (const TItem& x : items) textArea += (x.left + x.right) * (x.top + x.bottom);
  if (textArea > kMostTextShare * W * H) items.resize(nodeItems);
  std::vector<double> startX(n, 0), startY(n, 0);
  for (int k = 0; k < nodeItems; ++k) {
    startX[items[k].s] = items[k].x;
    startY[items[k].s] = items[k].y;
  }

  // Overlap removal: every overlapping pair is pushed apart along the line through its centres
  // (which keeps the arrangement better than pushes along the axes), by half of what clears it on
  // one axis: pairs pushed all the way at once overshoot where several meet, which moved nodes
  // across links (dolphin: 17 crossings against 6, danes 528 against 249). The push moves the
  // nodes the two items hang on, as little as possible in sum; then every node is kept on the
  // surface. A sweep over the items sorted by their left edge finds the pairs.
  const auto keepOnSurface = [&](TItem& x) {
    x.x = Clamp(x.x, kMargin + x.left, W - kMargin - x.right);
    x.y = Clamp(x.y, kMargin + x.top, H - kMargin - x.bottom);
  };
  const auto follow = [&](TItem& x) {
    if (x.e < 0) return;
    const TItem &s = items[itemOf[x.s]], &e = items[itemOf[x.e]];
    x.x = x.offX + (1 - x.w) * s.x + x.w * e.x;
    x.y = x.offY + (1 - x.w) * s.y + x.w * e.y;
  };
  // The nodes an item hangs on with their weights.
  const auto weights = [&](const TItem& x) {
    std::array<std::pair<int, double>, 2> w{{{x.s, 1.0}, {-1, 0.0}}};
    if (x.e >= 0) w = {{{x.s, 1 - x.w}, {x.e, x.w}}};
    return w;
  };
  for (int k = 0; k < nodeItems; ++k) keepOnSurface(items[k]);
  std::vector<int> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::size_t pairs = 0;
  for (int round = 0; round < kMaxRounds && pairs < kMaxPairs; ++round) {
    for (std::size_t k = nodeItems; k < items.size(); ++k) follow(items[k]);
    pairs += items.size() * 16;  // the sort and the labels' moves count as much as that many pairs
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const double la = items[a].x - items[a].left, lb = items[b].x - items[b].left;
      return la != lb ? la < lb : a < b;
    });
    bool moved = false;
    for (std::size_t p = 0; p < order.size() && pairs < kMaxPairs; ++p) {
      const TItem& a = items[order[p]];
      for (std::size_t q = p + 1; q < order.size(); ++q) {
        const TItem& b = items[order[q]];
        if (b.x - b.left >= a.x + a.right) break;
        ++pairs;
        const double ox = std::min(a.x + a.right, b.x + b.right) - std::max(a.x - a.left, b.x - b.left);
        const double oy = std::min(a.y + a.bottom, b.y + b.bottom) - std::max(a.y - a.top, b.y - b.top);
        if (ox <= 0 || oy <= 0) continue;
        // How the distance b - a changes when the nodes move: sum over nodes of g * move.
        std::array<std::pair<int, double>, 4> g{};
        int gn = 0;
        const auto add = [&](int node, double weight) {
          if (node < 0 || weight == 0) return;
          for (int k = 0; k < gn; ++k)
            if (g[k].first == node) {
              g[k].second += weight;
              return;
            }
          g[gn++] = {node, weight};
        };
        for (const auto& [node, weight] : weights(a)) add(node, -weight);
        for (const auto& [node, weight] : weights(b)) add(node, weight);
        double norm = 0;
        for (int k = 0; k < gn; ++k) norm += g[k].second * g[k].second;
        if (norm < 1e-9) continue;  // the two move together: nothing separates them
        double ux = b.x - a.x, uy = b.y - a.y;
        double len = std::hypot(ux, uy);
        if (len < 1e-6) {
          // On top of each other: apart along the axis that needs less, in index order.
          if (ox <= oy) {
            ux = 1;
            uy = 0;
          } else {
            ux = 0;
            uy = 1;
          }
          len = 1;
        }
        ux /= len;
        uy /= len;
        const double sx = std::abs(ux) > 1e-9 ? ox / std::abs(ux) : std::numeric_limits<double>::max();
        const double sy = std::abs(uy) > 1e-9 ? oy / std::abs(uy) : std::numeric_limits<double>::max();
        const double push = kPushShare * std::min(sx, sy) + 0.02;
        moved = true;
        for (int k = 0; k < gn; ++k) {
          TItem& node = items[itemOf[g[k].first]];
          const double share = g[k].second / norm * push;
          node.x += ux * share;
          node.y += uy * share;
        }
        // Labels follow their nodes before the next pair looks at them.
        if (a.e >= 0) follow(items[order[p]]);
        if (b.e >= 0) follow(items[order[q]]);
      }
    }
    for (int k = 0; k < nodeItems; ++k) keepOnSurface(items[k]);
    if (!moved) break;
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
}
