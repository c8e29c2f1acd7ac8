// The two data editors as a new user meets them: both are built from one frame, so each shows the
// same boxes, grids and captions, the frequency column shows its whole caption, the upright locus
// names stand whole, closing the main window over an unsaved data set can be taken back, and what
// is typed into a cell still open when the window closes is kept.
#include "EditorReadBack.h"
#include "Oberflaeche.h"
#include "RdfMessages.h"
#include "OberflaecheForm.h"
#include "RDF_Editor_GridForm.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "Y_Editor_GridForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The application font for the scope, as a desktop sets it.
class DesktopFont {
public:
  explicit DesktopFont(double points) {
    QFont desktop = design_;
    desktop.setPointSizeF(points);
    QApplication::setFont(desktop);
  }
  ~DesktopFont() { QApplication::setFont(design_); }

private:
  const QFont design_ = QApplication::font();
};

template <class W>
W* Child(QObject* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

QString Cell(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString();
}

struct EditorCase {
  const char* title;
  std::function<QWidget*()> create;
};

const EditorCase kEditors[] = {
    {"RDF-Editor", [] { return CreateRdfEditor("DNA"); }},
    {"STR-Editor", [] { return CreateStrEditor("ychrom"); }},
};

}  // namespace

// Created with 4 rows and 6 columns, each editor shows the same frame: the grids with a row per
// taxon and a column per character or locus, scroll bars that move them together, the frequency
// caption whole, and "Switch input window" trading the body for the information fields.
TEST(UserTrialEditors, BothEditorsShowTheSameFrame) {
  for (const EditorCase& c : kEditors) {
    SCOPED_TRACE(c.title);
    ScriptedDialogsScope s;
    EditorCreateMode = true;
    std::unique_ptr<QWidget> form(c.create());
    ASSERT_NE(form, nullptr);
    form->show();
    EXPECT_EQ(form->windowTitle(), QLatin1String(c.title));
    EXPECT_TRUE(Child<QGroupBox>(form.get(), "CreationBox")->isVisible());
    Child<QSpinBox>(form.get(), "NumberSequencesSpin")->setValue(40);
    Child<QSpinBox>(form.get(), "NumberCharactersSpin")->setValue(6);
    Child<QPushButton>(form.get(), "CreateButton")->click();
    EXPECT_FALSE(Child<QGroupBox>(form.get(), "CreationBox")->isVisible());
    EXPECT_TRUE(Child<QGroupBox>(form.get(), "EditBox")->isVisible());

    auto* body = Child<QTableView>(form.get(), "EditGrid");
    auto* names = Child<QTableView>(form.get(), "SequencesGrid");
    auto* frequencies = Child<QTableView>(form.get(), "FrequencyGrid");
    auto* columns = Child<QTableView>(form.get(), "CharactersGrid");
    auto* info = Child<QTableView>(form.get(), "FurtherInformationGrid");
    EXPECT_EQ(body->model()->rowCount(), 40);
    EXPECT_EQ(body->model()->columnCount(), 6);
    EXPECT_EQ(names->model()->rowCount(), 40);
    EXPECT_EQ(columns->model()->columnCount(), 6);

    // The whole caption of the frequency column.
    QHeaderView* header = frequencies->horizontalHeader();
    const QString caption = frequencies->model()->headerData(0, Qt::Horizontal).toString();
    EXPECT_EQ(caption, QStringLiteral("Frequency"));
    const int needed = QFontMetrics(header->font()).horizontalAdvance(caption) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    EXPECT_GE(header->sectionSize(0), needed);

    // One vertical bar moves the taxon side together.
    auto* vertical = Child<QScrollBar>(form.get(), "ScrollVert");
    ASSERT_GT(vertical->maximum(), 0);
    vertical->setValue(vertical->maximum());
    EXPECT_EQ(body->verticalScrollBar()->value(), vertical->maximum());
    EXPECT_EQ(names->verticalScrollBar()->value(), vertical->maximum());

    EXPECT_TRUE(info->isHidden());
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    QPushButton* switcher = nullptr;
    for (QPushButton* b : buttons)
      if (b->text() == QStringLiteral("Switch input window")) switcher = b;
    ASSERT_NE(switcher, nullptr);
    switcher->click();
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(body->isHidden());
    EditorCreateMode = false;
  }
}

// The frequency column shows its whole caption where the user sees it: centred in a section no
// wider than the column's visible width, bold as the header shows it while a row is chosen, also
// on the trial's desktop with its 9-point font.
TEST(UserTrialEditors, TheFrequencyCaptionIsWholeInTheDesktopFont) {
  const DesktopFont desktopFont(9);
  const QSize trialScreen(1366, 768);
  const EditorCase editors[] = {
      {"RDF-Editor", [&] { return new TRDFEditorForm("DNA", true, nullptr, trialScreen); }},
      {"STR-Editor", [&] { return new TY_EditorForm("ychrom", true, nullptr, trialScreen); }},
  };
  for (const EditorCase& c : editors) {
    SCOPED_TRACE(c.title);
    ScriptedDialogsScope s;
    EditorCreateMode = true;
    std::unique_ptr<QWidget> form(c.create());
    ASSERT_NE(form, nullptr);
    form->show();
    Child<QSpinBox>(form.get(), "NumberSequencesSpin")->setValue(40);
    Child<QSpinBox>(form.get(), "NumberCharactersSpin")->setValue(6);
    Child<QPushButton>(form.get(), "CreateButton")->click();
    QCoreApplication::processEvents();  // laid out as the screen shows it
    auto* frequencies = Child<QTableView>(form.get(), "FrequencyGrid");
    QHeaderView* header = frequencies->horizontalHeader();
    const QString caption = frequencies->model()->headerData(0, Qt::Horizontal).toString();
    QFont bold = header->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(caption) +
                       2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The caption is centred in its section; what lies beyond the column's visible width is cut.
    const int section = header->sectionSize(0);
    EXPECT_GE(section, needed);
    EXPECT_LE((section + needed) / 2, header->viewport()->width())
        << "section " << section << ", caption " << needed << ", visible "
        << header->viewport()->width();
    EditorCreateMode = false;
  }
}

// The STR editor's locus names, painted upright, stand whole in their row: DYS389I and DYS389II
// read apart, also in a desktop's larger font, and a name typed longer makes the row grow.
TEST(UserTrialEditors, LocusNamesStandWholeInTheirUprightRow) {
  const DesktopFont desktopFont(11);
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string ych = dir.file("loci.ych");
  testpaths::writeFile(ych,
                       "DYS19,DYS389I,DYS389II,DYS390\r\n"
                       "10,10,10,10\r\n"
                       "\r\n"
                       "T1\r\n14,13,29,24\r\n1\r\n"
                       "T2\r\n15,13,30,23\r\n2\r\n");
  s.dialogs.openFile(ych);
  TY_EditorForm form("ychrom", false, nullptr, QSize(1366, 768));
  ASSERT_TRUE(form.OpenStep());
  form.show();
  QCoreApplication::processEvents();
  auto* names = Child<QTableView>(&form, "CharactersGrid");
  ASSERT_NE(names, nullptr);
  const auto expectWhole = [names] {
    const QFontMetrics metrics(names->font());
    const int room = names->rowHeight(0) - 2 * TRdfCellDelegate::UprightMargin;
    EXPECT_GE(names->viewport()->height(), names->rowHeight(0));
    for (int c = 0; c < names->model()->columnCount(); ++c) {
      const QString name = names->model()->index(0, c).data().toString();
      EXPECT_LE(metrics.horizontalAdvance(name), room) << name.toStdString();
    }
  };
  std::vector<std::string> shown;
  for (int c = 0; c < names->model()->columnCount(); ++c)
    shown.push_back(names->model()->index(0, c).data().toString().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"DYS19", "DYS389I", "DYS389II", "DYS390"}));
  expectWhole();

  const int before = names->rowHeight(0);
  ASSERT_TRUE(names->model()->setData(names->model()->index(0, 0), QStringLiteral("WWWWWWWW")));
  EXPECT_GT(names->rowHeight(0), before);
  expectWhole();
}

// The main window closed with its title-bar button (the close the window system delivers) over an
// editor holding a data set not yet saved: the editor's question comes, once for each close.
// Cancel keeps everything (the main window shown, the editor with its data set); OK closes the
// editor and then the main window.
TEST(UserTrialEditors, ClosingTheMainWindowOverAnUnsavedDataSetCanBeTakenBack) {
  struct Case {
    const char* dataType;
    const char* title;
  };
  for (const Case& c : {Case{"binary", "RDF-Editor"}, Case{"ychrom", "STR-Editor"}}) {
    SCOPED_TRACE(c.title);
    ScriptedDialogsScope s;
    TUser_Menue main(QSize(1366, 768));
    main.setDataEntry(
        [&c](QWidget*, bool) { return TUser_Menue::DataTypeChoice{true, c.dataType}; },
        CreateRdfEditor, CreateStrEditor);
    int closed = 0;
    QObject::connect(&main, &TUser_Menue::closed, [&closed] { ++closed; });
    main.show();
    Child<QAction>(&main, "New1")->trigger();
    QPointer<QWidget> editor;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QLatin1String(c.title)) editor = w;
    ASSERT_NE(editor, nullptr);
    Child<QSpinBox>(editor, "NumberSequencesSpin")->setValue(40);
    Child<QPushButton>(editor, "CreateButton")->click();
    auto* body = Child<QTableView>(editor, "EditGrid");
    ASSERT_EQ(body->model()->rowCount(), 40);

    const std::size_t before = s.dialogs.questions().size();
    s.dialogs.answer(DialogAnswer::Cancel);
    main.windowHandle()->close();
    EXPECT_EQ(s.dialogs.questions().size(), before + 1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(main.isVisible());
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(body->model()->rowCount(), 40);

    s.dialogs.answer(DialogAnswer::Ok);
    main.windowHandle()->close();
    EXPECT_EQ(s.dialogs.questions().size(), before + 2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(main.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
  }
}

namespace {

// The editor as a user has it after a save: the main window's "Manual" entry opened it for
// `dataType`, a data set of 3 taxa and 4 columns was created and saved as "set" in `dir`.
struct SavedEditor {
  SavedEditor(ScriptedDialogsScope& s, const testpaths::TempDir& dir, const char* dataType,
              const char* title)
      : main(QSize(1366, 768)) {
    main.setDataEntry(
        [dataType](QWidget*, bool) { return TUser_Menue::DataTypeChoice{true, dataType}; },
        CreateRdfEditor, CreateStrEditor);
    QObject::connect(&main, &TUser_Menue::closed, [this] { ++closed; });
    main.show();
    Child<QAction>(&main, "New1")->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QLatin1String(title)) editor = w;
    if (editor.isNull()) {
      ADD_FAILURE() << "no " << title;
      return;
    }
    Child<QSpinBox>(editor, "NumberSequencesSpin")->setValue(3);
    Child<QSpinBox>(editor, "NumberCharactersSpin")->setValue(4);
    Child<QPushButton>(editor, "CreateButton")->click();
    s.dialogs.saveFile(dir.file("set"));
    Child<QPushButton>(editor, "SaveButton")->click();
    s.dialogs.clear();
  }
  ~SavedEditor() { delete editor.data(); }

  QPushButton* button(const QString& caption) const {
    for (QPushButton* b : editor->findChildren<QPushButton*>())
      if (b->text() == caption) return b;
    ADD_FAILURE() << caption.toStdString();
    return nullptr;
  }

  TUser_Menue main;
  QPointer<QWidget> editor;
  int closed = 0;
};

// A cell of an editor's grid and what the user types into it.
struct TypedCell {
  const char* grid;
  int row, column;
  const char* typed;
  const char* shown;  // the cell's text once taken
};

// The user's typing, as it stands when the window is asked to close: a text cell's editor is left
// open (no Enter, no click elsewhere); the states and repeat values take each key at once. The
// information fields are reached through "Switch input window".
void Type(SavedEditor& e, const TypedCell& cell) {
  auto* grid = Child<QTableView>(e.editor, cell.grid);
  ASSERT_NE(grid, nullptr);
  if (grid->isHidden()) e.button(QStringLiteral("Switch input window"))->click();
  const QModelIndex index = grid->model()->index(cell.row, cell.column);
  grid->setFocus();
  grid->setCurrentIndex(index);
  if (QLatin1String(cell.grid) == QLatin1String("EditGrid")) {
    QTest::keyClicks(grid, QLatin1String(cell.typed));
    return;
  }
  grid->edit(index);
  auto* line = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, QLatin1String(cell.typed));
  ASSERT_EQ(line->text(), QLatin1String(cell.shown));
}

// Every route by which the editor window closes, and its Save button.
enum class Route { EditorClose, MainClose, ProgramExit, ExitButton, SaveButton };

std::string Name(Route r) {
  switch (r) {
    case Route::EditorClose: return "the editor's title-bar close";
    case Route::MainClose: return "the main window's title-bar close";
    case Route::ProgramExit: return "the program's Exit";
    case Route::ExitButton: return "the editor's Exit button";
    case Route::SaveButton: return "the editor's Save button";
  }
  return {};
}

void Take(SavedEditor& e, Route r) {
  switch (r) {
    case Route::EditorClose: e.editor->windowHandle()->close(); break;
    case Route::MainClose: e.main.windowHandle()->close(); break;
    case Route::ProgramExit: Child<QAction>(&e.main, "Exit1")->trigger(); break;
    case Route::ExitButton: Child<QPushButton>(e.editor, "ExitButton")->click(); break;
    case Route::SaveButton: Child<QPushButton>(e.editor, "SaveButton")->click(); break;
  }
}

struct EditorUnderTest {
  const char* dataType;
  const char* title;
  std::vector<TypedCell> cells;
};

const std::vector<EditorUnderTest>& Editors() {
  static const std::vector<EditorUnderTest> editors = {
      {"binary", "RDF-Editor",
       {{"SequencesGrid", 1, 0, "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {"FrequencyGrid", 1, 0, "42", "42"},
        {"FurtherInformationGrid", 1, 2, "north", "NORTH"},
        {"CharactersGrid", 0, 2, "site7", "SITE7"},
        {"WeightGrid", 0, 1, "7", "7"},
        {"EditGrid", 1, 1, "1", "1"}}},
      {"ychrom", "STR-Editor",
       {{"SequencesGrid", 1, 0, "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {"FrequencyGrid", 1, 0, "42", "42"},
        {"FurtherInformationGrid", 1, 2, "north", "NORTH"},
        {"CharactersGrid", 0, 2, "dys389ii", "DYS389II"},
        {"WeightGrid", 0, 1, "7", "7"},
        {"EditGrid", 1, 1, "14", "14"}}},
  };
  return editors;
}

}  // namespace

// After a save the user types into a cell of either editor (a name, a frequency, an information
// text, a column name, a weight, a state or repeat value) and, without Enter, closes the window by
// any route. The typed text is taken before the saved flag is looked at: the window asks "File not
// saved" instead of saying "File completed" and going. Cancel keeps both windows with the typed
// value; Save then writes it, and the file reads back as the editor holds it. The Save button
// takes the open cell as well.
TEST(UserTrialEditors, AnOpenCellIsTakenByEveryRouteThatClosesTheEditor) {
  const Route routes[] = {Route::EditorClose, Route::MainClose, Route::ProgramExit,
                          Route::ExitButton, Route::SaveButton};
  for (const EditorUnderTest& editor : Editors()) {
    for (const TypedCell& cell : editor.cells) {
      for (const Route route : routes) {
        SCOPED_TRACE(std::string(editor.title) + ", " + cell.grid + ", " + Name(route));
        ScriptedDialogsScope s;
        testpaths::TempDir dir;
        SavedEditor e(s, dir, editor.dataType, editor.title);
        ASSERT_FALSE(e.editor.isNull());
        Type(e, cell);
        if (route == Route::SaveButton) {
          s.dialogs.saveFile(dir.file("set"));
        } else {
          s.dialogs.answer(DialogAnswer::Cancel);
        }
        Take(e, route);
        auto* grid = Child<QTableView>(e.editor, cell.grid);
        EXPECT_EQ(Cell(grid, cell.row, cell.column), QLatin1String(cell.shown));
        ASSERT_FALSE(e.editor.isNull());
        EXPECT_TRUE(e.editor->isVisible());
        EXPECT_TRUE(e.main.isVisible());
        EXPECT_EQ(e.closed, 0);
        if (route == Route::SaveButton) {
          EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{});
        } else {
          EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{rdf_editor_messages::NotSaved});
          s.dialogs.saveFile(dir.file("set"));
          Child<QPushButton>(e.editor, "SaveButton")->click();
        }
        ExpectSavedFileReadsBackAsHeld(e.editor);
        EXPECT_NE(testpaths::readFile(dir.path() /
                                      (std::string("set.") +
                                       (dynamic_cast<TY_EditorForm*>(e.editor.data()) ? "ych" : "rdf")))
                      .find(cell.shown),
                  std::string::npos);
      }
    }
  }
}

// Opening a cell and leaving it as it was is no change: after a save the window closes with "File
// completed." and no question. A typed text the editor refuses (a frequency of 0) keeps the window
// open after the refusal, the frequency as it was, whichever window's close was asked for.
TEST(UserTrialEditors, AnUntouchedCellClosesAndARefusedOneKeepsTheWindow) {
  for (const EditorUnderTest& editor : Editors()) {
    for (const Route route : {Route::EditorClose, Route::MainClose}) {
      SCOPED_TRACE(std::string(editor.title) + ", " + Name(route));
      {
        ScriptedDialogsScope s;
        testpaths::TempDir dir;
        SavedEditor e(s, dir, editor.dataType, editor.title);
        ASSERT_FALSE(e.editor.isNull());
        auto* frequencies = Child<QTableView>(e.editor, "FrequencyGrid");
        const QModelIndex index = frequencies->model()->index(0, 0);
        frequencies->setFocus();
        frequencies->setCurrentIndex(index);
        frequencies->edit(index);
        ASSERT_NE(frequencies->viewport()->findChild<QLineEdit*>(), nullptr);
        Take(e, route);
        EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{rdf_editor_messages::Completed});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(e.editor.isNull());
      }
      {
        ScriptedDialogsScope s;
        testpaths::TempDir dir;
        SavedEditor e(s, dir, editor.dataType, editor.title);
        ASSERT_FALSE(e.editor.isNull());
        Type(e, {"FrequencyGrid", 0, 0, "0", "0"});
        Take(e, route);
        EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{rdf_messages::FrequencyRange});
        ASSERT_FALSE(e.editor.isNull());
        EXPECT_TRUE(e.editor->isVisible());
        EXPECT_TRUE(e.main.isVisible());
        EXPECT_EQ(e.closed, 0);
        EXPECT_EQ(Cell(Child<QTableView>(e.editor, "FrequencyGrid"), 0, 0), QStringLiteral("1"));
      }
    }
  }
}
