// The diagram windows as a new user meets them: Undo of a drag keeps the colour scheme, opening
// another file asks before unsaved work goes and a cancelled open changes nothing, the time window
// shows a diagram saved from a larger surface and colours the chosen nodes at once, the taxon
// information stays on the screen and the style dialogs show their whole caption.
#include "Dia_File.h"
#include "DlgSchemeColorForm.h"
#include "DlgTaxonNamePropertiesForm.h"
#include "FdiFile.h"
#include "Graphik_ProgrammForm.h"
#include "Graphik_Taxon_infoForm.h"
#include "Graphik_WindowLogic.h"
#include "ScriptedDialogs.h"
#include "StyleDialogParts.h"
#include "TestPaths.h"
#include "ZeitschaetzungForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

const QSize kDesignScreen(1024, 768);
const char* const kTorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";
const char* const kOpenQuestion = "Do you really want to open another file without saving?";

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
