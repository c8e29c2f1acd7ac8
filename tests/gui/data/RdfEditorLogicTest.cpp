// The rdf editor's rules without its window: creation, names, typed states, limits, the data
// check, undo, weights, and the open, save and exit steps.
#include "CaseName.h"
#include "DlgChangeMultipleWeights.h"
#include "RDF_Editor_Grid.h"
#include "RdfMessages.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace rdf_editor_messages;

namespace {

// Resolves a fixture under the editor folder of the test data and returns it as a string, the path
// form the editor's Open takes.
std::string Fixture(const std::string& name) {
  return testpaths::testData("editor/" + name).string();
}

// A copy of a fixture in a scratch folder (opening may rewrite line ends, imports write beside).
std::string CopyOf(const testpaths::TempDir& dir, const std::string& name) {
  // The scratch folder is new for each test, so the target does not exist yet; the throwing
  // copy_file overload reports an error if it does.
  const std::string target = dir.file(name);
  fs::copy_file(Fixture(name), target);
  return target;
}

// Joins every taxon's states in row order, each followed by '|'. Three taxa holding "AT" give
// "AT|AT|AT|", and an empty data set gives "".
std::string States(const TRdfEditor& e) {
  std::string all;
  for (const Trdf_Sequence& t : e.DataSet().Taxa) all += t.States + "|";
  return all;
}

// Taxon names in row order, so tests can check both the names given and where inserted rows
// landed.
std::vector<std::string> TaxonNames(const TRdfEditor& e) {
  std::vector<std::string> names;
  for (const Trdf_Sequence& t : e.DataSet().Taxa) names.push_back(t.Name);
  return names;
}

}  // namespace

// --- creation and new names ---

struct CreateCase {
  // Data type passed to the editor, and the state that a freshly created cell and the character's
  // MajorityState must hold for that type.
  const char* dataType;
  char firstState;
};
class RdfEditorCreate : public ::testing::TestWithParam<CreateCase> {};

// CreateDataSet(3, 1, 10) means 3 taxa, 1 character, weight 10. Rows are named SQ1 to SQ3 and the
// column CH1. Each taxon holds a single cell with the type's first state and frequency 1. DataType
// stays ' ', and creation raises no dialog of any kind.
TEST_P(RdfEditorCreate, NamesTaxaAndCharactersAndFillsTheFirstListedState) {
  ScriptedDialogsScope s;
  TRdfEditor e(GetParam().dataType);
  ASSERT_TRUE(e.CreateDataSet(3, 1, 10));
  EXPECT_EQ(TaxonNames(e), (std::vector<std::string>{"SQ1", "SQ2", "SQ3"}));
  ASSERT_EQ(e.DataSet().CharacterCount(), 1);
  EXPECT_EQ(e.DataSet().Character(1).Name, "CH1");
  EXPECT_EQ(e.DataSet().Character(1).Weight, 10);
  EXPECT_EQ(e.DataSet().Character(1).MajorityState, GetParam().firstState);
  for (const Trdf_Sequence& t : e.DataSet().Taxa) {
    EXPECT_EQ(t.States, std::string(1, GetParam().firstState));
    EXPECT_EQ(t.Frequency, 1);
  }
  EXPECT_EQ(e.DataSet().DataType, ' ');
  EXPECT_TRUE(s.dialogs.events().empty());
}

// Nucleotide and amino sets start at 'A'; binary and RFLP sets start at '0'. The test names join
// the type and that state.
INSTANTIATE_TEST_SUITE_P(DataTypes, RdfEditorCreate,
                         ::testing::Values(CreateCase{"multistate", 'A'}, CreateCase{"amino", 'A'},
                                           CreateCase{"binary", '0'}, CreateCase{"rflp", '0'}),
                         testnames::by([](const CreateCase& c) { return testnames::join(c.dataType, c.firstState); }));

// Trace: after the renames, SQ1, X and SQ3 are taken, so Insert at row 1 returns 1 and names the
// row SQ2, pushing the others down. AddFinal returns the new last row, 5, named SQ4. Character 1
// is now Y, so CH1 is free again. The fourth column, inserted after the three existing ones,
// writes 'G' into every taxon.
TEST(RdfEditor, NewNamesTakeTheSmallestFreeNumber) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 3, 10));
  ASSERT_TRUE(e.RenameTaxon(2, "X"));
  ASSERT_TRUE(e.RenameCharacter(1, "Y"));
  EXPECT_EQ(e.AddTaxon(TRdfInsertKind::Insert, 1), 1);
  EXPECT_EQ(TaxonNames(e), (std::vector<std::string>{"SQ2", "SQ1", "X", "SQ3"}));
  EXPECT_EQ(e.AddTaxon(TRdfInsertKind::AddFinal, 0), 5);
  EXPECT_EQ(e.DataSet().Taxon(5).Name, "SQ4");
  ASSERT_TRUE(e.InsertCharacter(4, 'G', 7));
  EXPECT_EQ(e.DataSet().Character(4).Name, "CH1");
  EXPECT_EQ(e.DataSet().Character(4).Weight, 7);
  EXPECT_EQ(e.DataSet().Taxon(1).States, "AAAG");
}

// Only a name of the form SQ followed by a number exactly as the editor writes it counts as taken.
// SQ02 does not block SQ2, and SQ99999 blocks nothing below it. With SQ1 to SQ3 back in use, the
// first free name is SQ4.
TEST(RdfEditor, OnlyExactNumberedNamesAreTaken) {
  ScriptedDialogsScope s;
  TRdfEditor e("binary");
  ASSERT_TRUE(e.CreateDataSet(4, 1, 10));
  ASSERT_TRUE(e.RenameTaxon(2, "SQ02"));   // not SQ2
  ASSERT_TRUE(e.RenameTaxon(4, "SQ99999"));
  EXPECT_EQ(e.FreeTaxonName(), "SQ2");
  ASSERT_TRUE(e.RenameTaxon(2, "SQ2"));
  EXPECT_EQ(e.FreeTaxonName(), "SQ4");
  EXPECT_EQ(e.FreeCharacterName(), "CH2");
}

// nucleotide.rdf has four taxa T1 to T4 and an inactive C4. A duplicate goes in before its source
// and takes the smallest free name, not the source's name. A duplicated column repeats the source
// column's state in every taxon, so taxon 1 gains a second copy of its fourth state.
TEST(RdfEditor, DuplicatesCopyStatesFrequencyWeightAndDefaultState) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  // T4 (frequency 3) copied before itself.
  EXPECT_EQ(e.AddTaxon(TRdfInsertKind::Duplicate, 4), 4);
  EXPECT_EQ(e.DataSet().Taxon(4).Name, "SQ1");
  EXPECT_EQ(e.DataSet().Taxon(4).States, "GCTTA");
  EXPECT_EQ(e.DataSet().Taxon(4).Frequency, 3);
  EXPECT_EQ(e.DataSet().Taxon(5).Name, "T4");
  // C4 (weight 0, inactive) copied before itself.
  ASSERT_TRUE(e.DuplicateCharacter(4));
  const Trdf_Character& copy = e.DataSet().Character(4);
  EXPECT_EQ(copy.Name, "CH1");
  EXPECT_EQ(copy.Weight, 0);
  EXPECT_FALSE(copy.Active);
  EXPECT_EQ(copy.MajorityState, 'T');
  EXPECT_EQ(e.DataSet().Taxon(1).States, "ACGTTA");
}

// SetDefaultState overwrites that column in every existing taxon, and a taxon added afterwards is
// filled with it too.
TEST(RdfEditor, DefaultStateIsWrittenIntoEveryTaxon) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 2, 10));
  ASSERT_TRUE(e.SetDefaultState(2, 'T'));
  EXPECT_EQ(States(e), "AT|AT|AT|");
  EXPECT_EQ(e.AddTaxon(TRdfInsertKind::AddFinal, 0), 4);
  EXPECT_EQ(e.DataSet().Taxon(4).States, "AT");
}

// --- typed states ---

struct KeyCase {
  // Data type the editor is created with.
  const char* dataType;
  // Key as typed, often lower case.
  char key;
  // Stored state, or '\0' when TypeState must refuse the key.
  char stored;          // '\0': refused
  // Empty for accepted keys; for refusals, the single message the editor must show.
  const char* message;  // expected message, or empty
};
class RdfEditorKeys : public ::testing::TestWithParam<KeyCase> {};

// TypeState returns true exactly when the key is stored. A stored key lands at taxon 2, index 1
// (columns are 1-based in the call, 0-based in States) and shows nothing. A refused key leaves
// every state as it was and shows one message.
TEST_P(RdfEditorKeys, TakesKeysInUpperCaseAndRefusesOthers) {
  const KeyCase& c = GetParam();
  ScriptedDialogsScope s;
  TRdfEditor e(c.dataType);
  ASSERT_TRUE(e.CreateDataSet(3, 2, 10));
  const std::string before = States(e);
  EXPECT_EQ(e.TypeState(2, 2, c.key), c.stored != '\0');
  if (c.stored != '\0') {
    EXPECT_EQ(e.DataSet().Taxon(2).States[1], c.stored);
    EXPECT_TRUE(s.dialogs.messages().empty());
  } else {
    EXPECT_EQ(States(e), before);
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message});
  }
}

// Letters are upper-cased before they are checked, so the refusal text names the upper-case form:
// 'x' gives "Incorrect character: X". '?' is stored as N for multistate and binary.
INSTANTIATE_TEST_SUITE_P(
    Table, RdfEditorKeys,
    ::testing::Values(KeyCase{"multistate", 'a', 'A', ""}, KeyCase{"multistate", 'r', 'R', ""},
                      KeyCase{"multistate", '-', '-', ""}, KeyCase{"multistate", '?', 'N', ""},  // as the reader takes it
                      KeyCase{"multistate", 'x', '\0', "Incorrect character: X"},
                      KeyCase{"multistate", '1', '\0', "Incorrect character: 1"},
                      KeyCase{"amino", 'w', 'W', ""},
                      KeyCase{"amino", 'o', '\0', "Incorrect character: O"},
                      KeyCase{"binary", '1', '1', ""}, KeyCase{"binary", 'n', 'N', ""},
                      KeyCase{"binary", '?', 'N', ""},
                      KeyCase{"rflp", 'a', '\0', "Incorrect character: A"}),
                         testnames::by([](const KeyCase& c) { return testnames::join(c.dataType, c.key); }));

// The ambiguous set depends on the data type: 'R' is ambiguous for multistate but an ordinary
// state for amino, and binary uses 'N'.
TEST(RdfEditor, AmbiguousStatesFollowTheDataType) {
  TRdfEditor nucleotide("multistate");
  EXPECT_TRUE(nucleotide.IsAmbiguous('R'));
  EXPECT_FALSE(nucleotide.IsAmbiguous('A'));
  TRdfEditor binary("binary");
  EXPECT_TRUE(binary.IsAmbiguous('N'));
  EXPECT_FALSE(binary.IsAmbiguous('1'));
  TRdfEditor amino("amino");
  EXPECT_TRUE(amino.IsAmbiguous('X'));
  EXPECT_FALSE(amino.IsAmbiguous('R'));
}

// --- limits ---

struct LimitCase {
  // Insert kind under test, with the taxa and character refusal texts for that kind.
  TRdfInsertKind kind;
  const char* taxaMessage;
  const char* charactersMessage;
};
class RdfEditorLimits : public ::testing::TestWithParam<LimitCase> {};

// Both sets are created exactly at their maximum. AddTaxon signals refusal by returning row 0, and
// the count stays at MaxTaxa. For characters, CanAddCharacter refuses with the kind's own text.
// The following Duplicate or Insert call then refuses again and leaves the count unchanged.
TEST_P(RdfEditorLimits, FullDataSetsRefuseNewTaxaAndCharactersWithTheirMessage) {
  const LimitCase& c = GetParam();
  ScriptedDialogsScope s;
  TRdfEditor taxa("binary");
  ASSERT_TRUE(taxa.CreateDataSet(rdf_limits::MaxTaxa, 1, 10));
  EXPECT_EQ(taxa.AddTaxon(c.kind, 1), 0);
  EXPECT_EQ(taxa.DataSet().TaxaCount(), rdf_limits::MaxTaxa);

  TRdfEditor characters("binary");
  ASSERT_TRUE(characters.CreateDataSet(3, rdf_limits::MaxCharacters, 10));
  EXPECT_FALSE(characters.CanAddCharacter(c.kind));
  if (c.kind == TRdfInsertKind::Duplicate)
    EXPECT_FALSE(characters.DuplicateCharacter(1));
  else
    EXPECT_FALSE(characters.InsertCharacter(1, '0', 10));
  EXPECT_EQ(characters.DataSet().CharacterCount(), rdf_limits::MaxCharacters);

  // InsertCharacter shows this wording whichever kind CanAddCharacter was asked about; only
  // DuplicateCharacter repeats the kind's text.
  const std::string insertCharacters =
      "The maximum number of characters (10000) is attained. Please contact Movrel for help.";
  // Expected order: the taxa refusal, CanAddCharacter's text, then the text of the refused
  // Duplicate or Insert call, three messages in all.
  const std::vector<std::string> expected{
      c.taxaMessage, c.charactersMessage,
      c.kind == TRdfInsertKind::Duplicate ? c.charactersMessage : insertCharacters};
  EXPECT_EQ(s.dialogs.messages(), expected);
}

// Texts are compared character for character, so each entry must match the editor's wording
// exactly, spacing included.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RdfEditorLimits,
    ::testing::Values(
        LimitCase{TRdfInsertKind::Insert,
                  "The maximum number of taxa (30000) is attained. Please contact Movrel for help.",
                  "The maximum number of characters (10000) is attained. Please contact Movrel for "
                  "help."},
        LimitCase{TRdfInsertKind::AddFinal,
                  "The maximum number of taxa (30000)is reached. Please contact Movrel for help.",
                  "The maximum number of characters (10000)is reached. Please contact Movrel for "
                  "help."},
        LimitCase{TRdfInsertKind::Duplicate,
                  "The maximum number of taxa (30000) is attained. Please contact Movrel for help.",
                  "The maximum number of characters (10000)has been reached. Please contact "
                  "Movrel for help."}),
                         testnames::by([](const LimitCase& c) { return testnames::join("kind", static_cast<int>(c.kind)); }));

// Each out-of-range argument refuses creation on its own: one taxon too many, one character too
// many, or a weight of 100. Each refusal shows one message, three in total, and the data set stays
// empty.
TEST(RdfEditor, CreationBeyondTheLimitsIsRefused) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  EXPECT_FALSE(e.CreateDataSet(rdf_limits::MaxTaxa + 1, 1, 10));
  EXPECT_FALSE(e.CreateDataSet(3, rdf_limits::MaxCharacters + 1, 10));
  EXPECT_FALSE(e.CreateDataSet(3, 1, 100));
  EXPECT_EQ(e.DataSet().TaxaCount(), 0);
  EXPECT_EQ(s.dialogs.messages().size(), 3u);
}

// --- committed cell texts ---

TEST(RdfEditor, CellTextsAreCommittedThroughTheDataSetRules) {
  // The calls below run with the editor's own checks, in the same way as a committed grid cell.
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));

  // T2 already names another taxon in the fixture, so the rename is refused with NameExists.
  EXPECT_FALSE(e.RenameTaxon(1, "T2"));
  // Taxon names are cut to 15 characters: the 17-letter name keeps its first 15.
  EXPECT_TRUE(e.RenameTaxon(1, "ABCDEFGHIJKLMNOPQ"));
  EXPECT_EQ(e.DataSet().Taxon(1).Name, "ABCDEFGHIJKLMNO");
  EXPECT_FALSE(e.RenameCharacter(2, "C1"));
  // Character names are cut to 8 characters, matching the CharacterName mask's maxLength below.
  EXPECT_TRUE(e.RenameCharacter(2, "LONGNAME12"));
  EXPECT_EQ(e.DataSet().Character(2).Name, "LONGNAME");

  // A numeric text sets the frequency directly.
  EXPECT_TRUE(e.SetFrequencyText(2, "17"));
  EXPECT_EQ(e.DataSet().Taxon(2).Frequency, 17);
  // Not a number: reported, then refused as frequency 0, so the frequency stays.
  EXPECT_FALSE(e.SetFrequencyText(2, ""));
  EXPECT_EQ(e.DataSet().Taxon(2).Frequency, 17);

  // Weights take a numeric text the same way; the failing case follows.
  EXPECT_TRUE(e.SetWeightText(1, "7"));
  EXPECT_EQ(e.DataSet().Character(1).Weight, 7);
  // Not a number: reported and set to 0, which makes the character inactive.
  EXPECT_TRUE(e.SetWeightText(1, ""));
  EXPECT_EQ(e.DataSet().Character(1).Weight, 0);
  EXPECT_FALSE(e.DataSet().Character(1).Active);

  // Reports name the affected row or column by its current name. Taxon 2 is T2 and character 1 is
  // C1 in the fixture. The frequency refusal adds FrequencyRange after BadFrequency, while the
  // failed weight adds nothing after BadWeight.
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{
                rdf_messages::NameExists, rdf_messages::NameExists,
                BadFrequency("T2"), rdf_messages::FrequencyRange,
                BadWeight("C1")}));
}

// Info calls take (field, taxon) with 1-based fields, while Info is 0-based. So field 1 of taxon 1
// is Info[0] ("Cave"), and pasting into field 2 of taxon 3 lands in Info[1].
TEST(RdfEditor, InformationClipboardCopiesAndPastesTexts) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  e.CopyInfo(1, 1);
  EXPECT_EQ(e.InfoClipboard(), "Cave");
  ASSERT_TRUE(e.PasteInfo(2, 3));
  EXPECT_EQ(e.DataSet().Taxon(3).Info[1], "Cave");
  ASSERT_TRUE(e.SetInfo(1, 1, ""));
  EXPECT_EQ(e.DataSet().Taxon(1).Info[0], "");
}

// SetWeights covers start to end inclusive: 2..4 on five characters changes three and keeps the
// others at 10.
TEST(RdfEditor, WeightsOfARunAreSetOrRefusedOneCharacterAtATime) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 5, 10));
  EXPECT_TRUE(e.SetWeights(2, 4, 0));
  for (int c = 1; c <= 5; ++c)
    EXPECT_EQ(e.DataSet().Character(c).Weight, c >= 2 && c <= 4 ? 0 : 10) << c;

  // Weight 150 is out of range. Each character in the run 1..3 reports it, three messages in all,
  // and none of them changes: character 2 keeps its 0.
  EXPECT_FALSE(e.SetWeights(1, 3, 150));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>(3, rdf_messages::WeightRange(150)));
  EXPECT_EQ(e.DataSet().Character(1).Weight, 10);
  EXPECT_EQ(e.DataSet().Character(2).Weight, 0);
  // An end of 6 on five characters is refused.
  EXPECT_FALSE(e.SetWeights(4, 6, 5));  // past the last character
}

// --- undo ---

TEST(RdfEditor, UndoRestoresTheStateBeforeTheLastChangeOnlyOnce) {
  // Undo keeps a single step. After a typed G and a deleted row, Undo brings back only the deleted
  // row, keeping the G, and a second Undo finds nothing to restore.
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 2, 10));
  EXPECT_FALSE(e.CanUndo());
  ASSERT_TRUE(e.TypeState(1, 1, 'G'));
  ASSERT_TRUE(e.DeleteTaxon(3));
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(States(e), "GA|AA|AA|");
  EXPECT_FALSE(e.CanUndo());
  EXPECT_FALSE(e.Undo());
  EXPECT_EQ(States(e), "GA|AA|AA|");
}

// --- the data check ---

struct CheckCase {
  // Case label, used as the test name.
  const char* name;
  const char* file;  // fixture to open, or nullptr for a created 3 x 3 data set
  // Change that introduces the problem, or nullptr when the fixture already holds it.
  void (*edit)(TRdfEditor&);
  std::string message;
  // Row expected in the reported problem, 0 when the problem concerns a character.
  int taxon;
  // Column expected in the reported problem, 0 when the problem concerns a taxon.
  int character;
};
class RdfEditorCheck : public ::testing::TestWithParam<CheckCase> {};

// Messages are cleared after opening and again after the edit, so only CheckData's single report
// is compared. CheckData returns the position of the problem, and CheckFailed stays true
// afterwards.
TEST_P(RdfEditorCheck, FindsTheFirstProblemAndSelectsIt) {
  const CheckCase& c = GetParam();
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  if (c.file != nullptr) {
    // Opening runs the check once already.
    ASSERT_TRUE(e.Open(Fixture(c.file)));
    s.dialogs.clear();
  } else {
    ASSERT_TRUE(e.CreateDataSet(3, 3, 10));
  }
  if (c.edit != nullptr) c.edit(e);
  s.dialogs.clear();
  const auto problem = e.CheckData();
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->taxon, c.taxon);
  EXPECT_EQ(problem->character, c.character);
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message});
  EXPECT_TRUE(e.CheckFailed());
}

// Duplicate names are reported at the later occurrence, row 3 or column 2. The reported taxon name
// keeps its trailing spaces, "TA;X  ".
INSTANTIATE_TEST_SUITE_P(
    Problems, RdfEditorCheck,
    ::testing::Values(
        CheckCase{"EmptyNameInLastRow", nullptr, [](TRdfEditor& e) { e.RenameTaxon(3, ""); },
                  EmptyTaxonName, 3, 0},
        CheckCase{"DuplicateTaxa", "duplicate_taxa.rdf", nullptr, DuplicateTaxonName("T1"), 3, 0},
        // A name of the old layout may hold the ';' that would end it in the editor's file.
        CheckCase{"SemicolonInAnOldLayoutName", "old_layout_semicolon.rdf", nullptr,
                  SemicolonInTaxonName("TA;X  "), 1, 0},
        CheckCase{"SemicolonInACharacterName", nullptr,
                  [](TRdfEditor& e) { e.RenameCharacter(3, "A;B"); }, SemicolonInCharacterName("A;B"),
                  0, 3},
        CheckCase{"EmptyCharacterName", nullptr,
                  [](TRdfEditor& e) { e.RenameCharacter(2, ""); }, EmptyCharacterName, 0, 2},
        CheckCase{"DuplicateCharacters", "duplicate_characters.rdf", nullptr,
                  DuplicateCharacterName("C1"), 0, 2},
        CheckCase{"TaxaBeforeCharacters", nullptr,
                  [](TRdfEditor& e) {
                    // Both a character name and a taxon name are empty here; the check reports the
                    // taxon, so taxa are checked before characters.
                    e.RenameCharacter(1, "");
                    e.RenameTaxon(2, "");
                  },
                  EmptyTaxonName, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid set yields no problem and no message, and opening the fixture shows nothing either.
TEST(RdfEditor, CleanDataPassesTheCheck) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  EXPECT_FALSE(e.CheckData().has_value());
  EXPECT_FALSE(e.CheckFailed());
  EXPECT_TRUE(s.dialogs.messages().empty());
}

// --- opening ---

TEST(RdfEditor, OpeningAFileOfTheWrongTypeFails) {
  // Each case expects one message and an empty data set. A binary file in the multistate editor
  // points to the binary editor, and the reverse case points to the multistate editor. A missing
  // file reports its full path.
  struct Case {
    const char* dataType;
    const char* file;
    std::string message;
  };
  for (const Case& c : {Case{"multistate", "binary.rdf", rdf_messages::BinaryEditor},
                        Case{"binary", "nucleotide.rdf", rdf_messages::MultistateEditor},
                        Case{"multistate", "missing.rdf",
                             rdf_messages::CannotOpen(Fixture("missing.rdf"))}}) {
    // A new scope for each case keeps the messages of earlier cases out of the comparison.
    ScriptedDialogsScope s;
    TRdfEditor e(c.dataType);
    EXPECT_FALSE(e.Open(Fixture(c.file))) << c.file;
    EXPECT_TRUE(e.OpenFailed());
    EXPECT_EQ(e.DataSet().TaxaCount(), 0);
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message}) << c.file;
  }
}

// openFile(nullopt) answers the open dialog with a cancel. OpenWithDialog then fails and sets
// OpenFailed, but the filter it offered is still recorded. Multistate and binary offer the same
// filter.
TEST(RdfEditor, OpenDialogOffersTheDataTypesFilterAndCancelFails) {
  struct Case {
    const char* dataType;
    const char* filter;
  };
  for (const Case& c :
       {Case{"amino", "Amino acid files|*.ami"}, Case{"rflp", "RFLP data file|*.tor"},
        Case{"multistate",
             "Binary or multistate files|*.rdf|Files generated with star contraction|*.sco"},
        Case{"binary",
             "Binary or multistate files|*.rdf|Files generated with star contraction|*.sco"}}) {
    ScriptedDialogsScope s;
    s.dialogs.openFile(std::nullopt);
    TRdfEditor e(c.dataType);
    EXPECT_FALSE(e.OpenWithDialog());
    EXPECT_TRUE(e.OpenFailed());
    ASSERT_NE(s.dialogs.lastFileRequest(), nullptr);
    EXPECT_EQ(s.dialogs.lastFileRequest()->filter, c.filter);
  }
}

// Opening a site list writes an .rdf file of the same base name beside it and then reads that
// file. FileName reports the written file, which is why the fixture is copied into a scratch
// folder first.
TEST(RdfEditor, RflpSiteListsAreImportedAndTheRdfFileRead) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  const std::string tor = CopyOf(dir, "sites.tor");
  TRdfEditor e("rflp");
  ASSERT_TRUE(e.Open(tor));
  EXPECT_EQ(e.FileName(), dir.file("sites.rdf"));
  EXPECT_EQ(TaxonNames(e), (std::vector<std::string>{"Taxon1", "Taxon2", "Taxon3"}));
  EXPECT_TRUE(fs::exists(dir.file("sites.rdf")));
}

// The fixture is rewritten with LF-only or CR-only line ends. The editor must read the four taxa
// either way, leaving the file's content and write time untouched.
TEST(RdfEditor, OpeningReadsEveryLineEndAndLeavesTheFileAsItWas) {
  const std::pair<const char*, const char*> cases[] = {{"LF", "\n"}, {"CR", "\r"}};
  for (const auto& [label, eol] : cases) {
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const std::string name = dir.file("lines.rdf");
    std::string text = testpaths::readFile(Fixture("nucleotide.rdf"));
    // Removing every '\r' first turns CRLF into LF, so each line end below is a single '\n'.
    std::erase(text, '\r');
    // eol is one character, so searching again from at + 1 moves past the character just replaced.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.replace(at, 1, eol);
    testpaths::writeFile(name, text);
    const auto written = fs::last_write_time(name);
    TRdfEditor e("multistate");
    ASSERT_TRUE(e.Open(name)) << label;
    EXPECT_EQ(e.DataSet().TaxaCount(), 4) << label;
    EXPECT_EQ(testpaths::readFile(name), text) << label;
    EXPECT_EQ(fs::last_write_time(name), written) << label;
  }
}

// --- whole-set operations ---

TEST(RdfEditor, ReplaceAmbiguousStatesOnlyAfterYes) {
  // Each call asks ReplaceAmbiguousQuestion first. After No, the call returns false and T2 keeps
  // its R; after Yes, the states are changed.
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  s.dialogs.answer(DialogAnswer::No);
  EXPECT_FALSE(e.ReplaceAmbiguousStates());
  EXPECT_EQ(e.DataSet().Taxon(2).States, "ACGTR");
  s.dialogs.answer(DialogAnswer::Yes);
  EXPECT_TRUE(e.ReplaceAmbiguousStates());
  // T2's nearest taxon is T1 (…A): R resolves to A.
  EXPECT_EQ(e.DataSet().Taxon(2).States, "ACGTA");
  EXPECT_EQ(s.dialogs.questions(),
            (std::vector<std::string>{ReplaceAmbiguousQuestion, ReplaceAmbiguousQuestion}));
}

// Each column of two states becomes 0 and 1. Column 1 (A, G, A) gives 0, 1, 0, and the all-A
// column 2 gives 0 in every row. A column with three states (A, G, T) refuses the whole recoding,
// names that character and leaves the states as they were.
TEST(RdfEditor, BinarizationRecodesOnlyBinaryData) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 2, 10));
  ASSERT_TRUE(e.TypeState(2, 1, 'G'));
  ASSERT_TRUE(e.Binarize());
  EXPECT_EQ(States(e), "00|10|00|");

  TRdfEditor multi("multistate");
  ASSERT_TRUE(multi.CreateDataSet(3, 1, 10));
  ASSERT_TRUE(multi.TypeState(2, 1, 'G'));
  ASSERT_TRUE(multi.TypeState(3, 1, 'T'));
  s.dialogs.clear();
  EXPECT_FALSE(multi.Binarize());
  EXPECT_EQ(States(multi), "A|G|T|");
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::NotBinary("CH1")});
}

// --- saving and leaving ---

TEST(RdfEditor, SaveForcesTheExtensionAndReadsBackEqual) {
  // The extension given is replaced by the type's own: copy.txt is written as copy.rdf, or
  // copy.ami for amino. FileName follows the written file, Saved turns true, and one saved message
  // per type is shown.
  for (const char* type : {"multistate", "amino"}) {
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    const bool amino = std::string(type) == "amino";
    TRdfEditor e(type);
    ASSERT_TRUE(e.Open(Fixture(amino ? "amino.ami" : "nucleotide.rdf")));
    ASSERT_TRUE(e.SetInfo(3, 2, "Lineage B"));
    ASSERT_TRUE(e.Save(dir.file("copy.txt")));
    const std::string written = dir.file(amino ? "copy.ami" : "copy.rdf");
    EXPECT_EQ(e.FileName(), written);
    EXPECT_TRUE(e.Saved());
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{amino ? SavedAmino : SavedNucleotide});

    // Reading the file with a data set set up with the editor's allowed and ambiguous states must
    // give back exactly the taxa and characters the editor holds.
    Trdf_DataSet back;
    const TRdfEditorStates states = EditorStatesFor(type);
    back.SetStateSets(states.allowed, states.ambiguous);
    bool error = false;
    ASSERT_TRUE(back.ReadRdfFile(written, error, false, "Editor", false));
    EXPECT_EQ(back.Taxa, e.DataSet().Taxa);
    EXPECT_EQ(back.Characters, e.DataSet().Characters);
  }
}

// Every value the editor lets the user enter, for each data type, is written so that the file
// reads back as the editor holds it: names of 13, 14 and 15 characters (no longer renamed), every
// listed state and a typed '?' (taken as N, as the reader takes it), frequencies 1 and 9999, weights
// 0 and 99, information texts of 15 characters and a pasted one of 50.
TEST(RdfEditor, EveryValueTheEditorWritesReadsBackAsWritten) {
  // StateList entries begin with their state character. One column per listed state lets taxon 1
  // hold each state once, and non-amino types also get a typed '?' in taxon 2. The name "set" has
  // no extension, so Save adds one.
  for (const char* type : {"multistate", "amino", "binary", "rflp"}) {
    SCOPED_TRACE(type);
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    TRdfEditor e(type);
    const std::vector<std::string>& list = e.StateList();
    ASSERT_TRUE(e.CreateDataSet(3, static_cast<int>(list.size()), 10));
    for (std::size_t c = 0; c < list.size(); ++c)
      ASSERT_TRUE(e.TypeState(1, static_cast<int>(c) + 1, list[c][0]));
    if (!e.IsAmino()) {
      ASSERT_TRUE(e.TypeState(2, 1, '?'));
      EXPECT_EQ(e.DataSet().Taxon(2).States[0], 'N');
    }
    ASSERT_TRUE(e.RenameTaxon(1, "RATTUSNORVEGICU"));
    ASSERT_TRUE(e.RenameTaxon(2, "MICROTUSARVALI"));
    ASSERT_TRUE(e.RenameTaxon(3, "ABCDEFGHIJKLM"));
    ASSERT_TRUE(e.SetFrequencyText(1, "9999"));
    ASSERT_TRUE(e.SetFrequencyText(2, "1"));
    ASSERT_TRUE(e.RenameCharacter(1, "ABCDEFGH"));
    ASSERT_TRUE(e.SetWeightText(1, "0"));
    ASSERT_TRUE(e.SetWeightText(2, "99"));
    for (int field = 1; field <= 6; ++field) ASSERT_TRUE(e.SetInfo(field, 1, "ABCDEFGHIJKLMNO"));
    ASSERT_TRUE(e.SetInfo(1, 2, std::string(50, 'Q')));
    e.CopyInfo(1, 2);
    ASSERT_TRUE(e.PasteInfo(6, 3));
    ASSERT_TRUE(e.Save(dir.file("set")));
    // Clearing here leaves only the messages from reopening to compare.
    s.dialogs.clear();

    // The RFLP editor opens site lists (.tor); what it saved is binary data of the same states.
    TRdfEditor back(std::string(type) == "rflp" ? "binary" : type);
    ASSERT_TRUE(back.Open(e.FileName()));
    EXPECT_EQ(back.DataSet().Taxa, e.DataSet().Taxa);
    // MajorityState is copied from what was read back, so only the other character fields are
    // compared.
    std::vector<Trdf_Character> expected = e.DataSet().Characters;
    for (std::size_t c = 0; c < expected.size(); ++c)
      expected[c].MajorityState = back.DataSet().Characters[c].MajorityState;
    EXPECT_EQ(back.DataSet().Characters, expected);
    // No renaming or other word; only the note on the N among the states.
    std::vector<std::string> said;
    // Only non-amino sets hold the N typed for '?', so only they expect ContainsN.
    if (!e.IsAmino()) said.push_back(rdf_messages::ContainsN);
    EXPECT_EQ(s.dialogs.messages(), said);
  }
}

// A data set deleted down to two taxa and saved opens in the editor again, so that taxa can be
// added; the calculations still refuse it.
TEST(RdfEditor, ASetOfFewerThanThreeTaxaOpensAgainToBeExtended) {
  // After deleting taxon 1, SQ2 and SQ3 remain with states "ATAA" and "AAAA". The saved file
  // reopens in the editor without any message. A new final row takes the smallest free name, SQ1.
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 4, 10));
  ASSERT_TRUE(e.TypeState(2, 2, 'T'));
  ASSERT_TRUE(e.DeleteTaxon(1));
  ASSERT_TRUE(e.Save(dir.file("two")));
  s.dialogs.clear();

  TRdfEditor reopened("multistate");
  ASSERT_TRUE(reopened.Open(e.FileName()));
  EXPECT_FALSE(reopened.OpenFailed());
  EXPECT_EQ(TaxonNames(reopened), (std::vector<std::string>{"SQ2", "SQ3"}));
  EXPECT_EQ(States(reopened), "ATAA|AAAA|");
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{});
  EXPECT_EQ(reopened.AddTaxon(TRdfInsertKind::AddFinal, 0), 3);
  EXPECT_EQ(TaxonNames(reopened), (std::vector<std::string>{"SQ2", "SQ3", "SQ1"}));

  // A data set read with the calculation's settings refuses the same file: ReadRdfFile returns
  // false, sets error and shows LessThanThree.
  Trdf_DataSet calculation;
  calculation.SetStateSets(rdf_states::NucleotideAllowed, rdf_states::NucleotideAmbiguous);
  bool error = false;
  EXPECT_FALSE(calculation.ReadRdfFile(e.FileName(), error, true, "MJ", true));
  EXPECT_TRUE(error);
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::LessThanThree});
}

// Writing into a missing folder fails with one CannotWrite message naming the path. Saved stays
// false and FileName still points to the opened file.
TEST(RdfEditor, FailedSaveReportsTheErrorAndNoSavedMessage) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  const std::string target = dir.file("no-such-folder/out.rdf");
  EXPECT_FALSE(e.Save(target));
  EXPECT_FALSE(e.Saved());
  EXPECT_EQ(e.FileName(), Fixture("nucleotide.rdf"));
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{rdf_messages::CannotWrite(target)});
}

// saveFile(nullopt) cancels the save dialog. The request still records the proposed name, the
// opened file, and the .rdf filter, and nothing is written or said.
TEST(RdfEditor, SaveDialogProposesTheFileAndCancelWritesNothing) {
  ScriptedDialogsScope s;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.Open(Fixture("nucleotide.rdf")));
  s.dialogs.saveFile(std::nullopt);
  EXPECT_FALSE(e.SaveWithDialog());
  ASSERT_NE(s.dialogs.lastFileRequest(), nullptr);
  EXPECT_EQ(s.dialogs.lastFileRequest()->fileName, Fixture("nucleotide.rdf"));
  EXPECT_EQ(s.dialogs.lastFileRequest()->filter, "Multistate or binary data format (*.rdf)|*.rdf");
  EXPECT_FALSE(e.Saved());
  EXPECT_TRUE(s.dialogs.messages().empty());
}

// With unsaved work, each exit asks NotSaved as a question: Cancel keeps the editor open, and Ok
// lets it close.
TEST(RdfEditor, ExitConfirmsSavedWorkAndWarnsAboutUnsavedWork) {
  ScriptedDialogsScope s;
  testpaths::TempDir dir;
  TRdfEditor e("multistate");
  ASSERT_TRUE(e.CreateDataSet(3, 1, 10));
  s.dialogs.answer(DialogAnswer::Cancel);
  EXPECT_FALSE(e.ConfirmExit());
  s.dialogs.answer(DialogAnswer::Ok);
  EXPECT_TRUE(e.ConfirmExit());
  EXPECT_EQ(s.dialogs.questions(), (std::vector<std::string>{NotSaved, NotSaved}));
  EXPECT_EQ(s.dialogs.events()[0].type, ScriptedDialogs::Event::Question);

  // Once saved, ConfirmExit asks nothing, shows Completed and returns true.
  ASSERT_TRUE(e.Save(dir.file("new.rdf")));
  s.dialogs.clear();
  EXPECT_TRUE(e.ConfirmExit());
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{Completed});
  // Any change makes the file unsaved again.
  ASSERT_TRUE(e.TypeState(1, 1, 'C'));
  EXPECT_FALSE(e.Saved());
}

// --- small rules ---

TEST(RdfEditorRules, ComboTextsPickAnEntryByTheirFirstCharacter) {
  // The entry is found by the text's first character, regardless of case: "g" gives 1, and "T =
  // whatever" gives 3. A text matching no entry, or an empty text, falls back to entry 0.
  const std::vector<std::string> list = EditorStatesFor("multistate").list;
  EXPECT_EQ(StateEntryForText(list, "g"), 1);
  EXPECT_EQ(StateEntryForText(list, "T = whatever"), 3);
  EXPECT_EQ(StateEntryForText(list, "-"), 16);
  EXPECT_EQ(StateEntryForText(list, "z"), 0);
  EXPECT_EQ(StateEntryForText(list, ""), 0);
}

// Typed returns the character to insert, upper-cased where it is a letter, or '\0' to refuse it.
// Frequency and character name masks stop at 4 and 8 characters.
TEST(RdfEditorRules, MasksAdmitWhatTheGridsAllow) {
  EXPECT_EQ(rdf_editor_masks::TaxonName.Typed('a'), 'A');
  EXPECT_EQ(rdf_editor_masks::TaxonName.Typed('7'), '7');
  EXPECT_EQ(rdf_editor_masks::TaxonName.Typed('_'), '\0');
  EXPECT_EQ(rdf_editor_masks::Weight.Typed('5'), '5');
  EXPECT_EQ(rdf_editor_masks::Weight.Typed('a'), '\0');
  EXPECT_EQ(rdf_editor_masks::Frequency.maxLength, 4u);
  EXPECT_EQ(rdf_editor_masks::CharacterName.maxLength, 8u);
}

// --- the multiple-weights dialog's rule ---

struct WeightsCase {
  // Zero-based list positions of the chosen first and last names, -1 when none is chosen.
  int start, end;
  const char* text;
  // Accept's expected result.
  bool accepted;
  // Expected 1-based Start and End, in ascending order, and the expected Weight afterwards.
  int wantStart, wantEnd, wantWeight;
  // The one expected message on refusal.
  const char* message;
};
class MultipleWeights : public ::testing::TestWithParam<WeightsCase> {};

// Five names and a preset weight of 10. A refused Accept leaves Start and End at 1 and Weight at
// 10, and shows one message; an accepted one shows nothing.
TEST_P(MultipleWeights, AcceptsCompleteChoicesWithAWholeNumber) {
  const WeightsCase& c = GetParam();
  ScriptedDialogsScope s;
  TMultipleWeights w;
  w.SetNames({"a", "b", "c", "d", "e"});
  w.SetWeight(10);
  EXPECT_EQ(w.Accept(c.start, c.end, c.text), c.accepted);
  EXPECT_EQ(w.Start(), c.wantStart);
  EXPECT_EQ(w.End(), c.wantEnd);
  EXPECT_EQ(w.Weight(), c.wantWeight);
  if (c.accepted)
    EXPECT_TRUE(s.dialogs.messages().empty());
  else
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message});
}

// A reversed choice is put in order and made 1-based: {4, 1} gives 2..5. A leading '+' or '-' is
// accepted, and so is 150, which SetWeights refuses. A missing choice or empty text asks for the
// parameter. Trailing or leading characters, a bare sign, or a number too large for an int are
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, MultipleWeights,
    ::testing::Values(
        WeightsCase{4, 1, "7", true, 2, 5, 7, ""}, WeightsCase{0, 0, "+3", true, 1, 1, 3, ""},
        WeightsCase{2, 3, "150", true, 3, 4, 150, ""},
        WeightsCase{1, 2, "-4", true, 2, 3, -4, ""},
        WeightsCase{-1, 2, "5", false, 1, 1, 10, "You have to set the required parameter first"},
        WeightsCase{1, -1, "5", false, 1, 1, 10, "You have to set the required parameter first"},
        WeightsCase{1, 2, "", false, 1, 1, 10, "You have to set the required parameter first"},
        WeightsCase{1, 2, "5a", false, 1, 1, 10, "The entered weight is invalid. Please correct"},
        WeightsCase{1, 2, " 5", false, 1, 1, 10, "The entered weight is invalid. Please correct"},
        WeightsCase{1, 2, "+", false, 1, 1, 10, "The entered weight is invalid. Please correct"},
        WeightsCase{1, 2, "99999999999", false, 1, 1, 10,
                    "The entered weight is invalid. Please correct"}),
                         testnames::by([](const WeightsCase& c) { return testnames::join(c.start, c.end, c.text); }));
