#pragma once
// The lists of median vectors the rounds of a median-joining calculation started from, to tell when
// a round comes back to an earlier one (the rounds would then cycle for ever). Each distinct state
// string gets a number once, and a list is kept as the numbers in position order: 4 bytes per
// median vector and round instead of its states (tens of thousands of median vectors over
// hundreds of rounds).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TMJRoundHistory {
public:
  void Clear() {
    numbers_.clear();
    lists_.clear();
    starts_.assign(1, 0);
    byHash_.clear();
  }
  // True when the list of `count` state strings (statesOf(0) .. statesOf(count - 1)) was recorded
  // before; records it otherwise.
  template <class StatesOf>
  bool Repeats(int count, StatesOf&& statesOf) {
    if (starts_.empty()) starts_.assign(1, 0);
    const std::size_t start = lists_.size();
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(count);
    for (int k = 0; k < count; ++k) {
      const std::string& states = statesOf(k);
      const auto [it, fresh] = numbers_.try_emplace(states, static_cast<int32_t>(numbers_.size()));
      lists_.push_back(it->second);
      hash = (hash ^ static_cast<uint32_t>(it->second)) * 0x100000001B3ull;
      hash ^= hash >> 29;
    }
    const std::size_t length = lists_.size() - start;
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      const std::size_t r = it->second;
      if (starts_[r + 1] - starts_[r] != length) continue;
      bool same = true;
      for (std::size_t k = 0; k < length && same; ++k)
        same = lists_[starts_[r] + k] == lists_[start + k];
      if (same) {
        lists_.resize(start);
        return true;
      }
    }
    byHash_.emplace(hash, starts_.size() - 1);
    starts_.push_back(lists_.size());
    return false;
  }

private:
  std::unordered_map<std::string, int32_t> numbers_;
  std::vector<int32_t> lists_;        // the recorded lists, one after the other
  std::vector<std::size_t> starts_;   // list r is lists_[starts_[r] .. starts_[r + 1])
  std::unordered_multimap<uint64_t, std::size_t> byHash_;
};
