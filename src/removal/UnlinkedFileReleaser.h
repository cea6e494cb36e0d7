#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Lets go of files the remover has just unlinked, on threads of its own. A file's blocks are
// freed once its last name and its last open descriptor are gone, and on a volume that discards
// freed blocks online that freeing waits for the disk, file after file. The remover holds a
// descriptor to each file it unlinks and hands it over here, so that the waits for the disk fall
// on these threads, several at once, while the remover goes on with its next items. The
// destructor returns once every descriptor handed over is closed, so the blocks are free when
// the removal says it is done.
class UnlinkedFileReleaser final
{
public:
    UnlinkedFileReleaser();
    ~UnlinkedFileReleaser();
    UnlinkedFileReleaser(const UnlinkedFileReleaser &) = delete;
    UnlinkedFileReleaser &operator=(const UnlinkedFileReleaser &) = delete;

    // Takes the descriptor over. Waits while maxWaiting descriptors are waiting already, so that
    // a removal never holds more than a few dozen files open.
    void release(int descriptor);

private:
    // A disk takes several discards at once: eight threads free a run of small files about
    // three times as fast as one.
    static constexpr int closingThreads = 8;
    static constexpr std::size_t maxWaiting = 64;

    void closeUntilFinished();

    std::mutex m_mutex;
    std::condition_variable m_descriptorWaiting;
    std::condition_variable m_roomMade;
    std::deque<int> m_waiting;
    bool m_finishing = false;
    std::vector<std::thread> m_threads;
};
