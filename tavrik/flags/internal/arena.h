// Memory for flag records and their values: blocks cut one after another
// from 4 KiB chunks, each chunk returned when the last block in it goes.
//
// Flags are defined once, in a burst, and live as long as the sets that
// share them, so cutting blocks in order and never reusing a freed one
// costs a fraction of a general allocation and its release, and keeps a
// set's records together. A thread cuts from a chunk of its own; a block
// may be released on any thread.
#ifndef TAVRIK_FLAGS_INTERNAL_ARENA_H_
#define TAVRIK_FLAGS_INTERNAL_ARENA_H_

#include <cstddef>

namespace tavrik::flags::internal {

// A block of `size` bytes aligned to `align`.
void* ArenaAllocate(std::size_t size, std::size_t align);
// Releases a block from ArenaAllocate, given its size and alignment.
void ArenaDeallocate(void* block, std::size_t size, std::size_t align);

// A stateless allocator over the arena, for std::allocate_shared.
template <typename T>
struct ArenaAllocator {
  using value_type = T;
  ArenaAllocator() = default;
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U>&) {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(ArenaAllocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    ArenaDeallocate(p, n * sizeof(T), alignof(T));
  }
  template <typename U>
  bool operator==(const ArenaAllocator<U>&) const {
    return true;
  }
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_ARENA_H_
