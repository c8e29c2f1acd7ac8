#pragma once
// Output paths of the benchmark programs. A benchmark that writes a file must never write it over
// one of its inputs: the paths are compared resolved (links followed, "." and ".." removed).

#include <string>
#include <vector>

// True when `output` names the same file as one of `inputs`. When it does, the benchmark's
// refusal is printed to standard error first: "<program>: refused: the output <output> names the
// input <input>".
bool RefuseOutputOverInput(const char* program, const std::string& output,
                           const std::vector<std::string>& inputs);
