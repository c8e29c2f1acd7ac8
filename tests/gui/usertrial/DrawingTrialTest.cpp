// The diagram windows as a new user meets them: Undo of a drag keeps the colour scheme, opening
// another file asks before unsaved work goes and a cancelled open changes nothing, a refused file
// leaves the drawing before with its controls, a drawing grown past the window opens on the
// network, as does an .fdi saved on a larger screen, the window fits a laptop screen, the time
// window shows a diagram saved from a larger surface and colours the chosen nodes at once, the
// taxon information stays on the screen, the style dialogs show their whole caption, take a typed
// font size and show a node's pie as the colour scheme paints it, the pie dialog's rows stand whole
// in their box, and the README says where the MP calculation does not finish.
#include "Dia_File.h"
#include "DlgTaxonStyle_newForm.h"
#include "DlgSchemeColorForm.h"
#include "DlgTaxonNamePropertiesForm.h"
#include "FdiFile.h"
#include "Graphik_ProgrammForm.h"
#include "Graphik_Taxon_infoForm.h"
#include "Graphik_WindowLogic.h"
#include "Median_joining.h"
#include "OutFile.h"
#include "RDF_DataSet_Definition.h"
#include "ScriptedDialogs.h"
#include "StyleDialogParts.h"
#include "TestPaths.h"
#include "ZeitschaetzungForm.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace {

const QSize kDesignScreen(1024, 768);
const char* const kTorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";
const char* const kOpenQuestion = "Do you really want to open another file without saving?";
const char* const kExitQuestion = "Do you really want to exit without saving?";
const char* const kWrongFormat = "The chosen file has the wrong format or contains no data.";

std::string Fixture(const std::string& name) { return testpaths::testData(name).string(); }

template <class T> T* Child(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Trigger(QWidget* w, const char* name) { Child<QAction>(w, name)->trigger(); }
void DeletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

int PixelsOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

constexpr TColor kNorthColour = 0x00FF00;  // 0x00BBGGRR
constexpr TColor kEastColour = 0xFF00FF;
const QRgb kNorthPixel = qRgb(0, 255, 0);

// The drawing window on the design screen with a finished network, its "Geography" scheme chosen.
class DrawingTrial : public ::testing::Test {
protected:
  void SetUp() override {
    w = new TGraphik_Menue(nullptr, kDesignScreen);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    image = Child<QWidget>(w, "Image1");
  }
  void TearDown() override {
    ScriptedDialogsScope quiet;
    delete w.data();
    DeletePending();
  }

  void OpenAndFinish(const std::string& path, std::vector<DialogAnswer> before = {}) {
    s.dialogs.openFile(path);
    for (DialogAnswer a : before) s.dialogs.answer(a);
    s.dialogs.answer(DialogAnswer::No);  // torso question
    Trigger(w, "Open21");
    const std::vector<std::string> questions = s.dialogs.questions();
    ASSERT_NE(std::ranges::find(questions, kTorsoQuestion), questions.end());
    QTRY_VERIFY_WITH_TIMEOUT(w->PlacementDone(), 60000);
    Child<QPushButton>(w, "FinalizeButton")->click();
  }

  void ChooseGeography() {
    auto* combo = Child<QComboBox>(w, "CmbColorScheme");
    const int geography = combo->findText(QStringLiteral("Geography"));
    ASSERT_GT(geography, 0);
    s.dialogs.onModal([](QDialog& dialog) {
      auto* scheme = dynamic_cast<TSchemeColorsDlg*>(&dialog);
      if (scheme == nullptr) return 0;
      scheme->SetEditedSchemeColours({kNorthColour, kEastColour});
      return kModalOk;
    });
    combo->setCurrentIndex(geography);
    w->CmbColorSchemeChange();
  }

  // Image position of node n (1-based) as drawn.
  QPoint At(int n) const {
    const TDrawNetwork_Diagramm& d = *w->Diagram();
    return {static_cast<int>(d.Taxa[n - 1].X) + d.ImageOffsetX(),
            static_cast<int>(d.Taxa[n - 1].Y) + d.ImageOffsetY()};
  }

  void Drag(int node, QPoint by) {
    const QPoint from = At(node);
    QTest::mousePress(image, Qt::LeftButton, {}, from);
    QTest::mouseMove(image, from + by / 2);
    QTest::mouseMove(image, from + by);
    QTest::mouseRelease(image, Qt::LeftButton, {}, from + by);
  }

  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  QPointer<TGraphik_Menue> w;
  QWidget* image = nullptr;
};

}  // namespace

// One Undo takes back one edit: the drag, not the colour scheme chosen before it.
TEST_F(DrawingTrial, UndoOfADragKeepsTheColourScheme) {
  OpenAndFinish(Fixture("window/network.out"));
  ChooseGeography();
  const int coloured = PixelsOf(w->Surface(), kNorthPixel);
  ASSERT_GT(coloured, 20);
  const double x = w->Diagram()->Taxa[2].X, y = w->Diagram()->Taxa[2].Y;
  Drag(3, {40, 30});
  ASSERT_NE(w->Diagram()->Taxa[2].X, x);
  Child<QPushButton>(w, "UndoButton")->click();
  EXPECT_DOUBLE_EQ(w->Diagram()->Taxa[2].X, x);
  EXPECT_DOUBLE_EQ(w->Diagram()->Taxa[2].Y, y);
  EXPECT_EQ(Child<QComboBox>(w, "CmbColorScheme")->currentText(), QStringLiteral("Geography"));
  EXPECT_EQ(PixelsOf(w->Surface(), kNorthPixel), coloured);
}

// Undo takes back the choice of a scheme, and the switching off of one.
TEST_F(DrawingTrial, UndoTakesBackTheSchemeChoiceItself) {
  OpenAndFinish(Fixture("window/network.out"));
  auto* combo = Child<QComboBox>(w, "CmbColorScheme");
  ChooseGeography();
  Child<QPushButton>(w, "UndoButton")->click();
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(PixelsOf(w->Surface(), kNorthPixel), 0);

  ChooseGeography();
  const int coloured = PixelsOf(w->Surface(), kNorthPixel);
  combo->setCurrentIndex(0);
  w->CmbColorSchemeChange();
  EXPECT_EQ(PixelsOf(w->Surface(), kNorthPixel), 0);
  Child<QPushButton>(w, "UndoButton")->click();
  EXPECT_EQ(combo->currentText(), QStringLiteral("Geography"));
  EXPECT_EQ(PixelsOf(w->Surface(), kNorthPixel), coloured);
}

// Opening another file over a moved node asks as Exit does: Cancel keeps the diagram and shows no
// open dialog, No saves it first, Yes lets it go.
TEST_F(DrawingTrial, OpeningAnotherFileAsksBeforeUnsavedWorkGoes) {
  OpenAndFinish(Fixture("window/network.out"));
  Drag(3, {40, 30});
  ASSERT_FALSE(w->DiagramSaved());
  const double movedX = w->Diagram()->Taxa[2].X;
  TDrawNetwork_Diagramm* before = w->Diagram();
  s.dialogs.clear();

  s.dialogs.answer(DialogAnswer::Cancel);
  Trigger(w, "Open21");
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{kOpenQuestion});
  EXPECT_EQ(s.dialogs.lastFileRequest(), nullptr);  // no open dialog
  ASSERT_EQ(w->Diagram(), before);
  EXPECT_DOUBLE_EQ(w->Diagram()->Taxa[2].X, movedX);
  EXPECT_FALSE(w->DiagramSaved());

  // No: saved first, then the open dialog; cancelling it keeps the saved diagram.
  const std::string fdi = dir.file("moved.fdi");
  s.dialogs.answer(DialogAnswer::No);
  s.dialogs.saveFile(fdi);
  s.dialogs.openFile(std::nullopt);
  Trigger(w, "Open21");
  ASSERT_TRUE(std::filesystem::exists(fdi));
  EXPECT_TRUE(w->DiagramSaved());
  ASSERT_NE(w->Diagram(), nullptr);
  EXPECT_DOUBLE_EQ(w->Diagram()->Taxa[2].X, movedX);
  TNetwork_Diagramm reread;
  TDrawOptions options;
  ASSERT_TRUE(ReadFdiFile(reread, fdi, options));
  EXPECT_DOUBLE_EQ(reread.Taxa[2].X, movedX);

  // Saved: the next open asks nothing. A new edit, then Yes: the other file is opened unsaved.
  s.dialogs.clear();
  s.dialogs.openFile(fdi);
  Trigger(w, "Open21");
  EXPECT_TRUE(s.dialogs.questions().empty());
  Child<QSpinBox>(w, "FontSizeSpin")->setValue(9);
  s.dialogs.clear();
  s.dialogs.answer(DialogAnswer::Yes);
  s.dialogs.openFile(fdi);
  Trigger(w, "Open21");
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{kOpenQuestion});
  EXPECT_TRUE(w->DiagramSaved());
}

// A save that does not happen (its dialog cancelled) after No keeps the diagram too.
TEST_F(DrawingTrial, OpenAnsweredNoWithACancelledSaveKeepsTheDiagram) {
  OpenAndFinish(Fixture("window/network.out"));
  Drag(3, {40, 30});
  TDrawNetwork_Diagramm* before = w->Diagram();
  s.dialogs.clear();
  s.dialogs.answer(DialogAnswer::No);
  s.dialogs.saveFile(std::nullopt);
  Trigger(w, "Open21");
  EXPECT_EQ(w->Diagram(), before);
  EXPECT_FALSE(w->DiagramSaved());
  for (const auto& e : s.dialogs.events()) EXPECT_NE(e.type, ScriptedDialogs::Event::OpenFile);
}

// A cancelled open leaves the shortest-trees box as it was; a chosen file resets it.
TEST_F(DrawingTrial, ACancelledOpenLeavesTheShortestTreesBoxAlone) {
  OpenAndFinish(Fixture("window/trees.sto"), {DialogAnswer::Yes});  // free-standing network
  auto* complete = Child<QRadioButton>(w, "RadioCompleteNetwork");
  auto* network = Child<QRadioButton>(w, "RadioSteinerNetwork");
  ASSERT_TRUE(network->isChecked());
  ASSERT_FALSE(complete->isEnabled());
  s.dialogs.answer(DialogAnswer::Yes);  // leave the unsaved drawing
  s.dialogs.openFile(std::nullopt);
  Trigger(w, "Open21");
  EXPECT_TRUE(network->isChecked());
  EXPECT_FALSE(complete->isEnabled());

  s.dialogs.answer(DialogAnswer::Yes);
  s.dialogs.answer(DialogAnswer::No);  // original network with the trees highlighted
  s.dialogs.answer(DialogAnswer::No);  // torso
  s.dialogs.openFile(Fixture("window/trees.sto"));
  Trigger(w, "Open21");
  EXPECT_TRUE(complete->isEnabled());
  EXPECT_TRUE(complete->isChecked());
}

// While the next file is laid out the control column holds nothing of the drawing before: no
// disabled Undo stands beside the correction's "Continue".
TEST_F(DrawingTrial, TheNextLayoutShowsNoUndoOfTheDrawingBefore) {
  OpenAndFinish(Fixture("window/network.out"));
  auto* undo = Child<QPushButton>(w, "UndoButton");
  ASSERT_FALSE(undo->isHidden());
  s.dialogs.answer(DialogAnswer::Yes);  // leave the unsaved drawing
  s.dialogs.answer(DialogAnswer::Yes);  // modify the torso
  s.dialogs.openFile(Fixture("window/network.out"));
  Trigger(w, "Open21");
  ASSERT_FALSE(Child<QPushButton>(w, "EndCorrectionButton")->isHidden());
  EXPECT_TRUE(undo->isHidden());
  // A correction to take back brings it.
  Drag(3, {40, 30});
  EXPECT_FALSE(undo->isHidden());
  EXPECT_TRUE(undo->isEnabled());
}

// "No" to the shortest-trees question promises the original network with the shortest trees
// highlighted: the links of the trees are drawn black and wider, the link no tree uses stays grey
// and thin. The highlight is the links' own style, so a saved diagram keeps it.
TEST_F(DrawingTrial, TheOriginalNetworkHighlightsTheShortestTrees) {
  OpenAndFinish(Fixture("window/subtree.sto"), {DialogAnswer::No});
  const TNetwork_Diagramm& d = *w->Diagram();
  ASSERT_EQ(d.LinkCount(), 7);
  ASSERT_EQ(d.SteinerNetwork.size(), 6u);
  ASSERT_TRUE(Child<QRadioButton>(w, "RadioCompleteNetwork")->isChecked());
  const QImage& surface = w->Surface();
  // The colours within two pixels of the point a third of the way along link k (no label sits
  // there: a link's one label is in its middle).
  const auto coloursNear = [&](int k) {
    const LinkType& l = d.Links[k - 1];
    const int a = d.FindNode(l.Taxon1) + 1, b = d.FindNode(l.Taxon2) + 1;
    const QPoint p = At(a) + (At(b) - At(a)) / 3;
    std::set<QRgb> colours;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) colours.insert(surface.pixel(p + QPoint(dx, dy)) & 0xFFFFFF);
    return colours;
  };
  const QRgb black = 0x000000, grey = 0x808080;
  for (int k = 1; k <= d.LinkCount(); ++k) {
    SCOPED_TRACE(k);
    const LinkType& l = d.Links[k - 1];
    const bool inTrees = std::ranges::find(d.SteinerNetwork, k) != d.SteinerNetwork.end();
    ASSERT_EQ(inTrees, k != 1);
    EXPECT_EQ(l.LineColor, inTrees ? clBlack : TColor{0x808080});
    EXPECT_EQ(l.LineWidth, inTrees ? 2 : 1);
    const std::set<QRgb> colours = coloursNear(k);
    EXPECT_EQ(colours.contains(black), inTrees);
    EXPECT_EQ(colours.contains(grey), !inTrees);
  }

  // Saved and read again, the diagram shows the same.
  const std::string fdi = dir.file("subtree.fdi");
  s.dialogs.saveFile(fdi);
  Trigger(w, "Save1");
  TNetwork_Diagramm reread;
  TDrawOptions options;
  ASSERT_TRUE(ReadFdiFile(reread, fdi, options));
  for (int k = 1; k <= reread.LinkCount(); ++k)
    EXPECT_EQ(reread.Links[k - 1].LineWidth, k == 1 ? 1 : 2) << k;
}

// A file refused after Yes to leaving the unsaved drawing: the drawing before stays on the screen
// with everything that goes with it (its controls, its undo, File > Save), still unsaved, whatever
// kind of file was refused.
TEST_F(DrawingTrial, ARefusedFileLeavesTheDrawingWithItsControls) {
  w->show();
  OpenAndFinish(Fixture("window/network.out"));
  Drag(3, {40, 30});
  ASSERT_FALSE(w->DiagramSaved());
  TDrawNetwork_Diagramm* before = w->Diagram();
  const double movedX = before->Taxa[2].X;
  const QImage picture = w->Surface().copy();
  const struct {
    const char* file;
    const char* content;
    std::string message;
  } refused[] = {
      {"broken.out", "Results of nothing\r\n", kWrongFormat},
      {"empty.sto", "", kWrongFormat},
      {"broken.dia", "not a diagram", "An error occurred. Please contact Movrel for help."},
      {"broken.fdi", "not a diagram",
       "An error occurred while loading the diagram. Please contact Movrel for help."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.file);
    const std::string path = dir.file(r.file);
    testpaths::writeFile(path, r.content);
    s.dialogs.clear();
    s.dialogs.answer(DialogAnswer::Yes);  // open another file without saving
    s.dialogs.openFile(path);
    Trigger(w, "Open21");
    // The window's own message last (the .dia reader says what it found first).
    const std::vector<std::string> messages = s.dialogs.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().substr(0, r.message.size()), r.message);
    ASSERT_EQ(w->Diagram(), before);
    EXPECT_DOUBLE_EQ(before->Taxa[2].X, movedX);
    EXPECT_EQ(w->Surface(), picture);
    for (const char* control : {"DisplayParameters", "ZoomGroup", "NavigationGroup",
                                "StatisticButton", "HelpGroup", "UndoButton"})
      EXPECT_TRUE(Child<QWidget>(w, control)->isVisible()) << control;
    EXPECT_TRUE(Child<QPushButton>(w, "UndoButton")->isEnabled());
    EXPECT_TRUE(image->isEnabled());
    EXPECT_TRUE(Child<QAction>(w, "Save1")->isEnabled());
    EXPECT_TRUE(Child<QAction>(w, "Print1")->isEnabled());
    EXPECT_EQ(w->CurrentFileName(), Fixture("window/network.out"));
    EXPECT_FALSE(w->DiagramSaved());
  }
  // Undo still takes back the drag, and leaving still asks.
  Child<QPushButton>(w, "UndoButton")->click();
  EXPECT_NE(before->Taxa[2].X, movedX);
  s.dialogs.clear();
  s.dialogs.answer(DialogAnswer::No);  // save first ...
  s.dialogs.saveFile(std::nullopt);    // ... and cancel the save: the window stays
  Trigger(w, "Exit1");
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{kExitQuestion});
  EXPECT_EQ(w->Diagram(), before);
}

// The drawing window maximised on a laptop screen of 1366 x 768 (a title bar and a panel take a
// strip of it), also when it was scaled for the larger screen an X server reported first: its
// minimum size lets it fit, the drawing keeps the room beside the column, and every control of
// the column is reached by scrolling it, none cut at its side.
TEST_F(DrawingTrial, TheWindowFitsALaptopScreenAndItsColumnScrolls) {
  const QSize laptop(1366, 768);
  const QSize room(laptop.width(), laptop.height() - 80);
  for (const QSize screen : {laptop, QSize(1280, 1024)}) {
    SCOPED_TRACE(screen.height());
    delete w.data();
    w = new TGraphik_Menue(nullptr, screen);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    image = Child<QWidget>(w, "Image1");
    w->show();
    s.dialogs.answer(DialogAnswer::No);  // the original network
    OpenAndFinish(Fixture("window/trees.sto"));
    QCoreApplication::processEvents();
    EXPECT_LE(w->minimumSizeHint().width(), room.width());
    EXPECT_LE(w->minimumSizeHint().height(), room.height());
    w->resize(room);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), room);

    auto* column = Child<QScrollArea>(w, "ControlsScrollArea");
    auto* area = Child<QScrollArea>(w, "DiagramScrollArea");
    QWidget* controls = column->widget();
    EXPECT_EQ(column->mapTo(w, QPoint(0, column->height())).y(), w->height());
    EXPECT_EQ(area->mapTo(w, QPoint(area->width(), 0)).x(), column->mapTo(w, QPoint(0, 0)).x());
    EXPECT_GE(column->verticalScrollBar()->maximum(),
              controls->height() - column->viewport()->height());
    EXPECT_FALSE(column->horizontalScrollBar()->isVisible());
    for (const char* name : {"DisplayParameters", "ZoomGroup", "NavigationGroup", "ShortestTrees",
                             "HelpGroup", "UndoButton", "StatisticButton", "CmbColorScheme"}) {
      auto* control = Child<QWidget>(w, name);
      if (!control->isVisible()) continue;
      SCOPED_TRACE(name);
      // Wide enough for its caption and contents, and inside the column's width.
      EXPECT_GE(control->width(), control->minimumSizeHint().width());
      EXPECT_LE(control->mapTo(controls, QPoint(control->width(), 0)).x(),
                column->viewport()->width());
      // Scrolled to, it lies wholly in the column's view.
      column->ensureWidgetVisible(control, 0, 0);
      QCoreApplication::processEvents();
      const QRect seen(QPoint(0, 0), column->viewport()->size());
      const QRect at(control->mapTo(column->viewport(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(seen.contains(at)) << at.y() << "+" << at.height() << " in " << seen.height();
    }
    // The titles of the groups show whole.
    for (const char* name : {"DisplayParameters", "NavigationGroup"}) {
      auto* group = Child<QGroupBox>(w, name);
      EXPECT_GE(group->width(), QFontMetrics(group->font()).horizontalAdvance(group->title()));
    }
    ScriptedDialogsScope quiet;  // the unsaved drawing goes with the window
    delete w.data();
    DeletePending();
  }
}

// A label's font size typed into the dialog's field counts, as the arrows do: confirmed with
// Enter, or taken as it stands when OK is pressed.
TEST_F(DrawingTrial, ATypedFontSizeInTheLabelDialogCounts) {
  OpenAndFinish(Fixture("window/network.out"));
  TDrawNetwork_Diagramm& d = *w->Diagram();
  const auto labelOf = [&](int n) {
    const TNameBox& box = d.Taxa[n - 1].NameBox;
    return QPoint(static_cast<int>((box.Left + box.Right) / 2) + d.ImageOffsetX(),
                  static_cast<int>((box.Top + box.Bottom) / 2) + d.ImageOffsetY());
  };
  const struct {
    int node;
    const char* typed;
    bool enter;
    int expected;
  } cases[] = {{1, "12", true, 12}, {2, "15", false, 15}, {3, "2", false, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(d.HitTest(labelOf(c.node).x(), labelOf(c.node).y(), true, true, true, false).Kind,
              THitKind::NodeLabel);
    s.dialogs.onModal([&c](QDialog& dialog) {
      dialog.show();
      auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("SpinTextSize"));
      auto* field = spin->findChild<QLineEdit*>();
      spin->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromLatin1(c.typed));
      if (c.enter) QTest::keyClick(field, Qt::Key_Return);
      if (dialog.isVisible())
        dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
      return dialog.result();
    });
    QTest::mouseClick(image, Qt::RightButton, {}, labelOf(c.node));
    EXPECT_EQ(d.Taxa[c.node - 1].NameHeight, c.expected);  // "2" is below the least size, 4
  }
}

// The pie dialog of a node coloured by a scheme shows the node as it is drawn: the scheme's
// colours for the values of the taxa it stands for.
TEST_F(DrawingTrial, ThePieDialogShowsTheSchemesColours) {
  OpenAndFinish(Fixture("window/network.out"));
  ChooseGeography();
  // Node 1 stands for Alpha (North) and, equivalent to it, Eps (East).
  TPieColours offered;
  TPieFrequencies frequencies;
  s.dialogs.onModal([&](QDialog& dialog) {
    auto* pie = dynamic_cast<TTaxonStyleDlg_new*>(&dialog);
    if (pie == nullptr) return 0;
    offered = pie->PieColours();
    frequencies = pie->PieFrequencies();
    return kModalCancel;
  });
  QTest::mouseClick(image, Qt::RightButton, {}, At(1));
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered, (TPieColours{kNorthColour, kEastColour}));
  EXPECT_EQ(frequencies[0] + frequencies[1], w->Diagram()->Taxa[0].Frequency);
  // Cancelled: the scheme still paints.
  EXPECT_GT(PixelsOf(w->Surface(), kNorthPixel), 0);

  // Without a scheme the node's own pie is offered, as before.
  Child<QComboBox>(w, "CmbColorScheme")->setCurrentIndex(0);
  w->CmbColorSchemeChange();
  QTest::mouseClick(image, Qt::RightButton, {}, At(1));
  EXPECT_EQ(offered, (TPieColours{clYellow, clBlack}));
}

// The pie dialog shows every slice's row whole within the slice box, from its "Individuals" to its
// "Remove" button, without scrolling sideways, when it opens and after a slice is added.
TEST(UserTrialPieDialog, TheRemoveButtonsLieInTheSliceBox) {
  ScriptedDialogsScope s;
  TTaxonStyle values;
  TTaxonStyleDlg_new dialog(values);
  dialog.SetTaxonFrequency(10);
  dialog.SetPieColours({0x0000FF, 0x00FF00, 0xFF0000});
  dialog.SetPieFrequencies({6, 2, 2});
  dialog.SetPiePatterns({bsSolid, bsCross, bsVertical});
  dialog.show();
  QCoreApplication::processEvents();
  auto* box = Child<QScrollArea>(&dialog, "PieScrollBox");
  const auto expectRowsWhole = [&](std::size_t rows) {
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "the slice box scrolls sideways";
    const QWidget* viewport = box->viewport();
    ASSERT_EQ(dialog.PieRows().size(), rows);
    for (const TPieEntry& row : dialog.PieRows())
      for (const QWidget* control : row.Controls()) {
        const QRect r(control->mapTo(viewport, QPoint(0, 0)), control->size());
        EXPECT_GE(r.left(), 0) << control->objectName().toStdString();
        EXPECT_LE(r.right(), viewport->width() - 1)
            << row.RemovePieBtn->objectName().toStdString() << ": " << r.right() << " past "
            << viewport->width() - 1;
      }
  };
  expectRowsWhole(3);
  Child<QPushButton>(&dialog, "AddPieBtn")->click();
  QCoreApplication::processEvents();
  expectRowsWhole(4);
}

namespace {

// The rho fixture spread three times as wide, as a drawing on a large surface saves it, with an
// active colour scheme that paints every node magenta.
std::string SpreadFdi(const testpaths::TempDir& dir) {
  TNetwork_Diagramm d;
  EXPECT_TRUE(LoadDiaFile(d, testpaths::testData("charts/rho.dia").string()));
  for (TaxonType& t : d.Taxa) {
    t.X *= 3;
    t.Y *= 3;
    t.Info[0] = {"Place", "North"};
  }
  d.ColorSchemes = {SchemeType{"Place", true, {0xFF00FF}, {"North"}}};
  const std::string path = dir.file("spread.fdi");
  TDrawOptions options;
  EXPECT_TRUE(WriteFdiFile(d, path, options));
  return path;
}

QRgb PixelOf(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// A diagram from a larger drawing surface is brought onto the time window's surface, which takes
// the room beside the controls; the chosen nodes show their colours at once although the file
// brings an active scheme.
TEST(UserTrialTimeWindow, ASpreadDiagramFitsAndChosenNodesTakeTheirColours) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string fdi = SpreadFdi(dir);
  QPointer<TTime_estimate> window = new TTime_estimate(nullptr, kDesignScreen);
  window->show();
  s.dialogs.openFile(fdi);
  Trigger(window, "Open1");
  ASSERT_NE(window->Diagram(), nullptr);
  QCoreApplication::processEvents();
  const QImage& surface = window->Surface();
  // The surface fills the client area left of the controls and above the node selection.
  auto* steps = Child<QWidget>(window, "StepsBox");
  auto* image = Child<QWidget>(window, "Image1");
  EXPECT_GE(surface.width(), 700);
  EXPECT_LE(image->mapTo(window, QPoint(0, image->height())).y(),
            steps->mapTo(window, QPoint(0, 0)).y());
  const TNetwork_Diagramm& d = *window->Diagram();
  for (const TaxonType& t : d.Taxa) {
    const double x = t.X + d.ImageOffsetX(), y = t.Y + d.ImageOffsetY();
    EXPECT_GE(x, 0) << t.Name;
    EXPECT_LT(x, surface.width()) << t.Name;
    EXPECT_GE(y, 0) << t.Name;
    EXPECT_LT(y, surface.height()) << t.Name;
  }
  EXPECT_EQ(PixelsOf(surface, PixelOf(0xFF00FF)), 0);  // the file's scheme is off here

  const auto at = [&](int n) {
    return QPoint(static_cast<int>(d.Taxa[n - 1].X) + d.ImageOffsetX(),
                  static_cast<int>(d.Taxa[n - 1].Y) + d.ImageOffsetY());
  };
  QCoreApplication::processEvents();
  QTest::mouseClick(Child<QPushButton>(window, "AncestralSpecificationButton"), Qt::LeftButton);
  QTest::mouseClick(image, Qt::LeftButton, {}, at(1));
  QCoreApplication::processEvents();
  QTest::mouseClick(Child<QPushButton>(window, "DescendantSpecificationButton"), Qt::LeftButton);
  QTest::mouseClick(image, Qt::LeftButton, {}, at(3));
  EXPECT_EQ(surface.pixel(at(1)) & 0xFFFFFF, PixelOf(0xFF0000) & 0xFFFFFF);  // blue
  EXPECT_EQ(surface.pixel(at(3)) & 0xFFFFFF, PixelOf(0x008000) & 0xFFFFFF);  // green
  delete window.data();
}

// The open dialog starts with the formatted diagrams the drawing window saves.
TEST(UserTrialTimeWindow, OpenStartsWithTheDrawingWindowsSavedDiagrams) {
  ScriptedDialogsScope s;
  QPointer<TTime_estimate> window = new TTime_estimate(nullptr, kDesignScreen);
  s.dialogs.openFile(std::nullopt);
  Trigger(window, "Open1");
  const FileDialogRequest* request = s.dialogs.lastFileRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->filter,
            "Unformatted Tarvane diagrams (*.dia)|*.dia|Formatted Tarvane diagrams (*.fdi)|*.fdi");
  EXPECT_EQ(request->filterIndex, 2);
  EXPECT_EQ(request->defaultExt, "fdi");
  delete window.data();
}

// A diagram that fits is left where the file put it.
TEST(UserTrialTimeWindow, AFittingDiagramStaysAsSaved) {
  TNetwork_Diagramm d;
  ASSERT_TRUE(LoadDiaFile(d, testpaths::testData("charts/rho.dia").string()));
  const TNetwork_Diagramm saved = d;
  EXPECT_FALSE(FitDiagramOntoSurface(d, 740, 553, 20));
  EXPECT_EQ(d, saved);
  // Off by one edge only: drawn together no more than needed, never spread.
  for (TaxonType& t : d.Taxa) t.X += 400;
  ASSERT_TRUE(FitDiagramOntoSurface(d, 740, 553, 20));
  double minX = 1e9, maxX = -1e9;
  for (const TaxonType& t : d.Taxa) {
    minX = std::min(minX, t.X + d.ImageOffsetX());
    maxX = std::max(maxX, t.X + d.ImageOffsetX());
  }
  EXPECT_GE(minX, 20);
  EXPECT_LE(maxX, 720);
  EXPECT_NEAR(maxX - minX, 250, 1);  // the width it had
}

// Double-clicking a node near the bottom of a 1366 x 768 screen: the window stays on the screen,
// also when the window manager, bringing the minimised window back, first puts it where it stood
// before (off the screen's bottom).
TEST(UserTrialTaxonInfo, StaysOnTheScreenNearItsBottomEdge) {
  const QSize screen(1366, 768);
  const QRect area(QPoint(0, 0), screen);
  TTax_info info(screen);
  TNetwork_Diagramm d;
  ASSERT_TRUE(LoadDiaFile(d, testpaths::testData("charts/rho.dia").string()));
  info.ShowTaxon(d, 1, QPoint(1300, 700), nullptr);
  EXPECT_TRUE(area.contains(info.frameGeometry()));
  info.move(1200, 600);  // where a window manager restores it
  QCoreApplication::processEvents();
  EXPECT_TRUE(area.contains(info.frameGeometry()))
      << info.frameGeometry().x() << "," << info.frameGeometry().y() << " "
      << info.frameGeometry().width() << "x" << info.frameGeometry().height();
}

// The style dialogs are wide enough for their whole caption.
TEST(UserTrialCaptions, StyleDialogsShowTheirWholeCaption) {
  ScriptedDialogsScope s;
  TTextStyle values;
  TTaxonNamePropertiesDlg dialog(values);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Define taxon name properties"));
  // A bold caption a quarter larger than the dialog's font, beside an icon and three buttons of
  // at least 24 pixels.
  QFont bold = dialog.font();
  bold.setBold(true);
  EXPECT_GE(dialog.width(),
            QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) * 5 / 4 + 6 * 24);
  EXPECT_GE(dialog.width(), TitleWidth(dialog));
}

namespace {

// The median-joining network (epsilon 0) of the shared data file `name` (under mj/), imported in
// `dir`, as the .out file a user draws: its path, empty when a step failed.
std::string SharedMJOut(const testpaths::TempDir& dir, const std::string& name) {
  const std::string copy = dir.file(name);
  std::filesystem::copy_file(testpaths::sharedData("mj/" + name), copy);
  const std::optional<TImportedFile> imported = ImportDataFile(copy, false);
  if (!imported) return {};
  Trdf_DataSet data;
  if (!LoadMJDataSet(data, imported->RdfName, imported->AminoAcids, false, false)) return {};
  TMJCalculation calc(data, TMJOptions{});
  if (!calc.Calculate()) return {};
  const std::string out = copy.substr(0, copy.rfind('.')) + ".out";
  testpaths::writeFile(out, MJOutText(calc, imported->RdfName));
  return out;
}

// The drawing window of a `screen`, shown, with the network of `out` laid out and finalised.
QPointer<TGraphik_Menue> FinishedDrawing(ScriptedDialogsScope& s, const std::string& out,
                                         QSize screen) {
  QPointer<TGraphik_Menue> w = new TGraphik_Menue(nullptr, screen);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QCoreApplication::processEvents();
  s.dialogs.openFile(out);
  s.dialogs.answer(DialogAnswer::No);  // torso
  Trigger(w, "Open21");
  EXPECT_TRUE(QTest::qWaitFor([&w] { return w->PlacementDone(); }, 120000));
  Child<QPushButton>(w, "FinalizeButton")->click();
  QCoreApplication::processEvents();
  return w;
}

}  // namespace

// The median-joining network of the dolphin data (epsilon 0) grows past the window of a laptop
// screen. The finished drawing opens on the network, not on the empty top-left corner of its
// surface, and Zoom "-" draws it smaller about the middle of the view until all of it is in view.
TEST(UserTrialGrownDrawing, OpensOnTheNetworkAndZoomOutBringsAllOfItIntoView) {
  SKIP_WITHOUT_SHARED_DATA("mj/dolphin_dloop.nex");
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  const std::string out = SharedMJOut(dir, "dolphin_dloop.nex");
  ASSERT_FALSE(out.empty());
  QPointer<TGraphik_Menue> w = FinishedDrawing(s, out, QSize(1366, 768));
  ASSERT_GT(w->DrawingGrowth(), 1);
  const TNetwork_Diagramm& d = *w->Diagram();
  auto* area = Child<QScrollArea>(w, "DiagramScrollArea");
  ASSERT_LT(area->viewport()->width(), w->Surface().width());

  // The view shows a good part of the network (the core with its squares), more than the
  // surface's top-left corner or the middle of the network's extent would.
  const double first = w->ShareOfNodesInView();
  EXPECT_GE(first, 0.25);
  const int firstX = area->horizontalScrollBar()->value(), firstY = area->verticalScrollBar()->value();
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  EXPECT_LT(w->ShareOfNodesInView(), first);
  const QSize view = area->viewport()->size();
  const std::optional<TNodeBox> box = d.ActiveNodeBox();
  ASSERT_TRUE(box.has_value());
  const double minX = box->MinX + d.ImageOffsetX(), maxX = box->MaxX + d.ImageOffsetX();
  const double minY = box->MinY + d.ImageOffsetY(), maxY = box->MaxY + d.ImageOffsetY();
  area->horizontalScrollBar()->setValue(static_cast<int>((minX + maxX - view.width()) / 2));
  area->verticalScrollBar()->setValue(static_cast<int>((minY + maxY - view.height()) / 2));
  EXPECT_LT(w->ShareOfNodesInView(), first);
  area->horizontalScrollBar()->setValue(firstX);
  area->verticalScrollBar()->setValue(firstY);

  // Zoom "-" shows more at every step, and all of the network after a few.
  auto* zoomOut = Child<QPushButton>(w, "Zoom_kleiner");
  double share = first;
  int presses = 0;
  while (share < 1 && presses < 30) {
    zoomOut->click();
    ++presses;
    const double next = w->ShareOfNodesInView();
    EXPECT_GE(next, share) << presses;
    share = next;
  }
  EXPECT_EQ(share, 1.0);
  EXPECT_LE(presses, 16);  // as soon as the network is small enough for the view
  delete w.data();
  DeletePending();
}

// woodmouse's drawing saved as .fdi on a 1600 x 1000 screen and opened on a 1366 x 768 one keeps its
// size and places: the surface grows to hold all of it, the view scrolls over it and opens on the
// network.
TEST(UserTrialOpenedDrawing, AnFdiFromALargerScreenOpensWithTheNetworkInView) {
  SKIP_WITHOUT_SHARED_DATA("mj/woodmouse_cytb.phy");
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  const std::string out = SharedMJOut(dir, "woodmouse_cytb.phy");
  ASSERT_FALSE(out.empty());
  QPointer<TGraphik_Menue> large = FinishedDrawing(s, out, QSize(1600, 1000));
  const std::string fdi = dir.file("woodmouse_cytb.fdi");
  s.dialogs.saveFile(fdi);
  Trigger(large, "Save1");
  ASSERT_TRUE(std::filesystem::exists(fdi));
  const QSize savedSurface = large->Surface().size();
  delete large.data();

  QPointer<TGraphik_Menue> w = new TGraphik_Menue(nullptr, QSize(1366, 768));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QCoreApplication::processEvents();
  s.dialogs.openFile(fdi);
  Trigger(w, "Open21");
  QCoreApplication::processEvents();
  ASSERT_NE(w->Diagram(), nullptr);
  auto* area = Child<QScrollArea>(w, "DiagramScrollArea");
  ASSERT_LT(area->viewport()->width() + area->viewport()->height(),
            savedSurface.width() + savedSurface.height())
      << "the drawing came from a larger surface";

  // Every circle and label lies on the surface, which scrolls where it is larger than the view.
  const TNetwork_Diagramm& d = *w->Diagram();
  const std::optional<TNodeBox> drawn = DrawnExtent(d, w->DisplayOptions());
  ASSERT_TRUE(drawn.has_value());
  const QSize surface = w->Surface().size();
  EXPECT_GE(drawn->MinX + d.ImageOffsetX(), 0);
  EXPECT_GE(drawn->MinY + d.ImageOffsetY(), 0);
  EXPECT_LE(drawn->MaxX + d.ImageOffsetX(), surface.width());
  EXPECT_LE(drawn->MaxY + d.ImageOffsetY(), surface.height());
  EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0,
            surface.width() > area->viewport()->width());
  EXPECT_EQ(area->verticalScrollBar()->maximum() > 0,
            surface.height() > area->viewport()->height());
  // The view opens on the network: on about as much of it as the most populated view holds.
  const QSize view = area->viewport()->size();
  const double most = ShareOfNodesIn(d, QRect(MostPopulatedView(d, surface, view), view));
  const double shown = w->ShareOfNodesInView();
  EXPECT_GE(shown, 0.5);
  EXPECT_GE(shown, most - 0.05);
  RecordProperty("share_in_view", std::to_string(shown));
  delete w.data();
  DeletePending();
}

// Where a user meets the MP calculation, the README says what it does not do: programs 2 to 4 on
// the Y-STR lattice of peru_ystr at one mutation, where program 1 gives a tree.
TEST(UserTrialReadme, TheMPStepSaysWhereTheShortestTreesAreOutOfReach) {
  const std::string readme = testpaths::readFile(testpaths::testData("../../README.md"));
  const std::size_t step = readme.find("3. **Calculate Network > Optional Post-Processing > MP");
  const std::size_t next = readme.find("4. **Draw network**");
  ASSERT_NE(step, std::string::npos);
  ASSERT_NE(next, std::string::npos);
  const std::string mp = readme.substr(step, next - step);
  for (const char* said : {"peru_ystr.ych", "49,985 nodes", "programs 4, 3 and 2",
                           "do not finish within minutes", "program 1"})
    EXPECT_NE(mp.find(said), std::string::npos) << said;
}
