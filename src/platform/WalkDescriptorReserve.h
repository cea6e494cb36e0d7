#pragma once

#include <QtGlobal>

#include <atomic>

// How a scan shares out the process's descriptors. Of the soft limit, those open now and a spare
// for the rest of the process (its logging, settings, property lists, a library's database)
// are set aside; what is left goes to the threads the scan may start, each of which makes its
// event dispatcher's wake-up descriptor as it starts (and aborts when none is left) and holds
// up to two while it reads a folder or a file, and to the folders the walks keep open for
// their subfolders. With few descriptors a scan reads on fewer threads and keeps fewer folders
// open (their subfolders are then opened by path); with too few it does not run. Any thread.
class WalkDescriptorReserve final
{
public:
    // Shares out the descriptors from the limit and those open now; called when a scan starts,
    // after the limit was raised. False when there are too few for a scan to run at all.
    static bool update();
    // How many threads may read folders or files at once on the high-priority global queue
    // (a pool starts a thread only for a task that finds none idle, so the tasks sent there at
    // once are kept to this), and on a scan's own pool of disk readers.
    static int readingThreads() { return s_readingThreads.load(); }
    static int diskReaders() { return s_diskReaders.load(); }
    // Takes one descriptor of the folders' share, to keep a folder open; false when the walks
    // hold all of it.
    static bool take();
    static void giveBack();
    // An open failed for lack of descriptors all the same: what it was to read went unread.
    static void noteShortage() { s_shortages.fetch_add(1); }
    // How many times that happened in this process: a scan compares the count at its end with
    // the one at its start.
    static quint64 shortages() { return s_shortages.load(); }

    WalkDescriptorReserve() = delete;

private:
    static std::atomic<int> s_allowance;
    static std::atomic<int> s_held;
    static std::atomic<int> s_readingThreads;
    static std::atomic<int> s_diskReaders;
    static std::atomic<quint64> s_shortages;
};
