// Star contraction the way a user runs it: the real star-contraction window, offscreen, File > Open
// on (a copy of) the data file, the radius set in its Parameters panel, Calculation, the protocol
// and the .SCO file saved where asked, each "Should the contraction be continued?" answered Yes
// until the given number of rounds has run and No then. Times the calculation from the menu command
// to the saved file and checks the file against the taxa read.
//
//   star_bench <data file> [--radius R] [--rounds N] --sco <out.sco> --protocol <out.pro>

#include "BenchPaths.h"
#include "Dialogs.h"
#include "Star_contractionForm.h"
#include "UHelp.h"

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
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The user of the benchmark: opens the data file, saves the protocol and the result where told,
// answers Yes to the question after each round before `rounds` and No after that one. Messages
// and questions go to standard error; the last "... taxa left" text is kept.
class BenchDialogs final : public Dialogs {
public:
  BenchDialogs(std::string in, std::string sco, std::string protocol, int rounds)
      : in_(std::move(in)), sco_(std::move(sco)), protocol_(std::move(protocol)), rounds_(rounds) {}
  void showMessage(const std::string& text, DialogKind) override {
    std::cerr << text << '\n';
    Note(text);
  }
  DialogAnswer ask(const std::string& text, DialogButtons, DialogKind) override {
    Note(text);
    const bool yes = ++questions_ < rounds_;
    std::cerr << text << (yes ? " -> Yes\n" : " -> No\n");
    return yes ? DialogAnswer::Yes : DialogAnswer::No;
  }
  std::optional<std::string> openFileName(const FileDialogRequest&) override { return in_; }
  std::optional<std::string> saveFileName(const FileDialogRequest& request) override {
    return request.defaultExt == "pro" ? protocol_ : sco_;
  }
  std::optional<std::string> inputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<unsigned> chooseColor(unsigned) override { return std::nullopt; }

  int questions() const { return questions_; }
  int left() const { return left_; }  // -1 when the window never said

private:
  void Note(const std::string& text) {
    const std::string key = "There are ";
    const auto at = text.find(key);
    if (at != std::string::npos && text.find("taxa left") != std::string::npos)
      left_ = std::atoi(text.c_str() + at + key.size());
  }
  std::string in_, sco_, protocol_;
  int rounds_;
  int questions_ = 0;
  int left_ = -1;
};

int Usage() {
  std::cerr << "usage: star_bench <data file> [--radius R] [--rounds N] --sco <out.sco> --protocol <out.pro>\n";
  return 2;
}

bool WholeNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

QAction* Action(QWidget& w, const char* name) {
  QAction* a = w.findChild<QAction*>(name);
  if (!a) std::cerr << "star_bench: the window has no " << name << '\n';
  return a;
}

// The taxa of an rdf-layout file: name and frequency of each, in order, and the different states
// lines (a contracted taxon carries its centre's states, so there are as many as taxa left).
struct ScoFile {
  std::vector<std::pair<std::string, std::string>> taxa;
  std::set<std::string> states;
};
ScoFile ReadSco(const std::string& file) {
  ScoFile sco;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool statesNext = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (statesNext) sco.states.insert(line);
    statesNext = !line.empty() && line[0] == '>';
    if (!statesNext) continue;
    const auto a = line.find(';');
    const auto b = a == std::string::npos ? a : line.find(';', a + 1);
    sco.taxa.emplace_back(line.substr(1, a == std::string::npos ? std::string::npos : a - 1),
                          a == std::string::npos ? "" : line.substr(a + 1, b - a - 1));
  }
  return sco;
}

// The number of characters the file's line 2 names.
int CharacterCount(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  int n = 0;
  for (char c : line) n += c == ';' ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) return Usage();
  const std::string file = argv[1];
  int radius = 5, rounds = 3;
  std::string sco, protocol;
  for (int a = 2; a < argc; ++a) {
    const std::string arg = argv[a];
    if (a + 1 >= argc) return Usage();
    const char* value = argv[++a];
    if (arg == "--radius") {
      if (!WholeNumber(value, 1, TStarContraction::MaxRadius, radius)) {
        std::cerr << "star_bench: the radius must lie in 1..10\n";
        return 2;
      }
    } else if (arg == "--rounds") {
      if (!WholeNumber(value, 1, 3, rounds)) {
        std::cerr << "star_bench: the rounds must lie in 1..3\n";
        return 2;
      }
    } else if (arg == "--sco") {
      sco = value;
    } else if (arg == "--protocol") {
      protocol = value;
    } else {
      return Usage();
    }
  }
  if (sco.empty() || protocol.empty()) return Usage();
  if (!fs::is_regular_file(file)) {
    std::cerr << "star_bench: " << file << " is no file\n";
    return 1;
  }
  if (RefuseOutputOverInput("star_bench", sco, {file}) ||
      RefuseOutputOverInput("star_bench", protocol, {file, sco}))
    return 1;
  // The window gives its files their extensions (".SCO", ".pro"); a name that differs is written
  // under the window's name and moved to the one given afterwards, unless that would replace a
  // file that is there already.
  std::string scoWritten = sco, protocolWritten = protocol;
  ForceFileExtension("SCO", scoWritten);
  ForceFileExtension("pro", protocolWritten);
  for (const auto& [given, written] : {std::pair{sco, scoWritten}, std::pair{protocol, protocolWritten}})
    if (given != written && fs::exists(written)) {
      std::cerr << "star_bench: refused: the window would write " << written << ", which is there already\n";
      return 1;
    }
  if (RefuseOutputOverInput("star_bench", scoWritten, {file}) ||
      RefuseOutputOverInput("star_bench", protocolWritten, {file, scoWritten}))
    return 1;
  std::error_code ec;
  for (const std::string& old : {sco, protocol, scoWritten, protocolWritten})
    fs::remove(old, ec);  // a file left from before would pass for this run's

  // The window translates an imported file into a data file beside it: it opens a private copy.
  const PrivateCopy copy("star_bench", file);
  if (!copy.ok()) return 1;

  QApplication app(argc, argv);
  BenchDialogs answers(copy.path().string(), scoWritten, protocolWritten, rounds);
  DialogsScope scope(answers);
  QMainWindow main;
  main.setEnabled(false);  // as the main window does while a tool window is open
  QPointer<TStar_Menue> w = new TStar_Menue(&main);
  w->show();
  QCoreApplication::processEvents();
  QAction* open = Action(*w, "File1");
  QAction* parameters = Action(*w, "Parameters1");
  QAction* calculate = Action(*w, "Calculation1");
  if (!open || !parameters || !calculate) return 1;
  open->trigger();
  if (w.isNull() || !calculate->isEnabled() || !w->DataSet()) {
    std::cerr << "star_bench: the window did not open " << copy.path().string() << '\n';
    return 1;
  }
  const int taxa = w->DataSet()->TaxaCount();
  std::map<std::pair<std::string, std::string>, int> read;  // name and frequency of each taxon read
  for (const Trdf_Sequence& t : w->DataSet()->Taxa) ++read[{t.Name, std::to_string(t.Frequency)}];

  parameters->trigger();
  auto* spin = w->findChild<QSpinBox*>("RadiusSpin");
  auto* set = w->findChild<QPushButton*>("SetButton");
  if (!spin || !set) {
    std::cerr << "star_bench: the window has no radius panel\n";
    return 1;
  }
  spin->setValue(radius);
  set->click();
  QCoreApplication::processEvents();

  const auto start = std::chrono::steady_clock::now();
  calculate->trigger();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (w) delete w;

  const bool saved = fs::is_regular_file(scoWritten) && fs::is_regular_file(protocolWritten);
  if (saved && sco != scoWritten) fs::rename(scoWritten, sco, ec);
  if (saved && protocol != protocolWritten) fs::rename(protocolWritten, protocol, ec);
  if (ec) {
    std::cerr << "star_bench: cannot move the files to " << sco << " and " << protocol << '\n';
    return 1;
  }
  // Taxa read that the file does not hold once with their frequency, and lines of the file that
  // name no taxon read (the median vectors kept).
  int scoTaxa = 0, missing = 0, medians = 0, characters = 0, states = 0;
  if (saved) {
    const ScoFile file = ReadSco(sco);
    std::map<std::pair<std::string, std::string>, int> written;
    for (const auto& t : file.taxa) {
      ++scoTaxa;
      ++written[t];
    }
    states = static_cast<int>(file.states.size());
    for (const auto& [t, count] : read) missing += written.count(t) && written[t] == count ? 0 : count;
    for (const auto& [t, count] : written) medians += read.count(t) ? 0 : count;
    characters = CharacterCount(sco);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("file=%s radius=%d rounds=%d questions=%d taxa=%d left=%d sco_taxa=%d sco_states=%d medians=%d "
              "missing=%d sco_characters=%d saved=%d wall_s=%.3f user_s=%.3f peak_mb=%.1f\n",
              file.c_str(), radius, rounds, answers.questions(), taxa, answers.left(), scoTaxa, states, medians,
              missing, characters, saved ? 1 : 0, seconds,
              static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6,
              usage.ru_maxrss / 1024.0);
  return saved && missing == 0 ? 0 : 1;
}
