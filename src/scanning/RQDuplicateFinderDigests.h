#pragma once

#include "scanning/Sha1Digest.h"

#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

class RQFile;

// Stage 1 of a scan, fed by the walk: a file is handed over to be digested as soon as a second
// file of its size is met (the first one with it), so only files whose size another file shares
// are read. A file larger than the first block is read only that far at first; once the walk is
// over, the files whose first blocks are equal to another's of their size have their last block
// of the same size read (what is left past the first block when that is less), and only those
// whose last blocks are equal too are read on between them, their digest going on from the
// first block and ending with the last one, held since it was read (a few runs of equal first
// blocks at a time, so that few are held at once); the others keep no digest, as a file of a
// size met once: a file that matches no other by its ends matches none whole. No byte of a file
// is read twice, but in a run of equal first blocks too long for its last blocks to be held.
// The first block size 0 reads every file whole at once. The reading begins in finish(),
// on the other threads of the high-priority global queue and the calling one: during the walk
// those threads read folders. A reader of the digests' own takes the first file as soon as it
// is handed over; while the files come from the disk, not from memory, it and more of them
// (twice as many as the processors in all) read on, during the walk too, since such reads wait
// on the disk, not on the processors. Each stops at the first file that came from memory.
// A file that is no longer a regular file at its path (gone, replaced by a link, a FIFO or a
// folder), whose size is no longer the one it was given (with a log line), or that cannot be
// read keeps no digest; one that the walk found empty gets the digest of empty content unread.
// The hand-over takes no lock: files are published through one atomic word, and each is
// digested by one thread.
//
// addFile() and finish() are called on the scan's thread; the files must outlive finish().
class RQUnreadableItems;

class RQDuplicateFinderDigests final
{
public:
    // stopped, when given, is the scan's cancel flag: once set, no further file or chunk is
    // read, and the files left keep no digest. unreadable, when given, has every file that
    // could not be read noted in it. Both must outlive finish() or the destructor.
    RQDuplicateFinderDigests(std::size_t chunkSize, std::size_t firstBlockSize,
                             const std::atomic<bool> *stopped = nullptr, RQUnreadableItems *unreadable = nullptr);
    // Finishes the digests if finish() was not called.
    ~RQDuplicateFinderDigests();
    RQDuplicateFinderDigests(const RQDuplicateFinderDigests &) = delete;
    RQDuplicateFinderDigests &operator=(const RQDuplicateFinderDigests &) = delete;

    // The last blocks held at once, to end the digests of the files read on to them (8 MiB with
    // blocks of 64 KiB); the files of a longer run of equal first blocks beyond this many have
    // their last blocks read again.
    static constexpr qsizetype heldLastBlocks = 128;

    // A regular file of the scan, its size set.
    void addFile(RQFile &file);
    qsizetype filesAdded() const { return m_filesAdded; }
    // The files that get a digest: those whose size another file shares, and empty ones.
    qsizetype filesToDigest() const;

    // Bytes read by each step: the first blocks (and the files no larger, read whole), the last
    // blocks, and the rest of the files equal at both ends.
    struct BytesRead
    {
        qint64 firstBlocks = 0;
        qint64 lastBlocks = 0;
        qint64 rest = 0;
    };
    // So far; all of them once finish() has returned.
    BytesRead bytesRead() const;

    // Returns once every file to digest has its digest. onFileDigested(count of files digested
    // so far) is called first on the calling thread with the count done during the walk, then
    // after each further file, on the thread that digested it. A file read only to its first
    // block counts once its digest is settled.
    void finish(const std::function<void(qsizetype digested)> &onFileDigested);

private:
    struct Shared;
    struct PartlyRead;

    // Reads on the files whose first blocks are equal to another's of their size.
    void finishPartlyRead();
    static std::tuple<double, const Sha1Digest::Bytes &> firstBlocksKey(const PartlyRead &file);
    // Takes the runs of equal first blocks of the largest files from files (sorted by that key).
    static std::vector<PartlyRead *> takeLargestRuns(std::vector<PartlyRead *> &files);
    // Reads the last blocks of the files of whole runs of equal first blocks, then on to them
    // those equal at both ends, the last blocks held in heldBlocks ending their digests.
    void finishRunsOfEqualFirstBlocks(std::vector<PartlyRead *> files, std::span<char> heldBlocks);
    // The files whose key (a value with <) another file's equals; the others are settled.
    template<typename Key>
    std::vector<PartlyRead *> keepRunsOfEqual(std::vector<PartlyRead *> files, Key key);
    // read(file) on each file, concurrently, the largest first; read tells whether the file is
    // settled.
    void readEach(std::vector<PartlyRead *> files, const std::function<bool(PartlyRead &file)> &read);
    void publish(RQFile *file);

    // Threads of the digests' own for files that come from the disk (see above).
    QThreadPool m_diskReaders;
    std::shared_ptr<Shared> m_shared;
    // The first file of each size, until a second one hands both over (then null).
    std::unordered_map<double, RQFile *> m_firstOfSize;
    qsizetype m_filesAdded = 0;
    qsizetype m_emptyFiles = 0;
    bool m_finished = false;
};
