// Every script letter of this library, and scripts that chain them, through the safety test.

#include "ReduceByString.h"
#include "ReduceGraph.h"
#include "ScriptLetterSetup.h"
#include "Shell.h"
#include "SafetyTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

class LetterSafety : public testing::TestWithParam<const char*> {};

// Shell variables are cleared and the letters registered anew before each script, so settings left
// by an earlier test cannot change what a letter does.
TEST_P(LetterSafety, KeepsTheOptimumAndTheTree) {
  tesmo::shell.clearVariables();
  tesmo::registerScriptLetters();
  const std::string script = GetParam();
  const auto failures = steinertest::checkSafety([&script](tesmo::ReduceGraph& R) {
    tesmo::reduceByString(script.c_str(), R, 0);
    // The phase is set back to 0 after every reduction, before the next instance is checked.
    tesmo::shell.phase = 0;
  });
  EXPECT_TRUE(failures.empty()) << steinertest::join(failures);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LetterSafety, testing::Values("v", "L", "T", "u", "p", "K", "uK", "(vL)", "((vLp)uT)"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           // Characters that are not letters or digits become underscores, and the
                           // index keeps names distinct: "(vL)" at index 7 becomes "_vL__7".
                           for (const char* c = info.param; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? std::string(1, *c) : "_";
                           return name + "_" + std::to_string(info.index);
                         });

}  // namespace
