#pragma once
// Fixture helpers shared by the reduced-median and star-contraction tests.

#include "RDF_DataSet_Definition.h"
#include "ScriptedDialogs.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rmstar_test {

// A copy of a fixture in a scratch folder, so results written beside it stay there.
inline std::string CopyFixture(const testpaths::TempDir& dir, const std::string& name) {
  const std::string target = dir.file(name);
  std::filesystem::copy_file(testpaths::testData("rmstar/" + name), target);
  return target;
}

// An expected file, its "@DATA@" marker replaced by the data file name of the run.
inline std::string Expected(const std::string& name, const std::string& dataFile) {
  std::string text = testpaths::readFile(testpaths::testData("rmstar/" + name));
  const std::string marker = "@DATA@";
  if (const auto at = text.find(marker); at != std::string::npos)
    text.replace(at, marker.size(), dataFile);
  return text;
}

// The names the save dialogs proposed, in order.
inline std::vector<std::string> SaveProposals(const ScriptedDialogs& d) {
  std::vector<std::string> p;
  for (const auto& e : d.events())
    if (e.type == ScriptedDialogs::Event::SaveFile) p.push_back(e.request.fileName);
  return p;
}

// The taxon line a data set's taxon is written with: name, frequency, information fields.
inline std::string TaxonLine(const Trdf_Sequence& t) {
  std::string line = ">" + t.Name + ";" + std::to_string(t.Frequency) + ";";
  for (const std::string& info : t.Info) line += info + ";";
  return line;
}

// Every taxon read is written to the .sco text exactly once, with its frequency and information
// fields; any other taxon line is a median vector the contraction generated ("sco" and a number).
// The taxa left are the active ones, each written with its own states and followed by its
// contracted members with the same states: as many different states lines as taxa left.
inline void ExpectEveryTaxonOnce(const std::vector<Trdf_Sequence>& read, const std::string& sco,
                                 int left) {
  std::map<std::string, int> written;
  std::set<std::string> states;
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < sco.size()) {
    const std::size_t end = sco.find("\r\n", from);
    lines.push_back(sco.substr(from, end - from));
    from = end == std::string::npos ? sco.size() : end + 2;
  }
  for (std::size_t k = 3; k < lines.size(); ++k) {
    if (lines[k].empty() || lines[k][0] != '>') continue;
    ++written[lines[k]];
    if (k + 1 < lines.size()) states.insert(lines[k + 1]);
  }
  for (const Trdf_Sequence& t : read) {
    EXPECT_EQ(written[TaxonLine(t)], 1) << TaxonLine(t);
    written.erase(TaxonLine(t));
  }
  for (const auto& [line, count] : written)
    EXPECT_EQ(line.rfind(">sco", 0), 0U) << "a taxon line no taxon read: " << line;
  EXPECT_EQ(static_cast<int>(states.size()), left);
}

}  // namespace rmstar_test
