#include "chunkmemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace ChunkMemory {

void *allocate(std::size_t bytes, bool hugePages)
{
    // Twice the size leaves room to cut out a piece aligned to its own size.
    const std::size_t span = hugePages ? 2 * bytes : bytes;
    void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    if (!hugePages)
        return mapped;

    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~std::uintptr_t(bytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (tail < start + span)
        munmap(reinterpret_cast<void *>(tail), start + span - tail);
    void *chunk = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(chunk, bytes, MADV_HUGEPAGE);
#endif
    return chunk;
}

void release(void *chunk, std::size_t bytes)
{
    if (chunk)
        munmap(chunk, bytes);
}

} // namespace ChunkMemory
