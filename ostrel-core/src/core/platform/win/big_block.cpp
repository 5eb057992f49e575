#include "core/big_block.h"

namespace ostrel::core {

// Large pages on Windows need a privilege users do not hold: plain memory.
void* allocate_big_block(size_t bytes) { return ::operator new(bytes); }

void free_big_block(void* block, size_t) noexcept { ::operator delete(block); }

}  // namespace ostrel::core
