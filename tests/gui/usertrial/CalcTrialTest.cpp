// The calculation windows as a new user meets them on a 1366 x 768 screen: the forward simulation
// stays on the screen after a run, a binary file with missing data keeps its characters in the
// reduced-median window, the median-joining window says which count it shows, and the MP notice
// points at the panel's own Cancel.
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
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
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

}  // namespace

// After a run the display stays in the parameters' place, and the window with "Start
// simulation", "Save simulation" and "Exit" stays on the screen, run after run.
TEST(UserTrialForwardSimulation, AfterARunTheWindowStaysOnTheScreen) {
  ScriptedDialogsScope s;
  TFrmForwardSimulation form(nullptr, kLaptopScreen);
  form.setSeed(5);
  form.move(0, 40);
  form.show();
  for (const auto& [spin, value] : {std::pair{"SpinLength", 10}, std::pair{"SpinYears", 200},
                                    std::pair{"SpinNumberGenerations", 10},
                                    std::pair{"SpinPopulationSize", 30},
                                    std::pair{"SpinPopulationHaplotypes", 3}})
    Child<QSpinBox>(&form, spin)->setValue(value);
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
  const std::string phy = dir.file("ringe_ie_binary.phy");
  std::filesystem::copy_file(testpaths::sharedData("mj/ringe_ie_binary.phy"), phy);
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

}  // namespace

// The window answers while it calculates: Exit, pressed during round 3, is answered in that round
// with the question whether to stop. Yes ends the run there, before any save dialog, and writes
// nothing; No lets it run on to its two files.
TEST(UserTrialReducedMedian, ExitDuringTheRoundsAsksAndAStopWritesNothing) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "go on");
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string rdf = dir.file("blocks.rdf");
    testpaths::writeFile(rdf, SplitBlocks(6));
    OpenedRm rm(s, rdf);
    ASSERT_NE(rm.DataSet(), nullptr);
    auto* round = Child<QLineEdit>(rm.window, "RoundEdit");
    QAction* exit = Child<QAction>(rm.window, "Exit1");
    // The user's click, queued as the window shows round 3.
    QObject::connect(round, &QLineEdit::textChanged, exit, [exit](const QString& text) {
      if (text.trimmed() == QLatin1String("3")) QTimer::singleShot(0, exit, &QAction::trigger);
    });
    QString roundAsked;
    s.dialogs.onShown([&](const std::string& text) {
      if (text == TCalcWindow::StopQuestion) roundAsked = round->text().trimmed();
    });
    s.dialogs.answer(stop ? DialogAnswer::Yes : DialogAnswer::No);
    if (!stop) {
      s.dialogs.saveFile(dir.file("blocks.rmf"));
      s.dialogs.saveFile(dir.file("blocks.out"));
    }
    EXPECT_TRUE(exit->isEnabled());
    Child<QAction>(rm.window, "Calculation1")->trigger();

    EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{TCalcWindow::StopQuestion});
    EXPECT_EQ(roundAsked, QStringLiteral("3"));
    int saveDialogs = 0;
    for (const auto& e : s.dialogs.events()) saveDialogs += e.type == ScriptedDialogs::Event::SaveFile;
    if (stop) {
      EXPECT_EQ(round->text().trimmed(), QStringLiteral("3"));
      EXPECT_EQ(saveDialogs, 0);
      EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"blocks.rdf"});
    } else {
      EXPECT_GT(round->text().trimmed().toInt(), 3);
      EXPECT_EQ(saveDialogs, 2);
      EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"blocks.out", "blocks.rdf", "blocks.rmf"}));
    }
    // The window went as after a finished run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rm.window.isNull());
  }
}

// The trial's set runs for half a minute of rounds: a click on Exit two seconds in is answered
// while the rounds go on, and Yes ends the run at once, with nothing written. The bounds are
// generous for a loaded machine under the sanitizers; a quiet Release build answers within a few
// hundredths of a second.
TEST(UserTrialReducedMedian, TheSharedBinarySetAnswersExitDuringItsRounds) {
  SKIP_WITHOUT_SHARED_DATA("mj/ringe_ie_binary.phy");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("ringe_ie_binary.phy");
  std::filesystem::copy_file(testpaths::sharedData("mj/ringe_ie_binary.phy"), phy);
  OpenedRm rm(s, phy);
  ASSERT_NE(rm.DataSet(), nullptr);
  const auto filesBefore = FilesIn(dir);
  auto* round = Child<QLineEdit>(rm.window, "RoundEdit");
  constexpr qint64 kPressAtMs = 2000;
  QElapsedTimer clock;
  qint64 answeredAt = -1, askedAt = -1;
  QString roundAsked;
  s.dialogs.onShown([&](const std::string& text) {
    if (text != TCalcWindow::StopQuestion) return;
    askedAt = clock.elapsed();
    roundAsked = round->text().trimmed();
  });
  s.dialogs.answer(DialogAnswer::Yes);
  QAction* exit = Child<QAction>(rm.window, "Exit1");
  clock.start();
  QTimer::singleShot(kPressAtMs, Qt::PreciseTimer, exit, [&] {
    answeredAt = clock.elapsed();
    exit->trigger();
  });
  Child<QAction>(rm.window, "Calculation1")->trigger();
  const qint64 endedAt = clock.elapsed();

  ASSERT_GE(answeredAt, kPressAtMs) << "the click was never answered during the run";
  EXPECT_LT(answeredAt - kPressAtMs, 3000);
  EXPECT_GE(askedAt, answeredAt);
  EXPECT_LT(endedAt - askedAt, 3000);
  EXPECT_GE(roundAsked.toInt(), 1);  // asked during the rounds (under load still the first)
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{TCalcWindow::StopQuestion});
  for (const auto& e : s.dialogs.events()) EXPECT_NE(e.type, ScriptedDialogs::Event::SaveFile);
  EXPECT_EQ(FilesIn(dir), filesBefore);
  RecordProperty("answer_ms", static_cast<int>(answeredAt - kPressAtMs));
  RecordProperty("stop_ms", static_cast<int>(endedAt - askedAt));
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
