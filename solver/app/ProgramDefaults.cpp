#include "ProgramDefaults.h"

#include "Shell.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace tesmo {

// Class letter W: few required vertices, V: many; a digit after it restricts a setting to one
// reduction-script phase.
const char* const exactProgramDefaults[] = {
    "algorithm=exact",
    "combineSolutions=1",
    "tm_brasil=1",
    "tmIterations=200",
    // Nodes with few terminals are solved by the table over their subsets: in place of the node
    // scripts up to 1e6 steps (some milliseconds), after them up to 1e8 (some 0.3 s).
    "subsetDpWorkFirst=1000000",
    "subsetDpWork=100000000",
    // The root runs every phase; a node below it differs from its parent by one vertex deleted
    // or required, and what the first phases remove the root has removed already, so the nodes run
    // the last phase alone, without its slow bottleneck test 'E' and with deeper probing in 'z',
    // which decides most nodes. Twice to four times fewer seconds on the networks whose terminals
    // hang on a few vertices each (pace2018-t1 instance167), the same elsewhere.
    "WReduction1=;1D(!vGMne)mvse(!v3)I__;2D(!(!ZGv3mset)AzD)I_;9DnbAZ(!Gv3mset)z;3D(!nb(!Gv3mset)AZvzD)I__;4D((!((ne)CP(!Gv3mset)EneAdvZvz!)D)IYV)",
    "WReduction=;4D((!((ne)CP(!Gv3mset)neAdvZvz!)D)IYV)",
    "WLP-prune=((!(!Gv3mset)Z)r)",
    "WascentPrune=((!Gv3mset)r)",
    "WexactCombine=1",
    "W2zDepth=2",
    "W2probeRoots=1",
    "W9zDepth=3",
    "W3zDepth=3",
    "W4zDepth=5",
    "Wextend=1",
    "W2extend=0",
    "Wroot=-1",
    "WgUseAscent=5",
    "W9original=1",
    "W9upperChoose=40",
    "W9ascentLock=1",
    "W4upperChoose=40",
    "W4ascentLock=1",
    "Wdiff=-1",
    "W4maxNeighbors=1000",
    "WFRcuts=10",
    "WinteriorPoint=1",
    "WnormalReduction=5",
    "WcutReduction=;C(G(v3)(mvsne)AZz) ",
    "WrecalcUpper=5",
    "VR-alpha=5",
    "VCombinePrune=(((mvsn3t)a)r)",
    "VPR-prune=((mvsn3t);Pa;x)",
    "VPreduce=1",
    "VReduction=;0G(!mvsn)3t(A(mvsn)zbC)B",
    "VReduction1=;1G((mvsn)a);3B;Pp;1_G3tI_;2(a(mvsn)zbC)I",
    "V0Reduction1=;0G(!mvsn)3t(a(mvsn)zbC)B",
    "V3beasleyHalf=25",
    nullptr,
};

// Programs 3 and 4 run one search per group of tested links, each on nearly the whole network:
// the probing of the last phase with fewer neighbours per vertex closes their nodes about as
// well and costs about a quarter less (ringe at one mutation). Their nodes keep every phase,
// the shallower probing and the plain branching rule: program 2's lighter nodes and its split on
// a terminal's attachment, made for terminals hung on a few dear links, take ringe at one mutation
// from 23 to 36 processor seconds here. Their scripts leave out the expansion test of degree-3
// vertices (Z) and the tree heuristics (M, m): the group searches start from a known optimal
// tree and look only for one below it, on large networks where most of them close at the root.
// Z took a fifth of the time and closed no more (ovomucoid at one mutation 135 against 115
// processor seconds, ringe at one mutation 27 against 24.5), and without M and m the early groups
// on ovomucoid closed at the root where they branched before (115 against 97, 130 against 110).
// For the same reason the ascents of phases 2 and 3 prune their trees without m, and phase 9 does
// not prune the whole network again for a tree (original): on ovomucoid at one mutation these
// searches close at the root and nothing below the optimum is there to find (78 against 71
// processor seconds, paired); ringe at one mutation, whose groups do find trees, keeps m in
// phases 9 and 4, where leaving it out took it from 24 to 26-27 seconds.
const char* const enumerationProgramDefaults[] = {
    "WReduction1=;1D(!vGne)vse(!v3)I__;2D(!(!Gv3set)AzD)I_;9DnbA(!Gv3set)z;3D(!nb(!Gv3set)AvzD)I__;4D((!((ne)CP(!Gv3set)EneAdvvz!)D)IYV)",
    "WReduction=;1D(!vGne)vse(!v3)I__;2D(!(!Gv3set)AzD)I_;9DnbA(!Gv3set)z;3D(!nb(!Gv3set)AvzD)I__;4D((!((ne)CP(!Gv3set)EneAdvvz!)D)IYV)",
    "W4zDepth=4",
    "W4maxNeighbors=100",
    "branchAttach=0",
    "W9original=0",
    "W2ascentPrune=((!Gv3set)r)",
    "W3ascentPrune=((!Gv3set)r)",
    nullptr,
};

// Program 1: the ascent and its pruned tree, between two steps without which it stays above the
// optimum on real networks: the safe reductions first (the ascent's tree on the unreduced network
// is often worse), and afterwards tm3 from many roots, whose trees setUpper combines with the
// stored one (the ascent grows from one root only), and the exchange of key paths and key
// vertices on the best tree (both heuristics build a tree around one root at a time and can
// leave a key vertex one step off its best place).
const char* const heuristicProgramDefaults[] = {
    "R-order=A",
    "R-first=(!vGMne)mvse(!v3)",
    "R-last=uK",
    "tm_brasil=1",
    "tmIterations=200",
    nullptr,
};

namespace {

void applyCommandLineSetting(std::string_view text) {
  for (const std::string_view key : {"R-first=", "R-order=", "R-last="})
    if (text == key) {
      shell.Sset(text.substr(0, text.size() - 1), "");
      return;
    }
  shell.setAssignment(text);
}

}  // namespace

void applyCommandLineSettings(const char* const* texts) {
  if (!texts) return;
  for (; *texts; ++texts) applyCommandLineSetting(*texts);
}

void applyCommandLineSettings(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) applyCommandLineSetting(text);
}

void setProgramDefaults(char program) {
  switch (program) {
    case '1':
      shell.setAssignments(heuristicProgramDefaults);
      return;
    case '2':
      shell.setAssignments(exactProgramDefaults);
      return;
    case '3':
    case '4':
      shell.setAssignments(exactProgramDefaults);
      shell.setAssignments(enumerationProgramDefaults);
      return;
    case '5':
      std::cerr << "All optimal trees not yet ported to windows version.\n";
      std::exit(1);
    default:
      std::cerr << "Invalid program switch. Valid:\n"
                << "1) One good, but not necessarily optimal tree\n"
                << "2) One optimal tree\n"
                << "3) A network containing all optimal trees\n"
                << "4) Optimal trees that can be combined to all optimal trees\n"
                << "5) All optimal trees\n\n";
      std::exit(1);
  }
}

}  // namespace tesmo
