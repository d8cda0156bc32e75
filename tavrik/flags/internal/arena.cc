#include "tavrik/flags/internal/arena.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIK_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIK_ARENA_POISON 1
#endif
#endif

#ifdef TAVRIK_ARENA_POISON
#include <sanitizer/asan_interface.h>
#define TAVRIK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TAVRIK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TAVRIK_POISON(p, n) ((void)(p), (void)(n))
#define TAVRIK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tavrik::flags::internal {
namespace {

// Chunks are aligned to their size, so a block finds its chunk by masking
// its address. Blocks above kLargest, or aligned more strictly than the
// header is, come from the general allocator.
constexpr std::size_t kChunkSize = 4096;
constexpr std::size_t kLargest = 1024;

struct alignas(alignof(std::max_align_t)) Chunk {
  // The blocks alive in it, plus one while it is a thread's current chunk.
  std::atomic<std::uint32_t> holders{1};
};
constexpr std::size_t kHeader = sizeof(Chunk);

bool FromArena(std::size_t size, std::size_t align) {
  return size <= kLargest && align <= alignof(Chunk);
}

void Release(Chunk* chunk) {
  if (chunk->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    chunk->~Chunk();
    TAVRIK_UNPOISON(chunk, kChunkSize);
    ::operator delete(chunk, std::align_val_t(kChunkSize));
  }
}

// Where the calling thread cuts its next block.
struct Cursor {
  Chunk* chunk = nullptr;
  std::size_t used = kChunkSize;
  ~Cursor() {
    if (chunk != nullptr) Release(chunk);
  }
};
thread_local Cursor t_cursor;

}  // namespace

void* ArenaAllocate(std::size_t size, std::size_t align) {
  if (!FromArena(size, align)) {
    return ::operator new(size, std::align_val_t(align));
  }
  Cursor& cursor = t_cursor;
  std::size_t at = (cursor.used + align - 1) & ~(align - 1);
  if (at + size > kChunkSize) {
    if (cursor.chunk != nullptr) Release(cursor.chunk);
    void* memory = ::operator new(kChunkSize, std::align_val_t(kChunkSize));
    cursor.chunk = new (memory) Chunk;
    TAVRIK_POISON(static_cast<char*>(memory) + kHeader, kChunkSize - kHeader);
    at = kHeader;
  }
  cursor.chunk->holders.fetch_add(1, std::memory_order_relaxed);
  cursor.used = at + size;
  char* block = reinterpret_cast<char*>(cursor.chunk) + at;
  TAVRIK_UNPOISON(block, size);
  return block;
}

void ArenaDeallocate(void* block, std::size_t size, std::size_t align) {
  if (!FromArena(size, align)) {
    ::operator delete(block, std::align_val_t(align));
    return;
  }
  // A released block stays unusable, so that a use after release is caught.
  TAVRIK_POISON(block, size);
  Release(reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) &
                                   ~std::uintptr_t{kChunkSize - 1}));
}

}  // namespace tavrik::flags::internal
