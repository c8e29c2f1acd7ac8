/*
 * The rdf editor window builds its creation box, value boxes, grids and button grid from the
 * shared editor frame pieces, and hands every user action to the TRdfEditor held in editor_. The
 * grids read the data set only through TRdfGridSource, an adapter over that editor. Their cell
 * edits pass through TRdfCellDelegate, which masks what can be typed and commits when a leaving
 * key is pressed. A committed cell only repaints the grids (refreshCells), while every change of
 * shape goes through refillGrids, which rebuilds the grids and puts the selection back within the
 * new bounds. Inserting a character and setting a default state take two steps: the first disables
 * the edit box and shows a value box, and its OK or Continue button finishes the job. The form's
 * event filter handles key presses on the body and information grids itself.
 */
#include "RDF_Editor_GridForm.h"

#include "DlgChangeMultipleWeightsForm.h"
#include "EditorGridParts.h"
#include "FormScaling.h"
#include "Oberflaeche.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QStyle>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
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

// The size of the client area the form is laid out for; ScaleForm scales it by the screen scaling.
constexpr int DesignClientWidth = 1016;
constexpr int DesignClientHeight = 690;
constexpr int CellWidth = 18;
constexpr int NameRowHeight = 64;  // the least height of the upright names' row

QString Q(const std::string& s) { return QString::fromStdString(s); }

// `character` is 1-based here: character 1 reads States[0].
char StateAt(const Trdf_DataSet& set, int taxon, int character) {
  return set.Taxon(taxon).States[static_cast<std::size_t>(character - 1)];
}

// A cell editor that lets through only what its mask admits, letters in upper case. Deleting and
// moving inside the cell stay free.
class TMaskedLineEdit : public QLineEdit {
public:
  TMaskedLineEdit(TCellMask mask, QWidget* parent) : QLineEdit(parent), mask_(mask) {}

protected:
  // Only a single printable character typed without Ctrl or Alt counts as typing. Arrows, Delete,
  // Backspace and shortcuts go to QLineEdit unchanged. Typed returns '\0' for a character the mask
  // refuses. The event is accepted either way, so a refused key does nothing.
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    const bool typing = text.size() == 1 && text[0].isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typing) return QLineEdit::keyPressEvent(event);
    const char c = mask_.Typed(text[0].toLatin1());
    // The length the text keeps once a selection is typed over, so a full cell can still be
    // overwritten. With maxLength 3, text "ABC" and "B" selected, remaining is 2 and the character
    // is inserted.
    const auto remaining = static_cast<std::size_t>(this->text().size() - selectedText().size());
    if (c != '\0' && remaining < mask_.maxLength) insert(QString(QChar::fromLatin1(c)));
    event->accept();
  }

private:
  TCellMask mask_;
};

}  // namespace

// The rdf editor's data set as the grids see it: characters are the columns, states the body.
class TRdfGridSource final : public TEditorGridSource {
public:
  // Keeps a reference to the editor, so the editor must outlive this source.
  explicit TRdfGridSource(TRdfEditor& editor) : editor_(editor) {}
  int TaxaCount() const override { return set().TaxaCount(); }
  int ColumnCount() const override { return set().CharacterCount(); }
  QString Body(int taxon, int character) const override {
    return QString(QChar::fromLatin1(StateAt(set(), taxon, character)));
  }
  // Ambiguous states are painted red and all other states yellow.
  QVariant BodyBackground(int taxon, int character) const override {
    return QColor(editor_.IsAmbiguous(StateAt(set(), taxon, character)) ? Qt::red : Qt::yellow);
  }
  std::string TaxonName(int taxon) const override { return set().Taxon(taxon).Name; }
  int Frequency(int taxon) const override { return set().Taxon(taxon).Frequency; }
  // `field` is 1-based: field 1 reads Info[0].
  std::string Info(int taxon, int field) const override {
    return set().Taxon(taxon).Info[static_cast<std::size_t>(field - 1)];
  }
  std::string ColumnName(int character) const override { return set().Character(character).Name; }
  int Weight(int character) const override { return set().Character(character).Weight; }
  bool RenameTaxon(int taxon, const std::string& text) override {
    return editor_.RenameTaxon(taxon, text);
  }
  bool SetFrequencyText(int taxon, const std::string& text) override {
    return editor_.SetFrequencyText(taxon, text);
  }
  bool SetInfo(int field, int taxon, const std::string& text) override {
    return editor_.SetInfo(field, taxon, text);
  }
  bool RenameColumn(int character, const std::string& text) override {
    return editor_.RenameCharacter(character, text);
  }
  bool SetWeightText(int character, const std::string& text) override {
    return editor_.SetWeightText(character, text);
  }
  TCellMask TaxonNameMask() const override { return rdf_editor_masks::TaxonName; }
  TCellMask FrequencyMask() const override { return rdf_editor_masks::Frequency; }
  TCellMask InformationMask() const override { return rdf_editor_masks::Information; }
  TCellMask ColumnNameMask() const override { return rdf_editor_masks::CharacterName; }
  TCellMask WeightMask() const override { return rdf_editor_masks::Weight; }

private:
  // The data set is fetched from the editor on every call, so the grids always read the editor's
  // current set.
  const Trdf_DataSet& set() const { return editor_.DataSet(); }
  TRdfEditor& editor_;
};

// ---------------------------------------------------------------------------------------------
// TRdfCellDelegate

TRdfCellDelegate::TRdfCellDelegate(TCellMask mask, bool taxonSide, QObject* parent,
                                   bool uprightText)
    : QStyledItemDelegate(parent), mask_(mask), taxonSide_(taxonSide), upright_(uprightText) {}

// For upright text, the item background is drawn with its text cleared. The text is then drawn
// rotated -90 degrees about the cell's bottom-left corner, so it reads from bottom to top. Width
// and height swap: an 18-wide, 64-high cell gives a text box 64 - 2*UprightMargin long and 18
// across.
void TRdfCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!upright_) return QStyledItemDelegate::paint(painter, option, index);
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  opt.text.clear();
  QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
  painter->save();
  painter->translate(opt.rect.bottomLeft());
  painter->rotate(-90);
  painter->drawText(
      QRect(UprightMargin, 0, opt.rect.height() - 2 * UprightMargin, opt.rect.width()),
      Qt::AlignLeft | Qt::AlignVCenter, text);
  painter->restore();
}

// open_ records the newest editor, so CommitOpenEditor can commit it from outside the view (Save,
// Exit, closing the window).
QWidget* TRdfCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  auto* editor = new TMaskedLineEdit(mask_, parent);
  editor->setFrame(false);
  open_ = editor;
  return editor;
}

// open_ is cleared only when it is this editor, so the destruction of an older editor cannot
// forget a newer one.
void TRdfCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (open_ == editor) open_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

// accepted_ records whether the model took the text; setData returning false means the source
// refused it.
void TRdfCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (line == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
  // Opening a cell and leaving it is no change: a saved data set stays saved.
  if (line->text() == index.data(Qt::EditRole).toString()) {
    accepted_ = true;
    return;
  }
  accepted_ = model->setData(index, line->text(), Qt::EditRole);
}

// accepted_ starts true and is overwritten by setModelData when the view handles commitData. The
// result is false only when the model refused the text. With no open editor there is nothing to
// commit and the answer is true.
bool TRdfCellDelegate::CommitOpenEditor() {
  QWidget* editor = open_;
  if (editor == nullptr) return true;
  open_ = nullptr;
  accepted_ = true;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  return accepted_;
}

// Keys along the grid's only direction leave the cell: Up, Down, PageUp and PageDown on the taxon
// side, Left and Right on the column side, and only without modifiers. The cell is committed and
// closed, then the same key is sent to the view (the editor's parent is the viewport, whose parent
// is the view) so the current cell moves. Returning true keeps the key from the line edit. All
// other keys fall to the base filter.
bool TRdfCellDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor != nullptr && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool leaves = key->modifiers() == Qt::NoModifier &&
                        (taxonSide_ ? (k == Qt::Key_Up || k == Qt::Key_Down ||
                                       k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                                    : (k == Qt::Key_Left || k == Qt::Key_Right));
    if (leaves) {
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      // The view then moves as the key says.
      if (QWidget* viewport = editor->parentWidget()) {
        if (QWidget* view = viewport->parentWidget()) {
          QKeyEvent move(QEvent::KeyPress, k, Qt::NoModifier);
          QCoreApplication::sendEvent(view, &move);
        }
      }
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------------------------
// TRDFEditorForm

TRDFEditorForm::TRDFEditorForm(const std::string& dataType, bool createMode, QWidget* parent,
                               QSize screenSize)
    : QWidget(parent), editor_(dataType) {
  setObjectName(QStringLiteral("RDFEditorForm"));
  setWindowTitle(QStringLiteral("RDF-Editor"));
  const QSize screen = ScreenSizeOr(screenSize);
  ScaleForm(*this, DesignClientWidth, DesignClientHeight,
            ComputeScreenScaling(screen.width(), screen.height()));

  // Sequences range 3..3000 in steps of 1, characters 1..1000 in steps of 10, and the weight
  // 0..MaxWeight in steps of 1.
  creation_ =
      MakeCreationBox(this, {"Number of sequences", 3, 3000, 1}, {"Number of characters", 1, 1000, 10},
                      {"Default weight", 0, rdf_limits::MaxWeight, 1});
  connect(creation_.Create, &QPushButton::clicked, this, &TRDFEditorForm::CreateButtonClick);
  // The order matters: refillGrids reads views_ and UndoButton_, so it runs only after buildGrids
  // and buildButtons have set them.
  buildStateBoxes();
  const TEditorEditBox edit = MakeEditBox(this);
  EditBox_ = edit.Box;
  buildGrids(edit.GridHost);
  buildButtons(edit.ButtonHost);
  LayOutEditorFrame(*this, creation_, values_, *EditBox_, createMode, rdf_limits::DefaultWeight);
  refillGrids();
}

// The grids' models read the editor: they go first, while it still exists.
TRDFEditorForm::~TRDFEditorForm() { delete EditBox_; }

// Both value boxes list editor_.StateList() as their entries.
void TRDFEditorForm::buildStateBoxes() {
  values_ = MakeValueBoxes(
      this,
      {"Character state specification", "DefaultCharacterStateBox", "CharacterStates",
       "Specification of default character states", "DefaultCharacterBox", "CharacterNameEdit",
       "CharacterStateBox"},
      editor_.StateList());
  connect(values_.Ok, &QPushButton::clicked, this, &TRDFEditorForm::OKButtonClick);
  connect(values_.Continue, &QPushButton::clicked, this, &TRDFEditorForm::ContinueButtonClick);
}

// gridSource_ is made first because TEditorGrids keeps a reference to it. A committed cell only
// calls refreshCells.
void TRDFEditorForm::buildGrids(QWidget* parent) {
  gridSource_ = std::make_unique<TRdfGridSource>(editor_);
  grids_ = new TEditorGrids(*gridSource_, {"Sequence", "Character"}, CellWidth, this);
  views_ =
      MakeEditorGridViews(*grids_, parent, "Character", NameRowHeight, [this] { refreshCells(); });

  // Popup menus.
  QMenu* states = MakeGridPopup("StatePopup", views_.Body, this);
  // One popup entry per state; the state set at the current cell is the entry's first character.
  // Without a current cell the entry does nothing.
  for (const std::string& entry : editor_.StateList()) {
    QAction* a = states->addAction(Q(entry));
    const char state = entry[0];
    connect(a, &QAction::triggered, this, [this, state] {
      if (CurrentTaxon() == 0 || CurrentCharacter() == 0) return;
      editor_.SetState(CurrentTaxon(), CurrentCharacter(), state);
      refillGrids();
    });
  }
  QMenu* sequences = MakeGridPopup("SequencePopup", views_.TaxonNames, this);
  const auto item = [this](QMenu* menu, const char* name, const char* caption,
                           void (TRDFEditorForm::*slot)()) {
    AddPopupItem(menu, name, caption, this, slot);
  };
  item(sequences, "InsertSequence1", "&Insert sequence", &TRDFEditorForm::InsertSequenceClick);
  item(sequences, "AddFinalSequence1", "&Add final sequence",
       &TRDFEditorForm::AddFinalSequenceClick);
  item(sequences, "DuplicateSequence1", "D&uplicate sequence",
       &TRDFEditorForm::DuplicateSequenceClick);
  item(sequences, "DeleteSequence1", "&Delete sequence", &TRDFEditorForm::DeleteSequenceClick);
  QMenu* characters = MakeGridPopup("CharacterPopup", views_.ColumnNames, this);
  item(characters, "InsertCharacter1", "&Insert character", &TRDFEditorForm::InsertCharacterClick);
  item(characters, "AddFinalCharacter1", "&Add final character",
       &TRDFEditorForm::AddFinalCharacterClick);
  item(characters, "DuplicateCharacter1", "D&uplicate character",
       &TRDFEditorForm::DuplicateCharacterClick);
  item(characters, "DeleteCharacter1", "&Delete character", &TRDFEditorForm::DeleteCharacterClick);
  item(characters, "SetDefaultCharacterState1", "&Set default character state",
       &TRDFEditorForm::SetDefaultCharacterStateClick);
}

// Eight buttons to a row, placed in the order they are added. The sequence and character buttons
// fill row 0 and the remaining eight fill row 1. Hidden buttons still take their slot, because the
// position comes from the layout's count.
void TRDFEditorForm::buildButtons(QWidget* parent) {
  auto* g = new QGridLayout(parent);
  const auto button = [this, g](const char* name, const char* caption,
                                void (TRDFEditorForm::*slot)()) {
    return AddEditorButton(*g, 8, name, caption, this, slot);
  };
  button("InsertSequenceButton", "Insert sequence", &TRDFEditorForm::InsertSequenceClick);
  button("AddFinalSequenceButton", "Add final sequence", &TRDFEditorForm::AddFinalSequenceClick);
  button("DuplicateSequenceButton", "Duplicate sequence", &TRDFEditorForm::DuplicateSequenceClick);
  button("DeleteSequenceButton", "Delete Sequence", &TRDFEditorForm::DeleteSequenceClick);
  button("InsertCharacterButton", "Insert character", &TRDFEditorForm::InsertCharacterClick);
  button("AddFinalCharacterButton", "Add final character", &TRDFEditorForm::AddFinalCharacterClick);
  button("DuplicateCharacterButton", "Duplicate character",
         &TRDFEditorForm::DuplicateCharacterClick);
  button("DeleteCharacterButton", "Delete character", &TRDFEditorForm::DeleteCharacterClick);
  button("CheckDataButton", "Check data", &TRDFEditorForm::CheckDataClick)->hide();
  button("SaveButton", "Save", &TRDFEditorForm::SaveClick);
  button("ExitButton", "Exit", &TRDFEditorForm::ExitClick);
  // Disabled until refreshCells or refillGrids enable it from CanUndo.
  UndoButton_ = button("UndoButton", "Undo", &TRDFEditorForm::UndoClick);
  UndoButton_->setEnabled(false);
  button("ReplaceAmbiguousButton", "Replace ambiguous states",
         &TRDFEditorForm::ReplaceAmbiguousClick)
      ->setVisible(!editor_.IsAmino());
  button("BinarizationButton", "Binarization", &TRDFEditorForm::BinarizationClick)
      ->setVisible(editor_.DataTypeWord() == "multistate");
  button("ChangeMultipleWeightsButton", "Change multiple weights",
         &TRDFEditorForm::ChangeMultipleWeightsClick);
  button("SwitchInputWindowButton", "Switch input window",
         &TRDFEditorForm::SwitchInputWindowClick);
}

// False when opening by the dialog fails, in which case CreateRdfEditor drops the form.
bool TRDFEditorForm::OpenStep() {
  if (!editor_.OpenWithDialog()) return false;
  showEditBox();
  return true;
}

// Shared by Create and by opening a file: the creation box gives way to the data editor.
void TRDFEditorForm::showEditBox() {
  creation_.Box->hide();
  EditBox_->show();
  refillGrids();
}

void TRDFEditorForm::refreshCells() {
  grids_->RefreshAll();
  UndoButton_->setEnabled(editor_.CanUndo());
}

// The current cell is read before the refill and then clamped to 1..count. Deleting taxon 5 of 5
// leaves 4 taxa, and min(max(5,1),4) selects taxon 4. With no current cell (0), the first row or
// column is selected.
void TRDFEditorForm::refillGrids() {
  const int taxon = CurrentTaxon();
  const int character = CurrentCharacter();
  grids_->RefillAll();
  UndoButton_->setEnabled(editor_.CanUndo());
  const Trdf_DataSet& set = editor_.DataSet();
  SelectCell(std::min(std::max(taxon, 1), set.TaxaCount()),
             std::min(std::max(character, 1), set.CharacterCount()));
}

// The current cell's taxon, or 0 when there is none.
int TRDFEditorForm::CurrentTaxon() const { return CurrentBodyRow(*views_.Body); }

int TRDFEditorForm::CurrentCharacter() const { return CurrentBodyColumn(*views_.Body); }

void TRDFEditorForm::SelectCell(int taxon, int character) {
  SelectBodyCell(*views_.Body, taxon, character);
}

// On failure the creation box stays up, so the numbers can be changed.
void TRDFEditorForm::CreateButtonClick() {
  if (!editor_.CreateDataSet(creation_.Sequences->value(), creation_.Columns->value(),
                             creation_.Weight->value()))
    return;
  showEditBox();
}

// Inserts at the current taxon, or at 1 without one. A positive `at` marks success, and the new
// row is selected in the current column.
void TRDFEditorForm::InsertSequenceClick() {
  const int at = editor_.AddTaxon(TRdfInsertKind::Insert, std::max(CurrentTaxon(), 1));
  refillGrids();
  if (at > 0) SelectCell(at, std::max(CurrentCharacter(), 1));
}

void TRDFEditorForm::AddFinalSequenceClick() {
  const int at = editor_.AddTaxon(TRdfInsertKind::AddFinal, 0);
  refillGrids();
  if (at > 0) {
    SelectCell(at, std::max(CurrentCharacter(), 1));
    // Focus moves to the taxon names so the new sequence's name can be typed at once.
    views_.TaxonNames->setFocus();
  }
}

void TRDFEditorForm::DuplicateSequenceClick() {
  if (CurrentTaxon() == 0) return;
  editor_.AddTaxon(TRdfInsertKind::Duplicate, CurrentTaxon());
  refillGrids();
}

void TRDFEditorForm::DeleteSequenceClick() {
  if (CurrentTaxon() == 0) return;
  editor_.DeleteTaxon(CurrentTaxon());
  refillGrids();
}

// Only starts when the editor allows the kind. The position is kept for OKButtonClick. Disabling
// the edit box keeps the selection and the data set from changing until OK.
void TRDFEditorForm::beginCharacterInsert(TRdfInsertKind kind, int position) {
  if (!editor_.CanAddCharacter(kind)) return;
  pendingCharacter_ = position;
  EditBox_->setEnabled(false);
  values_.InsertBox->show();
}

void TRDFEditorForm::InsertCharacterClick() {
  beginCharacterInsert(TRdfInsertKind::Insert, std::max(CurrentCharacter(), 1));
}

void TRDFEditorForm::AddFinalCharacterClick() {
  // One past the last character: with 7 characters the new one becomes character 8.
  beginCharacterInsert(TRdfInsertKind::AddFinal, editor_.DataSet().CharacterCount() + 1);
}

// An exact match with a list entry wins; otherwise StateEntryForText maps the typed text to an
// entry. The box is set to that entry, and its first character is the state.
char TRDFEditorForm::chosenState(QComboBox* box) const {
  int entry = box->findText(box->currentText());
  if (entry < 0) entry = StateEntryForText(editor_.StateList(), box->currentText().toStdString());
  box->setCurrentIndex(entry);
  return editor_.StateList()[static_cast<std::size_t>(entry)][0];
}

void TRDFEditorForm::OKButtonClick() {
  const char state = chosenState(values_.InsertValues);
  // The new character's weight comes from the creation box's default weight spin.
  const bool ok = editor_.InsertCharacter(pendingCharacter_, state, creation_.Weight->value());
  values_.InsertBox->hide();
  EditBox_->setEnabled(true);
  refillGrids();
  // On success the inserted column is selected in the current row, or in row 1.
  if (ok) SelectCell(std::max(CurrentTaxon(), 1), pendingCharacter_);
}

void TRDFEditorForm::DuplicateCharacterClick() {
  if (CurrentCharacter() == 0) return;
  editor_.DuplicateCharacter(CurrentCharacter());
  refillGrids();
}

void TRDFEditorForm::DeleteCharacterClick() {
  if (CurrentCharacter() == 0) return;
  editor_.DeleteCharacter(CurrentCharacter());
  refillGrids();
}

// The character is kept for ContinueButtonClick; without a current character nothing opens.
void TRDFEditorForm::SetDefaultCharacterStateClick() {
  defaultCharacter_ = CurrentCharacter();
  if (defaultCharacter_ == 0) return;
  values_.NameEdit->setText(Q(editor_.DataSet().Character(defaultCharacter_).Name));
  // Held back like the insertion, so the character cannot move away before Continue.
  EditBox_->setEnabled(false);
  values_.DefaultBox->show();
}

void TRDFEditorForm::ContinueButtonClick() {
  const char state = chosenState(values_.DefaultValues);
  // The state is set only while the kept character is still within 1..count.
  if (defaultCharacter_ >= 1 && defaultCharacter_ <= editor_.DataSet().CharacterCount())
    editor_.SetDefaultState(defaultCharacter_, state);
  values_.DefaultBox->hide();
  EditBox_->setEnabled(true);
  refillGrids();
}

// A taxon or character of 0 in the problem means none; the current one, or 1, is used instead.
void TRDFEditorForm::CheckDataClick() {
  if (const auto problem = editor_.CheckData()) {
    SelectCell(problem->taxon > 0 ? problem->taxon : std::max(CurrentTaxon(), 1),
               problem->character > 0 ? problem->character : std::max(CurrentCharacter(), 1));
  }
}

void TRDFEditorForm::SaveClick() {
  // The open cell is committed first so its text is saved too. A refused text stops the save.
  if (!grids_->CommitOpenEditor()) return;
  // The check runs inside the save; repeat it here only to select the faulty row or column.
  if (const auto problem = editor_.CheckData()) {
    SelectCell(problem->taxon > 0 ? problem->taxon : std::max(CurrentTaxon(), 1),
               problem->character > 0 ? problem->character : std::max(CurrentCharacter(), 1));
    return;
  }
  editor_.SaveWithDialog();
}

// Setting exitConfirmed_ lets the close that follows through EditorMayClose without asking a
// second time.
void TRDFEditorForm::ExitClick() {
  if (!grids_->CommitOpenEditor() || !editor_.ConfirmExit()) return;
  exitConfirmed_ = true;
  close();
}

// Every way of closing the window ends here. EditorMayClose commits an open cell and asks for
// confirmation when needed.
void TRDFEditorForm::closeEvent(QCloseEvent* event) {
  if (EditorMayClose(exitConfirmed_, *EditBox_, *grids_, [this] { return editor_.ConfirmExit(); }))
    event->accept();
  else
    event->ignore();
}

void TRDFEditorForm::UndoClick() {
  editor_.Undo();
  refillGrids();
}

void TRDFEditorForm::ReplaceAmbiguousClick() {
  // The grids are refilled only when the editor reports that something was replaced.
  if (editor_.ReplaceAmbiguousStates()) refillGrids();
}

void TRDFEditorForm::BinarizationClick() {
  editor_.Binarize();
  refillGrids();
}

// Does nothing without characters. The dialog offers all character names and starts at character
// 1's weight, and the chosen weight goes to its start..end range.
void TRDFEditorForm::ChangeMultipleWeightsClick() {
  const Trdf_DataSet& set = editor_.DataSet();
  if (set.CharacterCount() == 0) return;
  std::vector<std::string> names;
  for (const Trdf_Character& c : set.Characters) names.push_back(c.Name);
  TDlgListSelection dialog(this);
  dialog.SetNames(names);
  dialog.SetWeight(set.Character(1).Weight);
  if (dialog.exec() != QDialog::Accepted) return;
  editor_.SetWeights(dialog.GetStart(), dialog.GetEnd(), dialog.GetWeight());
  refillGrids();
}

// Each listed widget flips between shown and hidden, swapping the body with the information grid.
// The taxon names and the vertical scroll bar stay as they are.
void TRDFEditorForm::SwitchInputWindowClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{views_.Weights, views_.ColumnNames, views_.Body,
                                                     views_.Frequencies, views_.Information,
                                                     views_.Horizontal, views_.ColumnLabels[0],
                                                     views_.ColumnLabels[1]})
    w->setVisible(w->isHidden());
}

// Enter moves one column right, but never past the last character, and is used up even at the last
// one. Tab and keys that are not typing go back to the view. A typed character goes to TypeState
// at the current cell; toLatin1 gives '\0' for characters outside Latin-1, and those are
// swallowed.
bool TRDFEditorForm::stateGridKey(QKeyEvent* key) {
  const int k = key->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    if (CurrentCharacter() > 0 && CurrentCharacter() < editor_.DataSet().CharacterCount())
      SelectCell(CurrentTaxon(), CurrentCharacter() + 1);
    return true;
  }
  const QString text = key->text();
  if (k == Qt::Key_Tab || text.size() != 1 || !text[0].isPrint() ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  const char c = text[0].toLatin1();
  if (c == '\0' || CurrentTaxon() == 0 || CurrentCharacter() == 0) return true;
  editor_.TypeState(CurrentTaxon(), CurrentCharacter(), c);
  refillGrids();
  return true;
}

// Delete clears the field and Paste fills it, and both refill the grids. Copy changes nothing, so
// it returns without a refill. Other keys return false and reach the view.
bool TRDFEditorForm::informationGridKey(QKeyEvent* key) {
  const QModelIndex index = views_.Information->currentIndex();
  // Keys reach the grid itself only while no cell editor is open.
  if (!index.isValid()) return false;
  const int field = index.column() + 1;
  const int taxon = index.row() + 1;
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
    editor_.SetInfo(field, taxon, "");
  } else if (key->matches(QKeySequence::Copy)) {
    editor_.CopyInfo(field, taxon);
    return true;
  } else if (key->matches(QKeySequence::Paste)) {
    editor_.PasteInfo(field, taxon);
  } else {
    return false;
  }
  refillGrids();
  return true;
}

// Only key presses on the body and the information grid are handled here; everything else takes
// the usual path.
bool TRDFEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == views_.Body) return stateGridKey(key);
    if (watched == views_.Information) return informationGridKey(key);
  }
  return QWidget::eventFilter(watched, event);
}

// In create mode the form is returned at once. Otherwise the open must succeed, and on failure the
// unique_ptr deletes the form. The caller owns the returned form.
QWidget* CreateRdfEditor(const std::string& dataType) {
  auto form = std::make_unique<TRDFEditorForm>(dataType, EditorCreateMode);
  if (!EditorCreateMode && !form->OpenStep()) return nullptr;
  return form.release();
}
