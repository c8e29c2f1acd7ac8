// Odd but real data files that the imports and readers once took in part, or changed, without a
// word: each now keeps its data and says what it did, or is refused with nothing written. In every
// case the input file stays byte for byte as it was.
#include "umwandl.h"

#include "RDF_DataSet_Definition.h"
#include "RdfMessages.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "UHelp.h"
#include "YchFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using testpaths::Lines;

enum class Road {
  Window,  // the import, then the .rdf read as the median-joining window reads a data file
  Checked, // an .rdf read with the names checked (reduced median, star contraction)
  Editor,  // the STR editor's reading of a .ych file
};

struct LossCase {
  const char* name;
  const char* file;
  std::string text;
  Road road;
  bool accepted;
  std::string message;  // one of the messages shown, word for word; empty: none is shown
  std::string rdf;      // the .rdf written, when given
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class ImportLoss : public testing::TestWithParam<LossCase> {};

TEST_P(ImportLoss, KeepsAndSaysOrRefusesAndWritesNothing) {
  const LossCase& c = GetParam();
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const fs::path file = dir.path() / c.file;
  testpaths::writeFile(file, c.text);
  const fs::path rdf = fs::path(file).replace_extension(".rdf");
  const bool imported = fs::path(c.file).extension() != ".rdf";

  bool accepted = false;
  if (c.road == Road::Editor) {
    TDataSet data;
    accepted = ReadYchFile(file.string(), data);
  } else {
    accepted = !imported || ImportDataFile(file.string(), false).has_value();
    if (imported) {
      EXPECT_EQ(fs::exists(rdf), accepted) << "an .rdf is written exactly when the import goes on";
      if (accepted && !c.rdf.empty()) EXPECT_EQ(testpaths::readFile(rdf), c.rdf);
    }
    if (accepted) {
      TDataSetReading how;
      how.Allowed = rdf_states::NucleotideAllowed;
      how.Ambiguous = rdf_states::NucleotideAmbiguous;
      how.Tag = "MJ";
      how.CheckNames = c.road == Road::Checked;
      Trdf_DataSet data;
      accepted = ReadDataSet(data, rdf.string(), how);
    }
  }
  EXPECT_EQ(accepted, c.accepted);
  const std::vector<std::string> messages = s.dialogs.messages();
  if (c.message.empty())
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
  else
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end())
        << testing::PrintToString(messages);
  EXPECT_EQ(testpaths::readFile(file), c.text);
}

std::string Fixture(const char* rel) { return testpaths::readFile(testpaths::testData(rel)); }

// Y-STR tables of two loci, a and b, and three taxa.
std::string Ych(const char* r1, const char* r2, const char* r3, const char* n3 = "T3") {
  return "a,b\r\n10,10\r\n\r\nT1;\r\n" + std::string(r1) + "\r\n1\r\nT2;\r\n" + r2 + "\r\n1\r\n" + n3 +
         ";\r\n" + r3 + "\r\n1\r\n";
}
const std::string kMissing =
    "Warning: These repeat values are not whole numbers of repeats from 0 to 98 and have been coded "
    "as missing data ('?') in the rdf file, as the value 99 is: ";
const std::string kUndetermined =
    "Warning: These repeat values are not whole numbers of repeats and are read as 99 "
    "(undetermined); saving the file writes 99 in their place: ";
const std::string kSameSix =
    "Error concerning the sequence names: Sequence number 1 and 3 have the same name within the "
    "first six characters. The first six signs must be unique. Cut to six characters, ";
const std::string kNexusHead =
    Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "MATRIX"});
const std::string kTorTail = Lines({"B", "+2 -1", "1", "C", "+3 -1", "1"});
const std::string kLeftOut =
    "Warning: Only the first matrix of the NEXUS file has been imported. Left out: ";
// The rdf file of the matrix A ACGT, B ACTT, C GCTT: columns 1 and 3 vary.
const std::string kFirstMatrixRdf =
    Lines({"       13", "         ", "         ", "         ", "         ", "         ",
           "     A AG  1", "     B AT  1", "     C GT  1", "", "1010"});

// Many taxa of one name: one message, the list capped.
std::string ManySameNames() {
  std::string text = Lines({"  ;1.0", "a;b;", "10;10;"});
  for (int i = 0; i < 14; ++i) text += Lines({">T;1;;;;;;;", i % 2 ? "AC" : "CA"});
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportLoss,
    testing::Values(
        // 1. Y-STR repeat values: every taxon is kept; what is not a whole number of repeats is
        // missing data, named by taxon and locus.
        LossCase{"YchQuestionMarkKeepsTheTaxon", "q.ych", Ych("12,20", "?,21", "14,22"), Road::Window,
                 true, kMissing + "T2 at a (?).",
                 Lines({"  ;1.0", "aaa;aab;baa;bab;", "10;10;10;10;", ">T1;1;;;;;;;", "1111",
                        ">T2;1;;;;;;;", "??01", ">T3;1;;;;;;;", "0000"})},
        LossCase{"YchNoDigitFirstKeepsTheTaxon", "b.ych", Ych(" 12,20", ",21", "14,22"), Road::Window,
                 true, kMissing + "T2 at a (empty).",
                 Lines({"  ;1.0", "aaa;aab;baa;bab;", "10;10;10;10;", ">T1;1;;;;;;;", "1111",
                        ">T2;1;;;;;;;", "??01", ">T3;1;;;;;;;", "0000"})},
        LossCase{"YchMicrovariantIsMissing", "m.ych", Ych("12,20", "12.2,21", "14,22.1"),
                 Road::Window, true, kMissing + "T2 at a (12.2); T3 at b (22.1)."},
        LossCase{"YchTypingErrorFirstIsRefused", "x.ych", Ych("12,20", "x13,21", "14,22"),
                 Road::Window, false,
                 "The repeat value \"x13\" of taxon T2 (line 8) at locus a is not a number. Please "
                 "correct the data file and then try again."},
        LossCase{"StrEditorNamesTheValuesItReadsAs99", "e.ych", Ych("12,20", "?,21", "12.2,22"),
                 Road::Editor, true, kUndetermined + "T2 at a (?); T3 at a (12.2)."},
        // 2. A header announcing fewer taxa or characters than the data hold.
        LossCase{"PhylipMoreTaxaThanAnnounced", "t.phy",
                 Lines({"4 4", "A  ACGT", "B  ACGA", "C  ACTT", "D  GCTT", "E  TTTT"}), Road::Window,
                 false,
                 "Error concerning the number of sequences. The file holds 5 sequences, but the "
                 "first line specifies 4. No data file has been written."},
        LossCase{"PhylipMoreCharactersThanAnnounced", "c.phy",
                 Lines({"3 4", "A  ACGTA", "B  ACGAA", "C  ACTTA"}), Road::Window, false,
                 "Sequence number 1 (A) holds 5 characters, but the first line specifies 4. No data "
                 "file has been written."},
        LossCase{"NexusMoreTaxaThanAnnounced", "t.nex",
                 kNexusHead + Lines({"A ACGT", "B ACGA", "C ACTT", "D GCTT", ";", "END;"}),
                 Road::Window, false,
                 "Error concerning the number of sequences. The file holds 4 sequences, but NTAX "
                 "specifies 3. No data file has been written."},
        LossCase{"NexusMoreCharactersThanAnnounced", "c.nex",
                 kNexusHead + Lines({"A ACGT", "B ACGAT", "C ACTT", ";", "END;"}), Road::Window, false,
                 "Sequence number 2 (B) holds 5 characters, but NCHAR specifies 4. No data file has "
                 "been written."},
        LossCase{"NexusMatrixClosedOnItsLastRowIsRead", "s.nex",
                 kNexusHead + Lines({"A ACGT", "B ACGA", "C ACTT;", "END;"}), Road::Window, true, ""},
        // 3. An RFLP file cut between two taxa.
        LossCase{"TorWithoutClosingLine", "n.tor", Lines({"A", "+1 -1", "1"}) + kTorTail,
                 Road::Window, false,
                 "The RFLP file ends after the taxon C without its closing line \"-1\", so taxa "
                 "after it may have been cut off. No data file has been written."},
        // 4. Taxa of one name.
        LossCase{"RdfSameNamesAreNamedWhereKept", "d.rdf",
                 Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;1;;;;;;;", "AG",
                        ">T1;1;;;;;;;", "AT"}),
                 Road::Window, true,
                 "Warning: Some taxa of this file have the same name: taxa 1 and 3 (T1). All of them "
                 "are kept, and the network shows each such pair under one name."},
        LossCase{"RdfSameNamesAreNamedWhereRefused", "d.rdf",
                 Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;1;;;;;;;", "AG",
                        ">T1;1;;;;;;;", "AT"}),
                 Road::Checked, false,
                 rdf_messages::DuplicateTaxa + " Taxa 1 and 3 are both named T1."},
        LossCase{"RdfManySameNamesInOneCappedMessage", "many.rdf", ManySameNames(), Road::Window,
                 true,
                 "Warning: Some taxa of this file have the same name: taxa 1 and 2 (T); 1 and 3 (T); "
                 "1 and 4 (T); 1 and 5 (T); 1 and 6 (T); 1 and 7 (T); 1 and 8 (T); 1 and 9 (T); 1 "
                 "and 10 (T); 1 and 11 (T) and 3 more. All of them are kept, and the network shows "
                 "each such pair under one name."},
        LossCase{"YchSameNamesAreNamed", "d.ych", Ych("12,20", "13,21", "14,22", "T1"), Road::Window,
                 true,
                 "Warning: Some taxa of this file have the same name: taxa 1 and 3 (T1). All of them "
                 "are kept, and the network shows each such pair under one name."},
        LossCase{"TorSameNamesAreRefused", "d.tor",
                 Lines({"A", "+1 -1", "1", "B", "+2 -1", "1", "A", "+3 -1", "1", "-1"}),
                 Road::Window, false, kSameSix + "taxa 1 (A) and 3 (A) become A."},
        // 5. Names: cut at a character, never inside one; a NUL byte refused; names that the cut
        // to six characters makes equal are named.
        LossCase{"RdfRenameCutsAtACharacter", "u.rdf",
                 Lines({"  ;1.0", "a;b;", "10;10;", ">ABCDEFGHIJKLM\xC3\xA9Z;1;;;;;;;", "AA",
                        ">T2;1;;;;;;;", "CA", ">T3;1;;;;;;;", "GA"}),
                 Road::Window, true,
                 rdf_messages::Renamed("ABCDEFGHIJKLM\xC3\xA9Z", "ABCDEFGHIJKLM1")},
        LossCase{"TorCutsNamesAtACharacter", "u.tor",
                 Lines({"abcde\xC3\xBC", "+1 -1", "1"}) + kTorTail + "-1\r\n", Road::Window, true, "",
                 Lines({"  ;1.0", "+1     ;+2     ;+3     ;", "10;10;10;", ">abcde;1;;;;;;;", "100",
                        ">B;1;;;;;;;", "010", ">C;1;;;;;;;", "001"})},
        LossCase{"PhylipNulInANameIsRefused", "z.phy",
                 "3 4\r\nA\0B  ACGT\r\nB  ACGA\r\nC  ACTT\r\n"s, Road::Window, false,
                 "The taxon name \"A?B\" in line 2 holds a NUL byte (character code 0), which no name "
                 "may hold. No data file has been written."},
        // A NUL in a sequence once read as no state: the column passed for constant and taxa A
        // and B became one.
        LossCase{"PhylipNulInASequenceIsRefused", "n.phy", Fixture("import/nul_in_sequence.phy"),
                 Road::Window, false,
                 "The sequence of taxon A in line 2 holds a NUL byte (character code 0), which is no "
                 "character state. No data file has been written."},
        LossCase{"NexusNulInASequenceIsRefused", "n.nex",
                 kNexusHead + "A AC\0T\r\nB ACGT\r\nC ACGA\r\n;\r\nEND;\r\n"s, Road::Window, false,
                 "The sequence of taxon A in line 5 holds a NUL byte (character code 0), which is no "
                 "character state. No data file has been written."},
        LossCase{"TorNamesEqualInSixCharacters", "s.tor",
                 Lines({"Sample01", "+1 -1", "1", "B", "+2 -1", "1", "Sample02", "+3 -1", "1", "-1"}),
                 Road::Window, false, kSameSix + "taxa 1 (Sample01) and 3 (Sample02) become Sample."},
        LossCase{"NexusNamesEqualInSixCharacters", "s.nex",
                 kNexusHead + Lines({"Sample01 ACGT", "B ACGA", "Sample02 ACTT", ";", "END;"}),
                 Road::Window, false, kSameSix + "taxa 1 (Sample01) and 3 (Sample02) become Sample."},
        // 6. Further data blocks: the first matrix is imported, and each block left out is named
        // with its line and the taxa it holds that the import does not; a block named only inside
        // a comment or a quoted note is none.
        LossCase{"NexusSecondDataBlockIsLeftOutWithItsTaxa", "b.nex",
                 Fixture("import/second_data_block.nex"), Road::Window, true,
                 kLeftOut + "the BEGIN DATA block in line 11, whose taxa D and E are not in the "
                            "imported matrix.",
                 kFirstMatrixRdf},
        LossCase{"NexusSecondCharactersBlockIsLeftOut", "c.nex",
                 kNexusHead + Lines({"A ACGT", "B ACTT", "C GCTT", ";", "END;", "Begin Characters;",
                                     "Matrix", "D TTTT", ";", "End;"}),
                 Road::Window, true,
                 kLeftOut + "the BEGIN CHARACTERS block in line 10, whose taxon D is not in the "
                            "imported matrix.",
                 kFirstMatrixRdf},
        // A matrix editor's project: a TAXA block, the sequences and the morphology of the same
        // taxa (a polymorphic state in parentheses).
        LossCase{"NexusProjectKeepsItsSequences", "p.nex",
                 Fixture("import/matrix_editor_project.nex"), Road::Window, true,
                 kLeftOut + "the BEGIN CHARACTERS block in line 22.",
                 Lines({"       358", "          ", "          ", "          ", "          ",
                        "          ", "    t1 GAT  1", "    t2 GAA  1", "    t3 CAA  1",
                        "    t4 CTA  1", "", "101010"})},
        // Rows are told apart by their width: a wrapped row is one taxon, and an interleaved
        // matrix repeats its names.
        LossCase{"NexusEveryBlockLeftOutIsNamed", "m.nex",
                 kNexusHead + Lines({"A ACGT", "B ACTT", "C GCTT", ";", "END;", "BEGIN DATA;",
                                     "DIMENSIONS NCHAR=4; FORMAT INTERLEAVE;", "MATRIX", "A AC",
                                     "B AC", "C AC", "", "A GT", "B GT", "C GT", ";", "END;",
                                     "BEGIN CHARACTERS; DIMENSIONS NCHAR=6;", "MATRIX A ACG",
                                     "TTT", "B ACGTTA C {AC}C", "GTTA 'D d' ACGTT", "T", ";",
                                     "END;"}),
                 Road::Window, true,
                 kLeftOut + "the BEGIN DATA block in line 10; the BEGIN CHARACTERS block in line "
                            "22, whose taxon 'D d' is not in the imported matrix.",
                 kFirstMatrixRdf},
        LossCase{"NexusQuotedNoteIsNoBlock", "q.nex", Fixture("import/quoted_note.nex"),
                 Road::Window, true, "",
                 Lines({"       13", "         ", "         ", "         ", "         ",
                        "         ", "    t1 AG  1", "    t2 AT  1", "    t3 GT  1", "", "1010"})},
        // A quote that nothing closes is an apostrophe: the block after it is still found.
        LossCase{"NexusUnclosedQuoteHidesNoBlock", "u.nex",
                 kNexusHead + Lines({"A ACGT", "B ACTT", "C GCTT", ";", "END;", "BEGIN TREES;",
                                     "TITLE 'first run;", "END;", "BEGIN DATA; MATRIX D TTTT;",
                                     "END;"}),
                 Road::Window, true,
                 kLeftOut + "the BEGIN DATA block in line 13, whose taxon D is not in the imported "
                            "matrix.",
                 kFirstMatrixRdf},
        LossCase{"NexusBlockInACommentIsNoBlock", "k.nex",
                 kNexusHead + Lines({"A ACGT", "B ACGA", "C ACTT", ";", "END;", "[ BEGIN DATA; was",
                                     "  here ]", "BEGIN TREES;", "END;"}),
                 Road::Window, true, ""},
        // 7. An RFLP frequency without a digit is not known and counts 1, as in an rdf file (once
        // refused at its line); one with a digit that is no whole number stays refused.
        LossCase{"TorFrequencyWithoutADigitIsOne", "f.tor",
                 Lines({"A", "+1 -1", "?", "B", "+2 -1", "x", "C", "+3 -1", "2", "-1"}), Road::Window, true, "",
                 Lines({"  ;1.0", "+1     ;+2     ;+3     ;", "10;10;10;", ">A;1;;;;;;;", "100", ">B;1;;;;;;;",
                        "010", ">C;2;;;;;;;", "001"})},
        LossCase{"TorFrequencyNotAWholeNumberIsRefused", "g.tor",
                 Lines({"A", "+1 -1", "1", "B", "+2 -1", "1.5", "C", "+3 -1", "2", "-1"}), Road::Window, false,
                 "Line 6 of the RFLP file: the frequency \"1.5\" of taxon B is no whole number of at most "
                 "2147483647. Each taxon takes three lines (name, site list, frequency), and the list ends "
                 "with a line \"-1\". No data file has been written."},
        // 8. NEXUS words that are no command: a taxon named "matrix" among the labels, and a first
        // row on the MATRIX line (once a false "does not specify the number of taxa", and a row not
        // counted).
        LossCase{"NexusTaxonNamedMatrixAmongTheLabels", "l.nex",
                 Lines({"#NEXUS", "BEGIN TAXA;", "DIMENSIONS NTAX=3;", "TAXLABELS A matrix C;", "END;",
                        "BEGIN CHARACTERS;", "DIMENSIONS NCHAR=4;", "MATRIX", "A ACGT", "matrix ACTT", "C GCTT", ";",
                        "END;"}),
                 Road::Window, true, "",
                 Lines({"       13", "         ", "         ", "         ", "         ", "         ",
                        "     A AG  1", "matrix AT  1", "     C GT  1", "", "1010"})},
        LossCase{"NexusFirstRowOnTheMatrixLine", "r.nex",
                 Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "MATRIX A ACGT", "B ACTT", "C GCTT",
                        ";", "END;"}),
                 Road::Window, true, "", kFirstMatrixRdf},
        // 9. Reasons that name the cause: a matrix announced as possibly interleaved is read when it
        // is one block, and named interleaved when it is not; a quote left open in the header is
        // named with its line.
        LossCase{"NexusInterleaveTrueInOneBlockIsRead", "i.nex",
                 Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "FORMAT INTERLEAVE=TRUE;", "MATRIX",
                        "A ACGT", "B ACTT", "C GCTT", ";", "END;"}),
                 Road::Window, true, "", kFirstMatrixRdf},
        LossCase{"NexusInterleaveTrueInBlocksIsNamedInterleaved", "j.nex",
                 Lines({"#NEXUS", "BEGIN DATA;", "DIMENSIONS NTAX=3 NCHAR=4;", "FORMAT INTERLEAVE=TRUE;", "MATRIX",
                        "A AC", "B AC", "C GC", "", "A GT", "B TT", "C TT", ";", "END;"}),
                 Road::Window, false,
                 "The given nexus-file is in interleaved format which is not supported within Tarvane. Please "
                 "choose a different file and try again."},
        LossCase{"NexusQuoteLeftOpenInTheHeader", "o.nex",
                 Lines({"#NEXUS", "BEGIN DATA;", "TITLE 'samples of 2001;", "DIMENSIONS NTAX=3 NCHAR=4;", "MATRIX",
                        "A ACGT", "B ACTT", "C GCTT", ";", "END;", "BEGIN NOTES;", "TEXT 'checked';", "END;"}),
                 Road::Window, false,
                 "The quote (') opened in line 3 of the NEXUS file is not closed in its line but only by the "
                 "quote in line 12, so that the commands between them, which should give the number of taxa "
                 "and characters and the matrix, are read as quoted text. Please close the quote and try "
                 "again. No data file has been written."},
        // 10. The N warning only where there is an N.
        LossCase{"BinaryFileWithoutNIsNotSaidToHoldN", "b.rdf",
                 Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "01", ">T2;1;;;;;;;", "1?",
                        ">T3;1;;;;;;;", "11"}),
                 Road::Window, true, rdf_messages::ContainsMissing}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST(ImportLoss, TheNWarningStaysForAnN) {
  ScriptedDialogsScope s;
  Trdf_DataSet data;
  data.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
  bool error = false;
  ASSERT_TRUE(data.ReadRdfText(Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AN",
                                      ">T2;1;;;;;;;", "A?", ">T3;1;;;;;;;", "CC"}),
                               error, true, "MJ", true));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::ContainsN});
}

TEST(ImportLoss, CutAtCharacterKeepsWholeCharacters) {
  EXPECT_EQ(CutAtCharacter("abcdef", 6), "abcdef");
  EXPECT_EQ(CutAtCharacter("abcde\xC3\xBC", 6), "abcde");       // two-byte ü
  EXPECT_EQ(CutAtCharacter("abc\xF0\x9F\x98\x80xyz", 6), "abc");  // four-byte character
  EXPECT_EQ(CutAtCharacter("ab\xE2\x82\xAC" "def", 5), "ab\xE2\x82\xAC");  // € fits
  // Bytes that are no UTF-8 (Latin-1 text) are cut where the limit says.
  EXPECT_EQ(CutAtCharacter("abcde\xB0\xB0\xB0", 6), "abcde\xB0");
}

}  // namespace
