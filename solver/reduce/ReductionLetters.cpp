// The script letters whose methods live in this library.

#include "DisplayHooks.h"
#include "DistanceRankedPruning.h"
#include "KeyPathSearch.h"
#include "NvContraction.h"
#include "PathDeletion.h"
#include "Prune1.h"
#include "ScriptLetters.h"
#include "Shell.h"
#include "SteinerDegree.h"
#include "Tm.h"
#include "Upper.h"

#include <algorithm>
#include <cstdint>

namespace tesmo {

// Registers each script letter with ScriptLetters as a character, the text shown for it and a
// callable on the ReduceGraph, then installs the solver ReduceGraph uses to combine a stored tree
// with an offered one. Members, and functions whose calls need extra arguments or whose results
// are discarded, are wrapped in lambdas. Functions that already take a ReduceGraph& are passed
// directly. Registration must run before any script naming these letters is executed.
void registerReduceLetters() {
  ScriptLetters::registerLetter('#', "R.saveGraph()", [](ReduceGraph& R) { R.saveGraph(nullptr, nullptr); });
  ScriptLetters::registerLetter('1', "R.blowUp()", [](ReduceGraph& R) { R.blowUp(); });
  ScriptLetters::registerLetter('D', "display(&R)", [](ReduceGraph& R) { display(R); });
  ScriptLetters::registerLetter('F', "fst(&R)", [](ReduceGraph& R) { fst(R); });
  ScriptLetters::registerLetter('K', "keyPathSearch(&R)", keyPathSearch);
  ScriptLetters::registerLetter('L', "R.removeVertices2()", [](ReduceGraph& R) { R.removeVertices2(); });
  ScriptLetters::registerLetter('M', "fastptm3(&R)", fastptm3);
  ScriptLetters::registerLetter('R', "WCreduce(&R)", WCreduce);
  ScriptLetters::registerLetter('T', "::tm(&R)", [](ReduceGraph& R) { tm(R); });
  ScriptLetters::registerLetter('f', "gargFlow(&R)", [](ReduceGraph& R) { gargFlow(R); });
  ScriptLetters::registerLetter('m', "ptm3(&R)", ptm3);
  ScriptLetters::registerLetter('n', "nv(&R)", nv);
  ScriptLetters::registerLetter('p', "prune1(&R)", [](ReduceGraph& R) { prune1(R); });
  ScriptLetters::registerLetter('r', "reduce(&R)", reduce);
  ScriptLetters::registerLetter('s', "steinerDegree(&R)", steinerDegree);
  ScriptLetters::registerLetter('u', "upper(&R)", [](ReduceGraph& R) { upper(R); });
  ScriptLetters::registerLetter('v', "R.removeVertices()", [](ReduceGraph& R) { R.removeVertices(); });
  ScriptLetters::registerLetter('~', "getReq(&R)", [](ReduceGraph& R) { getReq(R); });
  // Combining a stored and an offered tree: their union is reduced and solved by prune1.
  ReduceGraph::setCombineSolver([](ReduceGraph& sub, bool) {
    // The script comes from the shell option CombinePrune. Its fallback uses only letters
    // registered above: m, v, s, n and r.
    const char* script = shell.Sget("CombinePrune", "((mvsn)r)");
    // prune1 returns a 64-bit cost. Clamping to maxint before narrowing keeps any larger value at
    // maxint instead of letting it wrap in the int.
    return static_cast<int>(std::min<std::int64_t>(prune1(sub, script), maxint));
  });
}

}  // namespace tesmo
