/*
 * Runs a modal dialog that edits the pie-chart style held in the `TTaxonStyle` it references:
 * outline width, colour and pen style, two "apply to all" switches, and a list of slices, each
 * with a frequency, a brush pattern and a colour. Each time the dialog is shown, `FormActivate`
 * calls `values_.Activate`, rebuilds one row of controls per slice and fills every control while
 * `activating_` is set, so the change handlers ignore those updates. Each later edit is written
 * into `values_` and the preview is refreshed; the preview draws straight from `values_`. A
 * handler finds its slice from the digits in its control's object name, so the `_n` suffixes set
 * in `BuildRow` must stay. Removing a slice hides the last row rather than deleting it, and Add
 * shows that row again before building a new one.
 */
#include "DlgTaxonStyle_newForm.h"

#include "StyleDialogParts.h"
#include "UHelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxFrequency = 9999;  // at most four characters
constexpr int kPieBoxWidth = 640;    // the slice box's least width

}  // namespace

// Returns the eight widgets of one row in a fixed order. `ClearRows` deletes through this list,
// and Add and Remove show or hide through it, so a widget added to `TPieEntry` must also be listed
// here or it is leaked and never hidden.
std::vector<QWidget*> TPieEntry::Controls() const {
  return {IndividualsLabel, FrequencySpin, PatternLabel, PatternCombo,
          ColourLabel,      Swatch,        ChangeColourBtn, RemovePieBtn};
}

TTaxonStyleDlg_new::TTaxonStyleDlg_new(TTaxonStyle& values, QWidget* parent)
    : QDialog(parent), values_(values) {
  setObjectName(QStringLiteral("TaxonStyleDlg_new"));
  setWindowTitle(QStringLiteral("Pie chart definition"));
  auto* layout = new QVBoxLayout(this);

  auto* outline = new QGroupBox(QStringLiteral("Outline"), this);
  auto* form = new QFormLayout(outline);
  // The helper creates the width spin, colour swatch, change button and style combo inside the
  // Outline group and returns them. The change button is kept only as `rows.Change` for the
  // connection made further down.
  const TLineStyleRows rows =
      AddLineStyleRows(*form, outline,
                       {"SpinLineWidth", "Line width", "ImgLineColor", "Line colour",
                        "BtnChangeLineColor", "ComboLineStyle", "Line style"});
  SpinLineWidth_ = rows.Width;
  ImgLineColor_ = rows.Swatch;
  ComboLineStyle_ = rows.Style;
  layout->addWidget(outline);

  PieScrollBox_ = new QScrollArea(this);
  PieScrollBox_->setObjectName(QStringLiteral("PieScrollBox"));
  // This is only a floor: `BuildRow` widens the box when a row is wider than 640 pixels.
  PieScrollBox_->setMinimumSize(kPieBoxWidth, 200);
  // Slice rows are created as children of `rowArea_`, the widget the scroll area scrolls. Rows are
  // not laid out by a layout but placed by `TRowPlacer`.
  rowArea_ = new QWidget(PieScrollBox_);
  PieScrollBox_->setWidget(rowArea_);
  layout->addWidget(PieScrollBox_);
  QPushButton* add = NamedButton("AddPieBtn", QStringLiteral("Add Slice"), this);
  layout->addWidget(add, 0, Qt::AlignLeft);

  CheckApplyAllTaxa_ = new QCheckBox(QStringLiteral("Apply to all taxa"), this);
  CheckApplyAllTaxa_->setObjectName(QStringLiteral("CheckApplyAllTaxa"));
  CheckApplyAllMedians_ = new QCheckBox(QStringLiteral("Apply to all median vectors"), this);
  CheckApplyAllMedians_->setObjectName(QStringLiteral("CheckApplyAllMedians"));
  layout->addWidget(CheckApplyAllTaxa_);
  layout->addWidget(CheckApplyAllMedians_);

  auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
  auto* previewLayout = new QVBoxLayout(previewGroup);
  // The lambda reads `values_` each time it draws, so `Refresh` always shows the edits stored so
  // far.
  ImgPreview_ = new TPreviewImage(
      QSize(160, 160),
      [this](TCanvas& canvas, int w, int h) { DrawPiePreview(canvas, w, h, values_); },
      previewGroup);
  previewLayout->addWidget(ImgPreview_, 0, Qt::AlignHCenter);
  layout->addWidget(previewGroup);

  auto [ok, cancel] = AddOkCancel(*this, *layout);
  // The connections come after every control exists. Programmatic changes made later in
  // `FormActivate` reach these handlers but are ignored through `activating_`.
  connect(SpinLineWidth_, &QSpinBox::valueChanged, this, &TTaxonStyleDlg_new::SpinLineWidthChange);
  connect(ComboLineStyle_, &QComboBox::currentIndexChanged, this,
          &TTaxonStyleDlg_new::ComboLineStyleChange);
  connect(rows.Change, &QPushButton::clicked, this, &TTaxonStyleDlg_new::BtnChangeLineColorClick);
  // The two apply-all handlers have no `activating_` check. When `FormActivate` sets a box, the
  // handler writes back the value just read from `values_`.
  connect(CheckApplyAllTaxa_, &QCheckBox::toggled, this,
          &TTaxonStyleDlg_new::CheckApplyAllTaxaClick);
  connect(CheckApplyAllMedians_, &QCheckBox::toggled, this,
          &TTaxonStyleDlg_new::CheckApplyAllMediansClick);
  connect(add, &QPushButton::clicked, this, &TTaxonStyleDlg_new::AddPieBtnClick);
  connect(ok, &QPushButton::clicked, this, &TTaxonStyleDlg_new::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TTaxonStyleDlg_new::CancelBtnClick);
}

TTaxonStyleDlg_new::~TTaxonStyleDlg_new() = default;

// The controls are filled before the base show so the dialog never appears with stale values. It
// is fitted and centred once its size is known.
void TTaxonStyleDlg_new::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
  FixAndCentre(*this);
}

// `PieRows_` holds raw widget pointers, so each row's widgets are deleted before the vector is
// emptied; clearing first would lose the pointers.
void TTaxonStyleDlg_new::ClearRows() {
  for (const TPieEntry& row : PieRows_)
    for (QWidget* control : row.Controls()) delete control;
  PieRows_.clear();
}

// Refills every control from `values_`. The `activating_` flag stays set until all rows and the
// style combo are filled, so no handler writes half-loaded values back, and it is cleared before
// the single repaint.
void TTaxonStyleDlg_new::FormActivate() {
  activating_ = true;
  values_.Activate();
  ClearRows();
  SpinLineWidth_->setValue(values_.OutlineWidth());
  CheckApplyAllTaxa_->setChecked(values_.ApplyAllTaxa());
  CheckApplyAllMedians_->setChecked(values_.ApplyAllMedians());
  ImgLineColor_->SetColour(values_.OutlineColor());
  // Slices are numbered from 1, matching the object-name suffixes and the `n - 1` indexing in
  // `ShowRowValues`.
  for (int n = 1; n <= values_.SliceCount(); ++n) BuildRow(n);
  ComboLineStyle_->setCurrentIndex(PenStyleItem(values_.OutlineStyle()));
  activating_ = false;
  FormPaint();
}

// Appends row `n` (1-based) below the existing rows, connects its controls and shows slice `n`'s
// values in it. The row is pushed into `PieRows_` before `ShowRowValues` is called, because that
// method refuses an `n` beyond `PieRows_.size()`.
void TTaxonStyleDlg_new::BuildRow(int n) {
  TRowPlacer place(*rowArea_);
  place.StartRow(n);
  TPieEntry row;
  row.IndividualsLabel = place.Label(QStringLiteral("Individuals"));
  // Spin and combo widths follow the label: a 60-pixel "Individuals" label gives 90-pixel
  // controls.
  const int controlWidth = row.IndividualsLabel->width() * 3 / 2;
  row.FrequencySpin = new QSpinBox(rowArea_);
  // The `_n` suffix is how `FrequencySpinChange` finds the slice: `FrequencySpin_3` is read back
  // as row 3.
  row.FrequencySpin->setObjectName(QStringLiteral("FrequencySpin_%1").arg(n));
  row.FrequencySpin->setRange(0, kMaxFrequency);
  row.FrequencySpin->setSingleStep(1);
  place.Place(*row.FrequencySpin, controlWidth);
  row.PatternLabel = place.Label(QStringLiteral("Pattern"));
  row.PatternCombo = new QComboBox(rowArea_);
  row.PatternCombo->setObjectName(QStringLiteral("PatternCombo_%1").arg(n));
  for (const TPatternItem& item : kPiePatternItems)
    row.PatternCombo->addItem(QString::fromLatin1(item.Name));
  // The larger of the two widths, so the longest pattern name is not cut.
  place.Place(*row.PatternCombo, std::max(controlWidth, row.PatternCombo->sizeHint().width()));
  row.ColourLabel = place.Label(QStringLiteral("Colour"));
  // A black placeholder; `ShowRowValues` sets the slice's real colour at the end of this method.
  row.Swatch = place.Swatch(clBlack);
  // The prefix plus `n` form the object name. The colour handler reads it with the
  // after-last-underscore rule, and the remove handler with the trailing-digits rule.
  row.ChangeColourBtn = place.Button("ChangeColourBtn_", n, QStringLiteral("Change"),
                                     5 * place.LabelHeight());
  row.RemovePieBtn = place.Button("RemovePieBtn_", n, QStringLiteral("Remove"),
                                  5 * place.LabelHeight());
  place.Finish();
  // The box shows a row whole, up to its "Remove": it scrolls down through the rows, not sideways.
  PieScrollBox_->setMinimumWidth(
      std::max(kPieBoxWidth, rowArea_->width() + 2 * PieScrollBox_->frameWidth() +
                                 PieScrollBox_->verticalScrollBar()->sizeHint().width()));

  // The widget pointers are copied out because `row` itself is copied into `PieRows_`. Each lambda
  // captures its own widget and passes it as the control whose name gives the row.
  QSpinBox* spin = row.FrequencySpin;
  QComboBox* combo = row.PatternCombo;
  QPushButton* change = row.ChangeColourBtn;
  QPushButton* remove = row.RemovePieBtn;
  connect(spin, &QSpinBox::valueChanged, this, [this, spin] { FrequencySpinChange(spin); });
  connect(combo, &QComboBox::currentIndexChanged, this,
          [this, combo] { ComboPiePatternChange(combo); });
  connect(change, &QPushButton::clicked, this, [this, change] { BtnChangeColorClick(change); });
  connect(remove, &QPushButton::clicked, this, [this, remove] { BtnRemovePieClick(remove); });
  PieRows_.push_back(row);
  ShowRowValues(n);
}

// Shows slice `n`'s frequency, pattern and colour in row `n`, and does nothing unless both the row
// and the slice exist. The previous `activating_` value is saved and restored rather than cleared,
// so a call made inside `FormActivate` leaves the flag set, while a call from Add or Remove still
// keeps its own updates away from the handlers.
void TTaxonStyleDlg_new::ShowRowValues(int n) {
  if (n < 1 || n > static_cast<int>(PieRows_.size()) || n > values_.SliceCount()) return;
  const bool wasActivating = activating_;
  activating_ = true;
  const TPieEntry& row = PieRows_[n - 1];
  row.FrequencySpin->setValue(values_.PieFrequencies()[n - 1]);
  row.PatternCombo->setCurrentIndex(PiePatternItem(values_.PiePatterns()[n - 1]));
  row.Swatch->SetColour(values_.PieColours()[n - 1]);
  activating_ = wasActivating;
}

void TTaxonStyleDlg_new::FormPaint() { ImgPreview_->Refresh(); }

// Ignored during loading. Otherwise the spin's value is stored and the preview redrawn.
void TTaxonStyleDlg_new::SpinLineWidthChange() {
  if (activating_) return;
  values_.StoreOutlineWidth(SpinLineWidth_->value());
  FormPaint();
}

void TTaxonStyleDlg_new::ComboLineStyleChange() {
  if (activating_) return;
  // When the combo text matches no pen style, the current style is passed as the fallback, so the
  // stored style is kept.
  values_.SetOutlineStyle(static_cast<std::uint8_t>(
      PenStyleFromName(ComboLineStyle_->currentText().toStdString(), values_.OutlineStyle())));
  FormPaint();
}

// The colour picker opens on the current outline colour; a cancelled choice changes nothing, and
// neither the swatch nor the preview is touched.
void TTaxonStyleDlg_new::BtnChangeLineColorClick() {
  TColor colour = values_.OutlineColor();
  if (!ChooseColour(colour)) return;
  values_.SetOutlineColor(colour);
  ImgLineColor_->SetColour(colour);
  FormPaint();
}

void TTaxonStyleDlg_new::CheckApplyAllTaxaClick() {
  values_.SetApplyAllTaxa(CheckApplyAllTaxa_->isChecked());
}

void TTaxonStyleDlg_new::CheckApplyAllMediansClick() {
  values_.SetApplyAllMedians(CheckApplyAllMedians_->isChecked());
}

// The sender is the row's frequency spin. Its slice number comes from the trailing digits of its
// object name; no range check against `SliceCount` is made before the call to `SetSliceFrequency`.
void TTaxonStyleDlg_new::FrequencySpinChange(QObject* control) {
  if (activating_) return;
  auto* spin = static_cast<QSpinBox*>(control);
  if (spin->value() < 0) spin->setValue(0);
  values_.SetSliceFrequency(RowNumberOf(*spin, TRowNumberRule::TrailingDigits), spin->value());
  FormPaint();
}

void TTaxonStyleDlg_new::ComboPiePatternChange(QObject* control) {
  if (activating_) return;
  auto* combo = static_cast<QComboBox*>(control);
  const int row = RowNumberOf(*combo, TRowNumberRule::TrailingDigits);
  // A row number outside the slices is ignored, so a stale or hidden row cannot write past the
  // slice vectors.
  if (row < 1 || row > values_.SliceCount()) return;
  // The name is mapped to a brush style, with the slice's current pattern as the fallback for an
  // unmatched name.
  values_.SetSlicePattern(row, static_cast<std::uint8_t>(BrushStyleFromName(
                                   combo->currentText().toStdString(),
                                   values_.PiePatterns()[row - 1])));
  FormPaint();
}

void TTaxonStyleDlg_new::BtnChangeColorClick(QObject* button) {
  // The button's name is `ChangeColourBtn_n`, so the number after the last underscore is the row.
  const int row = RowNumberOf(*button, TRowNumberRule::AfterLastUnderscore);
  if (row < 1 || row > values_.SliceCount()) return;
  TColor colour = values_.PieColours()[row - 1];
  if (!ChooseColour(colour)) return;
  values_.SetSliceColour(row, colour);
  // The swatch is updated only after the value is stored, so the two stay equal.
  PieRows_[row - 1].Swatch->SetColour(colour);
  FormPaint();
}

// Appends a slice and shows a row for it. When there are more slices than rows, a new row is built
// after both scroll bars are reset to 0. When a row was hidden by an earlier removal, that row is
// refilled instead. Either way, every control of the row is shown again and the box scrolls so the
// row's Remove button is in view.
void TTaxonStyleDlg_new::AddPieBtnClick() {
  values_.AddSlice();
  const int n = values_.SliceCount();
  if (n > static_cast<int>(PieRows_.size())) {
    PieScrollBox_->horizontalScrollBar()->setValue(0);
    PieScrollBox_->verticalScrollBar()->setValue(0);
    BuildRow(n);
  } else {
    // A row hidden by a removal shows again with the values its slice still holds.
    ShowRowValues(n);
  }
  for (QWidget* control : PieRows_[n - 1].Controls()) control->show();
  PieScrollBox_->ensureWidgetVisible(PieRows_[n - 1].RemovePieBtn);
  FormPaint();
}

// Removes the slice named by the button's trailing digits and does nothing when `RemoveSlice`
// refuses it. The rows from the removed one down to the new last slice are refreshed with the
// values that moved up, and the row just past the last slice is hidden. For example, with 4
// slices, removing row 2 leaves n = 3: rows 2 and 3 show the former slices 3 and 4, and row 4
// (`PieRows_[3]`) is hidden.
void TTaxonStyleDlg_new::BtnRemovePieClick(QObject* button) {
  const int row = RowNumberOf(*button, TRowNumberRule::TrailingDigits);
  if (!values_.RemoveSlice(row)) return;
  const int n = values_.SliceCount();
  for (int k = row; k <= n; ++k) ShowRowValues(k);
  for (QWidget* control : PieRows_[n].Controls()) control->hide();
  FormPaint();
}

// Calls `values_.Accept` before closing with `kModalOk`; Cancel closes without it.
void TTaxonStyleDlg_new::OKBtnClick() {
  values_.Accept();
  done(kModalOk);
}

void TTaxonStyleDlg_new::CancelBtnClick() { done(kModalCancel); }
