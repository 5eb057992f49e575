// Memory for buffers of megabytes that a reader fills once (a worksheet's cells, a text store).
// On Linux a block of 2 MiB or more is mapped on its own and asked for huge pages, so filling
// it takes one page fault per 2 MiB instead of one per 4 KiB: in some virtual machines the
// first touch of a page costs tens of microseconds, more than reading what goes into it.
#pragma once

#include <cstddef>
#include <new>

namespace ostrel::core {

// The size from which a block is mapped on its own (smaller ones come from operator new).
inline constexpr size_t kBigBlockBytes = size_t{2} << 20;

// A block of `bytes` (at least kBigBlockBytes); throws std::bad_alloc when there is no memory.
void* allocate_big_block(size_t bytes);
// Gives back a block from allocate_big_block of the same size.
void free_big_block(void* block, size_t bytes) noexcept;

// A standard allocator over those blocks, for containers that grow large.
template <typename T>
struct BigBlockAllocator {
  using value_type = T;

  BigBlockAllocator() = default;
  template <typename U>
  BigBlockAllocator(const BigBlockAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    return static_cast<T*>(bytes >= kBigBlockBytes ? allocate_big_block(bytes) : ::operator new(bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kBigBlockBytes) {
      free_big_block(p, bytes);
    } else {
      ::operator delete(p);
    }
  }

  template <typename U>
  bool operator==(const BigBlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace ostrel::core
