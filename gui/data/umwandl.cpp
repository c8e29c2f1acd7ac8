#include "umwandl.h"

#include "Dialogs.h"
#include "ImportText.h"
#include "RDF_DataSet_Definition.h"
#include "RdfMessages.h"
#include "UHelp.h"
#include "YchFile.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using import_text::Int32Number;
using import_text::IsBlank;
using import_text::SplitList;
using import_text::TrimBlanks;

namespace {

// --- messages ---

// `kind` names the file written: "rdf", or "ami" for an amino-acid alignment.
std::string OverwriteQuestion(const std::string& format, const std::string& kind) {
  return "Warning: Translation of " + format + " into " + kind +
         " format will overwrite existing " + kind +
         " file and any taxon information in this file. Enter YES to continue network calculation "
         "and overwrite the " + kind + " file, or NO to abort the translation and preserve the "
         "existing " + kind + " file (change this file name to avoid overwriting and data loss)";
}
const std::string AnyFormat = "phy/nex/tor/ych format";
const std::string YchFormat = "ych format";

const std::string NoData = "The specified file contains no data.";
const std::string IncorrectFormat = "The specified file has an incorrect format.";
const std::string FirstLineCounts =
    "Error detected in first line concerning the number of taxa or the number of nucleotides.";
const std::string SequenceCount =
    "Error concerning the number of sequences. The specified number of sequences does not agree "
    "with the number of sequences within the first row.";
const std::string NotNexus = "The specified file is not in the required NEXUS format.";
const std::string Interleaved =
    "The given nexus-file is in interleaved format which is not supported within Tarvane. Please "
    "choose a different file and try again.";
const std::string NexusCounts =
    "The NEXUS file does not specify the number of taxa and the number of characters (NTAX=... "
    "and NCHAR=... in its DIMENSIONS command). Please correct the file and try again.";
const std::string FurtherErrors = "Further errors in the file will not be displayed";
const std::string TooManyLoci =
    "The specified file contains more loci than applicable with this version of Tarvane. Please "
    "contact Movrel for help.";

std::string NegativeCount(long long count, const std::string& what) {
  return "Error detected in first line concerning the number of " + what + ": " +
         std::to_string(count) + " is not a valid number of " + what + ".";
}
std::string ShortSequence(int taxon) {
  return "Sequence number " + std::to_string(taxon) +
         " does not have the specified number of nucleotides.";
}
std::string SameNames(int i, int j) {
  return "Error concerning the sequence names: Sequence number " + std::to_string(i) + " and " +
         std::to_string(j) + " have the same name within the first six characters. " +
         "The first six signs must be unique.";
}
std::string Multistate(std::size_t column) {
  return "The specified file contains a multistate character at position " +
         std::to_string(column) + ". The character will be ignored in further analyses.";
}
std::string MissingName(int taxon) {
  return "Error concerning the name of sequence number " + std::to_string(taxon) +
         ". The name is missing.";
}
std::string FewerRows(std::size_t rows, std::size_t announced) {
  return "Error concerning the number of sequences. The matrix contains " + std::to_string(rows) +
         " sequences, but NTAX specifies " + std::to_string(announced) + ".";
}
std::string WrongFrequency(int group) {
  return "Wrong frequency format of sequence " + std::to_string(group) +
         ". Frequency has been set to 1.";
}
// A .tor taxon block that does not hold a name, a site list and a frequency in this order (lines
// shuffled, doubled or cut): `line` is 1-based.
std::string TorBlockError(std::size_t line, const std::string& what) {
  return "Line " + std::to_string(line) + " of the RFLP file: " + what +
         " Each taxon takes three lines (name, site list, frequency), and the list ends with a line "
         "\"-1\". No data file has been written.";
}
std::string UnclosedQuote(std::size_t line, std::size_t closing) {
  return "The quote (') opened in line " + std::to_string(line) +
         " of the NEXUS file is not closed in its line but only by the quote in line " +
         std::to_string(closing) +
         ", so that the commands between them, which should give the number of taxa and characters and "
         "the matrix, are read as quoted text. Please close the quote and try again. No data file has been "
         "written.";
}
std::string UnclosedComment(std::size_t line) {
  return "The comment opened with '[' in line " + std::to_string(line) +
         " of the NEXUS file is never closed, so the file holds no matrix. No data file has been written.";
}
std::string RenamedLoci(const std::vector<std::string>& renames) {
  // Each pair "old -> new" stands apart, so that the names cannot be read across pairs.
  std::string text = "Warning: The first six characters of locus names must differ. Renamed:";
  for (std::size_t i = 0; i < renames.size(); ++i) text += (i == 0 ? " " : "; ") + renames[i];
  return text;
}

// A NUL byte would reach the .out file, which then reads as binary rather than text.
std::string NulInName(const std::string& name, std::size_t line) {
  std::string shown = name;
  std::replace(shown.begin(), shown.end(), '\0', '?');
  return "The taxon name \"" + shown + "\" in line " + std::to_string(line) +
         " holds a NUL byte (character code 0), which no name may hold. No data file has been "
         "written.";
}
// A NUL in a sequence would read as no state at all, and the column could pass for constant.
std::string NulInSequence(const std::string& taxon, std::size_t line) {
  return "The sequence of taxon " + taxon + " in line " + std::to_string(line) +
         " holds a NUL byte (character code 0), which is no character state. No data file has been "
         "written.";
}
// The sequential reading finds the first sequence short where the file is laid out in blocks.
// `namesRepeated`: the further blocks repeat the names; `odd`: a sequence whose blocks do not add
// up to the announced length, with what they hold.
std::string InterleavedPhylip(std::size_t taxa, std::size_t characters, bool namesRepeated,
                              std::optional<std::pair<std::size_t, std::size_t>> odd) {
  return "The given phylip-file is in interleaved format which is not supported within Tarvane: "
         "its first " + std::to_string(taxa) + " sequence lines hold fewer than the " +
         std::to_string(characters) + " nucleotides that the first line specifies, and the "
         "sequences go on in further blocks of lines " +
         (namesRepeated ? "that repeat their names" : "without names") +
         (odd ? ", sequence number " + std::to_string(odd->first) + " then holding " +
                    std::to_string(odd->second) + " of them"
              : std::string()) +
         ". Please choose a sequential file and try again.";
}
std::string NoClosingLine(const std::string& lastTaxon) {
  return "The RFLP file ends after the taxon " + lastTaxon +
         " without its closing line \"-1\", so taxa after it may have been cut off. No data file "
         "has been written.";
}
// The header announces fewer taxa or characters than the data hold.
std::string MoreTaxa(std::size_t held, std::size_t announced, const std::string& where) {
  return "Error concerning the number of sequences. The file holds " + std::to_string(held) +
         " sequences, but " + where + " specifies " + std::to_string(announced) +
         ". No data file has been written.";
}
std::string LongSequence(int taxon, const std::string& name, std::size_t held, std::size_t announced,
                         const std::string& where) {
  return "Sequence number " + std::to_string(taxon) + " (" + name + ") holds " +
         std::to_string(held) + " characters, but " + where + " specifies " +
         std::to_string(announced) + ". No data file has been written.";
}

void Show(const std::string& text) { dialogs().showMessage(text, DialogKind::Error); }

// --- shared steps ---

enum class Target { Write, Keep, Fail };

// The name beside the input with `extension` ("rdf" or "ami"), and whether it may be written: an
// existing file only after the user agreed.
Target RdfTarget(const std::string& fileName, const std::string& format, std::string& rdfName,
                 const char* extension = "rdf") {
  if (!ChangeFileExtension(extension, fileName, rdfName)) return Target::Fail;
  std::error_code ec;
  if (std::filesystem::exists(rdfName, ec) &&
      !dialogs().askYesNo(OverwriteQuestion(format, extension), DialogKind::Warning))
    return Target::Keep;
  return Target::Write;
}

bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  if (ReadTextFileLines(fileName, lines)) return true;
  Show(rdf_messages::CannotOpen(fileName));
  return false;
}

bool WriteRdf(const std::string& rdfName, std::string_view text) {
  if (WriteWholeFile(rdfName, text)) return true;
  Show(rdf_messages::CannotWrite(rdfName));
  return false;
}

bool WithinLimits(std::size_t taxa, std::size_t characters) {
  if (taxa > static_cast<std::size_t>(rdf_limits::MaxTaxa)) {
    Show(rdf_messages::MaxSequencesRead(rdf_limits::MaxTaxa));
    return false;
  }
  if (characters > static_cast<std::size_t>(rdf_limits::MaxCharacters)) {
    Show(rdf_messages::MaxCharactersRead(rdf_limits::MaxCharacters));
    return false;
  }
  return true;
}

// --- RFLP site lists (.tor) ---

struct Site {
  std::string token;  // sign and label, such as "+12"
  std::string key;    // the label's digits (at most 5), right-aligned in 5 columns
};

std::string SiteKey(std::string_view token) {
  std::string digits;
  for (char c : token)
    if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 5) digits += c;
  return std::string(5 - digits.size(), ' ') + digits;
}

// The tokens of a site line without the closing "-1" (which is no site, even when a site "-1"
// exists).
std::vector<std::string> SiteTokens(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  if (!tokens.empty() && tokens.back() == "-1") tokens.pop_back();
  return tokens;
}

struct TorTaxon {
  std::string name;
  std::vector<std::string> tokens;
  int frequency = 1;
};

// --- Y-STR repeat tables (.ych) ---

struct YchLocus {
  std::string name;
  int weight = rdf_limits::DefaultWeight;
  int minimum = 1000;
  int maximum = -1000;
  int characters() const { return std::max(0, maximum - minimum); }
};

// Locus names are cut to 6 characters, so that the two-letter suffixes keep character names within
// 8. A cut name equal to an earlier one (DYS389I, DYS389II) would give equal character names: it
// ends in the last characters of its full name instead, or in a number when that is not enough.
void MakeLocusNamesUnique(std::vector<YchLocus>& loci, const std::vector<std::string>& fullNames) {
  std::vector<std::string> renames;
  std::unordered_set<std::string> used;
  for (std::size_t l = 0; l < loci.size(); ++l) {
    std::string name = fullNames[l].substr(0, 6);
    const std::string& full = fullNames[l];
    for (std::size_t tail = 1; used.count(name) && tail <= 5 && tail < full.size(); ++tail)
      name = full.substr(0, 6 - tail) + full.substr(full.size() - tail);
    for (int n = 1; used.count(name); ++n) {
      const std::string number = std::to_string(n);
      name = full.substr(0, 6 - std::min<std::size_t>(6, number.size())) + number;
    }
    if (name != full.substr(0, 6)) renames.push_back(full + " -> " + name);
    used.insert(name);
    loci[l].name = name;
  }
  if (!renames.empty()) dialogs().showMessage(RenamedLoci(renames), DialogKind::Warning);
}

// "aa", "ab", ..., "az", "ba", ...
std::string Suffix(int index) {
  return {static_cast<char>('a' + index / 26 % 26), static_cast<char>('a' + index % 26)};
}

// A repeat value the recoding can use: the editor's reading of the value, 99 and above (also the
// microvariants and other values the editor keeps as undetermined) being undetermined.
std::optional<int> DeterminedRepeat(std::string_view text) {
  if (TrimBlanks(text).empty()) return std::nullopt;  // no number at all: not 0 repeats
  const int value = YchRepeatValue(text);
  if (value >= ych_limits::Undetermined) return std::nullopt;
  return value;
}

// --- PHYLIP and NEXUS ---

struct Sequence {
  std::string name;  // cut to six characters
  std::string states;
  std::string fullName;  // as the file writes it
};

// A kept column: its 1-based number in the source, and its states (recoded in binary mode).
struct Column {
  std::size_t number;
  std::string states;
};

// In binary mode a missing-data code is no state: it is neither counted nor chosen as the '0'
// state, and goes through (upper-cased) for the reduced-median pass to resolve.
bool MissingBinaryState(char s) {
  return rdf_states::BinaryAmbiguous.find(static_cast<char>(
             std::toupper(static_cast<unsigned char>(s)))) != std::string_view::npos;
}

// Keeps the columns 1..characters that vary; in binary mode recodes them to '0' (the first taxon's
// state, missing data passed over) and '1', dropping multistate ones with a message (at most
// `maxMessages` of them, then a closing note). Every sequence holds at least `characters` states.
std::vector<Column> VariableColumns(const std::vector<Sequence>& taxa, std::size_t characters,
                                    bool binary, int maxMessages) {
  std::vector<Column> kept;
  int messages = 0;
  for (std::size_t c = 0; c < characters; ++c) {
    char first = 0;
    char second = 0;
    bool multistate = false;
    for (const Sequence& taxon : taxa) {
      const char s = taxon.states[c];
      if (binary && MissingBinaryState(s)) continue;
      if (first == 0 || s == first) {
        first = s;
        continue;
      }
      if (second == 0)
        second = s;
      else if (s != second)
        multistate = true;
    }
    if (second == 0) continue;  // constant
    if (binary && multistate) {
      if (messages < maxMessages) {
        Show(Multistate(c + 1));
        if (++messages == maxMessages) Show(FurtherErrors);
      }
      continue;
    }
    Column column{c + 1, {}};
    column.states.reserve(taxa.size());
    for (const Sequence& taxon : taxa) {
      const char s = taxon.states[c];
      if (!binary)
        column.states += s;
      else if (MissingBinaryState(s))
        column.states += static_cast<char>(std::toupper(static_cast<unsigned char>(s)));
      else
        column.states += s == first ? '0' : '1';
    }
    kept.push_back(std::move(column));
  }
  return kept;
}

// Taxon names cut to six characters (the first six signs are all the rdf file keeps of them) must
// stay apart. Else the first taxon (in file order) whose cut name comes again is named with its
// first repetition, and every group of names that the cut makes equal is listed with the full
// names, so that none of them takes another's place unnoticed.
bool CutNamesUnique(const std::vector<std::string>& cut, const std::vector<std::string>& full) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> positions;
  std::vector<std::string_view> order;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    std::vector<std::size_t>& same = positions[cut[i]];
    if (same.size() == 1) order.push_back(cut[i]);
    same.push_back(i);
  }
  if (order.empty()) return true;
  // In file order of their first taxa; the message's first sentence names the first such pair.
  std::sort(order.begin(), order.end(), [&](std::string_view a, std::string_view b) {
    return positions[a][0] < positions[b][0];
  });
  const std::size_t i = positions[order.front()][0], j = positions[order.front()][1];
  std::vector<std::string> groups;
  for (std::string_view name : order) {
    const std::vector<std::size_t>& same = positions[name];
    std::string group = "taxa ";
    for (std::size_t k = 0; k < same.size(); ++k) {
      if (k > 0) group += k + 1 == same.size() ? " and " : ", ";
      group += std::to_string(same[k] + 1) + " (" + full[same[k]] + ")";
    }
    groups.push_back(group + " become " + std::string(name));
  }
  Show(SameNames(static_cast<int>(i + 1), static_cast<int>(j + 1)) + " Cut to six characters, " +
       import_text::Listed(groups) + ".");
  return false;
}

bool NamesUnique(const std::vector<Sequence>& taxa) {
  std::vector<std::string> cut, full;
  for (const Sequence& t : taxa) {
    cut.push_back(t.name);
    full.push_back(t.fullName);
  }
  return CutNamesUnique(cut, full);
}

// The old fixed-column rdf layout: six lines of column numbers written vertically, one line per
// taxon (name right-aligned in 6 columns, a blank, the states, frequency 1 in 3 columns), an empty
// line and the weights, 125 to a line.
std::string OldLayoutText(const std::vector<Sequence>& taxa, const std::vector<Column>& columns) {
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const Column& column : columns) names.push_back(std::to_string(column.number));
  std::string out;
  for (std::size_t k = 0; k < 6; ++k) {
    out += "       ";
    for (const std::string& name : names) out += k < name.size() ? name[k] : ' ';
    out += "\r\n";
  }
  for (std::size_t t = 0; t < taxa.size(); ++t) {
    out += std::string(6 - std::min<std::size_t>(6, taxa[t].name.size()), ' ') + taxa[t].name + ' ';
    for (const Column& column : columns) out += column.states[t];
    out += "  1\r\n";
  }
  out += "\r\n";
  for (std::size_t c = 0; c < columns.size(); c += 125) {
    for (std::size_t i = c; i < columns.size() && i < c + 125; ++i) out += "10";
    out += "\r\n";
  }
  return out;
}

// Residue letters that are no nucleotide code: one of them anywhere makes an amino-acid alignment.
bool HoldsAminoAcids(const std::vector<Sequence>& taxa, std::size_t characters) {
  constexpr std::string_view residuesOnly = "EFILPQUXZ";
  for (const Sequence& taxon : taxa)
    for (std::size_t c = 0; c < characters && c < taxon.states.size(); ++c) {
      const char s = static_cast<char>(std::toupper(static_cast<unsigned char>(taxon.states[c])));
      if (residuesOnly.find(s) != std::string_view::npos) return true;
    }
  return false;
}

// The common end of the PHYLIP and NEXUS imports: checks, column selection, the overwrite question
// and the file.
bool WriteSequences(const std::string& fileName, const std::vector<Sequence>& taxa,
                    std::size_t characters, bool binary, int maxMessages, bool* aminoAcids) {
  const bool amino = HoldsAminoAcids(taxa, characters);
  if (aminoAcids) *aminoAcids = amino;
  if (!NamesUnique(taxa)) return false;
  const std::vector<Column> columns = VariableColumns(taxa, characters, binary, maxMessages);
  if (!WithinLimits(taxa.size(), columns.size())) return false;
  std::string rdfName;
  if (RdfTarget(fileName, AnyFormat, rdfName, ImportedExtension(binary, amino)) != Target::Write)
    return false;
  return WriteRdf(rdfName, OldLayoutText(taxa, columns));
}

// Numbers of a PHYLIP first line: digits form numbers, a blank ends one, other characters are
// ignored, except that a '-' right before a number's first digit makes it negative (and so refused
// by the caller, rather than read as its absolute value). Very large numbers are held at a ceiling
// that no file reaches.
std::vector<long long> FirstLineNumbers(std::string_view line) {
  constexpr long long ceiling = std::numeric_limits<long long>::max() / 20;
  std::vector<long long> numbers;
  std::optional<long long> current;
  bool negative = false, minusBefore = false;
  for (char c : line) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!current) negative = minusBefore;
      current = std::min(ceiling, current.value_or(0) * 10 + (c - '0'));
    } else if (IsBlank(c) && current) {
      numbers.push_back(negative ? -*current : *current);
      current.reset();
    }
    minusBefore = c == '-';
  }
  if (current) numbers.push_back(negative ? -*current : *current);
  return numbers;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!IsBlank(c)) out += c;
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The number at the start of a NEXUS value such as "12" in "NTAX=12"; 0 when there is none.
std::size_t LeadingNumber(std::string_view value) {
  std::size_t number = 0;
  for (std::size_t i = 0; i < value.size() && number < 1000000000; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) break;
    number = number * 10 + static_cast<std::size_t>(value[i] - '0');
  }
  return number;
}

// A word of a NEXUS file as its commands read it.
struct NexusWord {
  std::string text;  // as written; a quoted word with its quotes
  std::size_t row;   // 0-based line of its start
  bool quoted;
  std::size_t col = 0;  // 0-based column of its start
  // In upper case for comparing with a command or keyword; empty for a quoted word, which is
  // never one.
  std::string Keyword() const { return quoted ? std::string() : Upper(text); }
};

// The words of a NEXUS file from a line on. Blanks, tabs and line ends separate them; ';' and '='
// are words of their own, so that "NTAX = 4" reads as "NTAX=4" does. Comments ("[...]", nested,
// across lines) are passed over. A quote at the start of a word opens a quoted word ('...', with ''
// for a quote inside it, across lines if need be), which is one word, so that what a note says
// ("begin data;") is taken for no command. A quote that no later one closes opens nothing: such a
// file is read as though its quotes were plain characters, as it was before quotes were known.
class NexusWords {
public:
  NexusWords(const std::vector<std::string>& lines, std::size_t row) : lines_(lines), row_(row) {}

  std::optional<NexusWord> Next() {
    for (; row_ < lines_.size(); Advance()) {
      const char c = Peek();
      if (depth_ > 0) {
        if (c == '[') ++depth_;
        if (c == ']') --depth_;
      } else if (c == '[') {
        depth_ = 1;
        commentRow_ = row_;
      } else if (!Separates(c)) {
        break;
      }
    }
    if (row_ >= lines_.size()) return std::nullopt;
    NexusWord word{std::string(1, Peek()), row_, false, col_};
    if (word.text == ";" || word.text == "=") {
      Advance();
      return word;
    }
    if (word.text == "'" && quotesClose_) {
      if (const std::optional<std::pair<std::size_t, std::size_t>> end = ClosingQuote()) {
        word.quoted = true;
        if (end->first != row_ && !spanningQuote_) spanningQuote_ = {row_, end->first};
        for (Advance(); row_ < end->first || col_ <= end->second; Advance())
          word.text += row_ < lines_.size() && col_ < lines_[row_].size() ? lines_[row_][col_] : ' ';
        return word;
      }
      quotesClose_ = false;
    }
    for (Advance(); row_ == word.row && !Separates(Peek()) && Peek() != ';' && Peek() != '=' &&
                    Peek() != '[';
         Advance())
      word.text += Peek();
    return word;
  }

  // The line of the outermost comment still open where the words ended.
  std::optional<std::size_t> OpenComment() const {
    return depth_ > 0 ? std::optional<std::size_t>(commentRow_) : std::nullopt;
  }
  // The lines where the first quoted word read so far that runs over more than one line opens
  // and closes: a quote left open in its line takes what follows, up to the next quote, for text.
  std::optional<std::pair<std::size_t, std::size_t>> SpanningQuote() const { return spanningQuote_; }

private:
  // The character at the current place; '\n' at the end of a line.
  char Peek() const { return col_ < lines_[row_].size() ? lines_[row_][col_] : '\n'; }
  void Advance() {
    if (++col_ > lines_[row_].size()) {
      ++row_;
      col_ = 0;
    }
  }
  static bool Separates(char c) { return IsBlank(c) || c == '\n'; }
  // Where the quote at the current place closes (line and column), nothing when none does.
  std::optional<std::pair<std::size_t, std::size_t>> ClosingQuote() const {
    std::size_t from = col_ + 1;
    for (std::size_t row = row_; row < lines_.size(); ++row, from = 0) {
      const std::string& line = lines_[row];
      for (std::size_t q = line.find('\'', from); q != std::string::npos; q = line.find('\'', q + 2))
        if (q + 1 >= line.size() || line[q + 1] != '\'') return std::pair{row, q};
    }
    return std::nullopt;
  }

  const std::vector<std::string>& lines_;
  std::size_t row_;
  std::size_t col_ = 0;
  int depth_ = 0;
  std::size_t commentRow_ = 0;
  // Once a quote is never closed, no later one can be: the text after it has no closing quote.
  bool quotesClose_ = true;
  std::optional<std::pair<std::size_t, std::size_t>> spanningQuote_;
};

// Where a word stands among a block's commands. A command's words after its first are its own: the
// names of a label list (TAXLABELS, CHARLABELS, STATELABELS, CHARSTATELABELS) are labels, never a
// command or setting, so that a taxon named "matrix" or "interleave" is a name like any other.
class NexusCommands {
public:
  // True when `word` is a label of a label list.
  bool IsLabel(const NexusWord& word) {
    const std::string keyword = word.Keyword();
    const bool start = start_;
    start_ = keyword == ";";
    if (start) {
      labels_ = keyword == "TAXLABELS" || keyword == "CHARLABELS" || keyword == "STATELABELS" ||
                keyword == "CHARSTATELABELS";
      return false;
    }
    return labels_;
  }

private:
  bool start_ = true;  // the next word begins a command
  bool labels_ = false;
};

// NTAX, NCHAR and INTERLEAVE with their values, from the words of a block's commands, with or
// without blanks around '='. INTERLEAVE alone or "= YES" (in any case) says that the matrix is
// interleaved; "= TRUE" says it may be: such a matrix is read as long as it reads as a sequential
// one (a single block is both), and named interleaved where it does not; any other value (NO)
// says it is not. A later NTAX or NCHAR replaces an earlier one, as when a DATA block repeats the
// NTAX of a TAXA block.
class NexusSettings {
public:
  std::size_t taxa = 0;
  std::size_t characters = 0;
  bool interleaved = false;
  bool mayInterleave = false;  // INTERLEAVE = TRUE
  bool labelled = true;  // rows begin with their taxon's name (no TRANSPOSE, no NOLABELS)

  void Take(const NexusWord& word) {
    const std::string keyword = word.Keyword();
    if (!key_.empty()) {
      if (!equals_ && keyword == "=") {
        equals_ = true;
        return;
      }
      const bool value = equals_;
      Set(value ? word.text : std::string());
      if (value) return;
    }
    if (keyword == "NTAX" || keyword == "NCHAR" || keyword == "INTERLEAVE") key_ = keyword;
    if (keyword == "TRANSPOSE" || keyword == "NOLABELS") labelled = false;
  }
  // At the end of the words: a key still waiting has no value.
  void Finish() {
    if (!key_.empty()) Set(std::string());
  }

private:
  void Set(const std::string& value) {
    if (key_ == "INTERLEAVE") {
      if (!equals_ || Upper(value) == "YES") interleaved = true;
      if (equals_ && Upper(value) == "TRUE") mayInterleave = true;
    } else if (equals_) {
      (key_ == "NTAX" ? taxa : characters) = LeadingNumber(value);
    }
    key_.clear();
    equals_ = false;
  }
  std::string key_;  // NTAX, NCHAR or INTERLEAVE, its value still to come
  bool equals_ = false;
};

// The number of character states in a word of a matrix row: one per character, a group in
// parentheses or braces ("(AG)", "{0 1}", which may span words: `depth` carries over) being one.
std::size_t StatesIn(std::string_view word, int& depth) {
  std::size_t states = 0;
  for (char c : word) {
    if (c == '(' || c == '{') {
      if (depth++ == 0) ++states;
    } else if (c == ')' || c == '}') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      ++states;
    }
  }
  return states;
}

// A data block after the imported matrix, which the import leaves out.
struct NexusBlock {
  std::size_t row;                 // 0-based line of its BEGIN
  std::string name;                // DATA or CHARACTERS
  std::vector<std::string> taxa;   // the names of its matrix rows, each once, in file order
};

// The names of a matrix's rows from its words. A row begins a line, or, in a sequential matrix of
// known width, follows the last state of the row before (so that a sequence wrapped over lines is
// one row).
class RowNames {
public:
  RowNames(const NexusSettings& settings, std::size_t matrixRow)
      : labelled_(settings.labelled),
        width_(settings.interleaved || settings.mayInterleave ? 0 : settings.characters),
        row_(matrixRow) {}
  void Take(const NexusWord& word, std::vector<std::string>& names) {
    const bool name =
        first_ || (width_ > 0 ? states_ >= width_ && depth_ == 0 : word.row != row_);
    row_ = word.row;
    first_ = false;
    if (name) {
      states_ = 0;
      depth_ = 0;
      if (labelled_ && seen_.insert(word.text).second) names.push_back(word.text);
    } else {
      states_ += StatesIn(word.text, depth_);
    }
  }

private:
  bool labelled_;
  std::unordered_set<std::string> seen_;  // an interleaved matrix names each row in every block
  std::size_t width_;  // states per row; 0 when rows are read line by line
  std::size_t row_;
  bool first_ = true;
  std::size_t states_ = 0;
  int depth_ = 0;
};

// Every BEGIN DATA and BEGIN CHARACTERS block from line `from` on, with its taxa. Words in
// comments and quoted words are passed over, so that a note naming a block is none.
std::vector<NexusBlock> DataBlocksFrom(const std::vector<std::string>& lines, std::size_t from) {
  std::vector<NexusBlock> blocks;
  NexusWords words(lines, from);
  std::optional<std::size_t> begin;  // the line of a BEGIN whose block name is due
  bool inBlock = false;              // within the last data block found
  NexusSettings settings;
  std::optional<RowNames> rows;      // within that block's matrix
  NexusCommands commands;
  while (const std::optional<NexusWord> word = words.Next()) {
    const std::string keyword = word->Keyword();
    if (commands.IsLabel(*word) && !rows) continue;
    if (rows && keyword != ";" && keyword != "END" && keyword != "ENDBLOCK") {
      rows->Take(*word, blocks.back().taxa);
    } else if (rows) {
      // A matrix not closed by ';' ends with its block.
      rows.reset();
      inBlock = keyword == ";";
    } else if (begin) {
      inBlock = keyword == "DATA" || keyword == "CHARACTERS";
      if (inBlock) blocks.push_back({*begin, keyword, {}});
      settings = NexusSettings();
      begin.reset();
    } else if (keyword == "BEGIN") {
      begin = word->row;
      inBlock = false;
    } else if (keyword == "END" || keyword == "ENDBLOCK") {
      inBlock = false;
    } else if (inBlock && keyword == "MATRIX") {
      settings.Finish();
      rows.emplace(settings, word->row);
    } else if (inBlock) {
      settings.Take(*word);
    }
  }
  return blocks;
}

// "A", "A and B", "A, B and C"; past ten names the rest counted.
std::string NamesListed(const std::vector<std::string>& names) { return JoinedWithAnd(names, 10); }

// The notice of the data blocks left out, each with its line and the taxa it holds that the
// imported matrix does not (taxon names compared in any case, as NEXUS does).
std::string LeftOutBlocks(const std::vector<NexusBlock>& blocks, const std::vector<Sequence>& taxa) {
  std::unordered_set<std::string> imported;
  for (const Sequence& taxon : taxa) imported.insert(Upper(taxon.fullName));
  std::vector<std::string> entries;
  for (const NexusBlock& block : blocks) {
    std::vector<std::string> others;
    for (const std::string& name : block.taxa)
      if (!imported.count(Upper(name))) others.push_back(name);
    std::string entry = "the BEGIN " + block.name + " block in line " + std::to_string(block.row + 1);
    if (others.size() == 1) entry += ", whose taxon " + others[0] + " is not in the imported matrix";
    if (others.size() > 1)
      entry += ", whose taxa " + NamesListed(others) + " are not in the imported matrix";
    entries.push_back(entry);
  }
  return "Warning: Only the first matrix of the NEXUS file has been imported. Left out: " +
         import_text::Listed(entries) + ".";
}

// Whether a PHYLIP file whose sequential reading found a sequence short is laid out interleaved,
// and if so the message that says so: its first `taxa` sequence lines are named and each holds
// fewer than `characters` states, and the lines after them come in whole blocks of `taxa` lines
// that go on with every sequence, in the same order, without names or each beginning with its
// sequence's name. A sequential file never comes here (its lines after a sequence's first have no
// name, or each sequence fits its one line). The blocks must add up to the announced length,
// except for one sequence, or where every further line repeats its name: such a sequence is named
// in the message (the file is interleaved and damaged). Other files are not taken for interleaved.
std::optional<std::string> LaidOutInterleaved(const std::vector<std::string>& lines, std::size_t nameWidth,
                                              std::size_t taxa, std::size_t characters) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!TrimBlanks(lines[i]).empty()) rows.push_back(i);
  // One taxon alone is the same in both layouts.
  if (taxa < 2 || rows.size() <= taxa || rows.size() % taxa != 0) return std::nullopt;
  std::vector<std::size_t> held(taxa);
  std::vector<std::string> names(taxa);
  for (std::size_t t = 0; t < taxa; ++t) {
    const std::string_view line = lines[rows[t]];
    const std::size_t width = std::min(nameWidth, line.size());
    held[t] = WithoutBlanks(line.substr(width)).size();
    names[t] = WithoutBlanks(line.substr(0, width));
    if (names[t].empty() || held[t] >= characters) return std::nullopt;
  }
  // Every further line begins with its sequence's name, as a word of its own: the names are
  // repeated.
  const auto repeats = [&](std::size_t j) {
    const std::string_view line = TrimBlanks(lines[rows[j]]);
    const std::string& name = names[j % taxa];
    return line.starts_with(name) && line.size() > name.size() && IsBlank(line[name.size()]);
  };
  bool namesRepeated = true;
  for (std::size_t j = taxa; j < rows.size() && namesRepeated; ++j) namesRepeated = repeats(j);
  for (std::size_t j = taxa; j < rows.size(); ++j) {
    std::string_view line = TrimBlanks(lines[rows[j]]);
    if (namesRepeated) line.remove_prefix(names[j % taxa].size());
    held[j % taxa] += WithoutBlanks(line).size();
  }
  std::optional<std::pair<std::size_t, std::size_t>> odd;
  std::size_t odds = 0;
  for (std::size_t t = 0; t < taxa; ++t)
    if (held[t] != characters && odds++ == 0) odd = {t + 1, held[t]};
  if (odds > 1 && !namesRepeated) return std::nullopt;
  return InterleavedPhylip(taxa, characters, namesRepeated, odd);
}

}  // namespace

bool ImportTorFile(const std::string& FileName) {
  std::string rdfName;
  switch (RdfTarget(FileName, AnyFormat, rdfName)) {
    case Target::Fail: return false;
    case Target::Keep: return true;
    case Target::Write: break;
  }
  std::vector<std::string> lines;
  if (!ReadLines(FileName, lines)) return false;

  // Three lines per taxon up to the name line "-1". A name line that reads as a site list, a
  // site list holding other words, or a frequency that is no number means the lines are out of
  // their order: refused, as a cut last block is.
  const auto isSite = [](std::string_view token) {
    return token.size() >= 2 && (token[0] == '+' || token[0] == '-' || token[0] == '?');
  };
  std::vector<TorTaxon> taxa;
  std::size_t i = 0;
  for (; i + 3 <= lines.size(); i += 3) {
    if (TrimBlanks(lines[i]) == "-1") break;
    const std::vector<std::string> nameWords = SiteTokens(lines[i]);
    if (nameWords.size() >= 2 && std::all_of(nameWords.begin(), nameWords.end(), isSite)) {
      Show(TorBlockError(i + 1, "the taxon name \"" + lines[i] + "\" reads as a site list."));
      return false;
    }
    const std::string name = lines[i];
    for (const std::string& token : SiteTokens(lines[i + 1]))
      if (!isSite(token)) {
        Show(TorBlockError(i + 2, "the site list of taxon " + name + " holds \"" + token +
                                      "\", which is no site (+label, -label or ?label)."));
        return false;
      }
    // A frequency without a digit ("?", "x") is not known and counts 1, as in an rdf file.
    const std::string frequency(TrimBlanks(lines[i + 2]));
    const FrequencyField value = ReadFrequencyField(frequency);
    if (value.kind == FrequencyField::Kind::NotWhole || value.kind == FrequencyField::Kind::OutOfRange) {
      Show(TorBlockError(i + 3, "the frequency \"" + frequency + "\" of taxon " + name +
                                    " is no whole number of at most 2147483647."));
      return false;
    }
    taxa.push_back({lines[i], SiteTokens(lines[i + 1]), value.value});
  }
  const bool ended = i < lines.size() && TrimBlanks(lines[i]) == "-1";
  if (!ended)
    for (std::size_t k = i; k < lines.size(); ++k)
      if (!TrimBlanks(lines[k]).empty()) {
        Show(TorBlockError(i + 1, "the taxon " + lines[i] + " is cut off."));
        return false;
      }
  if (taxa.empty()) {
    Show(NoData);
    return false;
  }
  // Without the closing line the file may have been cut between two taxa.
  if (!ended) {
    Show(NoClosingLine(taxa.back().name));
    return false;
  }
  std::vector<std::string> cutNames, fullNames;
  for (std::size_t t = 0; t < taxa.size(); ++t) {
    if (taxa[t].name.find('\0') != std::string::npos) {
      Show(NulInName(taxa[t].name, 3 * t + 1));
      return false;
    }
    cutNames.push_back(CutAtCharacter(taxa[t].name, 6));
    fullNames.push_back(taxa[t].name);
  }
  if (!CutNamesUnique(cutNames, fullNames)) return false;

  if (!WithinLimits(taxa.size(), 0)) return false;

  // The sites, sorted by the numbers of their labels; equal numbers keep their first appearance.
  std::vector<Site> sites;
  std::unordered_set<std::string> known;
  for (const TorTaxon& taxon : taxa)
    for (const std::string& token : taxon.tokens) {
      if (token[0] == '?' || !known.insert(token).second) continue;
      if (!WithinLimits(0, sites.size() + 1)) return false;
      Site site{token, SiteKey(token)};
      const auto at = std::upper_bound(sites.begin(), sites.end(), site.key,
                                       [](const std::string& key, const Site& s) {
                                         return key < s.key;
                                       });
      sites.insert(at, std::move(site));
    }

  Trdf_DataSet data;
  std::string defaults;
  std::unordered_map<std::string, std::size_t> siteOfToken;
  std::unordered_multimap<std::string, std::size_t> sitesOfLabel;
  for (std::size_t s = 0; s < sites.size(); ++s) {
    const std::string& token = sites[s].token;
    Trdf_Character character;
    character.Name = token + std::string(token.size() < 7 ? 7 - token.size() : 0, ' ');
    data.Characters.push_back(std::move(character));
    defaults += token[0] == '-' ? '1' : '0';
    siteOfToken.emplace(token, s);
    sitesOfLabel.emplace(token.substr(1), s);
  }
  for (const TorTaxon& taxon : taxa) {
    Trdf_Sequence sequence;
    sequence.Name = CutAtCharacter(taxon.name, 6);
    sequence.Frequency = taxon.frequency;
    // The rdf reader refuses it; refused here, no .rdf is written from it.
    if (sequence.Frequency < 0) {
      Show(rdf_messages::NegativeFrequency(sequence.Name, sequence.Frequency));
      return false;
    }
    sequence.States = defaults;
    for (const std::string& token : taxon.tokens) {
      if (token[0] == '?') {
        // Every site of that label is undetermined in this taxon, whatever its sign.
        const auto [first, last] = sitesOfLabel.equal_range(token.substr(1));
        for (auto it = first; it != last; ++it) sequence.States[it->second] = '?';
      } else if (const auto it = siteOfToken.find(token); it != siteOfToken.end()) {
        sequence.States[it->second] = token[0] == '-' ? '0' : '1';
      }
    }
    data.Taxa.push_back(std::move(sequence));
  }
  return WriteRdf(rdfName, data.RdfText(true, true));
}

bool ImportYchFile(const std::string& FileName) {
  std::string rdfName;
  switch (RdfTarget(FileName, YchFormat, rdfName)) {
    case Target::Fail: return false;
    case Target::Keep: return true;
    case Target::Write: break;
  }
  std::vector<std::string> lines;
  if (!ReadLines(FileName, lines)) return false;
  if (lines.size() <= 3) {
    Show(NoData);
    return false;
  }

  // Loci: names, then weights.
  std::vector<std::string> fullNames;
  if (!TrimBlanks(lines[0]).empty())
    for (std::string_view piece : SplitList(lines[0], ',')) {
      std::string name;
      for (char c : TrimBlanks(piece))
        if (c != ';') name += c;  // ';' separates the fields of an rdf file
      fullNames.push_back(std::move(name));
    }
  if (fullNames.empty()) {
    Show(ych_messages::LociFormat);
    return false;
  }
  if (fullNames.size() > static_cast<std::size_t>(ych_limits::MaxLoci)) {
    Show(TooManyLoci);
    return false;
  }
  std::vector<YchLocus> loci(fullNames.size());
  MakeLocusNamesUnique(loci, fullNames);
  const std::vector<std::string_view> weights = SplitList(lines[1], ',');
  for (std::size_t l = 0; l < loci.size() && l < weights.size(); ++l) {
    const std::optional<int32_t> weight = Int32Number(weights[l]);
    if (weight && *weight >= 0 && *weight <= rdf_limits::MaxWeight)
      loci[l].weight = *weight;
    else
      dialogs().showMessage(rdf_messages::WeightNotNumber(loci[l].name), DialogKind::Warning);
  }

  // A last group of one or two lines holding text is a taxon cut off (blank lines at the end are
  // passed over).
  const std::size_t rest = 3 + (lines.size() - 3) / 3 * 3;
  for (std::size_t i = rest; i < lines.size(); ++i)
    if (!TrimBlanks(lines[i]).empty()) {
      Show(ych_messages::CutTaxon(lines[rest].substr(0, lines[rest].find(';')), rest + 1));
      return false;
    }

  // Taxa in complete three-line groups. Every taxon is kept: a value that is no whole number of
  // repeats from 0 to 98 (a '?', a microvariant such as 12.2, an empty value) is coded as missing
  // data, as 99 is, and all of them are named in one message.
  struct Taxon {
    std::size_t line;  // its name line
    std::vector<std::optional<int>> repeats;
  };
  std::vector<Taxon> taxa;
  std::vector<TYchRepeatNote> notes;
  for (std::size_t i = 3; i + 3 <= lines.size(); i += 3) {
    const std::string& head = lines[i];
    const std::string name = head.substr(0, head.find(';'));
    if (name.find('\0') != std::string::npos) {
      Show(NulInName(name, i + 1));
      return false;
    }
    const std::vector<std::string_view> values = SplitList(lines[i + 1], ',');
    for (std::size_t l = 0; l < values.size() && l < loci.size(); ++l)
      if (!IsYchRepeatValue(values[l])) {
        Show(ych_messages::BadRepeat(TrimBlanks(values[l]), name, i + 2, fullNames[l]));
        return false;
      }
    if (values.size() != loci.size()) {
      // Without this check the taxon's state line would be shorter or longer than the others.
      Show(ych_messages::LocusCount(static_cast<int>(i / 3)));
      return false;
    }
    Taxon taxon{i, {}};
    for (std::size_t l = 0; l < loci.size(); ++l) {
      const std::optional<int> v = DeterminedRepeat(values[l]);
      if (v) {
        loci[l].minimum = std::min(loci[l].minimum, *v);
        loci[l].maximum = std::max(loci[l].maximum, *v);
      } else if (const std::string_view text = TrimBlanks(values[l]);
                 !(import_text::AllDigits(text) && Int32Number(text) == 99)) {
        notes.push_back({name, fullNames[l], std::string(text)});  // 99 itself says "unknown"
      }
      taxon.repeats.push_back(v);
    }
    taxa.push_back(std::move(taxon));
  }
  std::size_t characters = 0;
  for (const YchLocus& locus : loci) characters += static_cast<std::size_t>(locus.characters());
  if (!WithinLimits(taxa.size(), characters)) return false;

  // Each locus becomes (maximum - minimum) threshold characters: character t is '1' when the
  // value is at most minimum + t.
  Trdf_DataSet data;
  for (const YchLocus& locus : loci)
    for (int t = 0; t < locus.characters(); ++t) {
      Trdf_Character character;
      character.Name = locus.name + Suffix(t);
      character.Weight = locus.weight;
      character.Active = locus.weight != 0;
      data.Characters.push_back(std::move(character));
    }
  for (const Taxon& taxon : taxa) {
    Trdf_Sequence sequence;
    const std::string& head = lines[taxon.line];
    const std::size_t semicolon = head.find(';');
    sequence.Name = head.substr(0, semicolon);
    if (semicolon != std::string::npos) {
      const std::vector<std::string_view> info =
          import_text::SplitAt(std::string_view(head).substr(semicolon + 1), ';');
      for (std::size_t f = 0; f < info.size() && f < sequence.Info.size(); ++f)
        sequence.Info[f] = CutAtCharacter(info[f], rdf_limits::InfoLength);
    }
    const std::optional<int32_t> frequency = Int32Number(lines[taxon.line + 2]);
    if (frequency && *frequency >= 1 && *frequency <= rdf_limits::MaxFrequency) {
      sequence.Frequency = *frequency;
    } else {
      dialogs().showMessage(WrongFrequency(static_cast<int>(taxon.line / 3 + 1)),
                            DialogKind::Warning);
    }
    for (std::size_t l = 0; l < loci.size(); ++l) {
      const std::optional<int>& v = taxon.repeats[l];
      for (int t = loci[l].minimum; t < loci[l].maximum; ++t)
        sequence.States += !v ? '?' : (t < *v ? '0' : '1');
    }
    data.Taxa.push_back(std::move(sequence));
  }
  if (!notes.empty())
    dialogs().showMessage(ych_messages::RepeatsCodedAsMissing(notes), DialogKind::Warning);
  return WriteRdf(rdfName, data.RdfText(true, true));
}

bool ImportPhylipFile(const std::string& FileName, bool Binary, bool* AminoAcids) {
  std::vector<std::string> lines;
  if (!ReadLines(FileName, lines)) return false;
  if (lines.empty()) {
    Show(NoData);
    return false;
  }
  if (lines[0].empty()) {
    Show(IncorrectFormat);
    return false;
  }
  const std::vector<long long> counts = FirstLineNumbers(lines[0]);
  if (counts.size() < 2 || counts[0] == 0 || counts[1] == 0) {
    Show(FirstLineCounts);
    return false;
  }
  if (counts[0] < 0 || counts[1] < 0) {
    Show(counts[0] < 0 ? NegativeCount(counts[0], "taxa")
                       : NegativeCount(counts[1], "nucleotides"));
    return false;
  }
  const auto taxaCount = static_cast<std::size_t>(counts[0]);
  const auto characters = static_cast<std::size_t>(counts[1]);
  if (!WithinLimits(taxaCount, 0)) return false;

  std::vector<Sequence> taxa;
  std::size_t nameWidth = 0;  // the name field: the first data line's first word and its blanks
  std::size_t extraTaxa = 0;  // named lines after the last announced taxon was complete
  const auto shortSequence = [&](std::size_t number) {
    Show(LaidOutInterleaved(lines, nameWidth, taxaCount, characters).value_or(ShortSequence(static_cast<int>(number))));
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (TrimBlanks(line).empty()) continue;
    if (nameWidth == 0) {
      while (nameWidth < line.size() && IsBlank(line[nameWidth])) ++nameWidth;
      while (nameWidth < line.size() && !IsBlank(line[nameWidth])) ++nameWidth;
      while (nameWidth < line.size() && IsBlank(line[nameWidth])) ++nameWidth;
    }
    const std::string name = WithoutBlanks(std::string_view(line).substr(0, nameWidth));
    if (name.find('\0') != std::string::npos) {
      Show(NulInName(name, i + 1));
      return false;
    }
    if (!name.empty() && taxa.size() < taxaCount) {
      if (!taxa.empty() && taxa.back().states.size() < characters) {
        shortSequence(taxa.size());
        return false;
      }
      taxa.push_back({CutAtCharacter(name, 6), {}, name});
    } else if (!name.empty() && taxa.back().states.size() >= characters) {
      ++extraTaxa;
    }
    if (line.size() > nameWidth) {
      const std::string states = WithoutBlanks(line.substr(nameWidth));
      if (states.find('\0') != std::string::npos) {
        Show(NulInSequence(taxa.back().fullName, i + 1));
        return false;
      }
      taxa.back().states += states;
    }
  }
  // The last taxon is held to the same length as the others.
  if (!taxa.empty() && taxa.back().states.size() < characters) {
    shortSequence(taxa.size());
    return false;
  }
  if (taxa.size() < taxaCount) {
    Show(SequenceCount);
    return false;
  }
  // Data beyond what the first line announces would be dropped: refused, with the counts.
  if (extraTaxa > 0) {
    Show(MoreTaxa(taxaCount + extraTaxa, taxaCount, "the first line"));
    return false;
  }
  for (std::size_t t = 0; t < taxa.size(); ++t)
    if (taxa[t].states.size() > characters) {
      Show(LongSequence(static_cast<int>(t + 1), taxa[t].fullName, taxa[t].states.size(), characters,
                        "the first line"));
      return false;
    }
  // Capped as for NEXUS: a binary reading of a large multistate file would otherwise show one box
  // per column, thousands of them.
  return WriteSequences(FileName, taxa, characters, Binary, 5, AminoAcids);
}

bool ImportNexusFile(const std::string& FileName, bool Binary, bool* AminoAcids) {
  std::vector<std::string> lines;
  if (!ReadLines(FileName, lines)) return false;
  if (lines.empty()) {
    Show(NoData);
    return false;
  }
  // The NEXUS standard does not distinguish case, so "#nexus" is accepted as well.
  if (Upper(lines[0]).rfind("#NEXUS", 0) != 0) {
    Show(NotNexus);
    return false;
  }

  // Header up to the word MATRIX; the matrix begins after it, on its line or the next.
  NexusWords words(lines, 1);
  NexusSettings header;
  NexusCommands commands;
  std::optional<NexusWord> matrix;
  while (const std::optional<NexusWord> word = words.Next()) {
    if (commands.IsLabel(*word)) continue;
    if (word->Keyword() == "MATRIX") {
      matrix = word;
      break;
    }
    header.Take(*word);
  }
  header.Finish();
  if (header.interleaved) {
    Show(Interleaved);
    return false;
  }
  if (!matrix && words.OpenComment()) {
    Show(UnclosedComment(*words.OpenComment() + 1));
    return false;
  }
  const std::size_t taxaCount = header.taxa;
  const std::size_t characters = header.characters;
  // A quote left open in its line takes the commands after it for quoted text, up to the next
  // quote: the cause, where the header then lacks its counts or its matrix.
  if ((!matrix || taxaCount == 0 || characters == 0) && words.SpanningQuote()) {
    Show(UnclosedQuote(words.SpanningQuote()->first + 1, words.SpanningQuote()->second + 1));
    return false;
  }
  if (taxaCount == 0 || characters == 0) {
    Show(NexusCounts);
    return false;
  }
  if (!WithinLimits(taxaCount, 0)) return false;
  // A matrix announced as possibly interleaved is read while it reads as a sequential one; where it
  // does not, that is the cause.
  const auto matrixFault = [&](const std::string& message) {
    Show(header.mayInterleave ? Interleaved : message);
    return false;
  };

  // Matrix: one line per taxon, the sequence after the line's last blank. The ';' that closes the
  // matrix ends it.
  // The ';' that closes the matrix may also end its last row. Rows past NTAX, up to that ';' (or
  // the END of the block), are counted so that they are refused rather than dropped.
  std::vector<Sequence> taxa;
  std::size_t extraRows = 0;
  bool closed = false;
  // The first row may stand on the MATRIX line itself, after the word.
  std::size_t row = matrix ? matrix->row : lines.size();
  std::size_t from = matrix ? matrix->col + matrix->text.size() : 0;
  for (; row < lines.size() && !closed; ++row, from = 0) {
    std::string_view text = std::string_view(lines[row]).substr(std::min(from, lines[row].size()));
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.back() == ';') {
      closed = true;
      text.remove_suffix(1);
      while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    }
    const std::string_view content = TrimBlanks(text);
    if (content.empty() || content[0] == '[') continue;
    if (taxa.size() == taxaCount) {
      const std::string word = Upper(content.substr(0, content.find_first_of(" \t;")));
      if (word == "END" || word == "ENDBLOCK" || word == "BEGIN") break;
      ++extraRows;
      continue;
    }
    const int number = static_cast<int>(taxa.size()) + 1;
    const std::size_t lastBlank = text.find_last_of(" \t");
    const std::size_t start = lastBlank == std::string_view::npos ? 0 : lastBlank + 1;
    if (text.size() - start < characters) return matrixFault(ShortSequence(number));
    const std::string name(TrimBlanks(text.substr(0, start)));
    if (name.empty()) return matrixFault(MissingName(number));
    if (name.find('\0') != std::string::npos) {
      Show(NulInName(name, row + 1));
      return false;
    }
    if (text.size() - start > characters)
      return matrixFault(LongSequence(number, name, text.size() - start, characters, "NCHAR"));
    if (text.substr(start).find('\0') != std::string_view::npos) {
      Show(NulInSequence(name, row + 1));
      return false;
    }
    taxa.push_back({CutAtCharacter(name, 6), std::string(text.substr(start, characters)), name});
  }
  if (taxa.size() < taxaCount) return matrixFault(FewerRows(taxa.size(), taxaCount));
  if (extraRows > 0) return matrixFault(MoreTaxa(taxaCount + extraRows, taxaCount, "NTAX"));
  // Further matrices (a project's morphology after its sequences, say) are left out, and said so.
  const std::vector<NexusBlock> leftOut = DataBlocksFrom(lines, row);
  if (!WriteSequences(FileName, taxa, characters, Binary, 5, AminoAcids)) return false;
  if (!leftOut.empty()) dialogs().showMessage(LeftOutBlocks(leftOut, taxa), DialogKind::Warning);
  return true;
}

std::optional<TImportedFile> ImportDataFile(const std::string& Chosen, bool Binary) {
  std::string type = Chosen.size() >= 3 ? Chosen.substr(Chosen.size() - 3) : Chosen;
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TImportedFile file{Chosen, false};
  bool imported = true;
  if (type == "TOR")
    imported = ImportTorFile(Chosen);
  else if (type == "YCH")
    imported = ImportYchFile(Chosen);
  else if (type == "PHY")
    imported = ImportPhylipFile(Chosen, Binary, &file.AminoAcids);
  else if (type == "NEX")
    imported = ImportNexusFile(Chosen, Binary, &file.AminoAcids);
  else
    return file;
  if (!imported ||
      !ChangeFileExtension(ImportedExtension(Binary, file.AminoAcids), Chosen, file.RdfName))
    return std::nullopt;
  return file;
}

const char* ImportedExtension(bool Binary, bool AminoAcids) {
  return AminoAcids && !Binary ? "ami" : "rdf";
}
