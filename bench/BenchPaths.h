#pragma once
// Output paths of the benchmark programs. A benchmark that writes a file must never write it over
// one of its inputs: the paths are compared resolved (links followed, "." and ".." removed).

#include <filesystem>
#include <string>
#include <vector>

// True when `output` names the same file as one of `inputs`. When it does, the benchmark's
// refusal is printed to standard error first: "<program>: refused: the output <output> names the
// input <input>".
bool RefuseOutputOverInput(const char* program, const std::string& output,
                           const std::vector<std::string>& inputs);

// A copy of an input file in a folder of its own under the temporary folder, removed with the
// folder when the object goes. A window that translates an imported file writes the translation
// beside the file it opens: opened from here, the input's own folder stays as it is.
class PrivateCopy {
 public:
  // Copies `file`; on failure `ok()` is false and the reason has gone to standard error, after
  // "<program>: ".
  PrivateCopy(const char* program, const std::string& file);
  ~PrivateCopy();
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return copy_; }

 private:
  std::filesystem::path folder_, copy_;
  bool ok_ = false;
};
