/*
 * Tests how Trdf_DataSet reads and writes rdf data sets. Files and in-memory texts are read in
 * both the current semicolon layout and the old fixed-column layout, each under a tag naming the
 * calling method. The tests check the parsed characters, taxa, weights and frequencies, and the
 * exact messages shown. Every read runs inside a ScriptedDialogsScope, and its recorded messages
 * are collected before the scope ends. State sets are set before each read, because states are
 * judged against them. The writing tests round-trip data through a temporary directory and compare
 * the bytes and the line ends.
 */
#include "RDF_DataSet_Definition.h"

#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testpaths::readFile;
using testpaths::testData;
using testpaths::writeFile;

namespace {

// Turns a bare fixture name into a path under the rdf test-data folder, as a string that both
// ReadRdfFile and readFile accept.
std::string Fixture(const std::string& name) { return testData("rdf/" + name).string(); }

// The state sets must be set before any read, because the reader judges each state against them.
// Nucleotide sets serve every test that does not choose others.
Trdf_DataSet NucleotideSet() {
  Trdf_DataSet set;
  set.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
  return set;
}

// Reads a file with messages on; the messages shown are returned through `messages`.
Trdf_DataSet Read(const std::string& file, bool& error, std::vector<std::string>& messages,
                  std::string_view tag = "MJ", bool checkNames = true) {
  // The scope is opened before the read so that every message the reader shows is recorded in
  // s.dialogs. The messages are copied out while the scope is still alive.
  ScriptedDialogsScope s;
  Trdf_DataSet set = NucleotideSet();
  // The third argument turns messages on. The error flag is an out parameter that the reader
  // writes.
  set.ReadRdfFile(file, error, true, tag, checkNames);
  messages = s.dialogs.messages();
  return set;
}

// Reads text in memory with the given state sets and messages on.
struct TextRead {
  // The result of one in-memory read: the data set, the error flag and every message shown, so a
  // test can check all three after a single call.
  Trdf_DataSet set;
  bool error = false;
  std::vector<std::string> messages;
};
// Works like Read, but on text and with the state sets as parameters. The amino-acid and binary
// cases need this.
TextRead ReadText(const std::string& text, std::string_view tag = "MJ",
                  std::string_view allowed = rdf_states::NucleotideAllowed,
                  std::string_view ambiguous = rdf_states::NucleotideAmbiguous,
                  bool checkNames = true) {
  ScriptedDialogsScope s;
  TextRead r;
  r.set.SetStateSets(allowed, ambiguous);
  r.set.ReadRdfText(text, r.error, true, tag, checkNames);
  r.messages = s.dialogs.messages();
  return r;
}

// Ends every line with CR LF, including the last, which is the line end the writer produces. Texts
// built here can therefore be compared with written files byte for byte.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A current-layout file of three taxa over characters a, b, c with the given states lines.
std::string ThreeTaxa(const std::string& s1, const std::string& s2, const std::string& s3,
                      const std::string& first = "  ;1.0") {
  return Lines({first, "a;b;c;", "10;10;10;", ">T1;1;;;;;;;", s1, ">T2;1;;;;;;;", s2,
                ">T3;1;;;;;;;", s3});
}

// Collects taxon names in file order so that a whole list can be compared in one expectation.
std::vector<std::string> Names(const Trdf_DataSet& set) {
  std::vector<std::string> names;
  for (const Trdf_Sequence& t : set.Taxa) names.push_back(t.Name);
  return names;
}

// Messages are compared as whole strings, so any change of wording in the reader must be copied
// here exactly.
const std::string LessThanThree =
    "This file contains less than 3 different sequences. Return to Data Entry and add further "
    "sequences.";
const std::string ContainsN =
    "This file contains at least one N. The more Ns a file contains the less reliable the "
    "phylogenetic analysis will be.";

}  // namespace

// --- Current layout --------------------------------------------------------------------------

TEST(ReadRdf, ReadsCharactersWeightsAndTaxa) {
  // error starts true so that ASSERT_FALSE proves the reader clears the flag on success, not only
  // sets it on failure.
  bool error = true;
  std::vector<std::string> messages;
  const Trdf_DataSet set = Read(Fixture("basic.rdf"), error, messages);
  ASSERT_FALSE(error);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(set.DataType, ' ');
  ASSERT_EQ(set.CharacterCount(), 3);
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(set.Characters[i].Name, names[i]);
    EXPECT_EQ(set.Characters[i].EqualTo, 0);
  }
  // Character b has weight 0 and is inactive: Active follows whether the weight is nonzero.
  EXPECT_EQ(set.Characters[1].Weight, 0);
  EXPECT_EQ(set.Characters[1].Active, 0);
  EXPECT_EQ(set.Characters[2].Weight, 10);
  EXPECT_EQ(set.Characters[2].Active, 1);
  ASSERT_EQ(set.TaxaCount(), 3);
  EXPECT_EQ(Names(set), (std::vector<std::string>{"T1", "T2", "T3"}));
  // T2's header carries frequency 2 and two information fields. The fields that are not written
  // stay empty strings.
  EXPECT_EQ(set.Taxa[1].States, "ACT");
  EXPECT_EQ(set.Taxa[1].Frequency, 2);
  EXPECT_EQ(set.Taxa[1].Info[0], "Cave");
  EXPECT_EQ(set.Taxa[1].Info[1], "1998");
  EXPECT_EQ(set.Taxa[1].Info[2], "");
  // Majority states have been computed.
  EXPECT_EQ(set.Characters[0].MajorityState, 'A');
  EXPECT_EQ(set.Characters[2].MajorityState, 'T');
}

// Each twin holds the same data with LF-only or CR-only line ends. Each must parse to the same
// taxa and characters as the CR LF file. Comparing the bytes before and after shows that reading
// never rewrites the file.
TEST(ReadRdf, EveryLineEndReadsTheSameAndNoFileIsRewritten) {
  bool error = true;
  std::vector<std::string> messages;
  const Trdf_DataSet crlf = Read(Fixture("basic.rdf"), error, messages);
  ASSERT_FALSE(error);
  for (const char* twin : {"basic_lf.rdf", "basic_cr.rdf"}) {
    const std::string before = readFile(Fixture(twin));
    const Trdf_DataSet set = Read(Fixture(twin), error, messages);
    EXPECT_FALSE(error) << twin;
    EXPECT_TRUE(messages.empty()) << twin;
    EXPECT_EQ(set.Taxa, crlf.Taxa) << twin;
    EXPECT_EQ(set.Characters, crlf.Characters) << twin;
    EXPECT_EQ(readFile(Fixture(twin)), before) << twin;
  }
}

TEST(ReadRdf, StarContractionFileWithInformationAndNs) {
  bool error = true;
  std::vector<std::string> messages;
  // Read under the "SC" tag, whose file carries data type 'S'.
  const Trdf_DataSet set = Read(Fixture("star.sco"), error, messages, "SC");
  ASSERT_FALSE(error);
  EXPECT_EQ(messages, std::vector<std::string>{ContainsN});  // once, for '?' and 'N' together
  EXPECT_EQ(set.DataType, 'S');
  ASSERT_EQ(set.TaxaCount(), 4);
  EXPECT_EQ(set.Taxa[1].States, "ANGT");  // '?' is stored as 'N'
  EXPECT_EQ(set.Taxa[2].States, "ANGA");
  EXPECT_EQ(set.Taxa[3].Frequency, 12);
  // All six information fields are filled for this taxon, so none is dropped or shifted.
  EXPECT_EQ(set.Taxa[2].Info, (std::array<std::string, 6>{"south", "x", "y", "z", "u", "v"}));
  EXPECT_EQ(set.Characters[2].Active, 0);
  EXPECT_EQ(set.Characters[3].Weight, 99);
}

TEST(ReadRdf, NMessageOnlyWhenMessagesAreOn) {
  ScriptedDialogsScope s;
  Trdf_DataSet set = NucleotideSet();
  bool error = true;
  // With messages off, the read still succeeds and sets no error. The N notice is simply not
  // shown.
  EXPECT_TRUE(set.ReadRdfFile(Fixture("star.sco"), error, false, "SC", true));
  EXPECT_FALSE(error);
  EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST(ReadRdf, StatesMayBeSplitOverLinesAndCarrySemicolons) {
  bool error = true;
  std::vector<std::string> messages;
  const Trdf_DataSet set = Read(Fixture("split_states.rdf"), error, messages);
  ASSERT_FALSE(error);
  // The states of a taxon may continue on following lines and carry ';' characters, yet they join
  // into one string of CharacterCount length.
  EXPECT_EQ(set.Taxa[0].States, "ACGT");
  EXPECT_EQ(set.Taxa[1].States, "ACGA");
}

TEST(ReadRdf, AFieldWithoutItsClosingSemicolonIsReadWhole) {
  // The last field of a line may lack its ';': its last character is part of it, not the ';'.
  const TextRead r = ReadText(Lines({"  ;1.0", "a;b;cd", "10;10;77", ">T1;12", "ACG",
                                     ">T2;1;;;;;;;", "ACT", ">T3;1;info", "GCT", ">T4", "GCA"}));
  // The first message is streamed on failure, so a refused read shows why.
  ASSERT_FALSE(r.error) << (r.messages.empty() ? "" : r.messages[0]);
  ASSERT_EQ(r.set.CharacterCount(), 3);
  EXPECT_EQ(r.set.Characters[2].Name, "cd");
  EXPECT_EQ(r.set.Characters[2].Weight, 77);
  EXPECT_EQ(r.set.Taxa[0].Frequency, 12);
  EXPECT_EQ(r.set.Taxa[2].Info[0], "info");
  EXPECT_EQ(r.set.Taxa[3].Name, "T4");
  // Every information field after the first stays empty in every taxon, including the ones whose
  // header stops early.
  for (const Trdf_Sequence& t : r.set.Taxa)
    for (int k = 1; k < 6; ++k) EXPECT_EQ(t.Info[k], "");
}

// Names of up to 15 characters, the most the editor writes, are kept as written; only longer ones
// are renamed, each to 15 characters ending in a running counter.
TEST(ReadRdf, NamesOfUpTo15CharactersAreKeptAndLongerOnesRenamed) {
  // Names of 13, 14, 15, 16 and 17 characters. The first three are kept. The 16- and 17-character
  // names keep their first 14 characters and get the counter 1 and then 2, so the counter runs
  // over renamed names only.
  const TextRead r = ReadText(Lines({"  ;1.0", "a;b;", "10;10;", ">RATTUSNORVEGI;1;;;;;;;", "AA",
                                     ">MICROTUSARVALI;1;;;;;;;", "CA",
                                     ">RATTUSNORVEGICU;1;;;;;;;", "GA",
                                     ">ABCDEFGHIJKLMNOP;1;;;;;;;", "TA",
                                     ">ABCDEFGHIJKLMNOPQ;1;;;;;;;", "TC"}));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(Names(r.set),
            (std::vector<std::string>{"RATTUSNORVEGI", "MICROTUSARVALI", "RATTUSNORVEGICU",
                                      "ABCDEFGHIJKLMN1", "ABCDEFGHIJKLMN2"}));
  // Each warning is prefix + old name + middle + new name. The middle text starts with two spaces.
  const std::string prefix = "Warning: Sequence ";
  const std::string middle =
      "  has been shortened/renamed to fit into the Tarvane sequence name limit of 15 "
      "characters. New name: ";
  EXPECT_EQ(r.messages,
            (std::vector<std::string>{prefix + "ABCDEFGHIJKLMNOP" + middle + "ABCDEFGHIJKLMN1",
                                      prefix + "ABCDEFGHIJKLMNOPQ" + middle + "ABCDEFGHIJKLMN2"}));
}

// Ten renamed 16-character names. The counter reaches two digits at the tenth, so fewer characters
// of the name are kept: 14 'i' + "9" and 13 'j' + "10" are both 15 long.
TEST(ReadRdf, TheTenthRenamedNameKeepsFewerCharacters) {
  std::vector<std::string> lines = {"  ;1.0", "a;b;", "10;10;"};
  for (int i = 0; i < 10; ++i) {
    lines.push_back(">" + std::string(16, static_cast<char>('a' + i)) + ";1;;;;;;;");
    lines.push_back("AC");
  }
  const TextRead r = ReadText(Lines(lines));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.set.Taxa[8].Name, std::string(14, 'i') + "9");
  EXPECT_EQ(r.set.Taxa[9].Name, std::string(13, 'j') + "10");
}

// Each case gives a weight line and the weights and messages expected. A non-number becomes 10,
// and the message names the character by its name, "b". A weight outside 0..99 (100 or -3) becomes
// 10. Too few weights leave the rest at 10 with one warning. Surplus weights are dropped silently.
TEST(ReadRdf, WeightsObeyTheirRules) {
  struct Case {
    const char* weights;
    std::vector<int> expected;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"10;0;99;", {10, 0, 99}, {}},
      {"10;x;5;", {10, 10, 5},
       {"The data file contains an error concerning the weight of character number b The weight "
        "has been set to 10."}},
      {"10;100;5;", {10, 10, 5},
       {"Weight 100 is not permissable. Weights must range between 0 and 99."}},
      {"-3;1;5;", {10, 1, 5}, {"Weight -3 is not permissable. Weights must range between 0 and 99."}},
      {"7;", {7, 10, 10},
       {"Warning: The number of given weights does not fit to the number of characters."}},
      {"1;2;3;4;5;", {1, 2, 3}, {}},  // surplus weights are ignored
  };
  for (const Case& c : cases) {
    const TextRead r = ReadText(Lines({"  ;1.0", "a;b;c;", c.weights, ">T1;1;;;;;;;", "ACG",
                                       ">T2;1;;;;;;;", "ACT", ">T3;1;;;;;;;", "GCT"}));
    ASSERT_FALSE(r.error) << c.weights;
    std::vector<int> weights;
    for (const Trdf_Character& ch : r.set.Characters) {
      weights.push_back(ch.Weight);
      // For every case, including the repaired ones, Active equals whether the final weight is
      // nonzero.
      EXPECT_EQ(ch.Active, ch.Weight != 0);
    }
    EXPECT_EQ(weights, c.expected) << c.weights;
    EXPECT_EQ(r.messages, c.messages) << c.weights;
  }
}

TEST(ReadRdf, FrequencyFieldsReadOrAreRefusedNamingTheLine) {
  // No frequency, an empty field or a text without a digit or a sign (a frequency not known) is 1;
  // zero is a frequency (only a negative one is refused); a field not closed by ';' is read whole.
  struct Read {
    std::string text;
    std::vector<int> frequencies;
  };
  // In the first text, an empty field gives 1, " 12 " gives 12 with its spaces dropped, 0 is kept,
  // and a bare ">T5" header gives 1.
  const Read reads[] = {
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;;;;;;;;", "AC", ">T2;7;;;;;;;", "AG", ">T3; 12 ;;;;;;;",
              "AT", ">T4;0;;;;;;;", "CT", ">T5", "GT"}),
       {1, 7, 12, 0, 1}},
      {readFile(Fixture("frequency_unknown.rdf")), {1, 1, 3}},  // "?", "n/a", " 3 "
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;many;;;;;;;", "AC", ">T2;1;;;;;;;", "AG", ">T3;\t;;;;;;;", "AT"}),
       {1, 1, 1}},
      {readFile(Fixture("frequency_unclosed.rdf")), {2, 25, 1}},  // ">t1;2", ">t2;25"
      // Signs without a digit say no number either: once refused as no whole number.
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;-;;;;;;;", "AC", ">T2;n-a;;;;;;;", "AG", ">T3;+;;;;;;;", "AT",
              ">T4;--", "CT"}),
       {1, 1, 1, 1}},
  };
  // Every text here is accepted with no message at all, and the frequencies come out in taxon
  // order.
  for (const Read& c : reads) {
    const TextRead r = ReadText(c.text);
    EXPECT_FALSE(r.error) << c.text << (r.messages.empty() ? "" : r.messages[0]);
    std::vector<int> frequencies;
    for (const Trdf_Sequence& t : r.set.Taxa) frequencies.push_back(t.Frequency);
    EXPECT_EQ(frequencies, c.frequencies) << c.text;
    EXPECT_TRUE(r.messages.empty()) << c.text;
  }

  // A text with a digit that is no whole number once read as 1 without a word.
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {testpaths::readFile(Fixture("frequency_exponent.rdf")),
       "Line 6: the frequency \"2e1\" of sequence T2 is no whole number. Please correct the data "
       "file and then try again."},
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;1;;;;;;;", "AG", ">T3;1.5;;;;;;;", "AT"}),
       "Line 8: the frequency \"1.5\" of sequence T3 is no whole number. Please correct the data "
       "file and then try again."},
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;1.5", "AG", ">T3;1;;;;;;;", "AT"}),
       "Line 6: the frequency \"1.5\" of sequence T2 is no whole number. Please correct the data "
       "file and then try again."},
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;-1.5;;;;;;;", "AG", ">T3;1;;;;;;;", "AT"}),
       "Line 6: the frequency \"-1.5\" of sequence T2 is no whole number. Please correct the data "
       "file and then try again."},
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;99999999999;;;;;;;", "AC", ">T2;1;;;;;;;", "AG", ">T3;1;;;;;;;",
              "AT"}),
       "Sequence T1 has the frequency 99999999999, which is outside 0..2147483647. Please correct "
       "the data file and then try again."},
      {Lines({"  ;1.0", "a;b;", "10;10;", ">T1;1;;;;;;;", "AC", ">T2;-4", "AG", ">T3;1;;;;;;;", "AT"}),
       "Sequence T2 has the frequency -4, but a frequency cannot be negative. Please correct the data "
       "file and then try again."},
  };
  // Each refusal sets error, leaves no taxa and shows exactly one message.
  for (const Case& c : cases) {
    const TextRead refused = ReadText(c.text);
    EXPECT_TRUE(refused.error) << c.message;
    EXPECT_EQ(refused.set.TaxaCount(), 0);
    EXPECT_EQ(refused.messages, std::vector<std::string>{c.message});
  }
}

// An information field of 60 characters is cut to 50, and the nine-letter character name
// "longname1" comes back as "longname".
TEST(ReadRdf, InformationIsCutTo50) {
  const TextRead r = ReadText(Lines({"  ;1.0", "longname1;b;", "10;10;",
                                     ">T1;1;" + std::string(60, 'i') + ";;;;;;", "AC",
                                     ">T2;1;;;;;;;", "AG", ">T3;1;;;;;;;", "AT"}));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.set.Taxa[0].Info[0], std::string(50, 'i'));
  EXPECT_EQ(r.set.Characters[0].Name, "longname");
}

// A taxon with too few states refuses the whole file. The characters are cleared as well as the
// taxa, and the message gives both counts.
TEST(ReadRdf, ShortOrLongStatesLinesAreRefusedNamingTheTaxon) {
  bool error = false;
  std::vector<std::string> messages;
  const Trdf_DataSet set = Read(Fixture("short_states.rdf"), error, messages);
  EXPECT_TRUE(error);
  EXPECT_EQ(set.TaxaCount(), 0);
  EXPECT_EQ(set.CharacterCount(), 0);
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Sequence Short has 2 character states, but the data set has 3 "
                          "characters. Please correct the data file and then try again."});

  // The last taxon is checked too, and so is a taxon with too many states.
  for (const std::string& text : {ThreeTaxa("ACG", "ACT", "GC"), ThreeTaxa("ACG", "ACTT", "GCT"),
                                  ThreeTaxa("ACG", "", "GCT")}) {
    const TextRead r = ReadText(text);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.set.TaxaCount(), 0);
    ASSERT_EQ(r.messages.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks a prefix.
    EXPECT_EQ(r.messages[0].rfind("Sequence T", 0), 0u) << r.messages[0];
  }
}

TEST(ReadRdf, OtherVersionsReadNoTaxa) {
  // A version other than 1.0 reads no characters and no taxa, and is reported with the
  // fewer-than-three message.
  const TextRead r = ReadText(ThreeTaxa("ACG", "ACT", "GCT", "  ;2.0"));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.messages, std::vector<std::string>{LessThanThree});
  EXPECT_EQ(r.set.CharacterCount(), 0);
}

// The calculations need three taxa; the editor opens a data set of one or two, so that taxa can be
// added to it, but not one without any.
TEST(ReadRdf, FewerThanThreeTaxaAreAnErrorExceptInTheEditor) {
  // Each taxon takes a header line and a states line, so 2 * count lines add count taxa. A count
  // of 0 leaves only the header lines.
  const std::vector<std::string> head = {"  ;1.0", "a;b;", "10;10;"};
  const std::vector<std::string> taxa = {">T1;1;;;;;;;", "AC", ">T2;1;;;;;;;", "AG"};
  const std::string NoSequences = "This file contains no sequences.";
  for (const char* tag : {"MJ", "RM", "SC", "SIM", "Mismatch", "Editor"}) {
    for (std::size_t count = 0; count <= 2; ++count) {
      SCOPED_TRACE(std::string(tag) + ", " + std::to_string(count) + " taxa");
      std::vector<std::string> lines = head;
      lines.insert(lines.end(), taxa.begin(), taxa.begin() + static_cast<std::ptrdiff_t>(2 * count));
      const TextRead r = ReadText(Lines(lines), tag);
      const bool editor = std::string_view(tag) == "Editor";
      // Only the editor accepts one or two taxa. With none, it says there are no sequences, while
      // every other tag always gives the fewer-than-three message.
      if (editor && count > 0) {
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.set.TaxaCount(), static_cast<int>(count));
        EXPECT_EQ(r.messages, std::vector<std::string>{});
      } else {
        EXPECT_TRUE(r.error);
        EXPECT_EQ(r.set.TaxaCount(), 0);
        EXPECT_EQ(r.messages, std::vector<std::string>{editor ? NoSequences : LessThanThree});
      }
    }
  }
}

TEST(ReadRdf, DuplicateNamesFailOnlyWhenCheckedAndAreNamedEitherWay) {
  // T1 is used twice. The reported pair uses 1-based taxon numbers, so it is taxa 1 and 3.
  const std::string text = Lines({"  ;1.0", "a;a;", "10;10;", ">T1;1;;;;;;;", "AC",
                                  ">T2;1;;;;;;;", "AG", ">T1;1;;;;;;;", "AT"});
  const TextRead checked = ReadText(text);
  EXPECT_TRUE(checked.error);
  ASSERT_EQ(checked.messages.size(), 1u);
  EXPECT_EQ(checked.messages[0].rfind("The dataset contains at least two taxa", 0), 0u);
  EXPECT_NE(checked.messages[0].find("Taxa 1 and 3 are both named T1."), std::string::npos);
  // Unchecked, the median-joining reading keeps both taxa and says which share the name; the
  // readings that show no names (mismatch, simulation) and the editor, which checks on its own,
  // say nothing.
  const TextRead unchecked = ReadText(text, "MJ", rdf_states::NucleotideAllowed,
                                      rdf_states::NucleotideAmbiguous, false);
  // With checkNames false, the median-joining reading keeps all three taxa and only warns.
  EXPECT_FALSE(unchecked.error);
  EXPECT_EQ(unchecked.messages,
            std::vector<std::string>{"Warning: Some taxa of this file have the same name: taxa 1 and "
                                     "3 (T1). All of them are kept, and the network shows each such "
                                     "pair under one name."});
  for (const char* tag : {"Mismatch", "Editor"}) {
    const TextRead quiet = ReadText(text, tag, rdf_states::NucleotideAllowed,
                                    rdf_states::NucleotideAmbiguous, false);
    EXPECT_FALSE(quiet.error) << tag;
    EXPECT_TRUE(quiet.messages.empty()) << tag;
  }
}

// The message for a bad state depends on both the tag and the state sets. RM and SIM speak of
// binary files, and the editor asks for the data type. The other tags name only the sequence.
// Lower case is refused in the current layout, as is a digit in amino-acid data.
TEST(ReadRdf, BadStatesGiveTheMessageOfTheTag) {
  const std::string sequence2 =
      "Sequence number 2 contains an incorrect character. Please correct the data file and then "
      "try again.";
  struct Case {
    const char* tag;
    const char* sets;  // "nuc", "amino" or "binary"
    char state;
    std::string message;
  };
  const Case cases[] = {
      {"RM", "nuc", 'Z',
       "This appears to be a multistate rdf file. The reduced median network can only accept "
       "binary rdf files. Please apply the median-joining network method instead, or recode your "
       "file as a binary rdf file using the rdf editor."},
      {"RM", "binary", 'A',
       "This appears to be a multistate rdf file. The reduced median network can only accept "
       "binary rdf files. Please apply the median-joining network method instead, or recode your "
       "file as a binary rdf file using the rdf editor."},
      {"Editor", "nuc", 'Z',
       "This appears to be a multistate rdf file. Please choose the correct data type and try "
       "again."},
      {"SIM", "binary", 'G',
       "This appears to be a multistate rdf file. The forward simulation can only accept binary "
       "rdf files. Please recode your file as a binary rdf file using the rdf editor."},
      {"MJ", "nuc", 'Z', sequence2},
      {"SC", "nuc", 'a', sequence2},  // lower case is refused in this layout
      {"Mismatch", "nuc", 'J', sequence2},
      {"MJ", "amino", 'J', sequence2},
      {"Editor", "amino", '1',
       "This appears to be a binary rdf file. Please choose the correct data type and try again."},
      // A digit in amino-acid data is a wrong character like any other; once refused without a
      // word.
      {"MJ", "amino", '0', sequence2},
      {"SC", "amino", '1', sequence2},
  };
  for (const Case& c : cases) {
    const std::string_view sets = c.sets;
    // The bad state always sits in the middle of taxon 2, and taxon numbers count from 1, so the
    // generic message names sequence number 2.
    const std::string text = sets == "binary"
                                 ? ThreeTaxa("010", std::string{'0', c.state, '1'}, "110")
                                 : ThreeTaxa("ACG", std::string{'A', c.state, 'T'}, "GCT");
    const TextRead r = ReadText(text, c.tag,
                                sets == "amino"    ? rdf_states::AminoAcidAllowed
                                : sets == "binary" ? rdf_states::BinaryAllowed
                                                   : rdf_states::NucleotideAllowed,
                                sets == "amino"    ? rdf_states::AminoAcidAmbiguous
                                : sets == "binary" ? rdf_states::BinaryAmbiguous
                                                   : rdf_states::NucleotideAmbiguous);
    EXPECT_TRUE(r.error) << c.tag << ' ' << c.state;
    EXPECT_EQ(r.set.TaxaCount(), 0);
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.tag << ' ' << c.state;
  }
}

TEST(ReadRdf, NoMessagesUnlessAsked) {
  ScriptedDialogsScope s;
  Trdf_DataSet set = NucleotideSet();
  bool error = false;
  // With messages off, a bad state still fails the read and sets error.
  EXPECT_FALSE(set.ReadRdfText(ThreeTaxa("ACG", "AZT", "GCT"), error, false, "RM", true));
  EXPECT_TRUE(error);
  // error is already true from the read before, so these two reads are only checked for their
  // false return value. The missing-file read is then checked to leave error true.
  EXPECT_FALSE(set.ReadRdfFile(Fixture("short_states.rdf"), error, false, "MJ", true));
  EXPECT_FALSE(set.ReadRdfFile("/nonexistent/file.rdf", error, false, "MJ", true));
  EXPECT_TRUE(error);
  // None of the three failing reads showed a dialog.
  EXPECT_TRUE(s.dialogs.messages().empty());
}

TEST(ReadRdf, AMissingFileIsReported) {
  bool error = false;
  std::vector<std::string> messages;
  // A path that cannot be opened sets error, reads no taxa and gives one message naming that path.
  const Trdf_DataSet set = Read("/nonexistent/file.rdf", error, messages);
  EXPECT_TRUE(error);
  EXPECT_EQ(set.TaxaCount(), 0);
  EXPECT_EQ(messages,
            std::vector<std::string>{"The file /nonexistent/file.rdf cannot be opened."});
}

TEST(ReadRdf, ADataSetIsReplacedByTheFileRead) {
  bool error = true;
  std::vector<std::string> messages;
  // The first read leaves data type 'S' and four taxa. The second read must replace them all, not
  // add to them.
  Trdf_DataSet set = Read(Fixture("star.sco"), error, messages);
  ScriptedDialogsScope s;
  ASSERT_TRUE(set.ReadRdfFile(Fixture("basic.rdf"), error, true, "MJ", true));
  EXPECT_EQ(set.DataType, ' ');
  EXPECT_EQ(set.TaxaCount(), 3);
  EXPECT_EQ(set.CharacterCount(), 3);
}

TEST(ReadRdf, TheTaxonLimitIsChecked) {
  std::string text = Lines({"  ;1.0", "a;b;", "10;10;"});
  // The loop runs from 0 through MaxTaxa, making one taxon more than the limit. The short headers
  // ">Ti;1;" also rely on missing fields being allowed.
  for (int i = 0; i <= rdf_limits::MaxTaxa; ++i) text += ">T" + std::to_string(i) + ";1;\r\nAC\r\n";
  // Names are unchecked here so that only the limit can refuse the file.
  const TextRead r = ReadText(text, "MJ", rdf_states::NucleotideAllowed,
                              rdf_states::NucleotideAmbiguous, false);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.set.TaxaCount(), 0);
  EXPECT_EQ(r.messages, std::vector<std::string>{"The maximum number of sequences (30000) is "
                                                 "attained. Please contact Movrel for help."});
}

TEST(ReadRdf, TheCharacterLimitIsCheckedInBothLayouts) {
  const std::string limit =
      "The maximum number of characters (10000) is attained. Please contact Movrel for help.";
  std::string names, weights;
  // One character name and one weight more than MaxCharacters are built for the current layout.
  for (int i = 0; i <= rdf_limits::MaxCharacters; ++i) {
    names += "c" + std::to_string(i) + ";";
    weights += "10;";
  }
  const TextRead current = ReadText(Lines({"  ;1.0", names, weights}));
  EXPECT_TRUE(current.error);
  EXPECT_EQ(current.messages, std::vector<std::string>{limit});

  // In the old layout, the states begin after seven leading columns. A first line of 10001 letters
  // is one more than the limit in the message, and refusing it leaves no characters.
  const TextRead old = ReadText(Lines({"       " + std::string(10001, 'A')}));
  EXPECT_TRUE(old.error);
  EXPECT_EQ(old.messages, std::vector<std::string>{limit});
  EXPECT_EQ(old.set.CharacterCount(), 0);
}

// --- Old fixed-column layout --------------------------------------------------------------------

TEST(ReadOldRdf, ReadsVerticalNamesTaxaFrequenciesAndWeights) {
  bool error = true;
  std::vector<std::string> messages;
  const Trdf_DataSet set = Read(Fixture("old.rdf"), error, messages);
  ASSERT_FALSE(error) << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(set.CharacterCount(), 4);
  // Old-layout character names are six columns wide and padded with spaces.
  EXPECT_EQ(set.Characters[0].Name, "10    ");
  EXPECT_EQ(set.Characters[3].Name, "40    ");
  const int weights[] = {10, 5, 0, 10};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(set.Characters[i].Weight, weights[i]);
    // Old-layout weights set Active in the same way: nonzero means active.
    EXPECT_EQ(set.Characters[i].Active, weights[i] != 0);
  }
  // Taxon names keep their leading spaces within their six columns.
  EXPECT_EQ(Names(set), (std::vector<std::string>{"  TAX1", "  TAX2", "  TAX3"}));
  EXPECT_EQ(set.Taxa[0].States, "ACGT");  // read in upper case
  EXPECT_EQ(set.Taxa[1].States, "ACGA");
  EXPECT_EQ(set.Taxa[1].Frequency, 2);
  EXPECT_EQ(set.Taxa[2].Frequency, 1);
}

TEST(ReadOldRdf, WithoutNameColumnsTaxaAreNumbered) {
  bool error = true;
  std::vector<std::string> messages;
  // Names are unchecked here, and without name columns the taxa get generated names right-aligned
  // in six columns.
  const Trdf_DataSet set = Read(Fixture("old_noname.rdf"), error, messages, "MJ", false);
  ASSERT_FALSE(error) << (messages.empty() ? "" : messages[0]);
  ASSERT_EQ(set.CharacterCount(), 3);
  EXPECT_EQ(set.Characters[0].Name, "A     ");
  EXPECT_EQ(Names(set), (std::vector<std::string>{"    -3", "    -2", "    -1"}));
  EXPECT_EQ(set.Taxa[1].States, "ACT");
  EXPECT_EQ(set.Taxa[1].Frequency, 4);
  EXPECT_EQ(set.Characters[1].Weight, 5);
}

TEST(ReadOldRdf, ALine2WithOneClosingSemicolonMeansTheOldLayout) {
  const TextRead r = ReadText(Lines({"       AB", "       x;", "", "", "", "", "t1     AC  1",
                                     "t2     AG  1", "t3     CG  1", "", "1010"}));
  ASSERT_FALSE(r.error) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.set.Characters[0].Name, "Ax    ");
  EXPECT_EQ(r.set.Characters[1].Name, "B     ");
  EXPECT_EQ(r.set.Taxa[2].States, "CG");
  EXPECT_EQ(r.set.Taxa[2].Name, "T3    ");
}

TEST(ReadOldRdf, FrequencyAndWeightErrorsAreRepaired) {
  // "abc" is no frequency and becomes 1 with a message naming sequence number 2. "t3     CGG" ends
  // before its frequency columns and becomes 1 silently.
  const TextRead r = ReadText(Lines({"       ABC", "", "", "", "", "", "t1     ACG  1",
                                     "t2     AGGabc", "t3     CGG", "", "10x107"}));
  ASSERT_FALSE(r.error) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.set.Taxa[1].Frequency, 1);
  EXPECT_EQ(r.set.Taxa[2].Frequency, 1);  // ends early: silently 1
  // Pairs "10", "x1", "07": the middle one is refused; "x" does not shift the rest.
  EXPECT_EQ(r.set.Characters[0].Weight, 10);
  EXPECT_EQ(r.set.Characters[1].Weight, 10);
  EXPECT_EQ(r.set.Characters[2].Weight, 7);
  // The weight message names the character by its number, 2, unlike the current layout, which
  // names it by its name.
  EXPECT_EQ(r.messages,
            (std::vector<std::string>{
                "Sequence number 2 contains an error concerning the frequency. The frequency has "
                "now been set to 1.",
                "The data file contains an error concerning the weight of character number 2 The "
                "weight has now been set to 10."}));
}

TEST(ReadOldRdf, AFrequencyIsReadWhereverItStandsInItsThreeColumns) {
  // The frequency may stand anywhere in its three columns: "1  ", " 12" and " 3 " all read,
  // without a message.
  const TextRead r = ReadText(Lines({"       ABC", "", "", "", "", "", "t1     ACG1  ", "t2     AGG 12",
                                     "t3     CGG 3 ", "", "101010"}));
  ASSERT_FALSE(r.error) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.set.Taxa[0].Frequency, 1);
  EXPECT_EQ(r.set.Taxa[1].Frequency, 12);
  EXPECT_EQ(r.set.Taxa[2].Frequency, 3);
  EXPECT_TRUE(r.messages.empty());

  const TextRead negative = ReadText(Lines({"       ABC", "", "", "", "", "", "t1     ACG  1",
                                            "t2     AGG-4 ", "t3     CGG  1", "", "101010"}));
  EXPECT_TRUE(negative.error);
  // The negative frequency is refused, and the message keeps the padded six-column name "T2    ",
  // so two spaces seem to follow T2.
  EXPECT_EQ(negative.messages,
            std::vector<std::string>{"Sequence T2     has the frequency -4, but a frequency cannot be "
                                     "negative. Please correct the data file and then try again."});
}

TEST(ReadOldRdf, WeightPairsRoundHalfToEven) {
  // Five characters; a weight line of 9 characters has 4.5 -> 4 pairs, so the ninth is dropped
  // and the fifth character keeps 10. With 7 characters (3.5 -> 4 pairs) the single last one counts.
  struct Case { const char* weights; std::vector<int> expected; };
  // "010203049" has nine digits, which make 4.5 pairs, rounded to 4: 01, 02, 03, 04 give 1, 2, 3,
  // 4, and the fifth character stays 10. "0102039" makes 3.5 pairs, rounded to 4, so the lone "9"
  // weights the fourth character.
  const Case cases[] = {
      {"010203049", {1, 2, 3, 4, 10}},
      {"0102039", {1, 2, 3, 9, 10}},
      {"01020", {1, 2, 10, 10, 10}},  // 2.5 -> 2 pairs
  };
  for (const Case& c : cases) {
    const TextRead r = ReadText(Lines({"       ABCDE", "", "", "", "", "", "t1     ACGTA  1",
                                       "t2     AGGTA  1", "t3     CGGTA  1", "", c.weights}));
    ASSERT_FALSE(r.error) << c.weights;
    std::vector<int> weights;
    for (const Trdf_Character& ch : r.set.Characters) weights.push_back(ch.Weight);
    EXPECT_EQ(weights, c.expected) << c.weights;
  }
}

TEST(ReadOldRdf, BadStatesAndShortLines) {
  // The old-layout wording differs from the current layout: the RM message ends at "binary rdf
  // file." and the generic one speaks of a "sign".
  const std::string multistate =
      "This appears to be a multistate rdf file. The reduced median network can only accept "
      "binary rdf files. Please apply the median-joining network method instead, or recode your "
      "file as a binary rdf file.";
  const std::string sign =
      "Sequence number 2 contains an incorrect sign. Please correct the data file and then try "
      "again.";
  // 'J' in taxon 2 is valid amino-acid code, yet the amino case with MJ is still refused.
  const std::string file = Lines({"       ABC", "", "", "", "", "", "t1     ACG  1",
                                  "t2     AJG  1", "t3     CGG  1", "", "101010"});
  // Only the reduced-median reading speaks of the reduced median network; the windows that take
  // any states name no method, the others their own.
  struct Case {
    const char* tag;
    bool amino;
    std::string message;
  };
  const Case cases[] = {
      {"RM", false, multistate},
      {"MJ", false, sign},
      {"SC", false, sign},
      {"Mismatch", false, sign},
      {"MJ", true, sign},
      {"SIM", false,
       "This appears to be a multistate rdf file. The forward simulation can only accept binary "
       "rdf files. Please recode your file as a binary rdf file using the rdf editor."},
      {"Editor", false,
       "This appears to be a multistate rdf file. Please choose the correct data type and try "
       "again."},
  };
  for (const Case& c : cases) {
    const TextRead r =
        ReadText(file, c.tag, c.amino ? rdf_states::AminoAcidAllowed : rdf_states::NucleotideAllowed,
                 c.amino ? rdf_states::AminoAcidAmbiguous : rdf_states::NucleotideAmbiguous);
    EXPECT_TRUE(r.error) << c.tag;
    EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.tag << ' ' << c.amino;
  }

  // A states part shorter than the characters refuses the file, and the message names the padded
  // taxon name.
  const TextRead shortLine = ReadText(Lines({"       ABC", "", "", "", "", "", "t1     ACG  1",
                                             "t2     AC", "t3     CGG  1", "", "101010"}));
  EXPECT_TRUE(shortLine.error);
  ASSERT_EQ(shortLine.messages.size(), 1u);
  EXPECT_EQ(shortLine.messages[0].rfind("Sequence T2     has 2 character states", 0), 0u)
      << shortLine.messages[0];
}

TEST(ReadOldRdf, QuestionMarksBecomeN) {
  // In nucleotide data '?' is stored as 'N', and the presence of an N gives one notice.
  const TextRead r = ReadText(Lines({"       ABC", "", "", "", "", "", "t1     A?G  1",
                                     "t2     ANG  1", "t3     CGG  1", "", "101010"}));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.set.Taxa[0].States, "ANG");
  EXPECT_EQ(r.messages, std::vector<std::string>{ContainsN});
}

TEST(ReadOldRdf, AminoAcidsKeepNAndReadQuestionMarksAsX) {
  // Asparagine (N) is no missing state in protein data, so there is no word about Ns either.
  const std::string file = Lines({"       ABCD", "", "", "", "", "", "t1     N?EL  1",
                                  "t2     NKE?  1", "t3     QKFL  1", "", "10101010"});
  for (const char* tag : {"MJ", "SC"}) {
    const TextRead r =
        ReadText(file, tag, rdf_states::AminoAcidAllowed, rdf_states::AminoAcidAmbiguous);
    ASSERT_FALSE(r.error) << tag;
    EXPECT_TRUE(r.messages.empty()) << tag;
    EXPECT_EQ(r.set.Taxa[0].States, "NXEL") << tag;
    EXPECT_EQ(r.set.Taxa[1].States, "NKEX") << tag;
  }
  // The current layout reads them the same way.
  const TextRead current = ReadText(ThreeTaxa("N?E", "NKE", "QKF"), "MJ",
                                    rdf_states::AminoAcidAllowed, rdf_states::AminoAcidAmbiguous);
  ASSERT_FALSE(current.error);
  EXPECT_TRUE(current.messages.empty());
  EXPECT_EQ(current.set.Taxa[0].States, "NXE");
}

TEST(ReadOldRdf, AFileWithoutCharactersIsRefused) {
  // An empty text, and a text whose name line has only the leading columns, are both refused as
  // having no characters.
  for (const std::string& text : {std::string(), Lines({"       ", "", "", "", "", "", "t1", "t2",
                                                        "t3", "", ""})}) {
    const TextRead r = ReadText(text);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.messages, std::vector<std::string>{"The data file contains no characters."});
  }
}

// --- Writing -----------------------------------------------------------------------------------

TEST(WriteRdf, WriteReadWriteIsByteIdenticalWithCrLf) {
  // Holds the two files written in each round.
  testpaths::TempDir dir;
  // old_one_character.rdf: written back with its one character, line 2 is a single "name;",
  // which alone would mean the old layout.
  for (const char* fixture :
       {"basic.rdf", "star.sco", "binary.rmf", "old.rdf", "old_one_character.rdf"}) {
    bool error = true;
    std::vector<std::string> messages;
    // Every fixture, including binary.rmf and both old-layout files, is read under "SC" with names
    // unchecked. The old ones are written back in the current layout.
    const Trdf_DataSet first = Read(Fixture(fixture), error, messages, "SC", false);
    ASSERT_FALSE(error) << fixture;
    ScriptedDialogsScope s;
    const std::string a = dir.file("a.rdf"), b = dir.file("b.rdf");
    // Both flags are on, so the inactive characters and taxa are written too and a full round trip
    // is possible.
    ASSERT_TRUE(first.WriteRdfFile(a, true, true));
    Trdf_DataSet second = NucleotideSet();
    ASSERT_TRUE(second.ReadRdfFile(a, error, true, "SC", false)) << fixture;
    ASSERT_TRUE(second.WriteRdfFile(b, true, true));
    const std::string bytes = readFile(a);
    // Writing, reading and writing again must give the same bytes. This shows that reading the
    // written form keeps everything the writer puts out.
    EXPECT_EQ(readFile(b), bytes) << fixture;
    EXPECT_EQ(second.Taxa, first.Taxa) << fixture;
    EXPECT_EQ(second.Characters, first.Characters) << fixture;
    // Every line ends in CR LF, and no bare LF or CR appears.
    std::size_t crlf = 0;
    // Every CR must be followed by LF, and every LF preceded by CR.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r') {
        ASSERT_LT(i + 1, bytes.size());
        EXPECT_EQ(bytes[i + 1], '\n');
        ++crlf;
      } else if (bytes[i] == '\n') {
        EXPECT_GT(i, 0u);
        EXPECT_EQ(bytes[i - 1], '\r');
      }
    }
    // Three header lines plus a header and a states line per taxon: three taxa give 9 line ends.
    EXPECT_EQ(crlf, static_cast<std::size_t>(3 + 2 * first.TaxaCount())) << fixture;
  }
}

TEST(WriteRdf, WritesTheCurrentLayoutExactly) {
  bool error = true;
  std::vector<std::string> messages;
  const Trdf_DataSet set = Read(Fixture("basic_lf.rdf"), error, messages);
  ASSERT_FALSE(error);
  // Read from the LF twin, RdfText must reproduce the CR LF fixture exactly, so that fixture is
  // itself in the writer's form.
  EXPECT_EQ(set.RdfText(true, true), readFile(Fixture("basic.rdf")));
}

TEST(WriteRdf, InactiveCharactersAndTaxaOnlyWithTheFlags) {
  bool error = true;
  std::vector<std::string> messages;
  Trdf_DataSet set = Read(Fixture("basic.rdf"), error, messages);
  ASSERT_FALSE(error);
  set.Taxa[0].Active = 0;
  set.DataType = '2';
  // With both flags off, character b (weight 0) and taxon T1 (made inactive) are left out. The
  // data type '2' is written before ';'.
  EXPECT_EQ(set.RdfText(false, false),
            " 2;1.0\r\na;c;\r\n10;10;\r\n>T2;2;Cave;1998;;;;;\r\nAT\r\n>T3;1;;;;;;;\r\nGT\r\n");
  // With the taxa flag the inactive ones follow the active ones.
  EXPECT_EQ(set.RdfText(true, true),
            " 2;1.0\r\na;b;c;\r\n10;0;10;\r\n>T2;2;Cave;1998;;;;;\r\nACT\r\n>T3;1;;;;;;;\r\nGCT\r\n"
            ">T1;1;;;;;;;\r\nACG\r\n");

  // T1 is active again, but with the flags off, b is still left out. Read back under RM, T1's
  // "ACG" becomes "AG", and the data type survives.
  set.Taxa[0].Active = 1;
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  ASSERT_TRUE(set.WriteRdfFile(dir.file("x.rmf"), false, false));
  Trdf_DataSet back = NucleotideSet();
  ASSERT_TRUE(back.ReadRdfFile(dir.file("x.rmf"), error, true, "RM", true));
  EXPECT_EQ(back.DataType, '2');
  EXPECT_EQ(back.CharacterCount(), 2);
  EXPECT_EQ(back.Taxa[0].States, "AG");
}

TEST(WriteRdf, AFailedWriteIsReportedAndReturnsFalse) {
  ScriptedDialogsScope s;
  bool error = true;
  Trdf_DataSet set = NucleotideSet();
  ASSERT_TRUE(set.ReadRdfFile(Fixture("basic.rdf"), error, true, "MJ", true));
  // A directory that does not exist makes the write fail. WriteRdfFile returns false and shows one
  // message naming the path.
  EXPECT_FALSE(set.WriteRdfFile("/nonexistent/dir/x.rdf", true, true));
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{"The file /nonexistent/dir/x.rdf could not be written."});
}
