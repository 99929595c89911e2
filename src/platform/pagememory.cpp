/*
 * Maps and unmaps anonymous private pages directly with mmap and munmap, turning the kernel's
 * MAP_FAILED into a null pointer.
 */
#include "pagememory.h"

#include <sys/mman.h>

namespace PageMemory {

void *reserve(std::size_t bytes)
{
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void release(void *start, std::size_t bytes)
{
    munmap(start, bytes);
}

void preferHugePages([[maybe_unused]] void *start, [[maybe_unused]] std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Only a hint, so its result is ignored: the pages work the same without it.
    madvise(start, bytes, MADV_HUGEPAGE);
#endif
}

} // namespace PageMemory
