// Runs every reader of both programs that takes a file's type over the given files, and prints
// what each made of it, so that two builds can be compared file by file.
//   reader_sweep <file or folder>...
// Folders are walked; a file is read by the readers of its extension (any case): .rdf .ami .rmf
// .sco by the loaders of median joining (nucleotides and amino acids), reduced median, star
// contraction, the rdf editor, the mismatch window and forward simulation; .ych by the STR editor
// and the import (its .rdf read back); .tor by the import (read back); .phy and .nex by the import
// as they are and recoded to binary (read back); .out by the drawing window and by Tesmo; .sto,
// .dia and .fdi by the drawing window; .fsi by forward simulation; .stp and .txt by Tesmo. Files of
// other types are passed over. Each file is read from a copy in a private temporary folder, so the
// imports never write beside the originals.
// One line per reading: reader, file, "read" or "refused", what was read, and the messages shown
// (" | " between them). The last line: files, readings, read and refused as key=value pairs.
//   reader_sweep --write <folder> <file or folder>...
// also writes what the programs would write from each file read: an .fdi file of every diagram
// read (.out, .sto, .dia, .fdi) and an .fsi file of every start population of forward simulation,
// named after the file read, so that a second sweep can read them back.

#include "Dia_File.h"
#include "Dialogs.h"
#include "FdiFile.h"
#include "ForwardSimulation.h"
#include "Median_joining.h"
#include "Mismatch.h"
#include "NameSpace.h"
#include "OutReader.h"
#include "Reduced_median.h"
#include "Star_contraction.h"
#include "StpReader.h"
#include "YchFile.h"
#include "umwandl.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes every message, answers every question Yes (the imports' overwrite question) and cancels
// every file dialog.
class SweepDialogs final : public Dialogs {
public:
  std::vector<std::string> messages;
  void showMessage(const std::string& text, DialogKind) override { messages.push_back(text); }
  DialogAnswer ask(const std::string& text, DialogButtons buttons, DialogKind) override {
    messages.push_back("? " + text);
    return buttons == DialogButtons::Ok || buttons == DialogButtons::OkCancel ? DialogAnswer::Ok
                                                                              : DialogAnswer::Yes;
  }
  std::optional<std::string> openFileName(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> saveFileName(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> inputText(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  std::optional<unsigned> chooseColor(unsigned) override { return {}; }
};

SweepDialogs dialogsTaken;
int readings = 0, readOk = 0, refused = 0;
fs::path writeFolder;  // empty: nothing is written

// The name of a written file: the file read, its folders joined by '_', and `extension`.
std::string WrittenName(const std::string& shown, const std::string& extension) {
  std::string name = shown;
  for (char& c : name)
    if (c == '/' || c == ' ' || c == '(' || c == ')') c = '_';
  return (writeFolder / (name + "." + extension)).string();
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

void Report(const std::string& reader, const std::string& file, bool ok, const std::string& what,
            const std::string& error = {}) {
  ++readings;
  ++(ok ? readOk : refused);
  std::string messages = error.empty() ? std::string() : OneLine(error);
  for (const std::string& m : dialogsTaken.messages) messages += (messages.empty() ? "" : " | ") + OneLine(m);
  dialogsTaken.messages.clear();
  std::printf("%s\t%s\t%s\t%s\t%s\n", reader.c_str(), file.c_str(), ok ? "read" : "refused", what.c_str(),
              messages.c_str());
}

std::string DataSetFigures(const Trdf_DataSet& data) {
  long long frequencies = 0;
  for (const Trdf_Sequence& t : data.Taxa) frequencies += t.Frequency;
  return "taxa=" + std::to_string(data.TaxaCount()) + " characters=" + std::to_string(data.CharacterCount()) +
         " frequencies=" + std::to_string(frequencies);
}

std::string DiagramFigures(const TNetwork_Diagramm& d) {
  long long frequencies = 0;
  for (const TaxonType& t : d.Taxa) frequencies += t.Frequency;
  return "nodes=" + std::to_string(d.NodeCount()) + " links=" + std::to_string(d.LinkCount()) +
         " pairs=" + std::to_string(d.EquivalentTaxonCount()) + " frequencies=" + std::to_string(frequencies) +
         " taxa=" + std::to_string(d.TotalTaxa) + " haplotypes=" + std::to_string(d.TotalHaplotypes) +
         " trees=" + std::to_string(d.SteinerTreeCount());
}

void DataSetReaders(const std::string& path, const std::string& shown) {
  Trdf_DataSet data;
  const auto run = [&](const char* reader, const std::function<bool()>& load) {
    data = Trdf_DataSet();
    const bool ok = load();
    Report(reader, shown, ok, ok ? DataSetFigures(data) : std::string());
  };
  run("rdf-mj", [&] { return LoadMJDataSet(data, path, false, true, true); });
  run("rdf-mj-amino", [&] { return LoadMJDataSet(data, path, true, true, false); });
  run("rdf-rm", [&] { return LoadRMDataSet(data, path, true); });
  run("rdf-sc", [&] { return LoadStarDataSet(data, path, false, true, true); });
  run("rdf-editor", [&] {
    bool error = false;
    data.SetStateSets("-.01?ABCDGHKMNRSTVWY", ".?BDHKMNRSVWY");
    return data.ReadRdfFile(path, error, true, "Editor", true) && !error;
  });
  run("rdf-mismatch", [&] {
    std::string rdfName;
    return LoadMismatchData(path, data, rdfName);
  });
  TPopulation population;
  const bool ok = ReadRdfPopulation(path, population);
  Report("rdf-sim", shown, ok, ok ? "individuals=" + std::to_string(population.Size()) : std::string());
  if (ok && !writeFolder.empty()) WriteFsiFile(WrittenName(shown, "fsi"), population);
}

void ReadFile(const fs::path& original) {
  std::string type = original.extension().string();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string shown = original.string();
  const std::vector<std::string> known = {".rdf", ".ami", ".rmf", ".sco", ".ych", ".tor", ".phy",
                                          ".nex", ".out", ".sto", ".dia", ".fdi", ".fsi", ".stp", ".txt"};
  if (std::find(known.begin(), known.end(), type) == known.end()) return;

  const fs::path folder = fs::temp_directory_path() / ("reader_sweep_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const fs::path copy = folder / original.filename();
  fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
  const std::string path = copy.string();
  const std::string rdf = fs::path(copy).replace_extension("rdf").string();
  dialogsTaken.messages.clear();

  if (type == ".rdf" || type == ".ami" || type == ".rmf" || type == ".sco") {
    DataSetReaders(path, shown);
  } else if (type == ".ych") {
    TDataSet table;
    const bool ok = ReadYchFile(path, table);
    Report("ych-editor", shown, ok,
           ok ? "taxa=" + std::to_string(table.Sequences.size()) + " loci=" + std::to_string(table.Loci.size())
              : std::string());
    const bool imported = ImportYchFile(path);
    Report("ych-import", shown, imported, {});
    if (imported) DataSetReaders(rdf, shown + " (imported)");
  } else if (type == ".tor") {
    const bool imported = ImportTorFile(path);
    Report("tor-import", shown, imported, {});
    if (imported) DataSetReaders(rdf, shown + " (imported)");
  } else if (type == ".phy" || type == ".nex") {
    for (const bool binary : {false, true}) {
      bool amino = false;
      const bool imported = type == ".phy" ? ImportPhylipFile(path, binary, &amino)
                                           : ImportNexusFile(path, binary, &amino);
      const std::string reader = std::string(type == ".phy" ? "phylip" : "nexus") + (binary ? "-binary" : "");
      const std::string written = fs::path(copy).replace_extension(ImportedExtension(binary, amino)).string();
      Trdf_DataSet data;
      const bool back = imported && LoadMJDataSet(data, written, amino && !binary, true, true);
      Report(reader, shown, imported && back, imported && back ? DataSetFigures(data) : std::string());
      fs::remove(written, ec);
    }
  } else if (type == ".out" || type == ".sto") {
    TNetwork_Diagramm d;
    std::string error;
    const bool ok = type == ".out" ? LoadOutFile(d, path, &error) : LoadStoFile(d, path, &error);
    Report(type == ".out" ? "out-window" : "sto-window", shown, ok, ok ? DiagramFigures(d) : std::string(), error);
    if (ok && !writeFolder.empty()) WriteFdiFile(d, WrittenName(shown, "fdi"), TDrawOptions{});
    if (type == ".out") {
      tesmo::Graph g;
      tesmo::NameSpace names(9, 100, false);
      std::string tesmoError;
      const bool solver = tesmo::parseOutFile(path, g, names, tesmoError);
      Report("out-tesmo", shown, solver,
             solver ? "V=" + std::to_string(g.V) + " E=" + std::to_string(g.E) + " R=" + std::to_string(g.R)
                    : std::string(),
             tesmoError);
    }
  } else if (type == ".dia" || type == ".fdi") {
    TNetwork_Diagramm d;
    TDrawOptions options;
    const bool ok = type == ".dia" ? LoadDiaFile(d, path) : ReadFdiFile(d, path, options);
    Report(type == ".dia" ? "dia" : "fdi", shown, ok,
           ok ? DiagramFigures(d) + (type == ".fdi" ? std::string(" names=") + (options.ShowNodeNames ? "1" : "0")
                                                    : std::string())
              : std::string());
    if (ok && !writeFolder.empty()) WriteFdiFile(d, WrittenName(shown, "fdi"), options);
  } else if (type == ".fsi") {
    TPopulation population;
    const bool ok = ReadFsiFile(path, population);
    Report("fsi", shown, ok, ok ? "individuals=" + std::to_string(population.Size()) : std::string());
    if (ok && !writeFolder.empty()) WriteFsiFile(WrittenName(shown, "fsi"), population);
  } else {
    tesmo::Graph g;
    tesmo::StpReader reader;
    const bool ok = reader.read(g, path);
    Report("stp-tesmo", shown, ok,
           ok ? "V=" + std::to_string(g.V) + " E=" + std::to_string(g.E) + " R=" + std::to_string(g.R)
              : std::string(),
           reader.error());
  }
  fs::remove_all(folder, ec);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--write") {
    writeFolder = fs::absolute(argv[2]);
    fs::create_directories(writeFolder);
    first = 3;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: reader_sweep [--write <folder>] <file or folder>...\n");
    return 2;
  }
  DialogsScope scope(dialogsTaken);
  std::vector<fs::path> files;
  for (int i = first; i < argc; ++i) {
    const fs::path given = argv[i];
    if (fs::is_directory(given)) {
      for (const auto& entry : fs::recursive_directory_iterator(given))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(given);
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) ReadFile(file);
  std::printf("files=%zu readings=%d read=%d refused=%d\n", files.size(), readings, readOk, refused);
  return 0;
}
