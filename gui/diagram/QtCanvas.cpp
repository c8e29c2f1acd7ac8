/*
 * Draws the abstract canvas operations onto a QImage through one QPainter that stays open for the
 * canvas's whole life, from the constructor to the destructor. Pen and brush are kept in the class
 * so a repeated setting costs nothing. The font's metrics and its measured text widths are kept
 * until the face changes. TextOut and SetPixel swap the painter's pen for one call and put it
 * back, so the kept pen still matches what Qt holds.
 */
#include "QtCanvas.h"

#include <QFontMetrics>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kDotsPerMeter96Dpi = 3780;  // 96 / 0.0254

// Unknown style values fall back to a solid line, as QtBrushStyle falls back to a solid fill.
Qt::PenStyle QtPenStyle(std::uint8_t style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle QtBrushStyle(std::uint8_t style) {
  switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

// Accepts the two corners in either order and gives a QRect whose right and bottom edges are
// exclusive: (10, 20, 5, 8) gives the rectangle from (5, 8) to (9, 19), 5 by 12 pixels.
QRect Box(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
               QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

}  // namespace

// TColor keeps red in the low byte: 0x0000FF becomes QColor(255, 0, 0), and FromQRgb packs the
// channels back the same way.
QColor TQtCanvas::ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TColor TQtCanvas::FromQRgb(QRgb rgb) {
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

TQtCanvas::TQtCanvas(QImage& image) : image_(image) {
  // The resolution is set before the painter begins, so font metrics built against this image use
  // 96 dpi.
  image_.setDotsPerMeterX(kDotsPerMeter96Dpi);
  image_.setDotsPerMeterY(kDotsPerMeter96Dpi);
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  // pen_ and brush_ start empty and metrics_ null, so these first calls always reach the painter
  // instead of being skipped as unchanged.
  SetPen(TPen{});
  SetBrush(TBrush{});
  SetFont(TFont{});
}

TQtCanvas::~TQtCanvas() { painter_.end(); }

void TQtCanvas::SetPen(const TPen& pen) {
  // A drawing sets the same pen and brush again for every node, link and label; Qt's are rebuilt
  // only on a change (TextOut and SetPixel put the pen back as it was).
  if (pen_ && *pen_ == pen) return;
  pen_ = pen;
  QPen q(ToQColor(pen.Color));
  // Widths below 1 are raised to 1.
  q.setWidth(std::max(1, pen.Width));
  q.setStyle(QtPenStyle(pen.Style));
  painter_.setPen(q);
}

void TQtCanvas::SetBrush(const TBrush& brush) {
  if (brush_ && *brush_ == brush) return;
  brush_ = brush;
  painter_.setBrush(QBrush(ToQColor(brush.Color), QtBrushStyle(brush.Style)));
}

void TQtCanvas::SetFont(const TFont& font) {
  // The same face in another colour keeps the font and its measured widths.
  const bool sameFace = metrics_ && font.Name == font_.Name && font.Size == font_.Size && font.Style == font_.Style;
  font_ = font;
  if (sameFace) return;
  qfont_ = QFont(QString::fromStdString(font.Name));
  // Points at 96 dpi, in whole pixels so sizes repeat on every surface.
  qfont_.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * 96.0 / 72.0))));
  qfont_.setBold(font.Style & fsBold);
  qfont_.setItalic(font.Style & fsItalic);
  qfont_.setUnderline(font.Style & fsUnderline);
  qfont_.setStrikeOut(font.Style & fsStrikeOut);
  qfont_.setStyleStrategy(QFont::NoAntialias);
  painter_.setFont(qfont_);
  // Measured against the image, so widths follow its 96 dpi; the cached widths belong to the old
  // face and are emptied.
  metrics_ = std::make_unique<QFontMetrics>(qfont_, &image_);
  widths_.clear();
}

void TQtCanvas::Line(int x1, int y1, int x2, int y2) { painter_.drawLine(x1, y1, x2, y2); }

void TQtCanvas::Polyline(const std::vector<TCanvasPoint>& points) {
  QPolygon polygon;
  for (const TCanvasPoint& p : points) polygon << QPoint(p.X, p.Y);
  painter_.drawPolyline(polygon);
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2) { painter_.drawRect(Box(x1, y1, x2, y2)); }

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2) { painter_.drawEllipse(Box(x1, y1, x2, y2)); }

void TQtCanvas::Pie(int x1, int y1, int x2, int y2, double startAngle, double sweepAngle) {
  // Qt measures in sixteenths of a degree, counter-clockwise: the same sense as ours.
  const auto sixteenths = [](double radians) {
    // For example, pi/2 radians is 90 degrees, which gives 1440 sixteenths.
    return static_cast<int>(std::lround(radians * 180.0 / std::numbers::pi * 16.0));
  };
  painter_.drawPie(Box(x1, y1, x2, y2), sixteenths(startAngle), sixteenths(sweepAngle));
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
  const QPen pen = painter_.pen();
  painter_.setPen(ToQColor(font_.Color));
  // y is the top of the text, but Qt draws at the baseline, so the ascent is added. The text uses
  // the font's colour through a pen that is restored afterwards, which keeps pen_ accurate.
  painter_.drawText(x, y + metrics_->ascent(), QString::fromStdString(text));
  painter_.setPen(pen);
}

TTextSize TQtCanvas::TextExtent(const std::string& text) {
  // Each text is measured once per face; the height is the font's line height for any text, even
  // an empty one.
  auto [at, fresh] = widths_.try_emplace(text, 0);
  if (fresh) at->second = metrics_->horizontalAdvance(QString::fromStdString(text));
  return {at->second, metrics_->height()};
}

TColor TQtCanvas::Pixel(int x, int y) const {
  // Points outside the image read as white, the colour of an empty surface.
  if (!image_.valid(x, y)) return clWhite;
  return FromQRgb(image_.pixel(x, y));
}

void TQtCanvas::SetPixel(int x, int y, TColor color) {
  const QPen pen = painter_.pen();
  painter_.setPen(QPen(ToQColor(color), 1));
  painter_.drawPoint(x, y);
  painter_.setPen(pen);
}

void TQtCanvas::Refresh() {
  // Without a handler, Refresh does nothing.
  if (OnRefresh) OnRefresh();
}
