#pragma once
// One table of small .out files for both of their readers: the drawing window's and the solver's.
// The two programs share nothing but these files, so each must take or refuse every file alike,
// and read the same network from the files it takes. Each case is fed in every line-end style
// (CR LF, LF, CR) and also with its last line end taken away, unless its line ends are what it
// shows: then it is fed as stored.

#include "TestPaths.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace outcases {

// One link as both readers must see it: its ends (trimmed), the number of its mutations (what the
// window draws) and its cost, the summed weights of those mutations (what the solver minimises).
struct Link {
  std::string a, b;
  int mutations;
  long long cost;
};

struct Case {
  const char* file;  // under tests/data
  bool taken;        // read as it is stored
  bool takenUnended; // read with its last line end taken away
  std::vector<Link> links;
  bool asStored = false;  // fed only as stored, its line ends as they are
};

// The full layout of the writer: links, frequencies, weights, then names and information.
inline const std::vector<Link> kThreeAroundOne = {
    {"1", "mv1", 1, 1}, {"2", "mv1", 1, 1}, {"3", "mv1", 2, 3}};

inline const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"outrules/complete.out", true, true, kThreeAroundOne},
      // Names and information are not needed; the third star line ends the file whole.
      {"outrules/no_names.out", true, true, kThreeAroundOne},
      // Names without information lines; a last naming line may have lost its end.
      {"outrules/names_without_information.out", true, false, kThreeAroundOne},
      // A tab before the line end is white space.
      {"outrules/weight_ending_in_tab.out", true, true, kThreeAroundOne},
      // Frequency lines name nodes wherever they stand.
      {"outrules/frequency_line_in_link_list.out", true, true, kThreeAroundOne},
      // Files written without names by an earlier writer, which the solver always solved.
      {"solver/exact/two_optima.out", true, true,
       {{"1", "mv1", 1, 1}, {"mv1", "2", 1, 1}, {"1", "mv2", 1, 1}, {"mv2", "2", 1, 1}, {"1", "2", 3, 3},
        {"2", "3", 1, 1}}},
      {"solver/exact/three_optima.out", true, true,
       {{"1", "mv1", 1, 1}, {"mv1", "2", 1, 1}, {"1", "mv2", 1, 1}, {"mv2", "2", 1, 1}, {"1", "2", 3, 3},
        {"1", "mv3", 1, 1}, {"mv3", "2", 1, 1}, {"2", "3", 1, 1}}},
      {"solver/exact/ties.out", true, true,
       {{"1", "mv1", 1, 1}, {"2", "mv1", 1, 1}, {"3", "mv1", 1, 1}, {"4", "3", 1, 1}, {"4", "mv1", 1, 1},
        {"1", "2", 2, 2}, {"1", "3", 1, 0}, {"2", "4", 3, 3}}},
      // Refused: one character weighted twice is no network.
      {"outrules/two_weight_lines.out", false, false, {}},
      // Refused: node keys are compared as written, and are distinct also when trimmed.
      {"outrules/link_end_placed_otherwise.out", false, false, {}},
      {"outrules/node_keyed_twice_when_trimmed.out", false, false, {}},
      // Refused: cut short, in a line or at a line end.
      {"outrules/cut_in_weights.out", false, false, {}},
      {"outrules/cut_in_star_line.out", false, false, {}},
      {"outrules/cut_in_character_names.out", false, false, {}},
      {"outrules/cut_in_last_information.out", false, false, {}},
      {"outrules/cut_before_links.out", false, false, {}},
      // Refused: frequencies the window cannot count, or that are numbers but not whole ones.
      {"diagram/negative_frequency.out", false, false, {}},
      {"diagram/frequency_total_overflow.out", false, false, {}},
      {"diagram/equivalent_frequency_overflow.out", false, false, {}},
      // An equivalent pair that gives the number of a taxon keyed by its mv name stands for that
      // taxon: added twice, its frequency passes an int.
      {"diagram/equivalent_mv_frequency_overflow.out", false, false, {}},
      {"outrules/frequency_in_exponent_form.out", false, false, {}},
      {"outrules/frequency_with_a_letter.out", false, false, {}},
      {"outrules/frequency_with_a_fraction.out", false, false, {}},
      // A frequency without a digit ("-", "n-a") counts 1.
      {"outrules/frequency_without_a_digit.out", true, true, kThreeAroundOne},
      // Median joining's network whose fifth taxon, MVsam, is keyed by its name and paired by its
      // number.
      {"diagram/taxon_keyed_by_name.out", true, true, {{"1", "2", 1, 10}, {"1", "3", 1, 10}, {"1", "4", 1, 10}}},
      // Refused: nothing to connect.
      {"outrules/median_vectors_only.out", false, false, {}},
      // A tab is white space around a field, as a blank is: in a mutation field, the position of
      // a weight line, a frequency and the key of a name.
      {"outrules/tab_in_mutation_field.out", true, true, kThreeAroundOne},
      {"outrules/tab_in_weight_position.out", true, true, kThreeAroundOne},
      {"outrules/tab_in_frequency_and_name.out", true, true, kThreeAroundOne},
      // Refused: a node key of a blank and a tab names no node.
      {"outrules/frequency_key_of_blank_and_tab.out", false, false, {}},
      // Refused: a CR inside a line of a file whose lines end in LF; read as a line end, it would
      // cut off the rest of the line (here the link's second mutation).
      {"outrules/cr_inside_link_line_crlf.out", false, false, {}, true},
      {"outrules/cr_inside_link_line_lf.out", false, false, {}, true},
      {"outrules/cr_ending_one_line_of_crlf.out", false, false, {}, true},
      // Refused: an LF inside a line of a file whose lines end in CR.
      {"outrules/lf_inside_link_line_cr.out", false, false, {}, true},
      // CRs just before an LF, or at the end of the file, are part of the line end.
      {"outrules/cr_cr_lf_line_ends.out", true, true, kThreeAroundOne, true},
      {"outrules/cr_ending_an_lf_file.out", true, true, kThreeAroundOne, true},
  };
  return all;
}

enum class LineEnd { CrLf, Lf, Cr, AsStored };

struct Variant {
  Case c;
  LineEnd end;
  bool unended;
  bool taken() const { return unended ? c.takenUnended : c.taken; }
};
inline void PrintTo(const Variant& v, std::ostream* os) {
  static const char* names[] = {"CRLF", "LF", "CR", "as stored"};
  *os << v.c.file << ' ' << names[static_cast<int>(v.end)] << (v.unended ? " unended" : "");
}

inline std::vector<Variant> variants() {
  std::vector<Variant> all;
  for (const Case& c : cases()) {
    if (c.asStored) {
      all.push_back({c, LineEnd::AsStored, false});
      continue;
    }
    for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr})
      for (bool unended : {false, true}) all.push_back({c, end, unended});
  }
  return all;
}

inline std::string testName(const Variant& v) {
  static const char* names[] = {"CRLF", "LF", "CR", "as_stored"};
  std::string name;
  for (const char* p = v.c.file; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name + "_" + names[static_cast<int>(v.end)] + (v.unended ? "_unended" : "");
}

// The stored file in the variant's line ends, without its last line end when it is unended.
inline std::string text(const Variant& v) {
  const std::string stored = testpaths::readFile(testpaths::testData(v.c.file));
  if (v.end == LineEnd::AsStored) return stored;
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char ch = stored[i];
    if (ch != '\r' && ch != '\n') {
      out += ch;
      continue;
    }
    if (ch == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
    out += v.end == LineEnd::CrLf ? "\r\n" : v.end == LineEnd::Lf ? "\n" : "\r";
  }
  if (v.unended)
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace outcases
