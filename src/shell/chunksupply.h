#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Chunks made ready ahead of need. A thread of its own takes fresh chunks of the kernel and
// writes to every page of each once, so that the cost of first touching memory falls on that
// thread while text goes on arriving. That cost is large where a virtual machine's host hands
// out memory only when the guest first writes to it: there 128 MiB take a third of a second,
// which would otherwise make the first long answer of a session slow. Chunks given back are
// kept ready, up to the number wanted, so a pane that drops or clears text reuses its memory.
class ChunkSupply
{
public:
    explicit ChunkSupply(std::size_t chunkBytes);
    ~ChunkSupply();
    ChunkSupply(const ChunkSupply &) = delete;
    ChunkSupply &operator=(const ChunkSupply &) = delete;

    // A chunk of huge pages, ready if one is; never waits for the thread.
    void *take();
    // Keeps this many chunks ready from now on; the thread starts with the first call.
    void keepReady(int count);
    // A chunk no longer used: kept ready if fewer than wanted are, released otherwise.
    void giveBack(void *chunk);

private:
    void prepare();

    const std::size_t bytes;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<void *> ready;
    int wanted = 0;
    bool stopping = false;
    std::thread thread;
};
