#pragma once
// Buffers of the median-joining rounds that are refilled every round: their room is given back
// or replaced whole, never held twice (the rounds' peak memory is the sum of their buffers).

#include <cstddef>
#include <vector>

// Gives the memory freed so far back to the system where the allocator keeps it: large blocks
// freed amid the heap would otherwise stay resident and add to the peak. Called where a buffer
// grows or the rounds end, not for every free (pages given back are faulted in again when used).
void ReturnFreedMemory();

// Asks the system to back a large block not yet touched with huge pages where it can: the
// rounds refill such blocks every time, and small pages cost a fault each.
void AdviseLargePages(void* data, std::size_t bytes);

// Frees the vector's room.
template <class T>
void FreeBuffer(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// Empties the vector and gives it room for at least `n` elements; when it must grow, the old room
// is freed (and given back) before the new is taken, with an eighth more so that a list that
// grows a little every round seldom moves.
template <class T>
void ClearWithRoom(std::vector<T>& v, std::size_t n) {
  v.clear();
  if (v.capacity() < n) {
    FreeBuffer(v);
    ReturnFreedMemory();
    v.reserve(n + n / 8);
    AdviseLargePages(v.data(), v.capacity() * sizeof(T));
  }
}

// Resizes a vector whose contents are about to be overwritten (as ClearWithRoom, then n elements).
template <class T>
void ResizeDiscarding(std::vector<T>& v, std::size_t n) {
  ClearWithRoom(v, n);
  v.resize(n);
}
