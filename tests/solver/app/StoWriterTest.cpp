/*
 * Checks the writer of .sto result files against a small star network read from a .out file. SetUp
 * reads the graph and names, then moves the arc labels out of the graph so the writer gets them
 * separately. Each test builds arc lists with the arcs helper and compares the whole written file
 * with the expected text. The expected text always ends with the .out copied into the network
 * section. The tests cover program letters 1 to 4, byte-exact copying of the network, write
 * failures, and the check that refuses links whose ends do not match the .out.
 */
#include "StoWriter.h"

#include "OutReader.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <utility>

using tesmo::IntArray;

namespace {

// The star fixture: vertices 1 "1", 2 "mv1", 3 "2", 4 "3"; links 1-3 join mv1 to the taxa,
// link 4 joins taxa 1 and 2 directly.
class StoWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Fills both graph and names from the .out, so every test starts from the same fixture.
    tesmo::readOutFile(outPath, graph, names);
    // The labels leave graph.ID, and ID is cleared, so the writer can only take link numbers from
    // the labels it is given.
    labels = std::move(graph.ID);
    graph.ID.clear();
  }
  // Builds the count-first arc list the writer takes. Index 0 holds the number of arcs and the
  // rest hold arc indices from findArc. For example, {{2, 1}, {3, 2}} gives {2, a, b}.
  IntArray arcs(std::initializer_list<std::pair<int, int>> ends) const {
    IntArray list(1, 0);
    for (auto [t, h] : ends) list.push_back(graph.findArc(t, h));
    list[0] = static_cast<int>(ends.size());
    return list;
  }
  // The expected tail of every .sto: the .out text copied unchanged between the network header and
  // the End line.
  std::string network() const { return "Section Network\n" + testpaths::readFile(outPath) + "End\n\nEOF\n"; }

  // Must be declared before stoPath, because members are initialised in declaration order and
  // stoPath asks capture for its folder.
  tesmotest::LogCapture capture{0};
  std::string outPath = testpaths::testData("solver/star.out").string();
  std::string stoPath = capture.dir().file("r.sto");
  tesmo::Graph graph;
  tesmo::NameSpace names{9, 100, false};
  IntArray labels;
};

TEST_F(StoWriterTest, ProgramOneWritesOneTreeThenTheNetwork) {
  tesmo::StoWriter writer(graph, labels, names);
  // Cost 3 is the sum of the three unit links. Each Link line gives the arc's label and the names
  // of its two ends.
  ASSERT_TRUE(writer.writeTree(stoPath, outPath, '1', 3, arcs({{2, 1}, {3, 2}, {2, 4}})));
  EXPECT_EQ(testpaths::readFile(stoPath),
            "STO File, Tarvane package, Format Version 1.0\n\n"
            "Section Subnetworks\nNumber 1\nCost 3\n"
            "Comment 'A not necessarily optimal tree from ASCEND-AND-PRUNE'\nEnd\n\n"
            "Section Sub 1\nTree-Edges 3\n"
            "Link\t1\t1\tmv1\nLink\t2\tmv1\t2\nLink\t3\t3\tmv1\nEnd\n\n" +
                network());
}

// Only a proven tree is called optimal (a time limit or node scripts deleting without proof
// leave the search's bound below it).
TEST_F(StoWriterTest, ProgramTwoNamesItsTreeOptimalWhenProven) {
  tesmo::StoWriter writer(graph, labels, names);
  // The second pass writes to the same path, so the exact comparison also shows that a new write
  // replaces the old file.
  for (const auto& [proven, comment] : {std::pair{true, "Optimal tree"}, {false, "The best tree found, not proven optimal"}}) {
    // A cost above 2^31 checks that the cost reaches the file without being cut to 32 bits.
    ASSERT_TRUE(writer.writeTree(stoPath, outPath, '2', 4000000000LL, arcs({{1, 3}}), proven));
    EXPECT_EQ(testpaths::readFile(stoPath),
              "STO File, Tarvane package, Format Version 1.0\n\n"
              "Section Subnetworks\nNumber 1\nCost 4000000000\nComment '" + std::string(comment) + "'\nEnd\n\n"
              "Section Sub 1\nTree-Edges 1\nLink\t4\t2\t1\nEnd\n\n" +
                  network());
  }
}

TEST_F(StoWriterTest, ProgramsThreeAndFourWriteTheNetworkOfOptimalTrees) {
  tesmo::StoWriter writer(graph, labels, names);
  const IntArray net = arcs({{1, 2}, {3, 2}, {4, 2}, {1, 3}});
  const IntArray trees = arcs({{1, 2}, {3, 2}, {4, 2}, {1, 3}, {4, 2}});
  // store: tree 1 = first three arcs, tree 2 = the last two.
  const IntArray store = {0, trees[1], trees[2], trees[3], 0, trees[4], trees[5], 0};
  // Offsets into store: tree k starts at starts[k], and a 0 ends it. Tree 1 is store[1..3] and
  // tree 2 is store[5..6].
  const IntArray starts = {0, 1, 5};
  const std::string mpNetwork = "Section MP-Network\nMP-Edges 4\nLink\t1\tmv1\t1\nLink\t2\tmv1\t2\n"
                                "Link\t3\tmv1\t3\nLink\t4\t2\t1\nEnd\n\n";
  // Letter 3 writes only the union of the trees, as the MP-Network section, with no subnetworks.
  ASSERT_TRUE(writer.writeNetwork(stoPath, outPath, '3', net, 3, store, starts, 2));
  EXPECT_EQ(testpaths::readFile(stoPath), "STO File, Tarvane package, Format Version 1.0\n\n" + mpNetwork + network());

  ASSERT_TRUE(writer.writeNetwork(stoPath, outPath, '4', net, 3, store, starts, 2));
  EXPECT_EQ(testpaths::readFile(stoPath),
            "STO File, Tarvane package, Format Version 1.0\n\n" + mpNetwork +
                "Section Subnetworks\nNumber 2\nCost 3\nCommand 'Optimal tree'\nEnd\n\n"
                "Section Sub 1\nTree-Edges 3\nLink\t1\tmv1\t1\nLink\t2\tmv1\t2\nLink\t3\tmv1\t3\nEnd\n\n"
                "Section Sub 2\nTree-Edges 2\nLink\t4\t2\t1\nLink\t3\tmv1\t3\nEnd\n\n" +
                network());

  // A tree count of 0 writes no Sub sections.
  ASSERT_TRUE(writer.writeNetwork(stoPath, outPath, '4', net, 3, store, starts, 0));
  EXPECT_EQ(testpaths::readFile(stoPath),
            "STO File, Tarvane package, Format Version 1.0\n\n" + mpNetwork +
                "Section Subnetworks\nNumber 1\nCost 3\nCommand 'Optimal tree'\nEnd\n\n" + network());
}

TEST_F(StoWriterTest, TheNetworkIsCopiedByteForByteAndEndsBeforeItsEndLine) {
  const std::string bytes = "Final links : \r\nLink \x01\xff" "without end";
  const std::string odd = capture.dir().file("odd.out");
  testpaths::writeFile(odd, bytes);
  tesmo::StoWriter writer(graph, labels, names);
  // IntArray{0} is an empty arc list: the count is zero and no arcs follow.
  ASSERT_TRUE(writer.writeTree(stoPath, odd, '1', 0, IntArray{0}));
  const std::string sto = testpaths::readFile(stoPath);
  // A last line without its line end gets one, so that "End" stands on a line of its own.
  EXPECT_EQ(sto.substr(sto.find("Section Network\n")), "Section Network\n" + bytes + "\nEnd\n\nEOF\n");
  // Each of \n, \r\n and \r counts as a line end, so nothing is added after it.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    testpaths::writeFile(odd, bytes + end);
    ASSERT_TRUE(writer.writeTree(stoPath, odd, '1', 0, IntArray{0}));
    const std::string ended = testpaths::readFile(stoPath);
    EXPECT_EQ(ended.substr(ended.find("Section Network\n")), "Section Network\n" + bytes + end + "End\n\nEOF\n");
  }
  // A missing network copies nothing.
  ASSERT_TRUE(writer.writeTree(stoPath, odd + ".none", '1', 0, IntArray{0}));
  EXPECT_NE(testpaths::readFile(stoPath).find("Section Network\nEnd\n\nEOF\n"), std::string::npos);
}

TEST_F(StoWriterTest, AnUnwritablePathFails) {
  tesmo::StoWriter writer(graph, labels, names);
  EXPECT_FALSE(writer.writeTree(capture.dir().file("no/such/dir/r.sto"), outPath, '1', 0, IntArray{0}));
  // A path that names a folder cannot be opened as a file.
  EXPECT_FALSE(writer.writeTree(capture.dir().path().string(), outPath, '1', 0, IntArray{0}));
  if (std::filesystem::exists("/dev/full")) {
    // On /dev/full the open succeeds but writing fails, so this call fails only if the writer
    // checks its writes.
    EXPECT_FALSE(writer.writeTree("/dev/full", outPath, '1', 0, IntArray{0}));
  }
}

// The last check before success: every link written must join the ends of the .out's link of its
// number. A result that does not is refused, and an earlier .sto stays as it was.
TEST_F(StoWriterTest, ALinkThatIsNotTheOutsLinkOfItsNumberIsRefused) {
  testpaths::writeFile(stoPath, "earlier result");
  tesmo::NameSpace swapped(9, 100, false);  // taxa 2 and 3 change names
  // Names are numbered in the order they are added, so vertices 3 and 4 now carry the names 3 and
  // 2.
  for (const char* name : {"1", "mv1", "3", "2"}) swapped.add(name);
  const tesmo::StoWriter writer(graph, labels, swapped);
  EXPECT_FALSE(writer.writeTree(stoPath, outPath, '2', 3, arcs({{2, 1}, {3, 2}, {2, 4}})));
  // The error names the first link whose ends differ, here link 2, and error() can be read on a
  // const writer.
  EXPECT_EQ(writer.error(), "link 2 of the result joins mv1 and 3, but link 2 of the out file joins 2 and mv1");
  EXPECT_FALSE(writer.writeNetwork(stoPath, outPath, '3', arcs({{4, 2}}), 1, IntArray{0}, IntArray{0}, 0));
  EXPECT_EQ(writer.error(), "link 3 of the result joins mv1 and 2, but link 3 of the out file joins 3 and mv1");
  EXPECT_EQ(testpaths::readFile(stoPath), "earlier result");

  IntArray wrongLabels = labels;
  // Both directions of the 1-2 link get label 99, so the result refers to a link number the .out
  // lacks whichever arc the writer reads.
  wrongLabels[graph.findArc(2, 1)] = wrongLabels[graph.findArc(1, 2)] = 99;
  const tesmo::StoWriter unknown(graph, wrongLabels, names);
  EXPECT_FALSE(unknown.writeTree(stoPath, outPath, '1', 1, arcs({{2, 1}})));
  EXPECT_EQ(unknown.error(), "link 99 of the result joins 1 and mv1, but the out file has no such link");
  EXPECT_EQ(testpaths::readFile(stoPath), "earlier result");
}

TEST_F(StoWriterTest, AnArcOutsideTheNameTableFailsTheCheck) {
  names = tesmo::NameSpace(9, 100, false);
  names.add("1");
  tesmo::StoWriter writer(graph, labels, names);
  // Vertex 2 has no entry in the one-name table, so the lookup fails its bounds check and the
  // process exits with code 1.
  EXPECT_EXIT(writer.writeTree(stoPath, outPath, '1', 0, arcs({{2, 1}})), ::testing::ExitedWithCode(1), "");
  // rfind with position 0 tests a prefix: the bounds warning must be the first text in the log.
  EXPECT_EQ(capture.text().rfind("Warning: (i<1 || i>count) in file 'Tesmo' line ", 0), 0u);
}

}  // namespace
