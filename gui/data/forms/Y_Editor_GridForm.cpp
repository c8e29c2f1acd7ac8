/*
 * Builds the "STR-Editor" window, whose shared grid parts show one TYEditor whose columns are loci
 * and whose body cells hold repeat numbers. TYGridSource adapts the editor to the grids'
 * TEditorGridSource, and TEditorGrids owns the table views that read through it. Each slot calls
 * the editor and then runs refillGrids, which rebuilds every grid, clamps the selection and
 * updates Undo. Typed repeats go straight to the editor through the event filter, and only
 * refreshCells repaints after them, so the selection stays put. The constructor must build the
 * value boxes, grids and buttons before its first refillGrids, which uses the views and
 * UndoButton_.
 */
#include "Y_Editor_GridForm.h"

#include "EditorGridParts.h"
#include "FormScaling.h"
#include "Oberflaeche.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The size the form was laid out for; ScaleForm stretches it from this size to the screen in use.
constexpr int DesignClientWidth = 1016;
constexpr int DesignClientHeight = 690;
constexpr int CellWidth = 28;
constexpr int NameRowHeight = 64;  // the least height of the upright names' row

// The build fails unless the STR and rdf editors have the same number of information fields, so
// both forms can use the same information grid.
static_assert(ych_limits::InfoCount == rdf_limits::InfoCount, "the grids show six fields");

// Short helper used for the popup captions and the locus name field.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The STR editor's data set as the grids see it: loci are the columns, repeats the body.
class TYGridSource final : public TEditorGridSource {
public:
  // Keeps a reference, so the editor must outlive this source; the form owns both, and the
  // destructor removes the views first.
  explicit TYGridSource(TYEditor& editor) : editor_(editor) {}
  int TaxaCount() const override { return editor_.TaxaCount(); }
  int ColumnCount() const override { return editor_.LociCount(); }
  QString Body(int taxon, int locus) const override {
    // Grid positions are 1-based and the editor's arrays are 0-based: locus 1 reads Repeats[0],
    // and field 3 in Info reads Info[2].
    return QString::number(editor_.Taxon(taxon).Repeats[static_cast<std::size_t>(locus - 1)]);
  }
  std::string TaxonName(int taxon) const override { return editor_.Taxon(taxon).Name; }
  int Frequency(int taxon) const override { return editor_.Taxon(taxon).Frequency; }
  std::string Info(int taxon, int field) const override {
    return editor_.Taxon(taxon).Info[static_cast<std::size_t>(field - 1)];
  }
  std::string ColumnName(int locus) const override { return editor_.Locus(locus).Name; }
  int Weight(int locus) const override { return editor_.Locus(locus).Weight; }
  bool RenameTaxon(int taxon, const std::string& text) override {
    return editor_.RenameTaxon(taxon, text);
  }
  bool SetFrequencyText(int taxon, const std::string& text) override {
    return editor_.SetFrequencyText(taxon, text);
  }
  bool SetInfo(int field, int taxon, const std::string& text) override {
    return editor_.SetInfo(field, taxon, text);
  }
  bool RenameColumn(int locus, const std::string& text) override {
    return editor_.RenameLocus(locus, text);
  }
  bool SetWeightText(int locus, const std::string& text) override {
    return editor_.SetWeightText(locus, text);
  }
  TCellMask TaxonNameMask() const override { return y_editor_masks::TaxonName; }
  TCellMask FrequencyMask() const override { return y_editor_masks::Frequency; }
  TCellMask InformationMask() const override { return y_editor_masks::Information; }
  TCellMask ColumnNameMask() const override { return editor_.LocusNameMask(); }
  TCellMask WeightMask() const override { return y_editor_masks::Weight; }

private:
  TYEditor& editor_;
};

// ---------------------------------------------------------------------------------------------
// TY_EditorForm

TY_EditorForm::TY_EditorForm(const std::string& dataType, bool createMode, QWidget* parent,
                             QSize screenSize)
    : QWidget(parent), editor_(dataType) {
  // The object name lets the main window and the tests find the form.
  setObjectName(QStringLiteral("Y_EditorForm"));
  setWindowTitle(QStringLiteral("STR-Editor"));
  const QSize screen = ScreenSizeOr(screenSize);
  ScaleForm(*this, DesignClientWidth, DesignClientHeight,
            ComputeScreenScaling(screen.width(), screen.height()));

  // Each triple gives a spin box's caption, its minimum and maximum, and its start value. The
  // weight box also supplies the weight for every locus inserted later.
  creation_ =
      MakeCreationBox(this, {"Number of taxa", 3, 3000, 1}, {"Number of loci", 1, ych_limits::MaxLoci, 1},
                      {"Default weight", 0, 99, 1});
  connect(creation_.Create, &QPushButton::clicked, this, &TY_EditorForm::CreateButtonClick);
  buildValueBoxes();
  const TEditorEditBox edit = MakeEditBox(this);
  EditBox_ = edit.Box;
  // The grids are built inside the edit box's grid host, so deleting EditBox_ in the destructor
  // takes their views with it.
  buildGrids(edit.GridHost);
  buildButtons(edit.ButtonHost);
  // The creation box is shown only when createMode is set; otherwise the edit box waits for
  // OpenStep.
  LayOutEditorFrame(*this, creation_, values_, *EditBox_, createMode, 10);
  // Runs last, since it needs views_ and UndoButton_, which buildGrids and buildButtons create.
  refillGrids();
}

// The grids' models read the editor: they go first, while it still exists.
TY_EditorForm::~TY_EditorForm() { delete EditBox_; }

// The captions and object names, in order: the insert box, its combo, then the default box, its
// locus name field and its combo. Both combos list RepeatValueList.
void TY_EditorForm::buildValueBoxes() {
  values_ = MakeValueBoxes(
      this,
      {"Repeat specification", "RepeatBox", "RepeatValues", "Specification of default values",
       "DefaultValueBox", "LocusNameEdit", "DefaultValues"},
      RepeatValueList());
  connect(values_.Ok, &QPushButton::clicked, this, &TY_EditorForm::OKButtonClick);
  connect(values_.Continue, &QPushButton::clicked, this, &TY_EditorForm::ContinueButtonClick);
}

void TY_EditorForm::buildGrids(QWidget* parent) {
  // Made before the TEditorGrids that reads from it, and held by unique_ptr so it lasts as long as
  // the form.
  gridSource_ = std::make_unique<TYGridSource>(editor_);
  grids_ = new TEditorGrids(*gridSource_, {"Taxon", "Locus"}, CellWidth, this);
  // After a move to another cell the next digit typed into the repeat table starts a new value.
  grids_->OnSync = [this] { editor_.StartNewEntry(); };
  // Each view's viewport gets this form as an event filter, so mouse presses on the repeat grid
  // start a new entry. The callback lets the grids repaint through refreshCells.
  views_ = MakeEditorGridViews(
      *grids_, parent, "Locus", NameRowHeight, [this] { refreshCells(); },
      [this](QTableView* view) { view->viewport()->installEventFilter(this); });

  QMenu* values = MakeGridPopup("RepeatPopup", views_.Body, this);
  const std::vector<std::string>& list = RepeatValueList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    QAction* a = values->addAction(Q(list[i]));
    // Worked out once per item. An item with no value (nullopt) does nothing when chosen.
    const std::optional<uint8_t> value = RepeatEntryValue(static_cast<int>(i));
    connect(a, &QAction::triggered, this, [this, value] {
      // Without a current cell, with 0 for taxon or locus, the choice is ignored.
      if (!value || CurrentTaxon() == 0 || CurrentLocus() == 0) return;
      editor_.SetRepeat(CurrentTaxon(), CurrentLocus(), *value);
      refillGrids();
    });
  }
  // Wraps AddPopupItem so each line below names only the menu, object name, caption and slot.
  const auto item = [this](QMenu* menu, const char* name, const char* caption,
                           void (TY_EditorForm::*slot)()) {
    AddPopupItem(menu, name, caption, this, slot);
  };
  QMenu* taxa = MakeGridPopup("SequencePopup", views_.TaxonNames, this);
  item(taxa, "Inserttaxon1", "&Insert taxon", &TY_EditorForm::NewSequenceButtonClick);
  item(taxa, "Deletetaxon1", "&Delete taxon", &TY_EditorForm::DeleteSequenceButtonClick);
  item(taxa, "Duplicatetaxon1", "D&uplicate taxon", &TY_EditorForm::CopySequenceButtonClick);
  item(taxa, "Addfinaltaxon1", "&Add final taxon", &TY_EditorForm::NewFinalSequenceButtonClick);
  QMenu* loci = MakeGridPopup("LocusPopup", views_.ColumnNames, this);
  item(loci, "Insertlocus1", "&Insert locus", &TY_EditorForm::NewCharacterButtonClick);
  item(loci, "Deletelocus1", "&Delete locus", &TY_EditorForm::DeleteCharacterButtonClick);
  item(loci, "Duplicatelocus1", "D&uplicate locus", &TY_EditorForm::CopyCharacterButtonClick);
  item(loci, "Addfinallocus1", "&Add final locus", &TY_EditorForm::NewFinalCharacterButtonClick);
  item(loci, "Setdefaultnumberofrepeats1", "&Set default number of repeats",
       &TY_EditorForm::Setdefaultnumberofrepeats1Click);
}

void TY_EditorForm::buildButtons(QWidget* parent) {
  auto* g = new QGridLayout(parent);
  const auto button = [this, g](const char* name, const char* caption,
                                void (TY_EditorForm::*slot)()) {
    // Each button is added to the grid layout `g`; the 7 goes to AddEditorButton as given.
    return AddEditorButton(*g, 7, name, caption, this, slot);
  };
  button("NewSequenceButton", "Insert taxon", &TY_EditorForm::NewSequenceButtonClick);
  button("NewFinalSequenceButton", "Add final taxon", &TY_EditorForm::NewFinalSequenceButtonClick);
  button("CopySequenceButton", "Duplicate taxon", &TY_EditorForm::CopySequenceButtonClick);
  button("DeleteSequenceButton", "Delete taxon", &TY_EditorForm::DeleteSequenceButtonClick);
  button("NewCharacterButton", "Insert locus", &TY_EditorForm::NewCharacterButtonClick);
  button("NewFinalCharacterButton", "Add final locus", &TY_EditorForm::NewFinalCharacterButtonClick);
  button("CopyCharacterButton", "Duplicate locus", &TY_EditorForm::CopyCharacterButtonClick);
  button("DeleteCharacterButton", "Delete locus", &TY_EditorForm::DeleteCharacterButtonClick);
  // Built but hidden, so the slot exists while Save runs the same check.
  button("CheckDataButton", "Check data", &TY_EditorForm::CheckDataButtonClick)->hide();
  button("SaveButton", "Save", &TY_EditorForm::SaveButtonClick);
  UndoButton_ = button("UndoButton", "Undo", &TY_EditorForm::UndoButtonClick);
  // Starts disabled; refillGrids and refreshCells turn it on once editor_.CanUndo() is true.
  UndoButton_->setEnabled(false);
  button("SwitchButton", "Switch input window", &TY_EditorForm::SwitchButtonClick);
  button("ExitButton", "Exit", &TY_EditorForm::ExitButtonClick);
}

bool TY_EditorForm::OpenStep() {
  // When the dialog is cancelled or the file can't be read, the edit box stays hidden and
  // CreateStrEditor drops the form.
  if (!editor_.OpenWithDialog()) return false;
  showEditBox();
  return true;
}

void TY_EditorForm::showEditBox() {
  creation_.Box->hide();
  EditBox_->show();
  refillGrids();
}

void TY_EditorForm::refreshCells() {
  // Repaints the cells without changing row or column counts, so the selection and scroll position
  // stay. This is enough after a change that keeps the grid's shape.
  grids_->RefreshAll();
  UndoButton_->setEnabled(editor_.CanUndo());
}

void TY_EditorForm::refillGrids() {
  const int taxon = CurrentTaxon();
  const int locus = CurrentLocus();
  grids_->RefillAll();
  UndoButton_->setEnabled(editor_.CanUndo());
  // Clamps the old selection to the new size. Example: with taxon 5 selected and 4 taxa left after
  // a delete, min(max(5,1),4) gives 4, and with nothing selected (0) the first row is chosen.
  SelectCell(std::min(std::max(taxon, 1), editor_.TaxaCount()),
             std::min(std::max(locus, 1), editor_.LociCount()));
  // After every command the table in view takes the keys again.
  if (EditBox_->isVisible() && EditBox_->isEnabled())
    (views_.Body->isHidden() ? views_.Information : views_.Body)->setFocus();
}

int TY_EditorForm::CurrentTaxon() const { return CurrentBodyRow(*views_.Body); }

int TY_EditorForm::CurrentLocus() const { return CurrentBodyColumn(*views_.Body); }

void TY_EditorForm::SelectCell(int taxon, int locus) { SelectBodyCell(*views_.Body, taxon, locus); }

void TY_EditorForm::selectProblem(const TYEditor::Problem& problem) {
  // A problem with no taxon or no locus keeps the current one on that side. Focus goes to the
  // taxon names when a taxon is named, and to the locus names otherwise.
  SelectCell(problem.taxon > 0 ? problem.taxon : std::max(CurrentTaxon(), 1),
             problem.locus > 0 ? problem.locus : std::max(CurrentLocus(), 1));
  (problem.taxon > 0 ? views_.TaxonNames : views_.ColumnNames)->setFocus();
}

void TY_EditorForm::CreateButtonClick() {
  // When the editor refuses the sizes, the creation box stays up so they can be changed.
  if (!editor_.CreateDataSet(creation_.Sequences->value(), creation_.Columns->value(),
                             creation_.Weight->value()))
    return;
  showEditBox();
}

void TY_EditorForm::NewSequenceButtonClick() {
  // Inserts before the current taxon, or before the first when none is selected. A positive result
  // is the new taxon's position, which is selected after the refill.
  const int at = editor_.AddTaxon(TYInsertKind::Insert, std::max(CurrentTaxon(), 1));
  refillGrids();
  if (at > 0) SelectCell(at, std::max(CurrentLocus(), 1));
}

void TY_EditorForm::NewFinalSequenceButtonClick() {
  // Passes 0 as the position, since AddFinal appends after the last taxon.
  const int at = editor_.AddTaxon(TYInsertKind::AddFinal, 0);
  refillGrids();
  if (at > 0) SelectCell(at, std::max(CurrentLocus(), 1));
}

void TY_EditorForm::CopySequenceButtonClick() {
  if (CurrentTaxon() == 0) return;
  editor_.AddTaxon(TYInsertKind::Duplicate, CurrentTaxon());
  refillGrids();
}

void TY_EditorForm::DeleteSequenceButtonClick() {
  if (CurrentTaxon() == 0) return;
  editor_.DeleteTaxon(CurrentTaxon());
  refillGrids();
}

void TY_EditorForm::beginLocusInsert(TYInsertKind kind, int position) {
  // Nothing starts when the editor refuses another locus. Otherwise the edit box is disabled, so
  // pendingLocus_ can't go stale, until OK reopens it.
  if (!editor_.CanAddLocus(kind)) return;
  pendingLocus_ = position;
  EditBox_->setEnabled(false);
  values_.InsertBox->show();
}

void TY_EditorForm::NewCharacterButtonClick() {
  beginLocusInsert(TYInsertKind::Insert, std::max(CurrentLocus(), 1));
}

void TY_EditorForm::NewFinalCharacterButtonClick() {
  // The column just past the last one, where OKButtonClick will place the new locus.
  beginLocusInsert(TYInsertKind::AddFinal, editor_.LociCount() + 1);
}

// The value of the box's item; a typed text picks the first item starting with its first
// character; the prompt item stands for `fallback`.
uint8_t TY_EditorForm::chosenValue(QComboBox* box, uint8_t fallback) const {
  // Looks for an exact match with an item first; only a text that matches no item goes on to
  // StateEntryForText.
  int entry = box->findText(box->currentText());
  if (entry < 0) {
    entry = StateEntryForText(RepeatValueList(), box->currentText().toStdString());
  }
  // The box then shows the item the text resolved to.
  box->setCurrentIndex(entry);
  return RepeatEntryValue(entry).value_or(fallback);
}

void TY_EditorForm::OKButtonClick() {
  // A prompt item with no value fills the new locus with the undetermined value.
  const uint8_t value = chosenValue(values_.InsertValues, ych_limits::Undetermined);
  values_.InsertBox->hide();
  EditBox_->setEnabled(true);
  const bool ok = editor_.InsertLocus(pendingLocus_, value, creation_.Weight->value());
  // Resets the combo to its first item for the next insertion.
  values_.InsertValues->setCurrentIndex(0);
  refillGrids();
  // Selects the new locus in the current row, but only when the editor took the insertion.
  if (ok) SelectCell(std::max(CurrentTaxon(), 1), pendingLocus_);
}

void TY_EditorForm::CopyCharacterButtonClick() {
  if (CurrentLocus() == 0) return;
  editor_.DuplicateLocus(CurrentLocus());
  refillGrids();
}

void TY_EditorForm::DeleteCharacterButtonClick() {
  if (CurrentLocus() == 0) return;
  editor_.DeleteLocus(CurrentLocus());
  refillGrids();
}

void TY_EditorForm::Setdefaultnumberofrepeats1Click() {
  defaultLocus_ = CurrentLocus();
  // With no current locus, 0, the default box doesn't open.
  if (defaultLocus_ == 0) return;
  values_.NameEdit->setText(Q(editor_.Locus(defaultLocus_).Name));
  // Held back like the insertion, so the locus cannot move away before Continue.
  EditBox_->setEnabled(false);
  values_.DefaultBox->show();
}

void TY_EditorForm::ContinueButtonClick() {
  values_.DefaultBox->hide();
  EditBox_->setEnabled(true);
  // Guards against a locus number out of range, such as 0, so the editor is never given one.
  if (defaultLocus_ >= 1 && defaultLocus_ <= editor_.LociCount()) {
    // The prompt item keeps the locus's present default.
    const uint8_t value = chosenValue(values_.DefaultValues, editor_.Locus(defaultLocus_).DefaultRepeat);
    editor_.SetDefaultRepeat(defaultLocus_, value);
  }
  refillGrids();
}

void TY_EditorForm::CheckDataButtonClick() {
  // Only the first problem the check returns is selected. The hidden Check data button is the only
  // caller.
  if (const auto problem = editor_.CheckData()) selectProblem(*problem);
}

void TY_EditorForm::SaveButtonClick() {
  // A cell editor still open is committed first, so its text is saved. When it refuses the text,
  // the save stops.
  if (!grids_->CommitOpenEditor()) return;
  // The check runs inside the save; run it here first only to select the faulty row or column.
  if (const auto problem = editor_.CheckData()) {
    selectProblem(*problem);
    return;
  }
  editor_.SaveWithDialog();
}

void TY_EditorForm::UndoButtonClick() {
  editor_.Undo();
  refillGrids();
}

void TY_EditorForm::SwitchButtonClick() {
  // Flips between the repeat view, with its locus names, weights, scroll bar and labels, and the
  // information grid. Each widget's visibility is toggled, so calling this twice restores the
  // first view.
  for (QWidget* w : std::initializer_list<QWidget*>{views_.Weights, views_.ColumnNames, views_.Body,
                                                     views_.Information, views_.Horizontal,
                                                     views_.ColumnLabels[0], views_.ColumnLabels[1]})
    w->setVisible(w->isHidden());
  (views_.Body->isHidden() ? views_.Information : views_.Body)->setFocus();
}

void TY_EditorForm::ExitButtonClick() {
  // Sets exitConfirmed_ only after the open editor commits and the user confirms, so closeEvent
  // doesn't ask a second time.
  if (!grids_->CommitOpenEditor() || !editor_.ConfirmExit()) return;
  exitConfirmed_ = true;
  close();
}

void TY_EditorForm::closeEvent(QCloseEvent* event) {
  // EditorMayClose makes the choice, using the exit flag, the edit box and the grids;
  // editor_.ConfirmExit is passed for it to ask with.
  if (EditorMayClose(exitConfirmed_, *EditBox_, *grids_, [this] { return editor_.ConfirmExit(); }))
    event->accept();
  else
    event->ignore();
}

bool TY_EditorForm::repeatGridKey(QKeyEvent* key) {
  const QString text = key->text();
  // Only one printable character typed without Ctrl or Alt counts as input. Any other key goes
  // back to the view, so the arrows and Tab still move the cursor.
  if (text.size() != 1 || !text[0].isPrint() ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // Tab ends the value being typed, so the next digit starts a new one.
    if (key->key() == Qt::Key_Tab) editor_.StartNewEntry();
    return false;  // moving keys work as usual
  }
  // A printable key with no current cell is swallowed, so the view can't open an editor.
  if (CurrentTaxon() == 0 || CurrentLocus() == 0) return true;
  // The editor adds the character to the value being typed and refuses wrong keys with its own
  // message. The grid's shape doesn't change, so a repaint is enough.
  editor_.TypeRepeat(CurrentTaxon(), CurrentLocus(), text[0].toLatin1());
  refreshCells();
  return true;
}

bool TY_EditorForm::informationGridKey(QKeyEvent* key) {
  const QModelIndex index = views_.Information->currentIndex();
  if (!index.isValid()) return false;
  const int field = index.column() + 1;
  const int taxon = index.row() + 1;
  const std::string& text = editor_.Taxon(taxon).Info[static_cast<std::size_t>(field - 1)];
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
    // Delete on an empty field does nothing and returns without a repaint.
    if (text.empty()) return true;
    editor_.SetInfo(field, taxon, "");
  } else if (key->matches(QKeySequence::Copy)) {
    editor_.CopyInfo(field, taxon);
    // Copy changes no data, so it returns without a repaint.
    return true;
  } else if (key->matches(QKeySequence::Paste)) {
    // Repaints only when the paste was taken.
    if (!editor_.PasteInfo(field, taxon)) return true;
  } else {
    // Any other key is handled by the view, which opens the delegate's editor.
    return false;
  }
  refreshCells();
  return true;
}

bool TY_EditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Key presses on the repeat grid and the information grid are handled here. Those on other
    // widgets go to QWidget::eventFilter.
    if (watched == views_.Body) return repeatGridKey(key);
    if (watched == views_.Information) return informationGridKey(key);
  } else if (event->type() == QEvent::MouseButtonPress && watched == views_.Body->viewport()) {
    // A click on the repeat grid's cells ends the value being typed, so digits typed next start a
    // new value. The press still reaches the view.
    editor_.StartNewEntry();
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* CreateStrEditor(const std::string& dataType) {
  // The unique_ptr deletes the form if the open step fails; release then hands it to the caller.
  auto form = std::make_unique<TY_EditorForm>(dataType, EditorCreateMode);
  if (!EditorCreateMode && !form->OpenStep()) return nullptr;
  return form.release();
}
