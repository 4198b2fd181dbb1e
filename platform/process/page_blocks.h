#pragma once

#include <cstddef>

namespace korvanex {

// Memory taken straight from the system in blocks, for stores of millions of small items that
// are dropped all at once: freeing a block hands its pages back at once, whatever the heap
// holds around it.

// Blocks are aligned to this size and their sizes are multiples of it.
constexpr std::size_t kPageBlockAlignment = std::size_t{2} << 20;

// A block of `bytes` zeroed, writable bytes (a multiple of kPageBlockAlignment), aligned to
// kPageBlockAlignment and asked to be backed by 2 MiB pages, so that filling it takes few page
// faults and freeing it few page releases. Only mapped, not touched. Throws std::bad_alloc.
void* allocatePageBlock(std::size_t bytes);

// Hands a block of allocatePageBlock (of that size) back to the system.
void freePageBlock(void* block, std::size_t bytes);

// Hands the heap's free pages back to the system, for callers that freed large buffers.
void returnFreedHeapMemory();

}  // namespace korvanex
