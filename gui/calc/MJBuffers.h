#pragma once
// Buffers of the median-joining rounds that are refilled every round: their room is given back
// or replaced whole, never held twice (the rounds' peak memory is the sum of their buffers).

#include <cstddef>
#include <vector>

// Gives the memory freed so far back to the system where the allocator keeps it (large freed
// blocks amid the heap would otherwise stay resident and add to the peak).
void ReturnFreedMemory();

// Frees the vector's room (and, when it was large, gives it back at once).
template <class T>
void FreeBuffer(std::vector<T>& v) {
  const bool large = v.capacity() * sizeof(T) >= (std::size_t{1} << 20);
  std::vector<T>().swap(v);
  if (large) ReturnFreedMemory();
}

// Empties the vector and gives it room for `n` elements; when it must grow, the old room is freed
// before the new is taken.
template <class T>
void ClearWithRoom(std::vector<T>& v, std::size_t n) {
  v.clear();
  if (v.capacity() < n) {
    FreeBuffer(v);
    v.reserve(n);
  }
}

// Resizes a vector whose contents are about to be overwritten (as ClearWithRoom, then n elements).
template <class T>
void ResizeDiscarding(std::vector<T>& v, std::size_t n) {
  ClearWithRoom(v, n);
  v.resize(n);
}
