// Damaged and contradictory files on every road that reads them: the solver as the MP panel starts
// it, the drawing window's .out and .sto readers, the data-file reader and the imports. Each is
// refused with a message that says what is wrong and where, nothing is written from it, and the
// file stays byte for byte as it was.
#include "Dia_File.h"
#include "Median_joining.h"
#include "RDF_DataSet_Definition.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "YchFile.h"
#include "umwandl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using testpaths::Lines;

// Three taxa around one median vector; the shortest tree is all three links, 1 + 1 + 12 = 14.
const std::string kLinks = Lines({
    "Results of file h.rdf with Epsilon=0",
    "Criterion for generated median vectors : Connection cost.",
    "",
    "Equivalent taxa : ",
    "",
    "",
    "Final links : ",
    "",
    "Link    1 1 Seq.      1 with Seq. mv   1, mutations at 1      a ",
    "Link    2 1 Seq.      2 with Seq. mv   1, mutations at 2      a ",
    "Link    3 1 Seq.      3 with Seq. mv   1, mutations at 3      a ",
    "**************************************************",
});
const std::string kFrequencies = Lines({
    "Frequ. of taxon        1 :    1",
    "Frequ. of taxon        2 :    1",
    "Frequ. of taxon        3 :    1",
    "Frequ. of taxon   mv   1 :    0",
    "**************************************************",
});
const std::string kWeights = Lines({
    "Weight of character 1      :   1",
    "Weight of character 2      :   1",
    "Weight of character 3      :  12",
    "**************************************************",
});
const std::string kNames = Lines({
    "Mapping of character;     1;c1",
    "Mapping of character;     2;c2",
    "Mapping of character;     3;c3",
    "Mapping of taxon;     1;A",
    "Mapping of taxon;     2;B",
    "Mapping of taxon;     3;C",
});
const std::string kOut = kLinks + kFrequencies + kWeights + kNames;

const std::string kSto = "STO File, Tarvane package, Format Version 1.0\n\n"
                         "Section MP-Network\nMP-Edges 3\n"
                         "Link\t1\tmv   1\t1\nLink\t2\t2\tmv   1\nLink\t3\tmv   1\t3\nEnd\n\n"
                         "Section Network\n" + kOut + "End\n\nEOF\n";

const std::string kYch = Lines({"DYS19,DYS390", "10,10", "", "A;;;;;;", "14,22", "1", "B;;;;;;", "15,23", "2",
                                "C;;;;;;", "15,24", "1"});
// Four taxa over three characters weighted 10 each, with frequencies 1, 1, 2 and 1.
const std::string kRdf = Lines({"  ;1.0", "c1;c2;c3;", "10;10;10;", ">A;1;;;;;;;", "000", ">B;1;;;;;;;", "011",
                                ">C;2;;;;;;;", "101", ">D;1;;;;;;;", "110"});
const std::string kTor = Lines({"A", "+1 -1", "1", "B", "+1 +2 -1", "1", "C", "+2 +3 -1", "2", "D", "+3 +4 -1", "1",
                                "-1"});
const std::string kNexus = Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "FORMAT DATATYPE=DNA;",
                                  "MATRIX", "A ACGT", "B ACTT", "C GCTT", ";", "END;"});

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. A pattern that is not there fails an expectation that names
  // it, instead of quietly leaving the valid text.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
// `text` up to (without) `before`.
std::string CutBefore(const std::string& text, const std::string& before) {
  // Without a match the expectation fails and substr(0, npos) returns the whole text.
  const std::size_t at = text.find(before);
  EXPECT_NE(at, std::string::npos) << before;
  return text.substr(0, at);
}

// `text` with its lines ended by CR alone.
std::string CrLines(std::string text) {
  // Erases the LF of each CR LF pair. The next search starts at the kept CR, which is now followed
  // by the next line's first byte, so no pair is skipped. For example, "a\r\nb\r\n" gives
  // "a\rb\r".
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at + 1, 1);
  return text;
}

// Which reader a case goes through. The order must match the extension list in the test, which is
// indexed by this value.
enum class Road { Out, Sto, Rdf, Ych, Tor, Nexus };

// One damaged file: its case name, its road, its bytes, and the parts of the messages it must
// cause.
struct Hostile {
  const char* name;
  Road road;
  std::string text;
  std::string message;        // part of the drawing window's or the reader's message
  std::string solverMessage;  // part of the solver's "Error:" line (.out files)
};
// Lets gtest print a case by its name rather than its bytes, some of which are not text.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<Hostile> {};

// Runs the solver as the MP panel starts it; its log.
std::string SolveRefused(const fs::path& dir, const std::string& out, int program) {
  // Fixed names in the test's own folder, so the check below looks exactly where the solver was
  // told to write.
  const std::string sto = (dir / "r.sto").string(), log = (dir / "r.log").string();
  // Standard output and error are both discarded; the log is the only message read.
  const std::string command = std::string("\"") + TESMO_EXE + "\" \"" + out + "\" " + std::to_string(program) +
                              " \"" + sto + "\" \"" + log + "\" > /dev/null 2>&1";
  // The solver must fail and must leave no result file behind.
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_FALSE(fs::exists(sto)) << "a .sto was written";
  return testpaths::readFile(log);
}

// Joins the dialog messages, each ended by a line end, so a single find searches all of them.
std::string Joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += m + "\n";
  return all;
}

// Writes the file, reads it through every reader of its road, then checks four things: it was
// refused, the error holds the expected message, the file is unchanged, and for roads other than
// Rdf no .rdf stands beside it.
TEST_P(HostileFiles, AreRefusedWithTheirReasonAndStayAsTheyWere) {
  const Hostile& c = GetParam();
  testpaths::TempDir dir;
  ScriptedDialogsScope scope;
  // Indexed by the road's value, so this list follows the order of Road: h.out, h.sto, and so on.
  const char* extension[] = {".out", ".sto", ".rdf", ".ych", ".tor", ".nex"};
  const fs::path file = dir.path() / (std::string("h") + extension[static_cast<int>(c.road)]);
  testpaths::writeFile(file, c.text);
  std::string error;
  switch (c.road) {
    case Road::Out: {
      TNetwork_Diagramm d;
      // The reader refuses, and the diagram is left with no node, so nothing of a half-read file
      // remains.
      EXPECT_FALSE(LoadOutFile(d, file.string(), &error));
      EXPECT_EQ(d.NodeCount(), 0);
      // The same file goes to the solver as programs 1 and 3; the trace tells which run failed.
      for (int program : {1, 3}) {
        SCOPED_TRACE("program " + std::to_string(program));
        const std::string log = SolveRefused(dir.path(), file.string(), program);
        // Each run's log must hold an "Error: " line with the case's solver message, and must not
        // report a process time.
        EXPECT_NE(log.find("Error: "), std::string::npos) << log;
        EXPECT_NE(log.find(c.solverMessage), std::string::npos) << log;
        EXPECT_EQ(log.find("process time:"), std::string::npos) << log;
      }
      break;
    }
    case Road::Sto: {
      TNetwork_Diagramm d;
      EXPECT_FALSE(LoadStoFile(d, file.string(), &error));
      EXPECT_EQ(d.NodeCount(), 0);
      break;
    }
    case Road::Rdf: {
      // As the median-joining window reads it.
      Trdf_DataSet data;
      // Refusals on this road are shown as dialog messages, so those messages stand in for the
      // error text.
      EXPECT_FALSE(LoadMJDataSet(data, file.string(), false, true, true));
      EXPECT_EQ(data.TaxaCount(), 0);
      error = Joined(scope.dialogs.messages());
      break;
    }
    case Road::Ych: {
      // The Y-STR editor's reader and the import that translates the file for a calculation.
      TDataSet data;
      // Both readers must refuse the same file.
      EXPECT_FALSE(ReadYchFile(file.string(), data));
      EXPECT_FALSE(ImportYchFile(file.string()));
      error = Joined(scope.dialogs.messages());
      // Each of the two readers shows exactly one message, so two in all.
      EXPECT_EQ(scope.dialogs.messages().size(), 2u) << error;
      break;
    }
    case Road::Tor:
      EXPECT_FALSE(ImportTorFile(file.string()));
      error = Joined(scope.dialogs.messages());
      break;
    case Road::Nexus:
      EXPECT_FALSE(ImportNexusFile(file.string(), false));
      error = Joined(scope.dialogs.messages());
      break;
  }
  // The message only has to contain the expected part, so text around it may change.
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  // Every road leaves its input byte for byte as written.
  EXPECT_EQ(testpaths::readFile(file), c.text);
  // On the Rdf road the file itself is h.rdf, so the file's existence proves nothing there.
  if (c.road != Road::Rdf) {
    EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".rdf"))) << "an .rdf was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFiles,
    ::testing::Values(
        // Nodes and links that disagree with the rest of the file.
        Hostile{"TwoNodesWithOneName", Road::Out,
                Replaced(kOut, "Frequ. of taxon        3 :", "Frequ. of taxon        2 :"),
                "Line 15: a second node is named 2.", "a second node named '2' in line 15 of "},
        Hostile{"LinkNumberOutOfStep", Road::Out, Replaced(kOut, "Link    2 1", "Link    5 1"),
                "Line 10: the link number 5 should be 2.", "link number 5 where link 2 was expected in line 10 of "},
        Hostile{"LinkEndNoNode", Road::Out,
                Replaced(kOut, "with Seq. mv   1, mutations at 3", "with Seq. mv   2, mutations at 3"),
                "Line 11: the link end mv2 is no node of the file.", "link end 'mv   2' in line 11 of "},
        Hostile{"LinkLineOutsideTheList", Road::Out,
                kOut + "Link    4 1 Seq.      1 with Seq.      2, mutations at 1      a \r\n",
                "Line 28: a link line outside the link list.", "link line outside the link list in line 28 of "},
        // Files cut short.
        Hostile{"CutInTheLastWeightLine", Road::Out, CutBefore(kLinks + kFrequencies + kWeights, "2\r\n*****"),
                "its last line (20) has no line end.", "out file cut short: its last line (20) has no line end"},
        Hostile{"CutAtALineEndInTheWeights", Road::Out,
                CutBefore(kOut, "Weight of character 3"), "its weights have no closing star line.",
                "the weights have no closing star line"},
        Hostile{"CutAtALineEndInTheLinks", Road::Out, CutBefore(kOut, "Link    3"),
                "the link list from line 7 has no closing star line.",
                "the link list has no closing star line"},
        Hostile{"CutInTheLastInformationLine", Road::Out,
                kOut + "Other information of taxon;     3;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3",
                "its last line (28) has no line end.", "out file cut short: its last line (28) has no line end"},
        Hostile{"Empty", Road::Out, "", "The file is empty.", "the out file is empty: "},
        Hostile{"Binary", Road::Out, std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + kOut,
                "The file is binary, not text.", "the out file is binary, not text: "},
        // Weights the solver cannot take.
        Hostile{"WeightNegative", Road::Out, Replaced(kOut, "character 1      :   1", "character 1      :  -1"),
                "Line 18: the weight -1 of character 1 is outside 0..1600000000.",
                "weight out of range 0..1600000000 in line 18 of "},
        Hostile{"WeightWithExponent", Road::Out, Replaced(kOut, "character 1      :   1", "character 1      : 1e20"),
                "Line 18: the weight line is malformed.", "malformed weight line 18 of "},
        Hostile{"WeightPastTheLimit", Road::Out,
                Replaced(kOut, "character 1      :   1", "character 1      : 2000000000"),
                "Line 18: the weight 2000000000 of character 1 is outside 0..1600000000.",
                "weight out of range 0..1600000000 in line 18 of "},
        Hostile{"WeightLineTwice", Road::Out,
                Replaced(kOut, "Weight of character 2      :   1\r\n",
                         "Weight of character 2      :   1\r\nWeight of character 2      :   1\r\n"),
                "Line 20: a second weight line for character 2.",
                "a second weight line for character '2' in line 20 of "},
        Hostile{"FrequencyNegative", Road::Out,
                Replaced(kOut, "Frequ. of taxon        3 :    1", "Frequ. of taxon        3 :   -1"),
                "Line 15: the frequency -1 is negative.", "negative frequency -1 in line 15 of "},
        Hostile{"FrequencyNoWholeNumber", Road::Out,
                Replaced(kOut, "Frequ. of taxon        3 :    1", "Frequ. of taxon        3 :  1e3"),
                "Line 15: the frequency 1e3 of 3 is not a whole number.",
                "frequency '1e3' is not a whole number in line 15 of "},
        // The real cause, where splitting the file at its one LF leaves CRs inside a line.
        Hostile{"LineFeedInsideALineOfCrLines", Road::Out,
                Replaced(CrLines(kOut), "3      a ", "3     \na "),
                "Line 11: a line feed (LF) inside the line; the file's lines end in CR.",
                "line feed (LF) inside line 11 of "},
        Hostile{"NoWeightLines", Road::Out, kLinks + kFrequencies + "**********\r\n" + kNames,
                "Line 9: character 1 of the link has no weight line.", "mutation positions without weight in line 9 of "},
        // Solver results that name links the network does not have.
        Hostile{"StoLinkPastTheNetwork", Road::Sto, Replaced(kSto, "Link\t3\tmv   1\t3", "Link\t999\tmv   1\t3"),
                "Line 7: link 999 is no link of the network (1..3).", ""},
        Hostile{"StoLinkNegative", Road::Sto, Replaced(kSto, "Link\t3\tmv   1\t3", "Link\t-1\tmv   1\t3"),
                "Line 7: link -1 is no link of the network (1..3).", ""},
        Hostile{"StoTwoNetworkSections", Road::Sto,
                Replaced(kSto, "EOF\n", "Section Network\n" + kOut + "End\n\nEOF\n"),
                ": a second network section.", ""},
        Hostile{"StoLinkOtherEnds", Road::Sto, Replaced(kSto, "Link\t2\t2\tmv   1", "Link\t2\t3\tmv   1"),
                "Line 6: link 2 joins 3 and mv   1, but link 2 of the network joins 2 and mv   1.", ""},
        Hostile{"StoNetworkLinkListedTwice", Road::Sto, Replaced(kSto, "Link\t2\t2\tmv   1", "Link\t1\tmv   1\t1"),
                "Line 6: link 1 is listed a second time in the section \"MP-Network\" (first in line 5).", ""},
        Hostile{"StoLinkWithoutEnds", Road::Sto, Replaced(kSto, "Link\t3\tmv   1\t3", "Link 3"),
                "Line 7: the link line names no ends of link 3.", ""},
        // Data files.
        Hostile{"YchCutInTheLastAlleleLine", Road::Ych, CutBefore(kYch, "4\r\n1\r\n"),
                "The data file ends inside the taxon C (line 10)", ""},
        Hostile{"RdfFrequencyPastAnInt", Road::Rdf, Replaced(kRdf, ">C;2;", ">C;99999999999;"),
                "Sequence C has the frequency 99999999999, which is outside 0..2147483647.", ""},
        Hostile{"TorFrequencyPastAnInt", Road::Tor, Replaced(kTor, "C\r\n+2 +3 -1\r\n2", "C\r\n+2 +3 -1\r\n99999999999"),
                "Line 9 of the RFLP file: the frequency \"99999999999\" of taxon C is no whole number", ""},
        Hostile{"TorNameAndSitesSwapped", Road::Tor, Replaced(kTor, "B\r\n+1 +2 -1", "+1 +2 -1\r\nB"),
                "Line 4 of the RFLP file: the taxon name \"+1 +2 -1\" reads as a site list.", ""},
        Hostile{"TorSiteLineDoubled", Road::Tor, Replaced(kTor, "+1 -1\r\n", "+1 -1\r\n+1 -1\r\n"),
                "Line 3 of the RFLP file: the frequency \"+1 -1\" of taxon A is no whole number", ""},
        Hostile{"TorLastTaxonCut", Road::Tor, CutBefore(kTor, "+3 +4 -1"),
                "Line 10 of the RFLP file: the taxon D is cut off.", ""},
        Hostile{"NexusCommentNeverClosed", Road::Nexus, Replaced(kNexus, "FORMAT DATATYPE=DNA;", "[ FORMAT DATATYPE=DNA;"),
                "The comment opened with '[' in line 4 of the NEXUS file is never closed", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
