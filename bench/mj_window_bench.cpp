// Median joining the way a user runs it: the real median-joining window, offscreen, File > Open on
// (a copy of) the data file, epsilon set in its panel, Calculate network, the .out saved where asked. Times
// the calculation from the menu command to the saved file, with the window's own progress hooks
// (gauges, fields, keep-alive) on the road.
//
//   mj_window_bench <data file> <epsilon> --out <network.out>

#include "BenchPaths.h"
#include "Dialogs.h"
#include "Median_joiningForm.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The user of the benchmark: opens the data file, saves the network where told, keeps epsilon
// as set; messages go to standard error.
class BenchDialogs final : public Dialogs {
public:
  BenchDialogs(std::string in, std::string out) : in_(std::move(in)), out_(std::move(out)) {}
  void showMessage(const std::string& text, DialogKind) override { std::cerr << text << '\n'; }
  DialogAnswer ask(const std::string& text, DialogButtons, DialogKind) override {
    std::cerr << text << " -> No\n";
    return DialogAnswer::No;
  }
  std::optional<std::string> openFileName(const FileDialogRequest&) override { return in_; }
  std::optional<std::string> saveFileName(const FileDialogRequest&) override { return out_; }
  std::optional<std::string> inputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<unsigned> chooseColor(unsigned) override { return std::nullopt; }

private:
  std::string in_, out_;
};

int Usage() {
  std::cerr << "usage: mj_window_bench <data file> <epsilon> --out <network.out>\n";
  return 2;
}

QAction* Action(QWidget& w, const char* name) {
  QAction* a = w.findChild<QAction*>(name);
  if (!a) std::cerr << "mj_window_bench: the window has no " << name << '\n';
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc != 5 || std::string(argv[3]) != "--out") return Usage();
  const std::string file = argv[1], out = argv[4];
  char* end = nullptr;
  const long epsilon = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || epsilon < 0 || epsilon > 255) {
    std::cerr << "mj_window_bench: epsilon must lie in 0..255\n";
    return 2;
  }
  if (!std::filesystem::is_regular_file(file)) {
    std::cerr << "mj_window_bench: " << file << " is no file\n";
    return 1;
  }
  if (RefuseOutputOverInput("mj_window_bench", out, {file})) return 1;
  std::error_code ec;
  std::filesystem::remove(out, ec);  // a file left from before would pass for this run's
  // The window translates an imported file into a data file beside it: it opens a private copy.
  const PrivateCopy copy("mj_window_bench", file);
  if (!copy.ok()) return 1;

  QApplication app(argc, argv);
  BenchDialogs answers(copy.path().string(), out);
  DialogsScope scope(answers);
  QMainWindow main;
  main.setEnabled(false);  // as the main window does while a tool window is open
  QPointer<TMJ_Menue> w = new TMJ_Menue(&main);
  w->show();
  QCoreApplication::processEvents();
  QAction* open = Action(*w, "Open1");
  QAction* change = Action(*w, "ChangeEpsilon1");
  QAction* calculate = Action(*w, "Calculatenetwork1");
  if (!open || !change || !calculate) return 1;
  open->trigger();
  if (!calculate->isEnabled()) {
    std::cerr << "mj_window_bench: the window did not open " << copy.path().string() << '\n';
    return 1;
  }
  change->trigger();
  auto* spin = w->findChild<QSpinBox*>("EpsilonSpin");
  auto* ok = w->findChild<QPushButton*>("Param_ok_button");
  if (!spin || !ok) {
    std::cerr << "mj_window_bench: the window has no epsilon panel\n";
    return 1;
  }
  spin->setValue(static_cast<int>(epsilon));
  ok->click();
  QCoreApplication::processEvents();

  const auto start = std::chrono::steady_clock::now();
  calculate->trigger();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool saved = std::filesystem::is_regular_file(out);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("file=%s epsilon=%ld saved=%d wall_s=%.3f user_s=%.3f peak_mb=%.1f\n", file.c_str(), epsilon,
              saved ? 1 : 0, seconds,
              static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6,
              usage.ru_maxrss / 1024.0);
  return saved ? 0 : 1;
}
