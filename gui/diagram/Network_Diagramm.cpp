/*
 * Implements the diagram model's operations on its nodes (Taxa), links and help points: zooming
 * about a point, pulling coordinates back within kDrawingReach, marking links and their end nodes
 * active from Steiner sets, hit testing, colour schemes and style setters. The style setters all
 * go through ForLinks, ForNodes or ForMutations, which decide between one numbered item and whole
 * groups. Node, link and mutation numbers in the public methods are 1-based. TDrawNetwork_Diagramm
 * keeps LinkSides as shared state: SplitNetworkAtLink fills it, and RotateLinkSide reads it, so a
 * split at the same link must come before any turn.
 */
#include "Network_Diagramm.h"

#include "Dialogs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>


// A node counts as a median vector when its name starts with "mv"; HitTest and ForNodes use this
// to tell medians from taxa.
bool IsMedianName(const std::string& name) { return name.starts_with("mv"); }

// Splits at the first `ch` only, dropping it: "a:b:c" at ':' gives "a" and "b:c"; without `ch` the
// whole text and an empty second part.
TSplit SplitAtChar(const std::string& text, char ch) {
  const std::size_t p = text.find(ch);
  if (p == std::string::npos) return {text, {}};
  return {text.substr(0, p), text.substr(p + 1)};
}

// Assigns a default-constructed diagram, so every member returns to its initial value, including
// styles and centres.
void TNetwork_Diagramm::ClearDiagram() { *this = TNetwork_Diagramm(); }

// Zooms about the middle of a width x height view, e.g. 800 x 600 zooms about (400, 300).
void TNetwork_Diagramm::ZoomDiagram(int width, int height, double factor) {
  ZoomDiagramAbout(width / 2.0, height / 2.0, factor);
}

// The box of active node centres, seeded by the first active node; an empty optional when no node
// is active.
std::optional<TNodeBox> TNetwork_Diagramm::ActiveNodeBox() const {
  std::optional<TNodeBox> box;
  for (const TaxonType& t : Taxa) {
    if (!t.Active) continue;
    if (!box) {
      box = TNodeBox{t.X, t.Y, t.X, t.Y};
      continue;
    }
    box->MinX = std::min(box->MinX, t.X);
    box->MaxX = std::max(box->MaxX, t.X);
    box->MinY = std::min(box->MinY, t.Y);
    box->MaxY = std::max(box->MaxY, t.Y);
  }
  return box;
}

namespace {

// Factors within 0.01 of 1 count as no zoom (1.005 changes nothing), and ZoomStaysInReach uses the
// same test, so both agree.
bool ZoomChangesNothing(double factor) { return std::fabs(factor - 1) <= 0.01; }
// `v` scaled by `factor` about `about`.
double Zoomed(double v, double about, double factor) { return about + factor * (v - about); }

}  // namespace

// Nodes and help points scale about DiagramCenter while ImageCenter scales about (x, y); a point
// is drawn at its position plus ImageCenter minus DiagramCenter, so the point under (x, y) stays
// put. Example: factor 2, a node 10 right of DiagramCenter moves to 20 right of it.
void TNetwork_Diagramm::ZoomDiagramAbout(double x, double y, double factor) {
  if (ZoomChangesNothing(factor)) return;
  const double cx = DiagramCenter.X, cy = DiagramCenter.Y;
  for (TaxonType& t : Taxa) {
    t.X = Zoomed(t.X, cx, factor);
    t.Y = Zoomed(t.Y, cy, factor);
  }
  for (HelpPointLinkType& h : HelpPointLinks)
    for (HelpPoint& p : h.Points) {
      p.X = Zoomed(p.X, cx, factor);
      p.Y = Zoomed(p.Y, cy, factor);
    }
  ImageCenter.X = RoundEven(Zoomed(ImageCenter.X, x, factor));
  ImageCenter.Y = RoundEven(Zoomed(ImageCenter.Y, y, factor));
}

// Repeats the arithmetic of ZoomDiagramAbout without changing anything, so a caller can refuse a
// zoom that would carry any coordinate or either centre beyond kDrawingReach.
bool TNetwork_Diagramm::ZoomStaysInReach(double x, double y, double factor) const {
  if (ZoomChangesNothing(factor)) return true;
  const auto within = [](double v) { return std::fabs(v) <= kDrawingReach; };
  const double cx = DiagramCenter.X, cy = DiagramCenter.Y;
  for (const TaxonType& t : Taxa)
    if (!within(Zoomed(t.X, cx, factor)) || !within(Zoomed(t.Y, cy, factor))) return false;
  for (const HelpPointLinkType& h : HelpPointLinks)
    for (const HelpPoint& p : h.Points)
      if (!within(Zoomed(p.X, cx, factor)) || !within(Zoomed(p.Y, cy, factor))) return false;
  return within(std::nearbyint(Zoomed(ImageCenter.X, x, factor))) &&
         within(std::nearbyint(Zoomed(ImageCenter.Y, y, factor)));
}

// NaN becomes 0; any other value, infinities included, is clamped to plus or minus kDrawingReach.
double IntoDrawingReach(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -double{kDrawingReach}, double{kDrawingReach});
}

// True only when every node, every help point and both centres lie within reach.
bool TNetwork_Diagramm::InReach() const {
  for (const TaxonType& t : Taxa)
    if (!InDrawingReach(t.X) || !InDrawingReach(t.Y)) return false;
  for (const HelpPointLinkType& h : HelpPointLinks)
    for (const HelpPoint& p : h.Points)
      if (!InDrawingReach(p.X) || !InDrawingReach(p.Y)) return false;
  for (const TIntPoint& c : {DiagramCenter, ImageCenter})
    if (!InDrawingReach(c.X) || !InDrawingReach(c.Y)) return false;
  return true;
}

// Nothing happens, and no factor is returned, while everything is in reach. Otherwise every point
// is moved to where it is drawn, scaled so that the farthest drawn coordinate lands on
// kDrawingReach, and both centres are set to the scaled middle of the drawn points. Example:
// farthest 3 x kDrawingReach gives factor 1/3. The factor used is returned.
std::optional<double> TNetwork_Diagramm::BringIntoReach() {
  if (InReach()) return std::nullopt;
  // Where each point is drawn: the centres' offset taken in doubles, as it may pass an int.
  const double offX = static_cast<double>(ImageCenter.X) - DiagramCenter.X;
  const double offY = static_cast<double>(ImageCenter.Y) - DiagramCenter.Y;
  std::optional<TNodeBox> drawn;
  double farthest = 0;
  const auto take = [&](double x, double y) {
    farthest = std::max({farthest, std::fabs(x), std::fabs(y)});
    if (!drawn) drawn = TNodeBox{x, y, x, y};
    drawn->MinX = std::min(drawn->MinX, x);
    drawn->MaxX = std::max(drawn->MaxX, x);
    drawn->MinY = std::min(drawn->MinY, y);
    drawn->MaxY = std::max(drawn->MaxY, y);
  };
  for (const TaxonType& t : Taxa) take(t.X + offX, t.Y + offY);
  for (const HelpPointLinkType& h : HelpPointLinks)
    for (const HelpPoint& p : h.Points) take(p.X + offX, p.Y + offY);
  // Factor 1 when all points fit and only a centre was out of reach; the points are then just
  // shifted by the offset and clamped.
  const double factor = farthest > kDrawingReach ? kDrawingReach / farthest : 1.0;
  // Drawn at offset 0: a position is where it is drawn, zoomed about the image's corner.
  const auto place = [&](double& x, double& y) {
    x = IntoDrawingReach(factor * (x + offX));
    y = IntoDrawingReach(factor * (y + offY));
  };
  for (TaxonType& t : Taxa) place(t.X, t.Y);
  for (HelpPointLinkType& h : HelpPointLinks)
    for (HelpPoint& p : h.Points) place(p.X, p.Y);
  // Without nodes or help points the default TNodeBox gives the middle.
  const TNodeBox box = drawn.value_or(TNodeBox{});
  const TIntPoint middle{RoundEven(IntoDrawingReach(factor * (box.MinX + box.MaxX) / 2)),
                         RoundEven(IntoDrawingReach(factor * (box.MinY + box.MaxY) / 2))};
  // Equal centres make the offset zero, so positions are now drawn exactly where they are stored.
  DiagramCenter = ImageCenter = middle;
  return factor;
}

// Indexes only the nodes added since the last call; try_emplace keeps the first index of a
// repeated name, so Find agrees with FindNode's linear search.
void TNodeIndex::Extend(const TNetwork_Diagramm& d) {
  for (; taken_ < d.Taxa.size(); ++taken_) first_.try_emplace(d.Taxa[taken_].Name, static_cast<int>(taken_));
}

// The 0-based index of the first node with `name`, or -1.
int TNodeIndex::Find(const std::string& name) const {
  const auto it = first_.find(name);
  return it == first_.end() ? -1 : it->second;
}

// Clears the Active flag of every node and link, then sets it for each listed link and the nodes
// its end names find. Numbers outside 1..LinkCount are skipped, and an end name that names no node
// activates nothing.
void TNetwork_Diagramm::MarkLinks(const SubTree& links) {
  const TNodeIndex nodes(*this);
  for (TaxonType& t : Taxa) t.Active = false;
  for (LinkType& l : Links) l.Active = false;
  for (std::int32_t k : links) {
    if (k < 1 || k > LinkCount()) continue;
    LinkType& link = Links[k - 1];
    link.Active = true;
    for (const std::string* end : {&link.Taxon1, &link.Taxon2}) {
      const int n = nodes.Find(*end);
      if (n >= 0) Taxa[n].Active = true;
    }
  }
}

// An empty SteinerNetwork leaves all Active flags as they were instead of clearing them.
void TNetwork_Diagramm::MarkSteinerNetwork() {
  if (!SteinerNetwork.empty()) MarkLinks(SteinerNetwork);
}

// `t` is 1-based; a number out of range or an empty tree changes nothing.
void TNetwork_Diagramm::MarkSteinerTree(int t) {
  if (t < 1 || t > SteinerTreeCount() || SteinerTrees[t - 1].empty()) return;
  MarkLinks(SteinerTrees[t - 1]);
}

// Removes link numbers outside 1..LinkCount from the network and from every tree, keeping the
// order of the rest.
void TNetwork_Diagramm::DropInvalidSteinerLinks() {
  const auto outside = [this](std::int32_t k) { return k < 1 || k > LinkCount(); };
  std::erase_if(SteinerNetwork, outside);
  for (SubTree& tree : SteinerTrees) std::erase_if(tree, outside);
}

// Returns the original indices, ascending, of the pairs removed because either name finds no node;
// kept pairs keep their order.
std::vector<std::size_t> TNetwork_Diagramm::DropPairsNamingNoNode() {
  const TNodeIndex nodes(*this);
  std::vector<std::size_t> dropped;
  std::vector<EquiTaxonType> kept;
  for (std::size_t i = 0; i < EquivalentTaxa.size(); ++i) {
    const EquiTaxonType& e = EquivalentTaxa[i];
    if (nodes.Find(e.Taxon1) < 0 || nodes.Find(e.Taxon2) < 0) dropped.push_back(i);
    else kept.push_back(e);
  }
  EquivalentTaxa = std::move(kept);
  return dropped;
}

int TNetwork_Diagramm::FindNode(const std::string& name) const {
  for (int i = 0; i < NodeCount(); ++i)
    if (Taxa[i].Name == name) return i;
  return -1;
}

// The node's label, or the name itself when no node has that name.
std::string TNetwork_Diagramm::LookupNodeLabel(const std::string& name) const {
  const int n = FindNode(name);
  return n >= 0 ? Taxa[n].Label : name;
}

// `node` is 1-based; false for any number out of range.
bool TNetwork_Diagramm::HasSinglePie(int node) const {
  return node >= 1 && node <= NodeCount() && Taxa[node - 1].Pies.size() == 1;
}

// Coordinates are surface pixels, so positions are shifted by the image offset. Nodes are tested
// before links and the first match wins: a node hits within 6 pixels of its centre on both axes,
// then its name box when `labels` is set. Returned numbers are 1-based, and no hit gives the
// default result.
THitResult TNetwork_Diagramm::HitTest(double px, double py, bool mutations, bool labels,
                                      bool medians, bool onlyTorso) const {
  const double dx = ImageOffsetX(), dy = ImageOffsetY();
  // With `onlyTorso`, only nodes that end at least one torso link can be hit.
  std::set<std::string> torsoEnds;
  if (onlyTorso)
    for (const LinkType& l : Links)
      if (l.InTorso) torsoEnds.insert({l.Taxon1, l.Taxon2});

  for (int i = 0; i < NodeCount(); ++i) {
    const TaxonType& t = Taxa[i];
    if (!t.Active || (onlyTorso && !torsoEnds.contains(t.Name))) continue;
    if (!medians && IsMedianName(t.Name)) continue;
    if (std::fabs(dx + t.X - px) < 6 && std::fabs(dy + t.Y - py) < 6) return {THitKind::Node, i + 1, 0};
    if (labels && px >= dx + t.NameBox.Left && px <= dx + t.NameBox.Right &&
        py >= dy + t.NameBox.Top && py <= dy + t.NameBox.Bottom)
      return {THitKind::NodeLabel, i + 1, 0};
  }

  const TNodeIndex nodes(*this);
  for (int k = 0; k < LinkCount(); ++k) {
    const LinkType& l = Links[k];
    if ((onlyTorso && !l.InTorso) || !l.Active) continue;
    if (mutations)
      for (int j = 0; j < l.MutationCount(); ++j) {
        const TNameBox& b = l.Mutations[j].NameBox;
        if (px >= dx + b.Left && px <= dx + b.Right && py >= dy + b.Top && py <= dy + b.Bottom)
          return {THitKind::Mutation, k + 1, j + 1};
      }
    const int n1 = nodes.Find(l.Taxon1), n2 = nodes.Find(l.Taxon2);
    if (n1 < 0 || n2 < 0) continue;
    const double x1 = Taxa[n1].X, y1 = Taxa[n1].Y, x2 = Taxa[n2].X, y2 = Taxa[n2].Y;
    // Links spanning more than 7 pixels across are tested on the line's y at px, steeper ones on
    // its x at py, both within 5 pixels, using node centres and not help points. Example with zero
    // offset: ends (0,0) and (100,50), px 40 gives y 20, so py between 15 and 25 hits.
    if (std::fabs(x1 - x2) > 7) {
      if (px > std::min(x1, x2) + dx && px < std::max(x1, x2) + dx) {
        const double y = dy + y1 + (px - dx - x1) * (y2 - y1) / (x2 - x1);
        if (std::fabs(py - y) < 5) return {THitKind::Link, k + 1, 0};
      }
    } else if (py > std::min(y1, y2) + dy && py < std::max(y1, y2) + dy) {
      const double x = dx + x1 + (py - dy - y1) * (x2 - x1) / (y2 - y1);
      if (std::fabs(px - x) < 5) return {THitKind::Link, k + 1, 0};
    }
  }
  return {};
}

// Builds one scheme per Info entry of the first node. Its labels are the distinct non-empty values
// in node order, each yellow, and every node's Info must hold at least as many entries as the
// first's.
void TNetwork_Diagramm::BuildColorSchemes() {
  ColorSchemes.clear();
  if (Taxa.empty()) return;
  ColorSchemes.resize(Taxa.front().Info.size());
  for (std::size_t i = 0; i < ColorSchemes.size(); ++i) {
    SchemeType& s = ColorSchemes[i];
    s.SchemeName = Taxa.front().Info[i].InfoLabel;
    for (const TaxonType& t : Taxa) {
      const std::string& value = t.Info[i].InfoValue;
      if (value.empty() || std::ranges::find(s.SchemeLabels, value) != s.SchemeLabels.end())
        continue;
      s.SchemeLabels.push_back(value);
      s.SchemeColors.push_back(clYellow);
    }
  }
}

// ---- style setters ----

template <class F> void TNetwork_Diagramm::ForLinks(int link, bool nonTorso, bool torso, F apply) {
  // With neither group flag, only link `link` (1-based; ignored when out of range) is changed;
  // otherwise every link of the chosen groups is changed and `link` is not used.
  if (!nonTorso && !torso) {
    if (link >= 1 && link <= LinkCount()) apply(Links[link - 1]);
    return;
  }
  for (LinkType& l : Links)
    if ((l.InTorso && torso) || (!l.InTorso && nonTorso)) apply(l);
}

template <class F> void TNetwork_Diagramm::ForNodes(int node, bool medians, bool taxa, F apply) {
  // Same rule for nodes, with median vectors (names starting "mv") and taxa as the groups.
  if (!medians && !taxa) {
    if (node >= 1 && node <= NodeCount()) apply(Taxa[node - 1]);
    return;
  }
  for (TaxonType& t : Taxa)
    if (IsMedianName(t.Name) ? medians : taxa) apply(t);
}

template <class F>
void TNetwork_Diagramm::ForMutations(int link, int mutation, bool wholeLink, bool all, F apply) {
  // `all` wins over the other arguments; `wholeLink` applies to each mutation of the one link;
  // otherwise the single 1-based mutation, ignored when out of range.
  if (all) {
    for (LinkType& l : Links)
      for (MutationType& m : l.Mutations) apply(m);
    return;
  }
  if (link < 1 || link > LinkCount()) return;
  LinkType& l = Links[link - 1];
  if (wholeLink) {
    for (MutationType& m : l.Mutations) apply(m);
  } else if (mutation >= 1 && mutation <= l.MutationCount()) {
    apply(l.Mutations[mutation - 1]);
  }
}

void TNetwork_Diagramm::SetLinkLineColor(int link, TColor value, bool nonTorso, bool torso) {
  ForLinks(link, nonTorso, torso, [&](LinkType& l) { l.LineColor = value; });
}
void TNetwork_Diagramm::SetLinkLineStyle(int link, std::uint8_t value, bool nonTorso, bool torso) {
  ForLinks(link, nonTorso, torso, [&](LinkType& l) { l.LineStyle = value; });
}
void TNetwork_Diagramm::SetLinkLineWidth(int link, std::int32_t value, bool nonTorso, bool torso) {
  ForLinks(link, nonTorso, torso, [&](LinkType& l) { l.LineWidth = value; });
}

void TNetwork_Diagramm::SetTaxonPieColor(int node, int segment, TColor value, bool medians,
                                         bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) {
    if (segment >= 1 && segment <= static_cast<int>(t.Pies.size())) t.Pies[segment - 1].PieColor = value;
  });
}
void TNetwork_Diagramm::SetTaxonPiePattern(int node, int segment, std::uint8_t value, bool medians,
                                           bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) {
    if (segment >= 1 && segment <= static_cast<int>(t.Pies.size())) t.Pies[segment - 1].PiePattern = value;
  });
}

// Segment k of 1 and up gets Frequency x share / total, rounded, and segment 1 takes the rest, so
// the segments sum to Frequency. Example: Frequency 10 and shares {1,1,1} give 3 and 3, and 4 for
// the first. The product is taken in 64 bits so large frequencies cannot overflow.
void TNetwork_Diagramm::SetTaxonPieFrequencies(int node, const std::vector<std::int32_t>& shares,
                                               bool medians, bool taxa) {
  std::int64_t total = 0;
  for (std::int32_t s : shares) total += s;
  ForNodes(node, medians, taxa, [&](TaxonType& t) {
    // One segment per share; segment 1 always exists and takes what the others leave.
    t.Pies.resize(std::max<std::size_t>(1, shares.size()));
    // A zero or negative total puts the whole node (at least 1) into the first segment and 0 into
    // the others.
    if (total <= 0) {
      t.Pies[0].PieFrequency = std::max(1, t.Frequency);
      for (std::size_t k = 1; k < t.Pies.size(); ++k) t.Pies[k].PieFrequency = 0;
      return;
    }
    std::int64_t others = 0;
    for (std::size_t k = 1; k < shares.size(); ++k) {
      const std::int64_t product = static_cast<std::int64_t>(t.Frequency) * shares[k];
      t.Pies[k].PieFrequency = RoundEven(static_cast<double>(product) / static_cast<double>(total));
      others += t.Pies[k].PieFrequency;
    }
    t.Pies[0].PieFrequency = static_cast<std::int32_t>(t.Frequency - others);
  });
}

void TNetwork_Diagramm::SetTaxonNameColor(int node, TColor value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.NameColor = value; });
}
void TNetwork_Diagramm::SetTaxonNameHeight(int node, std::int32_t value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.NameHeight = value; });
}
void TNetwork_Diagramm::SetTaxonNameStyle(int node, std::uint8_t value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.NameStyle = value; });
}
void TNetwork_Diagramm::SetTaxonLineWidth(int node, std::int32_t value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.LineWidth = value; });
}
void TNetwork_Diagramm::SetTaxonLineColor(int node, TColor value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.LineColor = value; });
}
void TNetwork_Diagramm::SetTaxonLineStyle(int node, std::uint8_t value, bool medians, bool taxa) {
  ForNodes(node, medians, taxa, [&](TaxonType& t) { t.LineStyle = value; });
}

void TNetwork_Diagramm::SetAllMutationNameHeights(std::int32_t value) {
  ForMutations(0, 0, false, true, [&](MutationType& m) { m.NameHeight = value; });
}
void TNetwork_Diagramm::SetAllMutationNameColors(TColor value) {
  ForMutations(0, 0, false, true, [&](MutationType& m) { m.NameColor = value; });
}
void TNetwork_Diagramm::SetMutationNameHeight(int link, int mutation, std::int32_t value,
                                              bool wholeLink, bool all) {
  if (value <= 3) return;  // unreadably small labels are refused
  ForMutations(link, mutation, wholeLink, all, [&](MutationType& m) { m.NameHeight = value; });
}
void TNetwork_Diagramm::SetMutationNameStyle(int link, int mutation, std::uint8_t value,
                                             bool wholeLink, bool all) {
  ForMutations(link, mutation, wholeLink, all, [&](MutationType& m) { m.NameStyle = value; });
}
void TNetwork_Diagramm::SetMutationNameColor(int link, int mutation, TColor value, bool wholeLink,
                                             bool all) {
  ForMutations(link, mutation, wholeLink, all, [&](MutationType& m) { m.NameColor = value; });
}

// ---- TDrawNetwork_Diagramm ----

double TDrawNetwork_Diagramm::MutationUnitLength(int link, bool ask) const {
  // Per-mutation length of a link, or a negative value when it has none (missing end node or no
  // mutations: such a link has no length per mutation).
  // Most calls end after a few links (a mouse move while a link side turns calls once a move):
  // their names are searched one by one, and through an index once a call goes on (a network of
  // 50,000 nodes with every link active).
  std::optional<TNodeIndex> index;
  // After 16 name searches a name index is built and used for the rest of the call.
  int searched = 0;
  const auto find = [&](const std::string& name) {
    if (!index && ++searched > 16) index.emplace(*this);
    return index ? index->Find(name) : FindNode(name);
  };
  const auto perMutation = [this, &find](const LinkType& l) {
    const int n1 = find(l.Taxon1), n2 = find(l.Taxon2);
    if (n1 < 0 || n2 < 0 || l.MutationCount() == 0) return -1.0;
    return std::hypot(Taxa[n1].X - Taxa[n2].X, Taxa[n1].Y - Taxa[n2].Y) / l.MutationCount();
  };

  // The unit is the per-mutation length of the first active link that lies within 1 pixel of the
  // previous measured link's. Example: 20, 35, 35.4 gives 35.4. With exactly one measured link its
  // length is used; with several and no close pair it stays 0.
  double unit = 0;
  double previous = -1;
  int measured = 0;
  for (const LinkType& l : Links) {
    if (!l.Active) continue;
    const double length = perMutation(l);
    if (length < 0) continue;
    ++measured;
    if (previous >= 0 && std::fabs(length - previous) < 1) {
      unit = length;
      break;
    }
    previous = length;
  }
  if (measured == 1 && unit == 0) unit = previous;

  // 0 for a link number out of range or a link with an end that names no node.
  if (link < 1 || link > LinkCount()) return 0;
  const LinkType& l = Links[link - 1];
  if (find(l.Taxon1) < 0 || find(l.Taxon2) < 0) return 0;
  const double own = perMutation(l);
  // A link without mutations, or one within 2 pixels of the unit, gets the unit: own 36.9 against
  // unit 35.4 returns 35.4.
  if (own < 0 || std::fabs(own - unit) <= 2) return unit;
  if (ask &&
      !dialogs().askYesNo("The chosen link is not shown with the correct length.Modify it anyway?"))
    return 0;
  return own;
}

// Collects each end's side by breadth-first search over all links except the cut and its parallel
// copies: torso links of the same part (below 100) carrying the first six characters of the cut's
// first mutation character. Each step scans every link.
void TDrawNetwork_Diagramm::SplitNetworkAtLink(int link) {
  LinkSides = {};
  if (link < 1 || link > LinkCount()) return;
  const LinkType& cut = Links[link - 1];
  const auto isParallelCopy = [&cut](const LinkType& l) {
    if (!cut.InTorso || !l.InTorso || cut.TorsoPart != l.TorsoPart || cut.TorsoPart >= 100 ||
        cut.Mutations.empty())
      return false;
    const std::string character = cut.Mutations.front().Character.substr(0, 6);
    return std::ranges::any_of(l.Mutations, [&](const MutationType& m) {
      return m.Character.substr(0, 6) == character;
    });
  };

  for (int side = 0; side < 2; ++side) {
    SplitType& nodes = LinkSides[side];
    std::set<std::string> in;
    nodes.push_back(side == 0 ? cut.Taxon1 : cut.Taxon2);
    in.insert(nodes.front());
    // `nodes` grows while it is walked, and `in` keeps each name from being queued twice.
    for (std::size_t next = 0; next < nodes.size(); ++next) {
      const std::string current = nodes[next];
      for (int k = 0; k < LinkCount(); ++k) {
        const LinkType& l = Links[k];
        if (k == link - 1 || isParallelCopy(l)) continue;
        const std::string* other = l.Taxon1 == current ? &l.Taxon2
                                   : l.Taxon2 == current ? &l.Taxon1 : nullptr;
        if (other && in.insert(*other).second) nodes.push_back(*other);
      }
    }
  }

  // The smaller side is exact; the larger one becomes everything else, so nodes reached from
  // neither end still move with it.
  const int smaller = LinkSides[0].size() <= LinkSides[1].size() ? 0 : 1;
  const std::set<std::string> small(LinkSides[smaller].begin(), LinkSides[smaller].end());
  SplitType& large = LinkSides[1 - smaller];
  large.clear();
  for (const TaxonType& t : Taxa)
    if (!small.contains(t.Name)) large.push_back(t.Name);
}

// Needs SplitNetworkAtLink(link) first. The drag (dx, dy) becomes an angle in [0, 2π): dx -1 and
// dy 0 give atan 0 plus π. A dx near zero is nudged to avoid dividing by zero. The grabbed node
// goes to pivot plus that direction times MutationCount x unit, and its whole side shifts by the
// same vector. False, with nothing moved, for bad numbers or a unit that is not positive.
bool TDrawNetwork_Diagramm::RotateLinkSide(int link, int pivot, int grabbed, double dx, double dy) {
  if (link < 1 || link > LinkCount() || pivot < 1 || pivot > NodeCount() || grabbed < 1 ||
      grabbed > NodeCount())
    return false;
  if (std::fabs(dx) < 0.01) dx += 0.02;
  double a = std::atan(dy / dx);
  if (dx >= 0 && dy < 0) a += 2 * std::numbers::pi;
  if (dx < 0) a += std::numbers::pi;
  const double u = MutationUnitLength(link, false);
  if (!(u > 0)) return false;

  const LinkType& l = Links[link - 1];
  TaxonType& g = Taxa[grabbed - 1];
  const TaxonType& p = Taxa[pivot - 1];
  const double shiftX = p.X + std::cos(a) * l.MutationCount() * u - g.X;
  const double shiftY = p.Y + std::sin(a) * l.MutationCount() * u - g.Y;
  // The side is chosen by whether the grabbed node is the link's first end.
  const SplitType& side = LinkSides[g.Name == l.Taxon1 ? 0 : 1];
  const std::set<std::string> moving(side.begin(), side.end());
  // What turns: the nodes of the side with the grabbed one, and the help points of the side's
  // torso links of two mutations or more.
  std::vector<TaxonType*> nodes;
  for (TaxonType& t : Taxa)
    if (moving.contains(t.Name)) nodes.push_back(&t);
  // The grabbed node moves even when the split did not put it on the moving side.
  if (!moving.contains(g.Name)) nodes.push_back(&g);
  std::vector<HelpPointLinkType*> helpPoints;
  // Help points move only for torso links of two or more mutations with both ends on the moving
  // side, matched in either direction.
  for (const LinkType& torso : Links) {
    if (!torso.InTorso || torso.MutationCount() < 2 || !moving.contains(torso.Taxon1) ||
        !moving.contains(torso.Taxon2))
      continue;
    for (HelpPointLinkType& h : HelpPointLinks)
      if ((h.Taxon1 == torso.Taxon1 && h.Taxon2 == torso.Taxon2) ||
          (h.Taxon1 == torso.Taxon2 && h.Taxon2 == torso.Taxon1))
        helpPoints.push_back(&h);
  }
  // A turn that would carry a point past what a drawing can hold is not made: the side stays at
  // the last direction that fits.
  const auto fits = [&](double x, double y) { return InDrawingReach(x + shiftX) && InDrawingReach(y + shiftY); };
  // Every point is checked before any moves, so the side either moves whole or stays.
  for (const TaxonType* t : nodes)
    if (!fits(t->X, t->Y)) return false;
  for (const HelpPointLinkType* h : helpPoints)
    for (const HelpPoint& pt : h->Points)
      if (!fits(pt.X, pt.Y)) return false;
  for (TaxonType* t : nodes) {
    t->X += shiftX;
    t->Y += shiftY;
  }
  for (HelpPointLinkType* h : helpPoints)
    for (HelpPoint& pt : h->Points) {
      pt.X += shiftX;
      pt.Y += shiftY;
    }
  return true;
}
