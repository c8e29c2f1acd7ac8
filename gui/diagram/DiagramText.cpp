#include "DiagramText.h"

#include "Network_Diagramm.h"
#include "UHelp.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace diagramtext {

std::string Columns(std::string_view line, std::size_t from, std::size_t count) {
  if (from < 1 || from > line.size()) return {};
  return std::string(line.substr(from - 1, count));
}

std::string ColumnsFrom(std::string_view line, std::size_t from) {
  return Columns(line, from, std::string_view::npos);
}

namespace {
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text, blanks around it and a leading '+' allowed, as one number of type T.
template <class T> std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<int> ParseInteger(std::string_view text) { return ParseNumber<int>(text); }

std::optional<double> ParseReal(std::string_view text) { return ParseNumber<double>(text); }

int GroupNumber(std::string_view text) {
  try {
    return LeadingNumber(text);
  } catch (const std::out_of_range&) {
    return -1;
  }
}

std::string LongEdgesWarning() {
  const std::string limit = std::to_string(kMaxMutationsPerLink);
  return "Warning: There are links within the output filecontaining more than " + limit +
         " mutations. The links within" + "this program are restricted to " + limit +
         " mutations at most." + "Please check these links by hand.";
}

std::string BroughtIntoReachWarning(std::size_t line, const std::string& item, double factor) {
  const std::string reach = std::to_string(kDrawingReach);
  std::string text = "Warning: line " + std::to_string(line + 1) +
                     " holds a position past those a drawing can hold (-" + reach + " to " + reach +
                     "): " + item + ", as a diagram saved after zooming in far by an earlier version may. ";
  if (factor < 1) {
    // Three digits, or as many more as it takes not to show a factor just below 1 as 1.
    char shown[32];
    for (int digits = 3; digits <= 17; ++digits) {
      std::snprintf(shown, sizeof shown, "%.*g", digits, factor);
      if (std::string_view(shown) != "1") break;
    }
    text += std::string("The drawing was zoomed out by the factor ") + shown +
            ", about the top-left corner of the drawing surface, so that every position lies within them.";
  } else {
    text += "Its positions were taken as the drawing shows them, which lie within them: it looks as it did.";
  }
  return text + " Please save the diagram again.";
}

std::string LeaveOutPairsNamingNoNode(TNetwork_Diagramm& diagram, const std::vector<std::size_t>& lines) {
  const std::vector<EquiTaxonType> read = diagram.EquivalentTaxa;
  const std::vector<std::size_t> dropped = diagram.DropPairsNamingNoNode();
  if (dropped.empty()) return {};
  std::string text = "Warning: these equivalent pairs name a taxon that the file does not hold, and were left out:";
  for (std::size_t i : dropped)
    text += "\nline " + std::to_string(lines[i] + 1) + ": \"" + read[i].Taxon1 + "\" with \"" + read[i].Taxon2 + "\"";
  return text;
}

}  // namespace diagramtext
