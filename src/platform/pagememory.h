#pragma once

#include <cstddef>

// Pages of memory taken from the kernel and given back to it, with no heap in between: what is
// released goes back to the system at once.
namespace PageMemory {

// Fresh zeroed pages to read and write, or nullptr when the system has none to give.
void *reserve(std::size_t bytes);
// Gives back pages of reserve(), all of them or a run of whole pages among them.
void release(void *start, std::size_t bytes);
// Asks for huge pages behind the range, so that its first write is one fault instead of
// hundreds; where the system offers no huge pages this does nothing.
void preferHugePages(void *start, std::size_t bytes);

} // namespace PageMemory
