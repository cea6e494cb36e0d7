#include "platform/FolderReadingQueue.h"

#include "platform/DispatchQueue.h"
#include "platform/FolderReading.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

// What the reading ahead holds is counted in entries, each folder counting one more than it
// holds: its share of the memory and of the walk's time. Enough to keep every helper busy while
// the walk takes the entries of the folders read, whether they hold a few entries or many; few
// enough that no more than about sixty folders of a hundred entries lie read ahead.
constexpr qsizetype maximumEntriesAhead = 6144;
// Helpers held back by the bound go on once the walk has taken half of the entries ahead, not
// at every folder it takes: waking them costs the walk's thread.
constexpr qsizetype entriesAheadToResume = maximumEntriesAhead / 2;

qsizetype entriesCounted(const FolderReading &folder)
{
    return static_cast<qsizetype>(folder.entryCount()) + 1;
}

} // namespace

// What the helpers share with the walk; they hold it, so one that starts late touches nothing
// of a walk that is over.
struct FolderReadingQueue::Shared
{
    void help()
    {
        std::unique_lock lock(mutex);
        if (stopped)
            return;
        ++helping;
        for (;;) {
            changed.wait(lock, [this] { return stopped || (!heldBack && canHandOut()); });
            if (stopped)
                break;
            const std::shared_ptr<FolderReading> folder = takeSecond();
            if (!folder->claim())
                continue;
            wakeOneIfMoreToHandOut();
            lock.unlock();
            folder->read();
            lock.lock();
            add(*folder);
            folder->publish();
        }
        --helping;
        changed.notify_all();
    }

    // Under the lock. The folder the walk meets first is left to the walk: handed to a helper,
    // the walk would mostly wait for it, and along a branch of one folder a level it would wait
    // at every level, for far longer than the read takes. So only a second folder is handed out.
    bool canHandOut()
    {
        dropTakenFromTop();
        return waiting.size() > 1;
    }

    // Under the lock, with canHandOut() true.
    std::shared_ptr<FolderReading> takeSecond()
    {
        std::pop_heap(waiting.begin(), waiting.end(), comesLater);
        Waiting first = std::move(waiting.back());
        waiting.pop_back();
        std::pop_heap(waiting.begin(), waiting.end(), comesLater);
        std::shared_ptr<FolderReading> second = std::move(waiting.back().folder);
        waiting.back() = std::move(first);
        std::push_heap(waiting.begin(), waiting.end(), comesLater);
        return second;
    }

    // Under the lock: the folders on top that the walk claimed or left are nobody's to read.
    void dropTakenFromTop()
    {
        while (!waiting.empty() && !waiting.front().folder->isWaiting()) {
            std::pop_heap(waiting.begin(), waiting.end(), comesLater);
            waiting.pop_back();
        }
    }

    // Under the lock. Helpers wake one another, each the next as it takes a folder while there
    // are more, so that the walk's thread, which adds folders and makes room, wakes only one:
    // on a virtual machine a wake costs several microseconds, and waking them all at once
    // would have them fight for the lock.
    void wakeOneIfMoreToHandOut()
    {
        if (!heldBack && canHandOut())
            changed.notify_one();
    }

    // Under the lock.
    void add(const FolderReading &folder)
    {
        const qsizetype entries = entriesCounted(folder);
        if (entriesAhead.fetch_add(entries) + entries >= maximumEntriesAhead)
            heldBack = true;
        dropTakenFromTop();
        for (const auto &subfolder : folder.subfolders()) {
            waiting.push_back({subfolder->position(), subfolder});
            std::push_heap(waiting.begin(), waiting.end(), comesLater);
        }
        if (!folder.subfolders().empty())
            wakeOneIfMoreToHandOut();
    }

    struct Waiting
    {
        std::vector<std::uint32_t> position;
        std::shared_ptr<FolderReading> folder;
    };

    // The heap's order: the folder the walk meets first on top.
    static bool comesLater(const Waiting &left, const Waiting &right) { return left.position > right.position; }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Waiting> waiting;
    int helpers = 0;
    // The entries of the folders read and not yet taken by the walk; lowered without the lock.
    std::atomic<qsizetype> entriesAhead = 0;
    // Set when entriesAhead reaches the bound, cleared when it is down to entriesAheadToResume.
    bool heldBack = false;
    int helping = 0;
    bool stopped = false;
};

FolderReadingQueue::FolderReadingQueue(int helpers) : m_shared(std::make_shared<Shared>())
{
    m_shared->helpers = helpers;
    for (int helper = 0; helper < helpers; ++helper)
        DispatchQueue::global(DispatchPriority::High).async([shared = m_shared] { shared->help(); });
}

FolderReadingQueue::~FolderReadingQueue()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->stopped = true;
    m_shared->waiting.clear();
    m_shared->changed.notify_all();
    m_shared->changed.wait(lock, [this] { return m_shared->helping == 0; });
}

void FolderReadingQueue::readClaimed(FolderReading &folder)
{
    folder.read();
    if (m_shared->helpers > 0) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->add(folder);
    }
    folder.publish();
}

void FolderReadingQueue::folderTaken(const FolderReading &folder)
{
    if (m_shared->helpers == 0)
        return;
    // Only helpers held back by the bound wait for this. Only the walk lowers the count, so
    // this sees every passing of the level to resume at; the lock orders it after the add that
    // reached the bound, and makes sure that no helper is between its test and its wait.
    const qsizetype entries = entriesCounted(folder);
    const qsizetype before = m_shared->entriesAhead.fetch_sub(entries);
    if (before > entriesAheadToResume && before - entries <= entriesAheadToResume) {
        const std::lock_guard lock(m_shared->mutex);
        if (std::exchange(m_shared->heldBack, false))
            m_shared->wakeOneIfMoreToHandOut();
    }
}
