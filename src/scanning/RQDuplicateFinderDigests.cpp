#include "scanning/RQDuplicateFinderDigests.h"

#include "platform/DispatchQueue.h"
#include "platform/SystemLog.h"
#include "scanning/RQFile.h"
#include "scanning/RQHashHelper.h"
#include "scanning/Sha1Hasher.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t blockSize = 4096;
constexpr std::size_t blockCount = 65536;
constexpr quint64 closedBit = quint64(1) << 63;
// Where finish() moves the next file to take, so that the digest threads take no further one.
constexpr quint64 takenByFinish = quint64(1) << 62;

// Why the read just made found the file unreadable, from its errno.
QString unreadableReason()
{
    const int error = errno;
    return error == 0 ? u"no longer a regular file"_s : QString::fromLocal8Bit(std::strerror(error));
}

const Sha1Digest &emptyDigest()
{
    static const Sha1Digest digest = Sha1Hasher::digest(nullptr, 0);
    return digest;
}

} // namespace

// A file of which only the first block was read: its digest so far, and the digest of that block.
struct RQDuplicateFinderDigests::PartlyRead
{
    RQFile *file = nullptr;
    Sha1Digest firstBlockDigest;
    std::unique_ptr<Sha1Hasher> hasher;
    // The file the first block was read from: the rest must come from the same version of it.
    std::optional<FileVersion> version;
    // The next one in the list the digest threads push to.
    PartlyRead *next = nullptr;
};

// What the digest threads share with the scan's thread. Workers hold it by a shared pointer,
// so one that starts late, after the stream has closed, touches nothing else.
struct RQDuplicateFinderDigests::Shared : std::enable_shared_from_this<Shared>
{
    Shared(std::size_t chunk, std::size_t firstBlock, const std::atomic<bool> *stopped, QThreadPool &readers)
        : chunkSize(chunk), firstBlockSize(firstBlock), scanStopped(stopped), diskReaders(&readers)
    {
    }
    ~Shared()
    {
        for (PartlyRead *file = partlyRead.load(); file;)
            delete std::exchange(file, file->next);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    bool isCancelled() const
    {
        return cancelled.load(std::memory_order_acquire) || (scanStopped && scanStopped->load(std::memory_order_acquire));
    }

    enum class Until { StreamEnds, ReadFromMemory };

    // Claims files one by one, waiting for them to be published, until the stream is closed
    // and no file is left, or, for a disk reader, until a file came from memory.
    void work(Until until = Until::StreamEnds)
    {
        for (;;) {
            const quint64 index = next.fetch_add(1);
            quint64 state = published.load(std::memory_order_acquire);
            while (index >= (state & ~closedBit)) {
                if (state & closedBit)
                    return;
                published.wait(state, std::memory_order_acquire);
                state = published.load(std::memory_order_acquire);
            }
            RQFile &file = *blocks[index / blockSize][index % blockSize];
            bool fromDisk = false;
            if (isCancelled() || !keepStarted(digestOrStart(file, &fromDisk)))
                countDigested(1);
            // Before the count below, so that the readers are never started once finish() or
            // the destructor has stopped waiting.
            if (fromDisk)
                startDiskReaders();
            // Counted only after the report and the hand-over of a partly read file, so
            // finish() returns when no report runs and finds every such file.
            completed.fetch_add(1);
            completed.notify_all();
            if (until == Until::ReadFromMemory && !fromDisk)
                return;
        }
    }

    // Hands a partly read file over for finish(); returns whether there was one.
    bool keepStarted(std::unique_ptr<PartlyRead> started)
    {
        if (!started)
            return false;
        PartlyRead *file = started.release();
        file->next = partlyRead.load();
        while (!partlyRead.compare_exchange_weak(file->next, file)) {
        }
        return true;
    }

    // Once, when a file came from the disk: the rest of the disk readers join the first.
    void startDiskReaders()
    {
        if (diskReadersStarted.exchange(true))
            return;
        for (int reader = 1; reader < diskReaders->maxThreadCount(); ++reader)
            startDiskReader();
    }

    void startDiskReader()
    {
        diskReaders->start([shared = shared_from_this()] { shared->work(Until::ReadFromMemory); });
    }

    void countDigested(qsizetype count)
    {
        const qsizetype done = digested.fetch_add(count) + count;
        // Sequentially consistent, like the store in finish(): with acquire and release
        // alone, this thread could miss the report while finish() misses this count, and
        // the last file of a scan would never be reported.
        if (const auto *report = onFileDigested.load())
            (*report)(reportOffset + done);
    }

    // Digests a file no larger than the first block, or reads the first block of a larger one
    // and returns it, to be read on later. Null when the file's digest is settled; fromDisk,
    // when given, tells whether the file's bytes were not in memory.
    std::unique_ptr<PartlyRead> digestOrStart(RQFile &file, bool *fromDisk) const
    {
        const auto size = static_cast<qint64>(file.fileSize());
        const bool whole = isReadWhole(file);
        auto hasher = std::make_unique<Sha1Hasher>();
        std::optional<FileVersion> version;
        if (!read(file, 0, whole ? size : static_cast<qint64>(firstBlockSize), *hasher, version, fromDisk))
            return nullptr;
        if (whole) {
            file.setContentDigest(hasher->finish());
            return nullptr;
        }
        return std::unique_ptr<PartlyRead>(new PartlyRead {&file, hasher->digestSoFar(), std::move(hasher), version});
    }

    bool isReadWhole(const RQFile &file) const
    {
        return firstBlockSize == 0 || file.fileSize() <= static_cast<double>(firstBlockSize);
    }

    // Reads a file of which the first block was read on to its end.
    void digestRest(PartlyRead &started) const
    {
        const auto size = static_cast<qint64>(started.file->fileSize());
        if (read(*started.file, static_cast<qint64>(firstBlockSize), size, *started.hasher, started.version))
            started.file->setContentDigest(started.hasher->finish());
    }

    // Only the bytes the walk measured are compared: a file whose size has changed since then
    // gets no digest, as its walked size would no longer be its size; nor does one that is no
    // longer the file the walk saw, or the version an earlier range was read from.
    bool read(RQFile &file, qint64 from, qint64 to, Sha1Hasher &hasher, std::optional<FileVersion> &version,
              bool *fromDisk = nullptr) const
    {
        const auto size = static_cast<qint64>(file.fileSize());
        const FileRangeRead result = hashFileRange(file.path(), chunkSize, file.identity(), size, from, to, hasher,
                                                   version, [this] { return isCancelled(); }, fromDisk);
        if (result == FileRangeRead::Unreadable)
            SystemLog::debug(u"Cannot read %1: %2; it is left out"_s.arg(file.path(), unreadableReason()));
        if (result == FileRangeRead::SizeChanged)
            SystemLog::debug(u"The size of %1 changed during the scan; it is left out"_s.arg(file.path()));
        if (result != FileRangeRead::Read)
            file.setContentDigest(std::nullopt);
        return result == FileRangeRead::Read;
    }

    void waitForAll(quint64 total)
    {
        for (quint64 done = completed.load(); done < total; done = completed.load())
            completed.wait(done);
    }

    const std::size_t chunkSize;
    const std::size_t firstBlockSize;
    const std::atomic<bool> *const scanStopped;
    // Each written by the scan's thread before the count that covers it is published.
    std::array<std::unique_ptr<RQFile *[]>, blockCount> blocks;
    // Files published, with the closed mark once no more will come.
    std::atomic<quint64> published = 0;
    std::atomic<quint64> next = 0;
    std::atomic<qsizetype> digested = 0;
    std::atomic<quint64> completed = 0;
    std::atomic<bool> cancelled = false;
    // The readers of the files that come from the disk, which do not live longer than the
    // digests: they are started only while a file is being read, before it is counted.
    QThreadPool *const diskReaders;
    std::atomic<bool> diskReadersStarted = false;
    std::atomic<const std::function<void(qsizetype)> *> onFileDigested = nullptr;
    // Files read to their first block only, pushed by the digest threads without a lock.
    std::atomic<PartlyRead *> partlyRead = nullptr;
    // Files given their digest without the threads (empty ones), set before reports begin.
    qsizetype reportOffset = 0;
};

// The files finish() reads once the walk is over, planned as the header comment tells: the
// planned files are taken one by one, after any file posted to read on.
struct RQDuplicateFinderDigests::Finishing : std::enable_shared_from_this<Finishing>
{
    // The files of one size larger than the first block.
    struct SizeGroup
    {
        std::mutex lock;
        std::vector<std::unique_ptr<PartlyRead>> started;
        // Its files whose first block is not read yet.
        qsizetype unstarted = 0;
    };
    // A planned file, with its size's group when only its first block is read at first.
    struct Task
    {
        RQFile *file = nullptr;
        SizeGroup *group = nullptr;
    };

    explicit Finishing(std::shared_ptr<Shared> digests) : shared(std::move(digests)) {}

    // Plans the files the digest threads did not take, [from, total) of the hand-over, with
    // those they read the first block of.
    void plan(quint64 from, quint64 total, PartlyRead *startedByReaders)
    {
        for (PartlyRead *file = startedByReaders; file;) {
            PartlyRead *next = std::exchange(file->next, nullptr);
            groups[file->file->fileSize()].started.emplace_back(file);
            file = next;
        }
        std::vector<Task> readWhole;
        for (quint64 index = from; index < total; ++index) {
            RQFile *file = shared->blocks[index / blockSize][index % blockSize];
            if (shared->isReadWhole(*file)) {
                readWhole.push_back({file, nullptr});
                continue;
            }
            SizeGroup &group = groups[file->fileSize()];
            ++group.unstarted;
            tasks.push_back({file, &group});
        }
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const Task &a, const Task &b) { return a.file->fileSize() > b.file->fileSize(); });
        tasks.insert(tasks.end(), readWhole.begin(), readWhole.end());
        left = static_cast<qsizetype>(tasks.size());
        groupsUnsettled = static_cast<qsizetype>(groups.size());
        for (auto &[size, group] : groups) {
            if (group.unstarted == 0)
                settle(group);
        }
    }

    // Reads until nothing is left, waiting while a group may still post files to read on; a
    // disk reader only reads planned files, until one came from memory.
    void work(Shared::Until until = Shared::Until::StreamEnds)
    {
        const bool readsOn = until == Shared::Until::StreamEnds;
        for (;;) {
            if (PartlyRead *file = readsOn ? takeReadOn() : nullptr) {
                if (!shared->isCancelled())
                    shared->digestRest(*file);
                done(1);
                continue;
            }
            const std::size_t index = nextTask.fetch_add(1);
            if (index < tasks.size()) {
                if (!start(tasks[index]) && !readsOn)
                    return;
                continue;
            }
            if (!readsOn || !waitForReadOn())
                return;
        }
    }

    // Reads a planned file whole, or its first block; returns whether its bytes were not in
    // memory.
    bool start(const Task &task)
    {
        bool fromDisk = false;
        std::unique_ptr<PartlyRead> started;
        if (!shared->isCancelled())
            started = shared->digestOrStart(*task.file, &fromDisk);
        // Before the count below, so that the readers are never started once finish() has
        // stopped waiting.
        if (fromDisk)
            startDiskReaders();
        if (!task.group) {
            done(1);
            return fromDisk;
        }
        SizeGroup &group = *task.group;
        const bool readOnLater = started != nullptr;
        bool last = false;
        {
            const std::lock_guard hold(group.lock);
            if (started)
                group.started.push_back(std::move(started));
            last = --group.unstarted == 0;
        }
        if (last)
            settle(group);
        done(readOnLater ? 0 : 1);
        return fromDisk;
    }

    // Once, when a planned file came from the disk: more threads read the planned files.
    void startDiskReaders()
    {
        if (diskReadersStarted.exchange(true))
            return;
        QThreadPool &readers = *shared->diskReaders;
        for (int reader = 0; reader < readers.maxThreadCount(); ++reader)
            readers.start([finishing = shared_from_this()] { finishing->work(Shared::Until::ReadFromMemory); });
    }

    // Every file of the group has its first block read: runs of equal first blocks are read
    // on; a file alone in its run is settled as is.
    void settle(SizeGroup &group)
    {
        auto &started = group.started;
        const auto key = [](const std::unique_ptr<PartlyRead> &file) { return file->firstBlockDigest.bytes(); };
        std::sort(started.begin(), started.end(), [&key](const auto &a, const auto &b) { return key(a) < key(b); });
        std::vector<PartlyRead *> toReadOn;
        qsizetype settled = 0;
        for (auto first = started.begin(); first != started.end();) {
            const auto last = std::find_if(first, started.end(), [&](const auto &file) { return key(file) != key(*first); });
            if (last - first == 1)
                ++settled;
            for (auto file = first; last - first > 1 && file != last; ++file)
                toReadOn.push_back(file->get());
            first = last;
        }
        // Reported even when none is settled: the first blocks are read before any file of the
        // group is read on.
        shared->countDigested(settled);
        {
            const std::lock_guard hold(readOnLock);
            left += static_cast<qsizetype>(toReadOn.size());
            readOn.insert(readOn.end(), toReadOn.begin(), toReadOn.end());
            --groupsUnsettled;
        }
        readOnPosted.notify_all();
    }

    PartlyRead *takeReadOn()
    {
        const std::lock_guard hold(readOnLock);
        return nextReadOn < readOn.size() ? readOn[nextReadOn++] : nullptr;
    }

    // Waits while a group may still post files to read on; returns whether one was posted.
    bool waitForReadOn()
    {
        std::unique_lock hold(readOnLock);
        readOnPosted.wait(hold, [this] { return nextReadOn < readOn.size() || groupsUnsettled == 0; });
        return nextReadOn < readOn.size();
    }

    void done(qsizetype settled)
    {
        if (settled > 0)
            shared->countDigested(settled);
        if (left.fetch_sub(1) == 1)
            left.notify_all();
    }

    void waitUntilDone()
    {
        for (qsizetype remaining = left.load(); remaining > 0; remaining = left.load())
            left.wait(remaining);
    }

    const std::shared_ptr<Shared> shared;
    std::unordered_map<double, SizeGroup> groups;
    std::vector<Task> tasks;
    std::atomic<std::size_t> nextTask = 0;
    // The files posted to read on, the next one to take, and the groups that may post more.
    std::mutex readOnLock;
    std::condition_variable readOnPosted;
    std::vector<PartlyRead *> readOn;
    std::size_t nextReadOn = 0;
    qsizetype groupsUnsettled = 0;
    // Planned files and files posted to read on that are not done yet.
    std::atomic<qsizetype> left = 0;
    std::atomic<bool> diskReadersStarted = false;
};

RQDuplicateFinderDigests::RQDuplicateFinderDigests(std::size_t chunkSize, std::size_t firstBlockSize,
                                                   const std::atomic<bool> *stopped)
    : m_shared(std::make_shared<Shared>(chunkSize, firstBlockSize, stopped, m_diskReaders))
{
    // Reading from the disk, a thread mostly waits: twice as many keep more reads in flight.
    m_diskReaders.setMaxThreadCount(2 * QThread::idealThreadCount());
}

RQDuplicateFinderDigests::~RQDuplicateFinderDigests()
{
    if (m_finished)
        return;
    // An abandoned scan: what is not yet read stays unread, but nothing is left running.
    Shared &shared = *m_shared;
    shared.cancelled.store(true);
    const quint64 total = shared.published.fetch_or(closedBit) & ~closedBit;
    shared.published.notify_all();
    // The other threads may never start (the pool can be busy, or as narrow as this one
    // thread), so this one clears what is left itself.
    shared.work();
    shared.waitForAll(total);
}

qsizetype RQDuplicateFinderDigests::filesToDigest() const
{
    return m_emptyFiles + static_cast<qsizetype>(m_shared->published.load() & ~closedBit);
}

void RQDuplicateFinderDigests::addFile(RQFile &file)
{
    ++m_filesAdded;
    if (file.fileSize() == 0) {
        // Known without reading, so never handed over.
        file.setContentDigest(emptyDigest());
        ++m_emptyFiles;
        return;
    }
    const auto [found, isFirst] = m_firstOfSize.try_emplace(file.fileSize(), &file);
    if (isFirst)
        return;
    if (found->second) {
        publish(found->second);
        found->second = nullptr;
    }
    publish(&file);
}

void RQDuplicateFinderDigests::publish(RQFile *file)
{
    Shared &shared = *m_shared;
    const quint64 index = shared.published.load(std::memory_order_relaxed);
    if (index / blockSize >= blockCount)
        return; // beyond a quarter of a billion files: left without a digest
    auto &block = shared.blocks[index / blockSize];
    if (!block)
        block = std::make_unique<RQFile *[]>(blockSize);
    block[index % blockSize] = file;
    shared.published.store(index + 1, std::memory_order_release);
    shared.published.notify_one();
    // The first reader learns from the first file whether the files come from the disk; if
    // they do, it reads on with the others while the walk still holds the pool's threads.
    if (index == 0)
        shared.startDiskReader();
}

void RQDuplicateFinderDigests::finish(const std::function<void(qsizetype digested)> &onFileDigested)
{
    m_finished = true;
    m_firstOfSize = {};
    Shared &shared = *m_shared;
    const std::function<void(qsizetype)> report = onFileDigested ? onFileDigested : [](qsizetype) {};
    shared.reportOffset = m_emptyFiles;
    shared.onFileDigested.store(&report);
    report(m_emptyFiles + shared.digested.load());
    const quint64 total = shared.published.fetch_or(closedBit) & ~closedBit;
    // The digest threads take no further file; those they took are done first.
    const quint64 taken = std::min(shared.next.exchange(takenByFinish), total);
    shared.published.notify_all();
    shared.waitForAll(taken);
    const auto finishing = std::make_shared<Finishing>(m_shared);
    finishing->plan(taken, total, shared.partlyRead.exchange(nullptr));
    // Every file handed over is planned, so the hand-over is read no more.
    shared.blocks = {};
    const int helpers = std::max(1, QThread::idealThreadCount() - 1);
    for (int helper = 0; helper < helpers; ++helper)
        DispatchQueue::global(DispatchPriority::High).async([finishing] { finishing->work(); });
    finishing->work();
    finishing->waitUntilDone();
    shared.onFileDigested.store(nullptr, std::memory_order_release);
}
