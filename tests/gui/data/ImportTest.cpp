/*
 * Tests the importers that turn PHYLIP, NEXUS, RFLP site lists (.tor) and Y-STR tables (.ych) into
 * the rdf layout, and ImportDataFile, which picks among them. Each test opens a
 * ScriptedDialogsScope, whose `dialogs` records every message and question an import shows and
 * supplies scripted answers, and a TempDir, whose listing proves which files an import left
 * behind. A test writes or copies an input, runs one import, then compares the recorded dialog
 * texts and either the written bytes or what Trdf_DataSet reads back. Three parameterised suites
 * share their fixture classes across several instantiations, each naming its instances from a case
 * field. Tests on shared real data skip when those files are absent.
 */
#include "umwandl.h"

#include "RDF_DataSet_Definition.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Declared here because cases and tests above the definitions already use them. The default for
// `blocks` lives only in this declaration, so the definition further down must not repeat it.
std::string Multistate(int column);
std::string InterleavedPhylip(int taxa, int characters, const std::string& blocks = "without names");

namespace {

// The exact overwrite question expected when a .phy, .nex or .tor import would replace an existing
// .rdf. OverwriteYch below is the wording for a .ych import.
const std::string OverwriteAny =
    "Warning: Translation of phy/nex/tor/ych format into rdf format will overwrite existing rdf "
    "file and any taxon information in this file. Enter YES to continue network calculation and "
    "overwrite the rdf file, or NO to abort the translation and preserve the existing rdf file "
    "(change this file name to avoid overwriting and data loss)";
const std::string OverwriteYch =
    "Warning: Translation of ych format into rdf format will overwrite existing rdf file and any "
    "taxon information in this file. Enter YES to continue network calculation and overwrite the "
    "rdf file, or NO to abort the translation and preserve the existing rdf file (change this file "
    "name to avoid overwriting and data loss)";

// Names are sorted so that comparisons do not depend on directory iteration order. Tests compare
// this list to prove that a refused import left no .rdf and no temporary file.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Reads an rdf file as the median-joining window does.
Trdf_DataSet ReadRdf(const std::string& file, std::string_view allowed = rdf_states::NucleotideAllowed,
                     std::string_view ambiguous = rdf_states::NucleotideAmbiguous) {
  // The state sets must be set before ReadRdfFile so that the letters are judged as nucleotides or
  // as amino acids.
  Trdf_DataSet set;
  set.SetStateSets(allowed, ambiguous);
  bool error = false;
  // EXPECT rather than ASSERT, so the set is still returned after a failed read. The file name is
  // streamed into the failure text, and the error flag is checked separately from the return
  // value.
  EXPECT_TRUE(set.ReadRdfFile(file, error, false, "MJ", true)) << file;
  EXPECT_FALSE(error);
  return set;
}

// `character` is 1-based, as in Trdf_DataSet::Character. The result holds one state per taxon in
// taxon order. For taxa with states "CA", "CT" and "GC", Column(set, 1) is "CCG".
std::string Column(const Trdf_DataSet& set, int character) {
  std::string column;
  for (const Trdf_Sequence& t : set.Taxa) column += t.States[static_cast<std::size_t>(character - 1)];
  return column;
}

// A copy of a shared data file in `dir`, for an import to write its .rdf beside.
std::string CopyShared(const testpaths::TempDir& dir, const std::string& rel) {
  // Only the file name is kept, so the import writes its .rdf into the temporary directory and
  // never beside the shared original. fs::copy_file throws if the target already exists.
  const std::string copy = dir.file(fs::path(rel).filename().string());
  fs::copy_file(testpaths::sharedData(rel), copy);
  return copy;
}

using Import = std::function<bool(const std::string&)>;
// These adapters bind the binary flag, so the two-argument importers fit the one-argument Import
// signature. ImportTorFile and ImportYchFile are passed as they stand wherever an Import is
// needed.
bool Phylip(const std::string& f) { return ImportPhylipFile(f, false); }
bool PhylipBinary(const std::string& f) { return ImportPhylipFile(f, true); }
bool Nexus(const std::string& f) { return ImportNexusFile(f, false); }

}  // namespace

// --- PHYLIP -----------------------------------------------------------------------------------

TEST(ImportPhylip, ContinuedSequenceGivesTheOldLayout) {
  // The scope collects the dialogs shown during this test. The TempDir gives each test its own
  // directory, so checks on written files never see another test's output.
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("continued.phy");
  fs::copy_file(testpaths::testData("import/continued.phy"), phy);
  // ASSERT stops the test here, so the byte comparison and the read-back never run against a file
  // that was not written.
  ASSERT_TRUE(ImportPhylipFile(phy, false));
  EXPECT_EQ(testpaths::readFile(dir.file("continued.rdf")),
            testpaths::readFile(testpaths::testData("import/continued.rdf")));
  // texts() covers every kind of dialog, so this also proves that no overwrite question was asked
  // and no warning was shown.
  EXPECT_TRUE(s.dialogs.texts().empty());

  // The rdf reader takes the file: the varying columns 2 and 5 with their numbers as names.
  const Trdf_DataSet set = ReadRdf(dir.file("continued.rdf"));
  ASSERT_EQ(set.TaxaCount(), 3);
  ASSERT_EQ(set.CharacterCount(), 2);
  EXPECT_EQ(Column(set, 1), "CCG");
  EXPECT_EQ(Column(set, 2), "ATC");
  // Only the first character is compared because the written name may carry padding after the
  // source column number.
  EXPECT_EQ(set.Character(2).Name.substr(0, 1), "5");
}

TEST(ImportPhylip, BinaryModeRecodesAndDropsMultistateColumns) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("continued.phy");
  fs::copy_file(testpaths::testData("import/continued.phy"), phy);
  // With binary set, multistate columns are dropped and the remaining two-state columns are
  // recoded to 0 and 1.
  ASSERT_TRUE(ImportPhylipFile(phy, true));
  // Column 5 has three states across the three taxa, so it is reported and dropped. Column 2 is
  // kept.
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{"The specified file contains a multistate character at "
                                     "position 5. The character will be ignored in further "
                                     "analyses."});
  // The old fixed-column layout: a header line giving the kept source column number, five padded
  // lines of the same width, one row per taxon, a blank line, then a weight of "10" per character.
  // Column 2 ("CCG") becomes 0, 0, 1. Here and in the NEXUS binary test, the first taxon's state
  // is written as 0.
  EXPECT_EQ(testpaths::readFile(dir.file("continued.rdf")),
            "       2\r\n        \r\n        \r\n        \r\n        \r\n        \r\n"
            "  Homo 0  1\r\n   Pan 0  1\r\n   Gor 1  1\r\n\r\n10\r\n");
}

// Each taxon row is a name padded to four characters followed by eight states. Columns 1 to 7 read
// A, C, G, and column 8 reads A, A, C.
TEST(ImportPhylip, BinaryModeShowsAtMostFiveMultistateMessages) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string phy = dir.file("many.phy");
  // Seven columns with three states each, then one binary column.
  testpaths::writeFile(phy, "3 8\r\nA   AAAAAAAA\r\nB   CCCCCCCA\r\nC   GGGGGGGC\r\n");
  // The import still succeeds because column 8 has two states and remains as a character.
  ASSERT_TRUE(ImportPhylipFile(phy, true));
  std::vector<std::string> expected;
  // Only the first five multistate columns get a message, followed by one closing notice. Columns
  // 6 and 7 are dropped without a word.
  for (int column = 1; column <= 5; ++column) expected.push_back(Multistate(column));
  expected.push_back("Further errors in the file will not be displayed");
  EXPECT_EQ(s.dialogs.messages(), expected);
}

TEST(ImportPhylip, LongNamesAndLineEndsAndWeightLines) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // LF line ends, names cut to 6, 130 varying columns: the weights take two lines (125 + 5).
  const std::string a(130, 'A'), c(130, 'C');
  // The names of B and C are padded to ten characters so that every sequence starts in the same
  // column as "LongName1".
  testpaths::writeFile(dir.path() / "w.phy", "3 130\nLongName1 " + a + "\nB         " + c + "\nC         " + c + "\n");
  ASSERT_TRUE(ImportPhylipFile(dir.file("w.phy"), false));
  const std::string rdf = testpaths::readFile(dir.path() / "w.rdf");
  // The row layout: the name cut to six characters, a blank, the 130 states, then the frequency
  // right-aligned in three columns.
  EXPECT_NE(rdf.find("\r\nLongNa " + a + "  1\r\n"), std::string::npos);
  std::string weights;
  for (int i = 0; i < 125; ++i) weights += "10";
  // The search starts at the end of the last taxon row and its blank line. The 125 "10" pairs fill
  // the first weight line, and "1010101010" holds the remaining five weights.
  EXPECT_NE(rdf.find("  1\r\n\r\n" + weights + "\r\n1010101010\r\n"), std::string::npos);
  const Trdf_DataSet set = ReadRdf(dir.file("w.rdf"));
  EXPECT_EQ(set.CharacterCount(), 130);
  EXPECT_EQ(set.TaxaCount(), 3);
}

// `name` becomes the instance suffix in the test name, so it must contain only letters and digits.
// `text` is written verbatim as the input file. `messages` must match the recorded messages
// exactly and in order.
struct ErrorCase {
  const char* name;
  std::string text;
  Import import;
  std::vector<std::string> messages;
};

class ImportErrors : public testing::TestWithParam<ErrorCase> {};

// Every refused file shows its messages and writes nothing: no .rdf and no temporary file.
TEST_P(ImportErrors, ShowsTheMessagesAndWritesNothing) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // Every case uses the same file name, so the extension plays no part. The importer is chosen by
  // the case's `import` alone.
  const std::string file = dir.file("in.dat");
  testpaths::writeFile(file, GetParam().text);
  EXPECT_FALSE(GetParam().import(file));
  EXPECT_EQ(s.dialogs.messages(), GetParam().messages);
  // Only the input remains, which shows that neither an .rdf nor any temporary file was left
  // behind by the refusal.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"in.dat"});
}

const std::string ShortSequence2 =
    "Sequence number 2 does not have the specified number of nucleotides.";
const std::string ShortSequence3 =
    "Sequence number 3 does not have the specified number of nucleotides.";
const std::string FirstLine =
    "Error detected in first line concerning the number of taxa or the number of nucleotides.";
// Expected when names 1 and 3, "Seqnce1" and "Seqnce2", both cut to "Seqnce". The PHYLIP and NEXUS
// cases share this exact wording.
const std::string SameName =
    "Error concerning the sequence names: Sequence number 1 and 3 have the same name within the "
    "first six characters. The first six signs must be unique. Cut to six characters, taxa 1 "
    "(Seqnce1) and 3 (Seqnce2) become Seqnce.";

// `column` is the 1-based position of the column in the source file, not its index among the kept
// characters.
std::string Multistate(int column) {
  return "The specified file contains a multistate character at position " +
         std::to_string(column) + ". The character will be ignored in further analyses.";
}

// `taxa` and `characters` are the counts from the header line. `blocks` completes the sentence,
// describing the continuation blocks and, where one sequence falls short, which sequence and how
// many nucleotides it holds.
std::string InterleavedPhylip(int taxa, int characters, const std::string& blocks) {
  return "The given phylip-file is in interleaved format which is not supported within Tarvane: "
         "its first " + std::to_string(taxa) + " sequence lines hold fewer than the " +
         std::to_string(characters) + " nucleotides that the first line specifies, and the "
         "sequences go on in further blocks of lines " + blocks + ". Please choose a sequential "
         "file and try again.";
}

// PHYLIP refusals. An empty file and a file whose first line is empty get different messages. A
// zero or single number on the first line gets the generic FirstLine message, while a negative
// count names its value. 30001 taxa exceeds the 30000 limit and is refused with only one row
// present. In the indented case, the header promises 8 characters, the first three rows hold 4
// each, and three nameless rows hold the remaining 4. When two continuation rows are short, the
// file is reported as damaged rather than as interleaved.
INSTANTIATE_TEST_SUITE_P(
    Phylip, ImportErrors,
    testing::Values(
        ErrorCase{"Empty", "", Phylip, {"The specified file contains no data."}},
        ErrorCase{"EmptyFirstLine", "\r\nA ACGT\r\n", Phylip,
                  {"The specified file has an incorrect format."}},
        ErrorCase{"OneNumber", "3\r\nA ACGT\r\n", Phylip, {FirstLine}},
        ErrorCase{"ZeroTaxa", "0 4\r\nA ACGT\r\n", Phylip, {FirstLine}},
        ErrorCase{"ShortMiddle", "3 4\r\nA ACGT\r\nB ACG\r\nC ACGT\r\n", Phylip, {ShortSequence2}},
        // The last taxon is checked like the others.
        ErrorCase{"ShortLast", "3 4\r\nA ACGT\r\nB ACGA\r\nC ACG\r\n", Phylip, {ShortSequence3}},
        ErrorCase{"FewerTaxa", "3 4\r\nA ACGT\r\nB ACGA\r\n", Phylip,
                  {"Error concerning the number of sequences. The specified number of sequences "
                   "does not agree with the number of sequences within the first row."}},
        ErrorCase{"SameSixCharacters",
                  "3 4\r\nSeqnce1 ACGT\r\nOther   ACGA\r\nSeqnce2 ACGG\r\n", Phylip, {SameName}},
        // The first taxon whose name comes again is reported, with its first repetition.
        ErrorCase{"SameNamesInOrder",
                  "4 4\r\nAaaaaa1 ACGT\r\nBbbbbb1 ACGA\r\nBbbbbb2 ACGG\r\nAaaaaa2 ACGC\r\n", Phylip,
                  {"Error concerning the sequence names: Sequence number 1 and 4 have the same "
                   "name within the first six characters. The first six signs must be unique. Cut "
                   "to six characters, taxa 1 (Aaaaaa1) and 4 (Aaaaaa2) become Aaaaaa; taxa 2 "
                   "(Bbbbbb1) and 3 (Bbbbbb2) become Bbbbbb."}},
        // A sign is no character to pass over: "-3" taxa are not 3.
        ErrorCase{"NegativeTaxa", "-3 4\r\nA ACGT\r\nB ACGA\r\nC ACGG\r\n", Phylip,
                  {"Error detected in first line concerning the number of taxa: -3 is not a valid "
                   "number of taxa."}},
        ErrorCase{"NegativeNucleotides", "3 -4\r\nA ACGT\r\nB ACGA\r\nC ACGG\r\n", Phylip,
                  {"Error detected in first line concerning the number of nucleotides: -4 is not "
                   "a valid number of nucleotides."}},
        ErrorCase{"TooManyTaxa", "30001 4\r\nA ACGT\r\n", Phylip,
                  {"The maximum number of sequences (30000) is attained. Please contact Movrel "
                   "for help."}},
        // Interleaved files are named as such, rather than by their first sequence's length:
        // further blocks without names, at the margin or indented.
        ErrorCase{"Interleaved", testpaths::readFile(testpaths::testData("import/interleaved.phy")),
                  Phylip, {InterleavedPhylip(4, 12)}},
        ErrorCase{"InterleavedIndented",
                  "3 8\r\nA   ACGT\r\nB   ACGA\r\nC   ACTT\r\n    ACGT\r\n    AAAA\r\n    CCCC\r\n",
                  Phylip, {InterleavedPhylip(3, 8)}},
        // The layouts once named by their first sequence's length: further blocks that repeat the
        // names, and an interleaved file whose one sequence is short.
        ErrorCase{"InterleavedRepeatingTheNames",
                  "3 8\r\nA   ACGT\r\nB   ACGA\r\nC   ACTT\r\nA   ACGT\r\nB   AAAA\r\nC   CCCC\r\n",
                  Phylip, {InterleavedPhylip(3, 8, "that repeat their names")}},
        ErrorCase{"InterleavedWithOneSequenceShort",
                  "3 8\r\nA   ACGT\r\nB   ACGA\r\nC   ACTT\r\n    ACGT\r\n    AAA\r\n    CCCC\r\n",
                  Phylip, {InterleavedPhylip(3, 8, "without names, sequence number 2 then holding 7 of them")}},
        ErrorCase{"InterleavedRepeatingTheNamesOneShort",
                  "3 8\r\nA   ACGT\r\nB   ACGA\r\nC   ACTT\r\nA   ACGT\r\nB   AAAA\r\nC   CC\r\n",
                  Phylip,
                  {InterleavedPhylip(3, 8, "that repeat their names, sequence number 3 then holding 6 of them")}},
        // Two sequences off in blocks without names: a damaged file, not taken for interleaved.
        ErrorCase{"TwoSequencesOffIsNoInterleavedFile",
                  "3 8\r\nA   ACGT\r\nB   ACGA\r\nC   ACTT\r\n    ACG\r\n    AAA\r\n    CCCC\r\n",
                  Phylip, {"Sequence number 1 does not have the specified number of nucleotides."}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

namespace {
// 10001 different sites in one list.
std::string ManySites() {
  // One "+n" entry for each site from 1 to 10001, giving 10001 distinct characters, one more than
  // the 10000 limit. Each taxon is a name line, a site list closed by "-1", and a frequency line.
  // B and C list no sites, and a final lone "-1" ends the file.
  std::string list;
  for (int i = 1; i <= 10001; ++i) list += "+" + std::to_string(i) + " ";
  return "A\r\n" + list + "-1\r\n1\r\nB\r\n-1\r\n1\r\nC\r\n-1\r\n1\r\n-1\r\n";
}

// 200 loci whose values 0 and 60 give 60 characters each: 12000 in all.
std::string WideLoci() {
  // The first line holds the loci names, the second their weights, then a blank line. Each taxon
  // follows as a "name;" line, its repeat values, and a frequency line.
  std::string names, weights, low, high;
  for (int i = 0; i < 200; ++i) {
    // No separator comes before the first entry, so the lists read "L0,L1,...", "10,10,..." and so
    // on.
    const std::string sep = i ? "," : "";
    names += sep + "L" + std::to_string(i);
    weights += sep + "10";
    low += sep + "0";
    high += sep + "60";
  }
  // Taxon A has 0 and taxon B has 60 at every locus. The characters per locus equal max minus min,
  // as in the threshold test where 12 to 15 gives three characters, so 60 − 0 gives 60 characters.
  return names + "\r\n" + weights + "\r\n\r\nA;\r\n" + low + "\r\n1\r\nB;\r\n" + high + "\r\n1\r\n";
}
}  // namespace

const std::string MaxCharacters =
    "The maximum number of characters (10000) is attained. Please contact Movrel for help.";

INSTANTIATE_TEST_SUITE_P(
    TorAndYch, ImportErrors,
    testing::Values(ErrorCase{"TorTooManySites", ManySites(), ImportTorFile, {MaxCharacters}},
                    ErrorCase{"TorNegativeFrequency",
                              "A\r\n+1 -1\r\n1\r\nB\r\n+2 -1\r\n-3\r\nC\r\n-1\r\n1\r\n-1\r\n",
                              ImportTorFile,
                              {"Sequence B has the frequency -3, but a frequency cannot be "
                               "negative. Please correct the data file and then try again."}},
                    ErrorCase{"YchTooManyCharacters", WideLoci(), ImportYchFile, {MaxCharacters}},
                    ErrorCase{"YchOnlyHeader", "a,b\r\n10,10\r\n\r\n", ImportYchFile,
                              {"The specified file contains no data."}},
                    ErrorCase{"YchNoLoci", "\r\n\r\n\r\nA;\r\n1\r\n1\r\n", ImportYchFile,
                              {"The loci names are not given in the required format."}},
                    // Typing errors in repeat values, which once became undetermined values and,
                    // in a file of nothing else, a data set without characters.
                    ErrorCase{"YchRepeatNotANumber",
                              "DYS19,DYS390\r\n10,10\r\n\r\nT1;\r\n12,21\r\n1\r\n"
                              "T2;Geo;\r\n13, 2l\r\n1\r\nT3;\r\n14,23\r\n1\r\n",
                              ImportYchFile,
                              {"The repeat value \"2l\" of taxon T2 (line 8) at locus DYS390 is not "
                               "a number. Please correct the data file and then try again."}},
                    ErrorCase{"YchRepeatNegative",
                              "DYS19,DYS390\r\n10,10\r\n\r\nT1;\r\n12,-21\r\n1\r\n",
                              ImportYchFile,
                              {"The repeat value \"-21\" of taxon T1 (line 5) at locus DYS390 is "
                               "not a number. Please correct the data file and then try again."}},
                    ErrorCase{"YchEveryValueBad",
                              "A,B\r\n10,10\r\n\r\nT1;\r\n1a,1b\r\n1\r\nT2;\r\n2a,2b\r\n1\r\n"
                              "T3;\r\n3a,3b\r\n1\r\n",
                              ImportYchFile,
                              {"The repeat value \"1a\" of taxon T1 (line 5) at locus A is not a "
                               "number. Please correct the data file and then try again."}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// An rdf file read as the median-joining window reads it: refused files give the window nothing to
// calculate, so no .out file is written from them.
bool ReadAsMedianJoining(const std::string& file) {
  // The state sets and the tag are the ones ReadRdf passes, so this reads a file as the
  // median-joining window does. The bool result lets the function serve as an Import in the Rdf
  // cases.
  Trdf_DataSet set;
  TDataSetReading how;
  how.Allowed = rdf_states::NucleotideAllowed;
  how.Ambiguous = rdf_states::NucleotideAmbiguous;
  how.Tag = "MJ";
  return ReadDataSet(set, file, how);
}

// The newer layout is a "  ;1.0" line, the character names, the weights, then a
// ">name;frequency;..." line followed by a state line for each taxon. In the old layout, the
// frequency "-12" fills the three columns after "AG". The name in the message keeps the
// seven-character padding it has in the file.
INSTANTIATE_TEST_SUITE_P(
    Rdf, ImportErrors,
    testing::Values(
        ErrorCase{"NegativeFrequency",
                  "  ;1.0\r\na;b;\r\n10;10;\r\n>T1;1;;;;;;;\r\nAC\r\n>T2;-2;;;;;;;\r\nAG\r\n"
                  ">T3;1;;;;;;;\r\nTG\r\n",
                  ReadAsMedianJoining,
                  {"Sequence T2 has the frequency -2, but a frequency cannot be negative. Please "
                   "correct the data file and then try again."}},
        // The old fixed-column layout: the frequency in the three columns after the states.
        ErrorCase{"NegativeFrequencyOldLayout",
                  "       12\r\n\r\n\r\n\r\n\r\n\r\nA      AC  1\r\nB      AG-12\r\n"
                  "C      TG  1\r\n\r\n1010\r\n",
                  ReadAsMedianJoining,
                  {"Sequence B      has the frequency -12, but a frequency cannot be negative. "
                   "Please correct the data file and then try again."}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// --- NEXUS ------------------------------------------------------------------------------------

namespace {
std::string NexusText(const std::string& dimensions, const std::vector<std::string>& rows,
                      const std::string& format = "FORMAT DATATYPE=DNA MISSING=? GAP=-;") {
  // An empty `dimensions` leaves an indented blank line in its place, which the NoDimensions case
  // relies on.
  std::string text = "#NEXUS\r\nBEGIN DATA;\r\n  " + dimensions + "\r\n  " + format +
                     "\r\n  MATRIX\r\n";
  for (const std::string& row : rows) text += row + "\r\n";
  return text + ";\r\nEND;\r\n";
}

// Seven taxa whose columns 1..6 each hold three states and column 7 two.
std::vector<std::string> MultistateRows() {
  // Column 1 reads A, C, G, A, A, A, A, three states, and columns 2 to 6 follow the same pattern.
  // Column 7 reads A, A, A, G, A, A, A, two states.
  return {"t1 AAAAAAA", "t2 CCCCCCA", "t3 GGGGGGA", "t4 AAAAAAG",
          "t5 AAAAAAA", "t6 AAAAAAA", "t7 AAAAAAA"};
}
}  // namespace

// NEXUS refusals. Without "#NEXUS" the format itself is refused. In ShortRow, a name longer than
// six characters does not hide the short row, which is reported as sequence 2. A row holding only
// "ACGA" is taken as a row missing its name. Leading blanks before "Seqnce2" do not keep it apart
// from "Seqnce1". NTAX=30001 is refused with only one row present.
INSTANTIATE_TEST_SUITE_P(
    Nexus, ImportErrors,
    testing::Values(
        ErrorCase{"Empty", "", Nexus, {"The specified file contains no data."}},
        ErrorCase{"NoNexusLine", "BEGIN DATA;\r\n", Nexus,
                  {"The specified file is not in the required NEXUS format."}},
        ErrorCase{"Interleave",
                  NexusText("DIMENSIONS NTAX=3 NCHAR=4;", {"a ACGT", "b ACGA", "c ACGG"},
                            "FORMAT DATATYPE=DNA INTERLEAVE;"),
                  Nexus,
                  {"The given nexus-file is in interleaved format which is not supported within "
                   "Tarvane. Please choose a different file and try again."}},
        ErrorCase{"NoDimensions", NexusText("", {"a ACGT", "b ACGA", "c ACGG"}), Nexus,
                  {"The NEXUS file does not specify the number of taxa and the number of "
                   "characters (NTAX=... and NCHAR=... in its DIMENSIONS command). Please correct "
                   "the file and try again."}},
        ErrorCase{"FewerRows", NexusText("DIMENSIONS NTAX=4 NCHAR=4;", {"a ACGT", "b ACGA", "c ACGG"}),
                  Nexus,
                  {"Error concerning the number of sequences. The matrix contains 3 sequences, "
                   "but NTAX specifies 4."}},
        ErrorCase{"ShortRow",
                  NexusText("DIMENSIONS NTAX=3 NCHAR=4;", {"a ACGT", "bbbbbbbbbbbb ACG", "c ACGG"}),
                  Nexus, {ShortSequence2}},
        ErrorCase{"MissingName", NexusText("DIMENSIONS NTAX=3 NCHAR=4;", {"a ACGT", "ACGA", "c ACGG"}),
                  Nexus,
                  {"Error concerning the name of sequence number 2. The name is missing."}},
        ErrorCase{"SameSixCharacters",
                  NexusText("DIMENSIONS NTAX=3 NCHAR=4;",
                            {"Seqnce1 ACGT", "Other ACGA", "  Seqnce2 ACGG"}),
                  Nexus, {SameName}},
        ErrorCase{"TooManyTaxa", NexusText("DIMENSIONS NTAX=30001 NCHAR=4;", {"a ACGT"}), Nexus,
                  {"The maximum number of sequences (30000) is attained. Please contact Movrel "
                   "for help."}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(ImportNexus, BinaryModeShowsAtMostFiveMultistateMessages) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string nex = dir.file("m.nex");
  testpaths::writeFile(nex, NexusText("DIMENSIONS NTAX=7 NCHAR=7;", MultistateRows()));
  // The import succeeds because column 7 survives as a binary character.
  ASSERT_TRUE(ImportNexusFile(nex, true));
  // The same cap as for PHYLIP: five column messages, then one closing notice, with no message for
  // column 6.
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{Multistate(1), Multistate(2), Multistate(3), Multistate(4),
                                      Multistate(5),
                                      "Further errors in the file will not be displayed"}));
  // Column 7 (A for all but t4) is the only one kept, recoded to binary.
  EXPECT_EQ(testpaths::readFile(dir.path() / "m.rdf"),
            "       7\r\n        \r\n        \r\n        \r\n        \r\n        \r\n"
            "    t1 0  1\r\n    t2 0  1\r\n    t3 0  1\r\n    t4 1  1\r\n    t5 0  1\r\n"
            "    t6 0  1\r\n    t7 0  1\r\n\r\n10\r\n");
}

// NEXUS allows blanks around '=': NTAX, NCHAR and INTERLEAVE are read with or without them. A file
// that says it is not interleaved is read; INTERLEAVE alone or "= YES" is refused.
TEST(ImportNexus, SettingsAreReadWithOrWithoutBlanksAroundEquals) {
  const std::vector<std::string> rows{"a ACGT", "b ACGA", "c ACGG"};
  const std::string interleaved =
      "The given nexus-file is in interleaved format which is not supported within Tarvane. Please "
      "choose a different file and try again.";
  struct Case {
    const char* name;
    std::string text;
    // The expected number of taxa read back from the .rdf. Zero means the file must be refused as
    // interleaved.
    int taxa;  // read; 0: refused as interleaved
  };
  // The fixture holds four taxa. The other cases share `rows`, and the two zero cases differ only
  // in their FORMAT command.
  const Case cases[] = {
      {"fixture", testpaths::readFile(testpaths::testData("import/blanks_around_equals.nex")), 4},
      {"blanks on one side", NexusText("DIMENSIONS NTAX= 3 NCHAR =4;", rows), 3},
      {"blanks around a tab", NexusText("DIMENSIONS NTAX\t=\t3 NCHAR = 4;", rows), 3},
      {"interleave no",
       NexusText("DIMENSIONS NTAX=3 NCHAR=4;", rows, "FORMAT INTERLEAVE = No DATATYPE=DNA;"), 3},
      {"interleave yes", NexusText("DIMENSIONS NTAX=3 NCHAR=4;", rows, "FORMAT INTERLEAVE =yes;"),
       0},
      {"interleave alone before a setting",
       NexusText("DIMENSIONS NTAX=3 NCHAR=4;", rows, "FORMAT INTERLEAVE DATATYPE = DNA;"), 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case name to any failure inside this iteration of the loop.
    SCOPED_TRACE(c.name);
    // A fresh scope and directory for each case, so recorded messages and written files do not
    // carry over from one case to the next.
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    testpaths::writeFile(dir.path() / "s.nex", c.text);
    // A refused file must make the import return false, and an accepted one true.
    EXPECT_EQ(ImportNexusFile(dir.file("s.nex"), false), c.taxa > 0);
    if (c.taxa > 0) {
      EXPECT_TRUE(s.dialogs.messages().empty());
      EXPECT_EQ(ReadRdf(dir.file("s.rdf")).TaxaCount(), c.taxa);
    } else {
      EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{interleaved});
      // A refusal leaves only the input file in the directory.
      EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"s.nex"});
    }
  }
}

TEST(ImportNexus, ReadsTheMatrixAfterCommentsAndGivesThePhylipLayout) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // Lower-case "#nexus", a comment row, an empty row, names padded differently, trailing blanks.
  const std::string text =
      "#nexus\nbegin data;\n dimensions ntax=3 nchar=5;\n format datatype=dna;\n matrix\n"
      "[ a comment ]\n\nHomo  ACGTA  \nPan ACGTT\n   Gor AGGTC\n;\nend;\n";
  testpaths::writeFile(dir.path() / "continued.nex", text);
  ASSERT_TRUE(ImportNexusFile(dir.file("continued.nex"), false));
  EXPECT_TRUE(s.dialogs.texts().empty());
  // The header line "       25" carries the two source column numbers, so the five padded lines
  // are one character wider than in the one-character case. This is the same layout the PHYLIP
  // import writes for continued.phy.
  EXPECT_EQ(testpaths::readFile(dir.path() / "continued.rdf"),
            "       25\r\n         \r\n         \r\n         \r\n         \r\n         \r\n"
            "  Homo CA  1\r\n   Pan CT  1\r\n   Gor GC  1\r\n\r\n1010\r\n");
}

// --- Overwrite question -------------------------------------------------------------------------

struct OverwriteCase {
  const char* name;
  // The file is copied from tests/data/import into the temporary directory before the import runs.
  const char* input;  // file name in tests/data/import
  Import import;
  // The value the import returns after the user answers No. The PHYLIP importer returns false
  // here, while the .tor and .ych importers return true.
  bool resultOnNo;
  std::string question;
};

class ImportOverwrite : public testing::TestWithParam<OverwriteCase> {};

TEST_P(ImportOverwrite, NoKeepsTheExistingFileByteForByte) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string input = dir.file(GetParam().input);
  fs::copy_file(testpaths::testData(std::string("import/") + GetParam().input), input);
  // The .rdf the import would write, beside the copied input.
  const fs::path rdf = fs::path(input).replace_extension(".rdf");
  // An existing .rdf in the newer layout, which the No answer must leave untouched.
  const std::string old = "  ;1.0\r\nkeep;\r\n10;\r\n>me;1;;;;;;;\r\nA\r\n";
  testpaths::writeFile(rdf, old);

  // The scripted answer applies to the overwrite question asked during the next import.
  s.dialogs.answer(DialogAnswer::No);
  EXPECT_EQ(GetParam().import(input), GetParam().resultOnNo);
  // Exactly one question is asked, and its wording depends on the input format.
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{GetParam().question});
  EXPECT_EQ(testpaths::readFile(rdf), old);
  // Only the input and the old .rdf are present, so a No answer leaves no temporary file.
  EXPECT_EQ(FilesIn(dir.path()).size(), 2u);

  // A second import on the same files, this time answered Yes.
  s.dialogs.answer(DialogAnswer::Yes);
  EXPECT_TRUE(GetParam().import(input));
  EXPECT_NE(testpaths::readFile(rdf), old);
  EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Question, ImportOverwrite,
    testing::Values(OverwriteCase{"Phylip", "continued.phy", Phylip, false, OverwriteAny},
                    OverwriteCase{"Tor", "sites.tor", ImportTorFile, true, OverwriteAny},
                    OverwriteCase{"Ych", "thresholds.ych", ImportYchFile, true, OverwriteYch}),
    [](const testing::TestParamInfo<OverwriteCase>& info) { return info.param.name; });

TEST(ImportOverwrite, AFailedImportAfterYesKeepsTheExistingFile) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // T2 gives one repeat value for the two loci named in the header, so the import fails after the
  // overwrite question is answered Yes.
  testpaths::writeFile(dir.path() / "bad.ych", "a,b\r\n10,10\r\n\r\nT1;\r\n1,2\r\n1\r\nT2;\r\n1\r\n1\r\n");
  const std::string old = "old contents";
  testpaths::writeFile(dir.path() / "bad.rdf", old);
  s.dialogs.answer(DialogAnswer::Yes);
  EXPECT_FALSE(ImportYchFile(dir.file("bad.ych")));
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{
                "The number of loci entered at taxon 2 does not agree with the number of loci "
                "specified in the first line of the file. Please correct the data file and then "
                "retry."});
  // The failure comes after the Yes, yet the old .rdf keeps its bytes and no partial or temporary
  // file remains.
  EXPECT_EQ(testpaths::readFile(dir.path() / "bad.rdf"), old);
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"bad.rdf", "bad.ych"}));
}

// --- RFLP site lists ----------------------------------------------------------------------------

TEST(ImportTor, SortsTheSitesAndMarksUndeterminedSites) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string tor = dir.file("sites.tor");
  fs::copy_file(testpaths::testData("import/sites.tor"), tor);
  // sites.tor and sites.rdf are fixtures kept side by side, so the comparison is a byte comparison
  // against a reviewed output.
  ASSERT_TRUE(ImportTorFile(tor));
  EXPECT_TRUE(s.dialogs.texts().empty());
  // "?12" beside "+12" makes that site '?'; "+12a" is a site of its own.
  EXPECT_EQ(testpaths::readFile(dir.path() / "sites.rdf"),
            testpaths::readFile(testpaths::testData("import/sites.rdf")));
  const Trdf_DataSet set = ReadRdf(dir.file("sites.rdf"));
  EXPECT_EQ(set.TaxaCount(), 3);
  // Four characters, which include "+12" and the separate site "+12a" described in the comment
  // above.
  EXPECT_EQ(set.CharacterCount(), 4);
}

TEST(ImportTor, TheClosingMinusOneIsNoSite) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // Site "-1" (site 1 absent) exists; the closing "-1" of every list must not set it.
  testpaths::writeFile(dir.path() / "one.tor",
                       "A\r\n-1 +2 -1\r\n1\r\nB\r\n+2 -1\r\n1\r\nC\r\n-1\r\n1\r\n-1\r\n");
  ASSERT_TRUE(ImportTorFile(dir.file("one.tor")));
  // Character names are padded to seven characters in the header, and each character gets a weight
  // of 10.
  EXPECT_EQ(testpaths::readFile(dir.path() / "one.rdf"),
            "  ;1.0\r\n-1     ;+2     ;\r\n10;10;\r\n>A;1;;;;;;;\r\n01\r\n>B;1;;;;;;;\r\n11\r\n"
            ">C;1;;;;;;;\r\n10\r\n");
}

TEST(ImportTor, AnUndeterminedSiteCoversBothSigns) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // Label 12 appears as "+12" and "-12" (two characters); "?12" leaves both undetermined.
  testpaths::writeFile(dir.path() / "both.tor",
                       "A\r\n+12 -1\r\n1\r\nB\r\n-12 -1\r\n1\r\nC\r\n?12 -1\r\n3\r\n-1\r\n");
  ASSERT_TRUE(ImportTorFile(dir.file("both.tor")));
  EXPECT_EQ(testpaths::readFile(dir.path() / "both.rdf"),
            "  ;1.0\r\n+12    ;-12    ;\r\n10;10;\r\n>A;1;;;;;;;\r\n11\r\n>B;1;;;;;;;\r\n00\r\n"
            ">C;3;;;;;;;\r\n??\r\n");
}

TEST(ImportTor, AnEmptyListIsRefused) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // A lone "-1" closes the file before any taxon, which counts as no data rather than as one taxon
  // without sites.
  testpaths::writeFile(dir.path() / "e.tor", "-1\r\n");
  EXPECT_FALSE(ImportTorFile(dir.file("e.tor")));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{"The specified file contains no data."});
  // The refusal leaves only the input file behind.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"e.tor"});
}

// --- Y-STR tables -------------------------------------------------------------------------------

TEST(ImportYch, RecodesRepeatsIntoThresholdCharacters) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string ych = dir.file("thresholds.ych");
  fs::copy_file(testpaths::testData("import/thresholds.ych"), ych);
  ASSERT_TRUE(ImportYchFile(ych));
  // Messages come in a fixed order: the rename, the weight reset for the renamed locus, the
  // frequency reset, then one collected list of values coded as '?'.
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{
                "Warning: The first six characters of locus names must differ. Renamed: "
                "DYS389II -> DYS38I",
                "The data file contains an error concerning the weight of character number DYS38I "
                "The weight has been set to 10.",
                "Wrong frequency format of sequence 3. Frequency has been set to 1.",
                "Warning: These repeat values are not whole numbers of repeats from 0 to 98 and "
                "have been coded as missing data ('?') in the rdf file, as the value 99 is: T5 at "
                "DYS19 (12.2); T6 at DYS389I (-1); T7 at DYS19 (?)."}));
  // Locus DYS19: values 12, 13, 15, 99 (and 12.2, '?' undetermined, as -1 at DYS389I) with
  // minimum 12 and maximum 15 give aa, ab, ac: 13 is 011, 12 is 111, 15 is 000, undetermined ???.
  // DYS389I (20 to 30) and DYS389II (31 to 40) give ten and nine characters, under distinct
  // names. T7 ('?' first) and T8 (a blank first) are kept with the others.
  EXPECT_EQ(testpaths::readFile(dir.path() / "thresholds.rdf"),
            "  ;1.0\r\nDYS19aa;DYS19ab;DYS19ac;DYS389aa;DYS389ab;DYS389ac;DYS389ad;DYS389ae;"
            "DYS389af;DYS389ag;DYS389ah;DYS389ai;DYS389aj;DYS38Iaa;DYS38Iab;DYS38Iac;DYS38Iad;"
            "DYS38Iae;DYS38Iaf;DYS38Iag;DYS38Iah;DYS38Iai;\r\n"
            "5;5;5;0;0;0;0;0;0;0;0;0;0;10;10;10;10;10;10;10;10;10;\r\n"
            ">T1;1;Pheno;Geo;;;;;\r\n0110000000001111111111\r\n"
            ">T2;1;;;;;;;\r\n1110000000000011111111\r\n"
            ">T3;2;;;;;;;\r\n0000000000000111111111\r\n"
            ">T4;1;;;;;;;\r\n???0000000001011111111\r\n"
            ">T5;1;;;;;;;\r\n???0000000000111111111\r\n"
            ">T6;1;;;;;;;\r\n011??????????111111111\r\n"
            ">T7;1;;;;;;;\r\n???1111111111000000000\r\n"
            ">T8;1;;;;;;;\r\n0111111111111000000000\r\n");
}

TEST(ImportYch, TooManyLociAreRefused) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // 1001 loci with weights of 10, one more than this check accepts. The single taxon T gives just
  // one value.
  std::string names, weights;
  for (int i = 0; i < 1001; ++i) {
    names += (i ? ",L" : "L") + std::to_string(i);
    weights += i ? ",10" : "10";
  }
  testpaths::writeFile(dir.path() / "many.ych", names + "\r\n" + weights + "\r\n\r\nT;\r\n1\r\n1\r\n");
  // The loci limit is checked before the values are counted, so the message is about loci rather
  // than about T's short value line.
  EXPECT_FALSE(ImportYchFile(dir.file("many.ych")));
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{"The specified file contains more loci than applicable with "
                                     "this version of Tarvane. Please contact Movrel for help."});
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"many.ych"});
}

// --- Real data sets ------------------------------------------------------------------------------

struct RealCase {
  const char* file;
  Import import;
  int taxa;
  // The character count read back must fall between minVariable and this figure, since the import
  // keeps only varying columns.
  int sites;         // columns of the source
  int minVariable;   // columns varying in A, C, G, T alone (reference figure)
  // When true, the output is written as .ami and read back with the amino-acid state sets.
  bool aminoAcids;
};

class ImportRealData : public testing::TestWithParam<RealCase> {};

TEST_P(ImportRealData, ImportsAndReadsBack) {
  const std::string rel = std::string("mj/") + GetParam().file;
  // SKIP_WITHOUT_SHARED_DATA ends the test early when this shared file is missing.
  SKIP_WITHOUT_SHARED_DATA(rel);
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string input = dir.file(GetParam().file);
  fs::copy_file(testpaths::sharedData(rel), input);
  ASSERT_TRUE(GetParam().import(input));
  // Real data sets must import without any message or question.
  EXPECT_TRUE(s.dialogs.texts().empty());

  // Amino acids are written as .ami, which every window reads with the amino-acid states.
  const std::string rdf =
      fs::path(input).replace_extension(GetParam().aminoAcids ? ".ami" : ".rdf").string();
  const Trdf_DataSet set =
      GetParam().aminoAcids
          ? ReadRdf(rdf, rdf_states::AminoAcidAllowed, rdf_states::AminoAcidAmbiguous)
          : ReadRdf(rdf);
  EXPECT_EQ(set.TaxaCount(), GetParam().taxa);
  EXPECT_GE(set.CharacterCount(), GetParam().minVariable);
  EXPECT_LE(set.CharacterCount(), GetParam().sites);
  // Every kept column varies.
  for (int c = 1; c <= set.CharacterCount(); ++c) {
    const std::string column = Column(set, c);
    // The column must hold at least two different states, otherwise it should not have been kept.
    // Comparing against the first taxon's state detects this.
    EXPECT_NE(column.find_first_not_of(column[0]), std::string::npos) << "column " << c;
  }
}

// Each data set runs with its own importer. toy_binary_4x9 runs with PhylipBinary, which recodes
// its columns to 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Shared, ImportRealData,
    testing::Values(RealCase{"woodmouse_cytb.phy", Phylip, 15, 965, 56, false},
                    RealCase{"woodmouse_cytb.nex", Nexus, 15, 965, 56, false},
                    RealCase{"dolphin_dloop.phy", Phylip, 126, 402, 41, false},
                    RealCase{"dolphin_dloop.nex", Nexus, 126, 402, 41, false},
                    RealCase{"h1n1_na_usa.phy", Phylip, 36, 1434, 88, false},
                    RealCase{"ovomucoid_aa.phy", Phylip, 89, 88, 86, true},
                    RealCase{"ovomucoid_aa.nex", Nexus, 89, 88, 86, true},
                    RealCase{"ringe_ie_binary.phy", Phylip, 24, 3015, 3007, false},
                    RealCase{"toy_binary_4x9.phy", PhylipBinary, 4, 9, 1, false},
                    RealCase{"toy_dna_6x12.phy", Phylip, 6, 12, 12, false}),
    [](const testing::TestParamInfo<RealCase>& info) {
      std::string name = info.param.file;
      // Dots in the file name become underscores, because a gtest instance name may contain only
      // letters, digits and underscores.
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// The windows read what the import tells them: amino-acid alignments with the amino-acid states.
TEST(ImportRealData, AminoAcidAlignmentsAreKnownAsSuch) {
  const std::pair<const char*, bool> cases[] = {
      {"ovomucoid_aa.phy", true},    {"ovomucoid_aa.nex", true},   {"woodmouse_cytb.phy", false},
      {"dolphin_dloop.nex", false},  {"h1n1_na_usa.phy", false},   {"ringe_ie_binary.phy", false},
      {"danes_ystr.ych", false}};
  // The Y-STR table is included too: ImportDataFile must report it as not amino acids and give it
  // the .rdf extension.
  for (const auto& [file, amino] : cases) {
    const std::string rel = std::string("mj/") + file;
    SKIP_WITHOUT_SHARED_DATA(rel);
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    fs::copy_file(testpaths::sharedData(rel), dir.path() / file);
    // ImportDataFile chooses the importer itself and returns the name of the written file together
    // with the kind of states it holds.
    const std::optional<TImportedFile> imported = ImportDataFile(dir.file(file), false);
    ASSERT_TRUE(imported) << file;
    EXPECT_EQ(imported->AminoAcids, amino) << file;
    // Written under the extension that opens again as what it holds.
    EXPECT_EQ(imported->RdfName,
              fs::path(dir.file(file)).replace_extension(amino ? ".ami" : ".rdf").string());
  }
}

TEST(ImportDataFile, TellsAminoAcidsFromResidueLettersAndReadsOtherFilesAsTheyAre) {
  struct Case {
    const char* name;
    const char* text;
    bool amino;
  };
  // R and N in dna.phy, and '-' and '?' in gaps.phy, do not make an alignment count as protein.
  // Letters that are not nucleotide codes, such as M, K, L, V or q, do.
  const Case cases[] = {
      {"dna.phy", "3 4\nA  ACGT\nB  ACGA\nC  RCGN\n", false},
      {"gaps.phy", "3 4\nA  AC-T\nB  ?CGA\nC  ACGT\n", false},
      {"prot.phy", "3 4\nA  MKLV\nB  MKLI\nC  MRLV\n", true},
      {"lower.phy", "3 4\nA  acgt\nB  acgq\nC  acga\n", true},  // q: glutamine
      {"prot.nex",
       "#NEXUS\nbegin data;\ndimensions ntax=3 nchar=4;\nmatrix\nA MKLV\nB MKLI\nC EKLV\n;\nend;\n",
       true},
      {"dna.nex",
       "#NEXUS\nbegin data;\ndimensions ntax=3 nchar=4;\nmatrix\nA ACGT\nB ACGA\nC TCGA\n;\nend;\n",
       false},
  };
  for (const Case& c : cases) {
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    testpaths::writeFile(dir.file(c.name), c.text);
    const std::optional<TImportedFile> imported = ImportDataFile(dir.file(c.name), false);
    ASSERT_TRUE(imported) << c.name;
    EXPECT_EQ(imported->AminoAcids, c.amino) << c.name;
    // Each import writes its output under the name it reports.
    EXPECT_TRUE(fs::exists(imported->RdfName)) << c.name;
  }
  // Files of the rdf layout are read as they are: nothing imported, nothing written.
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  // Files with these extensions, the upper-case .RMF included, are returned as they are. Their
  // contents "x\n" are never parsed here.
  for (const char* name : {"plain.rdf", "protein.ami", "reduced.RMF", "notes.txt"}) {
    testpaths::writeFile(dir.file(name), "x\n");
    const std::optional<TImportedFile> file = ImportDataFile(dir.file(name), false);
    ASSERT_TRUE(file) << name;
    // The returned name is the input itself, and such files are always marked as not amino acids.
    EXPECT_EQ(file->RdfName, dir.file(name));
    EXPECT_FALSE(file->AminoAcids);
  }
  // No file beyond the four inputs is written.
  EXPECT_EQ(FilesIn(dir.path()),
            (std::vector<std::string>{"notes.txt", "plain.rdf", "protein.ami", "reduced.RMF"}));
  // A failed import gives nothing.
  testpaths::writeFile(dir.file("empty.phy"), "");
  // An empty PHYLIP file is refused, so the optional is empty and converts to false.
  EXPECT_FALSE(ImportDataFile(dir.file("empty.phy"), false));
}

TEST(ImportRealData, SameColumnsFromPhylipAndNexus) {
  for (const char* set : {"woodmouse_cytb", "dolphin_dloop", "ovomucoid_aa"}) {
    SCOPED_TRACE(set);
    // GTEST_SKIP returns from the whole test body, so a missing .nex also skips every set after it
    // in the loop.
    if (!fs::exists(testpaths::sharedData(std::string("mj/") + set + ".nex"))) GTEST_SKIP();
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    for (const char* ext : {".phy", ".nex"})
      fs::copy_file(testpaths::sharedData(std::string("mj/") + set + ext),
                    dir.path() / (std::string(set) + ext));
    bool amino = false;
    // The PHYLIP import reports through `amino` whether it wrote amino acids, and
    // ImportedExtension turns that into the extension of the file it wrote.
    ASSERT_TRUE(ImportPhylipFile(dir.file(std::string(set) + ".phy"), false, &amino));
    const fs::path written = dir.path() / (std::string(set) + "." + ImportedExtension(false, amino));
    const std::string fromPhylip = testpaths::readFile(written);
    // The NEXUS import writes to the same file name, so it asks whether to overwrite. Answering
    // Yes lets it replace the PHYLIP output, which is then compared byte for byte.
    s.dialogs.answer(DialogAnswer::Yes);
    ASSERT_TRUE(ImportNexusFile(dir.file(std::string(set) + ".nex"), false));
    EXPECT_EQ(testpaths::readFile(written), fromPhylip);
  }
}

namespace {
// The states of one taxon over the characters whose names begin with `prefix`.
std::string LocusStates(const Trdf_DataSet& set, const std::string& taxon, const std::string& prefix) {
  std::string states;
  for (const Trdf_Sequence& t : set.Taxa)
    if (t.Name == taxon)
      for (int c = 1; c <= set.CharacterCount(); ++c)
        if (set.Character(c).Name.rfind(prefix, 0) == 0 && set.Character(c).Name.size() == prefix.size() + 2)
          states += t.States[static_cast<std::size_t>(c - 1)];
  return states;
}
}  // namespace

// The .rdf file each shared data set imports to, as a 64-bit FNV-1a digest of its bytes, taken
// before the imports learnt to refuse and name what they once dropped or changed without a word:
// none of the real data sets changes by it, and a later change to what they import to shows here.
TEST(ImportRealData, RdfFilesStayAsTheyWere) {
  struct Case {
    const char* file;
    bool binary;
    // The expected digest of the written file's bytes. Where the binary and non-binary rows of a
    // data set share a digest, the two modes write identical files.
    uint64_t digest;
  };
  const Case cases[] = {
      {"danes_ystr.ych", false, 0xa3911d0b01504148ULL},
      {"dolphin_dloop.nex", false, 0x0c783e7446a5c58eULL},
      {"dolphin_dloop.nex", true, 0xbfb82e0b5c24ed36ULL},
      {"dolphin_dloop.phy", false, 0x0c783e7446a5c58eULL},
      {"dolphin_dloop.phy", true, 0xbfb82e0b5c24ed36ULL},
      {"h1n1_na_usa.phy", false, 0x2768cd84c749fb5fULL},
      {"h1n1_na_usa.phy", true, 0x9cebcdf9f9e879a0ULL},
      {"ovomucoid_aa.nex", false, 0xee173e369f22a3dfULL},
      {"ovomucoid_aa.nex", true, 0x8ad8ff41080a471eULL},
      {"ovomucoid_aa.phy", false, 0xee173e369f22a3dfULL},
      {"ovomucoid_aa.phy", true, 0x8ad8ff41080a471eULL},
      {"peru_ystr.ych", false, 0xa2586e897ea648d9ULL},
      {"ringe_ie_binary.phy", false, 0x188c426bd8b659f0ULL},
      {"ringe_ie_binary.phy", true, 0x11d5580ff01d73fcULL},
      {"toy_binary_4x9.phy", false, 0x860501f07dd39528ULL},
      {"toy_binary_4x9.phy", true, 0x860501f07dd39528ULL},
      {"toy_dna_6x12.phy", false, 0xaa8c7a1851603e01ULL},
      {"toy_dna_6x12.phy", true, 0xe54305008703e550ULL},
      {"woodmouse_cytb.nex", false, 0x52aa3e17a4cfac6aULL},
      {"woodmouse_cytb.nex", true, 0xeb9f2f8a7fa04d7fULL},
      {"woodmouse_cytb.phy", false, 0x52aa3e17a4cfac6aULL},
      {"woodmouse_cytb.phy", true, 0xeb9f2f8a7fa04d7fULL},
  };
  const auto fnv = [](const std::string& bytes) {
    // The 64-bit FNV-1a offset basis and prime. Each byte is XORed in before the multiply, which
    // is the 1a order, and the multiplication wraps modulo 2^64.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.binary ? " binary" : ""));
    const std::string rel = std::string("mj/") + c.file;
    // GTEST_SKIP returns from the test body, so the first missing file also skips every later
    // case.
    if (!fs::exists(testpaths::sharedData(rel))) GTEST_SKIP() << "no shared data";
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string input = CopyShared(dir, rel);
    // ImportDataFile is used so that each case, .ych included, goes through the same path, with
    // the binary flag taken from the case.
    const std::optional<TImportedFile> imported = ImportDataFile(input, c.binary);
    ASSERT_TRUE(imported);
    EXPECT_EQ(fnv(testpaths::readFile(imported->RdfName)), c.digest);
    // The import must not alter its input file.
    EXPECT_EQ(testpaths::readFile(input), testpaths::readFile(testpaths::sharedData(rel)));
  }
}

TEST(ImportRealData, YStrTablesKeepTheirLociApart) {
  struct Case {
    const char* file;
    int taxa;
    std::vector<std::string> renames;
    std::vector<std::string> more;  // further messages
  };
  // Each table is expected to produce exactly one rename message, listing its renames joined by ";
  // ", followed by any further messages in `more`.
  for (const Case& c :
       {Case{"danes_ystr.ych", 136, {"DYS389II -> DYS38I"}, {}},
        Case{"peru_ystr.ych", 76, {"DYS385b -> DYS38b", "DYS389II -> DYS38I"},
             {"Warning: These repeat values are not whole numbers of repeats from 0 to 98 and have "
              "been coded as missing data ('?') in the rdf file, as the value 99 is: PIU02 at "
              "DYS392 (12.2); PIU12 at DYS392 (12.2)."}}}) {
    SCOPED_TRACE(c.file);
    const std::string rel = std::string("mj/") + c.file;
    if (!fs::exists(testpaths::sharedData(rel))) GTEST_SKIP() << "no shared data";
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string input = CopyShared(dir, rel);
    ASSERT_TRUE(ImportYchFile(input));
    std::string renamed = "Warning: The first six characters of locus names must differ. Renamed:";
    for (std::size_t i = 0; i < c.renames.size(); ++i)
      renamed += (i == 0 ? " " : "; ") + c.renames[i];
    std::vector<std::string> messages{renamed};
    messages.insert(messages.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(s.dialogs.messages(), messages);

    // Names are checked for duplicates by the reader: DYS389I and DYS389II stay distinct.
    const Trdf_DataSet set = ReadRdf(fs::path(input).replace_extension(".rdf").string());
    EXPECT_EQ(set.TaxaCount(), c.taxa);
    // Taxon 1 has characters under both prefixes, so DYS389I and the renamed DYS389II remain
    // separate loci after import.
    EXPECT_FALSE(LocusStates(set, set.Taxon(1).Name, "DYS389").empty());
    EXPECT_FALSE(LocusStates(set, set.Taxon(1).Name, "DYS38I").empty());
  }
}

TEST(ImportRealData, PeruMicrovariantAndMissingValueAreUndetermined) {
  SKIP_WITHOUT_SHARED_DATA("mj/peru_ystr.ych");
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string input = dir.file("peru_ystr.ych");
  fs::copy_file(testpaths::sharedData("mj/peru_ystr.ych"), input);
  ASSERT_TRUE(ImportYchFile(input));
  // The .rdf is written beside the copied input, under the input's base name.
  const Trdf_DataSet set = ReadRdf(dir.file("peru_ystr.rdf"));
  // PIU02 has "12.2" at DYS392; the reader stores '?' as 'N'. Its DYS391 value 10 is determined.
  const std::string dys392 = LocusStates(set, "PIU02", "DYS392");
  ASSERT_FALSE(dys392.empty());
  // Every DYS392 character of PIU02 is undetermined, because "12.2" is not a whole number of
  // repeats.
  EXPECT_EQ(dys392, std::string(dys392.size(), 'N'));
  EXPECT_EQ(LocusStates(set, "PIU02", "DYS391").find('N'), std::string::npos);
  // One taxon has 99 at DYS391.
  int undetermined = 0;
  for (const Trdf_Sequence& t : set.Taxa) {
    const std::string dys391 = LocusStates(set, t.Name, "DYS391");
    // A taxon with no DYS391 characters is not counted, since its string is empty.
    if (!dys391.empty() && dys391 == std::string(dys391.size(), 'N')) ++undetermined;
  }
  EXPECT_EQ(undetermined, 1);
}
