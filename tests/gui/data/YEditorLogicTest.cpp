// The STR editor's rules without its window: typed repeat values, new names, limits, committed
// cell texts, undo, the data check and the save -> open round trip.
#include "RdfMessages.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "Y_Editor_Grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace y_editor_messages;

namespace {

// Builds an editor in the "ychrom" mode with the given counts. EXPECT rather than ASSERT lets a
// failed creation be reported while the editor is still returned. Because the editor is returned
// by value, TYEditor has to be copyable or movable.
TYEditor Created(int taxa, int loci, int weight = 10) {
  TYEditor editor("ychrom");
  EXPECT_TRUE(editor.CreateDataSet(taxa, loci, weight));
  return editor;
}

// Resolves a file under the strsim test data folder as a string, the same form that Open takes and
// that FileName is compared against.
std::string Fixture(const std::string& name) { return testpaths::testData("strsim/" + name).string(); }

}  // namespace

// A new data set names its taxa SQn and its loci CHn, counting from 1. Every locus gets the
// requested weight and the undetermined default 99, every cell holds 99 and every frequency is 1.
// Taxon and Locus are 1-based while Repeats is a 0-based vector, and creating the set leaves
// nothing to undo.
TEST(YEditorCreate, NamesWeightsAndUndeterminedCells) {
  const TYEditor editor = Created(3, 2, 7);
  ASSERT_EQ(editor.TaxaCount(), 3);
  ASSERT_EQ(editor.LociCount(), 2);
  EXPECT_EQ(editor.Taxon(3).Name, "SQ3");
  EXPECT_EQ(editor.Taxon(1).Frequency, 1);
  EXPECT_EQ(editor.Locus(2).Name, "CH2");
  EXPECT_EQ(editor.Locus(2).Weight, 7);
  EXPECT_EQ(editor.Locus(1).DefaultRepeat, 99);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(editor.Taxon(t).Repeats, (std::vector<uint8_t>{99, 99}));
  EXPECT_FALSE(editor.CanUndo());
}

// Index 0 is only a prompt and carries no value. Index 1 stands for 99, and indexes 2..100 give
// repeats 0..98, so the value is the index minus 2: index 4 gives 2 and index 100 gives 98. Index
// 101 is past the list and gives no value.
TEST(YEditorValueList, ItemsAndTheirValues) {
  const auto& list = RepeatValueList();
  ASSERT_EQ(list.size(), 101u);
  EXPECT_EQ(list[0], "Enter repeats directly with keyboard or use list below");
  EXPECT_EQ(list[1], "99 = Undetermined number of repeats");
  EXPECT_EQ(list[4], "2 = 2 repeats");
  EXPECT_EQ(list[100], "98 = 98 repeats");
  EXPECT_FALSE(RepeatEntryValue(0).has_value());
  EXPECT_EQ(RepeatEntryValue(1), uint8_t{99});
  EXPECT_EQ(RepeatEntryValue(2), uint8_t{0});
  EXPECT_EQ(RepeatEntryValue(100), uint8_t{98});
  EXPECT_FALSE(RepeatEntryValue(101).has_value());
}

// --- typing into the repeat table ---

struct TypingCase {
  const char* name;
  const char* keys;     // typed in order into cell (1, 1), which holds 99, in a fresh entry
  int value;            // the cell afterwards
  const char* message;  // the last message, or "" for none
};

class YEditorTyping : public ::testing::TestWithParam<TypingCase> {};

// Every key goes to the same cell through TypeRepeat, with no StartNewEntry between keys, so the
// digits accumulate. "12" gives 12, and a third digit that would pass the range is refused with a
// message, keeping 12. A tab or a wrong character ends the value, so the next digit starts a new
// one: "4x8" ends at 8, and the message names the key in upper case.
TEST_P(YEditorTyping, KeysBuildTheValue) {
  // Messages raised while the scope lives are collected and read back through s.dialogs instead of
  // being shown.
  ScriptedDialogsScope s;
  TYEditor editor = Created(3, 2);
  for (const char* k = GetParam().keys; *k != '\0'; ++k) editor.TypeRepeat(1, 1, *k);
  EXPECT_EQ(editor.Taxon(1).Repeats[0], GetParam().value);
  const auto messages = s.dialogs.messages();
  // An empty expected message means no message may appear at all, not merely that the last one
  // matches.
  if (*GetParam().message == '\0') {
    EXPECT_TRUE(messages.empty());
  } else {
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), GetParam().message);
  }
}

// The lambda names each instance after its case, so the name fields must be distinct and valid as
// test-name identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, YEditorTyping,
    ::testing::Values(TypingCase{"TwoDigits", "12", 12, ""},
                      TypingCase{"ThirdDigitExceeds", "123", 12, "The value exceeds the maximum."},
                      TypingCase{"FirstDigitReplacesUndetermined", "7", 7, ""},
                      TypingCase{"TabStartsNewValue", "5\t7", 7, ""},
                      TypingCase{"WrongKeyStartsNewValue", "4x8", 8, "Wrong character: X"},
                      TypingCase{"NinetyNine", "99", 99, ""},
                      TypingCase{"LeadingZero", "09", 9, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- taxa and loci ---

TEST(YEditorTaxa, NewNameFillsTheFirstGap) {
  // Once taxon 2 is renamed, SQ1 and SQ3 are taken, so the first free name is SQ2. Renaming taxon
  // 3 to SQ3 leaves its name as it was.
  TYEditor editor = Created(3, 1);
  editor.RenameTaxon(2, "X");
  editor.RenameTaxon(3, "SQ3");
  EXPECT_EQ(editor.FreeTaxonName(), "SQ2");
  // Insert places the new taxon at the given index and moves the former taxa 2 and 3 down by one.
  // Its only cell takes the locus default, 99.
  const int at = editor.AddTaxon(TYInsertKind::Insert, 2);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(editor.Taxon(2).Name, "SQ2");
  EXPECT_EQ(editor.Taxon(2).Repeats, std::vector<uint8_t>{99});
}

// SetInfo takes the field first and the taxon second, and fields are 1-based: field 2 lands in
// Info[1]. The duplicate is placed right after taxon 2, copies its repeats and information, and is
// named SQ4 because SQ1..SQ3 are in use.
TEST(YEditorTaxa, DuplicateGoesAfterTheCurrentOneWithItsValues) {
  TYEditor editor = Created(3, 2);
  editor.SetRepeat(2, 1, 14);
  editor.SetInfo(2, 2, "EUROPE");
  EXPECT_EQ(editor.AddTaxon(TYInsertKind::Duplicate, 2), 3);
  EXPECT_EQ(editor.Taxon(3).Name, "SQ4");
  EXPECT_EQ(editor.Taxon(3).Repeats, (std::vector<uint8_t>{14, 99}));
  EXPECT_EQ(editor.Taxon(3).Info[1], "EUROPE");
  // With four taxa, AddFinal returns 5, the place after the last taxon, whatever index it is
  // given.
  EXPECT_EQ(editor.AddTaxon(TYInsertKind::AddFinal, 1), 5);
}

TEST(YEditorTaxa, LastTaxonAndLastLocusCannotBeDeleted) {
  ScriptedDialogsScope s;
  TYEditor editor("ychrom");
  // Opening small.ych raises the microvariant warning before any deletion, so that warning heads
  // the expected message list. The sequence of deletions shows the file holds two taxa and three
  // loci.
  ASSERT_TRUE(editor.Open(Fixture("small.ych")));
  ASSERT_TRUE(editor.DeleteTaxon(1));
  EXPECT_FALSE(editor.DeleteTaxon(1));
  ASSERT_TRUE(editor.DeleteLocus(3));
  ASSERT_TRUE(editor.DeleteLocus(1));
  EXPECT_FALSE(editor.DeleteLocus(1));
  // Opening says that the microvariant of small.ych is held as 99.
  const std::string microvariant =
      "Warning: These repeat values are not whole numbers of repeats and are read as 99 "
      "(undetermined); saving the file writes 99 in their place: B2 at DYS389I (12.2).";
  EXPECT_EQ(s.dialogs.messages(),
            (std::vector<std::string>{microvariant, CannotDeleteTaxon, CannotDeleteLocus}));
  EXPECT_EQ(editor.TaxaCount(), 1);
  EXPECT_EQ(editor.LociCount(), 1);
  EXPECT_EQ(editor.Taxon(1).Repeats, std::vector<uint8_t>{99});  // the microvariant's column
}

// The InsertLocus arguments, as the checks show, are position, default value and weight. The new
// locus at position 1 takes the first free name, CH3, fills its column with its default 5, and
// moves the existing columns right: {5, 99, 13}.
TEST(YEditorLoci, InsertDuplicateAndDefaultFillColumns) {
  TYEditor editor = Created(3, 2);
  editor.SetRepeat(1, 2, 13);
  ASSERT_TRUE(editor.InsertLocus(1, 5, 4));
  EXPECT_EQ(editor.Locus(1).Name, "CH3");
  EXPECT_EQ(editor.Locus(1).Weight, 4);
  EXPECT_EQ(editor.Locus(1).DefaultRepeat, 5);
  EXPECT_EQ(editor.Taxon(1).Repeats, (std::vector<uint8_t>{5, 99, 13}));
  // The duplicate of locus 3 is appended as locus 4, named CH4, with the copied values, including
  // the 13 of taxon 1.
  ASSERT_TRUE(editor.DuplicateLocus(3));
  EXPECT_EQ(editor.LociCount(), 4);
  EXPECT_EQ(editor.Locus(4).Name, "CH4");
  EXPECT_EQ(editor.Taxon(1).Repeats, (std::vector<uint8_t>{5, 99, 13, 13}));
  // Setting a default rewrites that column for every taxon, and it also stores the value as the
  // locus default that later taxa receive.
  ASSERT_TRUE(editor.SetDefaultRepeat(2, 20));
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(editor.Taxon(t).Repeats[1], 20);
  EXPECT_EQ(editor.Locus(2).DefaultRepeat, 20);
  // A new taxon takes every locus's default value.
  editor.AddTaxon(TYInsertKind::AddFinal, 0);
  // The value 5 and the value 20 come from the stored defaults. The duplicated locus 4 got 99 from
  // locus 3, whose default was never changed.
  EXPECT_EQ(editor.Taxon(4).Repeats, (std::vector<uint8_t>{5, 20, 99, 99}));
}

struct LimitCase {
  TYInsertKind kind;
  const char* taxaMessage;
  const char* lociMessage;
};

// Each insert kind has its own wording, down to the spacing, and the texts are compared exactly as
// written here.
TEST(YEditorLimits, TaxaAndLociAreRefusedAtTheLimitWithTheirWording) {
  const LimitCase cases[] = {
      {TYInsertKind::Insert,
       "The maximum number of taxa (30000) is attained. Please contact Movrel for help.",
       "The maximum number of loci (1000) is reached. Please contact Movrel for help."},
      {TYInsertKind::Duplicate,
       "The maximum number of taxa (30000)is attained. Please contact Movrel for help.",
       "The maximum number of loci (1000) is reached. Please contact Movrel for help."},
      {TYInsertKind::AddFinal,
       "The maximum number of taxa (30000) is reached. Please contact Movrel for help.",
       "The maximum number of loci (1000)is reached. Please contact Movrel for help."},
  };
  ScriptedDialogsScope s;
  // One editor sits at the taxon limit and the other at the locus limit. In each case the taxon
  // refusal, returning 0, comes before the locus refusal, returning false, which gives exactly two
  // messages in that order.
  TYEditor taxa = Created(ych_limits::MaxTaxa, 1);
  TYEditor loci = Created(3, ych_limits::MaxLoci);
  for (const LimitCase& c : cases) {
    // Clearing the messages keeps each case's comparison to its own two messages.
    s.dialogs.clear();
    EXPECT_EQ(taxa.AddTaxon(c.kind, 1), 0);
    EXPECT_FALSE(loci.CanAddLocus(c.kind));
    EXPECT_EQ(s.dialogs.messages(), (std::vector<std::string>{c.taxaMessage, c.lociMessage}));
  }
  // Besides CanAddLocus, the real insert and duplicate calls also refuse at the limit, and neither
  // count moves.
  EXPECT_FALSE(loci.InsertLocus(1, 0, 10));
  EXPECT_FALSE(loci.DuplicateLocus(1));
  EXPECT_EQ(taxa.TaxaCount(), ych_limits::MaxTaxa);
  EXPECT_EQ(loci.LociCount(), ych_limits::MaxLoci);
}

// --- committed cells ---

struct CommitCase {
  const char* text;
  int weight;                       // the weight afterwards (10 before)
  int frequency;                    // the frequency afterwards (1 before)
  std::vector<std::string> messages;
};

// A weight or frequency the .ych import would reset is refused and the value stays, as the rdf
// editor refuses a frequency of 0: a frequency of 0, an emptied cell, a number past the range. A
// text that is no number says so; a weight then becomes 0, a frequency is refused like 0.
TEST(YEditorCommit, WeightAndFrequencyTexts) {
  // Traced from the cases: "7x" gives 7 on both sides with no message, so trailing characters
  // after digits are ignored. A weight must be 0..99 and a frequency 1..9999. "300" is refused as
  // a weight, which stays 10, yet taken as a frequency. "10000" is refused on both sides.
  const std::string range = rdf_messages::FrequencyRange;
  const CommitCase cases[] = {
      {"12", 12, 12, {}},
      {"7x", 7, 7, {}},
      {"99", 99, 99, {}},
      {"0", 0, 1, {range}},
      {"", 10, 1, {WeightRange, range}},
      {"x", 0, 1, {BadWeight("CH1"), BadFrequency("SQ1"), range}},
      {"300", 10, 300, {WeightRange}},  // a weight is one byte of 0..99: refused, not wrapped
      {"9999", 10, 9999, {WeightRange}},
      {"10000", 10, 1, {WeightRange, range}},
      {"99999999999999", 0, 1, {BadWeight("CH1"), BadFrequency("SQ1"), range}},
  };
  // The same text goes to the weight of CH1 and then to the frequency of SQ1, so the weight's
  // messages always come before the frequency's.
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedDialogsScope s;
    testpaths::TempDir dir;
    TYEditor editor = Created(3, 1);
    // Saving first gives a saved baseline, and the clear drops the save message. Saved()
    // afterwards then depends only on whether either setter took the text.
    ASSERT_TRUE(editor.Save(dir.file("set.ych")));
    s.dialogs.clear();
    const bool weightTaken = editor.SetWeightText(1, c.text);
    const bool frequencyTaken = editor.SetFrequencyText(1, c.text);
    EXPECT_EQ(editor.Locus(1).Weight, c.weight);
    EXPECT_EQ(editor.Taxon(1).Frequency, c.frequency);
    EXPECT_EQ(s.dialogs.messages(), c.messages);
    // Refused on both sides, nothing changed: the data set is still the saved one.
    EXPECT_EQ(editor.Saved(), !weightTaken && !frequencyTaken);
  }
}

// Limits: a taxon name is cut to 15 characters, a locus name to 8 and an information field to 50.
// Fields run from 1 to 6, and field 7 is refused.
TEST(YEditorCommit, NamesAndInformationAreCut) {
  TYEditor editor = Created(3, 1);
  editor.RenameTaxon(1, "ABCDEFGHIJKLMNOPQR");
  editor.RenameLocus(1, "DYS389III");
  editor.SetInfo(6, 1, std::string(60, 'Z'));
  EXPECT_EQ(editor.Taxon(1).Name, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(editor.Locus(1).Name, "DYS389II");
  EXPECT_EQ(editor.Taxon(1).Info[5], std::string(50, 'Z'));
  EXPECT_FALSE(editor.SetInfo(7, 1, "X"));
}

// Pasting with nothing copied fails, and copying an empty cell leaves the clipboard as it was. A
// paste can target a different field and taxon than the copy came from.
TEST(YEditorCommit, InformationClipboard) {
  TYEditor editor = Created(3, 1);
  EXPECT_FALSE(editor.PasteInfo(1, 2));  // nothing copied yet
  editor.SetInfo(1, 1, "RED");
  editor.CopyInfo(2, 1);                 // an empty cell copies nothing
  editor.CopyInfo(1, 1);
  EXPECT_TRUE(editor.PasteInfo(3, 2));
  EXPECT_EQ(editor.Taxon(2).Info[2], "RED");
}

// Undo has one step only. It restores the state before the last change, after which CanUndo is
// false and a second Undo returns false and changes nothing.
TEST(YEditorUndo, RestoresOnlyTheStateBeforeTheLastChange) {
  TYEditor editor = Created(3, 2);
  editor.SetRepeat(1, 1, 11);
  editor.SetRepeat(1, 2, 22);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Taxon(1).Repeats, (std::vector<uint8_t>{11, 99}));
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.Undo());
  EXPECT_EQ(editor.Taxon(1).Repeats, (std::vector<uint8_t>{11, 99}));
}

// --- check, save, open ---

struct CheckCase {
  const char* name;
  std::function<void(TYEditor&)> change;
  std::string message;
  int taxon, locus;
};

// CheckData reports the first problem as a taxon and a locus index, with 0 on the side that is not
// involved. Taxon names are checked before locus names. For a pair of equal names, the earlier
// index is the one selected: taxon 2 rather than 3, and locus 1 rather than 2. A failed check also
// sets CheckFailed.
TEST(YEditorCheck, FirstProblemIsShownAndSelected) {
  const CheckCase cases[] = {
      {"EmptyLastTaxon", [](TYEditor& e) { e.RenameTaxon(3, ""); }, EmptyTaxonName, 3, 0},
      {"SameTaxa", [](TYEditor& e) { e.RenameTaxon(3, "SQ2"); }, DuplicateTaxonName("SQ2"), 2, 0},
      {"EmptyLocus", [](TYEditor& e) { e.RenameLocus(2, ""); }, EmptyLocusName, 0, 2},
      {"SameLoci", [](TYEditor& e) { e.RenameLocus(1, "CH2"); }, DuplicateLocusName("CH2"), 0, 1},
      {"TaxaBeforeLoci",
       [](TYEditor& e) {
         e.RenameLocus(1, "");
         e.RenameTaxon(1, "");
       },
       EmptyTaxonName, 1, 0},
      // Names differ by case only: not the same name.
      {"CaseCounts", [](TYEditor& e) { e.RenameTaxon(3, "sq2"); }, "", 0, 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogsScope s;
    TYEditor editor = Created(3, 2);
    // Each case changes its own fresh editor, so no problem carries over from an earlier case.
    c.change(editor);
    const auto problem = editor.CheckData();
    if (c.message.empty()) {
      EXPECT_FALSE(problem.has_value());
      EXPECT_TRUE(s.dialogs.messages().empty());
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->taxon, c.taxon);
    EXPECT_EQ(problem->locus, c.locus);
    EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(editor.CheckFailed());
  }
}

TEST(YEditorSave, SaveOpenRoundTripForcesTheExtension) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  TYEditor editor = Created(3, 2);
  editor.SetRepeat(2, 1, 14);
  editor.SetFrequencyText(3, "25");
  editor.SetInfo(4, 1, "G1");
  editor.RenameLocus(2, "DYS389II");
  // Queues the path the scripted save dialog will return. The editor then replaces its .txt
  // extension with .ych.
  s.dialogs.saveFile((dir.path() / "data.txt").string());
  ASSERT_TRUE(editor.SaveWithDialog());
  const std::string saved = (dir.path() / "data.ych").string();
  EXPECT_EQ(editor.FileName(), saved);
  EXPECT_TRUE(editor.Saved());
  EXPECT_EQ(s.dialogs.lastFileRequest()->filter, "Y chromosomal data format (*.ych)|*.ych");

  TYEditor reopened("ychrom");
  ASSERT_TRUE(reopened.Open(saved));
  // Sequences compare whole, which covers names, information, repeats and the frequency of 25.
  // Loci are checked by count, renamed name and weight.
  EXPECT_EQ(reopened.DataSet().Sequences, editor.DataSet().Sequences);
  ASSERT_EQ(reopened.LociCount(), 2);
  EXPECT_EQ(reopened.Locus(2).Name, "DYS389II");
  EXPECT_EQ(reopened.Locus(1).Weight, editor.Locus(1).Weight);
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{Saved});
}

// Every value the editor lets the user enter, at the ends of its range, is written so that the
// file reads back as the editor holds it (the loci's default values included), and a taxon added
// after reopening gets the undetermined value at every locus, as in a new data set.
TEST(YEditorSave, EveryValueTheEditorWritesReadsBackAndNewTaxaAreUndetermined) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  // Weight 0 sets the low end of the weight range from the start. StartNewEntry before each typed
  // value makes each key begin a new number, so '0' and '1' replace the 99 with 0 and 1.
  TYEditor editor = Created(3, 4, 0);
  for (const auto& [locus, key] : {std::pair{1, '0'}, std::pair{2, '1'}}) {
    editor.StartNewEntry();
    ASSERT_TRUE(editor.TypeRepeat(1, locus, key));
  }
  editor.StartNewEntry();
  // Typing '9' and then '8' in one entry builds 98, the largest value below the undetermined 99.
  // Locus 4 stays at 99, which gives {0, 1, 98, 99}.
  ASSERT_TRUE(editor.TypeRepeat(1, 3, '9'));
  ASSERT_TRUE(editor.TypeRepeat(1, 3, '8'));
  // Weights 99 and 0, frequencies 9999 and 1, names of 15 and 8 characters, and information of 15
  // and 50 characters are each at or near an end of what the editor accepts.
  ASSERT_TRUE(editor.SetWeightText(2, "99"));
  ASSERT_TRUE(editor.SetWeightText(3, "0"));
  ASSERT_TRUE(editor.SetFrequencyText(1, "9999"));
  ASSERT_TRUE(editor.SetFrequencyText(2, "1"));
  ASSERT_TRUE(editor.RenameTaxon(1, "ABCDEFGHIJKLMNO"));
  ASSERT_TRUE(editor.RenameTaxon(2, "ABCDEFGHIJKLMN"));
  ASSERT_TRUE(editor.RenameLocus(1, "DYS389II"));
  ASSERT_TRUE(editor.SetInfo(1, 1, "ABCDEFGHIJKLMNO"));
  ASSERT_TRUE(editor.SetInfo(6, 2, std::string(50, 'Q')));
  ASSERT_TRUE(editor.Save(dir.file("set.ych")));
  EXPECT_EQ(editor.Taxon(1).Repeats, (std::vector<uint8_t>{0, 1, 98, 99}));

  TYEditor reopened("ychrom");
  ASSERT_TRUE(reopened.Open(editor.FileName()));
  // The whole data set must match, including each locus's default value.
  EXPECT_EQ(reopened.DataSet(), editor.DataSet());
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{Saved});

  // After reopening, a new taxon gets 99 at every locus, whichever kind of insert adds it.
  const std::vector<uint8_t> undetermined(4, ych_limits::Undetermined);
  EXPECT_EQ(reopened.Taxon(reopened.AddTaxon(TYInsertKind::Insert, 1)).Repeats, undetermined);
  EXPECT_EQ(reopened.Taxon(reopened.AddTaxon(TYInsertKind::AddFinal, 0)).Repeats, undetermined);
}

TEST(YEditorSave, FailedWriteIsNoSave) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  TYEditor editor = Created(3, 2);
  // The target folder does not exist, so the write fails and the editor stays unsaved.
  EXPECT_FALSE(editor.Save((dir.path() / "missing" / "data.ych").string()));
  EXPECT_FALSE(editor.Saved());
  // Some message must appear, and it may not be the Saved confirmation.
  for (const std::string& m : s.dialogs.messages()) EXPECT_NE(m, Saved);
  EXPECT_FALSE(s.dialogs.messages().empty());
}

TEST(YEditorSave, CheckProblemStopsTheSaveBeforeTheDialog) {
  ScriptedDialogsScope s;
  TYEditor editor = Created(3, 2);
  editor.RenameTaxon(1, "SQ2");
  // The data check runs before any file dialog. The duplicate name is the only message, and
  // nothing is saved.
  EXPECT_FALSE(editor.SaveWithDialog());  // no save dialog queued: none may appear
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{DuplicateTaxonName("SQ2")});
}

// An unsaved editor asks NotSaved, and Cancel keeps the editor open. After a save, exit shows
// Completed without asking. A change after that makes it ask again, and Ok lets it close.
TEST(YEditorExit, AsksUntilSavedAndAgainAfterAChange) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  TYEditor editor = Created(3, 2);
  s.dialogs.answer(DialogAnswer::Cancel);
  EXPECT_FALSE(editor.ConfirmExit());
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{NotSaved});
  ASSERT_TRUE(editor.Save((dir.path() / "a.ych").string()));
  s.dialogs.clear();
  EXPECT_TRUE(editor.ConfirmExit());
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{Completed});
  editor.SetRepeat(1, 1, 3);
  s.dialogs.answer(DialogAnswer::Ok);
  EXPECT_TRUE(editor.ConfirmExit());
  EXPECT_EQ(s.dialogs.questions(), std::vector<std::string>{NotSaved});
}

TEST(YEditorOpen, FatalErrorKeepsNothing) {
  ScriptedDialogsScope s;
  TYEditor editor("ychrom");
  // The fatal count error leaves no data set at all, so the taxon count is 0, and LocusCount(1) is
  // the only message.
  EXPECT_FALSE(editor.Open(Fixture("bad_count.ych")));
  EXPECT_EQ(editor.TaxaCount(), 0);
  EXPECT_EQ(s.dialogs.messages(), std::vector<std::string>{ych_messages::LocusCount(1)});
}

TEST(YEditorOpen, RepeatValueThatIsNoNumberKeepsTheOpenDataSet) {
  testpaths::TempDir dir;
  ScriptedDialogsScope s;
  TYEditor editor("ychrom");
  ASSERT_TRUE(editor.Open(Fixture("small.ych")));
  editor.SetRepeat(1, 1, 17);
  const TDataSet before = editor.DataSet();
  const std::string bad = (dir.path() / "typo.ych").string();
  const std::string text = "DYS19,DYS390\r\n10,10\r\n\r\nT1;\r\n12,1a\r\n1\r\n";
  {
    std::ofstream out(bad, std::ios::binary);
    out << text;
  }
  s.dialogs.clear();
  // The failed open leaves the earlier data set, its file name and its unsaved state exactly as
  // they were.
  EXPECT_FALSE(editor.Open(bad));
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{"The repeat value \"1a\" of taxon T1 (line 5) at locus "
                                     "DYS390 is not a number. Please correct the data file and "
                                     "then try again."});
  EXPECT_EQ(editor.DataSet(), before);
  EXPECT_EQ(editor.FileName(), Fixture("small.ych"));
  EXPECT_FALSE(editor.Saved());
  // Nothing is written: the refused file is as it was and stands alone.
  std::ifstream in(bad, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  // The directory holds only the file written above, so opening it created no other file beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(YEditorOpen, RealDataKeepsLongLocusNamesAndMarksMicrovariants) {
  SKIP_WITHOUT_SHARED_DATA("mj/peru_ystr.ych");
  ScriptedDialogsScope s;
  // The two editors use the modes "ychrom" and "mixed". Only peru's warning appears, so danes
  // opens without any message.
  TYEditor danes("ychrom"), peru("mixed");
  ASSERT_TRUE(danes.Open(testpaths::sharedData("mj/danes_ystr.ych").string()));
  ASSERT_TRUE(peru.Open(testpaths::sharedData("mj/peru_ystr.ych").string()));
  // The microvariant is held as 99, and the editor says so for each taxon and locus.
  EXPECT_EQ(s.dialogs.messages(),
            std::vector<std::string>{
                "Warning: These repeat values are not whole numbers of repeats and are read as 99 "
                "(undetermined); saving the file writes 99 in their place: PIU02 at DYS392 (12.2); "
                "PIU12 at DYS392 (12.2)."});
  EXPECT_EQ(danes.Locus(2).Name, "DYS389I");
  EXPECT_EQ(danes.Locus(3).Name, "DYS389II");
  EXPECT_EQ(danes.TaxaCount(), 136);
  EXPECT_EQ(peru.Locus(23).Name, "YGATAH4");
  // Repeats is 0-based, so index 7 is the eighth locus, DYS392 in the warning. Its 12.2 is held as
  // 99, while a whole value at another locus keeps its number.
  EXPECT_EQ(peru.Taxon(13).Repeats[7], ych_limits::Undetermined);  // "12.2"
  EXPECT_EQ(peru.Taxon(13).Repeats[4], 32);
}
