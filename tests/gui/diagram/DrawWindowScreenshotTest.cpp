// Real networks in the drawing window: the bundled example and shared data sets, through their
// import and median joining, laid out and rendered offscreen on the screens of a laptop and a
// desktop, must be readable: nothing off the surface, and the finishing step keeps the placement's
// shape (crossings, the spread of lengths) while it leaves no more overlaps than the placement had;
// the bundled example, woodmouse and dolphin have none (the last two grow past the window and
// scroll). With TARVANE_SCREENSHOT set to a path, the picture of
// the window with the dolphin network is written there as PNG (the documentation's picture comes
// from window_bench --png).

#include "Graphik_ProgrammForm.h"
#include "LayoutQuality.h"
#include "Median_joining.h"
#include "OutFile.h"
#include "QtCanvas.h"
#include "RDF_DataSet_Definition.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

struct RealData {
  const char* file;  // in the shared data's mj folder, or the bundled example
  bool screenshot;
  QSize screen = QSize(1366, 768);
  bool tree = false;  // a tree: drawn without any crossing or link through a node
  bool clear = false;  // the finished drawing has no overlap at all
};

constexpr const char* kExample = "example.rdf";

class RealNetwork : public ::testing::TestWithParam<RealData> {};

}  // namespace

TEST_P(RealNetwork, IsLaidOutReadablyOnTheSurface) {
  const bool example = std::string(GetParam().file) == kExample;
  const std::string file = std::string("mj/") + GetParam().file;
  if (!example) SKIP_WITHOUT_SHARED_DATA(file);
  testpaths::TempDir dir;
  // The import writes its .rdf beside the input, so it works on a copy.
  const std::filesystem::path source =
      example ? testpaths::testData("../../examples/example.rdf").lexically_normal() : testpaths::sharedData(file);
  const std::string copy = dir.file(source.filename().string());
  std::filesystem::copy_file(source, copy);
  ScriptedDialogsScope s;
  const std::optional<TImportedFile> imported = ImportDataFile(copy, false);
  ASSERT_TRUE(imported.has_value());
  Trdf_DataSet data;
  ASSERT_TRUE(LoadMJDataSet(data, imported->RdfName, imported->AminoAcids, false, false));
  TMJOptions options;
  options.AminoAcids = imported->AminoAcids;
  TMJCalculation calc(data, options);
  ASSERT_TRUE(calc.Calculate());
  const std::string out = dir.file("network.out");
  testpaths::writeFile(out, MJOutText(calc, imported->RdfName));

  // The placement as laid out, without the finishing step, is what the finished drawing is
  // judged against: the step must keep its shape.
  TLayoutQuality placed;
  {
    auto* p = new TGraphik_Menue(nullptr, GetParam().screen);
    p->setAttribute(Qt::WA_DeleteOnClose, false);
    p->SetFinishingStep(false);
    p->show();
    QCoreApplication::processEvents();
    s.dialogs.openFile(out);
    s.dialogs.answer(DialogAnswer::No);
    p->findChild<QAction*>("Open21")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(p->PlacementDone(), 120000);
    p->findChild<QPushButton*>("FinalizeButton")->click();
    QCoreApplication::processEvents();
    placed = MeasureLayout(*p->Diagram(), p->Surface().width(), p->Surface().height(), p->DisplayOptions());
    p->hide();
    delete p;
  }

  auto* w = new TGraphik_Menue(nullptr, GetParam().screen);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QCoreApplication::processEvents();
  s.dialogs.openFile(out);
  s.dialogs.answer(DialogAnswer::No);
  w->findChild<QAction*>("Open21")->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(w->PlacementDone(), 120000);
  w->findChild<QPushButton*>("FinalizeButton")->click();
  QCoreApplication::processEvents();
  TDrawNetwork_Diagramm& d = *w->Diagram();
  for (const LinkType& l : d.Links) EXPECT_TRUE(l.Active);
  // Every node that ends a link is placed (taxa equal to another one end none).
  std::set<std::string> ends;
  for (const LinkType& l : d.Links) ends.insert({l.Taxon1, l.Taxon2});
  for (const TaxonType& t : d.Taxa) EXPECT_EQ(t.Active, ends.contains(t.Name)) << t.Name;

  // The finished picture as the window shows it.
  const QImage& surface = w->Surface();
  EXPECT_GT(surface.width(), 777);
  const TLayoutQuality q = MeasureLayout(d, surface.width(), surface.height(), w->DisplayOptions());
  EXPECT_EQ(q.Outside, 0);
  EXPECT_LE(q.Overlaps, placed.Overlaps);
  if (GetParam().clear) EXPECT_EQ(q.Overlaps, 0);
  EXPECT_LE(q.Crossings, placed.Crossings + std::max<long long>(5, placed.Crossings / 10));
  if (std::isfinite(placed.LengthSpread)) EXPECT_LE(q.LengthSpread, std::max(2.0, 1.5 * placed.LengthSpread));
  if (GetParam().tree) {
    EXPECT_EQ(q.Crossings, 0);
    EXPECT_EQ(q.Grazes, 0);
  }

  // A drawing grown past the window's room is reached by scrolling: the view holds the whole
  // surface, the scroll bars reach its far edges, and the picture printed and exported is all of it.
  auto* area = w->findChild<QScrollArea*>(QStringLiteral("DiagramScrollArea"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->widget()->size(), surface.size());
  EXPECT_EQ(w->DrawingGrowth() > 1, surface.width() > area->width());
  const QSize seen = area->viewport()->size();
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), std::max(0, surface.width() - seen.width()));
  EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, surface.height() - seen.height()));
  EXPECT_EQ(w->GetScreenShot().size(), surface.size());

  // The column of controls is wide enough for them.
  auto* column = w->findChild<QScrollArea*>(QStringLiteral("ControlsScrollArea"));
  ASSERT_NE(column, nullptr);
  EXPECT_FALSE(column->horizontalScrollBar()->isVisible());

  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const char* path = std::getenv("TARVANE_SCREENSHOT"); path && GetParam().screenshot) {
    EXPECT_TRUE(shot.save(path, "PNG"));
  }
  w->hide();
  delete w;
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealNetwork,
                         ::testing::Values(RealData{kExample, false, QSize(1366, 768), true, true},
                                           RealData{kExample, false, QSize(1920, 1080), true, true},
                                           RealData{"woodmouse_cytb.phy", false, QSize(1366, 768), false, true},
                                           RealData{"dolphin_dloop.nex", true, QSize(1366, 768), false, true},
                                           RealData{"danes_ystr.ych", false}),
                         [](const auto& info) {
                           const std::string name = info.param.file;
                           return name.substr(0, name.find_first_of("_.")) + std::to_string(info.param.screen.width());
                         });
