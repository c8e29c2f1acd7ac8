#pragma once
// A set of 64-bit keys with open addressing that reuses its table: Clear() is O(1) (a stamp), and
// inserting allocates only when the table grows. A slot keeps its key and stamp together, so that
// a look-up that misses reads one cache line.

#include <algorithm>
#include <cstdint>
#include <vector>

class TMJKeySet {
public:
  void Clear() {
    if (++stamp_ == 0) {
      for (Entry& e : entries_) e.stamp = 0;
      stamp_ = 1;
    }
    size_ = 0;
  }
  bool Contains(uint64_t key) const {
    if (size_ == 0) return false;
    for (std::size_t s = Slot(key);; s = (s + 1) & mask_) {
      const Entry& e = entries_[s];
      if (e.stamp != stamp_) return false;
      if (e.key == key) return true;
    }
  }
  // True when the key was not there before.
  bool Insert(uint64_t key) {
    if ((size_ + 1) * 2 > entries_.size()) Grow();
    for (std::size_t s = Slot(key);; s = (s + 1) & mask_) {
      Entry& e = entries_[s];
      if (e.stamp != stamp_) {
        e = {key, stamp_};
        ++size_;
        return true;
      }
      if (e.key == key) return false;
    }
  }

private:
  std::size_t Slot(uint64_t key) const {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 20) & mask_;
  }
  struct Entry {
    uint64_t key;
    uint32_t stamp;
  };
  void Grow() {
    std::vector<Entry> before;
    before.swap(entries_);
    const uint32_t old = stamp_;
    const std::size_t capacity = before.empty() ? 1024 : before.size() * 2;
    entries_.assign(capacity, Entry{0, 0});
    mask_ = capacity - 1;
    stamp_ = 1;
    size_ = 0;
    for (const Entry& e : before)
      if (e.stamp == old) Insert(e.key);
  }

  std::vector<Entry> entries_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  uint32_t stamp_ = 1;
};
