/*
 * Holds window helpers that need no widget. Some classify file names by extension, apply default
 * styles, and turn Steiner results into highlighted links or a reduced free-standing network.
 * Others write a 32-bit BMP, choose scroll positions for the view, size a surface grown past the
 * window, and measure how many nodes a view shows. The functions work on the diagram's data and
 * plain Qt values, and none keeps state between calls.
 */
#include "Graphik_WindowLogic.h"

#include "UHelp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QRectF>

namespace {

// Returns an empty string when there is no dot. The result is upper-cased so that comparisons
// ignore case.
std::string UpperExtension(const std::string& fileName) {
  const std::size_t dot = ExtensionDotIndex(fileName);
  if (dot == std::string::npos) return {};
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// Writes the low `size` bytes, least significant first. PutLE(b, 54, 4) appends 0x36 0x00 0x00
// 0x00.
void PutLE(QByteArray& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Any other extension, or none at all, counts as Out.
TDiagramFileKind DiagramFileKind(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  if (ext == "DIA") return TDiagramFileKind::Dia;
  if (ext == "STO") return TDiagramFileKind::Sto;
  if (ext == "FDI") return TDiagramFileKind::Fdi;
  return TDiagramFileKind::Out;
}

// Any extension other than BMP or PDF counts as Fdi.
TExportKind ExportKind(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  if (ext == "BMP") return TExportKind::Bmp;
  if (ext == "PDF") return TExportKind::Pdf;
  return TExportKind::Fdi;
}

// Replaces the last three characters without checking that they are an extension. "net.out" gives
// "net.fdi", and a name shorter than three characters gives just "fdi".
std::string ProposedFdiName(const std::string& currentFileName) {
  const std::size_t keep = currentFileName.size() >= 3 ? currentFileName.size() - 3 : 0;
  return currentFileName.substr(0, keep) + "fdi";
}

// Pie colour follows the node kind: red for median vectors, yellow for the others. A taxon without
// pies gets one carrying its frequency; otherwise only the first pie's colour changes.
void ApplyDefaultStyles(TNetwork_Diagramm& d) {
  for (LinkType& l : d.Links) {
    l.LineColor = 0x808080;
    l.LineWidth = 1;
    l.LineStyle = psSolid;
    for (MutationType& m : l.Mutations) {
      m.NameHeight = 6;
      m.NameColor = clRed;
    }
  }
  for (TaxonType& t : d.Taxa) {
    t.LineWidth = 1;
    t.NameHeight = 6;
    t.NameColor = clBlack;
    const TColor pie = IsMedianName(t.Name) ? clRed : clYellow;
    if (t.Pies.empty()) t.Pies.push_back(Pie{"", pie, t.Frequency, bsSolid});
    else t.Pies.front().PieColor = pie;
  }
}

std::string FreeStandingNetworkQuestion() {
  return std::string(
             "This file contains calculation results for shortest trees. The shortest tree(s) can "
             "be displayed either as a skeleton within the original, suboptimal network, or as a "
             "free-standing network. Please select:") +
         "\r\r" +
         "- Yes: Draw the shortest tree(s) as a free-standing network (recommended for graphical "
         "modification and publication) " +
         "\r\r" +
         "- No : Draw the original network, within which the shortest trees are highlighted "
         "(recommended for network comparisons, but graphical modification is difficult)" +
         "\r";
}

// Link numbers are 1-based, and numbers outside the diagram are ignored. A link listed in both
// places is just set twice.
void HighlightShortestTrees(TNetwork_Diagramm& d) {
  const auto highlight = [&d](int link) {
    if (link < 1 || link > d.LinkCount()) return;
    LinkType& l = d.Links[static_cast<std::size_t>(link - 1)];
    l.LineColor = kShortestTreeLinkColor;
    l.LineWidth = kShortestTreeLinkWidth;
  };
  for (int link : d.SteinerNetwork) highlight(link);
  for (const SubTree& tree : d.SteinerTrees)
    for (int link : tree) highlight(link);
}

// Kept links keep their old order and are renumbered from 1. If links 2 and 5 are kept,
// renumber[2] = 1 and renumber[5] = 2. After the sort and renumbering, SteinerNetwork is
// ascending.
void ReduceToSteinerNetwork(TNetwork_Diagramm& d) {
  std::sort(d.SteinerNetwork.begin(), d.SteinerNetwork.end());
  const std::unordered_set<int> kept(d.SteinerNetwork.begin(), d.SteinerNetwork.end());

  // New 1-based number of every old link, 0 for a removed one.
  std::vector<int> renumber(d.Links.size() + 1, 0);
  std::vector<LinkType> links;
  for (std::size_t i = 0; i < d.Links.size(); ++i)
    if (kept.contains(static_cast<int>(i) + 1)) {
      links.push_back(std::move(d.Links[i]));
      renumber[i + 1] = static_cast<int>(links.size());
    }
  d.Links = std::move(links);
  // A tree naming a link outside the network loses that number rather than pointing at another.
  const auto renumberList = [&](SubTree& list) {
    SubTree out;
    for (int link : list)
      if (link >= 1 && link < static_cast<int>(renumber.size()) && renumber[link] > 0)
        out.push_back(renumber[link]);
    list = std::move(out);
  };
  for (SubTree& tree : d.SteinerTrees) renumberList(tree);
  renumberList(d.SteinerNetwork);

  std::unordered_set<std::string> ends;
  for (const LinkType& l : d.Links) ends.insert({l.Taxon1, l.Taxon2});
  // Only median vectors that no longer end a link are removed. Taxa stay even when isolated.
  std::erase_if(d.Taxa,
                [&](const TaxonType& t) { return IsMedianName(t.Name) && !ends.contains(t.Name); });

  // Peel pendant links until every remaining torso node has two torso links.
  std::unordered_map<std::string, int> degree;
  std::unordered_map<std::string, std::vector<int>> at;
  for (std::size_t i = 0; i < d.Links.size(); ++i) {
    LinkType& l = d.Links[i];
    l.InTorso = true;
    l.TorsoPart = 1;
    ++degree[l.Taxon1];
    ++degree[l.Taxon2];
    at[l.Taxon1].push_back(static_cast<int>(i));
    at[l.Taxon2].push_back(static_cast<int>(i));
  }
  std::vector<std::string> pendant;
  for (const auto& [name, n] : degree)
    if (n < 2) pendant.push_back(name);
  while (!pendant.empty()) {
    const std::string name = pendant.back();
    pendant.pop_back();
    for (int i : at[name]) {
      LinkType& l = d.Links[i];
      if (!l.InTorso) continue;
      // Out of the torso altogether: a part number would make it a gate of the torso, laid out
      // before the placement and shown as torso.
      l.InTorso = false;
      l.TorsoPart = 0;
      for (const std::string* end : {&l.Taxon1, &l.Taxon2})
        if (--degree[*end] == 1) pendant.push_back(*end);
    }
  }
}

// Every link becomes active, and a taxon is active exactly when it ends some link.
void ShowOriginalNetwork(TNetwork_Diagramm& d) {
  std::unordered_set<std::string> ends;
  for (LinkType& l : d.Links) {
    l.Active = true;
    ends.insert({l.Taxon1, l.Taxon2});
  }
  for (TaxonType& t : d.Taxa) t.Active = ends.contains(t.Name);
}

// The 54-byte header is a 14-byte file header plus a 40-byte info header. Pixels follow as blue,
// green, red, zero, with rows bottom-up. At 4 bytes per pixel no row padding is needed, so a 2 x 1
// image takes 62 bytes. Negative resolutions are written as 0.
QByteArray Bitmap32Bytes(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const std::uint32_t w = static_cast<std::uint32_t>(image.width());
  const std::uint32_t h = static_cast<std::uint32_t>(image.height());
  const std::uint32_t pixelBytes = w * h * 4;
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(54 + pixelBytes));
  bytes.append("BM");
  PutLE(bytes, 54 + pixelBytes, 4);  // file size
  PutLE(bytes, 0, 4);                // reserved
  PutLE(bytes, 54, 4);               // offset of the pixels
  PutLE(bytes, 40, 4);               // info header size
  PutLE(bytes, w, 4);
  PutLE(bytes, h, 4);  // positive: bottom-up rows
  PutLE(bytes, 1, 2);  // planes
  PutLE(bytes, 32, 2);
  PutLE(bytes, 0, 4);  // uncompressed
  PutLE(bytes, pixelBytes, 4);
  PutLE(bytes, static_cast<std::uint32_t>(std::max(0, image.dotsPerMeterX())), 4);
  PutLE(bytes, static_cast<std::uint32_t>(std::max(0, image.dotsPerMeterY())), 4);
  PutLE(bytes, 0, 4);  // colours used
  PutLE(bytes, 0, 4);  // important colours
  for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (std::uint32_t x = 0; x < w; ++x) {
      bytes.append(static_cast<char>(qBlue(row[x])));
      bytes.append(static_cast<char>(qGreen(row[x])));
      bytes.append(static_cast<char>(qRed(row[x])));
      bytes.append('\0');
    }
  }
  return bytes;
}

bool WriteBitmap32(const QImage& image, const std::string& fileName, std::string* error) {
  const QByteArray bytes = Bitmap32Bytes(image);
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (WriteWholeFile(fileName, view)) return true;
  if (error) *error = "Cannot write the file " + fileName + ".";
  return false;
}

// Returns the top-left scroll position of the view holding the most active nodes. Ties go to the
// view whose centre lies closest to the middle of the active-node box. It returns (0, 0) when the
// view cannot scroll, the view is empty, or no node lies on the surface. Positions are tried in
// steps of one cell, so a view of 800 x 600 uses cells of 100 x 75.
QPoint MostPopulatedView(const TNetwork_Diagramm& diagram, QSize surface, QSize view) {
  const int w = view.width(), h = view.height();
  const int lastLeft = std::max(0, surface.width() - w), lastTop = std::max(0, surface.height() - h);
  if (w <= 0 || h <= 0 || (lastLeft == 0 && lastTop == 0)) return {0, 0};
  // Nodes counted per cell of an eighth of the view, summed from the top-left corner, so that
  // every view on the grid is counted at once.
  constexpr int kCellsPerView = 8;
  const int cellW = std::max(1, w / kCellsPerView), cellH = std::max(1, h / kCellsPerView);
  const int cols = surface.width() / cellW + 1, rows = surface.height() / cellH + 1;
  std::vector<std::int64_t> sums(static_cast<std::size_t>(cols + 1) * (rows + 1), 0);
  const auto at = [&](int col, int row) -> std::int64_t& {
    return sums[static_cast<std::size_t>(row) * (cols + 1) + col];
  };
  const std::optional<TNodeBox> box = diagram.ActiveNodeBox();
  if (!box) return {0, 0};
  bool any = false;
  for (const TaxonType& t : diagram.Taxa) {
    if (!t.Active) continue;
    const double x = t.X + diagram.ImageOffsetX(), y = t.Y + diagram.ImageOffsetY();
    if (!(x >= 0 && y >= 0 && x < surface.width() && y < surface.height())) continue;
    any = true;
    // Indices are shifted by one because row and column 0 of `sums` stay zero as the border of the
    // prefix sums.
    ++at(static_cast<int>(x / cellW) + 1, static_cast<int>(y / cellH) + 1);
  }
  if (!any) return {0, 0};
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col)
      at(col, row) += at(col - 1, row) + at(col, row - 1) - at(col - 1, row - 1);
  // The nodes of the cells wholly inside the view at (left, top).
  const auto inView = [&](int left, int top) {
    // c0 rounds the left edge up and c1 rounds the right edge down, so only whole cells count.
    // With left 150, cellW 100 and w 800, cells 2 to 8 (x 200 to 900) are counted.
    const int c0 = (left + cellW - 1) / cellW, r0 = (top + cellH - 1) / cellH;
    const int c1 = std::min(cols, (left + w) / cellW), r1 = std::min(rows, (top + h) / cellH);
    if (c1 <= c0 || r1 <= r0) return std::int64_t{0};
    return at(c1, r1) - at(c0, r1) - at(c1, r0) + at(c0, r0);
  };
  const double middleX = (box->MinX + box->MaxX) / 2 + diagram.ImageOffsetX();
  const double middleY = (box->MinY + box->MaxY) / 2 + diagram.ImageOffsetY();
  QPoint best(0, 0);
  std::int64_t bestCount = -1;
  double bestDistance = 0;
  const auto consider = [&](int left, int top) {
    const std::int64_t count = inView(left, top);
    const double dx = left + w / 2.0 - middleX, dy = top + h / 2.0 - middleY;
    const double distance = dx * dx + dy * dy;
    if (count > bestCount || (count == bestCount && distance < bestDistance)) {
      best = {left, top};
      bestCount = count;
      bestDistance = distance;
    }
  };
  // Steps by one cell and clamps to the last position, so that the last position is tried exactly
  // once before the loop breaks.
  for (int top = 0;; top = std::min(top + cellH, lastTop)) {
    for (int left = 0;; left = std::min(left + cellW, lastLeft)) {
      consider(left, top);
      if (left == lastLeft) break;
    }
    if (top == lastTop) break;
  }
  return best;
}

// Returns no position when there is no active node, when the node box is larger than the view, or
// when the view already holds the box. Otherwise it returns the position, rounded with RoundEven,
// that centres the box in the view.
std::optional<QPoint> WholeNetworkView(const TNetwork_Diagramm& diagram, const QRect& view) {
  const std::optional<TNodeBox> box = diagram.ActiveNodeBox();
  if (!box) return std::nullopt;
  const double minX = box->MinX + diagram.ImageOffsetX(), maxX = box->MaxX + diagram.ImageOffsetX();
  const double minY = box->MinY + diagram.ImageOffsetY(), maxY = box->MaxY + diagram.ImageOffsetY();
  if (maxX - minX > view.width() || maxY - minY > view.height()) return std::nullopt;
  if (QRectF(view).contains(QRectF(QPointF(minX, minY), QPointF(maxX, maxY)))) return std::nullopt;
  return QPoint(RoundEven((minX + maxX - view.width()) / 2),
                RoundEven((minY + maxY - view.height()) / 2));
}

// Each side reaches the extent's maximum plus the margin, bounded by the room below and by room
// times mostGrowth above. With room 777, MaxX 1000.2, margin 10 and mostGrowth 5, this gives 1011.
// A side whose extent is not finite keeps the room's size.
QSize SurfaceToHold(QSize room, const TNodeBox& extent, int margin, double mostGrowth) {
  const auto side = [&](int roomSide, double reach) {
    if (!std::isfinite(reach)) return roomSide;
    const double most = roomSide * mostGrowth;
    return static_cast<int>(std::clamp(std::ceil(reach) + margin, static_cast<double>(roomSide), most));
  };
  return {side(room.width(), extent.MaxX), side(room.height(), extent.MaxY)};
}

// Returns the share of active nodes inside the view, from 0 to 1, and 0 when no node is active.
double ShareOfNodesIn(const TNetwork_Diagramm& diagram, const QRect& view) {
  const QRectF area(view);
  std::size_t active = 0, in = 0;
  for (const TaxonType& t : diagram.Taxa) {
    if (!t.Active) continue;
    ++active;
    in += area.contains(t.X + diagram.ImageOffsetX(), t.Y + diagram.ImageOffsetY());
  }
  return active == 0 ? 0 : static_cast<double>(in) / static_cast<double>(active);
}
