/*
 * Implements the pieces shared by the style dialogs. These are labels showing a solid pixmap of a
 * TColor, and a preview label that repaints its own QImage through a caller-supplied paint
 * function on a TQtCanvas. It also has builders for the line-style form rows and the OK/Cancel
 * row, a colour-dialog wrapper, and fixed sizing and centring of a dialog. RowNumberOf reads a row
 * number back from a control's object name. TRowPlacer lays out rows by absolute geometry:
 * StartRow sets a row's origin, and each Label, Swatch, Button or Place call moves right while
 * tracking the right and bottom extents. Finish then sizes the area to those extents, so it
 * belongs after the last control.
 */
#include "StyleDialogParts.h"

#include "DiagramStyles.h"
#include "Dialogs.h"
#include "QtCanvas.h"
#include "UHelp.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

TColourSwatch::TColourSwatch(const char* name, QSize size, QWidget* parent) : QLabel(parent) {
  setObjectName(QString::fromLatin1(name));
  setFixedSize(size);
  // A new swatch shows black until a colour is set.
  SetColour(clBlack);
}

void TColourSwatch::SetColour(TColor colour) {
  colour_ = colour;
  // The pixmap is made at the widget's current size, so the size has to be fixed before SetColour,
  // as the constructor does.
  QPixmap pixmap(size());
  pixmap.fill(TQtCanvas::ToQColor(colour));
  setPixmap(pixmap);
}

TPreviewImage::TPreviewImage(QSize size, TPaint paint, QWidget* parent)
    : QLabel(parent), image_(size, QImage::Format_RGB32), paint_(std::move(paint)) {
  setObjectName(QStringLiteral("ImgPreview"));
  setFixedSize(size);
  // Starts white, so the label shows a blank image before the first Refresh.
  image_.fill(Qt::white);
  setPixmap(QPixmap::fromImage(image_));
}

void TPreviewImage::Refresh() {
  {
    TQtCanvas canvas(image_);
    paint_(canvas, image_.width(), image_.height());
  }
  setPixmap(QPixmap::fromImage(image_));
}

TLineStyleRows AddLineStyleRows(QFormLayout& form, QWidget* parent, const TLineStyleNames& names) {
  TLineStyleRows rows;
  rows.Width = new QSpinBox(parent);
  rows.Width->setObjectName(QString::fromLatin1(names.Width));
  rows.Width->setRange(kMinLineWidth, kMaxLineWidth);
  form.addRow(QString::fromLatin1(names.WidthCaption), rows.Width);
  auto* colourRow = new QHBoxLayout;
  rows.Swatch = new TColourSwatch(names.Swatch, QSize(30, 20), parent);
  rows.Change = NamedButton(names.Change, QStringLiteral("&Change"), parent);
  colourRow->addWidget(rows.Swatch);
  colourRow->addWidget(rows.Change);
  form.addRow(QString::fromLatin1(names.ColourCaption), colourRow);
  rows.Style = new QComboBox(parent);
  rows.Style->setObjectName(QString::fromLatin1(names.Style));
  // Items follow kPenStyleItems in order, so a combo index is an index into that array.
  for (const char* item : kPenStyleItems) rows.Style->addItem(QString::fromLatin1(item));
  form.addRow(QString::fromLatin1(names.StyleCaption), rows.Style);
  return rows;
}

bool ChooseColour(TColor& colour) {
  const std::optional<unsigned> chosen = dialogs().chooseColor(static_cast<unsigned>(colour));
  if (!chosen) return false;
  // Only the low 24 bits of the dialog's value are kept, dropping any high byte. A cancelled
  // dialog leaves `colour` untouched and returns false.
  colour = static_cast<TColor>(*chosen & 0x00FFFFFFu);
  return true;
}

std::pair<QPushButton*, QPushButton*> AddOkCancel(QDialog& dialog, QBoxLayout& layout) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* ok = NamedButton("OKBtn", QStringLiteral("OK"), &dialog);
  QPushButton* cancel = NamedButton("CancelBtn", QStringLiteral("Cancel"), &dialog);
  // OK is the default button, so Enter triggers it. NamedButton turned auto-default off on both,
  // so a focused Cancel does not take Enter over.
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout.addLayout(row);
  return {ok, cancel};
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

int TitleWidth(const QWidget& window) {
  // The window manager draws the caption in a font of its own, often bold and larger than the
  // window's: a quarter more than the bold window font, and room for the icon and three buttons.
  QFont font = window.font();
  font.setBold(true);
  const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  // The bar height is raised to at least 24. Example: a bold title 200 pixels wide with a 20-pixel
  // bar metric gives 200 * 5 / 4 + 6 * 24 = 250 + 144 = 394.
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) * 5 / 4 +
         6 * std::max(bar, 24);
}

void FixAndCentre(QDialog& dialog) {
  // Wide enough that the caption is not cut short.
  dialog.setFixedSize(dialog.sizeHint().expandedTo(dialog.minimumSizeHint()).expandedTo(
      QSize(TitleWidth(dialog), 0)));
  // Falls back to the primary screen for a dialog not yet on one. With no screen at all, only the
  // size is fixed.
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // A rectangle of the dialog's size is centred on the screen's available geometry, and its top
  // left becomes the dialog's position.
  QRect frame(QPoint(), dialog.size());
  frame.moveCenter(screen->availableGeometry().center());
  dialog.move(frame.topLeft());
}

int RowNumberOf(const QObject& control, TRowNumberRule rule) {
  const std::string name = control.objectName().toStdString();
  try {
    if (rule == TRowNumberRule::TrailingDigits) return TrailingNumber(name);
    const std::size_t underscore = name.rfind('_');
    std::size_t used = 0;
    const std::string rest = underscore == std::string::npos ? name : name.substr(underscore + 1);
    // With AfterLastUnderscore, "Width_12" gives 12 and "Width_3a" gives 1, because a character is
    // left unused. A name without '_' is parsed whole. std::stoi throws on text without a leading
    // number or outside int range, and the catch turns that into 1.
    const int row = std::stoi(rest, &used);
    return used == rest.size() ? row : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

namespace {
// Pixel gap at the area's left edge, between controls in a row and between rows.
constexpr int kRowGap = 20;
}

TRowPlacer::TRowPlacer(QWidget& area)
    : area_(area), labelHeight_(QFontMetrics(area.font()).height()) {}

void TRowPlacer::StartRow(int row) {
  row_ = row;
  x_ = kRowGap;
  // With a label height of 16, row 2 starts at top 2 * (16 + 20) = 72 and left 20, while row 0
  // starts at top 0.
  top_ = row * (labelHeight_ + kRowGap);
}

void TRowPlacer::Place(QWidget& control, int width) {
  control.setParent(&area_);
  // The width comes from the caller and the height from the control's own size hint.
  control.setGeometry(x_, top_, width, control.sizeHint().height());
  control.show();
  // x_ moves past the control plus a gap. right_ and bottom_ keep the largest extents reached,
  // each including a trailing 20-pixel gap, for Finish.
  x_ += width + kRowGap;
  right_ = std::max(right_, x_);
  bottom_ = std::max(bottom_, top_ + control.height() + kRowGap);
}

QLabel* TRowPlacer::Label(const QString& text) {
  auto* label = new QLabel(text, &area_);
  Place(*label, label->sizeHint().width());
  return label;
}

TColourSwatch* TRowPlacer::Swatch(TColor colour) {
  // A label height of 16 gives a 24 x 16 swatch.
  auto* swatch =
      new TColourSwatch("", QSize(labelHeight_ * 3 / 2, labelHeight_), &area_);
  swatch->SetColour(colour);
  Place(*swatch, swatch->width());
  return swatch;
}

QPushButton* TRowPlacer::Button(const char* prefix, int row, const QString& caption, int width) {
  QPushButton* button = NamedButton("", caption, &area_);
  // Example: prefix "Colour" and row 3 give the name "Colour3".
  button->setObjectName(QString::fromLatin1(prefix) + QString::number(row));
  button->setFixedHeight(labelHeight_ * 3 / 2);
  Place(*button, width);
  return button;
}

// The area never gets narrower than it already is. Its height becomes the lowest bottom reached,
// gap included.
void TRowPlacer::Finish() { area_.resize(std::max(right_, area_.width()), bottom_); }
