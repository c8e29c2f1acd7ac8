/*
 * Finds the least-mutation path from an ancestor node to each chosen descendant over the diagram's
 * active links, then weights those paths by node frequencies into the rho statistic and its sigma.
 * CollectDescendantPaths writes Distance and Path into the descendants and RhoStatistic reads them
 * back, so the two must run in that order, as TTimeSelection::Calculate runs them. The format
 * functions turn results into the texts of the results box. FitDiagramOntoSurface separately
 * shrinks and recentres a diagram so its nodes fit a surface.
 */
#include "Zeitschaetzung.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

// One node the search has reached. distance and path are the best found so far and become final
// once the entry is visited; descendant marks a chosen descendant, which wins ties when the next
// node is picked.
struct PathEntry {
  int node = 0;  // 0-based
  int distance = 0;
  bool visited = false;
  bool descendant = false;
  std::vector<int> path;
};

// Drops trailing zeros of the fraction, and the point when nothing follows it.
std::string TrimFraction(std::string digits) {
  // Without a point there is no fraction, so zeros such as those of "20180" must stay. With a
  // point, "1.2300" gives "1.23" and "5.000" gives "5".
  if (digits.find('.') == std::string::npos) return digits;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  return digits;
}

}  // namespace

void CollectDescendantPaths(const TNetwork_Diagramm& d, int ancestor,
                            std::vector<TDescendant>& descendants) {
  // The reset comes first, so a descendant that is not reached ends with 0 and an empty path, and
  // so does every descendant when the ancestor is out of range.
  for (TDescendant& t : descendants) {
    t.Distance = 0;
    t.Path.clear();
  }
  if (ancestor < 1 || ancestor > d.NodeCount()) return;

  // Links by node, resolved once: the first node of a name is the one a link means.
  std::unordered_map<std::string, int> byName;
  for (int i = 0; i < d.NodeCount(); ++i) byName.emplace(d.Taxa[i].Name, i);
  std::vector<std::vector<std::pair<int, int>>> incident(d.Taxa.size());  // (link, other node)
  for (int k = 0; k < d.LinkCount(); ++k) {
    const LinkType& l = d.Links[k];
    if (!l.Active) continue;
    const auto a = byName.find(l.Taxon1), b = byName.find(l.Taxon2);
    // Links to unknown names and links from a node to itself are left out; the stored link numbers
    // are 1-based (k + 1).
    if (a == byName.end() || b == byName.end() || a->second == b->second) continue;
    incident[a->second].push_back({k + 1, b->second});
    incident[b->second].push_back({k + 1, a->second});
  }
  std::vector<bool> chosen(d.Taxa.size(), false);
  for (const TDescendant& t : descendants)
    if (t.Node >= 1 && t.Node <= d.NodeCount()) chosen[t.Node - 1] = true;

  std::vector<PathEntry> entries;
  std::vector<int> entryOf(d.Taxa.size(), -1);
  entries.push_back({ancestor - 1, 0, false, chosen[ancestor - 1], {}});
  entryOf[ancestor - 1] = 0;
  // Dijkstra's search with a linear scan for the next node: each pass settles the current entry,
  // relaxes its links, then picks the nearest unsettled entry. The loop ends when no entry is left
  // below UnreachedDistance.
  for (int current = 0; current >= 0;) {
    entries[current].visited = true;
    const int node = entries[current].node;
    for (const auto& [link, other] : incident[node]) {
      const int distance = entries[current].distance + d.Links[link - 1].MutationCount();
      int e = entryOf[other];
      if (e < 0) {
        e = static_cast<int>(entries.size());
        entries.push_back({other, 0, false, chosen[other], {}});
        entryOf[other] = e;
      } else if (entries[e].visited || distance >= entries[e].distance) {
        continue;
      }
      entries[e].distance = distance;
      // The path is copied from the current entry, so each path is its parent's path plus one link
      // and the paths share prefixes.
      entries[e].path = entries[current].path;
      entries[e].path.push_back(link);
    }
    current = -1;
    for (int e = 0; e < static_cast<int>(entries.size()); ++e) {
      const PathEntry& c = entries[e];
      // An entry at UnreachedDistance or beyond is never expanded or visited, so the code below
      // treats it as not reached.
      if (c.visited || c.distance >= time_estimate::UnreachedDistance) continue;
      if (current < 0 || c.distance < entries[current].distance ||
          (c.distance == entries[current].distance && c.descendant &&
           !entries[current].descendant))
        current = e;
    }
  }

  for (TDescendant& t : descendants) {
    if (t.Node < 1 || t.Node > d.NodeCount()) continue;
    const int e = entryOf[t.Node - 1];
    // Only visited entries are final; an entry that was seen but never expanded counts as
    // unreached.
    if (e < 0 || !entries[e].visited) continue;
    t.Distance = entries[e].distance;
    t.Path = entries[e].path;
  }
}

TRhoResult RhoStatistic(const TNetwork_Diagramm& d, int ancestor,
                        const std::vector<TDescendant>& descendants) {
  // Node numbers outside the diagram weigh 0.
  const auto frequency = [&d](int node) -> double {
    return node >= 1 && node <= d.NodeCount() ? d.Taxa[node - 1].Frequency : 0.0;
  };
  // For example, an ancestor of frequency 1 with descendants of frequency 2 at distance 3 and
  // frequency 3 at distance 4 gives F = 6, S = 6 + 12 = 18 and rho = 3.
  double F = frequency(ancestor), S = 0;
  for (const TDescendant& t : descendants) {
    F += frequency(t.Node);
    S += frequency(t.Node) * t.Distance;
  }
  if (F <= 0) return {};

  // Every path link once, with m the frequencies of all descendants whose path runs through it.
  // Paths share prefixes (they come from one shortest-path tree), so a link stands at the same step
  // in every path that holds it.
  std::vector<std::vector<bool>> counted;
  for (const TDescendant& t : descendants) counted.emplace_back(t.Path.size(), false);
  double Q = 0;
  for (std::size_t i = 0; i < descendants.size(); ++i) {
    const std::vector<int>& path = descendants[i].Path;
    for (std::size_t j = 0; j < path.size(); ++j) {
      // Skipped when its frequency was already added to an earlier descendant's m.
      if (counted[i][j]) continue;
      double m = frequency(descendants[i].Node);
      // Only later descendants are scanned, because an earlier one sharing this link would already
      // have marked it counted. For example, frequencies 2 and 3 sharing a first link of 2
      // mutations give m = 5 and add 2 x 25 = 50 to Q.
      for (std::size_t k = i + 1; k < descendants.size(); ++k) {
        const std::vector<int>& other = descendants[k].Path;
        if (j < other.size() && other[j] == path[j]) {
          counted[k][j] = true;
          m += frequency(descendants[k].Node);
        }
      }
      const int link = path[j];
      if (link >= 1 && link <= d.LinkCount()) Q += d.Links[link - 1].MutationCount() * m * m;
    }
  }
  return {S / F, std::sqrt(Q / (F * F))};
}

std::string FormatGeneral(double value, int precision, int exponentDigits) {
  // Precision is held to 1 to 18 digits; NaN and both infinities print "INF".
  precision = std::clamp(precision, 1, 18);
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "INF";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
  const std::string scientific = buffer;
  const std::size_t e = scientific.find('e');
  // The exponent is read from the rounded scientific form, so a value that rounds up to the next
  // power is judged by that power: 99999.7 at precision 5 gives "1.0000e+05", exponent 5, and so
  // the scientific "1E+005".
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  if (exponent < precision && std::fabs(value) >= 0.00001) {
    // The decimals are the digits left after the integer part: 30270 at precision 9 has exponent 4
    // and gets 4 decimals, "30270.0000", which is trimmed to "30270".
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, precision - 1 - exponent), value);
    return TrimFraction(buffer);
  }
  // The sign is written separately and the magnitude is padded: exponent -7 with 3 exponent digits
  // gives "E-007".
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < exponentDigits)
    digits.insert(0, static_cast<std::size_t>(exponentDigits) - digits.size(), '0');
  return TrimFraction(scientific.substr(0, e)) + "E" + (exponent < 0 ? "-" : "+") + digits;
}

std::string FormatMutations(double value) { return FormatGeneral(value, 5, 3); }

std::string FormatYears(double mutations, int rate) {
  return FormatGeneral(mutations * rate, 9, 5) + " years";
}

bool TTimeSelection::Contains(int node) const {
  return std::any_of(descendants_.begin(), descendants_.end(),
                     [node](const TDescendant& t) { return t.Node == node; });
}

TTimeSelection::Toggle TTimeSelection::ToggleDescendant(int node) {
  const auto it = std::find_if(descendants_.begin(), descendants_.end(),
                               [node](const TDescendant& t) { return t.Node == node; });
  // A node that is already chosen is removed even when it is the ancestor or the list is full.
  if (it != descendants_.end()) {
    descendants_.erase(it);
    return Toggle::Removed;
  }
  // The ancestor as its own descendant would count its individuals twice.
  if (node < 1 || node == ancestor_ ||
      static_cast<int>(descendants_.size()) >= time_estimate::MaxDescendants)
    return Toggle::Refused;
  // A new descendant has no distance or path until Calculate runs.
  descendants_.push_back({node, 0, {}});
  return Toggle::Added;
}

TRhoResult TTimeSelection::Calculate(const TNetwork_Diagramm& diagram) {
  // Writes the paths into descendants_, which RhoStatistic and then PathLinks read.
  CollectDescendantPaths(diagram, ancestor_, descendants_);
  return RhoStatistic(diagram, ancestor_, descendants_);
}

std::vector<int> TTimeSelection::PathLinks() const {
  std::vector<int> links;
  for (const TDescendant& t : descendants_)
    for (int link : t.Path)
      if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
  return links;
}

TColor PlainNodeColor(const TaxonType& node) {
  return IsMedianName(node.Name) ? clRed : clYellow;
}

bool FitDiagramOntoSurface(TNetwork_Diagramm& d, int width, int height, int margin) {
  // With no nodes, or a surface no wider or taller than both margins together, the diagram is left
  // as it is.
  if (d.Taxa.empty() || width <= 2 * margin || height <= 2 * margin) return false;
  double minX = d.Taxa[0].X, maxX = minX, minY = d.Taxa[0].Y, maxY = minY;
  for (const TaxonType& t : d.Taxa) {
    minX = std::min(minX, t.X);
    maxX = std::max(maxX, t.X);
    minY = std::min(minY, t.Y);
    maxY = std::max(maxY, t.Y);
  }
  const double offX = d.ImageOffsetX(), offY = d.ImageOffsetY();
  // Nodes are compared with the image offset added, that is, where they land on the surface.
  if (minX + offX >= margin && maxX + offX <= width - margin && minY + offY >= margin &&
      maxY + offY <= height - margin)
    return false;
  const double spanX = maxX - minX, spanY = maxY - minY;
  // f starts at 1 and only shrinks, so a small diagram that is merely off-centre is moved but not
  // enlarged, and an axis with zero span sets no limit. For example, a span of 1000 on an
  // 800-pixel surface with margin 20 gives f = 760 / 1000 = 0.76.
  double f = 1;
  if (spanX > 0) f = std::min(f, (width - 2.0 * margin) / spanX);
  if (spanY > 0) f = std::min(f, (height - 2.0 * margin) / spanY);
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  for (TaxonType& t : d.Taxa) {
    t.X = cx + f * (t.X - cx);
    t.Y = cy + f * (t.Y - cy);
  }
  for (HelpPointLinkType& h : d.HelpPointLinks)
    for (HelpPoint& p : h.Points) {
      p.X = cx + f * (p.X - cx);
      p.Y = cy + f * (p.Y - cy);
    }
  // The middle of the nodes at the surface's centre.
  d.ImageCenter.X = d.DiagramCenter.X + static_cast<int>(std::lround(width / 2.0 - cx));
  d.ImageCenter.Y = d.DiagramCenter.Y + static_cast<int>(std::lround(height / 2.0 - cy));
  // True even when f stayed 1 and only the centre moved.
  return true;
}
