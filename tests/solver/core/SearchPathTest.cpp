/*
 * Checks SearchPath. The checks cover joining a directory with a file name, splitting a
 * colon-separated list, and finding a file in the first listed directory that has it. They also
 * cover reading the list from an environment array, printing it when verbose, and exiting with a
 * code on a bad list.
 */
#include "CaseName.h"
#include "SearchPath.h"

#include "LogStream.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

using tesmo::SearchPath;

namespace {

struct PathCase {
  const char* dir;
  const char* name;
  const char* expected;
};
// Names each case by directory and file name.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.dir << " " << c.name; }

class MakePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(MakePath, JoinsDirectoryAndName) {
  EXPECT_EQ(SearchPath::makePath(GetParam().dir, GetParam().name), GetParam().expected);
}

// With the directory ".", the name is used unchanged. A trailing slash is not doubled. A name that
// contains '/' ignores the directory.
INSTANTIATE_TEST_SUITE_P(Table, MakePath,
                         ::testing::Values(PathCase{".", "f.out", "f.out"},
                                           PathCase{".", "C:\\data\\f.out", "C:\\data\\f.out"},
                                           PathCase{"a", "f", "a/f"}, PathCase{"b/", "f", "b/f"},
                                           PathCase{"a", "sub/f", "sub/f"},
                                           PathCase{"/tmp", "x.log", "/tmp/x.log"}),
                         testnames::Printed{});

TEST(SearchPathTest, SplitsTheListAndTriesEachDirectoryInOrder) {
  testpaths::TempDir tmp;
  const std::string a = tmp.file("a"), b = tmp.file("b");
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  // The trailing slash of the second entry is kept, so the longest entry counts it.
  SearchPath path((a + ":" + b + "/").c_str(), false);
  EXPECT_EQ(path.count, 2);
  EXPECT_EQ(path.dirs, (std::vector<std::string>{a, b + "/"}));
  EXPECT_EQ(path.longest, static_cast<int>(b.size()) + 1);
  EXPECT_TRUE(path.variable.empty());

  // Preset so that the failed search below can be seen clearing the result.
  std::string found = "stale";
  EXPECT_FALSE(path.findInPath("f", &found));
  EXPECT_EQ(found, "");
  testpaths::writeFile(b + "/f", "x");
  EXPECT_TRUE(path.findInPath("f", &found));
  EXPECT_EQ(found, b + "/f");
  testpaths::writeFile(a + "/f", "x");
  // Once both directories hold f, the first one in the list wins.
  EXPECT_TRUE(path.findInPath("f", &found));
  EXPECT_EQ(found, a + "/f");
  EXPECT_TRUE(path.findInPath(a + "/f"));  // a name with '/' is used as it is
  EXPECT_FALSE(path.findInPath("sub/f"));
  EXPECT_TRUE(SearchPath::hasSlash("x/y"));
  EXPECT_FALSE(SearchPath::hasSlash("x\\y"));
}

TEST(SearchPathTest, ListsComeFromTheEnvironment) {
  // The environment is a null-terminated array, searched for the named variable.
  const char* env[] = {"OTHER=1", "STEINERDATPATH=/d1:/d2", nullptr};
  SearchPath path("STEINERDATPATH", false, env);
  EXPECT_EQ(path.variable, "STEINERDATPATH");
  EXPECT_EQ(path.dirs, (std::vector<std::string>{"/d1", "/d2"}));
}

TEST(SearchPathTest, PrintsTheListWhenVerbose) {
  const int saved = tesmo::verbose;
  tesmo::verbose = 1;
  testing::internal::CaptureStdout();
  SearchPath path("x:y", false);
  tesmo::verbose = saved;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Variable: unset.\nPaths:\nx\ny\n");
}

using SearchPathDeathTest = ::testing::Test;

TEST_F(SearchPathDeathTest, AWritingListNamesOneDirectory) {
  // A list opened for writing must name a single directory. Otherwise the process exits with code
  // 65.
  EXPECT_EXIT(SearchPath("x:y", true), ::testing::ExitedWithCode(65), "non single path specified for writing");
}

TEST_F(SearchPathDeathTest, AMissingVariableEndsWith66) {
  // Only STEINERTMP is set, so STEINERTMPPATH is undefined and the process exits with code 66.
  const char* env[] = {"STEINERTMP=/t", nullptr};
  EXPECT_EXIT(SearchPath("STEINERTMPPATH", true, env), ::testing::ExitedWithCode(66),
              "error: Variable STEINERTMPPATH undefined!");
}

}  // namespace
