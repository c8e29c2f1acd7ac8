// Opens a network (.out or .sto) in the real drawing window, offscreen, the way a user does on a
// screen of --size (1366 x 768 unless said otherwise): File > Open, the shortest-trees question
// answered as --answer says (a .sto file), the torso left as it is, the placement run to its end
// with the window's own timer, Finalise pressed. Then it measures the finished surface as the
// window shows it (names and mutation labels as the window draws them) and prints how readable it
// is, beside the same figures of a first run with the finishing step skipped (the placement as
// laid out, Finalise pressed). With --click it then presses and releases the left button at that point of the drawing, as
// a user selects a link or a node, and times the window's answer. With --generate or --complete
// it writes a synthetic .out network instead.
//
//   window_bench <network.out|.sto> [--answer yes|no] [--size WxH] [--png picture.png] [--timeout s]
//                [--click X,Y] [--png-placed picture.png] [--png-drawing picture.png] [--time-only]
//   window_bench --generate <nodes> <network.out> [--seed n]
//   window_bench --complete <taxa> <network.out>

#include "BenchPaths.h"
#include "DiagramView.h"
#include "Dialogs.h"
#include "Graphik_ProgrammForm.h"
#include "Graphik_WindowLogic.h"
#include "LayoutQuality.h"
#include "OutFile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kTorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";

// The user of the benchmark: opens the one file, answers the shortest-trees question as told,
// leaves the torso as it is, leaves without saving; messages go to standard error.
class BenchDialogs final : public Dialogs {
public:
  BenchDialogs(std::string file, bool freeStanding) : file_(std::move(file)), freeStanding_(freeStanding) {}
  void showMessage(const std::string& text, DialogKind kind) override {
    std::cerr << text << '\n';
    if (kind == DialogKind::Error) refused_ = true;
  }
  DialogAnswer ask(const std::string& text, DialogButtons, DialogKind) override {
    if (text == FreeStandingNetworkQuestion()) return freeStanding_ ? DialogAnswer::Yes : DialogAnswer::No;
    if (text == kTorsoQuestion) return DialogAnswer::No;
    return DialogAnswer::Yes;  // the exit question at the end
  }
  std::optional<std::string> openFileName(const FileDialogRequest&) override { return file_; }
  std::optional<std::string> saveFileName(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> inputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<unsigned> chooseColor(unsigned) override { return std::nullopt; }
  // An error was shown: the window refused the file and will lay nothing out.
  bool refused() const { return refused_; }

private:
  std::string file_;
  bool freeStanding_;
  bool refused_ = false;
};

std::string Right(const std::string& s, std::size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
std::string Left(const std::string& s, std::size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }

struct GenLink {
  int a, b;
  char state;  // '0' outside the torso, '1' torso, 'a' torso bridge
  std::vector<int> characters;
};

bool WriteNetwork(const std::string& fileName, const std::vector<GenLink>& links, int count) {
  std::ofstream out(fileName, std::ios::binary);
  if (!out) {
    std::cerr << "window_bench: cannot write " << fileName << '\n';
    return false;
  }
  out << "Results of file synthetic.rdf with Epsilon=0\r\n\r\nEquivalent taxa : \r\n\r\n\r\nFinal links : \r\n\r\n";
  for (std::size_t k = 0; k < links.size(); ++k) {
    const GenLink& l = links[k];
    out << "Link" << Right(std::to_string(k + 1), 5) << ' ' << l.state << " Seq. "
        << Right(std::to_string(l.a), 6) << " with Seq. " << Right(std::to_string(l.b), 6) << ", mutations at ";
    for (int c : l.characters) out << Left(std::to_string(c), 6) << " a ";
    out << "\r\n";
  }
  out << std::string(50, '*') << "\r\n";
  for (int i = 1; i <= count; ++i) out << "Frequ. of taxon   " << Right(std::to_string(i), 6) << " : " << Right("1", 4) << "\r\n";
  out << std::string(50, '*') << "\r\n";
  out.close();
  if (!out) std::cerr << "window_bench: cannot write " << fileName << '\n';
  return static_cast<bool>(out);
}

// A random tree of about `nodes` nodes; every 25th addition is a square (two new mutations meeting
// again) joined by a torso bridge to a square before it, so the torso is a tree of small cycles
// with the rest of the network hanging on it.
bool Generate(int nodes, const std::string& fileName, unsigned seed) {
  if (nodes < 2) {
    std::cerr << "window_bench: --generate needs at least 2 nodes\n";
    return false;
  }
  std::mt19937 rng(seed);
  std::vector<GenLink> links;
  std::vector<int> torso;  // nodes of squares
  int count = 1, character = 0;
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(1, n)(rng); };
  while (count < nodes) {
    if (count + 4 <= nodes && count % 25 == 0) {
      int a = pick(count);
      if (!torso.empty()) {
        const int bridged = ++count;
        links.push_back({torso[pick(static_cast<int>(torso.size())) - 1], bridged, 'a', {++character}});
        a = bridged;
      }
      const int x = ++character, y = ++character;
      const int b = ++count, c = ++count, d = ++count;
      links.push_back({a, b, '1', {x}});
      links.push_back({a, c, '1', {y}});
      links.push_back({b, d, '1', {y}});
      links.push_back({c, d, '1', {x}});
      torso.insert(torso.end(), {a, b, c, d});
    } else {
      const int a = pick(count), b = ++count;
      std::vector<int> muts(pick(3));
      for (int& m : muts) m = ++character;
      links.push_back({a, b, '0', muts});
    }
  }
  return WriteNetwork(fileName, links, count);
}

// Every pair of `taxa` types linked, as a reduced-median calculation writes it: the types are the
// binary numbers 1 .. taxa - 1 and a median vector 0, a link carries the bits in which its ends
// differ. 449 taxa give 100,576 links.
bool Complete(int taxa, const std::string& fileName) {
  if (taxa < 3 || taxa > 5000) {
    std::cerr << "window_bench: --complete wants 3 to 5000 taxa\n";
    return false;
  }
  const std::string text = outfile::CompleteBinaryNetworkText(taxa, "complete.rdf");
  if (!outfile::WriteOutText(fileName, text)) {
    std::cerr << "window_bench: cannot write " << fileName << '\n';
    return false;
  }
  return true;
}

struct RunResult {
  bool done = false, refused = false;
  int nodes = 0, links = 0, status = 0;
  int surfaceWidth = 0, surfaceHeight = 0;
  double layoutSeconds = 0, placementSeconds = 0, finishingSeconds = 0, finaliseSeconds = 0, measureSeconds = 0;
  double totalSeconds = 0, longestStallMs = 0, unit = 0, clickMs = -1, growth = 1, inView = 0;
  TLayoutQuality quality;
};

// One user's road through a fresh window, with or without the finishing step.
RunResult RunWindow(const std::string& file, bool freeStanding, int width, int height, double timeout,
                    bool finishing, const std::string& png, const std::string& drawingPng, int clickX, int clickY,
                    bool measure) {
  RunResult result;
  BenchDialogs answers(file, freeStanding);
  DialogsScope scope(answers);
  auto* w = new TGraphik_Menue(nullptr, QSize(width, height));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->SetFinishingStep(finishing);
  w->show();
  QCoreApplication::processEvents();

  // The longest time the window did not answer: a probe timer that should fire every 10 ms.
  QElapsedTimer sinceProbe;
  double longestStallMs = 0;
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longestStallMs = std::max(longestStallMs, static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6);
    sinceProbe.restart();
  });

  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  auto* open = w->findChild<QAction*>(QStringLiteral("Open21"));
  // The open runs the layout before it returns (the window's own behaviour); the probe counts
  // the stalls from the placement on.
  open->trigger();
  if (answers.refused()) {
    // The window said why; there is nothing to wait for.
    result.refused = true;
    result.status = 1;
    delete w;
    return result;
  }
  const double layoutSeconds = seconds();
  sinceProbe.start();
  probe.start();
  // A loop of its own: quitting the application's loop would close the window.
  QEventLoop loop;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (w->PlacementDone() || seconds() > timeout || !w->Diagram()) loop.quit();
  });
  watch.start();
  if (w->Diagram() && !w->PlacementDone()) loop.exec();
  watch.stop();
  const bool done = w->Diagram() && w->PlacementDone();
  const double placedSeconds = seconds();
  // The user sees the finished placement before pressing Finalise.
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  const double finaliseStart = seconds();
  if (done) {
    auto* finalise = w->findChild<QPushButton*>(QStringLiteral("FinalizeButton"));
    if (finalise && finalise->isVisible()) finalise->click();
  }
  const double totalSeconds = seconds();
  // A few more probe ticks, so a stall of the last steps (the spread, Finalise) is counted too.
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  // What the user sees first of the finished drawing (before any click scrolls or zooms).
  result.inView = w->ShareOfNodesInView();
  // A click where asked: the press and the release go through the window's own handlers.
  if (clickX >= 0 && done) {
    if (auto* view = w->findChild<TDiagramView*>()) {
      const QPointF at(clickX, clickY);
      const QPointF global = view->mapToGlobal(at);
      const auto clickStart = std::chrono::steady_clock::now();
      QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view, &release);
      QCoreApplication::processEvents();
      result.clickMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clickStart).count();
    }
  }
  probe.stop();
  const auto measureStart = std::chrono::steady_clock::now();
  if (TDrawNetwork_Diagramm* d = w->Diagram()) {
    result.nodes = d->NodeCount();
    result.links = d->LinkCount();
    // The surface holds the picture the window painted last, which set every label's box.
    if (measure) result.quality = MeasureLayout(*d, w->Surface().width(), w->Surface().height(), w->DisplayOptions());
  }
  result.measureSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - measureStart).count();
  if (!png.empty()) {
    const QImage shot = w->grab().toImage();
    if (shot.isNull() || !shot.save(QString::fromStdString(png), "PNG")) {
      std::cerr << "window_bench: cannot write " << png << '\n';
      result.status = 1;
    }
  }
  // The whole surface, as printing and the bitmap export take it, when it grew past the window.
  if (!drawingPng.empty() && !w->Surface().save(QString::fromStdString(drawingPng), "PNG")) {
    std::cerr << "window_bench: cannot write " << drawingPng << '\n';
    result.status = 1;
  }
  result.done = done;
  result.growth = w->DrawingGrowth();
  result.surfaceWidth = w->Surface().width();
  result.surfaceHeight = w->Surface().height();
  result.layoutSeconds = layoutSeconds;
  result.placementSeconds = placedSeconds - layoutSeconds;
  result.finishingSeconds = w->FinishingSeconds();
  result.finaliseSeconds = totalSeconds - finaliseStart;
  result.totalSeconds = totalSeconds;
  result.longestStallMs = longestStallMs;
  result.unit = w->UnitLength();
  delete w;
  return result;
}

int Usage() {
  std::cerr << "usage: window_bench <network.out|.sto> [--answer yes|no] [--size WxH] [--png picture.png] [--timeout s]\n"
               "                    [--click X,Y] [--png-placed picture.png] [--png-drawing picture.png] [--time-only]\n"
               "       window_bench --generate <nodes> <network.out> [--seed n]\n"
               "       window_bench --complete <taxa> <network.out>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  if (args[0] == "--generate") {
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--seed")) return Usage();
    const unsigned seed = args.size() == 5 ? static_cast<unsigned>(std::strtoul(args[4].c_str(), nullptr, 10)) : 1;
    return Generate(std::atoi(args[1].c_str()), args[2], seed) ? 0 : 1;
  }
  if (args[0] == "--complete") {
    if (args.size() != 3) return Usage();
    return Complete(std::atoi(args[1].c_str()), args[2]) ? 0 : 1;
  }

  std::string png, placedPng, drawingPng;
  bool freeStanding = true;
  int width = 1366, height = 768;
  double timeout = 600;
  int clickX = -1, clickY = -1;
  bool timeOnly = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool value = i + 1 < args.size();
    if (args[i] == "--png" && value) {
      png = args[++i];
    } else if (args[i] == "--png-placed" && value) {
      placedPng = args[++i];
    } else if (args[i] == "--png-drawing" && value) {
      drawingPng = args[++i];
    } else if (args[i] == "--time-only") {
      timeOnly = true;
    } else if (args[i] == "--answer" && value) {
      const std::string& a = args[++i];
      if (a != "yes" && a != "no") {
        std::cerr << "window_bench: --answer wants yes or no\n";
        return 2;
      }
      freeStanding = a == "yes";
    } else if (args[i] == "--timeout" && value) {
      timeout = std::atof(args[++i].c_str());
      if (!(timeout > 0)) {
        std::cerr << "window_bench: --timeout wants seconds above 0\n";
        return 2;
      }
    } else if (args[i] == "--click" && value) {
      char comma = 0, rest = 0;
      if (std::sscanf(args[++i].c_str(), "%d%c%d%c", &clickX, &comma, &clickY, &rest) != 3 || comma != ',' ||
          clickX < 0 || clickY < 0) {
        std::cerr << "window_bench: --click wants X,Y, pixels of the drawing from its top left\n";
        return 2;
      }
    } else if (args[i] == "--size" && value) {
      char x = 0, rest = 0;
      if (std::sscanf(args[++i].c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 640 ||
          height < 480 || width > 8000 || height > 8000) {
        std::cerr << "window_bench: --size wants WIDTHxHEIGHT, 640x480 to 8000x8000 pixels\n";
        return 2;
      }
    } else {
      return Usage();
    }
  }
  const std::string& file = args[0];
  if (!std::filesystem::is_regular_file(file)) {
    std::cerr << "window_bench: " << file << " is no file\n";
    return 1;
  }
  if (!png.empty() && RefuseOutputOverInput("window_bench", png, {file})) return 1;
  if (!placedPng.empty() && RefuseOutputOverInput("window_bench", placedPng, {file})) return 1;
  if (!drawingPng.empty() && RefuseOutputOverInput("window_bench", drawingPng, {file})) return 1;

  QApplication app(argc, argv);
  // The finishing step's time alone, on one window as the user opens it: no window without the
  // step, and no measure, which takes minutes on networks of half a million links.
  if (timeOnly) {
    const RunResult r = RunWindow(file, freeStanding, width, height, timeout, true, png, drawingPng, clickX, clickY, false);
    std::fprintf(stderr, "surface=%dx%d open_layout_s=%.3f placement_spread_s=%.3f finishing_s=%.3f finalise_s=%.3f\n",
                 r.surfaceWidth, r.surfaceHeight, r.layoutSeconds, r.placementSeconds, r.finishingSeconds,
                 r.finaliseSeconds);
    std::printf("done=%d nodes=%d links=%d unit=%.3f seconds=%.3f growth=%.2f finishing_s=%.3f", r.done ? 1 : 0,
                r.nodes, r.links, r.unit, r.totalSeconds, r.growth, r.finishingSeconds);
    if (clickX >= 0) std::printf(" click_ms=%.1f", r.clickMs);
    std::printf("\n");
    std::fflush(stdout);
    return r.status;
  }
  // The placement as laid out, without the finishing step, first: every figure of the finished
  // drawing is judged against the shape it started from.
  const RunResult placed = RunWindow(file, freeStanding, width, height, timeout, false, placedPng, "", -1, -1, true);
  if (placed.refused) {
    std::cerr << "window_bench: the window refused " << file << '\n';
    return 1;
  }
  const RunResult r = RunWindow(file, freeStanding, width, height, timeout, true, png, drawingPng, clickX, clickY, true);
  const TLayoutQuality& q = r.quality;
  std::fprintf(stderr,
               "surface=%dx%d open_layout_s=%.3f placement_spread_s=%.3f finishing_s=%.3f finalise_s=%.3f "
               "measure_s=%.3f longest_stall_ms=%.0f crossings_estimated=%d overlaps_estimated=%d\n",
               r.surfaceWidth, r.surfaceHeight, r.layoutSeconds, r.placementSeconds, r.finishingSeconds,
               r.finaliseSeconds, r.measureSeconds, r.longestStallMs, q.CrossingsEstimated ? 1 : 0,
               q.OverlapsEstimated ? 1 : 0);
  const TLayoutQuality& p = placed.quality;
  std::printf("done=%d nodes=%d links=%d crossings=%lld overlaps=%lld label_overlaps=%lld grazes=%lld outside=%lld "
              "text_px=%.0f used=%.3f length_spread=%.3f unit=%.3f seconds=%.3f crossings_placed=%lld "
              "length_spread_placed=%.3f overlaps_placed=%lld outside_placed=%lld growth=%.2f in_view=%.3f",
              r.done ? 1 : 0, r.nodes, r.links, q.Crossings, q.Overlaps, q.LabelOverlaps, q.Grazes, q.Outside,
              q.TextPx, q.Used, q.LengthSpread, r.unit, r.totalSeconds, p.Crossings, p.LengthSpread, p.Overlaps,
              p.Outside, r.growth, r.inView);
  if (clickX >= 0) std::printf(" click_ms=%.1f", r.clickMs);
  std::printf("\n");
  std::fflush(stdout);
  const int status = r.status != 0 ? r.status : placed.status;
  return status;
}
