/*
 * Runs a modal dialog that edits the `TTextStyle` it references: font size, colour, the bold,
 * italic, underline and strikeout bits, and two apply switches. The caller supplies the object
 * name, window title and the apply switches' names and captions, so one class serves more than one
 * kind of text. On each show, `FormActivate` copies the values into the controls while
 * `activating_` is set, so the connected handlers ignore those updates. Each later edit is written
 * into `values_` and the preview, which draws from `values_`, is refreshed.
 */
#include "DlgTextStyleForm.h"

#include "StyleDialogParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Creates a check box with the given caption and object name under `parent`, ready for its layout.
QCheckBox* NamedCheck(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// `first` and `second` give the object name and caption of the two apply check boxes below the
// style group.
TTextStyleDlg::TTextStyleDlg(TTextStyle& values, const char* objectName, const char* caption,
                             TApplyBox first, TApplyBox second, QWidget* parent)
    : QDialog(parent), values_(values) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QString::fromLatin1(caption));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  SpinTextSize_ = new QSpinBox(this);
  SpinTextSize_->setObjectName(QStringLiteral("SpinTextSize"));
  SpinTextSize_->setRange(kMinTextSize, kMaxTextSize);
  // Typed or changed with the arrows; a typed size counts once it is confirmed (Enter, leaving the
  // field or OK), not at every keystroke.
  SpinTextSize_->setKeyboardTracking(false);
  // Only the starting value before the first show: the handler is not connected yet, and
  // `FormActivate` replaces it with the stored size.
  SpinTextSize_->setValue(6);
  form->addRow(QStringLiteral("Font size"), SpinTextSize_);

  auto* colourRow = new QHBoxLayout;
  ImgTextColor_ = new TColourSwatch("ImgTextColor", QSize(30, 20), this);
  QPushButton* change = NamedButton("BtnChangeTextColor", QStringLiteral("&Change"), this);
  colourRow->addWidget(ImgTextColor_);
  colourRow->addWidget(change);
  form->addRow(QStringLiteral("Font colour"), colourRow);

  auto* styleGroup = new QGroupBox(QStringLiteral("Font style"), this);
  auto* styleLayout = new QVBoxLayout(styleGroup);
  CheckBold_ = NamedCheck("CheckBold", "bold", styleGroup);
  CheckItalic_ = NamedCheck("CheckItalic", "italic", styleGroup);
  CheckUnderline_ = NamedCheck("CheckUnderline", "underline", styleGroup);
  CheckStrikeout_ = NamedCheck("CheckStrikeout", "strikeout", styleGroup);
  for (QCheckBox* box : {CheckBold_, CheckItalic_, CheckUnderline_, CheckStrikeout_})
    styleLayout->addWidget(box);
  layout->addWidget(styleGroup);

  // The two apply boxes are set from `values_` in `FormActivate`; no handler is connected to them
  // here.
  ApplyFirst_ = NamedCheck(first.Name, first.Caption, this);
  ApplySecond_ = NamedCheck(second.Name, second.Caption, this);
  layout->addWidget(ApplyFirst_);
  layout->addWidget(ApplySecond_);

  auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
  auto* previewLayout = new QVBoxLayout(previewGroup);
  // The lambda reads `values_` on every draw, so `Refresh` shows the latest stored edits.
  ImgPreview_ = new TPreviewImage(
      QSize(200, 80),
      [this](TCanvas& canvas, int w, int h) { DrawTextPreview(canvas, w, h, values_); },
      previewGroup);
  previewLayout->addWidget(ImgPreview_);
  layout->addWidget(previewGroup);

  auto [ok, cancel] = AddOkCancel(*this, *layout);
  connect(SpinTextSize_, &QSpinBox::valueChanged, this, &TTextStyleDlg::SpinTextSizeChange);
  connect(CheckBold_, &QCheckBox::toggled, this, &TTextStyleDlg::CheckBoldClick);
  connect(CheckItalic_, &QCheckBox::toggled, this, &TTextStyleDlg::CheckItalicClick);
  connect(CheckUnderline_, &QCheckBox::toggled, this, &TTextStyleDlg::CheckUnderlineClick);
  connect(CheckStrikeout_, &QCheckBox::toggled, this, &TTextStyleDlg::CheckStrikeoutClick);
  connect(change, &QPushButton::clicked, this, &TTextStyleDlg::BtnChangeTextColorClick);
  connect(ok, &QPushButton::clicked, this, &TTextStyleDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TTextStyleDlg::CancelBtnClick);
}

// The controls are filled before the base show, and the dialog is fitted and centred after it.
void TTextStyleDlg::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
  FixAndCentre(*this);
}

// All controls are set while `activating_` is true. The flag is cleared before `FormPaint`, so one
// repaint follows the whole load.
void TTextStyleDlg::FormActivate() {
  activating_ = true;
  SpinTextSize_->setValue(values_.Size());
  ApplyFirst_->setChecked(values_.ApplyFirst());
  ApplySecond_->setChecked(values_.ApplySecond());
  ImgTextColor_->SetColour(values_.Color());
  const std::uint8_t style = values_.Style();
  // Each box is ticked from its own bit of the style byte: a style holding `fsBold` and `fsItalic`
  // ticks only those two boxes.
  CheckBold_->setChecked(style & fsBold);
  CheckItalic_->setChecked(style & fsItalic);
  CheckUnderline_->setChecked(style & fsUnderline);
  CheckStrikeout_->setChecked(style & fsStrikeOut);
  activating_ = false;
  FormPaint();
}

void TTextStyleDlg::FormPaint() { ImgPreview_->Refresh(); }

void TTextStyleDlg::SpinTextSizeChange() {
  if (activating_) return;
  values_.StoreSize(SpinTextSize_->value());
  FormPaint();
}

// Shared by the four style boxes. It stores whether `box` is ticked as the state of `bit`, unless
// the change comes from loading.
void TTextStyleDlg::StyleBitClick(QCheckBox* box, std::uint8_t bit) {
  if (activating_) return;
  values_.SetStyleBit(bit, box->isChecked());
  FormPaint();
}

void TTextStyleDlg::CheckBoldClick() { StyleBitClick(CheckBold_, fsBold); }
void TTextStyleDlg::CheckItalicClick() { StyleBitClick(CheckItalic_, fsItalic); }
void TTextStyleDlg::CheckUnderlineClick() { StyleBitClick(CheckUnderline_, fsUnderline); }
void TTextStyleDlg::CheckStrikeoutClick() { StyleBitClick(CheckStrikeout_, fsStrikeOut); }

// The picker opens on the current colour. A cancelled choice leaves the value, swatch and preview
// as they were.
void TTextStyleDlg::BtnChangeTextColorClick() {
  TColor colour = values_.Color();
  if (!ChooseColour(colour)) return;
  values_.SetColor(colour);
  ImgTextColor_->SetColour(colour);
  FormPaint();
}

void TTextStyleDlg::OKBtnClick() {
  // A size typed and not yet confirmed is what the user sees in the field: it counts.
  SpinTextSize_->interpretText();
  // `interpretText` comes before `done`, so any size it confirms has already reached
  // `SpinTextSizeChange` and `values_` when the dialog closes.
  done(kModalOk);
}
void TTextStyleDlg::CancelBtnClick() { done(kModalCancel); }
