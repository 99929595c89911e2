#pragma once

#include <cstddef>

// Memory for the output pane's text chunks, taken straight from the kernel and given straight
// back, so that a pane that drops or clears its text returns that memory to the system at once.
//
// Fresh memory costs most where it is first written: on a virtual machine a page fault costs
// about 20 us, so filling 128 MiB of 4 KiB pages takes 0.6 s of faults alone. A chunk asked for
// with huge pages is aligned to its own size and marked for transparent huge pages, so the
// kernel fills it with one fault instead of 512 (where the system offers huge pages at all).
namespace ChunkMemory {

// Throws std::bad_alloc when the system has no memory to give.
void *allocate(std::size_t bytes, bool hugePages);
void release(void *chunk, std::size_t bytes);

} // namespace ChunkMemory
