/*
 * Helpers for files and short texts used across the program. For files they read whole files in
 * binary and split them into lines whatever their line ends. They also write through an interim
 * file that is then renamed over the target, and adjust file extensions. The rest parse and format
 * strings: numbers at either end of a text, a frequency field, 1-based character positions, lists
 * joined with 'and', UTF-8-aware cuts, brush and pen style names, and rounding with halves to
 * even. ReadTextFile and NormaliseLineEnds build on ReadWholeFile, and NormaliseLineEnds also on
 * WriteWholeFile.
 */
#include "UHelp.h"

#include <cmath>

#include "Dialogs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// Counts lines where CR, LF or CR LF each end one line, plus a last line that has no end. Example:
// 'a' CR LF 'b' counts 2, and 'a' LF counts 1. The stream is rewound before and after, so it must
// be seekable and is left at its start.
int CountTextFileLines(std::istream& file) {
  // clear() comes first because a stream already at end of file refuses to seek.
  file.clear();
  file.seekg(0);
  int lines = 0;
  bool open = false;  // characters seen since the last line end
  char c;
  while (file.get(c)) {
    if (c == '\n') {
      ++lines;
      open = false;
    } else if (c == '\r') {
      ++lines;
      open = false;
      if (file.peek() == '\n') file.get(c);
    } else {
      open = true;
    }
  }
  if (open) ++lines;
  file.clear();
  file.seekg(0);
  return lines;
}

// Example: 'a' CR LF LF 'b' gives 'a', '' and 'b'. A final line end adds no empty line, so 'a' LF
// gives just 'a', and empty text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool ReadWholeFile(const std::string& fileName, std::string& text) {
  // Binary mode keeps CR bytes as they are, which the line splitters depend on.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  // text is replaced only on success; on failure it keeps what the caller had in it.
  text = std::move(buffer).str();
  return true;
}

// Writes to fileName plus '.interim~' and renames that over fileName. If the write or the rename
// fails, the interim file is removed, false is returned and fileName is never renamed over.
bool WriteWholeFile(const std::string& fileName, std::string_view bytes) {
  const std::string interim = fileName + ".interim~";
  std::error_code ec;
  {
    std::ofstream file(interim, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes an error in the final flush count as a failure.
    file.close();
    if (!file) {
      std::filesystem::remove(interim, ec);
      return false;
    }
  }
  std::filesystem::rename(interim, fileName, ec);
  if (ec) {
    std::filesystem::remove(interim, ec);
    return false;
  }
  return true;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  return text;
}

bool ReadTextFile(const std::string& fileName, std::string& text) {
  if (!ReadWholeFile(fileName, text)) return false;
  if (text.starts_with(ByteOrderMark)) text.erase(0, ByteOrderMark.size());
  return true;
}

bool ReadTextFileLines(const std::string& fileName, std::vector<std::string>& lines) {
  std::string text;
  if (!ReadTextFile(fileName, text)) return false;
  lines = SplitTextLines(text);
  return true;
}

// Returns the index of the last dot in the last path component, or npos. A dot at the start of the
// component is no extension: '.profile' and 'dir/.cfg' give npos, while 'a.b/c.txt' gives 5.
std::size_t ExtensionDotIndex(std::string_view fileName) {
  // Folders may carry dots ("/home/u/.data/set", "C:\data.old\set"): only the last component counts.
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot <= componentStart) return std::string_view::npos;
  return dot;
}

namespace {
std::string WithoutExtension(const std::string& fileName) {
  const std::size_t dot = ExtensionDotIndex(fileName);
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}
}  // namespace

bool ChangeFileExtension(const std::string& extension, const std::string& fileName,
                         std::string& result) {
  // The extension is given without its dot and must have 3 or 4 characters; otherwise an error is
  // shown and result is left unchanged.
  if (extension.size() < 3 || extension.size() > 4) {
    dialogs().showMessage("Wrong file extension. Please correct", DialogKind::Error);
    return false;
  }
  result = WithoutExtension(fileName) + "." + extension;
  return true;
}

// The comparison is case-sensitive. With 'out', 'x.out' stays as it is, while 'x.OUT' and 'x' both
// become 'x.out'.
void ForceFileExtension(const std::string& extension, std::string& fileName) {
  const std::string suffix = "." + extension;
  if (fileName.size() >= suffix.size() &&
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0)
    return;
  fileName = WithoutExtension(fileName) + suffix;
}

// Example: 'Seq12' gives 12. Throws invalid_argument when the text does not end in a digit, and
// stoi throws out_of_range for a number that does not fit in int.
int TrailingNumber(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
  if (start == text.size()) throw std::invalid_argument("no trailing number in '" +
                                                        std::string(text) + "'");
  return std::stoi(std::string(text.substr(start)));
}

// Unlike TrailingNumber, text with no leading digit gives -1 rather than an exception; '42abc'
// gives 42.
int LeadingNumber(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == 0) return -1;
  return std::stoi(std::string(text.substr(0, end)));
}

// Gives the 1-based position of the last c, or 0 when there is none: 'a/b/c' with '/' gives 4.
int LastCharPos(std::string_view text, char c) {
  const std::size_t pos = text.rfind(c);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

// Gives the 1-based position of the first c, but the last character is never searched. A c found
// only there, or no c at all, gives the length: 'a,b' gives 2, 'ab,' gives 3. Empty text gives 1.
int FirstCharPos(std::string_view text, char c) {
  if (text.empty()) return 1;
  const std::size_t pos = text.substr(0, text.size() - 1).find(c);
  return pos == std::string_view::npos ? static_cast<int>(text.size()) : static_cast<int>(pos) + 1;
}

// Example: 'x', 'y', 'z' with cap 5 give 'x, y and z'. With cap 2 they give 'x, y and 1 more',
// because ' and ' goes before the last shown item only when no item is cut.
std::string JoinedWithAnd(const std::vector<std::string>& items, std::size_t cap) {
  std::string text;
  const std::size_t shown = std::min(items.size(), cap);
  for (std::size_t i = 0; i < shown; ++i)
    text += (i == 0 ? "" : i + 1 == shown && items.size() <= cap ? " and " : ", ") + items[i];
  if (items.size() > cap) text += " and " + std::to_string(items.size() - cap) + " more";
  return text;
}

// Spaces and tabs around the number are trimmed. Text with no digit gives the default field. '+5'
// gives 5 and '-5' gives -5, '1.5' or '5a' is NotWhole, and a digit string too large for int is
// OutOfRange.
FrequencyField ReadFrequencyField(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.find_first_of("0123456789") == std::string_view::npos) return {};
  // from_chars accepts a minus but no plus, so the plus is removed before parsing.
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return {FrequencyField::Kind::NotWhole, 0};
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return {FrequencyField::Kind::OutOfRange, 0};
  return {FrequencyField::Kind::Whole, value};
}

// Rewrites the file only when it holds a bare LF, turning each one into CR LF; bare CRs stay.
// Example: 'a' LF 'b' CR LF becomes 'a' CR LF 'b' CR LF. A file without bare LFs is left untouched
// and reported as success, while a failed read or write gives false.
bool NormaliseLineEnds(const std::string& fileName) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) return false;

  // Lines are ended by CR LF; a bare LF inside a line ends a piece of its own.
  std::string out;
  bool bareLineFeed = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    const bool terminated = end != std::string::npos;
    if (!terminated) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\n') continue;
      out.append(line.substr(pieceStart, i - pieceStart)).append("\r\n");
      pieceStart = i + 1;
      bareLineFeed = true;
    }
    if (pieceStart < line.size()) out.append(line.substr(pieceStart)).append("\r\n");
    start = terminated ? end + 2 : end;
  }
  return !bareLineFeed || WriteWholeFile(fileName, out);
}

namespace {
// Gives the index of the exact, case-sensitive match in names, or defaultStyle when nothing
// matches.
template <std::size_t N>
int StyleFromName(std::string_view name, const std::array<std::string_view, N>& names,
                  int defaultStyle) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<int>(i);
  return defaultStyle;
}
}  // namespace

// 'solid' gives 0 and 'diagonal cross' gives 7.
int BrushStyleFromName(std::string_view name, int defaultStyle) {
  static constexpr std::array<std::string_view, 8> names = {
      "solid", "clear", "horizontal", "vertical", "forward diagonal", "backward diagonal",
      "cross", "diagonal cross"};
  return StyleFromName(name, names, defaultStyle);
}

// 'clear' gives 5; any text not in the table gives defaultStyle.
int PenStyleFromName(std::string_view name, int defaultStyle) {
  static constexpr std::array<std::string_view, 6> names = {"solid", "----",   "....",
                                                            "_._.",  "_.._..", "clear"};
  return StyleFromName(name, names, defaultStyle);
}

// Example: replacing '&' by '&&' doubles every ampersand, and an empty replacement deletes each c.
std::string ReplaceCharByString(std::string_view text, char c, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text) {
    if (ch == c)
      result.append(replacement);
    else
      result.push_back(ch);
  }
  return result;
}

// Example: 'aé' is the bytes 61 C3 A9. With maxBytes 2, the byte left out, A9, continues é, so the
// cut moves back to 1 and gives 'a' instead of half a character.
std::string CutAtCharacter(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  const auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  // The first byte left out continues a character: go back to that character's lead byte, at most
  // three bytes, and only when there is one (else the text is no UTF-8 and the byte cut stands).
  std::size_t cut = maxBytes;
  while (cut > 0 && maxBytes - cut < 3 && continuation(cut)) --cut;
  // Walking back ended on a byte that is no lead byte (ASCII, or still a continuation), so the
  // byte cut is kept.
  if (cut < maxBytes && static_cast<unsigned char>(text[cut]) < 0xC0) cut = maxBytes;
  return std::string(text.substr(0, cut));
}

// Example: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values beyond int are clamped, and NaN
// fails both comparisons and gives the int minimum.
int RoundEven(double value) {
  // nearbyint follows the default rounding mode, which is to nearest with halves to even.
  const double r = std::nearbyint(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return r > 0 ? 2147483647 : -2147483647 - 1;
  return static_cast<int>(r);
}
