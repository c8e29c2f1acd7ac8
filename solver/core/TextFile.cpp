/*
 * Loads a whole file as raw bytes, or moves an open stream past its start. In both cases a leading
 * UTF-8 byte-order mark is dropped, and nothing else is changed.
 */
#include "TextFile.h"

#include <fstream>
#include <iterator>

namespace tesmo {

bool readTextFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text.starts_with(byteOrderMark)) text.erase(0, byteOrderMark.size());
  return true;
}

void skipByteOrderMark(std::istream& in) {
  const std::istream::pos_type start = in.tellg();
  if (start == std::istream::pos_type(-1)) return;  // no place to come back to: nothing is read
  char mark[byteOrderMark.size()] = {};
  // A stream shorter than the mark fails this read, and clear() resets that failure so that seekg
  // can return to the start.
  if (in.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == byteOrderMark) return;
  in.clear();
  in.seekg(start);
}

}  // namespace tesmo
