/*
 * Keeps benchmark outputs off their inputs and gives a benchmark a private copy of an input.
 * SameFile first asks the file system whether two paths name one file, then compares resolved
 * paths so a not-yet-written output still matches. RefuseOutputOverInput applies it to each input.
 * PrivateCopy makes its folder and copy on construction and removes both on destruction.
 */
#include "BenchPaths.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Fails with an error when either path does not exist yet, so that case falls through.
  if (fs::equivalent(a, b, error)) return true;
  // An output that does not exist yet can still name the input through a path that resolves to it.
  std::error_code errorA, errorB;
  const fs::path resolvedA = fs::weakly_canonical(a, errorA);
  const fs::path resolvedB = fs::weakly_canonical(b, errorB);
  return !errorA && !errorB && resolvedA == resolvedB;
}

}  // namespace

bool RefuseOutputOverInput(const char* program, const std::string& output,
                           const std::vector<std::string>& inputs) {
  // An empty output means none was asked for and is never refused.
  for (const std::string& input : inputs)
    if (!output.empty() && SameFile(output, input)) {
      std::fprintf(stderr, "%s: refused: the output %s names the input %s\n", program, output.c_str(),
                   input.c_str());
      return true;
    }
  return false;
}

PrivateCopy::PrivateCopy(const char* program, const std::string& file)
    : folder_(std::filesystem::temp_directory_path() /
              (std::string(program) + "." + std::to_string(::getpid()))),
      copy_(folder_ / std::filesystem::path(file).filename()) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // When the folder cannot be made, the copy is skipped and ok_ is false.
  ok_ = !ec && std::filesystem::copy_file(file, copy_, ec);
  if (!ok_)
    std::fprintf(stderr, "%s: cannot copy %s to %s\n", program, file.c_str(), folder_.string().c_str());
}

PrivateCopy::~PrivateCopy() {
  std::error_code ignored;
  // Errors are dropped so the destructor never throws.
  std::filesystem::remove_all(folder_, ignored);
}
