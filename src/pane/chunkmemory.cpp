/*
 * Takes whole chunks from the kernel and, for huge pages, reserves twice the size and gives back
 * the ends around an aligned piece.
 */
#include "chunkmemory.h"

#include "platform/pagememory.h"

#include <cstdint>
#include <new>

namespace ChunkMemory {

void *allocate(std::size_t bytes, bool hugePages)
{
    // Twice the size leaves room to cut out a piece aligned to its own size.
    const std::size_t span = hugePages ? 2 * bytes : bytes;
    void *mapped = PageMemory::reserve(span);
    if (!mapped)
        throw std::bad_alloc();
    if (!hugePages)
        return mapped;

    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Holds only when bytes is a power of two: with bytes 0x200000, a start of 0x7f0000123000
    // rounds up to 0x7f0000200000.
    const std::uintptr_t aligned = (start + bytes - 1) & ~std::uintptr_t(bytes - 1);
    if (aligned > start)
        PageMemory::release(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (tail < start + span)
        PageMemory::release(reinterpret_cast<void *>(tail), start + span - tail);
    void *chunk = reinterpret_cast<void *>(aligned);
    PageMemory::preferHugePages(chunk, bytes);
    return chunk;
}

void release(void *chunk, std::size_t bytes)
{
    if (chunk)
        PageMemory::release(chunk, bytes);
}

} // namespace ChunkMemory
