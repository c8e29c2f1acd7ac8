// Lower and upper bounds, the stored best tree and the tree read back from the problem file.

#include "ReduceGraph.h"

#include "DisplayHooks.h"
#include "LogStream.h"
#include "RunTimer.h"
#include "ScopedVerbosity.h"
#include "Shell.h"
#include "StpFormat.h"
#include "TextFile.h"
#include "TreeCombination.h"

#include <algorithm>
#include <fstream>

namespace tesmo {

// True while combineWith runs, so setUpper calls made by the combination's own solve skip
// combining and no combination starts inside another.
bool ReduceGraph::combineActive = false;

namespace {

// Function-local static holding the installed solver; it stays empty, and combineWith does
// nothing, until setCombineSolver is called.
ReduceGraph::CombineSolver& combineSolver() {
  static ReduceGraph::CombineSolver solver;
  return solver;
}

int elapsedSeconds() { return static_cast<int>(runTimer.elapsedTime()); }

}  // namespace

void ReduceGraph::setCombineSolver(CombineSolver solver) { combineSolver() = std::move(solver); }

// Only upperOk drops: upperValue, upperTree and inTree stay, so the value still bounds the
// instance while the stored tree no longer counts as valid in the current graph.
void ReduceGraph::destroyUpper() {
  log(3) << "Upper destroyed!\n";
  upperOk = 0;
}

// Lower bounds only rise: a smaller l is dropped, and an equal one still sets lowerValueValid and
// the tag. With upperValue 12, l = 12 sets upperOpt 1; l = 13 sets upperOpt -1 and fails the check
// if the upper value is valid.
void ReduceGraph::setLower(int l, int tag) {
  if (heuristicallyReduced) return;
  const int offset = messageOffset();
  if (l < contractCost && upperValueValid)
    failCheck("l<contractCost && upperValueValid", __LINE__);
  if (lowerValue > l) return;
  if (lowerValue < l)
    log(offset + 1) << "lower improved: " << lowerValue << " --> " << l
                    << "  (elapsed time: " << elapsedSeconds() << ")\n";
  lowerValue = l;
  lowerValueValid = 1;
  if (tag != 0) lowerTag = tag;
  if (lowerValue < upperValue) return;
  log(offset + 1) << "Lower bound reaches known upper.\n";
  upperOpt = 1;
  if (lowerValue > upperValue) {
    if (upperValueValid) failCheck("upperValueValid", __LINE__);
    log(offset + 1) << "(lower > upper) but thats okay.\n";
    upperOpt = -1;
  }
}

// Records the tree by identities rather than slots, so it survives slot moves, and rebuilds inTree
// and the tree degrees from scratch. The contractID count written at count + 1 tells which
// contractions belong to this tree.
void ReduceGraph::storeTree(const IntArray& slots, int count) {
  upperOk = 1;
  if (static_cast<std::size_t>(count) + 2 > upperTree.size()) upperTree.resize(count + 2, 0);
  upperTree[0] = count;
  std::fill(inTree.begin(), inTree.end(), static_cast<unsigned char>(0));
  std::fill(treeDegree.begin(), treeDegree.begin() + V + 1, 0);
  for (int i = 1; i <= count; ++i) {
    const int s = slots[i];
    ++treeDegree[arcs[s].tail];
    ++treeDegree[arcs[s].head];
    upperTree[i] = ID[s];
    inTree[ID[s]] = 1;
  }
  upperTree[count + 1] = contractID[0];
}

void ReduceGraph::logUpperTail(const char* label) const {
  if (label) log(messageOffset() + 1) << " (" << label << ")";
  log(messageOffset() + 1) << "  (elapsed time: " << elapsedSeconds() << ")\n";
}

// The value starts at contractCost so that it compares with upperValue, which includes it. Option
// skipSetUpper turns every offer away.
void ReduceGraph::setUpper(IntArray& slots, const char* label, int combine) {
  if (shell.Iget("skipSetUpper", 0) != 0) return;
  const int offset = messageOffset();
  if (slots.empty()) slots.assign(1, 0);
  std::int64_t value = contractCost;
  UnionFind& components = vertexSets_;
  components.reset(V);

  int count = slots[0];
  // A slot that closes a cycle is overwritten by the last entry, and index i is examined again.
  // With count 3 and slot 2 closing a cycle, the former entry 3 moves to position 2, count becomes
  // 2, and it is checked next.
  for (int i = 1; i <= count;) {
    const int s = slots[i];
    if (s < 1 || s > 2 * E) {
      // Not a slot of this instance: the tree cannot be judged.
      log(2) << "upper not correct (no edge " << s << "), ignored.\n";
      return;
    }
    if (!components.join(arcs[s].tail, arcs[s].head)) {
      log(2) << "upper not correct (cyclic), corrected.\n";
      slots[i] = slots[count--];
      continue;
    }
    value += arcs[s].cost;
    ++i;
  }
  slots[0] = count;

  if (R >= 2) {
    const int first = components.find(terminals[1]);
    for (int k = 2; k <= R; ++k) {
      if (components.find(terminals[k]) != first) {
        log(2) << "upper not correct (disconnected), ignored.\n";
        return;
      }
    }
  }
  if (value < 0 || value >= maxint) {
    log(2) << "upper not correct (upper value: " << static_cast<int>(static_cast<std::int32_t>(value))
           << "), ignored.\n";
    // A tree as long as the infinity is merely useless; only a negative value is a fault.
    if (value < 0) failCheck("\"invalid upper value\"", __LINE__);
    return;
  }
  // Combination runs only while a valid tree is stored and no other combination is in progress;
  // value is passed on and may be changed.
  if (!combineActive && combine && upperOk && shell.Iget("combineSolutions", 1) != 0)
    combineWith(slots, label, value);

  if (value > upperValue) {
    if (value > maxint) return;  // the combination has stored its tree
    log(offset + 3) << "deteriorated upper " << upperValue << " --> " << value;
    if (label) log(offset + 3) << " (" << label << ")";
    log(offset + 3) << " ignored\n";
    // While no valid tree is stored, treeDegree[0] keeps the value of the cheapest rejected offer
    // and the other entries keep that offer's vertex degrees.
    if (!upperOk && value < treeDegree[0]) {
      std::fill(treeDegree.begin() + 1, treeDegree.begin() + V + 1, 0);
      for (int i = 1; i <= count; ++i) {
        ++treeDegree[arcs[slots[i]].tail];
        ++treeDegree[arcs[slots[i]].head];
      }
      treeDegree[0] = static_cast<int>(value);
    }
    return;
  }

  // An equal value is stored too, which makes the tree valid again after destroyUpper.
  storeTree(slots, count);
  if (value < upperValue) {
    log(offset + 1) << "upper improved: " << upperValue << " --> " << value;
  } else {
    log(offset + 1) << "resetting upper: " << value;
  }
  upperValue = static_cast<int>(value);
  logUpperTail(label);
  if (upperValue > lowerValue) {
    upperValueValid = 1;
    return;
  }
  log(offset + 1) << "Upper reaches known lower.\n";
  upperOpt = 1;
  if (upperValue < lowerValue) {
    upperOpt = -1;
    log(offset + 1) << "WARNING: upper < lower\n";
    if (lowerValueValid) failCheck("lowerValueValid && \"new upper < lower\"", __LINE__);
  }
  upperValueValid = 1;
}

// The shared TreeCombination solves the union of the stored and offered trees with the installed
// solver and may change value in place.
void ReduceGraph::combineWith(const IntArray& slots, const char* label, std::int64_t& value) {
  const CombineSolver& solver = combineSolver();
  if (!solver) return;  // no solver installed: the offered tree is judged alone
  combineActive = true;
  TreeCombination::shared().run(*this, slots, label, value, solver);
  combineActive = false;
}

void ReduceGraph::markDisconnected() {
  upperOpt = -1;
  log(1) << "Graph is not connected anymore! \n";
  log(1) << "(required vertex isolated).\n";
  // After deletions without proof a cut-off terminal only says the pruning went too far.
  if (upperValueValid && lowerValueValid && !heuristicallyReduced) {
    display(*this);
    failCheck("upperValueValid", __LINE__);
  } else {
    // Otherwise lowerValue takes upperValue, so the two bounds meet.
    lowerValue = upperValue;
  }
}

// Removes every occurrence of id from the count-prefixed tree list, the last entry filling the
// gap; the marker behind the list moves down with its end.
void ReduceGraph::removeFromUpperTree(int id) {
  int count = upperTree[0];
  // The marker is read before the loop because the end of the list moves. For example, [3, 5, 7, 5
  // | m] without 5 becomes [1, 7 | m], because an entry moved into a gap is checked again.
  const int marker = upperTree[count + 1];
  for (int i = 1; i <= count;) {
    if (upperTree[i] == id) {
      upperTree[i] = upperTree[count--];
    } else {
      ++i;
    }
  }
  upperTree[0] = count;
  upperTree[count + 1] = marker;
}

// Skips the first line of the file named by option problem and looks for the tree section. That
// section holds a value and an edge count as keyword-number pairs, then one keyword and two vertex
// numbers per edge.
void ReduceGraph::readTree(const IntArray* number) {
  if (shell.Iget("ignoreTree", 0) != 0) return;
  const char* problem = shell.lookup("problem");
  if (!problem || isPlainNumericName(problem)) return;
  std::ifstream in(problem);
  if (!in) return;
  skipByteOrderMark(in);
  std::string line;
  std::getline(in, line);
  bool found = false;
  while (std::getline(in, line)) {
    if (isSectionLine(line, "tree")) {
      found = true;
      break;
    }
  }
  if (!found) return;

  std::string word;
  long long value = 0;
  long long edges = 0;
  if (!(in >> word >> value >> word >> edges) || value < 0 || value > maxint || edges < 0 ||
      edges > std::max(V - 1, 0)) {
    log(1) << "tree section of the problem file does not fit the instance, ignored.\n";
    return;
  }
  // Without edges, only the value is kept, as an upperValue with no valid tree behind it.
  if (edges == 0) {
    destroyUpper();
    log(3) << "no tree saved, just setting upperValue: " << value << std::endl;
    upperValue = static_cast<int>(value);
  } else {
    if (solutionList.size() < static_cast<std::size_t>(edges) + 2)
      solutionList.resize(static_cast<std::size_t>(edges) + 2, 0);
    solutionList[0] = 0;
    bool fits = true;
    for (long long i = 0; i < edges && fits; ++i) {
      long long a = 0;
      long long b = 0;
      fits = static_cast<bool>(in >> word >> a >> b) && a >= 1 && a <= V && b >= 1 && b <= V;
      if (fits && number) {
        a = (*number)[static_cast<std::size_t>(a)];
        b = (*number)[static_cast<std::size_t>(b)];
      }
      int slot = 0;
      if (fits) {
        const int end = firstArc[a] + degree[a];
        // Only a's contiguous range is searched, not an overflow chain, and the first live slot
        // that heads to b is taken.
        for (int s = firstArc[a]; s < end && slot == 0; ++s)
          if (!delE[s] && arcs[s].head == b) slot = s;
      }
      fits = fits && slot != 0;
      if (fits) solutionList[++solutionList[0]] = slot;
    }
    if (fits) {
      setUpper(solutionList, "read from file", 1);
    } else {
      solutionList[0] = 0;
      log(1) << "tree section of the problem file does not fit the instance, ignored.\n";
    }
  }

  // When the last terminal has exactly one live slot, that edge is contracted at once and
  // recorded. A stored tree that avoids the edge is destroyed first.
  if (shell.Iget("includeContractCost", 1) != 0 && R >= 1) {
    const int last = terminals[R];
    if (liveSlotCount(last) == 1) {
      log(3) << "including contractCost\n";
      int s = firstArc[last];
      while (delE[s]) ++s;
      if (upperOk && !inTree[ID[s]]) destroyUpper();
      addPendingContraction(s);
      updateContract(nullptr, true);
    }
  }
}

// Counts only the live slots of v's contiguous range; slots in an overflow chain are not counted.
int ReduceGraph::liveSlotCount(int v) const {
  int live = 0;
  const int end = firstArc[v] + degree[v];
  for (int s = firstArc[v]; s < end; ++s)
    if (!delE[s]) ++live;
  return live;
}

}  // namespace tesmo
