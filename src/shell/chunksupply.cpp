/*
 * Keeps a stock of touched chunks so that take() can usually skip the cost of fresh memory. The
 * list, the wanted number and the stop flag are guarded by the mutex, and the slow mapping and
 * unmapping happen outside it.
 */
#include "chunksupply.h"

#include "chunkmemory.h"

#include <new>

ChunkSupply::ChunkSupply(std::size_t chunkBytes)
    : bytes(chunkBytes)
{
}

ChunkSupply::~ChunkSupply()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
    // No lock is needed once the thread has been joined. Chunks still held by callers are not
    // released here.
    for (void *chunk : ready)
        ChunkMemory::release(chunk, bytes);
}

void *ChunkSupply::take()
{
    void *chunk = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!ready.empty()) {
            // The chunk added last goes out first. One that was given back still holds its old
            // contents.
            chunk = ready.back();
            ready.pop_back();
        }
    }
    wake.notify_one();
    return chunk ? chunk : ChunkMemory::allocate(bytes, true);
}

void ChunkSupply::keepReady(int count)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A lower number does not release chunks already in stock.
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
        // Unlocked while mapping and touching, so that take() and giveBack() need not wait.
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
            // With zero wanted, giveBack() releases every chunk too.
            wanted = 0;
        } else if (stopping || int(ready.size()) >= wanted) {
            // Chunks given back in the meantime may have filled the stock, or the supply may be
            // stopping.
            lock.unlock();
            ChunkMemory::release(chunk, bytes);
            lock.lock();
        } else {
            ready.push_back(chunk);
        }
    }
}
