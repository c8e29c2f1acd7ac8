#pragma once
// How the solver opens every text file it reads (.out networks, STP instances, tree files,
// command files, LP solutions): a UTF-8 byte-order mark, which many editors write before the first
// line, is no part of that line. No line end is removed, so lines keep their numbers.

#include <istream>
#include <string>
#include <string_view>

namespace tesmo {

inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Reads the whole file into `text`, bytes as they are, a byte-order mark at its start passed over.
// False when the file cannot be opened.
bool readTextFile(const std::string& path, std::string& text);

// Passes over a byte-order mark at the start of a stream just opened; any other start is left
// unread.
void skipByteOrderMark(std::istream& in);

}  // namespace tesmo
