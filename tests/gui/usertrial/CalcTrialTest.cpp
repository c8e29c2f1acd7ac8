// The calculation windows as a new user meets them on a 1366 x 768 screen: the forward simulation
// stays on the screen after a run and its parameters can be reached again, a binary file with
// missing data keeps its characters in the reduced-median window, the median-joining window says
// which count it shows, answers Exit while it calculates and opens the amino-acid file it imported,
// the main window's close during a median-joining run or a forward simulation asks the run's
// question, and the MP notice points at the panel's own Cancel.
#include "ForwardSimulationForm.h"
#include "MPCalculation.h"
#include "MPPanel.h"
#include "Median_joiningForm.h"
#include "OberflaecheForm.h"
#include "Reduced_medianForm.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

const QSize kLaptopScreen(1366, 768);
// The data set's one note on missing data, which it keeps as "N".
const std::string kNNote =
    "This file contains at least one N. The more Ns a file contains the less reliable the "
    "phylogenetic analysis will be.";
// The same note for a file whose missing data are all "?": it holds no N, so it is not said to.
const std::string kMissingNote =
    "This file contains at least one '?' (missing data). The more missing data a file contains the "
    "less reliable the phylogenetic analysis will be.";

template <class W>
W* Child(QObject* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A copy of the shared data file `name` (under mj/) in `dir`, where the windows may write beside it.
std::string CopyShared(const testpaths::TempDir& dir, const std::string& name) {
  const std::string copy = dir.file(name);
  std::filesystem::copy_file(testpaths::sharedData("mj/" + name), copy);
  return copy;
}

// Every named button lies wholly inside the window, and the window inside the screen.
void ExpectOnScreen(QWidget& window, const QSize& screen, std::initializer_list<const char*> buttons) {
  const QRect area(QPoint(0, 0), screen);
  EXPECT_TRUE(area.contains(window.frameGeometry()))
      << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
      << window.frameGeometry().width() << "x" << window.frameGeometry().height();
  for (const char* name : buttons) {
    auto* b = Child<QPushButton>(&window, name);
    const QRect r(b->mapTo(&window, QPoint(0, 0)), b->size());
    EXPECT_TRUE(window.rect().contains(r)) << name;
  }
}

// The forward-simulation window on the laptop screen, set for a short run of 10 generations.
struct SmallSimulation {
  SmallSimulation() : form(nullptr, kLaptopScreen) {
    form.setSeed(5);
    form.move(0, 40);
    form.show();
    for (const auto& [spin, value] : {std::pair{"SpinLength", 10}, std::pair{"SpinYears", 200},
                                      std::pair{"SpinNumberGenerations", 10},
                                      std::pair{"SpinPopulationSize", 30},
                                      std::pair{"SpinPopulationHaplotypes", 3}})
      Child<QSpinBox>(&form, spin)->setValue(value);
  }
  TFrmForwardSimulation form;
};

}  // namespace

// After a run the display stays in the parameters' place, and the window with "Start
// simulation", "Save simulation" and "Exit" stays on the screen, run after run.
TEST(UserTrialForwardSimulation, AfterARunTheWindowStaysOnTheScreen) {
  ScriptedDialogsScope s;
  SmallSimulation small;
  TFrmForwardSimulation& form = small.form;
  auto* parameters = Child<QGroupBox>(&form, "ParameterGroup");
  auto* display = Child<QGroupBox>(&form, "DisplayGroup");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Child<QPushButton>(&form, "BtnStartSimulation")->click();
    ASSERT_NE(form.Simulation(), nullptr);
    EXPECT_EQ(form.Simulation()->Generation(), 10);
    EXPECT_TRUE(parameters->isHidden());
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(Child<QPushButton>(&form, "BtnSaveSimulation")->isEnabled());
    ExpectOnScreen(form, kLaptopScreen, {"BtnStartSimulation", "BtnSaveSimulation", "BtnExit"});
  }
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>(2, fsim_messages::Finished)));
}

// After a run "Change parameters" brings the parameters back in the display's place, and the next
// Start runs with what the user changed there.
TEST(UserTrialForwardSimulation, TheParametersCanBeChangedAfterARun) {
  ScriptedDialogsScope s;
  SmallSimulation small;
  TFrmForwardSimulation& form = small.form;
  auto* parameters = Child<QGroupBox>(&form, "ParameterGroup");
  auto* display = Child<QGroupBox>(&form, "DisplayGroup");
  Child<QPushButton>(&form, "BtnStartSimulation")->click();
  ASSERT_NE(form.Simulation(), nullptr);
  EXPECT_EQ(form.Simulation()->Generation(), 10);
  EXPECT_TRUE(parameters->isHidden());

  auto* change = Child<QPushButton>(&form, "BtnParameters");
  ASSERT_NE(change, nullptr);
  EXPECT_TRUE(change->isVisible());
  EXPECT_EQ(change->text(), QStringLiteral("Change parameters"));
  change->click();
  EXPECT_TRUE(parameters->isVisible());
  EXPECT_TRUE(display->isHidden());
  EXPECT_FALSE(change->isVisible());
  ExpectOnScreen(form, kLaptopScreen, {"BtnStartSimulation", "BtnSaveSimulation", "BtnExit"});
  // The last run's population can still be saved.
  EXPECT_TRUE(Child<QPushButton>(&form, "BtnSaveSimulation")->isEnabled());

  Child<QSpinBox>(&form, "SpinNumberGenerations")->setValue(4);
  Child<QPushButton>(&form, "BtnStartSimulation")->click();
  ASSERT_NE(form.Simulation(), nullptr);
  EXPECT_EQ(form.Simulation()->Parameters().Generations, 4);
  EXPECT_EQ(form.Simulation()->Generation(), 4);
  EXPECT_TRUE(display->isVisible());
  EXPECT_TRUE(change->isVisible());
}

// The event table shows its column captions whole, bold as a chosen row shows them, on the trial's
// screen in its desktop font.
TEST(UserTrialForwardSimulation, TheEventTableShowsItsCaptionsWhole) {
  struct DesktopFont {
    DesktopFont() {
      QFont desktop = design;
      desktop.setPointSizeF(9);
      QApplication::setFont(desktop);
    }
    ~DesktopFont() { QApplication::setFont(design); }
    const QFont design = QApplication::font();
  } desktopFont;
  ScriptedDialogsScope s;
  TFrmForwardSimulation form(nullptr, kLaptopScreen);
  form.show();
  Child<QPushButton>(&form, "BtnAddEvent")->click();
  QCoreApplication::processEvents();
  auto* grid = Child<QTableWidget>(&form, "EventGrid");
  ASSERT_NE(grid, nullptr);
  QHeaderView* header = grid->horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  ASSERT_EQ(grid->columnCount(), 3);
  for (int c = 0; c < grid->columnCount(); ++c) {
    const QString caption = grid->horizontalHeaderItem(c)->text();
    SCOPED_TRACE(caption.toStdString());
    const int needed = QFontMetrics(bold).horizontalAdvance(caption) + margins;
    EXPECT_GE(header->sectionSize(c), needed);
    // Wholly inside the table's visible width.
    EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
              header->viewport()->width());
  }
}

// A refused parameter leaves the parameters where the user can correct them.
TEST(UserTrialForwardSimulation, ARefusedStartKeepsTheParameters) {
  ScriptedDialogsScope s;
  TFrmForwardSimulation form(nullptr, kLaptopScreen);
  form.show();
  Child<QRadioButton>(&form, "RadioLoad")->setChecked(true);
  s.dialogs.openFile(std::nullopt);
  Child<QPushButton>(&form, "BtnStartSimulation")->click();
  EXPECT_FALSE(Child<QGroupBox>(&form, "ParameterGroup")->isHidden());
  EXPECT_TRUE(Child<QGroupBox>(&form, "DisplayGroup")->isHidden());
  ExpectOnScreen(form, kLaptopScreen, {"BtnStartSimulation", "BtnExit"});
}

namespace {

// A main window stand-in, disabled while a calculation window is open.
struct Parent {
  Parent() { widget.setEnabled(false); }
  QWidget widget;
};

// The reduced-median window after File > Open of `path`, with the messages it showed; its data
// set is there (the test ends otherwise).
struct OpenedRm {
  OpenedRm(ScriptedDialogsScope& s, const std::string& path) : window(new TRM_Menue(&parent.widget)) {
    s.dialogs.openFile(path);
    Child<QAction>(window, "Open1")->trigger();
    messages = s.dialogs.messages();
  }
  ~OpenedRm() { delete window.data(); }
  const Trdf_DataSet* DataSet() const { return window ? window->DataSet() : nullptr; }

  Parent parent;
  QPointer<TRM_Menue> window;
  std::vector<std::string> messages;
};

}  // namespace

// Binary data with "?" (and "N") for missing states: no column is called multistate, every
// varying column is kept, the first taxon with a state gives the "0", and the missing states go
// through for the calculation to resolve (the data set keeps them as "N", with its one note).
TEST(UserTrialReducedMedian, BinaryPhylipWithMissingDataKeepsItsCharacters) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("missing.phy");
  testpaths::writeFile(phy,
                       "5 7\r\n"
                       "A         0?01000\r\n"
                       "B         1?11000\r\n"
                       "C         ?011100\r\n"
                       "D         110?11n\r\n"
                       "E         0?00101\r\n");
  const OpenedRm rm(s, phy);
  EXPECT_EQ(rm.messages, std::vector<std::string>{kNNote});
  ASSERT_NE(rm.DataSet(), nullptr);
  const Trdf_DataSet& set = *rm.DataSet();
  ASSERT_EQ(set.CharacterCount(), 7);
  const std::vector<std::string> expected = {"0N00000", "1N10000", "N010100", "110N11N",
                                             "0N01101"};
  for (int t = 1; t <= 5; ++t) EXPECT_EQ(set.Taxon(t).States, expected[t - 1]) << t;
  EXPECT_TRUE(Child<QAction>(rm.window, "Calculation1")->isEnabled());
}

// A column with a third state among 0, 1 and "?" is still refused, with its message.
TEST(UserTrialReducedMedian, AThirdStateBesideMissingDataIsStillMultistate) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("three.phy");
  testpaths::writeFile(phy,
                       "4 3\r\n"
                       "A         0?0\r\n"
                       "B         121\r\n"
                       "C         ?01\r\n"
                       "D         110\r\n");
  const OpenedRm rm(s, phy);
  EXPECT_EQ(rm.messages,
            (std::vector<std::string>{"The specified file contains a multistate character at "
                                      "position 2. The character will be ignored in further "
                                      "analyses.",
                                      kMissingNote}));
  ASSERT_NE(rm.DataSet(), nullptr);
  EXPECT_EQ(rm.DataSet()->CharacterCount(), 2);
  EXPECT_EQ(rm.DataSet()->Taxon(3).States, "N1");
}

// The real set of the trial: six boxes and six lost columns before.
TEST(UserTrialReducedMedian, TheSharedBinarySetOpensWithoutLosingColumns) {
  SKIP_WITHOUT_SHARED_DATA("mj/ringe_ie_binary.phy");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = CopyShared(dir, "ringe_ie_binary.phy");
  // The varying columns of the file, "?" counting as no state.
  std::vector<std::string> rows;
  {
    std::istringstream in(testpaths::readFile(phy));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > 10) rows.push_back(line.substr(line.find_last_of(' ') + 1));
    }
  }
  ASSERT_FALSE(rows.empty());
  int varying = 0;
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    bool zero = false, one = false;
    for (const std::string& r : rows) {
      zero |= r[c] == '0';
      one |= r[c] == '1';
    }
    varying += zero && one;
  }
  const OpenedRm rm(s, phy);
  EXPECT_EQ(rm.messages, std::vector<std::string>{kMissingNote});
  ASSERT_NE(rm.DataSet(), nullptr);
  EXPECT_EQ(rm.DataSet()->TaxaCount(), static_cast<int>(rows.size()));
  EXPECT_EQ(rm.DataSet()->CharacterCount(), varying);
}

namespace {

// Binary data whose split rounds go on for a while: `blocks` groups of four taxa, each on taxa of
// its own, in each a light character cut by a heavier one that two copies follow; one round
// splits one light character.
std::string SplitBlocks(int blocks) {
  const int characters = 4 * blocks;
  std::string rdf = "  ;1.0\n";
  for (int c = 1; c <= characters; ++c) rdf += "c" + std::to_string(c) + ";";
  rdf += "\n";
  for (int c = 1; c <= characters; ++c) rdf += "10;";
  rdf += "\n";
  const char* const block[] = {"0000", "0111", "1000", "1111"};
  // The taxon beside the light character's side outweighs the one on it: the split scores.
  const int frequency[] = {1, 3, 1, 1};
  for (int b = 0; b < blocks; ++b)
    for (int t = 0; t < 4; ++t) {
      rdf += ">b" + std::to_string(b + 1) + "t" + std::to_string(t + 1) + ";" +
             std::to_string(frequency[t]) + ";;;;;;;\n";
      for (int other = 0; other < blocks; ++other) rdf += other == b ? block[t] : "0000";
      rdf += "\n";
    }
  return rdf;
}

std::vector<std::string> FilesIn(const testpaths::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How many save dialogs were shown.
int SaveDialogs(const ScriptedDialogs& dialogs) {
  int n = 0;
  for (const auto& e : dialogs.events()) n += e.type == ScriptedDialogs::Event::SaveFile;
  return n;
}

// When (on `clock`, started anew where the trial's time begins) and in which round (as `round`
// showed it) the question whether to stop the calculation came.
struct StopWatch {
  StopWatch(ScriptedDialogs& dialogs, const QLineEdit* round) {
    clock.start();
    dialogs.onShown([this, round](const std::string& text) {
      if (text != TCalcWindow::StopQuestion) return;
      askedAt = clock.elapsed();
      roundAsked = round->text().trimmed();
    });
  }
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

  QElapsedTimer clock;
  qint64 askedAt = -1;
  QString roundAsked;
};

// A run stopped by the user: the stop question was the only one, no save dialog came and the
// folder holds the files it held before.
void ExpectStoppedWithNothingWritten(const ScriptedDialogs& dialogs, const testpaths::TempDir& dir,
                                     const std::vector<std::string>& filesBefore) {
  EXPECT_EQ(dialogs.questions(), std::vector<std::string>{TCalcWindow::StopQuestion});
  EXPECT_EQ(SaveDialogs(dialogs), 0);
  EXPECT_EQ(FilesIn(dir), filesBefore);
}

}  // namespace

// The trial's set runs for half a minute of rounds: a click on Exit two seconds in is answered
// while the rounds go on, and Yes ends the run at once, with nothing written. The bounds are
// generous for a loaded machine under the sanitizers; a quiet Release build answers within a few
// hundredths of a second.
TEST(UserTrialReducedMedian, TheSharedBinarySetAnswersExitDuringItsRounds) {
  SKIP_WITHOUT_SHARED_DATA("mj/ringe_ie_binary.phy");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = CopyShared(dir, "ringe_ie_binary.phy");
  OpenedRm rm(s, phy);
  ASSERT_NE(rm.DataSet(), nullptr);
  const auto filesBefore = FilesIn(dir);
  constexpr qint64 kPressAtMs = 2000;
  qint64 answeredAt = -1;
  StopWatch watch(s.dialogs, Child<QLineEdit>(rm.window, "RoundEdit"));
  s.dialogs.answer(DialogAnswer::Yes);
  QAction* exit = Child<QAction>(rm.window, "Exit1");
  watch.clock.start();
  QTimer::singleShot(kPressAtMs, Qt::PreciseTimer, exit, [&] {
    answeredAt = watch.clock.elapsed();
    exit->trigger();
  });
  Child<QAction>(rm.window, "Calculation1")->trigger();
  const qint64 endedAt = watch.clock.elapsed();

  ASSERT_GE(answeredAt, kPressAtMs) << "the click was never answered during the run";
  EXPECT_LT(answeredAt - kPressAtMs, 3000);
  EXPECT_GE(watch.askedAt, answeredAt);
  EXPECT_LT(endedAt - watch.askedAt, 3000);
  EXPECT_GE(watch.roundAsked.toInt(), 1);  // asked during the rounds (under load still the first)
  ExpectStoppedWithNothingWritten(s.dialogs, dir, filesBefore);
  RecordProperty("answer_ms", static_cast<int>(answeredAt - kPressAtMs));
  RecordProperty("stop_ms", static_cast<int>(endedAt - watch.askedAt));
}

namespace {

// The median-joining window after File > Open of `path`, with the messages it showed.
struct OpenedMj {
  OpenedMj(ScriptedDialogsScope& s, const std::string& path)
      : window(new TMJ_Menue(&parent.widget)) {
    const std::size_t before = s.dialogs.texts().size();
    s.dialogs.openFile(path);
    Child<QAction>(window, "Open1")->trigger();
    const std::vector<std::string> texts = s.dialogs.texts();
    messages.assign(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  }
  ~OpenedMj() { delete window.data(); }
  const Trdf_DataSet* DataSet() const { return window ? window->DataSet() : nullptr; }
  void SetEpsilon(int epsilon) {
    Child<QAction>(window, "ChangeEpsilon1")->trigger();
    Child<QSpinBox>(window, "EpsilonSpin")->setValue(epsilon);
    Child<QPushButton>(window, "Param_ok_button")->click();
  }

  Parent parent;
  QPointer<TMJ_Menue> window;
  std::vector<std::string> messages;
};

// Binary sequences whose first round adds median vectors, so that a second round runs.
const char* const kSquares =
    "  ;1.0\n"
    "c1;c2;c3;c4;c5;c6;\n"
    "10;10;10;10;10;10;\n"
    ">A;1;;;;;;;\n110000\n"
    ">B;1;;;;;;;\n101000\n"
    ">C;1;;;;;;;\n011000\n"
    ">D;1;;;;;;;\n000110\n"
    ">E;1;;;;;;;\n000101\n"
    ">F;1;;;;;;;\n000011\n";

}  // namespace

// Both calculation windows answer while they calculate: Exit, pressed as the window shows a round,
// is answered in that round with the question whether to stop. Yes ends the run there, before any
// save dialog, and writes nothing; No lets it run on to its files.
TEST(UserTrialCalculationWindows, ExitDuringTheRoundsAsksAndAStopWritesNothing) {
  struct Case {
    const char* name;
    std::function<TCalcWindow*(QWidget*)> create;
    std::string data;
    const char* file;
    const char* roundField;
    const char* exit;
    const char* calculate;
    const char* pressAt;                // the round shown when Exit is pressed
    std::vector<std::string> runOnFiles;  // the folder after a run that goes on
  };
  const Case cases[] = {
      {"reduced median", [](QWidget* p) { return new TRM_Menue(p); }, SplitBlocks(6),
       "blocks.rdf", "RoundEdit", "Exit1", "Calculation1", "3",
       {"blocks.out", "blocks.rdf", "blocks.rmf"}},
      // The menu bar's Exit; the one in "File" is disabled with the menu while the run goes on.
      {"median joining", [](QWidget* p) { return new TMJ_Menue(p); }, kSquares, "squares.rdf",
       "EditRound", "Exit2", "Calculatenetwork1", "2", {"squares.out", "squares.rdf"}},
  };
  for (const Case& c : cases) {
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (stop ? ": stop" : ": go on"));
      ScriptedDialogsScope s;
      testpaths::TempDir dir;
      const std::string data = dir.file(c.file);
      testpaths::writeFile(data, c.data);
      Parent parent;
      QPointer<TCalcWindow> window = c.create(&parent.widget);
      s.dialogs.openFile(data);
      Child<QAction>(window, "Open1")->trigger();
      ASSERT_NE(window->DataSet(), nullptr);
      auto* round = Child<QLineEdit>(window, c.roundField);
      QAction* exit = Child<QAction>(window, c.exit);
      // The user's click, queued as the window shows the round.
      QObject::connect(round, &QLineEdit::textChanged, exit, [&](const QString& text) {
        if (text.trimmed() == QLatin1String(c.pressAt))
          QTimer::singleShot(0, exit, &QAction::trigger);
      });
      StopWatch watch(s.dialogs, round);
      s.dialogs.answer(stop ? DialogAnswer::Yes : DialogAnswer::No);
      if (!stop)
        for (const std::string& name : c.runOnFiles)
          if (name != c.file) s.dialogs.saveFile(dir.file(name));
      Child<QAction>(window, c.calculate)->trigger();

      EXPECT_TRUE(exit->isEnabled());
      EXPECT_EQ(watch.roundAsked, QLatin1String(c.pressAt));
      if (stop) {
        ExpectStoppedWithNothingWritten(s.dialogs, dir, {c.file});
      } else {
        EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{TCalcWindow::StopQuestion});
        EXPECT_EQ(SaveDialogs(s.dialogs), static_cast<int>(c.runOnFiles.size()) - 1);
        EXPECT_EQ(FilesIn(dir), c.runOnFiles);
      }
      EXPECT_EQ(testpaths::readFile(data), c.data);
      // The window went as after a finished run.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(window.isNull());
    }
  }
}

// The main window closed with its title-bar button (the close the window system delivers) while
// median joining runs: the run's own question comes, once. No keeps everything: the main window
// stays, shown and not closed, and the run goes on to its file. Yes stops the run, which writes
// nothing, and the main window closes once the median-joining window has gone.
TEST(UserTrialMainWindow, ClosingItDuringAMedianJoiningRunAsksTheRunsQuestion) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Yes" : "No");
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string data = dir.file("squares.rdf");
    testpaths::writeFile(data, kSquares);
    TUser_Menue main(kLaptopScreen);
    main.setToolWindowFactory(TUser_Menue::ToolWindow::MedianJoining, [] { return new TMJ_Menue; });
    int closed = 0;
    QObject::connect(&main, &TUser_Menue::closed, [&closed] { ++closed; });
    main.show();
    Child<QAction>(&main, "MedianJoining1")->trigger();
    QPointer<TMJ_Menue> mj;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<TMJ_Menue*>(w)) mj = found;
    ASSERT_NE(mj, nullptr);
    s.dialogs.openFile(data);
    Child<QAction>(mj, "Open1")->trigger();
    ASSERT_NE(mj->DataSet(), nullptr);
    // The user's click on the main window's close button, queued as the window shows round 2.
    QObject::connect(Child<QLineEdit>(mj, "EditRound"), &QLineEdit::textChanged, &main,
                     [&main](const QString& text) {
                       if (text.trimmed() == QLatin1String("2"))
                         QTimer::singleShot(0, &main, [&main] { main.windowHandle()->close(); });
                     });
    s.dialogs.answer(stop ? DialogAnswer::Yes : DialogAnswer::No);
    if (!stop) s.dialogs.saveFile(dir.file("squares.out"));
    Child<QAction>(mj, "Calculatenetwork1")->trigger();

    EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{TCalcWindow::StopQuestion});
    if (stop) {
      ExpectStoppedWithNothingWritten(s.dialogs, dir, {"squares.rdf"});
    } else {
      EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"squares.out", "squares.rdf"}));
      EXPECT_EQ(closed, 0);
      EXPECT_TRUE(main.isVisible());
    }
    // The median-joining window goes as after a finished run; the main window follows it after Yes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(&main, QEvent::MetaCall);
    EXPECT_TRUE(mj.isNull());
    EXPECT_EQ(closed, stop ? 1 : 0);
    EXPECT_EQ(main.isVisible(), !stop);
    EXPECT_TRUE(main.isEnabled());
  }
}

// The main window closed with its title-bar button while a forward simulation runs: the
// simulation's own question comes, once. No keeps everything: the main window stays, shown and
// not closed, and the run goes on to its end in its window. Yes stops the run, and the main window
// closes once the simulation window has gone: one close, not a second one.
TEST(UserTrialMainWindow, ClosingItDuringAForwardSimulationAsksTheRunsQuestion) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Yes" : "No");
    ScriptedDialogsScope s;
    TUser_Menue main(kLaptopScreen);
    main.setToolWindowFactory(TUser_Menue::ToolWindow::ForwardSimulation, CreateForwardSimulation);
    int closed = 0;
    QObject::connect(&main, &TUser_Menue::closed, [&closed] { ++closed; });
    main.show();
    Child<QAction>(&main, "ForwardSimulation1")->trigger();
    QPointer<TFrmForwardSimulation> simulation;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<TFrmForwardSimulation*>(w)) simulation = found;
    ASSERT_NE(simulation, nullptr);
    simulation->setSeed(5);
    const int generations = stop ? 9999 : 40;
    for (const auto& [spin, value] :
         {std::pair{"SpinLength", 10}, std::pair{"SpinYears", 200},
          std::pair{"SpinNumberGenerations", generations}, std::pair{"SpinRefresh", 1},
          std::pair{"SpinPopulationSize", 30}, std::pair{"SpinPopulationHaplotypes", 3},
          std::pair{"SpinPopulationGrowth", 0}})
      Child<QSpinBox>(simulation, spin)->setValue(value);
    // The user's click on the main window's close button, taken when the run first lets events
    // run.
    QTimer::singleShot(0, &main, [&main] { main.windowHandle()->close(); });
    s.dialogs.answer(stop ? DialogAnswer::Yes : DialogAnswer::No);
    Child<QPushButton>(simulation, "BtnStartSimulation")->click();

    EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{fsim_messages::StillRunning});
    ASSERT_NE(simulation, nullptr);
    ASSERT_NE(simulation->Simulation(), nullptr);
    if (stop) {
      EXPECT_LT(simulation->Simulation()->Generation(), generations);
    } else {
      EXPECT_EQ(simulation->Simulation()->Generation(), generations);
      EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{fsim_messages::Finished});
    }
    // The simulation window goes once the run let go; the main window follows it after Yes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(&main, QEvent::MetaCall);
    EXPECT_EQ(simulation.isNull(), stop);
    EXPECT_EQ(closed, stop ? 1 : 0);
    EXPECT_EQ(main.isVisible(), !stop);
    if (!stop) {
      ASSERT_FALSE(simulation.isNull());
      EXPECT_TRUE(simulation->isVisible());
      EXPECT_FALSE(main.isEnabled());
      delete simulation.data();
    }
    EXPECT_TRUE(main.isEnabled());
  }
}

// The trial's run: the amino-acid set at epsilon 10 runs on for a minute towards the sequence
// cap. Exit, pressed as the window shows round 70 (tens of thousands of links a round), is asked
// within a second, in that round, and Yes ends the run with every file as it was. The bound is
// generous: events run at least every few hundredths of a second in a Release build, every tenth
// or so under the sanitizers.
TEST(UserTrialMedianJoining, TheAminoAcidSetAtEpsilonTenAnswersExit) {
  SKIP_WITHOUT_SHARED_DATA("mj/ovomucoid_aa.phy");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = CopyShared(dir, "ovomucoid_aa.phy");
  OpenedMj mj(s, phy);
  ASSERT_NE(mj.DataSet(), nullptr);
  mj.SetEpsilon(10);
  const auto filesBefore = FilesIn(dir);
  std::vector<std::string> bytesBefore;
  for (const std::string& name : filesBefore) bytesBefore.push_back(testpaths::readFile(dir.file(name)));

  auto* round = Child<QLineEdit>(mj.window, "EditRound");
  QAction* exit = Child<QAction>(mj.window, "Exit2");
  StopWatch watch(s.dialogs, round);
  qint64 pressedAt = -1;
  QString roundPressed;
  // The user's click, queued as the window shows round 70: the window takes it when it next lets
  // events run.
  QObject::connect(round, &QLineEdit::textChanged, exit, [&](const QString& text) {
    if (text.trimmed() != QLatin1String("70") || pressedAt >= 0) return;
    pressedAt = watch.clock.elapsed();
    roundPressed = text.trimmed();
    QTimer::singleShot(0, exit, &QAction::trigger);
  });
  s.dialogs.answer(DialogAnswer::Yes);
  watch.clock.start();
  Child<QAction>(mj.window, "Calculatenetwork1")->trigger();
  const qint64 endedAt = watch.clock.elapsed();

  ASSERT_GE(pressedAt, 0) << "the run never showed round 70";
  ASSERT_GE(watch.askedAt, pressedAt) << "Exit was never answered during the run";
  EXPECT_LT(watch.askedAt - pressedAt, 1000);
  EXPECT_EQ(watch.roundAsked, roundPressed);
  EXPECT_LT(endedAt - watch.askedAt, 1000);
  ExpectStoppedWithNothingWritten(s.dialogs, dir, filesBefore);
  for (std::size_t i = 0; i < filesBefore.size(); ++i)
    EXPECT_EQ(testpaths::readFile(dir.file(filesBefore[i])), bytesBefore[i]) << filesBefore[i];
  RecordProperty("answer_ms", static_cast<int>(watch.askedAt - pressedAt));
  RecordProperty("stop_ms", static_cast<int>(endedAt - watch.askedAt));
}

// An amino-acid alignment is imported as an .ami file, and median joining's own Open reads that
// file again as amino acids: the same data set, no complaint about its signs. Importing it again
// asks before it overwrites that file, by its name.
TEST(UserTrialMedianJoining, AnImportedAminoAcidFileOpensAgain) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("prot.phy");
  testpaths::writeFile(phy,
                       "4 6\n"
                       "A         MKLVEF\n"
                       "B         MKLIEF\n"
                       "C         MRLVQF\n"
                       "D         MRLIQW\n");
  std::vector<std::string> first;
  {
    OpenedMj mj(s, phy);
    ASSERT_NE(mj.DataSet(), nullptr);
    EXPECT_TRUE(mj.window->Options().AminoAcids);
    EXPECT_EQ(mj.DataSet()->TaxaCount(), 4);
    for (const Trdf_Sequence& t : mj.DataSet()->Taxa) first.push_back(t.States);
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"prot.ami", "prot.phy"}));
  {
    OpenedMj again(s, dir.file("prot.ami"));
    EXPECT_EQ(again.messages, std::vector<std::string>{});
    ASSERT_NE(again.DataSet(), nullptr);
    EXPECT_TRUE(again.window->Options().AminoAcids);
    std::vector<std::string> states;
    for (const Trdf_Sequence& t : again.DataSet()->Taxa) states.push_back(t.States);
    EXPECT_EQ(states, first);
  }
  s.dialogs.answer(DialogAnswer::No);
  OpenedMj reimport(s, phy);
  ASSERT_EQ(reimport.messages.size(), 1u);
  EXPECT_NE(reimport.messages[0].find("overwrite existing ami file"), std::string::npos)
      << reimport.messages[0];
  EXPECT_EQ(reimport.messages[0].find("rdf"), std::string::npos) << reimport.messages[0];
}

// The trial's file: the amino-acid set imported by median joining opens again in its window.
TEST(UserTrialMedianJoining, TheSharedAminoAcidSetOpensAgainAfterItsImport) {
  SKIP_WITHOUT_SHARED_DATA("mj/ovomucoid_aa.phy");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = CopyShared(dir, "ovomucoid_aa.phy");
  int taxa = 0;
  {
    OpenedMj mj(s, phy);
    ASSERT_NE(mj.DataSet(), nullptr);
    taxa = mj.DataSet()->TaxaCount();
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"ovomucoid_aa.ami", "ovomucoid_aa.phy"}));
  OpenedMj again(s, dir.file("ovomucoid_aa.ami"));
  EXPECT_EQ(again.messages, std::vector<std::string>{});
  ASSERT_NE(again.DataSet(), nullptr);
  EXPECT_EQ(again.DataSet()->TaxaCount(), taxa);
  EXPECT_TRUE(again.window->Options().AminoAcids);
  EXPECT_TRUE(Child<QAction>(again.window, "Calculatenetwork1")->isEnabled());
}

// The count beside "Median vectors added" is the last round's: the caption says so.
TEST(UserTrialMedianJoining, TheMedianCountSaysItIsTheLastRounds) {
  Parent parent;
  QPointer<TMJ_Menue> w = new TMJ_Menue(&parent.widget);
  auto* field = Child<QLineEdit>(w, "Editmedians");
  auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
  ASSERT_NE(form, nullptr);
  auto* label = qobject_cast<QLabel*>(form->labelForField(field));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Median vectors added in the last round"));
  delete w;
}

// The notice names what stops a run that seems frozen on this desktop: the panel's Cancel, which
// is there and enabled while the solver runs.
TEST(UserTrialMP, TheNoticePointsAtThePanelsCancel) {
  testpaths::TempDir dir;
  TUser_Menue window{QSize(1024, 768)};
  TMPPanel& panel = *window.mpPanel();
  panel.setSolverFolder(dir.path().string());
  panel.calculation().setTiming(15000, 10, 10);
  const auto solver = dir.path() / "Tesmo";
  testpaths::writeFile(solver, "#!/bin/sh\necho 'partial' > \"$3\"; echo 'x' > \"$4\"; exec sleep 60\n");
  std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
  testpaths::writeFile(dir.file("net.out"), "x\r\n");
  window.findChild<QAction*>("MPCalculation")->trigger();

  ScriptedDialogsScope s;
  s.dialogs.openFile(dir.file("net.out"));
  Child<QPushButton>(&window, "MPStartButton")->click();
  ASSERT_FALSE(s.dialogs.messages().empty());
  const std::string notice = s.dialogs.messages().front();
  EXPECT_EQ(notice, mp::kStartNotice);
  EXPECT_EQ(notice.find("CTRL-ALT-DEL"), std::string::npos);
  auto* cancel = Child<QPushButton>(&window, "MPCancelButton");
  const std::string caption = cancel->text().remove(QLatin1Char('&')).toStdString();
  EXPECT_NE(notice.find("Press " + caption), std::string::npos) << notice;
  EXPECT_NE(notice.find(window.mpGroupBox()->title().toStdString()), std::string::npos);
  EXPECT_TRUE(panel.calculation().running());
  EXPECT_TRUE(cancel->isVisibleTo(&window));
  EXPECT_TRUE(cancel->isEnabled());
  cancel->click();
  EXPECT_FALSE(panel.calculation().running());
  EXPECT_FALSE(std::filesystem::exists(dir.file("net.sto")));
}

// Cancel says that the earlier result was put back, and only when it was: a run that replaced
// an earlier .sto brings it back by name; a first run has nothing to bring back.
TEST(UserTrialMP, TheCancelMessageSaysWhetherTheEarlierResultIsBack) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier result" : "first run");
    testpaths::TempDir dir;
    TUser_Menue window{QSize(1024, 768)};
    TMPPanel& panel = *window.mpPanel();
    panel.setSolverFolder(dir.path().string());
    panel.calculation().setTiming(15000, 10, 10);
    const auto solver = dir.path() / "Tesmo";
    testpaths::writeFile(solver,
                         "#!/bin/sh\necho 'partial' > \"$3\"; echo 'x' > \"$4\"; exec sleep 60\n");
    std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
    testpaths::writeFile(dir.file("net.out"), "x\r\n");
    const std::string earlierSto = "earlier result\n";
    if (earlier) {
      testpaths::writeFile(dir.file("net.sto"), earlierSto);
      testpaths::writeFile(dir.file("net.log"), "process time: 1\n");
    }
    window.findChild<QAction*>("MPCalculation")->trigger();

    ScriptedDialogsScope s;
    s.dialogs.openFile(dir.file("net.out"));
    if (earlier) s.dialogs.answer(DialogAnswer::Yes);  // replace the earlier result
    Child<QPushButton>(&window, "MPStartButton")->click();
    ASSERT_TRUE(panel.calculation().running());
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(dir.file("net.sto")) &&
                                 testpaths::readFile(dir.file("net.sto")) == "partial\n",
                             10000);
    Child<QPushButton>(&window, "MPCancelButton")->click();
    ASSERT_FALSE(s.dialogs.messages().empty());
    const std::string told = s.dialogs.messages().back();
    if (earlier) {
      EXPECT_EQ(told, std::string(mp::kCancelled) +
                          " The result of the earlier MP calculation has been put back as " +
                          dir.file("net.sto") + ".");
      EXPECT_EQ(testpaths::readFile(dir.file("net.sto")), earlierSto);
    } else {
      EXPECT_EQ(told, mp::kCancelled);
      EXPECT_FALSE(std::filesystem::exists(dir.file("net.sto")));
    }
  }
}

// When the solver ends, its running time goes before the box that tells the outcome: nothing
// behind the box still says "Tesmo is running".
TEST(UserTrialMP, TheRunningTimeGoesBeforeTheOutcomeIsTold) {
  const struct {
    const char* name;
    const char* script;
    const char* message;
  } cases[] = {
      {"finished",
       "#!/bin/sh\necho 'result' > \"$3\"; printf 'process time: 0.01\\n' > \"$4\"\n",
       mp::kSucceeded},
      {"failed", "#!/bin/sh\nprintf 'Error: no network\\n' > \"$4\"; exit 1\n", mp::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testpaths::TempDir dir;
    TUser_Menue window{QSize(1024, 768)};
    TMPPanel& panel = *window.mpPanel();
    panel.setSolverFolder(dir.path().string());
    panel.calculation().setTiming(15000, 10, 10);
    const auto solver = dir.path() / "Tesmo";
    testpaths::writeFile(solver, c.script);
    std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
    testpaths::writeFile(dir.file("net.out"), "x\r\n");
    window.findChild<QAction*>("MPCalculation")->trigger();

    ScriptedDialogsScope s;
    auto* running = Child<QLabel>(&window, "MPElapsedLabel");
    std::vector<bool> shownBehind;
    s.dialogs.onShown([&](const std::string& text) {
      if (text == c.message) shownBehind.push_back(!running->isHidden());
    });
    s.dialogs.openFile(dir.file("net.out"));
    Child<QPushButton>(&window, "MPStartButton")->click();
    EXPECT_FALSE(running->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!panel.calculation().running(), 20000);
    EXPECT_EQ(shownBehind, std::vector<bool>{false});
    EXPECT_TRUE(running->isHidden());
    EXPECT_TRUE(Child<QPushButton>(&window, "MPStartButton")->isEnabled());
  }
}

// Renamed loci of a Y-STR file: each pair "old -> new" stands apart from the next.
TEST(UserTrialImport, RenamedLociStandApart) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string ych = dir.file("loci.ych");
  testpaths::writeFile(ych,
                       "DYS385a,DYS385b,DYS389I,DYS389II\r\n"
                       "10,10,10,10\r\n"
                       "\r\n"
                       "T1\r\n11,12,13,29\r\n1\r\n"
                       "T2\r\n12,13,13,30\r\n1\r\n"
                       "T3\r\n12,14,14,31\r\n1\r\n");
  Parent parent;
  QPointer<TMJ_Menue> w = new TMJ_Menue(&parent.widget);
  s.dialogs.openFile(ych);
  Child<QAction>(w, "Open1")->trigger();
  const std::vector<std::string> messages = s.dialogs.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(),
            "Warning: The first six characters of locus names must differ. Renamed: "
            "DYS385b -> DYS38b; DYS389II -> DYS38I");
  delete w;
}
