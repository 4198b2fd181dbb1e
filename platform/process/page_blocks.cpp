#include "platform/process/page_blocks.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace korvanex {

void* allocatePageBlock(std::size_t bytes) {
    // Mapped with one alignment's slack, then the ends beside the aligned block unmapped.
    void* p = ::mmap(nullptr, bytes + kPageBlockAlignment, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = static_cast<char*>(p);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(start) % kPageBlockAlignment;
    char* const block = misalignment == 0 ? start : start + (kPageBlockAlignment - misalignment);
    if (block > start)
        ::munmap(start, static_cast<std::size_t>(block - start));
    char* const end = start + bytes + kPageBlockAlignment;
    if (end > block + bytes)
        ::munmap(block + bytes, static_cast<std::size_t>(end - (block + bytes)));
    // Only a hint: without huge pages the block works the same.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void freePageBlock(void* block, std::size_t bytes) {
    ::munmap(block, bytes);
}

void returnFreedHeapMemory() {
    ::malloc_trim(0);
}

}  // namespace korvanex
