#pragma once
// A set of 64-bit keys with open addressing that reuses its table: Clear() is cheap (a stamp and
// a small filter), and inserting allocates only when the table grows. A slot keeps its key and
// stamp together, so that a look-up that misses reads one cache line.
//
// The table is far larger than the processor's caches, and most look-ups miss and are followed
// by an insert of the same key. So a filter of three bits a key in one word, a few bits a slot,
// answers most misses from the caches, and inserts wait in a short list until a batch of them
// goes into the table at once, their slots read ahead together. A look-up that passes the
// filter reads the waiting list and the table: the answer stays exact.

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
    waiting_ = 0;
    std::fill(filter_.begin(), filter_.end(), uint64_t{0});
  }
  bool Contains(uint64_t key) const {
    if (size_ + waiting_ == 0) return false;
    const uint64_t bits = FilterBits(key);
    if ((filter_[FilterWord(key)] & bits) != bits) return false;
    for (std::size_t k = 0; k < waiting_; ++k)
      if (wait_[k] == key) return true;
    for (std::size_t s = Slot(key);; s = (s + 1) & mask_) {
      const Entry& e = entries_[s];
      if (e.stamp != stamp_) return false;
      if (e.key == key) return true;
    }
  }
  // True when the key was not there before.
  bool Insert(uint64_t key) {
    if (entries_.empty()) Grow();
    if (Contains(key)) return false;
    filter_[FilterWord(key)] |= FilterBits(key);
    wait_[waiting_++] = key;
    if (waiting_ == Batch) Flush();
    return true;
  }
  std::size_t Size() const { return size_ + waiting_; }

private:
  static constexpr std::size_t Batch = 32;
  // Filter words per table slot, as a shift: one word (64 bits) for 16 slots, so 8 to 16 bits a
  // key at the table's load of a quarter to a half.
  static constexpr int SlotsPerWordShift = 4;
  std::size_t Slot(uint64_t key) const {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 20) & mask_;
  }
  static uint64_t FilterMix(uint64_t key) {
    key ^= key >> 29;
    key *= 0xBF58476D1CE4E5B9ull;
    return key ^ (key >> 32);
  }
  std::size_t FilterWord(uint64_t key) const {
    return static_cast<std::size_t>(FilterMix(key) >> 18) & filterMask_;
  }
  static uint64_t FilterBits(uint64_t key) {
    const uint64_t h = FilterMix(key);
    return uint64_t{1} << (h & 63) | uint64_t{1} << ((h >> 6) & 63) | uint64_t{1} << ((h >> 12) & 63);
  }
  struct Entry {
    uint64_t key;
    uint32_t stamp;
  };
  // Puts a key known to be absent into the table, which has room for it.
  void Place(uint64_t key) {
    std::size_t s = Slot(key);
    while (entries_[s].stamp == stamp_) s = (s + 1) & mask_;
    entries_[s] = {key, stamp_};
    ++size_;
  }
  void Flush() {
    while ((size_ + waiting_) * 2 > entries_.size()) Grow();
    for (std::size_t k = 0; k < waiting_; ++k) __builtin_prefetch(&entries_[Slot(wait_[k])], 1);
    for (std::size_t k = 0; k < waiting_; ++k) Place(wait_[k]);
    waiting_ = 0;
  }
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
      if (e.stamp == old) Place(e.key);
    filter_.assign(capacity >> SlotsPerWordShift, uint64_t{0});
    filterMask_ = filter_.size() - 1;
    for (const Entry& e : entries_)
      if (e.stamp == stamp_) filter_[FilterWord(e.key)] |= FilterBits(e.key);
    for (std::size_t k = 0; k < waiting_; ++k) filter_[FilterWord(wait_[k])] |= FilterBits(wait_[k]);
  }

  std::vector<Entry> entries_;
  std::vector<uint64_t> filter_;
  std::size_t mask_ = 0, filterMask_ = 0;
  std::size_t size_ = 0;  // keys in the table
  uint64_t wait_[Batch];
  std::size_t waiting_ = 0;
  uint32_t stamp_ = 1;
};
