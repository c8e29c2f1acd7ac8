/*
 * Tests of the small helpers the solver builds on. The file covers reading text with a leading
 * byte-order mark, the indexed heaps and their order on equal keys, sorting with an index, uniting
 * lists, the identity permutation, union-find in function and class form, stamped marker sets and
 * the doubly linked sorted list. Most helpers use 1-based IntArrays, where slot 0 is unused or
 * holds a count. The helpers oneBased and entries convert between plain vectors and that layout.
 * Several tests compare a helper against a plain reference, such as std::sort, a relabelling or a
 * second heap, over many random steps.
 */
#include "CaseName.h"
#include "Heap.h"
#include "MarkerSet.h"
#include "Permutation.h"
#include "Sort.h"
#include "SortedList.h"
#include "TestPaths.h"
#include "TextFile.h"
#include "UnionFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using tesmo::IntArray;

namespace {

// Puts the values in slots 1..n and leaves slot 0 at 0. Callers that need a count there set it
// themselves.
IntArray oneBased(std::vector<int> values) {
  IntArray a(values.size() + 1, 0);
  std::copy(values.begin(), values.end(), a.begin() + 1);
  return a;
}

// Reads back slots 1..n only, ignoring slot 0.
std::vector<int> entries(const IntArray& a, int n) { return std::vector<int>(a.begin() + 1, a.begin() + 1 + n); }

// --- text files ---

// Every text file the solver reads passes over a byte-order mark before its first line, and only
// a whole one: a text that merely begins like one is read as it stands.
TEST(TextFile, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  struct Case {
    std::string text, read;
  };
  // One whole mark is skipped, and only once: a doubled mark keeps its second copy. A partial
  // mark, a single lead byte or a mark after other text stays in the result.
  const Case cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF" "5 7\n", "5 7\n"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "5", "\xEF\xBB\xBF" "5"},
      {"\xEF\xBBx 5", "\xEF\xBBx 5"},
      {"\xEF", "\xEF"},
      {"5 \xEF\xBB\xBF", "5 \xEF\xBB\xBF"},
  };
  testpaths::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::string path = dir.file("t.txt");
    testpaths::writeFile(path, c.text);
    std::string text;
    ASSERT_TRUE(tesmo::readTextFile(path, text));
    EXPECT_EQ(text, c.read);
    // The stream-level skip must leave exactly what the whole-file reader returns.
    std::ifstream in(path, std::ios::binary);
    tesmo::skipByteOrderMark(in);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.read);
  }
  std::string text = "kept";
  // A missing file makes the reader return false.
  EXPECT_FALSE(tesmo::readTextFile(dir.file("absent.txt"), text));
}

// --- indexed heap ---

TEST(IndexedHeapTest, EqualKeysComeOutFirstInsertedThenTheMovedLastItem) {
  IntArray keys(8, 0);
  tesmo::IndexedHeap heap(7, keys);
  // All three items get key 4, so only the tie rule decides their order.
  for (int item : {3, 5, 7}) heap.heapInsert(item, 4);
  EXPECT_EQ(heap.heapExtractMin(), 3);
  // After 3 leaves the top, the last item 7 is moved to the root and is not sifted below 5, whose
  // key is equal.
  EXPECT_EQ(heap.heapExtractMin(), 7);
  EXPECT_EQ(heap.heapExtractMin(), 5);
  // An empty heap answers -1, and an extracted item's position goes back to 0.
  EXPECT_EQ(heap.heapExtractMin(), -1);
  EXPECT_EQ(heap.size(), 0);
  EXPECT_EQ(heap.position(5), 0);
}

TEST(IndexedHeapTest, ANewItemStaysBelowEqualKeys) {
  IntArray keys(5, 0);
  tesmo::IndexedHeap heap(4, keys);
  heap.heapInsert(2, 1);
  // A new item rises only past strictly larger keys, so 1 stays below 2.
  heap.heapInsert(1, 1);
  EXPECT_EQ(heap.heapExtractMin(), 2);
  EXPECT_EQ(heap.heapExtractMin(), 1);
}

TEST(IndexedHeapTest, EmptyExtractChangesNothing) {
  IntArray keys(3, 0);
  tesmo::IndexedHeap heap(2, keys);
  EXPECT_EQ(heap.heapExtractMin(), -1);
  heap.heapInsert(2, 9);
  EXPECT_EQ(heap.heapKeyAt(1), 9);
  EXPECT_EQ(heap.heapExtractMin(), 2);
  EXPECT_EQ(heap.heapExtractMin(), -1);
}

TEST(IndexedHeapTest, ChangeKeyBothWaysAndToAnEqualKey) {
  IntArray keys(6, 0);
  tesmo::IndexedHeap heap(5, keys);
  for (int i = 1; i <= 5; ++i) heap.heapInsert(i, 10 * i);
  heap.heapChangeKey(1, 10);   // equal: sifts down, stays on top
  EXPECT_EQ(heap.heapItemAt(1), 1);
  // Items 2, 3 and 4 have keys 20, 30 and 40, so key 45 sends item 1 below them but keeps it above
  // item 5 at 50.
  heap.heapChangeKey(1, 45);   // larger: below 2, 3, 4
  heap.heapDecreaseKey(5, 5);  // smaller: new top
  // The key array is the caller's own, and the heap writes new keys into it.
  EXPECT_EQ(keys[5], 5);
  std::vector<int> order;
  for (int item; (item = heap.heapExtractMin()) != -1;) order.push_back(item);
  // The keys come out as 5, 20, 30, 40, 45.
  EXPECT_EQ(order, (std::vector<int>{5, 2, 3, 4, 1}));
}

TEST(IndexedHeapTest, SortsLikeASortAcrossRandomOperations) {
  std::mt19937 rng(7);
  const int n = 500;
  IntArray keys(n + 1, 0);
  tesmo::IndexedHeap heap(n, keys);
  for (int round = 0; round < 20; ++round) {
    heap.clearHeap();
    std::vector<int> in(n + 1, 0);
    // About two thirds of the items go in, and a quarter of those get a new key. Keys below 50
    // give many ties, and the extracted keys must come out sorted. clearHeap lets the same heap
    // serve each round.
    for (int i = 1; i <= n; ++i)
      if (rng() % 3) {
        heap.heapInsert(i, static_cast<int>(rng() % 50));
        in[i] = 1;
      }
    for (int i = 1; i <= n; ++i)
      if (in[i] && rng() % 4 == 0) heap.heapChangeKey(i, static_cast<int>(rng() % 50));
    std::vector<int> expected;
    for (int i = 1; i <= n; ++i)
      if (in[i]) expected.push_back(keys[i]);
    std::sort(expected.begin(), expected.end());
    std::vector<int> got;
    for (int item; (item = heap.heapExtractMin()) != -1;) got.push_back(keys[item]);
    EXPECT_EQ(got, expected);
  }
}

// The heap with key copies makes the same moves as the plain one: the same items in the same
// order, ties included, across inserts, decreases, changes both ways and extractions.
TEST(IndexedHeapTest, KeyCopiesMakeTheSameMoves) {
  std::mt19937 rng(11);
  const int n = 300;
  IntArray plainKeys(n + 1, 0), copiedKeys(n + 1, 0);
  tesmo::IndexedHeap plain(n, plainKeys);
  tesmo::CopiedKeyHeap copied(n, copiedKeys);
  std::vector<char> in(n + 1, 0);
  for (int step = 0; step < 20000; ++step) {
    const int item = 1 + static_cast<int>(rng() % n);
    const int key = static_cast<int>(rng() % 40);  // few values: many ties
    // Cases 0 and 1 insert an item, or change its key if present. Case 2 decreases a key only when
    // the new one is strictly smaller. Every other case extracts.
    switch (rng() % 4) {
      case 0:
      case 1:
        if (in[item]) {
          plain.heapChangeKey(item, key);
          copied.heapChangeKey(item, key);
        } else {
          plain.heapInsert(item, key);
          copied.heapInsert(item, key);
          in[item] = 1;
        }
        break;
      case 2:
        if (in[item] && key < plainKeys[item]) {
          plain.heapDecreaseKey(item, key);
          copied.heapDecreaseKey(item, key);
        }
        break;
      default: {
        const int got = plain.heapExtractMin();
        ASSERT_EQ(copied.heapExtractMin(), got) << "step " << step;
        // -1 from an empty heap must not be used as an index.
        if (got > 0) in[got] = 0;
      }
    }
    // After every step both heaps must agree on size and on the item at the top.
    ASSERT_EQ(copied.size(), plain.size());
    if (!plain.empty()) ASSERT_EQ(copied.heapItemAt(1), plain.heapItemAt(1)) << "step " << step;
  }
}

#ifdef TESMO_CHECKS
// A key written behind the back of the heap with key copies would order it by stale values,
// which check builds refuse.
TEST(IndexedHeapDeathTest, AKeyChangedOutsideTheCopyingHeapIsCaught) {
  IntArray keys(4, 0);
  tesmo::CopiedKeyHeap heap(3, keys);
  heap.heapInsert(1, 5);
  heap.heapInsert(2, 7);
  heap.heapInsert(3, 9);
  // The key is written directly into the array, so the heap's copy of it goes stale.
  keys[2] = 1;
  EXPECT_DEATH(heap.heapExtractMin(), "the key of item 2 changed outside the heap");
}
#endif

// --- sorting ---

struct SortCase {
  std::vector<int> keys;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.keys.size() << " keys"; }

class SortWithIndex : public ::testing::TestWithParam<SortCase> {};

// After sorting, index[k] is the 1-based original position of the key now in slot k. Each position
// must appear exactly once, so index is a permutation.
TEST_P(SortWithIndex, SortsAndTracksWhereEachKeyCameFrom) {
  const std::vector<int>& original = GetParam().keys;
  const int n = static_cast<int>(original.size());
  IntArray keys = oneBased(original);
  IntArray index(n + 1, 0);
  tesmo::sortWithIndex(n, keys, index);
  std::vector<int> sorted = original;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(entries(keys, n), sorted);
  std::vector<int> seen(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    ASSERT_GE(index[k], 1);
    ASSERT_LE(index[k], n);
    EXPECT_EQ(original[index[k] - 1], keys[k]);
    ++seen[index[k]];
  }
  for (int k = 1; k <= n; ++k) EXPECT_EQ(seen[k], 1);
}

std::vector<int> randomKeys(int n, int range, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> v(n);
  // The values lie in -range/2 .. range - 1 - range/2. For range 3 that is -1..1, so almost every
  // key is repeated.
  for (int& x : v) x = static_cast<int>(rng() % range) - range / 2;
  return v;
}

INSTANTIATE_TEST_SUITE_P(Table, SortWithIndex,
                         ::testing::Values(SortCase{{}}, SortCase{{4}}, SortCase{{2, 1}},
                                           SortCase{{5, 1, 4}}, SortCase{{4, 3, 2, 1}},
                                           SortCase{{3, 3, 3, 3, 3, 3, 3}}, SortCase{{9, 1, 8, 2, 7, 3, 6, 4, 5}},
                                           SortCase{randomKeys(1000, 1000000, 1)},
                                           SortCase{randomKeys(1000, 3, 2)}),
                         testnames::Printed{});

TEST(SortTest, SmallExampleGivesItsIndex) {
  IntArray keys = oneBased({5, 1, 4});
  IntArray index(4, 0);
  tesmo::sortByKey(3, keys, index);
  EXPECT_EQ(entries(keys, 3), (std::vector<int>{1, 4, 5}));
  // The 1 came from position 2, the 4 from position 3 and the 5 from position 1.
  EXPECT_EQ(entries(index, 3), (std::vector<int>{2, 3, 1}));
}

struct UniteCase {
  std::vector<int> a, b, expected;
};
void PrintTo(const UniteCase& c, std::ostream* os) { *os << c.a.size() << "+" << c.b.size(); }

class UniteSortedLists : public ::testing::TestWithParam<UniteCase> {};

TEST_P(UniteSortedLists, GivesTheSortedUnionWithoutRepeats) {
  IntArray a = oneBased(GetParam().a);
  // Both lists carry their counts in slot 0, and the union is written back into a with its new
  // count.
  a[0] = static_cast<int>(GetParam().a.size());
  IntArray b = oneBased(GetParam().b);
  b[0] = static_cast<int>(GetParam().b.size());
  tesmo::uniteSortedLists(a, b);
  EXPECT_EQ(a[0], static_cast<int>(GetParam().expected.size()));
  EXPECT_EQ(entries(a, a[0]), GetParam().expected);
}

// As the cases show, b needs no order and may repeat: {3, 2, 2} and {1, 20, 11, 1} still give a
// sorted union without repeats.
INSTANTIATE_TEST_SUITE_P(Table, UniteSortedLists,
                         ::testing::Values(UniteCase{{1, 3}, {3, 2, 2}, {1, 2, 3}},
                                           UniteCase{{}, {5, 1, 5}, {1, 5}},
                                           UniteCase{{2, 4}, {}, {2, 4}},
                                           UniteCase{{1, 2, 3}, {3, 2, 1}, {1, 2, 3}},
                                           UniteCase{{10}, {1, 20, 11, 1}, {1, 10, 11, 20}}),
                         testnames::Printed{});

// --- permutation and union-find ---

TEST(PermutationTest, IdentityFromOneAndReset) {
  tesmo::Permutation p(4);
  EXPECT_EQ(entries(p.a, 4), (std::vector<int>{1, 2, 3, 4}));
  p.a[2] = 4;
  p.resetPermutation();
  EXPECT_EQ(entries(p.a, 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST(UnionFindTest, SizeEncodedRootsAndJoins) {
  // All zeros: six singletons. A root stores minus (size - 1), and any other vertex stores its
  // parent.
  IntArray arr(7, 0);  // six singletons
  EXPECT_EQ(tesmo::unionFindJoin(1, 2, true, arr), 1);
  EXPECT_EQ(arr[1], -1);  // first argument's root absorbs on a tie
  EXPECT_EQ(arr[2], 1);
  // A join returns 1 when the sets were apart and 0 when they were already one.
  EXPECT_EQ(tesmo::unionFindJoin(2, 1, true, arr), 0);
  // With false the call only asks: it reports the sets as apart and writes nothing.
  EXPECT_EQ(tesmo::unionFindJoin(3, 4, false, arr), 1);  // only asks
  EXPECT_EQ(arr[3], 0);
  EXPECT_EQ(tesmo::unionFindJoin(3, 2, true, arr), 1);  // the larger set absorbs
  // The root 1 now holds three vertices, so it stores -2.
  EXPECT_EQ(arr[1], -2);
  EXPECT_EQ(arr[3], 1);
  EXPECT_EQ(tesmo::unionFindJoin(4, 5, true, arr), 1);
  EXPECT_EQ(tesmo::unionFindJoin(6, 4, true, arr), 1);  // 6 alone joins 4's pair
  EXPECT_EQ(arr[4], -2);
  EXPECT_EQ(arr[6], 4);
  // The sets {1, 2, 3} and {4, 5, 6} are both size 3, so the first argument's root wins the tie.
  // The root 4 then holds -5 for six vertices.
  EXPECT_EQ(tesmo::unionFindJoin(5, 3, true, arr), 1);  // equal sizes: 5's root (4) absorbs
  EXPECT_EQ(arr[4], -5);
  EXPECT_EQ(arr[1], 4);
  for (int v = 1; v <= 6; ++v) EXPECT_EQ(tesmo::unionFindJoin(v, 6, false, arr), 0);
}

TEST(UnionFindTest, PathsAreCompressed) {
  // Root 1 stores -3 for four vertices, and 4 reaches it through 3 and 2.
  IntArray arr = oneBased({0, 1, 2, 3});  // the chain 4 -> 3 -> 2 -> 1
  arr[1] = -3;
  // A query alone shortens the path: 4 and 3 now point straight to the root.
  EXPECT_EQ(tesmo::unionFindJoin(4, 1, false, arr), 0);
  EXPECT_EQ(arr[4], 1);
  EXPECT_EQ(arr[3], 1);
}

// The class form: joinUnder keeps the named root whatever the sizes, and a reset to a smaller
// count after use leaves singletons, with the memory of the larger one kept.
TEST(UnionFindTest, ClassJoinsKeepsChosenRootsAndResets) {
  tesmo::UnionFind sets(6);
  EXPECT_TRUE(sets.join(1, 2));
  // Here the set with more members absorbs the other, so 1 stays the root.
  EXPECT_TRUE(sets.join(3, 2));  // the pair absorbs the singleton
  EXPECT_EQ(sets.find(3), 1);
  EXPECT_FALSE(sets.join(2, 3));
  // joinUnder makes its first argument the root even though it is a singleton.
  EXPECT_TRUE(sets.joinUnder(5, 1));  // the singleton 5 stays the root of all four
  for (int v : {1, 2, 3, 5}) EXPECT_EQ(sets.find(v), 5);
  EXPECT_FALSE(sets.joinUnder(1, 5));
  EXPECT_FALSE(sets.same(4, 5));
  EXPECT_TRUE(sets.same(6, 6));
  sets.reset(4);
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(sets.find(v), v);
  // A larger count than the arrays were built with is allowed and gives fresh singletons up to 9.
  sets.reset(9);  // grows again
  EXPECT_TRUE(sets.join(9, 8));
  EXPECT_TRUE(sets.same(8, 9));
}

// Against a plain labelling on random joins: the same partition every step.
TEST(UnionFindTest, AgreesWithRelabellingOnRandomJoins) {
  std::mt19937 random(7);
  const int n = 40;
  tesmo::UnionFind sets(n);
  std::vector<int> label(n + 1);
  for (int v = 0; v <= n; ++v) label[v] = v;
  std::uniform_int_distribution<int> vertex(1, n);
  // The reference relabels b's class with a's label after every step. A join must succeed exactly
  // when the two labels differed before it.
  for (int step = 0; step < 200; ++step) {
    const int a = vertex(random);
    const int b = vertex(random);
    const bool apart = label[a] != label[b];
    const bool joined = step % 3 == 0 ? sets.joinUnder(a, b) : sets.join(a, b);
    ASSERT_EQ(joined, apart) << step;
    const int from = label[b];
    for (int v = 1; v <= n; ++v)
      if (label[v] == from) label[v] = label[a];
    for (int v = 1; v <= n; ++v) ASSERT_EQ(sets.same(v, a), label[v] == label[a]) << step;
  }
}

// --- marker set ---

TEST(MarkerSetTest, ClearForgetsEveryMarkAndGrowingKeepsThem) {
  tesmo::MarkerSet set(5);
  // insert answers true only when the mark is new.
  EXPECT_TRUE(set.insert(3));
  EXPECT_FALSE(set.insert(3));
  set.mark(5);
  // Growing keeps the existing marks and leaves the new index 8 unmarked.
  set.resize(8);
  EXPECT_TRUE(set.marked(3));
  EXPECT_TRUE(set.marked(5));
  EXPECT_FALSE(set.marked(8));
  set.unmark(5);
  EXPECT_FALSE(set.marked(5));
  set.clear();
  // Index 0 is checked as well.
  for (int i = 0; i <= 8; ++i) EXPECT_FALSE(set.marked(i)) << i;
  EXPECT_EQ(set.capacity(), 8);
}

// A stamp that wraps around must not bring old marks back.
TEST(MarkerSetTest, StampWrapAroundLeavesNoStaleMarks) {
  // With 8-bit stamps, 600 clears wrap the stamp at least twice. A mark from an earlier round must
  // never read as current.
  tesmo::BasicMarkerSet<std::uint8_t> set(3);
  set.mark(1);
  for (int round = 0; round < 600; ++round) {
    set.clear();
    ASSERT_FALSE(set.marked(1)) << round;
    ASSERT_FALSE(set.marked(2)) << round;
    if (round % 2 == 0) set.mark(2);
  }
}

// --- sorted list ---

std::vector<int> walk(const tesmo::SortedList& l) {
  std::vector<int> order;
  // Slot 0 serves as both head and end: next[0] is the first element, prev[0] is the last, and 0
  // ends a walk. The walk forward and the walk backward must list the same elements.
  for (int e = l.next[0]; e != 0; e = l.next[e]) order.push_back(e);
  std::vector<int> back;
  for (int e = l.prev[0]; e != 0; e = l.prev[e]) back.insert(back.begin(), e);
  EXPECT_EQ(order, back);
  return order;
}

TEST(SortedListTest, KeepsKeysAscendingWhileElementsMove) {
  tesmo::SortedList l(6);
  // Each call inserts an element, or moves one already in the list, and sets its key.
  tesmo::moveInSortedList(l, 1, 50);
  tesmo::moveInSortedList(l, 2, 10);
  tesmo::moveInSortedList(l, 3, 30);
  tesmo::moveInSortedList(l, 4, 90);
  EXPECT_EQ(walk(l), (std::vector<int>{2, 3, 1, 4}));
  tesmo::moveInSortedList(l, 4, 5);   // last to first
  tesmo::moveInSortedList(l, 2, 60);  // inside
  // Moving 3 to its own key leaves it where it is.
  tesmo::moveInSortedList(l, 3, 30);  // same key
  EXPECT_EQ(walk(l), (std::vector<int>{4, 3, 1, 2}));
  // A new element with an equal key goes in front of the element already holding that key.
  tesmo::moveInSortedList(l, 5, 30);  // equal key goes in front
  EXPECT_EQ(walk(l), (std::vector<int>{4, 5, 3, 1, 2}));
  std::mt19937 rng(3);
  // Random moves must keep every key no smaller than the one before it.
  for (int step = 0; step < 300; ++step) {
    tesmo::moveInSortedList(l, 1 + static_cast<int>(rng() % 6), 1 + static_cast<int>(rng() % 40));
    const std::vector<int> order = walk(l);
    for (std::size_t k = 1; k < order.size(); ++k) ASSERT_LE(l.key[order[k - 1]], l.key[order[k]]);
  }
  EXPECT_EQ(walk(l).size(), 6u);
}

}  // namespace
