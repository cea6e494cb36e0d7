#include "platform/WalkDescriptorReserve.h"

#include "platform/SystemLog.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <optional>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

int openDescriptors()
{
    return static_cast<int>(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Descriptors the rest of the process may open while a scan runs.
constexpr int spare = 8;
// A thread's wake-up descriptor, and a folder or a file it reads with the one it may open
// to reach a path longer than the system takes at once.
constexpr int perThread = 3;
// Folders kept open with every thread at work: more spares reopening folders by path.
constexpr int keptFoldersWithAllThreads = 64;

int defaultReadingThreads()
{
    return QThread::idealThreadCount();
}

// Reading from the disk, a thread mostly waits: twice as many keep more reads in flight.
int defaultDiskReaders()
{
    return 2 * QThread::idealThreadCount();
}

struct Share
{
    int readers;
    int diskReaders;
    int keptFolders;
};

// What a scan may use of the free descriptors; none when they are too few for it to run.
std::optional<Share> shareOut(int free)
{
    const int readers = defaultReadingThreads();
    const int diskReaders = defaultDiskReaders();
    const int allThreads = perThread * (readers + diskReaders);
    if (free >= allThreads + keptFoldersWithAllThreads)
        return Share {readers, diskReaders, free - allThreads};
    // A quarter for folders kept open and the rest for threads, at least one of each kind; the
    // folders get none when the threads need it all.
    int keptFolders = free / 4;
    if ((free - keptFolders) / perThread < 2)
        keptFolders = 0;
    const int threads = (free - keptFolders) / perThread;
    if (threads < 2)
        return std::nullopt;
    const int fewerReaders = std::clamp(threads / 2, 1, readers);
    const int fewerDiskReaders = std::clamp(threads - fewerReaders, 1, diskReaders);
    return Share {fewerReaders, fewerDiskReaders, free - perThread * (fewerReaders + fewerDiskReaders)};
}

} // namespace

std::atomic<int> WalkDescriptorReserve::s_allowance = 1 << 30;
std::atomic<int> WalkDescriptorReserve::s_held = 0;
std::atomic<int> WalkDescriptorReserve::s_readingThreads = defaultReadingThreads();
std::atomic<int> WalkDescriptorReserve::s_diskReaders = defaultDiskReaders();
std::atomic<quint64> WalkDescriptorReserve::s_shortages = 0;

bool WalkDescriptorReserve::update()
{
    rlimit limit {};
    Share share {defaultReadingThreads(), defaultDiskReaders(), 1 << 30};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long soft = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
        const int open = openDescriptors() - s_held.load();
        const std::optional<Share> limited = shareOut(static_cast<int>(std::max(0L, soft - open - spare)));
        if (!limited) {
            const int needed = open + spare + 2 * perThread;
            SystemLog::write(u"Cannot scan: the process may have only %1 files open at once "
                             "(ulimit -n), and a scan needs at least %2"_s.arg(soft).arg(needed));
            return false;
        }
        share = *limited;
    }
    s_readingThreads.store(share.readers);
    s_diskReaders.store(share.diskReaders);
    s_allowance.store(share.keptFolders);
    return true;
}

bool WalkDescriptorReserve::take()
{
    if (s_held.fetch_add(1) < s_allowance.load())
        return true;
    s_held.fetch_sub(1);
    return false;
}

void WalkDescriptorReserve::giveBack()
{
    s_held.fetch_sub(1);
}
