// Drawing a diagram, checked call by call on the recording canvas.
#include "DiagramTestUtil.h"
#include "DrawNetwork_Diagramm.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace diagramtest;
using Kind = TRecordingCanvas::Kind;
// Pie angles are recorded in radians, so each expected sweep is a node's share of 2π.
constexpr double kPi = std::numbers::pi;

// Names and mutation labels are off, so only the background, links and nodes are drawn; the radius
// cases below derive from MinRadius 5, MaxRadius 12 and MedRadius 3.
TDrawOptions Options() {
  TDrawOptions o;
  o.ShowNodeNames = false;
  o.ShowCharacters = false;
  o.NodesProportional = true;
  o.MinRadius = 5;
  o.MaxRadius = 12;
  o.MedRadius = 3;
  return o;
}

// Ellipses with the brush of a node (the white disc before it excluded).
std::vector<TRecordingCanvas::Call> NodeEllipses(const TRecordingCanvas& c) {
  // Each node is preceded by a disc with a white pen and white brush; only that disc is dropped,
  // so an outline with a clear brush stays in the result.
  std::vector<TRecordingCanvas::Call> out;
  for (const auto& call : c.Of(Kind::Ellipse))
    if (!(call.pen.Color == clWhite && call.brush == TBrush{clWhite, bsSolid})) out.push_back(call);
  return out;
}

// Without at least one link and one node no call reaches the canvas at all, not even the
// background rectangle.
TEST(DrawDiagram, DrawsNothingWithoutLinksOrNodes) {
  TRecordingCanvas c;
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 10, 10)};
  DrawDiagram(d, c, 200, 200, Options());
  EXPECT_TRUE(c.calls.empty());

  // The same canvas is reused; it is still empty, so no clearing is needed before the second
  // check.
  TNetwork_Diagramm noNodes;
  noNodes.Links = {Link("a", "b", {"1"})};
  DrawDiagram(noNodes, c, 200, 200, Options());
  EXPECT_TRUE(c.calls.empty());
}

// ImageCenter minus DiagramCenter shifts every drawn point by (5, 0): node a at x 20 is drawn at
// 25, b at 80.5 at 85.5; the link to "zz" draws no line.
TEST(DrawDiagram, BackgroundLinksThenNodes) {
  TRecordingCanvas c;
  TNetwork_Diagramm d;
  d.ImageCenter = {105, 100};
  d.DiagramCenter = {100, 100};
  d.Taxa = {Node("a", 20, 30, 1), Node("b", 80.5, 30, 1)};
  d.Links = {Link("a", "b", {"1"}), Link("a", "zz")};  // the second has no end node
  d.Links[0].LineColor = 0x808080;
  d.Links[0].LineWidth = 3;
  DrawDiagram(d, c, 200, 150, Options());

  ASSERT_FALSE(c.calls.empty());
  const auto& background = c.calls.front();
  EXPECT_EQ(background.kind, Kind::Rectangle);
  // The background spans from (1, 1) to the given width and height with a 2-pixel black pen.
  EXPECT_EQ(background.coords, (std::vector<int>{1, 1, 200, 150}));
  EXPECT_EQ(background.pen, (TPen{clBlack, 2, psSolid}));
  EXPECT_EQ(background.brush, (TBrush{clWhite, bsSolid}));
  const auto lines = c.Of(Kind::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].coords, (std::vector<int>{25, 30, 86, 30}));  // 85.5 to even
  EXPECT_EQ(lines[0].pen, (TPen{0x808080, 3, psSolid}));
  const auto ellipses = c.Of(Kind::Ellipse);
  ASSERT_EQ(ellipses.size(), 4u);  // a white disc and the node for each
  EXPECT_EQ(ellipses[0].brush, (TBrush{clWhite, bsSolid}));
  EXPECT_EQ(ellipses[0].pen, (TPen{clWhite, 1, psSolid}));
  // Node a has frequency 1, so radius 5 about its shifted centre (25, 30).
  EXPECT_EQ(ellipses[1].coords, (std::vector<int>{20, 25, 30, 35}));
  EXPECT_EQ(ellipses[1].brush, (TBrush{clYellow, bsSolid}));
  EXPECT_EQ(ellipses[1].pen, (TPen{clBlack, 1, psSolid}));
}

// One node's frequency and options, with the radius its ellipse is expected to have.
struct RadiusCase {
  const char* name;
  std::string node;
  int frequency;
  bool proportional;
  bool showMedians;
  int radius;  // 0: not drawn
};

class NodeRadii : public testing::TestWithParam<RadiusCase> {};

TEST_P(NodeRadii, FollowFrequencyAndLimits) {
  const RadiusCase& r = GetParam();
  TNetwork_Diagramm d;
  // The link is needed because a diagram without links draws nothing; "other" at (500, 500) is
  // past the 200 by 200 surface, so only the tested node can appear.
  d.Taxa = {Node(r.node, 50, 50, r.frequency), Node("other", 500, 500)};  // "other" lies outside
  d.Links = {Link(r.node, "other")};
  TDrawOptions o = Options();
  o.NodesProportional = r.proportional;
  o.ShowMedians = r.showMedians;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, o);
  const auto nodes = NodeEllipses(c);
  if (r.radius == 0) {
    EXPECT_TRUE(nodes.empty());
    return;
  }
  ASSERT_EQ(nodes.size(), 1u);
  // The expected box is the node's centre plus and minus the radius, unshifted.
  EXPECT_EQ(nodes[0].coords, (std::vector<int>{50 - r.radius, 50 - r.radius, 50 + r.radius, 50 + r.radius}));
}

// Proportional radii follow MinRadius times the square root of the frequency, capped at MaxRadius:
// 5·√2 rounds to 7, 5·√9 = 15 is cut to 12; without proportion every node gets MinRadius; a
// frequency of zero or below is not drawn, except a median vector, which gets MedRadius only while
// medians are shown.
INSTANTIATE_TEST_SUITE_P(
    Radii, NodeRadii,
    testing::Values(RadiusCase{"FrequencyOne", "a", 1, true, true, 5},
                    RadiusCase{"FrequencyTwo", "a", 2, true, true, 7},    // 7.07
                    RadiusCase{"CappedAtMaximum", "a", 9, true, true, 12},  // 15 > 12
                    RadiusCase{"NotProportional", "a", 9, false, true, 5},
                    RadiusCase{"FrequencyZero", "a", 0, true, true, 0},
                    RadiusCase{"NegativeFrequencyAsZero", "a", -4, true, true, 0},
                    RadiusCase{"MedianVector", "mv   1", 0, true, true, 3},
                    RadiusCase{"HiddenMedianVector", "mv   1", 0, true, false, 0}),
    [](const testing::TestParamInfo<RadiusCase>& info) { return std::string(info.param.name); });

// 5·√4 = 10 stays under the raised cap of 20, giving a box from 40 to 60 about (50, 50).
TEST(DrawDiagram, ProportionalRadiusOfFrequencyFour) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 50, 50, 4), Node("b", 100, 50, 4)};
  d.Links = {Link("a", "b")};
  TDrawOptions o = Options();
  o.MaxRadius = 20;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, o);
  EXPECT_EQ(NodeEllipses(c)[0].coords, (std::vector<int>{40, 40, 60, 60}));
}

// With radius 5, "right" and "bottom" reach 201, past the 200-pixel surface, and are skipped;
// "left" reaches -8 and is drawn; "in" ends exactly at 200 and is drawn, so the edge itself still
// counts as inside.
TEST(DrawDiagram, NodesCrossingTheRightOrBottomEdgeAreNotDrawn) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("right", 196, 50), Node("bottom", 50, 196), Node("left", -3, 50), Node("in", 195, 195)};
  d.Links = {Link("right", "bottom")};
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, Options());
  const auto nodes = NodeEllipses(c);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].coords[0], -8);  // beyond the left edge: drawn
  EXPECT_EQ(nodes[1].coords[2], 200);
}

// Total frequency 4 is split 1, 0 and 3: the first segment sweeps π/2 from 0, the empty one is
// skipped, and the third starts where the first ended and sweeps 3π/2; each pie's pen takes its
// segment's colour.
TEST(DrawDiagram, PieSegmentsSweepTheirShare) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 50, 50, 4), Node("b", 100, 50)};
  d.Taxa[0].Pies = {{"", 0x0000FF, 1, bsSolid}, {"", 0x00FF00, 0, bsCross}, {"", 0xFF0000, 3, bsVertical}};
  d.Taxa[0].LineColor = 0x123456;
  d.Links = {Link("a", "b")};
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, Options());
  const auto pies = c.Of(Kind::Pie);
  ASSERT_EQ(pies.size(), 2u);  // the empty segment fills nothing
  EXPECT_EQ(pies[0].coords, (std::vector<int>{40, 40, 60, 60}));
  EXPECT_DOUBLE_EQ(pies[0].startAngle, 0);
  EXPECT_DOUBLE_EQ(pies[0].sweepAngle, kPi / 2);
  EXPECT_EQ(pies[0].brush, (TBrush{0x0000FF, bsSolid}));
  EXPECT_EQ(pies[0].pen, (TPen{0x0000FF, 1, psSolid}));
  EXPECT_DOUBLE_EQ(pies[1].startAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(pies[1].sweepAngle, 3 * kPi / 2);
  EXPECT_EQ(pies[1].brush, (TBrush{0xFF0000, bsVertical}));

  // Then the outline with a clear brush.
  const auto ellipses = c.Of(Kind::Ellipse);
  // Index 1 because index 0 is the white disc drawn before the node.
  const auto outline = ellipses[1];
  EXPECT_EQ(outline.brush.Style, bsClear);
  EXPECT_EQ(outline.pen.Color, 0x123456);
}

// A node of frequency zero gets no pie; it is filled with its first segment's colour even though
// that segment's share is zero.
TEST(DrawDiagram, ANodeOfFrequencyZeroIsOneEllipseOfItsFirstSegment) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("mv   1", 50, 50, 0), Node("b", 100, 50)};
  d.Taxa[0].Pies = {{"", 0x0000FF, 0, bsSolid}, {"", 0x00FF00, 1, bsSolid}};
  d.Links = {Link("mv   1", "b")};
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, Options());
  EXPECT_TRUE(c.Of(Kind::Pie).empty());
  EXPECT_EQ(NodeEllipses(c)[0].brush, (TBrush{0x0000FF, bsSolid}));
}

// An active colour scheme colours each node by its value of the scheme's information item; a
// node that stands for equivalent taxa becomes a pie of their values, weighted by frequency.
class SchemeColours : public ::testing::Test {
protected:
  // The scheme's colours pair with its labels in order, North first.
  static constexpr TColor kNorth = 0x0000FF, kSouth = 0xFF0000;
  // Node a has Frequency 4 from OrigFrequency 3 of its own plus the 1 of "a2", the taxon it stands
  // for.
  void SetUp() override {
    // "a" (3 of its own) stands also for "a2" (1); "b" is one taxon; "c" has no value.
    d.Taxa = {Node("a", 50, 50, 4), Node("a2", 0, 0, 1), Node("b", 100, 50, 1),
              Node("c", 150, 50, 1), Node("mv   1", 100, 100, 0)};
    d.Taxa[0].OrigFrequency = 3;
    d.Taxa[1].Active = false;  // an equivalent taxon is no node of the picture
    d.Taxa[0].Info[1] = {"Geography", "North"};
    d.Taxa[1].Info[1] = {"Geography", "South"};
    d.Taxa[2].Info[1] = {"Geography", "South"};
    // Red marks the median vector apart from the yellow the other nodes are filled with.
    d.Taxa[4].Pies.front().PieColor = clRed;
    d.EquivalentTaxa = {{"a", "a2"}};
    d.Links = {Link("a", "b"), Link("b", "c"), Link("b", "mv   1")};
    // Schemes are built from the taxa's Info items; the assertions pin scheme 1 to the "Geography"
    // values before the colours are set.
    d.BuildColorSchemes();
    ASSERT_EQ(d.ColorSchemes.size(), 6u);
    ASSERT_EQ(d.ColorSchemes[1].SchemeLabels, (std::vector<std::string>{"North", "South"}));
    d.ColorSchemes[1].SchemeColors = {kNorth, kSouth};
  }
  // Each call draws on a fresh canvas, so tests can compare drawings made before and after a
  // change to the scheme.
  TRecordingCanvas Draw() {
    TRecordingCanvas c;
    DrawDiagram(d, c, 300, 300, Options());
    return c;
  }
  TNetwork_Diagramm d;
};

// An inactive scheme leaves every node as one ellipse of its own fill, yellow or the median's red.
TEST_F(SchemeColours, NoActiveSchemeKeepsTheNodesOwnColours) {
  const TRecordingCanvas c = Draw();
  EXPECT_TRUE(c.Of(Kind::Pie).empty());
  for (const auto& e : NodeEllipses(c))
    EXPECT_TRUE(e.brush.Color == clYellow || e.brush.Color == clRed) << e.brush.Color;
}

// Weights come from frequencies: a's 3 North of 4 sweep 3π/2 and a2's 1 South sweeps π/2, starting
// at 3π/2.
TEST_F(SchemeColours, AnActiveSchemeColoursByValueAndWeighsEquivalentTaxa) {
  d.ColorSchemes[1].SchemeActive = true;
  const TRecordingCanvas c = Draw();
  // "a": three North of its own and one South from "a2", counter-clockwise from angle 0.
  const auto pies = c.Of(Kind::Pie);
  ASSERT_EQ(pies.size(), 2u);
  EXPECT_EQ(pies[0].brush, (TBrush{kNorth, bsSolid}));
  EXPECT_DOUBLE_EQ(pies[0].sweepAngle, 3 * kPi / 2);
  EXPECT_EQ(pies[1].brush, (TBrush{kSouth, bsSolid}));
  EXPECT_DOUBLE_EQ(pies[1].startAngle, 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(pies[1].sweepAngle, kPi / 2);
  // "b" all South; "c" without a value and the median vector keep their own colours.
  std::vector<TColor> fills;
  for (const auto& e : NodeEllipses(c))
    if (e.brush.Style != bsClear) fills.push_back(e.brush.Color);
  // Node a's only ellipse is its clear-brushed outline, so the fills left are b, c and the median
  // vector in drawing order.
  EXPECT_EQ(fills, (std::vector<TColor>{kSouth, clYellow, clRed}));
  // The nodes' own pies are untouched: switching the scheme off brings them back.
  EXPECT_EQ(d.Taxa[0].Pies.size(), 1u);
  d.ColorSchemes[1].SchemeActive = false;
  EXPECT_TRUE(Draw().Of(Kind::Pie).empty());
}

// DrawNode applies the active scheme too: "b", whose one value is South, is filled with kSouth.
TEST_F(SchemeColours, ANodeDrawnAloneTakesTheSchemeToo) {
  d.ColorSchemes[1].SchemeActive = true;
  TRecordingCanvas c;
  DrawNode(d, c, d.Taxa[2], 300, 300, Options());
  ASSERT_EQ(NodeEllipses(c).size(), 1u);
  EXPECT_EQ(NodeEllipses(c)[0].brush.Color, kSouth);
}

// Name boxes use diagram coordinates while text is drawn shifted by ImageCenter minus
// DiagramCenter, here (10, 0).
TEST(DrawDiagram, NameBoxesSitLeftOfTheCircle) {
  TNetwork_Diagramm d;
  d.ImageCenter = {110, 100};
  d.DiagramCenter = {100, 100};
  d.Taxa = {Node("a", 100, 100, 4), Node("mv   1", 150, 100, 0), Node("c", 190, 195)};
  d.Taxa[0].Label = "Al pha long";
  d.Taxa[0].NameColor = 0x0000FF;
  d.Taxa[0].NameStyle = fsBold;
  d.Taxa[2].Label = "";
  d.Taxa[2].Name = "c d";
  d.Links = {Link("a", "mv   1"), Link("mv   1", "c d")};
  TDrawOptions o = Options();
  o.ShowNodeNames = true;
  o.ShowMedians = false;
  TRecordingCanvas c;
  DrawDiagram(d, c, 300, 200, o);

  // "Alphal": 6 characters of 8 pixels, 16 high; radius 10.
  EXPECT_EQ(d.Taxa[0].NameBox, (TNameBox{100 - 2 - 58, 92, 88, 108}));
  const auto texts = c.Of(Kind::Text);
  ASSERT_EQ(texts.size(), 1u);  // the median name is empty, "cd" would cross the bottom edge
  EXPECT_EQ(texts[0].text, "Alphal");
  // The text starts at the box's left edge 40 plus the shift of 10.
  EXPECT_EQ(texts[0].coords, (std::vector<int>{50, 92}));
  EXPECT_EQ(texts[0].font, (TFont{"Arial", 8, fsBold, 0x0000FF}));
  EXPECT_EQ(texts[0].brush.Style, bsClear);
  // A hidden median vector keeps its label box, computed with the median radius.
  EXPECT_EQ(d.Taxa[1].NameBox, (TNameBox{150 - 2 - 3, 92, 145, 108}));
  // Node c at y 195 would put its 16-pixel-high name box 8 pixels below, past the 200-pixel
  // bottom, so its text is not drawn, yet its box is still set.
  EXPECT_EQ(d.Taxa[2].NameBox.Right - d.Taxa[2].NameBox.Left, 16);  // "cd"

  // With median names shown, "mv   1" is drawn with its blanks removed.
  o.ShowMedians = true;
  o.ShowMedianNames = true;
  c.calls.clear();
  DrawDiagram(d, c, 300, 200, o);
  EXPECT_EQ(c.Of(Kind::Text)[1].text, "mv1");

  // From mv10000 on a median vector keeps every digit; a taxon's label stays at 6 characters.
  d.Taxa[1].Name = d.Taxa[1].Label = "mv10001";
  d.Links = {Link("a", "mv10001"), Link("mv10001", "c d")};
  c.calls.clear();
  DrawDiagram(d, c, 300, 200, o);
  EXPECT_EQ(c.Of(Kind::Text)[0].text, "Alphal");
  EXPECT_EQ(c.Of(Kind::Text)[1].text, "mv10001");
}

// Labels sit at 1/4, 1/2 and 3/4 of the way from b (20, 100) to a (100, 20): (40, 80), (60, 60)
// and (80, 40); each box is 12 high and 6 pixels wide per character.
TEST(DrawDiagram, MutationLabelsAreSpacedAlongStraightLinks) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 100, 20), Node("b", 20, 100)};
  d.Links = {Link("a", "b", {"m1", "m2", "m3"})};
  d.Links[0].Mutations[2].Name = "";
  d.Links[0].Mutations[2].Character = "12 4567890";
  TDrawOptions o = Options();
  o.ShowCharacters = true;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, o);
  const auto texts = c.Of(Kind::Text);
  ASSERT_EQ(texts.size(), 3u);
  // From b towards a: 1/4, 1/2 and 3/4 of the way; boxes centred there (6-pixel characters).
  const auto& m = d.Links[0].Mutations;
  EXPECT_EQ(m[0].NameBox, (TNameBox{40 - 6, 80 - 6, 40 + 6, 80 + 6}));
  EXPECT_EQ(m[1].NameBox, (TNameBox{60 - 6, 60 - 6, 60 + 6, 60 + 6}));
  // The first six characters "12 456" are taken, then the blank dropped, leaving five characters
  // and a box 30 pixels wide.
  EXPECT_EQ(texts[2].text, "12456");  // first six characters without blanks
  EXPECT_EQ(m[2].NameBox, (TNameBox{80 - 15, 40 - 6, 80 + 15, 40 + 6}));
  // The text is drawn at its box's top-left corner.
  EXPECT_EQ(texts[0].coords, (std::vector<int>{34, 74}));
}

TEST(DrawDiagram, TorsoLinksThroughHelpPoints) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 0, 0), Node("b", 100, 0)};
  d.Links = {Link("a", "b", {"1", "2", "3"}, true)};
  // Drawn the other way round; the extra point is not used.
  d.HelpPointLinks = {{"b", "a", {{60, 20}, {30, 20}, {0, 99}}}};
  TDrawOptions o = Options();
  o.ShowCharacters = true;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, o);
  const auto lines = c.Of(Kind::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].coords, (std::vector<int>{100, 0, 60, 20}));
  EXPECT_EQ(lines[1].coords, (std::vector<int>{60, 20, 30, 20}));
  EXPECT_EQ(lines[2].coords, (std::vector<int>{30, 20, 0, 0}));
  const auto& m = d.Links[0].Mutations;
  // Three mutations on three segments: each label sits at its segment's midpoint, (80, 10), (45,
  // 20) and (15, 10), with a one-character box 6 pixels wide.
  EXPECT_EQ(m[0].NameBox, (TNameBox{80 - 3, 10 - 6, 80 + 3, 10 + 6}));
  EXPECT_EQ(m[1].NameBox, (TNameBox{45 - 3, 20 - 6, 45 + 3, 20 + 6}));
  EXPECT_EQ(m[2].NameBox, (TNameBox{15 - 3, 10 - 6, 15 + 3, 10 + 6}));

  // Exactly the n - 1 bend points a layout leaves for n mutations: the same polyline.
  d.HelpPointLinks[0].Points.resize(2);
  c.calls.clear();
  DrawDiagram(d, c, 200, 200, o);
  const auto bent = c.Of(Kind::Line);
  ASSERT_EQ(bent.size(), lines.size());
  for (std::size_t s = 0; s < bent.size(); ++s) EXPECT_EQ(bent[s].coords, lines[s].coords);

  // Too few points, or not a torso link: straight.
  d.HelpPointLinks[0].Points.resize(1);
  c.calls.clear();
  DrawDiagram(d, c, 200, 200, o);
  EXPECT_EQ(c.Of(Kind::Line).size(), 1u);
  d.HelpPointLinks[0].Points.resize(2);
  d.Links[0].InTorso = false;
  c.calls.clear();
  DrawDiagram(d, c, 200, 200, o);
  EXPECT_EQ(c.Of(Kind::Line).size(), 1u);
}

// Which nodes and help-point links a link is drawn with, found by name.
struct LinkEndsCase {
  // The drawn segments each case expects, as x1, y1, x2, y2.
  const char* name;
  std::vector<TaxonType> nodes;
  LinkType link;
  std::vector<HelpPointLinkType> helpPoints;
  std::vector<std::vector<int>> lines;
};

class LinkEnds : public testing::TestWithParam<LinkEndsCase> {};

TEST_P(LinkEnds, AreTheFirstNodeOfTheNameAndTheHelpPointsOfThePair) {
  const LinkEndsCase& p = GetParam();
  TNetwork_Diagramm d;
  d.Taxa = p.nodes;
  d.Links = {p.link};
  d.HelpPointLinks = p.helpPoints;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, Options());
  std::vector<std::vector<int>> lines;
  for (const auto& call : c.Of(Kind::Line)) lines.push_back(call.coords);
  EXPECT_EQ(lines, p.lines);
}

// The cases check that a link is drawn from the first node of a repeated name, ignores help points
// of another pair even when the names joined together read alike, and takes the first help-point
// link of its pair, in either order, holding enough bend points; the empty one is passed over.
INSTANTIATE_TEST_SUITE_P(
    DrawDiagram, LinkEnds,
    testing::Values(
        LinkEndsCase{"FirstNodeOfAName",
                     {Node("a", 10, 10), Node("b", 90, 10), Node("a", 50, 90)},
                     Link("a", "b", {"1"}),
                     {},
                     {{10, 10, 90, 10}}},
        LinkEndsCase{"HelpPointsOfAnotherPairAreNotUsed",
                     {Node("a", 10, 10), Node("b", 90, 10), Node("c", 50, 90)},
                     Link("a", "b", {"1", "2"}, true),
                     {{"a", "c", {{50, 50}}}},
                     {{10, 10, 90, 10}}},
        LinkEndsCase{"NamesThatJoinAlikeAreAnotherPair",
                     {Node("ab", 10, 10), Node("c", 90, 10), Node("a", 50, 90), Node("bc", 90, 90)},
                     Link("ab", "c", {"1", "2"}, true),
                     {{"a", "bc", {{50, 50}}}},
                     {{10, 10, 90, 10}}},
        LinkEndsCase{"TheFirstFittingHelpPointLinkOfThePair",
                     {Node("a", 10, 10), Node("b", 90, 10)},
                     Link("a", "b", {"1", "2"}, true),
                     {{"b", "a", {}}, {"b", "a", {{50, 50}}}, {"a", "b", {{60, 60}}}},
                     {{90, 10, 50, 50}, {50, 50, 10, 10}}}),
    [](const testing::TestParamInfo<LinkEndsCase>& info) { return info.param.name; });

// With only the torso shown, the plain link b–c is not drawn and neither is c, a node on no torso
// link.
TEST(DrawDiagram, OnlyTorsoHidesOtherLinksAndTheirNodes) {
  TNetwork_Diagramm d;
  d.Taxa = {Node("a", 10, 10), Node("b", 50, 10), Node("c", 90, 10)};
  d.Links = {Link("a", "b", {}, true), Link("b", "c")};
  TDrawOptions o = Options();
  o.ShowOnlyTorso = true;
  TRecordingCanvas c;
  DrawDiagram(d, c, 200, 200, o);
  EXPECT_EQ(c.Of(Kind::Line).size(), 1u);
  EXPECT_EQ(NodeEllipses(c).size(), 2u);
}

// The segment before and after clipping to a 100 by 50 box.
struct ClipCase {
  const char* name;
  std::array<int, 4> in, out;
};

class Clip : public testing::TestWithParam<ClipCase> {};

TEST_P(Clip, CutsAtTheRightAndBottomEdges) {
  std::array<int, 4> p = GetParam().in;
  ClipLineToBox(p[0], p[1], p[2], p[3], 100, 50);
  EXPECT_EQ(p, GetParam().out);
}

// Only the right and bottom edges cut: the segment from (0, 0) to (200, 100) is cut back to the
// corner (100, 50), negative coordinates stay as they are, and a segment wholly to the right or
// below becomes all -1.
INSTANTIATE_TEST_SUITE_P(
    Segments, Clip,
    testing::Values(ClipCase{"Inside", {10, 10, 90, 40}, {10, 10, 90, 40}},
                    ClipCase{"LeftAndTopKept", {-20, -5, 30, 10}, {-20, -5, 30, 10}},
                    ClipCase{"SecondEndRight", {50, 10, 150, 10}, {50, 10, 100, 10}},
                    ClipCase{"FirstEndRight", {150, 20, 50, 20}, {100, 20, 50, 20}},
                    ClipCase{"Corner", {0, 0, 200, 100}, {0, 0, 100, 50}},
                    ClipCase{"Bottom", {10, 0, 10, 80}, {10, 0, 10, 50}},
                    ClipCase{"WhollyRight", {110, 0, 120, 10}, {-1, -1, -1, -1}},
                    ClipCase{"WhollyBelow", {0, 60, 10, 70}, {-1, -1, -1, -1}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
