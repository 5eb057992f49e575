#include "core/big_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace ostrel::core {
namespace {

// Huge pages are 2 MiB; a block is a whole number of them, aligned to one.
constexpr size_t kHugePage = size_t{2} << 20;

size_t rounded(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocate_big_block(size_t bytes) {
  const size_t size = rounded(bytes);
  if (size < bytes || size + kHugePage < size) throw std::bad_alloc();
  // Mapped a huge page larger, then cut down to an aligned block.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const size_t tail = start + size + kHugePage - (aligned + size);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
#endif
  return block;
}

void free_big_block(void* block, size_t bytes) noexcept { munmap(block, rounded(bytes)); }

}  // namespace ostrel::core
