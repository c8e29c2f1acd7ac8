// A UTF-8 byte-order mark before the first line, as many editors write it, on every reader of both
// programs: each reads a file that begins with the mark exactly as it reads the file without it.
// Once, a NEXUS file with the mark was not NEXUS, an rdf file failed on false reasons, an RFLP
// file's first taxon and a Y-STR file's first locus took the mark into their names, a .dia file lost
// its first line's marker and an .fdi file its first setting; the solver copied the mark into the
// middle of its result.
#include "Dia_File.h"
#include "FdiFile.h"
#include "ForwardSimulation.h"
#include "Median_joining.h"
#include "Reduced_median.h"
#include "ScriptedDialogs.h"
#include "Star_contraction.h"
#include "TestPaths.h"
#include "UHelp.h"
#include "YchFile.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using testpaths::Lines;

// Flattens a data set into one string: its type, each character's name and weight, then each
// taxon's name, frequency and states. The test compares these strings between the plain read and
// the marked read, so a mark taken into the type, the first character name or the first taxon name
// makes them differ.
std::string Described(const Trdf_DataSet& d) {
  std::string text = std::string("type '") + d.DataType + "'";
  for (const Trdf_Character& c : d.Characters) text += " " + c.Name + "/" + std::to_string(c.Weight);
  for (const Trdf_Sequence& t : d.Taxa) text += " | " + t.Name + " " + std::to_string(t.Frequency) + " " + t.States;
  return text;
}

// The same for a network: plain or special, every taxon with its name, label and frequency, every
// link with its two ends and mutation count, every equivalent pair, and the Steiner tree count. A
// mark in a node name, or a first line read differently, shows in the string.
std::string Described(const TNetwork_Diagramm& d) {
  std::string text = d.SpecialFileType ? "special" : "plain";
  for (const TaxonType& t : d.Taxa) text += " | " + t.Name + "/" + t.Label + " " + std::to_string(t.Frequency);
  for (const LinkType& l : d.Links)
    text += " | " + l.Taxon1 + "-" + l.Taxon2 + " " + std::to_string(l.MutationCount());
  for (const EquiTaxonType& e : d.EquivalentTaxa) text += " | " + e.Taxon1 + "=" + e.Taxon2;
  return text + " | trees " + std::to_string(d.SteinerTreeCount());
}

// What each reader made of the file at `path`, and the messages it showed.
using Reader = std::function<std::string(const std::string& path)>;

// Fills a fresh data set with the given loader. A refusal gives "refused", which the last
// expectation of the test rejects for the plain file.
std::string DataSetReader(const std::string& path, bool (*load)(Trdf_DataSet&, const std::string&)) {
  Trdf_DataSet d;
  return load(d, path) ? Described(d) : "refused";
}

// The .rdf that an import writes beside its input, as median joining reads it.
std::string Imported(const std::string& path, bool imported) {
  // A failed import gives "refused" without looking for an output file.
  if (!imported) return "refused";
  Trdf_DataSet d;
  // The import's output has the input's name with the extension rdf, so y.ych gives y.rdf in the
  // same temporary folder. It is read with the flags of the Rdf case, and "rdf refused" still
  // contains "refused" for the test's last check.
  return LoadMJDataSet(d, fs::path(path).replace_extension("rdf").string(), false, true, true) ? Described(d)
                                                                                              : "rdf refused";
}

// Four taxa and one median vector. Taxon 4 equals taxon 1, three links of one mutation each join
// taxa 1, 2 and 3 to the vector, and the weights are 1, 1 and 12. The Out case reads this text as
// it stands, the Sto case carries it as its network section and the solver case takes it as input.
const std::string kOut = Lines({
    "Results of file h.rdf with Epsilon=0", "", "Equivalent taxa : ", "", "Tax.      1 with tax.      4", "",
    "Final links : ", "", "Link    1 1 Seq.      1 with Seq. mv   1, mutations at 1      a ",
    "Link    2 1 Seq.      2 with Seq. mv   1, mutations at 2      a ",
    "Link    3 1 Seq.      3 with Seq. mv   1, mutations at 3      a ",
    "**************************************************", "Frequ. of taxon        1 :    1",
    "Frequ. of taxon        2 :    1", "Frequ. of taxon        3 :    2", "Frequ. of taxon        4 :    1",
    "Frequ. of taxon   mv   1 :    0", "**************************************************",
    "Weight of character 1      :   1", "Weight of character 2      :   1", "Weight of character 3      :  12",
    "**************************************************", "Mapping of character;     1;c1",
    "Mapping of character;     2;c2", "Mapping of character;     3;c3", "Mapping of taxon;     1;A",
    "Mapping of taxon;     2;B", "Mapping of taxon;     3;C", "Mapping of taxon;     4;D"});

// The solver as the MP panel starts it on the file, and its result as the drawing window reads it.
std::string SolvedByTesmo(const std::string& path) {
  // The result and the log go beside the input, so each pass of the test writes into its own
  // temporary folder.
  const std::string sto = fs::path(path).replace_extension("sto").string();
  const std::string log = fs::path(path).replace_extension("log").string();
  // Every path is quoted and the solver's standard output is discarded. Only the exit status, the
  // log and the result file are looked at.
  const std::string command =
      std::string("\"") + TESMO_EXE + "\" \"" + path + "\" 4 \"" + sto + "\" \"" + log + "\" > /dev/null";
  // On failure the log's text becomes the result, so the comparison shows the solver's own reason.
  if (std::system(command.c_str()) != 0) return "solver failed: " + testpaths::readFile(log);
  // The raw bytes are kept before parsing, so the mark search below sees the file exactly as the
  // solver wrote it.
  const std::string result = testpaths::readFile(sto);
  TNetwork_Diagramm d;
  std::string error;
  if (!LoadStoFile(d, sto, &error)) return "result refused: " + error;
  // The copy of the network in the result holds no mark: there it would stand inside a line.
  return Described(d) + (result.find(ByteOrderMark) == std::string::npos ? "" : " | mark inside the result");
}

// One row of the table: the case name for gtest, the file name, the unmarked text, and the reader
// that turns a path into a comparable string.
struct MarkCase {
  const char* name;
  const char* file;  // the name the reader sees
  std::string text;  // a file every reader takes
  Reader read;
};
// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class EveryReader : public testing::TestWithParam<MarkCase> {};

// Each case is read twice under the same file name: pass 0 with the plain text and pass 1 with the
// mark in front. Both the described result and the dialog messages must agree between the passes.
TEST_P(EveryReader, PassesOverAByteOrderMark) {
  const MarkCase& c = GetParam();
  std::string read[2];
  std::vector<std::string> messages[2];
  for (int marked = 0; marked < 2; ++marked) {
    // The scripted dialogs and the temporary folder are made anew in each pass, so messages and
    // output files of the plain pass cannot show up in the marked one.
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string path = dir.file(c.file);
    const std::string text = marked ? std::string(ByteOrderMark) + c.text : c.text;
    testpaths::writeFile(path, text);
    read[marked] = c.read(path);
    // The messages are taken while the scope still lives, before it ends with the loop body.
    messages[marked] = s.dialogs.messages();
    // The reader must not rewrite its input, not even by dropping the mark.
    EXPECT_EQ(testpaths::readFile(path), text) << "the file stays as it was";
  }
  EXPECT_EQ(read[1], read[0]);
  // A warning shown only for the marked file fails here, even when the data come out the same.
  EXPECT_EQ(messages[1], messages[0]);
  // The plain read must succeed; otherwise two equal refusals would pass the checks above.
  EXPECT_EQ(read[0].find("refused"), std::string::npos) << read[0];
}

// Three taxa with frequencies 1, 2 and 1 over three characters weighted 10, 0 and 10. In the
// marked pass the mark lands before "  ;1.0".
const std::string kRdf =
    Lines({"  ;1.0", "c1;c2;c3;", "10;0;10;", ">A;1;;;;;;;", "ACG", ">B;2;;;;;;;", "ATG", ">C;1;;;;;;;", "GTG"});

// Each instance is named after its case, so a failure names the reader.
INSTANTIATE_TEST_SUITE_P(
    Readers, EveryReader,
    testing::Values(
        MarkCase{"Rdf", "d.rdf", kRdf,
                 [](const std::string& p) {
                   return DataSetReader(p, [](Trdf_DataSet& d, const std::string& f) {
                     // The same flags as in Imported, so the direct read and the import's output
                     // are read alike.
                     return LoadMJDataSet(d, f, false, true, true);
                   });
                 }},
        MarkCase{"RdfOldLayout", "o.rdf",
                 Lines({"       12", "", "", "", "", "", "A      AC  1", "B      AG  2", "C      TG  1", "", "1010"}),
                 [](const std::string& p) {
                   return DataSetReader(p, [](Trdf_DataSet& d, const std::string& f) {
                     return LoadMJDataSet(d, f, false, true, true);
                   });
                 }},
        MarkCase{"Ami", "a.ami",
                 Lines({"  ;1.0", "p1;p2;", "10;10;", ">A;1;;;;;;;", "KL", ">B;1;;;;;;;", "KM", ">C;3;;;;;;;", "WM"}),
                 [](const std::string& p) {
                   return DataSetReader(p, [](Trdf_DataSet& d, const std::string& f) {
                     // Here the first flag is true and the last false, where the rdf cases pass
                     // false and true; the second flag is true in both.
                     return LoadMJDataSet(d, f, true, true, false);
                   });
                 }},
        MarkCase{"Rmf", "r.rmf",
                 Lines({" 2;1.0", "s1;s2;", "10;10;", ">A;1;;;;;;;", "01", ">B;2;;;;;;;", "11", ">C;1;;;;;;;", "10"}),
                 [](const std::string& p) {
                   // The rmf case goes through its own loader with a single flag.
                   return DataSetReader(p, [](Trdf_DataSet& d, const std::string& f) { return LoadRMDataSet(d, f, true); });
                 }},
        MarkCase{"Sco", "s.sco",
                 Lines({" S;1.0", "c1;c2;", "10;10;", ">A;1;;;;;;;", "AC", ">B;2;;;;;;;", "AG", ">C;1;;;;;;;", "TG"}),
                 [](const std::string& p) {
                   return DataSetReader(p, [](Trdf_DataSet& d, const std::string& f) {
                     // The star-contraction loader takes the same flag pattern as the rdf cases.
                     return LoadStarDataSet(d, f, false, true, true);
                   });
                 }},
        MarkCase{"Tor", "t.tor", Lines({"A", "+1 -1", "1", "B", "+1 +2 -1", "?", "C", "+2 +3 -1", "2", "-1"}),
                 [](const std::string& p) { return Imported(p, ImportTorFile(p)); }},
        MarkCase{"YchImport", "y.ych",
                 Lines({"DYS19,DYS390", "10,10", "", "A;;;;;;", "14,22", "1", "B;;;;;;", "15,23", "2", "C;;;;;;",
                        "15,24", "1"}),
                 [](const std::string& p) { return Imported(p, ImportYchFile(p)); }},
        MarkCase{"YchEditor", "e.ych",
                 Lines({"DYS19,DYS390", "10,10", "", "A;;;;;;", "14,22", "1", "B;;;;;;", "15,23", "2"}),
                 [](const std::string& p) {
                   TDataSet d;
                   // A std::string rather than a literal, so both returns of the lambda deduce the
                   // same type. A bare literal would deduce const char* and not compile.
                   if (!ReadYchFile(p, d)) return std::string("refused");
                   std::string text;
                   // A mark taken into the first locus name shows here as a name other than DYS19.
                   for (const TGridLocus& l : d.Loci) text += l.Name + "/" + std::to_string(l.Weight) + " ";
                   for (const TGridSequence& t : d.Sequences) text += "| " + t.Name + " " + std::to_string(t.Frequency);
                   return text;
                 }},
        MarkCase{"Phylip", "p.phy", Lines({"3 4", "A  ACGT", "B  ACTT", "C  GCTT"}),
                 [](const std::string& p) { return Imported(p, ImportPhylipFile(p, false)); }},
        MarkCase{"Nexus", "n.nex",
                 Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "FORMAT DATATYPE=DNA;", "MATRIX",
                        "A ACGT", "B ACTT", "C GCTT", ";", "END;"}),
                 [](const std::string& p) { return Imported(p, ImportNexusFile(p, false)); }},
        MarkCase{"Out", "w.out", kOut,
                 [](const std::string& p) {
                   TNetwork_Diagramm d;
                   std::string error;
                   // The reader's error text joins the result, so a refusal of the marked file
                   // alone shows its reason.
                   return LoadOutFile(d, p, &error) ? Described(d) : "refused: " + error;
                 }},
        MarkCase{"Sto", "w.sto",
                 "STO File, Tarvane package, Format Version 1.0\n\nSection MP-Network\nMP-Edges 3\n"
                 "Link\t1\tmv   1\t1\nLink\t2\t2\tmv   1\nLink\t3\tmv   1\t3\nEnd\n\nSection Network\n" +
                     kOut + "End\n\nEOF\n",
                 [](const std::string& p) {
                   TNetwork_Diagramm d;
                   std::string error;
                   // The .sto text holds kOut as its network section, so the network reader inside
                   // it meets the same lines as the Out case.
                   return LoadStoFile(d, p, &error) ? Described(d) : "refused: " + error;
                 }},
        MarkCase{"OutSolvedByTesmo", "m.out", kOut, SolvedByTesmo},
        MarkCase{"Dia", "d.dia",
                 Lines({"S!", "   100    100", "   100    100", "     2", "     1     10     10",
                        "     2     50     10", "     1", "     1      2   TRUE      1 a1       ", "     0",
                        "Frequencies", "     1   1", "     2   4"}),
                 [](const std::string& p) {
                   TNetwork_Diagramm d;
                   // The file's first line is "S!", and Described prints whether the diagram was
                   // read as special or plain, so a first line read differently after the mark
                   // shows in the comparison.
                   return LoadDiaFile(d, p) ? Described(d) : "refused";
                 }},
        MarkCase{"Fdi", "f.fdi",
                 Lines({"SHOW_NODENAMES;FALSE", "NODES_PROPORTIONAL;TRUE", "NUMBER_OF_TAXA;2", "TAXON_NAME;A;TAXON_FREQUENCY;2",
                        "TAXON_NAME;B;TAXON_FREQUENCY;1", "NUMBER_OF_LINKS;1", "LINK_TAXON1;A;LINK_TAXON2;B"}),
                 [](const std::string& p) {
                   TNetwork_Diagramm d;
                   // ShowNodeNames starts true while the file's first setting says FALSE. If that
                   // line were lost, the option would stay true, and FdiText below would differ
                   // from the plain pass.
                   TDrawOptions o;
                   o.ShowNodeNames = true;
                   // A std::string for the same type-deduction reason as in the Y-STR editor case.
                   if (!ReadFdiFile(d, p, o)) return std::string("refused");
                   // Written back as read: the first setting too.
                   return Described(d) + " | " + FdiText(d, o);
                 }},
        MarkCase{"Fsi", "f.fsi", Lines({"000;0", "100;2", "010;1"}),
                 [](const std::string& p) {
                   TPopulation population;
                   if (!ReadFsiFile(p, population)) return std::string("refused");
                   std::string text;
                   // Each sequence is followed by a space, so neighbouring sequences stay apart in
                   // the comparison.
                   for (const std::string& s : population.Sequences()) text += s + " ";
                   return text;
                 }}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

}  // namespace
