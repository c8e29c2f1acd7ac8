#include "LayoutQuality.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct TPoint {
  double x, y;
};

struct TSegment {
  TPoint a, b;
};

struct TRect {
  double left, top, right, bottom;
};

double Cross(TPoint o, TPoint p, TPoint q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); }

// Where two segments meet: a proper crossing, or lines lying on top of each other for more than
// half a pixel (touching at an end does not count). `at` gets a point of the meeting, which the
// grid uses to count a pair in one cell only.
bool SegmentsCross(const TSegment& s, const TSegment& t, TPoint* at = nullptr) {
  const double d1 = Cross(t.a, t.b, s.a), d2 = Cross(t.a, t.b, s.b);
  const double d3 = Cross(s.a, s.b, t.a), d4 = Cross(s.a, s.b, t.b);
  constexpr double eps = 1e-9;
  if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps))) {
    if (at) {
      const double u = d1 / (d1 - d2);
      *at = {s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y)};
    }
    return true;
  }
  // Collinear pieces that share more than a point.
  if (std::abs(d1) <= eps && std::abs(d2) <= eps) {
    const bool horizontal = std::abs(s.a.x - s.b.x) >= std::abs(s.a.y - s.b.y);
    const auto key = [horizontal](TPoint p) { return horizontal ? p.x : p.y; };
    const double lo = std::max(std::min(key(s.a), key(s.b)), std::min(key(t.a), key(t.b)));
    const double hi = std::min(std::max(key(s.a), key(s.b)), std::max(key(t.a), key(t.b)));
    if (hi - lo <= 0.5) return false;
    if (at) {
      // The middle of the shared piece, on s.
      const double mid = (lo + hi) / 2, from = key(s.a), to = key(s.b);
      const double u = to != from ? (mid - from) / (to - from) : 0;
      *at = {s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y)};
    }
    return true;
  }
  return false;
}

double DistanceToSegment(TPoint p, const TSegment& s) {
  const double vx = s.b.x - s.a.x, vy = s.b.y - s.a.y;
  const double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? ((p.x - s.a.x) * vx + (p.y - s.a.y) * vy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * vx), p.y - (s.a.y + t * vy));
}

bool RectsOverlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool CircleMeetsRect(TPoint c, double r, const TRect& b) {
  const double x = std::clamp(c.x, b.left, b.right), y = std::clamp(c.y, b.top, b.bottom);
  return std::hypot(c.x - x, c.y - y) < r;
}

bool RectInside(const TRect& b, int width, int height) {
  return b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height;
}

// A uniform grid over a box: every item is entered in the cells its bounding box covers. Items
// off the surface fall into the border cells.
class TGrid {
public:
  TGrid(const TRect& box, double cell) : box_(box), cell_(cell) {
    cols_ = std::max(1, static_cast<int>(std::ceil((box.right - box.left) / cell)));
    rows_ = std::max(1, static_cast<int>(std::ceil((box.bottom - box.top) / cell)));
    cells_.resize(static_cast<std::size_t>(cols_) * rows_);
  }
  int Col(double x) const { return std::clamp(static_cast<int>(std::floor((x - box_.left) / cell_)), 0, cols_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - box_.top) / cell_)), 0, rows_ - 1); }
  void Add(const TRect& r, int item) {
    for (int row = Row(r.top); row <= Row(r.bottom); ++row)
      for (int col = Col(r.left); col <= Col(r.right); ++col) cells_[Index(col, row)].push_back(item);
  }
  std::size_t Index(int col, int row) const { return static_cast<std::size_t>(row) * cols_ + col; }
  const std::vector<int>& Cell(std::size_t i) const { return cells_[i]; }
  std::size_t CellCount() const { return cells_.size(); }
  int Rows() const { return rows_; }
  double CellSide() const { return cell_; }
  double RowTop(int row) const { return box_.top + row * cell_; }
  // The cell a point lies in, for counting a pair once: in the cell of its meeting point.
  std::size_t CellOf(TPoint p) const { return Index(Col(p.x), Row(p.y)); }
  std::size_t Entries() const {
    std::size_t n = 0;
    for (const auto& c : cells_) n += c.size();
    return n;
  }

private:
  TRect box_;
  double cell_;
  int cols_ = 1, rows_ = 1;
  std::vector<std::vector<int>> cells_;
};

TRect Bounds(const TSegment& s) {
  return {std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
}

// What the overlap count looks at: a node circle, a node name or a mutation label.
struct TItem {
  enum Kind : std::uint8_t { Circle, Name, Label } kind;
  int owner;  // node (circles, names) or link (labels); a node's name and circle never count
  TRect box;  // for a circle its bounding box
  TPoint centre;
  double radius;
};

bool ItemsOverlap(const TItem& a, const TItem& b) {
  if (a.kind == TItem::Circle && b.kind == TItem::Circle)
    return std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y) < a.radius + b.radius;
  if (a.kind == TItem::Circle) return CircleMeetsRect(a.centre, a.radius, b.box);
  if (b.kind == TItem::Circle) return CircleMeetsRect(b.centre, b.radius, a.box);
  return RectsOverlap(a.box, b.box);
}

double CellSize(const TRect& box, std::size_t items, double smallest) {
  const double area = std::max(1.0, (box.right - box.left) * (box.bottom - box.top));
  return std::max(smallest, std::sqrt(area / std::max<std::size_t>(1, items)) * 2);
}

// Pair tests beyond which crossings and overlaps are estimated from a random sample of pairs.
constexpr std::size_t kExactCrossingWork = 10'000'000;
constexpr int kCrossingSamples = 4'000'000;

}  // namespace

TLayoutQuality MeasureLayout(const TNetwork_Diagramm& d, int width, int height, const TDrawOptions& o) {
  TLayoutQuality q;
  const double dx = d.ImageOffsetX(), dy = d.ImageOffsetY();
  const std::vector<bool> shown = ShownNodes(d, o);
  const int n = d.NodeCount();
  // The box of everything drawn, for `Used`.
  TRect drawn{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
              -std::numeric_limits<double>::max()};
  const auto widen = [&drawn](const TRect& r) {
    drawn.left = std::min(drawn.left, r.left);
    drawn.top = std::min(drawn.top, r.top);
    drawn.right = std::max(drawn.right, r.right);
    drawn.bottom = std::max(drawn.bottom, r.bottom);
  };

  // Circles, names and labels on the surface.
  std::vector<TItem> items;
  std::vector<TPoint> centre(n);
  std::vector<double> radius(n, 0);
  for (int i = 0; i < n; ++i) {
    if (!shown[i]) continue;
    const TaxonType& t = d.Taxa[i];
    centre[i] = {t.X + dx, t.Y + dy};
    radius[i] = NodeRadius(t, o);
    const TNameBox& b = t.NameBox;
    if (radius[i] > 0) {
      const TRect box{centre[i].x - radius[i], centre[i].y - radius[i], centre[i].x + radius[i], centre[i].y + radius[i]};
      items.push_back({TItem::Circle, i, box, centre[i], radius[i]});
      if (!RectInside(box, width, height)) ++q.Outside;
      widen(box);
    }
    if (o.ShowNodeNames && b.Right > b.Left) {
      const TRect box{b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy};
      items.push_back({TItem::Name, i, box, {}, 0});
      if (!RectInside(box, width, height)) ++q.Outside;
      q.TextPx = std::max(q.TextPx, b.Bottom - b.Top);
      widen(box);
    }
  }

  // The drawn links as polylines on the surface, their labels, and pixels per mutation.
  const TLinkLookup lookup(d);
  std::vector<TSegment> segments;
  std::vector<int> segmentLink;  // index into `links`
  std::vector<const LinkType*> links;
  double shortest = std::numeric_limits<double>::max(), longest = 0;
  for (const LinkType& l : d.Links) {
    if (!IsLinkDrawn(l, o)) continue;
    const std::vector<HelpPoint> path = LinkPath(d, l, lookup);
    if (path.size() < 2) continue;
    const int index = static_cast<int>(links.size());
    links.push_back(&l);
    bool inside = true;
    double length = 0;
    for (std::size_t s = 0; s < path.size(); ++s) {
      const TPoint p{path[s].X + dx, path[s].Y + dy};
      inside = inside && p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height;
      if (s == 0) continue;
      const TSegment seg{{path[s - 1].X + dx, path[s - 1].Y + dy}, p};
      length += std::hypot(seg.b.x - seg.a.x, seg.b.y - seg.a.y);
      segments.push_back(seg);
      segmentLink.push_back(index);
      widen(Bounds(seg));
    }
    if (!inside) ++q.Outside;
    if (l.MutationCount() > 0) {
      const double perMutation = length / l.MutationCount();
      shortest = std::min(shortest, perMutation);
      longest = std::max(longest, perMutation);
    }
    if (o.ShowCharacters)
      for (const MutationType& m : l.Mutations) {
        const TNameBox& b = m.NameBox;
        if (b.Right <= b.Left) continue;
        const TRect box{b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy};
        items.push_back({TItem::Label, index, box, {}, 0});
        if (!RectInside(box, width, height)) ++q.Outside;
        widen(box);
      }
  }
  if (longest > 0) q.LengthSpread = shortest > 0 ? longest / shortest : std::numeric_limits<double>::infinity();
  if (drawn.right >= drawn.left && width > 0 && height > 0)
    q.Used = std::min((drawn.right - drawn.left) / width, (drawn.bottom - drawn.top) / height);

  const TRect surface{std::min(0.0, drawn.left), std::min(0.0, drawn.top), std::max<double>(width, drawn.right),
                      std::max<double>(height, drawn.bottom)};

  // Overlapping pairs, each counted in the cell that holds the top left corner of the two boxes'
  // common part. A drawing too dense to test every pair of a cell gets the counts estimated from
  // a fixed random sample of the pairs within cells.
  {
    TGrid grid(surface, CellSize(surface, items.size(), 8));
    for (int k = 0; k < static_cast<int>(items.size()); ++k) grid.Add(items[k].box, k);
    // 0: no overlap counted for this pair in cell c; 1: an overlap; 2: one with a label.
    const auto counts = [&](std::size_t c, int i, int j) {
      const TItem &a = items[i], &b = items[j];
      if (a.kind != TItem::Label && b.kind != TItem::Label && a.owner == b.owner) return 0;
      if (!RectsOverlap(a.box, b.box)) return 0;
      if (grid.CellOf({std::max(a.box.left, b.box.left), std::max(a.box.top, b.box.top)}) != c) return 0;
      if (!ItemsOverlap(a, b)) return 0;
      return a.kind == TItem::Label || b.kind == TItem::Label ? 2 : 1;
    };
    std::vector<double> pairsUpTo(grid.CellCount() + 1, 0);  // pairs in the cells before c
    for (std::size_t c = 0; c < grid.CellCount(); ++c) {
      const double k = static_cast<double>(grid.Cell(c).size());
      pairsUpTo[c + 1] = pairsUpTo[c] + k * (k - 1) / 2;
    }
    const double work = pairsUpTo.back();
    if (work <= static_cast<double>(kExactCrossingWork)) {
      for (std::size_t c = 0; c < grid.CellCount(); ++c) {
        const std::vector<int>& cell = grid.Cell(c);
        for (std::size_t p = 0; p < cell.size(); ++p)
          for (std::size_t r = p + 1; r < cell.size(); ++r) {
            const int found = counts(c, cell[p], cell[r]);
            q.Overlaps += found != 0;
            q.LabelOverlaps += found == 2;
          }
      }
    } else {
      q.OverlapsEstimated = true;
      std::mt19937_64 rng(2);
      std::uniform_real_distribution<double> at(0, work);
      long long overlaps = 0, labels = 0;
      for (int k = 0; k < kCrossingSamples; ++k) {
        const double u = at(rng);
        const std::size_t c = static_cast<std::size_t>(std::upper_bound(pairsUpTo.begin(), pairsUpTo.end(), u) - pairsUpTo.begin()) - 1;
        const std::vector<int>& cell = grid.Cell(std::min(c, grid.CellCount() - 1));
        if (cell.size() < 2) continue;
        std::uniform_int_distribution<std::size_t> pick(0, cell.size() - 1);
        const std::size_t p = pick(rng), r = pick(rng);
        if (p == r) {
          --k;  // not a pair: drawn again
          continue;
        }
        const int found = counts(c, cell[p], cell[r]);
        overlaps += found != 0;
        labels += found == 2;
      }
      q.Overlaps = std::llround(work * static_cast<double>(overlaps) / kCrossingSamples);
      q.LabelOverlaps = std::llround(work * static_cast<double>(labels) / kCrossingSamples);
    }
  }

  const auto sharesEnd = [](const LinkType& a, const LinkType& b) {
    return a.Taxon1 == b.Taxon1 || a.Taxon1 == b.Taxon2 || a.Taxon2 == b.Taxon1 || a.Taxon2 == b.Taxon2;
  };
  // Crossing links: a pair of links counts once, in the cell of the first meeting point of their
  // segments found there. The pairs of one link's segments with another's are few (bends), so a
  // pair is checked against the segments it has already been counted with.
  {
    TGrid grid(surface, CellSize(surface, segments.size(), 8));
    for (int s = 0; s < static_cast<int>(segments.size()); ++s) grid.Add(Bounds(segments[s]), s);
    std::size_t work = 0;
    for (std::size_t c = 0; c < grid.CellCount(); ++c) work += grid.Cell(c).size() * grid.Cell(c).size() / 2;
    if (work <= kExactCrossingWork) {
      // Two straight links meet at one point at most, so only pairs with a bent link can be found
      // in more than one cell: those are collected as (smaller, larger) link index.
      std::vector<int> segmentCount(links.size(), 0);
      for (int l : segmentLink) ++segmentCount[l];
      std::vector<std::pair<int, int>> counted;
      for (std::size_t c = 0; c < grid.CellCount(); ++c) {
        const std::vector<int>& cell = grid.Cell(c);
        for (std::size_t p = 0; p < cell.size(); ++p)
          for (std::size_t r = p + 1; r < cell.size(); ++r) {
            const int la = segmentLink[cell[p]], lb = segmentLink[cell[r]];
            if (la == lb || sharesEnd(*links[la], *links[lb])) continue;
            TPoint at{};
            if (!SegmentsCross(segments[cell[p]], segments[cell[r]], &at) || grid.CellOf(at) != c) continue;
            if (segmentCount[la] == 1 && segmentCount[lb] == 1) ++q.Crossings;
            else counted.push_back({std::min(la, lb), std::max(la, lb)});
          }
      }
      std::sort(counted.begin(), counted.end());
      q.Crossings += static_cast<long long>(std::unique(counted.begin(), counted.end()) - counted.begin());
    } else {
      // Too dense to test every pair: the share of crossing pairs in a fixed random sample.
      q.CrossingsEstimated = true;
      std::vector<std::vector<int>> segmentsOf(links.size());
      for (int s = 0; s < static_cast<int>(segments.size()); ++s) segmentsOf[segmentLink[s]].push_back(s);
      std::mt19937_64 rng(1);
      std::uniform_int_distribution<int> pick(0, static_cast<int>(links.size()) - 1);
      long long hits = 0;
      for (int k = 0; k < kCrossingSamples; ++k) {
        const int a = pick(rng), b = pick(rng);
        if (a == b || sharesEnd(*links[a], *links[b])) continue;
        bool cross = false;
        for (int s : segmentsOf[a])
          for (int t : segmentsOf[b]) cross = cross || SegmentsCross(segments[s], segments[t]);
        hits += cross;
      }
      const double pairs = static_cast<double>(links.size()) * (links.size() - 1) / 2;
      q.Crossings = std::llround(pairs * static_cast<double>(hits) / kCrossingSamples);
    }
  }

  // Links through circles they do not end at: a (link, node) pair counts once.
  {
    std::vector<TItem> circles;
    for (const TItem& item : items)
      if (item.kind == TItem::Circle) circles.push_back(item);
    TGrid grid(surface, CellSize(surface, circles.size(), 8));
    for (int k = 0; k < static_cast<int>(circles.size()); ++k) grid.Add(circles[k].box, k);
    std::vector<int> lastLink(circles.size(), -1);
    // Names as numbers, so that whether a link ends at a circle's node is a comparison of two
    // numbers (a dense network has a link near a circle a billion times).
    std::unordered_map<std::string_view, int> nameIds;
    const auto idOf = [&nameIds](const std::string& name) {
      return nameIds.try_emplace(name, static_cast<int>(nameIds.size())).first->second;
    };
    std::vector<int> circleName(circles.size());
    for (std::size_t k = 0; k < circles.size(); ++k) circleName[k] = idOf(d.Taxa[circles[k].owner].Name);
    std::vector<std::pair<int, int>> linkNames(links.size());
    for (std::size_t l = 0; l < links.size(); ++l) linkNames[l] = {idOf(links[l]->Taxon1), idOf(links[l]->Taxon2)};
    // A circle the segment runs through has its centre within `reach` of it; the cells visited
    // are those near the segment itself, row by row, not all of its bounding box (a long
    // diagonal link of a large network covers most of the grid's cells with its box).
    double reach = 1;
    for (const TItem& c : circles) reach = std::max(reach, c.radius + 1);
    const double cell = grid.CellSide();
    for (std::size_t s = 0; s < segments.size(); ++s) {
      const TSegment& seg = segments[s];
      const int link = segmentLink[s];
      const TRect b = Bounds(seg);
      const int lastRow = grid.Row(b.bottom + reach);
      for (int row = grid.Row(b.top - reach); row <= lastRow; ++row) {
        // The rows' band widened by the reach; the border rows hold what lies beyond the box.
        const double top = row == 0 ? -std::numeric_limits<double>::max() : grid.RowTop(row) - reach;
        const double bottom = row == grid.Rows() - 1 ? std::numeric_limits<double>::max() : grid.RowTop(row) + cell + reach;
        double from = b.left, to = b.right;
        if (seg.a.y != seg.b.y) {
          // Where the segment's line lies within the band, clipped to the segment.
          const double ua = std::clamp((top - seg.a.y) / (seg.b.y - seg.a.y), 0.0, 1.0);
          const double ub = std::clamp((bottom - seg.a.y) / (seg.b.y - seg.a.y), 0.0, 1.0);
          const double xa = seg.a.x + ua * (seg.b.x - seg.a.x), xb = seg.a.x + ub * (seg.b.x - seg.a.x);
          from = std::min(xa, xb);
          to = std::max(xa, xb);
        }
        const int lastCol = grid.Col(to + reach);
        for (int col = grid.Col(from - reach); col <= lastCol; ++col)
          for (int k : grid.Cell(grid.Index(col, row))) {
            if (lastLink[k] == link) continue;
            const TItem& c = circles[k];
            if (c.box.right + 1 < b.left || c.box.left - 1 > b.right || c.box.bottom + 1 < b.top || c.box.top - 1 > b.bottom)
              continue;
            if (DistanceToSegment(c.centre, seg) >= c.radius + 1) continue;
            if (circleName[k] == linkNames[link].first || circleName[k] == linkNames[link].second) continue;
            {
              lastLink[k] = link;
              ++q.Grazes;
            }
          }
      }
    }
  }
  return q;
}
