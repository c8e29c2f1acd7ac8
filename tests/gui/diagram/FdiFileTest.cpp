// Writing and reading formatted diagram files.
#include "Dia_File.h"
#include "DiagramReadBack.h"
#include "DiagramTestUtil.h"
#include "FdiFile.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"
#include "UHelp.h"

#include <gtest/gtest.h>

namespace {

using namespace diagramtest;

// The text of a fixture in tests/data/diagram.
std::string Fixture(const std::string& name) {
  return testpaths::readFile(testpaths::testData("diagram/" + name));
}

TEST(FdiFile, StyledFixtureReadsExactlyAndWritesBackByteIdentical) {
  ScriptedDialogsScope scope;
  const std::string path = testpaths::testData("diagram/styled.fdi").string();
  TNetwork_Diagramm d;
  TDrawOptions o;
  o.ShowCharacters = true;
  ASSERT_TRUE(ReadFdiFile(d, path, o));
  EXPECT_TRUE(scope.dialogs.messages().empty());

  TDrawOptions expected{true, false, false, true, true, false, 5, 25, 2};
  EXPECT_EQ(o, expected);
  EXPECT_EQ(d.DiagramCenter, (TIntPoint{400, 300}));
  EXPECT_EQ(d.ImageCenter, (TIntPoint{410, 320}));
  ASSERT_EQ(d.NodeCount(), 3);
  const TaxonType& a = d.Taxa[0];
  EXPECT_EQ(a.Name, "Alpha");
  EXPECT_EQ(a.Label, "Alpha");
  EXPECT_EQ(a.NameStyle, fsBold | fsItalic);
  EXPECT_EQ(a.NameColor, 255);
  EXPECT_EQ(a.Frequency, 5);
  EXPECT_EQ(a.OrigFrequency, 3);
  EXPECT_EQ(a.Info[1], (InfoPair{"Region", "North"}));
  EXPECT_EQ(a.Info[0], (InfoPair{"Ethnic group", "Hunters"}));
  EXPECT_EQ(a.Info[2], (InfoPair{"Haplogroup", "H1"}));
  EXPECT_EQ(a.Info[3], (InfoPair{"Group1", "g1"}));
  EXPECT_EQ(a.Info[5], (InfoPair{"Group3", "x"}));
  EXPECT_DOUBLE_EQ(a.X, 100);
  EXPECT_DOUBLE_EQ(a.Y, -20);
  EXPECT_EQ(a.Pies, (PieType{{"", 65535, 3, bsSolid}, {"", 255, 2, bsDiagCross}}));
  EXPECT_EQ(a.LineWidth, 2);
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(d.Taxa[1].LineStyle, psClear);
  EXPECT_EQ(d.Taxa[1].Info[1], (InfoPair{"Geography", ""}));
  EXPECT_EQ(d.Taxa[2].NameStyle, fsUnderline | fsStrikeOut);
  EXPECT_EQ(d.Taxa[2].Pies[0].PiePattern, bsFDiagonal);
  EXPECT_FALSE(d.Taxa[2].Active);

  ASSERT_EQ(d.LinkCount(), 2);
  const LinkType& l = d.Links[0];
  EXPECT_EQ(l.Taxon1, "Alpha");
  EXPECT_EQ(l.Taxon2, "mv1");
  EXPECT_TRUE(l.InTorso);
  ASSERT_EQ(l.MutationCount(), 2);
  EXPECT_EQ(l.Mutations[0].Character, "pos3");
  EXPECT_EQ(l.Mutations[0].Name, "pos3");
  EXPECT_EQ(l.Mutations[0].NameStyle, fsBold | fsUnderline);
  EXPECT_EQ(l.Mutations[0].NameColor, 255);
  EXPECT_EQ(l.Mutations[1].NameHeight, 7);
  EXPECT_EQ(l.LineColor, 8421504);
  EXPECT_EQ(d.Links[1].MutationCount(), 0);
  EXPECT_EQ(d.Links[1].LineStyle, psClear);
  EXPECT_EQ(d.Links[1].LineWidth, 3);
  EXPECT_FALSE(d.Links[1].Active);

  EXPECT_EQ(d.HelpPointLinks[0].Points, (std::vector<HelpPoint>{{120, 190}, {130, 195}}));
  EXPECT_EQ(d.TotalTaxa, 6);
  EXPECT_EQ(d.TotalHaplotypes, 2);
  EXPECT_EQ(d.EquivalentTaxa, (std::vector<EquiTaxonType>{{"Alpha", "Beta"}}));
  EXPECT_EQ(d.SteinerLength, 3);
  EXPECT_EQ(d.SteinerTrees, (std::vector<SubTree>{{1, 2}, {1}}));
  EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2}));
  ASSERT_EQ(d.ColorSchemes.size(), 1u);
  EXPECT_EQ(d.ColorSchemes[0], (SchemeType{"Region", true, {255, 65280}, {"North", "South"}}));

  EXPECT_EQ(FdiText(d, o), testpaths::readFile(path));
}

// A diagram as the drawing window has it after reading a .out file and laying it out.
TNetwork_Diagramm LaidOutDemo() {
  TNetwork_Diagramm d;
  EXPECT_TRUE(LoadOutFile(d, testpaths::testData("diagram/demo.out").string()));
  for (int i = 0; i < d.NodeCount(); ++i) {
    d.Taxa[i].X = 100 + 40.5 * i;  // halves round to even when written
    d.Taxa[i].Y = 80 - 10.25 * i;
    d.Taxa[i].Active = true;
  }
  d.Links[3].Mutations.clear();  // a link with no mutations is legal
  d.HelpPointLinks.push_back({"     1", "mv   1", {{1.5, 2.5}, {3, 4}}});
  d.SteinerNetwork = {1, 2};
  d.BuildColorSchemes();
  d.ColorSchemes[1].SchemeActive = true;
  d.SetTaxonPieFrequencies(1, {1, 1}, false, false);
  d.SetTaxonPiePattern(1, 2, bsBDiagonal, false, false);
  d.Taxa[0].NameStyle = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  d.Links[0].Mutations[0].NameStyle = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  return d;
}

TEST(FdiFile, WriteReadWriteIsByteIdentical) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  TNetwork_Diagramm d = LaidOutDemo();
  const TDrawOptions o{true, true, true, false, false, true, 4, 16, 3};
  std::string error;
  ASSERT_TRUE(WriteFdiFile(d, dir.file("a.fdi"), o, &error)) << error;
  const std::string first = testpaths::readFile(dir.file("a.fdi"));
  EXPECT_TRUE(first.starts_with("SHOW_NODENAMES;TRUE\r\nNODES_PROPORTIONAL;TRUE\r\n"));
  EXPECT_NE(first.find(";NUMBER_OF_MUTATIONS;0;LINK_LINE_WIDTH;"), std::string::npos);
  EXPECT_NE(first.find("STEINER_LENGTH;0\r\nNUMBER_OF_STEINER_TREES;0\r\nSTEINER_NETWORK;1;2;\r\n"),
            std::string::npos);

  TNetwork_Diagramm back;
  TDrawOptions read;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("a.fdi"), read));
  EXPECT_EQ(read, o);
  // Names become labels, positions whole numbers.
  EXPECT_EQ(back.Taxa[0].Name, "Alpha");
  EXPECT_EQ(back.Links[0].Taxon2, "mv   1");
  EXPECT_DOUBLE_EQ(back.Taxa[1].X, 140);   // 140.5 -> even
  EXPECT_DOUBLE_EQ(back.Taxa[1].Y, 70);    // 69.75
  EXPECT_EQ(back.Taxa[0].Pies.size(), 2u);
  EXPECT_EQ(back.Taxa[0].NameStyle, d.Taxa[0].NameStyle);
  EXPECT_EQ(back.Links[0].Mutations[0].NameStyle, d.Links[0].Mutations[0].NameStyle);
  EXPECT_EQ(back.ColorSchemes, d.ColorSchemes);
  ASSERT_TRUE(WriteFdiFile(back, dir.file("b.fdi"), read));
  EXPECT_EQ(testpaths::readFile(dir.file("b.fdi")), first);
  EXPECT_TRUE(scope.dialogs.messages().empty());
}

// Taxa of one name in the data are kept apart in the network (as 1 and 3), but share their label,
// which the file names nodes by. Each such node is written under its label and a number, with
// the label beside it, so that every link keeps its ends and the labels read back as they were.
TEST(FdiFile, NodesOfOneLabelKeepTheirLinksAndLabels) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  std::string out = testpaths::readFile(testpaths::testData("diagram/demo.out"));
  for (const auto& [from, to] : {std::pair{"Mapping of taxon;     3;Gamma", "Mapping of taxon;     3;Alpha"},
                                 {"Mapping of taxon;     4;Delta", "Mapping of taxon;     4;Alpha (2)"},
                                 {"Mapping of taxon;     5;Eps", "Mapping of taxon;     5;Alpha"}}) {
    const std::size_t at = out.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    out.replace(at, std::string(from).size(), to);
  }
  testpaths::writeFile(dir.file("same.out"), out);
  TNetwork_Diagramm d;
  ASSERT_TRUE(LoadOutFile(d, dir.file("same.out")));
  for (int i = 0; i < d.NodeCount(); ++i) {
    d.Taxa[i].X = 10 * i;
    d.Taxa[i].Y = 5 * i;
  }
  const int fifth = d.FindNode("     5");
  ASSERT_GE(fifth, 0);
  ASSERT_EQ(d.Taxa[fifth].Label, "Alpha");
  d.HelpPointLinks.push_back({"     5", "     2", {{1, 2}}});
  ASSERT_TRUE(WriteFdiFile(d, dir.file("same.fdi"), TDrawOptions{}));
  const std::string first = testpaths::readFile(dir.file("same.fdi"));
  EXPECT_NE(first.find("TAXON_NAME;Alpha (3);TAXON_LABEL;Alpha;"), std::string::npos) << first;
  EXPECT_NE(first.find("TAXON_NAME;Alpha (4);TAXON_LABEL;Alpha;"), std::string::npos) << first;

  TNetwork_Diagramm back;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("same.fdi"), o)) << testing::PrintToString(scope.dialogs.messages());
  ExpectReadBackAsSaved(back, d);
  EXPECT_EQ(back.FindNode(back.HelpPointLinks[0].Taxon1), fifth);
  ASSERT_TRUE(WriteFdiFile(back, dir.file("again.fdi"), o));
  EXPECT_EQ(testpaths::readFile(dir.file("again.fdi")), first);
  EXPECT_TRUE(scope.dialogs.messages().empty());
}

TEST(FdiFile, SemicolonsInTextsAreWrittenAsCommas) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 0, 0), Node("b", 10, 0)};
  d.Taxa[0].Label = "A;1";
  d.Taxa[0].Info[1] = {"Region", "N;S"};
  d.Links = {Link("a", "b", {"c;1"})};
  d.ColorSchemes = {{"Re;gion", false, {1}, {"x;y"}}};
  ASSERT_TRUE(WriteFdiFile(d, dir.file("s.fdi"), TDrawOptions{}));
  TNetwork_Diagramm back;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("s.fdi"), o));
  EXPECT_EQ(back.Taxa[0].Name, "A,1");
  EXPECT_EQ(back.Taxa[0].Info[1].InfoValue, "N,S");
  EXPECT_EQ(back.Links[0].Taxon1, "A,1");
  EXPECT_EQ(back.Links[0].Mutations[0].Name, "c,1");
  EXPECT_EQ(back.ColorSchemes[0], (SchemeType{"Re,gion", false, {1}, {"x,y"}}));
}

TEST(FdiFile, WriterDetails) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 0, 0)};
  d.Taxa[0].Info[1] = {"Geo", "v"};  // any label but "Region" counts as geography
  d.Taxa[0].Info[0] = {"Ethnic group", "e"};
  d.Taxa[0].LineStyle = psDash;     // neither solid nor clear: not written
  d.Taxa[0].Pies[0].PiePattern = 9;  // no such pattern: not written
  const std::string text = FdiText(d, TDrawOptions{});
  EXPECT_NE(text.find("TAXON_GEOGRAPHY;v;TAXON_ETHNIC_GROUP;e;TAXON_LINEAGE;;"), std::string::npos);
  EXPECT_EQ(text.find("TAXON_LINE_STYLE"), std::string::npos);
  EXPECT_EQ(text.find("TAXON_STYLE_PIE"), std::string::npos);
  EXPECT_EQ(text.find("STEINER"), std::string::npos);
  const std::vector<std::string> lines = SplitTextLines(text);
  ASSERT_GE(lines.size(), 22u);
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[13], "NUMBER_OF_TAXA;1");
  EXPECT_EQ(lines[15], "");  // after the taxa
  EXPECT_EQ(lines[16], "NUMBER_OF_LINKS;0");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "NUMBER_OF_HELP_POINT_LINKS;0");
  EXPECT_EQ(lines[19], "");
}

TEST(FdiFile, ReaderDetails) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("r.fdi"),
                       "MIN_CIRC_RADIUS;7\n\nUNKNOWN_KEY;1\nNUMBER_OF_TAXA;2\n"
                       "TAXON_NAME;a;TAXON_COLOR_PIE3;255;TAXON_GROUP2;Lbl;val;TAXON_COLOR;77;TAXON_STYLE;CROSS\n"
                       "\n"
                       "NUMBER_OF_LINKS;1\n"
                       "LINK_TAXON1;a;NUMBER_OF_MUTATIONS;3;MUTATION1_NAME;m1;MUTATION3_NAME;m3;LINK_ACTIVE;TRUE\n"
                       "NUMBER_OF_STEINER_TREES;2\nSTEINER_TREE;1;\nSTEINER_TREE;\n"
                       "STEINER_NETWORK;1;\n"
                       "COLOR_SCHEME;SCHEME_TYPE;T;SCHEME_ITEM;a;ITEM_COLOR;5;SCHEME_ITEM;b;7;SCHEME_ITEM;c;ITEM_COLOR;9;\n");
  TNetwork_Diagramm d;
  TDrawOptions o;
  o.MaxRadius = 99;
  ASSERT_TRUE(ReadFdiFile(d, dir.file("r.fdi"), o));
  EXPECT_EQ(o.MinRadius, 7);
  EXPECT_EQ(o.MaxRadius, 99);  // absent: the caller's value
  ASSERT_EQ(d.NodeCount(), 2);
  EXPECT_EQ(d.Taxa[0].Pies, (PieType{{"", 77, 0, bsCross}, {}, {"", 255, 0, 0}}));
  EXPECT_EQ(d.Taxa[0].Info[4], (InfoPair{"Lbl", "val"}));
  EXPECT_EQ(d.Taxa[1], TaxonType{});  // an empty line leaves its element empty
  ASSERT_EQ(d.Links[0].MutationCount(), 3);
  EXPECT_EQ(d.Links[0].Mutations[0].Name, "m1");
  EXPECT_EQ(d.Links[0].Mutations[1].Name, "");  // out of order: skipped
  EXPECT_TRUE(d.Links[0].Active);
  EXPECT_EQ(d.SteinerTrees, (std::vector<SubTree>{{1}, {}}));
  EXPECT_EQ(d.SteinerNetwork, (SubTree{1}));
  // The link's missing second end is the name of the taxon left empty.
  EXPECT_EQ(d.Links[0].Taxon2, "");
  // "b" has no announced colour: yellow, and the field in its place is dropped.
  EXPECT_EQ(d.ColorSchemes[0], (SchemeType{"T", false, {5, 65535, 9}, {"a", "b", "c"}}));
}

// A taxon line without frequency items gives a node without pie segments; saved, it once came back
// with a black segment, as each frequency item gives the node one.
TEST(FdiFile, ATaxonWithoutFrequencyReadsBackWithoutSegments) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("n.fdi"), "NUMBER_OF_TAXA;2\r\nTAXON_NAME;a;TAXON_X;5\r\n\r\n");
  TNetwork_Diagramm d;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(d, dir.file("n.fdi"), o));
  ASSERT_TRUE(d.Taxa[0].Pies.empty());
  ASSERT_TRUE(WriteFdiFile(d, dir.file("saved.fdi"), o));
  TNetwork_Diagramm back;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("saved.fdi"), o));
  EXPECT_TRUE(back.Taxa[0].Pies.empty());
  EXPECT_TRUE(back.Taxa[1].Pies.empty());
  EXPECT_EQ(FdiText(back, o), testpaths::readFile(dir.file("saved.fdi")));
}

struct FdiErrorCase {
  const char* name;
  std::string text;
  std::string message;
};

class FdiErrors : public testing::TestWithParam<FdiErrorCase> {};

TEST_P(FdiErrors, AreRefusedWithTheirMessage) {
  const FdiErrorCase& c = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  const std::string path = dir.file("e.fdi");
  testpaths::writeFile(path, c.text);
  TNetwork_Diagramm d;
  TDrawOptions o;
  EXPECT_FALSE(ReadFdiFile(d, path, o));
  // "{file}" in a message stands for the file's path.
  std::string message = c.message;
  if (const auto at = message.find("{file}"); at != std::string::npos)
    message.replace(at, 6, path);
  EXPECT_EQ(scope.dialogs.messages(), std::vector<std::string>{message});
}

// Files that are no diagram at all once opened as an empty one; they are refused, and the caller's
// drawing options stay as they were.
TEST(FdiFile, NoDiagramLeavesTheOptionsAlone) {
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("t.fdi"), "Notes\r\nMIN_CIRC_RADIUS is 3\r\n");
  TNetwork_Diagramm d;
  TDrawOptions o;
  o.MinRadius = 11;
  const TDrawOptions before = o;
  EXPECT_FALSE(ReadFdiFile(d, dir.file("t.fdi"), o));
  EXPECT_EQ(o, before);
  EXPECT_EQ(d.NodeCount(), 0);
  EXPECT_EQ(scope.dialogs.messages().size(), 1u);
}

const std::string kTaxa = "Error in data file: Specified number of taxa does not agree with available taxa.";
const std::string kLinks = "Error in data file: Specified number of links does not agree with available links.";
const std::string kHelp =
    "Error in data file: Specified number of links containing help points does not agree with "
    "available links with help points.";
const std::string kEquivalent =
    "Error in data file: Specified number of equivalent taxa does not agree with available equivalent "
    "taxa.";
const std::string kSteiner =
    "Error in data file: Specified number of steiner trees does not agree with available steiner trees.";

INSTANTIATE_TEST_SUITE_P(
    Files, FdiErrors,
    testing::Values(
        FdiErrorCase{"TaxaBlockEndsEarly", "NUMBER_OF_TAXA;3\r\nTAXON_NAME;a\r\nTAXON_NAME;b\r\n", kTaxa},
        FdiErrorCase{"NegativeTaxa", "NUMBER_OF_TAXA;-1\r\n", kTaxa},
        FdiErrorCase{"HugeTaxa", "NUMBER_OF_TAXA;2000000000\r\n", kTaxa},
        FdiErrorCase{"PieSegmentZero", "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a;TAXON_COLOR_PIE0;1;\r\n", kTaxa},
        FdiErrorCase{"PieSegmentHuge", "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a;TAXON_PIE_FREQUENCY999999999;1;\r\n", kTaxa},
        FdiErrorCase{"PieSegmentMissing", "NUMBER_OF_TAXA;1\r\nTAXON_STYLE_PIE;SOLID;\r\n", kTaxa},
        FdiErrorCase{"LinksBlockEndsEarly", "NUMBER_OF_LINKS;2\r\nLINK_TAXON1;a\r\n", kLinks},
        FdiErrorCase{"NegativeMutations", "NUMBER_OF_LINKS;1\r\nNUMBER_OF_MUTATIONS;-3;LINK_ACTIVE;TRUE\r\n", kLinks},
        FdiErrorCase{"HugeMutations", "NUMBER_OF_LINKS;1\r\nNUMBER_OF_MUTATIONS;999999999;LINK_ACTIVE;TRUE\r\n", kLinks},
        FdiErrorCase{"HelpPointLinksEndEarly", "NUMBER_OF_HELP_POINT_LINKS;1\r\n", kHelp},
        FdiErrorCase{"HugeHelpPoints", "NUMBER_OF_HELP_POINT_LINKS;1\r\nNUMBER_OF_HELP_POINTS;500000000;\r\n", kHelp},
        FdiErrorCase{"EquivalentEndsEarly", "NUMBER_EQUIVALENT_TAXA;2\r\nEQUIVALENT_TAXA;a;b\r\n", kEquivalent},
        FdiErrorCase{"NegativeSteinerTrees", "NUMBER_OF_STEINER_TREES;-2\r\n", kSteiner},
        FdiErrorCase{"SteinerTreesEndEarly", "NUMBER_OF_STEINER_TREES;1\r\n", kSteiner},
        // Names and numbers that point nowhere, once read without a word: a node left out of the
        // drawing, a link joined to the first of two nodes of one name, a tree's link dropped.
        FdiErrorCase{"LinkToANodeTheFileDoesNotHold", Fixture("link_to_absent_node.fdi"),
                     "Error in data file, line 9: link 2 ends at the node \"D\", which the file does "
                     "not hold."},
        // A help-point link to a name no taxon has once lost its bend points without a word.
        FdiErrorCase{"HelpPointLinkToANodeTheFileDoesNotHold", Fixture("help_point_to_absent_node.fdi"),
                     "Error in data file, line 10: help-point link 1 ends at the node \"C\", which the "
                     "file does not hold."},
        FdiErrorCase{"HelpPointLinkFromANodeTheFileDoesNotHold",
                     "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a\r\nNUMBER_OF_HELP_POINT_LINKS;2\r\n"
                     "HELP_POINT_LINK_TAXON1;a;HELP_POINT_LINK_TAXON2;a;\r\n"
                     "HELP_POINT_LINK_TAXON1;x;HELP_POINT_LINK_TAXON2;a;NUMBER_OF_HELP_POINTS;0;\r\n",
                     "Error in data file, line 5: help-point link 2 ends at the node \"x\", which the "
                     "file does not hold."},
        FdiErrorCase{"SteinerTreeNamesALinkPastTheLinks", Fixture("steiner_link_outside.fdi"),
                     "Error in data file, line 15: steiner tree 1 names link 99, but the file holds 2 "
                     "links."},
        FdiErrorCase{"SteinerNetworkNamesLinkZero",
                     "NUMBER_OF_TAXA;2\r\nTAXON_NAME;a\r\nTAXON_NAME;b\r\nNUMBER_OF_LINKS;1\r\n"
                     "LINK_TAXON1;a;LINK_TAXON2;b\r\nSTEINER_NETWORK;1;0;\r\n",
                     "Error in data file, line 6: the steiner network names link 0, but the file holds "
                     "1 links."},
        // Values that are no integer, once refused as an "Unknown error" without their line.
        FdiErrorCase{"NotANumber", "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a;TAXON_X;abc;\r\n",
                     "Error in data file, line 2: \"abc\" is not a valid integer value."},
        FdiErrorCase{"NotALinkNumber", "STEINER_NETWORK;1;x;\r\n",
                     "Error in data file, line 1: \"x\" is not a valid integer value."},
        FdiErrorCase{"PastTheIntRange", "SHOW_NODENAMES;TRUE\r\nMIN_CIRC_RADIUS;99999999999\r\n",
                     "Error in data file, line 2: \"99999999999\" is past the range of an integer "
                     "(-2147483648 to 2147483647)."},
        FdiErrorCase{"ExponentInALink",
                     "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a\r\n\r\nNUMBER_OF_LINKS;1\r\n"
                     "LINK_TAXON1;a;LINK_TAXON2;a;LINK_LINE_WIDTH;1.5e9;\r\n",
                     "Error in data file, line 5: \"1.5e9\" is not a valid integer value."},
        FdiErrorCase{"NotACount", "NUMBER_OF_TAXA;two\r\n",
                     "Error in data file, line 1: \"two\" is not a valid integer value."},
        FdiErrorCase{"PlainText", "\r\nShopping list;eggs\r\nmilk\r\n",
                     "The file {file} is not a formatted diagram file (.fdi): line 2 begins with "
                     "\"Shopping list;eggs\", and no line holds a diagram item such as "
                     "SHOW_NODENAMES or NUMBER_OF_TAXA."},
        FdiErrorCase{"LongFirstLineIsCut", std::string(60, 'x') + "\r\n",
                     "The file {file} is not a formatted diagram file (.fdi): line 1 begins with \"" +
                         std::string(40, 'x') +
                         "\", and no line holds a diagram item such as SHOW_NODENAMES or "
                         "NUMBER_OF_TAXA."},
        FdiErrorCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                     "The file {file} is not a formatted diagram file (.fdi): line 2 holds binary "
                     "data, not text."},
        FdiErrorCase{"Empty", "", "The file {file} is not a formatted diagram file (.fdi): it is empty."},
        FdiErrorCase{"OnlyEmptyLines", "\r\n\r\n",
                     "The file {file} is not a formatted diagram file (.fdi): it is empty."}),
    [](const testing::TestParamInfo<FdiErrorCase>& info) { return std::string(info.param.name); });

// Files the reader takes with a warning that names the lines to check. Taxa of one name, as the
// writer wrote them before it kept them apart, were refused whole; now every taxon is read, what
// names the name goes to the first of them (as the reader before took it) and the others take a
// name of their own. An equivalent pair naming no taxon (saved from a median-joining network whose
// equivalent taxon is keyed by its "mv" name) was kept and written back; now it is left out. Saved
// again, the diagram reads back without a word and saves to the same text.
struct FdiWarningCase {
  const char* name;
  const char* fixture;
  std::string message;
  std::vector<std::string> names, labels;
  std::vector<std::pair<int, int>> linkEnds;  // each link's two nodes, 0-based
  std::vector<EquiTaxonType> pairs;
};

class FdiWarnings : public testing::TestWithParam<FdiWarningCase> {};

TEST_P(FdiWarnings, ReadEveryNodeAndSaveApart) {
  const FdiWarningCase& c = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  TNetwork_Diagramm d;
  TDrawOptions o;
  // The .dia reader names its nodes as the .fdi reader does, and warns alike.
  const std::string path = testpaths::testData(std::string("diagram/") + c.fixture).string();
  ASSERT_TRUE(path.ends_with(".dia") ? LoadDiaFile(d, path) : ReadFdiFile(d, path, o));
  EXPECT_EQ(scope.dialogs.messages(), std::vector<std::string>{c.message});
  ASSERT_EQ(scope.dialogs.events().size(), 1u);
  EXPECT_EQ(scope.dialogs.events()[0].kind, DialogKind::Warning);
  std::vector<std::string> names, labels;
  for (const TaxonType& t : d.Taxa) {
    names.push_back(t.Name);
    labels.push_back(t.Label);
  }
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(labels, c.labels);
  std::vector<std::pair<int, int>> ends;
  for (const LinkType& l : d.Links) ends.emplace_back(d.FindNode(l.Taxon1), d.FindNode(l.Taxon2));
  EXPECT_EQ(ends, c.linkEnds);
  EXPECT_EQ(d.EquivalentTaxa, c.pairs);

  scope.dialogs.clear();
  ASSERT_TRUE(WriteFdiFile(d, dir.file("saved.fdi"), o));
  TNetwork_Diagramm back;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("saved.fdi"), o));
  EXPECT_TRUE(scope.dialogs.messages().empty()) << testing::PrintToString(scope.dialogs.messages());
  ExpectReadBackAsSaved(back, d);
  ASSERT_EQ(back.HelpPointLinkCount(), d.HelpPointLinkCount());
  for (int k = 0; k < d.HelpPointLinkCount(); ++k) {
    EXPECT_EQ(back.FindNode(back.HelpPointLinks[k].Taxon1), d.FindNode(d.HelpPointLinks[k].Taxon1));
    EXPECT_EQ(back.FindNode(back.HelpPointLinks[k].Taxon2), d.FindNode(d.HelpPointLinks[k].Taxon2));
  }
  ASSERT_EQ(back.EquivalentTaxonCount(), d.EquivalentTaxonCount());
  EXPECT_EQ(FdiText(back, o), testpaths::readFile(dir.file("saved.fdi")));
}

const std::string kRepeatedNames =
    "Warning: taxa of this diagram share a name, and its links name their ends by name alone.\n";
const std::string kSaveApart =
    "\nPlease check these links and save the diagram again: the taxa are then saved apart.";

INSTANTIATE_TEST_SUITE_P(
    Files, FdiWarnings,
    testing::Values(
        FdiWarningCase{"TwoTaxaOfOneName", "two_taxa_one_name.fdi",
                       kRepeatedNames + "\"B\" names the taxa in lines 4 and 5; the links in lines 8 and "
                                        "9 that name it were joined to the first, in line 4. The taxon in "
                                        "line 5 is left without links." + kSaveApart,
                       {"A", "B", "B (2)"}, {"A", "B", "B"}, {{0, 1}, {0, 1}}, {}},
        FdiWarningCase{"ALinkBetweenTaxaOfOneName", "link_between_taxa_of_one_name.fdi",
                       kRepeatedNames + "\"B\" names the taxa in lines 4 and 5; the links in lines 8 and "
                                        "9 that name it were joined to the first, in line 4. The link in "
                                        "line 9 now joins that taxon to itself. The taxon in line 5 is left "
                                        "without links." + kSaveApart,
                       {"A", "B", "B (2)"}, {"A", "B", "B"}, {{0, 1}, {1, 1}}, {}},
        // Once opened without a word: the second B lost its link, and a saved .fdi held two
        // parallel links and a bare node.
        FdiWarningCase{"TwoTaxaOfOneNameInADiaFile", "two_taxa_one_name.dia",
                       kRepeatedNames + "\"     B\" names the taxa in lines 7 and 8; the links in lines 11 "
                                        "and 12 that name it were joined to the first, in line 7. The link in "
                                        "line 12 now joins that taxon to itself. The taxon in line 8 is left "
                                        "without links." + kSaveApart,
                       {"     A", "     B", "     B (2)"}, {"     A", "     B", "     B"}, {{0, 1}, {1, 1}}, {}},
        FdiWarningCase{"NamesRepeatedWithHelpPointsAndPairs", "repeated_names.fdi",
                       kRepeatedNames +
                           "\"Alpha\" names the taxa in lines 3, 5 and 7; the links in lines 12 and 14, "
                           "the help-point link in line 17 and the equivalent pair in line 20 that name it "
                           "were joined to the first, in line 3. The taxa in lines 5 and 7 are left without "
                           "links.\n"
                           "\"Gamma\" names the taxa in lines 8 and 9; no link names it." + kSaveApart,
                       {"Alpha", "Beta", "Alpha (2)", "mv1", "Alpha (3)", "Gamma", "Gamma (2)"},
                       {"Alpha", "Beta", "Alpha", "mv1", "Alpha", "Gamma", "Gamma"},
                       {{0, 1}, {1, 3}, {3, 0}},
                       {{"Alpha", "Alpha"}}},
        FdiWarningCase{"EquivalentPairToANodeTheFileDoesNotHold", "pair_to_absent_node.fdi",
                       "Warning: these equivalent pairs name a taxon that the file does not hold, and were "
                       "left out:\nline 13: \"Alpha\" with \"     3\"",
                       {"Alpha", "Beta"}, {"Alpha", "Beta"}, {{0, 1}}, {{"Alpha", "Beta"}}}),
    [](const testing::TestParamInfo<FdiWarningCase>& info) { return std::string(info.param.name); });

// Positions past what a drawing can hold (a version before this one saved them after zooming in
// far; past the reach the sums where a node is drawn overflowed, and the reader after it refused
// such files whole). The drawing opens brought within the reach, with a warning that names the
// first such position and what was changed: every point is drawn where it was, zoomed out about
// the image's corner (0, 0) by the factor it names when a drawn point lay past the reach. Saved
// again, it reads back without a word and saves to the same text.
struct FdiFarCase {
  const char* name;
  std::string text;  // the file, or "fixture:" and a file of tests/data/diagram
  std::string message;
  double factor;
  std::vector<std::pair<std::string, std::pair<double, double>>> drawn;  // nodes as drawn before
};

class FdiFarPositions : public testing::TestWithParam<FdiFarCase> {};

TEST_P(FdiFarPositions, OpenWithinTheReachWithAWarning) {
  const FdiFarCase& c = GetParam();
  ScriptedDialogsScope scope;
  testpaths::TempDir dir;
  std::string path = dir.file("far.fdi");
  if (c.text.starts_with("fixture:")) path = testpaths::testData("diagram/" + c.text.substr(8)).string();
  else testpaths::writeFile(path, c.text);
  TNetwork_Diagramm d;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(d, path, o));
  EXPECT_EQ(scope.dialogs.messages(), std::vector<std::string>{
      "Warning: " + c.message + " Please save the diagram again."});
  EXPECT_TRUE(d.InReach());
  for (const auto& [name, at] : c.drawn) {
    const int i = d.FindNode(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_NEAR(d.Taxa[i].X + d.ImageOffsetX(), c.factor * at.first, 1e-6) << name;
    EXPECT_NEAR(d.Taxa[i].Y + d.ImageOffsetY(), c.factor * at.second, 1e-6) << name;
  }

  scope.dialogs.clear();
  ASSERT_TRUE(WriteFdiFile(d, dir.file("saved.fdi"), o));
  TNetwork_Diagramm back;
  ASSERT_TRUE(ReadFdiFile(back, dir.file("saved.fdi"), o));
  EXPECT_TRUE(scope.dialogs.messages().empty()) << testing::PrintToString(scope.dialogs.messages());
  EXPECT_EQ(FdiText(back, o), testpaths::readFile(dir.file("saved.fdi")));
}

const std::string kPast = " holds a position past those a drawing can hold (-100000000 to 100000000): ";
const std::string kEarlier = ", as a diagram saved after zooming in far by an earlier version may. ";
const std::string kZoomedOut = "The drawing was zoomed out by the factor ";
const std::string kCorner =
    ", about the top-left corner of the drawing surface, so that every position lies within them.";
const std::string kAsShown =
    "Its positions were taken as the drawing shows them, which lie within them: it looks as it did.";

INSTANTIATE_TEST_SUITE_P(
    Files, FdiFarPositions,
    testing::Values(
        // Saved by the version before after zooming in some 140 times about the surface's centre:
        // positions of 1.5e8 to 2.2e8, the view drifted away from the network.
        FdiFarCase{"ZoomedInFarByTheVersionBefore", "fixture:zoomed_in_far_before.fdi",
                   "line 16" + kPast + "TAXON_X 105610569" + kEarlier + kZoomedOut + "0.399" + kCorner,
                   1e8 / 250363723,
                   {{"Alpha", {-858389, -461852}}, {"Delta", {132118611, 132478113}},
                    {"Eps", {-246070544, -250363723}}}},
        // An older writer put the int limit for a position it could not write.
        FdiFarCase{"TaxonXAtTheIntLimit", "fixture:coordinate_past_reach.fdi",
                   "line 3" + kPast + "TAXON_X 2147483647" + kEarlier + kZoomedOut + "0.0466" + kCorner,
                   1e8 / 2147483647, {{"A", {2147483647, 0}}, {"B", {50, 0}}}},
        FdiFarCase{"TaxonYJustPast", "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a;TAXON_X;0;TAXON_Y;-100000001;\r\n",
                   "line 2" + kPast + "TAXON_Y -100000001" + kEarlier + kZoomedOut + "0.99999999" + kCorner,
                   1e8 / 100000001, {{"a", {0, -100000001}}}},
        FdiFarCase{"HelpPointAtTheIntLimit",
                   "NUMBER_OF_TAXA;1\r\nTAXON_NAME;a;TAXON_X;5;TAXON_Y;0;\r\nNUMBER_OF_HELP_POINT_LINKS;1\r\n"
                   "HELP_POINT_LINK_TAXON1;a;HELP_POINT_LINK_TAXON2;a;NUMBER_OF_HELP_POINTS;2;"
                   "HELP_POINT1_X;5;HELP_POINT1_Y;5;HELP_POINT2_X;5;HELP_POINT2_Y;2147483647;\r\n",
                   "line 4" + kPast + "HELP_POINT2_Y 2147483647" + kEarlier + kZoomedOut + "0.0466" + kCorner,
                   1e8 / 2147483647, {{"a", {5, 0}}}},
        // Zoomed in far about what stayed in view: the centres and positions far, the drawing near.
        FdiFarCase{"FarCentresOfADrawingInView",
                   "DIAGRAM_CENTER;400;300\r\nIMAGE_CENTER;-150000000;300\r\nNUMBER_OF_TAXA;2\r\n"
                   "TAXON_NAME;a;TAXON_X;150000200;TAXON_Y;300;\r\nTAXON_NAME;b;TAXON_X;150000600;TAXON_Y;310;\r\n",
                   "line 2" + kPast + "IMAGE_CENTER -150000000" + kEarlier + kAsShown, 1,
                   {{"a", {-200, 300}}, {"b", {200, 310}}}},
        FdiFarCase{"ImageCentreAtTheIntLimit", "IMAGE_CENTER;400;-2147483648\r\n",
                   "line 1" + kPast + "IMAGE_CENTER -2147483648" + kEarlier + kAsShown, 1, {}}),
    [](const testing::TestParamInfo<FdiFarCase>& info) { return std::string(info.param.name); });

TEST(FdiFile, GroupNumberPastAnIntIsPassedOver) {
  // Once ended in "Unknown error: stoi"; now the item is passed over like "TAXON_GROUP7".
  ScriptedDialogsScope scope;
  const std::string path = testpaths::testData("diagram/group_overflow.fdi").string();
  TNetwork_Diagramm d;
  TDrawOptions o;
  ASSERT_TRUE(ReadFdiFile(d, path, o));
  EXPECT_TRUE(scope.dialogs.messages().empty());
  ASSERT_GE(d.NodeCount(), 1);
  EXPECT_EQ(d.Taxa[0].Info[3], (InfoPair{"Group1", "g1"}));
  EXPECT_EQ(d.Taxa[0].Info[5], InfoPair{});
}

TEST(FdiFile, UnreadableFileAndLongEdges) {
  ScriptedDialogsScope scope;
  TNetwork_Diagramm d;
  TDrawOptions o;
  EXPECT_FALSE(ReadFdiFile(d, "/nonexistent/x.fdi", o));
  testpaths::TempDir dir;
  testpaths::writeFile(dir.file("l.fdi"), "LONG_EDGES;2\r\n");
  EXPECT_TRUE(ReadFdiFile(d, dir.file("l.fdi"), o));
  EXPECT_EQ(d.LongEdges, 2);
  EXPECT_EQ(scope.dialogs.messages(),
            (std::vector<std::string>{
                "Unknown error: Cannot read the file /nonexistent/x.fdi.",
                "Warning: There are links within the output filecontaining more than 1000 mutations. "
                "The links withinthis program are restricted to 1000 mutations at most.Please check "
                "these links by hand."}));
}

TEST(FdiFile, WriteFailureIsReported) {
  TNetwork_Diagramm d;
  std::string error;
  EXPECT_FALSE(WriteFdiFile(d, "/nonexistent/dir/x.fdi", TDrawOptions{}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
