/*
 * Maps chunks of memory straight from the kernel and keeps a stock of them ready. allocate() and
 * release() do the mapping, while ChunkSupply holds the finished chunks in a list that its callers
 * and its thread share under one mutex. Taking a chunk or raising the wanted number wakes the
 * thread, which refills the list.
 */
#include "chunkmemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace ChunkMemory {

// With huge pages the size must be a power of two, as the mask below relies on it. Failure is
// reported by std::bad_alloc, not by null.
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
    // Rounds up to the next multiple of the size. For 2 MiB chunks and a mapping at 0x300000 this
    // gives 0x400000: the 1 MiB before it and the 1 MiB from 0x600000 on are unmapped, leaving
    // exactly one chunk for release().
    const std::uintptr_t aligned = (start + bytes - 1) & ~std::uintptr_t(bytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (tail < start + span)
        munmap(reinterpret_cast<void *>(tail), start + span - tail);
    void *chunk = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: the chunk is usable even if the kernel declines, so the result is not checked.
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

ChunkSupply::ChunkSupply(std::size_t chunkBytes)
    : bytes(chunkBytes)
{
}

ChunkSupply::~ChunkSupply()
{
    {
        // Set under the lock, so the thread cannot miss it between testing its condition and going
        // to sleep.
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
    for (void *chunk : ready)
        ChunkMemory::release(chunk, bytes);
}

void *ChunkSupply::take()
{
    void *chunk = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!ready.empty()) {
            chunk = ready.back();
            ready.pop_back();
        }
    }
    wake.notify_one();
    // Mapped outside the lock, so other callers and the thread are not held up. This may throw
    // std::bad_alloc.
    return chunk ? chunk : ChunkMemory::allocate(bytes, true);
}

void ChunkSupply::keepReady(int count)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        wanted = count;
        if (!thread.joinable())
            thread = std::thread([this] { prepare(); });
    }
    wake.notify_one();
}

void ChunkSupply::giveBack(void *chunk)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (int(ready.size()) < wanted) {
            ready.push_back(chunk);
            return;
        }
    }
    ChunkMemory::release(chunk, bytes);
}

void ChunkSupply::prepare()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || int(ready.size()) < wanted; });
        if (stopping)
            return;
        lock.unlock();
        void *chunk = nullptr;
        try {
            chunk = ChunkMemory::allocate(bytes, true);
            // One write a page makes the kernel, and the host beneath it, provide the memory now.
            for (std::size_t page = 0; page < bytes; page += 4096)
                static_cast<volatile char *>(chunk)[page] = 0;
        } catch (const std::bad_alloc &) {
            chunk = nullptr;   // the pane takes its chunks itself then, and meets the failure
        }
        lock.lock();
        if (!chunk) {
            // After a failure nothing more is prepared until keepReady() is called again;
            // otherwise the loop would retry without pause.
            wanted = 0;
        } else if (stopping || int(ready.size()) >= wanted) {
            lock.unlock();
            ChunkMemory::release(chunk, bytes);
            lock.lock();
        } else {
            ready.push_back(chunk);
        }
    }
}
