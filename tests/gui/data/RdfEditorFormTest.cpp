// The data-type dialog, the rdf editor window and the multiple-weights dialog, driven offscreen
// through their controls.
#include "Create_modifyForm.h"
#include "DlgChangeMultipleWeightsForm.h"
#include "EditorGridTestHelpers.h"
#include "Oberflaeche.h"
#include "RDF_Editor_GridForm.h"
#include "RdfMessages.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace rdf_editor_messages;

namespace {

// Resolves a name under the editor folder of the test data and returns it as a string, the form in
// which the scripted open dialog and OpenEditor take paths.
std::string Fixture(const std::string& name) {
  return testpaths::testData("editor/" + name).string();
}

// Runs `act` on the first visible dialog of type D once a modal loop has shown it. When none
// appears the open dialogs are rejected so the test fails instead of hanging.
template <class D>
void WhenShown(std::function<void(D*)> act, int attempt = 0) {
  // The timer fires inside the modal loop that the call under test starts, so WhenShown has to be
  // called before that call; each try waits 10 ms, and with up to 200 retries the dialog gets
  // about two seconds to appear.
  QTimer::singleShot(10, [act, attempt] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // qobject_cast passes over top-level widgets of other types, and the visibility check passes
      // over a dialog of type D that is built but not yet shown or already closed.
      if (auto* d = qobject_cast<D*>(w); d != nullptr && d->isVisible()) {
        act(d);
        return;
      }
    }
    // A retry queues a fresh timer instead of looping here, so the event loop runs between tries
    // and the dialog can be shown in the meantime; act is copied into each new lambda.
    if (attempt < 200) return WhenShown<D>(act, attempt + 1);
    ADD_FAILURE() << "dialog not shown";
    // Rejecting every visible dialog ends their modal loops, so the blocked call under test
    // returns and the failure recorded above is reported.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) d->reject();
  });
}

// The editor window on a fixture, opened as the main window opens it.
std::unique_ptr<TRDFEditorForm> OpenEditor(ScriptedDialogsScope& s, const std::string& type,
                                           const std::string& file) {
  // Modify mode makes CreateRdfEditor ask for a file, so the answer to that open dialog has to be
  // queued here, before the call.
  EditorCreateMode = false;
  s.dialogs.openFile(file);
  // The cast relies on the window that CreateRdfEditor builds being a TRDFEditorForm; a null
  // result stays null so callers can test it.
  std::unique_ptr<TRDFEditorForm> form(static_cast<TRDFEditorForm*>(CreateRdfEditor(type)));
  // Shown so that the isVisible checks in the tests see the real visibility of the boxes and
  // buttons.
  if (form) form->show();
  return form;
}

}  // namespace

// --- the data-type dialog ---

class DataTypeDialogWords : public ::testing::TestWithParam<TDataTypeEntry> {};

// Runs once per entry of DataTypeEntries: clicking that entry's radio button in create mode must
// give back the entry's word.
TEST_P(DataTypeDialogWords, ContinueReturnsTheCheckedTypesWord) {
  ScriptedDialogsScope s;
  const TDataTypeEntry entry = GetParam();
  QString caption;
  // Queued before RunDataTypeDialog because that call blocks in the dialog's modal loop until a
  // button closes it.
  WhenShown<TFile_selection>([&](TFile_selection* d) {
    caption = d->windowTitle();
    Child<QRadioButton>(d, entry.radio)->click();
    Child<QPushButton>(d, "ContinueButton")->click();
  });
  // false asks for create mode, which the caption "Create new file" and createMode below confirm.
  const auto choice = RunDataTypeDialog(nullptr, false);
  ASSERT_TRUE(choice.has_value());
  EXPECT_TRUE(choice->createMode);
  EXPECT_EQ(choice->dataType, entry.word);
  EXPECT_EQ(caption, QStringLiteral("Create new file"));
}

// The radio button's object name serves as the test name suffix, so each entry needs a distinct
// name made of identifier characters.
INSTANTIATE_TEST_SUITE_P(AllTypes, DataTypeDialogWords, ::testing::ValuesIn(DataTypeEntries),
                         [](const auto& info) { return std::string(info.param.radio); });

// In modify mode the dialog opens with the nucleotide and modify radios checked and the help
// button hidden; continuing at once gives the word for nucleotide data, which is multistate.
TEST(DataTypeDialog, ModifyModeHidesHelpAndKeepsNucleotidesPreselected) {
  ScriptedDialogsScope s;
  bool helpVisible = true;
  QString caption;
  WhenShown<TFile_selection>([&](TFile_selection* d) {
    caption = d->windowTitle();
    helpVisible = Child<QPushButton>(d, "HelpButton")->isVisible();
    EXPECT_TRUE(Child<QRadioButton>(d, "Nucleotide")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(d, "RadioModify")->isChecked());
    Child<QPushButton>(d, "ContinueButton")->click();
  });
  const auto choice = RunDataTypeDialog(nullptr, true);
  ASSERT_TRUE(choice.has_value());
  EXPECT_FALSE(choice->createMode);
  EXPECT_EQ(choice->dataType, "multistate");
  EXPECT_FALSE(helpVisible);
  EXPECT_EQ(caption, QStringLiteral("File selection"));
}

// Exit closes the dialog with no choice even after a radio button was clicked.
TEST(DataTypeDialog, ExitReturnsNothing) {
  ScriptedDialogsScope s;
  WhenShown<TFile_selection>([](TFile_selection* d) {
    Child<QRadioButton>(d, "AminoRadio")->click();
    Child<QPushButton>(d, "ExitButton")->click();
  });
  EXPECT_FALSE(RunDataTypeDialog(nullptr, false).has_value());
}

TEST(DataTypeDialog, AccessorsAndHelp) {
  ScriptedDialogsScope s;
  // Built directly without a modal loop: a new dialog reads multistate and create mode.
  TFile_selection d;
  EXPECT_EQ(d.DataType(), "multistate");
  EXPECT_TRUE(d.IsCreateMode());
  d.SelectDataType("rflp");
  EXPECT_EQ(d.DataType(), "rflp");
  // "nucleotide" is no word the dialog gives back, since nucleotide data reports multistate, so
  // the earlier choice rflp stays.
  d.SelectDataType("nucleotide");
  EXPECT_EQ(d.DataType(), "rflp");
  d.SetCreateMode(false);
  EXPECT_FALSE(d.IsCreateMode());
  d.SetCreateMode(true);
  EXPECT_TRUE(d.IsCreateMode());
  // The help text goes through the scripted message box, so exactly one message is recorded and
  // searched for its part on sequence data.
  Child<QPushButton>(&d, "HelpButton")->click();
  ASSERT_EQ(s.dialogs.messages().size(), 1u);
  EXPECT_NE(s.dialogs.messages()[0].find(
                "DNA OR AMINO ACID SEQUENCES: Proceed directly to the appropriate menu."),
            std::string::npos);
}

// --- opening the editor ---

TEST(RdfEditorForm, CreateModeBuildsTheDataSetFromTheSpins) {
  ScriptedDialogsScope s;
  // Create mode opens the window on the creation box with its three spin boxes preset to 10 and no
  // file dialog.
  EditorCreateMode = true;
  std::unique_ptr<QWidget> window(CreateRdfEditor("multistate"));
  ASSERT_NE(window, nullptr);
  window->show();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("RDF-Editor"));
  auto* creation = Child<QGroupBox>(window.get(), "CreationBox");
  auto* edit = Child<QGroupBox>(window.get(), "EditBox");
  EXPECT_TRUE(creation->isVisible());
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(Child<QSpinBox>(window.get(), "NumberSequencesSpin")->value(), 10);
  EXPECT_EQ(Child<QSpinBox>(window.get(), "NumberCharactersSpin")->value(), 10);
  EXPECT_EQ(Child<QSpinBox>(window.get(), "DefaultWeightSpin")->value(), 10);

  // Three sequences of one character each: the names grid then has rows 0 to 2, so row 2 holds the
  // third default name SQ3.
  Child<QSpinBox>(window.get(), "NumberSequencesSpin")->setValue(3);
  Child<QSpinBox>(window.get(), "NumberCharactersSpin")->setValue(1);
  Child<QPushButton>(window.get(), "CreateButton")->click();
  EXPECT_FALSE(creation->isVisible());
  EXPECT_TRUE(edit->isVisible());
  auto* names = Child<QTableView>(window.get(), "SequencesGrid");
  auto* states = Child<QTableView>(window.get(), "EditGrid");
  ASSERT_EQ(names->model()->rowCount(), 3);
  EXPECT_EQ(Cell(names, 2, 0), QStringLiteral("SQ3"));
  // Cell takes zero-based row and column; every new state is A, the new character is named CH1,
  // its weight is the default weight 10 and each frequency is 1.
  EXPECT_EQ(Cell(states, 1, 0), QStringLiteral("A"));
  EXPECT_EQ(Cell(Child<QTableView>(window.get(), "CharactersGrid"), 0, 0), QStringLiteral("CH1"));
  EXPECT_EQ(Cell(Child<QTableView>(window.get(), "WeightGrid"), 0, 0), QStringLiteral("10"));
  EXPECT_EQ(Cell(Child<QTableView>(window.get(), "FrequencyGrid"), 0, 0), QStringLiteral("1"));
  // Creating asks for no file and shows no message.
  EXPECT_TRUE(s.dialogs.events().empty());
}

// Cancelling the open dialog gives no window and no message; a binary file opened as multistate
// gives no window and the BinaryEditor message, the only message recorded.
TEST(RdfEditorForm, ModifyModeFailuresGiveNoWindow) {
  ScriptedDialogsScope s;
  EditorCreateMode = false;
  s.dialogs.openFile(std::nullopt);
  EXPECT_EQ(CreateRdfEditor("multistate"), nullptr);
  s.dialogs.openFile(Fixture("binary.rdf"));
  EXPECT_EQ(CreateRdfEditor("multistate"), nullptr);
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::BinaryEditor});
}

// Damaged data files give no window and the reader's reason: a frequency that is no whole number
// (once read as 1 without a word), and a digit in amino-acid data, which the editor takes for a
// binary file opened as the wrong type.
TEST(RdfEditorForm, DamagedFilesGiveNoWindowAndTheirReason) {
  struct Case {
    const char* type;
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"multistate", "rdf/frequency_exponent.rdf",
       "Line 6: the frequency \"2e1\" of sequence T2 is no whole number. Please correct the data file "
       "and then try again."},
      {"amino", "rdf/digit_in_sequence.ami", rdf_messages::BinaryEditor},
  };
  // Each case gets its own scope, so messages do not carry over from one file to the next.
  for (const Case& c : cases) {
    ScriptedDialogsScope s;
    // testData is used directly because these files lie outside the editor folder that Fixture
    // reads.
    EXPECT_EQ(OpenEditor(s, c.type, testpaths::testData(c.file).string()), nullptr) << c.file;
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message}) << c.file;
  }
}

// The ambiguity button shows for multistate and binary data, binarization only for multistate, and
// amino acid data gets neither; in all three cases the check button is hidden and undo is disabled
// until a change.
TEST(RdfEditorForm, ButtonsFollowTheDataType) {
  struct Case {
    const char* type;
    const char* file;
    bool replace, binarize;
  };
  for (const Case& c : {Case{"multistate", "nucleotide.rdf", true, true},
                        Case{"binary", "binary.rdf", true, false},
                        Case{"amino", "amino.ami", false, false}}) {
    ScriptedDialogsScope s;
    auto form = OpenEditor(s, c.type, Fixture(c.file));
    ASSERT_NE(form, nullptr) << c.type;
    EXPECT_EQ(Child<QPushButton>(form.get(), "ReplaceAmbiguousButton")->isVisible(), c.replace);
    EXPECT_EQ(Child<QPushButton>(form.get(), "BinarizationButton")->isVisible(), c.binarize);
    EXPECT_FALSE(Child<QPushButton>(form.get(), "CheckDataButton")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(form.get(), "UndoButton")->isEnabled());
    // The state combo box holds one entry per state that EditorStatesFor lists for the type.
    EXPECT_EQ(Child<QComboBox>(form.get(), "CharacterStates")->count(),
              static_cast<int>(EditorStatesFor(c.type).list.size()));
  }
}

TEST(RdfEditorForm, OpensAFixtureIntoTheGrids) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  auto* states = Child<QTableView>(form.get(), "EditGrid");
  // The fixture has four taxa as rows and five characters as columns.
  ASSERT_EQ(states->model()->rowCount(), 4);
  ASSERT_EQ(states->model()->columnCount(), 5);
  EXPECT_EQ(Cell(states, 1, 4), QStringLiteral("R"));
  EXPECT_EQ(states->model()->index(1, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(states->model()->index(1, 3).data(Qt::BackgroundRole).value<QColor>(),
            QColor(Qt::yellow));
  // Row 3 is taxon T4, whose frequency 3 is copied when it is duplicated further down.
  EXPECT_EQ(Cell(Child<QTableView>(form.get(), "FrequencyGrid"), 3, 0), QStringLiteral("3"));
  auto* info = Child<QTableView>(form.get(), "FurtherInformationGrid");
  EXPECT_EQ(Cell(info, 0, 0), QStringLiteral("Cave"));
  EXPECT_EQ(info->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Group 1"));
  // Row 0, column 2 of the weight grid is the weight 5 of character 3.
  EXPECT_EQ(Cell(Child<QTableView>(form.get(), "WeightGrid"), 0, 2), QStringLiteral("5"));
  EXPECT_TRUE(s.dialogs.messages().empty());
}

// --- editing cells ---

TEST(RdfEditorForm, StateGridTakesKeysAndRefusesOthers) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  auto* states = Child<QTableView>(form.get(), "EditGrid");
  // SelectCell takes one-based taxon and character, while Cell takes zero-based row and column:
  // taxon 2, character 3 shows at row 1, column 2.
  form->SelectCell(2, 3);
  QTest::keyClick(states, Qt::Key_A);
  // The key writes the state A at position 3 of T2's states, giving ACATR.
  EXPECT_EQ(form->Editor().DataSet().Taxon(2).States, "ACATR");
  EXPECT_EQ(Cell(states, 1, 2), QStringLiteral("A"));
  // Return moves to the next character, here from 3 to 4.
  QTest::keyClick(states, Qt::Key_Return);
  EXPECT_EQ(form->CurrentCharacter(), 4);
  // A key that is no state of the type is refused with a message showing it in upper case, and the
  // states stay as they were.
  QTest::keyClick(states, 'x');
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{"Incorrect character: X"});
  EXPECT_EQ(form->Editor().DataSet().Taxon(2).States, "ACATR");
  // Enter stops at the last column.
  form->SelectCell(2, 5);
  QTest::keyClick(states, Qt::Key_Return);
  EXPECT_EQ(form->CurrentCharacter(), 5);
}

TEST(RdfEditorForm, NameCellsAreMaskedAndCommittedThroughTheDataSet) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  auto* names = Child<QTableView>(form.get(), "SequencesGrid");
  // The entry is turned to upper case, where it equals the existing T2, so it is refused and the
  // cell goes back to T1.
  TypeIntoCell(names, 0, 0, QStringLiteral("t2"));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::NameExists});
  EXPECT_EQ(Cell(names, 0, 0), QStringLiteral("T1"));

  s.dialogs.clear();
  // The 22-character entry loses the underscore and the hyphen, turns to upper case and is cut to
  // 15 characters: NEW1 plus ABCDEFGHIJK; Key_Down commits it and moves to taxon 2.
  TypeIntoCell(names, 0, 0, QStringLiteral("new_1-abcdefghijklmnop"), Qt::Key_Down);
  EXPECT_EQ(form->Editor().DataSet().Taxon(1).Name, "NEW1ABCDEFGHIJK");
  EXPECT_EQ(form->CurrentTaxon(), 2);
  EXPECT_TRUE(s.dialogs.messages().empty());
  // An accepted edit enables undo.
  EXPECT_TRUE(Child<QPushButton>(form.get(), "UndoButton")->isEnabled());

  auto* characters = Child<QTableView>(form.get(), "CharactersGrid");
  // Row 0, column 1 of the characters grid is character 2; Key_Right commits the name and moves to
  // character 3.
  TypeIntoCell(characters, 0, 1, QStringLiteral("pos2"), Qt::Key_Right);
  EXPECT_EQ(form->Editor().DataSet().Character(2).Name, "POS2");
  EXPECT_EQ(form->CurrentCharacter(), 3);
}

TEST(RdfEditorForm, NumberCellsReportTextsThatAreNoNumber) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  auto* frequencies = Child<QTableView>(form.get(), "FrequencyGrid");
  // Row 1 is T2; the stored frequency ends as 1234.
  TypeIntoCell(frequencies, 1, 0, QStringLiteral("12x345"));
  EXPECT_EQ(form->Editor().DataSet().Taxon(2).Frequency, 1234);
  // An empty frequency leaves the stored value unchanged.
  TypeIntoCell(frequencies, 1, 0, QString());
  EXPECT_EQ(form->Editor().DataSet().Taxon(2).Frequency, 1234);

  auto* weights = Child<QTableView>(form.get(), "WeightGrid");
  // "150" in the weight of C1 ends as 15 with no message of its own.
  TypeIntoCell(weights, 0, 0, QStringLiteral("150"));
  EXPECT_EQ(form->Editor().DataSet().Character(1).Weight, 15);
  // An empty weight, unlike an empty frequency, stores 0 and shows 0 in the cell.
  TypeIntoCell(weights, 0, 1, QString());
  EXPECT_EQ(form->Editor().DataSet().Character(2).Weight, 0);
  EXPECT_EQ(Cell(weights, 0, 1), QStringLiteral("0"));
  // The frequency entries give the first two messages and the empty weight of C2 the last.
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{BadFrequency("T2"), rdf_messages::FrequencyRange,
                                      BadWeight("C2")}));
}

TEST(RdfEditorForm, InformationGridCopiesPastesAndDeletes) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  // The switch button swaps the state grid for the information grid.
  Child<QPushButton>(form.get(), "SwitchInputWindowButton")->click();
  auto* info = Child<QTableView>(form.get(), "FurtherInformationGrid");
  EXPECT_TRUE(info->isVisible());
  EXPECT_FALSE(Child<QTableView>(form.get(), "EditGrid")->isVisible());
  info->setFocus();
  // Copy and paste act on the current cell: Cave from taxon 1, column 0 lands in Info[1] of taxon
  // 3, as information columns are zero-based in both the grid and the vector.
  info->setCurrentIndex(info->model()->index(0, 0));
  QTest::keyClick(info, Qt::Key_C, Qt::ControlModifier);
  info->setCurrentIndex(info->model()->index(2, 1));
  QTest::keyClick(info, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->Editor().DataSet().Taxon(3).Info[1], "Cave");
  info->setCurrentIndex(info->model()->index(0, 0));
  // Delete empties the current cell.
  QTest::keyClick(info, Qt::Key_Delete);
  EXPECT_EQ(form->Editor().DataSet().Taxon(1).Info[0], "");
  // Typed text is stored in upper case without spaces.
  TypeIntoCell(info, 1, 2, QStringLiteral("line b"));
  EXPECT_EQ(form->Editor().DataSet().Taxon(2).Info[2], "LINEB");
}

TEST(RdfEditorForm, ScrollBarsMoveTheGridsTogether) {
  ScriptedDialogsScope s;
  EditorCreateMode = true;
  // Binary data in create mode with 300 taxa and 400 characters needs far more room than an 800 by
  // 500 window, so both bars get a range.
  std::unique_ptr<QWidget> window(CreateRdfEditor("binary"));
  window->resize(800, 500);
  window->show();
  Child<QSpinBox>(window.get(), "NumberSequencesSpin")->setValue(300);
  Child<QSpinBox>(window.get(), "NumberCharactersSpin")->setValue(400);
  Child<QPushButton>(window.get(), "CreateButton")->click();
  // Lets the layout settle so the bars' maxima are set before they are read.
  QCoreApplication::processEvents();
  auto* vertical = Child<QScrollBar>(window.get(), "ScrollVert");
  auto* horizontal = Child<QScrollBar>(window.get(), "ScrollHoriz");
  ASSERT_GT(vertical->maximum(), 0);
  ASSERT_GT(horizontal->maximum(), 0);
  vertical->setValue(vertical->maximum() / 2);
  horizontal->setValue(horizontal->maximum() / 3);
  // The vertical bar drives the grids with one row per taxon, the horizontal bar those with one
  // column per character.
  for (const char* name : {"EditGrid", "SequencesGrid", "FrequencyGrid"})
    EXPECT_EQ(Child<QTableView>(window.get(), name)->verticalScrollBar()->value(),
              vertical->value())
        << name;
  for (const char* name : {"EditGrid", "CharactersGrid", "WeightGrid"})
    EXPECT_EQ(Child<QTableView>(window.get(), name)->horizontalScrollBar()->value(),
              horizontal->value())
        << name;
  // Moving in one grid moves the bar and the others.
  auto* names = Child<QTableView>(window.get(), "SequencesGrid");
  // Row 299 is the last taxon; making it current scrolls the names grid to its end, and the shared
  // bar and the state grid follow.
  names->setCurrentIndex(names->model()->index(299, 0));
  EXPECT_EQ(vertical->value(), vertical->maximum());
  EXPECT_EQ(Child<QTableView>(window.get(), "EditGrid")->verticalScrollBar()->value(),
            vertical->maximum());
}

// --- inserting and deleting ---

TEST(RdfEditorForm, InsertsAndDeletesTaxaAndCharacters) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  // A reference into the editor's data set, so each check below sees the state after the latest
  // click.
  const Trdf_DataSet& set = form->Editor().DataSet();
  const auto click = [&](const char* name) { Child<QPushButton>(form.get(), name)->click(); };

  form->SelectCell(2, 1);
  // Inserting at taxon 2 places a new taxon there, named from a counter that starts at SQ1 and
  // filled with each character's most frequent state.
  click("InsertSequenceButton");
  ASSERT_EQ(set.TaxaCount(), 5);
  EXPECT_EQ(set.Taxon(2).Name, "SQ1");
  EXPECT_EQ(set.Taxon(2).States, "ACGTA");  // the characters' most frequent states
  // Appending takes the next counter name SQ2 and selects the new last taxon 6.
  click("AddFinalSequenceButton");
  EXPECT_EQ(set.Taxon(6).Name, "SQ2");
  EXPECT_EQ(form->CurrentTaxon(), 6);
  // Offscreen there may be no focus widget at all, so that case also passes.
  EXPECT_TRUE(Child<QTableView>(form.get(), "SequencesGrid")->hasFocus() ||
              !QApplication::focusWidget());
  form->SelectCell(5, 1);  // T4
  // The duplicate goes in at the current position and copies T4's frequency 3; deleting then
  // removes the current taxon, the duplicate, so T4 is back at 5 and 6 taxa remain.
  click("DuplicateSequenceButton");
  EXPECT_EQ(set.Taxon(5).Name, "SQ3");
  EXPECT_EQ(set.Taxon(5).Frequency, 3);
  click("DeleteSequenceButton");
  EXPECT_EQ(set.Taxon(5).Name, "T4");
  EXPECT_EQ(set.TaxaCount(), 6);

  // A new character: the state box asks first and holds the editor back.
  form->SelectCell(1, 2);
  // Inserting a character first shows the state box and disables the edit box until OK is clicked.
  click("InsertCharacterButton");
  auto* box = Child<QGroupBox>(form.get(), "DefaultCharacterStateBox");
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(Child<QGroupBox>(form.get(), "EditBox")->isEnabled());
  Child<QSpinBox>(form.get(), "DefaultWeightSpin")->setValue(4);
  auto* combo = Child<QComboBox>(form.get(), "CharacterStates");
  // The edit text picks the state entry that starts with it, here T.
  combo->setEditText(QStringLiteral("t"));
  Child<QPushButton>(form.get(), "OKButton")->click();
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(Child<QGroupBox>(form.get(), "EditBox")->isEnabled());
  // The new character goes in at position 2 with the name CH1 and weight 4, so taxon 1's ACGTA
  // becomes ATCGTA, and it becomes the current character.
  ASSERT_EQ(set.CharacterCount(), 6);
  EXPECT_EQ(set.Character(2).Name, "CH1");
  EXPECT_EQ(set.Character(2).Weight, 4);
  EXPECT_EQ(set.Taxon(1).States, "ATCGTA");
  EXPECT_EQ(form->CurrentCharacter(), 2);

  click("AddFinalCharacterButton");
  combo->setEditText(QStringLiteral("zzz"));  // no entry starts so: the first entry
  Child<QPushButton>(form.get(), "OKButton")->click();
  // The appended character is the seventh, named CH2, and its state A is the first entry.
  EXPECT_EQ(set.Character(7).Name, "CH2");
  EXPECT_EQ(set.Taxon(3).States.back(), 'A');

  form->SelectCell(1, 1);
  // Duplicating character 1 puts the copy, named CH3, at position 1; deleting removes it, so C1
  // returns there and 7 characters stay in the set and the grid.
  click("DuplicateCharacterButton");
  EXPECT_EQ(set.Character(1).Name, "CH3");
  click("DeleteCharacterButton");
  EXPECT_EQ(set.Character(1).Name, "C1");
  EXPECT_EQ(set.CharacterCount(), 7);
  EXPECT_EQ(Child<QTableView>(form.get(), "CharactersGrid")->model()->columnCount(), 7);
}

TEST(RdfEditorForm, PopupItemsAndDefaultStates) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  // The state popup holds one action per state of the type; triggering Guanine sets taxon 3,
  // character 2.
  form->SelectCell(3, 2);
  QAction* guanine = nullptr;
  for (QAction* a : Child<QMenu>(form.get(), "StatePopup")->actions())
    if (a->text() == QStringLiteral("G = Guanine")) guanine = a;
  ASSERT_NE(guanine, nullptr);
  guanine->trigger();
  EXPECT_EQ(form->Editor().DataSet().Taxon(3).States, "GGGTA");

  // Character 4 is index 3 in the zero-based states string.
  form->SelectCell(1, 4);
  // Setting the default state shows the character's name and disables editing until Continue.
  Child<QAction>(form.get(), "SetDefaultCharacterState1")->trigger();
  EXPECT_TRUE(Child<QGroupBox>(form.get(), "DefaultCharacterBox")->isVisible());
  EXPECT_EQ(Child<QLineEdit>(form.get(), "CharacterNameEdit")->text(), QStringLiteral("C4"));
  EXPECT_FALSE(Child<QGroupBox>(form.get(), "EditBox")->isEnabled());
  Child<QComboBox>(form.get(), "CharacterStateBox")->setCurrentIndex(2);  // C = Cytosine
  // Continue writes C at character 4 of every taxon, and a taxon appended afterwards takes C there
  // too.
  Child<QPushButton>(form.get(), "ContinueButton")->click();
  for (const Trdf_Sequence& t : form->Editor().DataSet().Taxa) EXPECT_EQ(t.States[3], 'C');
  Child<QAction>(form.get(), "AddFinalSequence1")->trigger();
  EXPECT_EQ(form->Editor().DataSet().Taxa.back().States[3], 'C');
}

TEST(RdfEditorForm, UndoIsOneStep) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  auto* undo = Child<QPushButton>(form.get(), "UndoButton");
  // A character and then a taxon are deleted; one undo brings back only the taxon, giving 4 taxa
  // but 4 of the 5 characters, and undo is disabled again.
  form->SelectCell(1, 1);
  Child<QPushButton>(form.get(), "DeleteCharacterButton")->click();
  Child<QPushButton>(form.get(), "DeleteSequenceButton")->click();
  EXPECT_TRUE(undo->isEnabled());
  undo->click();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(form->Editor().DataSet().TaxaCount(), 4);
  EXPECT_EQ(form->Editor().DataSet().CharacterCount(), 4);
  EXPECT_EQ(Child<QTableView>(form.get(), "EditGrid")->model()->columnCount(), 4);
}

// --- weights through the dialog ---

TEST(RdfEditorForm, MultipleWeightsThroughTheDialog) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  WhenShown<TDlgListSelection>([](TDlgListSelection* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Multiple characters weighting"));
    // The dialog opens with weight 10 and the end list at its first entry.
    EXPECT_EQ(Child<QLineEdit>(d, "EdtWeight")->text(), QStringLiteral("10"));
    EXPECT_EQ(Child<QComboBox>(d, "CmbEndList")->currentIndex(), 0);
    // With these choices characters 2 to 4 get the new weight while 1 and 5 keep 10.
    Child<QComboBox>(d, "cmbStartList")->setCurrentIndex(3);
    Child<QComboBox>(d, "CmbEndList")->setCurrentIndex(1);
    // A text that is no number is refused with a message while the dialog stays open, so the same
    // dialog then takes 6.
    Child<QLineEdit>(d, "EdtWeight")->setText(QStringLiteral("abc"));
    Child<QPushButton>(d, "BtnOK")->click();  // refused: the dialog stays
    Child<QLineEdit>(d, "EdtWeight")->setText(QStringLiteral("6"));
    Child<QPushButton>(d, "BtnOK")->click();
  });
  Child<QPushButton>(form.get(), "ChangeMultipleWeightsButton")->click();
  const Trdf_DataSet& set = form->Editor().DataSet();
  EXPECT_EQ(set.Character(1).Weight, 10);
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(set.Character(c).Weight, 6);
  EXPECT_EQ(set.Character(5).Weight, 10);
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{"The entered weight is invalid. Please correct"});

  // Out of range: each character refuses on its own and nothing changes.
  s.dialogs.clear();
  WhenShown<TDlgListSelection>([](TDlgListSelection* d) {
    // This range spans three characters; 150 is out of range, so each of them shows
    // WeightRange(150) and no weight changes.
    Child<QComboBox>(d, "CmbEndList")->setCurrentIndex(2);
    Child<QLineEdit>(d, "EdtWeight")->setText(QStringLiteral("150"));
    Child<QPushButton>(d, "BtnOK")->click();
  });
  Child<QPushButton>(form.get(), "ChangeMultipleWeightsButton")->click();
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>(3, rdf_messages::WeightRange(150)));
  EXPECT_EQ(set.Character(1).Weight, 10);
  EXPECT_EQ(set.Character(3).Weight, 6);

  // Cancel and the label "New weight" leave without a change.
  for (const char* leave : {"BtnCancel", "LblWeight"}) {
    WhenShown<TDlgListSelection>([leave](TDlgListSelection* d) {
      Child<QLineEdit>(d, "EdtWeight")->setText(QStringLiteral("1"));
      if (std::string(leave) == "BtnCancel")
        Child<QPushButton>(d, leave)->click();
      else
        QTest::mouseClick(Child<QWidget>(d, leave), Qt::LeftButton);
    });
    Child<QPushButton>(form.get(), "ChangeMultipleWeightsButton")->click();
    EXPECT_EQ(set.Character(1).Weight, 10) << leave;
  }
}

// --- saving and leaving ---

TEST(RdfEditorForm, SaveWritesWhatReadsBackEqual) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  form->SelectCell(1, 1);
  // The key T replaces A at taxon 1, character 1.
  QTest::keyClick(Child<QTableView>(form.get(), "EditGrid"), Qt::Key_T);
  // The save answer is queued before the click; the file is written with .rdf added to the name
  // given.
  s.dialogs.saveFile(dir.file("edited"));
  Child<QPushButton>(form.get(), "SaveButton")->click();
  ASSERT_NE(s.dialogs.lastFileRequest(), nullptr);
  // The save dialog is offered the name of the file that was opened.
  EXPECT_EQ(s.dialogs.lastFileRequest()->fileName, Fixture("nucleotide.rdf"));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{SavedNucleotide});

  Trdf_DataSet back;
  // Read back with the same state sets as the editor, so the written file must read without error.
  back.SetStateSets(EditorStatesFor("multistate").allowed, EditorStatesFor("multistate").ambiguous);
  bool error = false;
  ASSERT_TRUE(back.ReadRdfFile(dir.file("edited.rdf"), error, false, "Editor", false));
  EXPECT_EQ(back.Taxa, form->Editor().DataSet().Taxa);
  // The default states are no part of the file: the reader takes the most frequent ones.
  std::vector<Trdf_Character> expected = form->Editor().DataSet().Characters;
  // MajorityState is taken from what was read, since the file does not hold it, and every other
  // field must match.
  for (std::size_t c = 0; c < expected.size(); ++c)
    expected[c].MajorityState = back.Characters[c].MajorityState;
  EXPECT_EQ(back.Characters, expected);
  EXPECT_EQ(back.Taxon(1).States, "TCGTA");

  // Saved: Exit confirms and closes.
  s.dialogs.clear();
  // After a save Exit asks nothing, shows Completed and hides the window.
  Child<QPushButton>(form.get(), "ExitButton")->click();
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{Completed});
  EXPECT_FALSE(form->isVisible());
}

TEST(RdfEditorForm, FailedSaveShowsTheErrorAndExitStillWarns) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  // The folder "missing" does not exist in the new temporary directory, so writing fails and no
  // file appears.
  const std::string target = dir.file("missing/edited.rdf");
  s.dialogs.saveFile(target);
  Child<QPushButton>(form.get(), "SaveButton")->click();
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::CannotWrite(target)});
  EXPECT_FALSE(fs::exists(target));

  // Exit after the failed save still asks NotSaved; Cancel keeps the window and Ok closes it.
  s.dialogs.answer(DialogAnswer::Cancel);
  Child<QPushButton>(form.get(), "ExitButton")->click();
  EXPECT_TRUE(form->isVisible());
  s.dialogs.answer(DialogAnswer::Ok);
  Child<QPushButton>(form.get(), "ExitButton")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(s.dialogs.questions(), (std::vector<std::string>{NotSaved, NotSaved}));
}

TEST(RdfEditorForm, ClosingByTheTitleBarWarnsLikeExit) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  s.dialogs.answer(DialogAnswer::Cancel);
  // The title-bar close goes through the same question; close() returns false when it is
  // cancelled.
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  s.dialogs.answer(DialogAnswer::Ok);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(s.dialogs.questions(), (std::vector<std::string>{NotSaved, NotSaved}));
}

TEST(RdfEditorForm, SaveStopsAtAnEmptyNameAndSelectsIt) {
  ScriptedDialogsScope s;
  auto form = OpenEditor(s, "multistate", Fixture("nucleotide.rdf"));
  ASSERT_NE(form, nullptr);
  // Row 3 is taxon 4, whose name is emptied.
  TypeIntoCell(Child<QTableView>(form.get(), "SequencesGrid"), 3, 0, QString());
  form->SelectCell(1, 2);
  // No save dialog is queued: asking for one would fail the test.
  Child<QPushButton>(form.get(), "SaveButton")->click();
  // Save stops before asking for a file, reports the empty name and selects that taxon, and the
  // data stays unsaved.
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{EmptyTaxonName});
  EXPECT_EQ(form->CurrentTaxon(), 4);
  EXPECT_FALSE(form->Editor().Saved());
}

TEST(RdfEditorForm, AminoAcidsSaveAsAmi) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  auto form = OpenEditor(s, "amino", Fixture("amino.ami"));
  ASSERT_NE(form, nullptr);
  // The name given ends in .rdf, yet amino acid data is written as .ami and offered with the
  // matching filter.
  s.dialogs.saveFile(dir.file("protein.rdf"));
  Child<QPushButton>(form.get(), "SaveButton")->click();
  EXPECT_EQ(s.dialogs.lastFileRequest()->filter, "amino acid data format (*.ami)|*.ami");
  EXPECT_TRUE(fs::exists(dir.file("protein.ami")));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{SavedAmino});
}
