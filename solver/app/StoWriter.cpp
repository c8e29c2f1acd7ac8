/*
 * Builds the .sto text in memory and writes it to disk only after every link has been checked.
 * Each public write first calls readNetwork, which loads the .out bytes and the end names of each
 * numbered link into outEnds_. writeLink checks each arc's label and ends against that table and
 * appends one line. finish then opens the file and appends the copied network and the closing
 * lines. A refused link returns before finish, so the .sto file is then neither opened nor
 * truncated. The mutable members let these const methods share state from one write to the next,
 * so a writer serves one write at a time.
 */
#include "StoWriter.h"

#include "OutReader.h"
#include "TextFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace tesmo {

namespace {

// Node names as the .sto shows them: trimmed of blanks.
std::string_view trimmed(std::string_view name) {
  // Only spaces are trimmed, and a name made only of spaces gives an empty view. For "  ab " first
  // is 2 and the last non-space is 3, so substr(2, 2) gives "ab".
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

StoWriter::StoWriter(const Graph& input, const IntArray& labels, const NameSpace& names)
    : input_(input), labels_(labels), names_(names) {}

void StoWriter::readNetwork(const std::string& outPath) const {
  error_.clear();
  network_.clear();
  // Entry 0 is a placeholder, so outEnds_[label] holds link number label directly, since labels
  // count from 1.
  outEnds_.assign(1, {});
  // The copy is the network's text: a byte-order mark before the file's first line is no part of
  // it, and would stand inside the .sto file.
  if (!readTextFile(outPath, network_)) network_.clear();
  for (const std::string_view line : splitOutLines(network_)) {
    // Link numbers count 1, 2, ... (the reader refused any other file); a gap leaves the later
    // links unknown, so that every link written from them is refused.
    if (const std::optional<OutLink> link = parseLinkLine(line);
        link && static_cast<std::size_t>(link->number) == outEnds_.size())
      outEnds_.emplace_back(std::string(link->a), std::string(link->b));
  }
}

bool StoWriter::writeLink(std::ostream& out, int arc) const {
  const Arc& a = input_.arcs[arc];
  const std::string_view head = trimmed(names_.name(a.head));
  const std::string_view tail = trimmed(names_.name(a.tail));
  // The arc number indexes both input_.arcs and labels_, and the label is the link's number in the
  // .out file.
  const int label = labels_[arc];
  // The last check before success is reported: the link must be the .out's link of that number.
  const bool known = label >= 1 && static_cast<std::size_t>(label) < outEnds_.size();
  // The ends may match in either order, because an arc's head and tail can be the reverse of the
  // .out line's two nodes.
  if (!known || !((outEnds_[label].first == head && outEnds_[label].second == tail) ||
                  (outEnds_[label].first == tail && outEnds_[label].second == head))) {
    error_ = "link " + std::to_string(label) + " of the result joins " + std::string(head) + " and " +
             std::string(tail) + (known ? ", but link " + std::to_string(label) + " of the out file joins " +
                                              outEnds_[label].first + " and " + outEnds_[label].second
                                        : ", but the out file has no such link");
    return false;
  }
  // The fields are tab-separated: the label, then the trimmed head and tail names.
  out << "Link\t" << label << '\t' << head << '\t' << tail << '\n';
  return true;
}

bool StoWriter::writeTree(const std::string& stoPath, const std::string& outPath, char program,
                          std::int64_t cost, const IntArray& tree, bool proven) const {
  readNetwork(outPath);
  std::ostringstream out;
  out << header << "\n\n";
  out << "Section Subnetworks\nNumber 1\nCost " << cost << '\n';
  out << (program == '1' ? "Comment 'A not necessarily optimal tree from ASCEND-AND-PRUNE'\n"
          : proven       ? "Comment 'Optimal tree'\n"
                         : "Comment '" + std::string(bestTreeComment) + "'\n");
  out << "End\n\n";
  // tree[0] holds the count and the links sit at 1..count. An empty array writes zero links.
  const int count = tree.empty() ? 0 : tree[0];
  out << "Section Sub 1\n" << "Tree-Edges " << count << '\n';
  for (int i = 1; i <= count; ++i)
    if (!writeLink(out, tree[i])) return false;
  out << "End\n\n";
  return finish(stoPath, out.str());
}

bool StoWriter::writeTreeSection(std::ostream& out, int s, const int* first) const {
  int links = 0;
  while (first[links] != 0) ++links;
  out << "Section Sub " << s << "\n" << "Tree-Edges " << links << '\n';
  for (int i = 0; i < links; ++i)
    if (!writeLink(out, first[i])) return false;
  out << "End\n\n";
  return true;
}

bool StoWriter::writeTrees(const std::string& stoPath, const std::string& outPath, std::int64_t cost,
                           const std::string& comment, const IntArray& store, const IntArray& starts,
                           int treeCount) const {
  readNetwork(outPath);
  std::ostringstream out;
  out << header << "\n\n";
  out << "Section Subnetworks\nNumber " << treeCount << "\nCost " << cost << '\n';
  out << "Comment '" << comment << "'\n" << "End\n\n";
  // Tree s starts at store[starts[s]], for s from 1 to treeCount.
  for (int s = 1; s <= treeCount; ++s)
    if (!writeTreeSection(out, s, store.data() + starts[s])) return false;
  return finish(stoPath, out.str());
}

bool StoWriter::writeNetwork(const std::string& stoPath, const std::string& outPath, char program,
                             const IntArray& network, std::int64_t optimalValue,
                             const IntArray& store, const IntArray& starts, int treeCount) const {
  readNetwork(outPath);
  std::ostringstream out;
  out << header << "\n\n";
  const int count = network.empty() ? 0 : network[0];
  out << "Section MP-Network\n" << "MP-Edges " << count << '\n';
  for (int i = 1; i <= count; ++i)
    if (!writeLink(out, network[i])) return false;
  out << "End\n\n";
  // Only program '4' lists the single trees, while '3' writes the network alone.
  if (program == '4') {
    out << "Section Subnetworks\n" << "Number " << (treeCount < 1 ? 1 : treeCount) << '\n';
    out << "Cost " << optimalValue << "\n" << "Command 'Optimal tree'\n" << "End\n\n";
    for (int s = 1; s <= treeCount; ++s)
      if (!writeTreeSection(out, s, store.data() + starts[s])) return false;
  }
  return finish(stoPath, out.str());
}

bool StoWriter::finish(const std::string& stoPath, const std::string& text) const {
  // Binary mode copies the network's bytes and line ends exactly as they were read, and trunc
  // replaces any earlier file.
  std::ofstream out(stoPath, std::ios::binary | std::ios::trunc);
  if (!out) {
    error_ = "cannot write sto file: " + stoPath;
    return false;
  }
  // A network whose last line has no line end still ends before the "End" line.
  const bool unended = !network_.empty() && network_.back() != '\n' && network_.back() != '\r';
  out << text << "Section Network\n" << network_ << (unended ? "\n" : "") << "End\n\n" << "EOF\n";
  out.flush();
  // good() after flush catches failed writes, and fail() after close catches a failed close.
  const bool ok = out.good();
  out.close();
  if (!ok || out.fail()) {
    error_ = "cannot write sto file: " + stoPath;
    return false;
  }
  return true;
}

}  // namespace tesmo
