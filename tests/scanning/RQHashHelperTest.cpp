/*
 * Checks the SHA-1 helpers in four ways: digests of strings and byte arrays against known values,
 * and file digests against the digest of the same bytes held in memory, over several sizes and
 * chunk lengths. It also checks that anything but a readable regular file is refused, and how a
 * byte range whose pages were evicted from memory is hashed. Inputs are built in a TemporaryFolder
 * and compared as hex strings. The range test also needs evictFromMemory and the identity
 * DirectoryWalker reads, so the file must be written before its entry is read.
 */
#include "support/TemporaryFolder.h"

#include "support/PageCache.h"

#include "platform/DirectoryWalker.h"
#include "scanning/RQHashHelper.h"
#include "scanning/Sha1Hasher.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(RQHashHelperTest, StringAndDataDigestsMatchTheStandardVectors)
{
    // Both entry points are compared in lowercase hex, and "abc" must give the same digest
    // whichever of them takes it.
    EXPECT_EQ(RQHashHelper::sha1ForString(u"abc"_s), u"a9993e364706816aba3e25717850c26c9cd0d89d"_s);
    EXPECT_EQ(RQHashHelper::sha1ForString(QString()), u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s);
    EXPECT_EQ(RQHashHelper::sha1ForData("abc"_ba), u"a9993e364706816aba3e25717850c26c9cd0d89d"_s);
    // Strings are digested as UTF-8.
    EXPECT_EQ(RQHashHelper::sha1ForString(u"é"_s), RQHashHelper::sha1ForData("\xc3\xa9"_ba));
}

TEST(RQHashHelperTest, FileDigestEqualsTheDigestOfItsBytesForEveryChunkBoundary)
{
    TemporaryFolder folder;
    // Sizes sit at and around 4096, so reads that end one byte before, exactly on and one byte
    // after a block boundary are covered, along with empty and multi-block files.
    for (qsizetype size : {0, 1, 4095, 4096, 4097, 3 * 4096, 100000}) {
        QByteArray content(size, '\0');
        // Neighbouring bytes differ by 31, so a byte dropped or read twice changes the digest; for
        // example, index 1 holds 38.
        for (qsizetype index = 0; index < size; ++index)
            content[index] = static_cast<char>(index * 31 + 7);
        const QString path = folder.writeFile(u"file-%1"_s.arg(size), content);
        const QString expected = RQHashHelper::sha1ForData(content);
        EXPECT_EQ(RQHashHelper::sha1ForFileWithPath(path), expected) << size;
        // Chunk lengths 0, 1, 7 and 65536 must all give the same digest; the result is
        // dereferenced directly, so each call is expected to return a value for these readable
        // files.
        for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(65536)})
            EXPECT_EQ(sha1DigestForFileAtPath(path, chunk)->toHex(), expected) << size << " " << chunk;
    }
}

TEST(RQHashHelperTest, WhatIsNotAReadableRegularFileHasNoDigest)
{
    TemporaryFolder folder;
    const QString target = folder.writeFile(u"target"_s, "content"_ba);
    const QString link = folder.makeSymlink(u"link"_s, target);
    const QString fifo = folder.filePath(u"fifo"_s);
    // The FIFO has no writer, so a blocking open for reading would wait for one; the helper must
    // return null instead of hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(folder.filePath(u"missing"_s)).isNull());
    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(folder.path()).isNull()) << "a folder";
    // The link points at a readable file, so only the refusal to follow links makes this null.
    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(link).isNull()) << "links are never followed";
    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(fifo).isNull()) << "must not block on a FIFO";
    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(u"/dev/zero"_s).isNull()) << "a device";
}

TEST(RQHashHelperTest, UnreadableFileHasNoDigest)
{
    // Root passes permission checks, so the chmod to 0 below would not make the file unreadable
    // and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their permissions";
    TemporaryFolder folder;
    const QString path = folder.writeFile(u"secret"_s, "content"_ba);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_TRUE(RQHashHelper::sha1ForFileWithPath(path).isNull());
}

// A range whose bytes are not in memory is read from the disk whole, whatever part of it is in
// memory, and says whether its first bytes had to come from there.
TEST(RQHashHelperTest, ARangeFromTheDiskHasTheDigestOfItsBytesAndSaysWhetherItCameFromThere)
{
    TemporaryFolder folder;
    constexpr qint64 chunk = 64 * 1024;
    // Five whole chunks plus 123 bytes, 327803 in all, so the last chunk is short.
    constexpr qint64 size = 5 * chunk + 123;
    QByteArray content(size, '\0');
    for (qsizetype index = 0; index < size; ++index)
        content[index] = static_cast<char>(index * 131 + index / 4096);
    struct Case
    {
        const char *name;
        qint64 evictedFrom; // to the end; -1: nothing
        qint64 from;
        qint64 to;
        // Whether the read is expected to report that its first bytes came from disk.
        bool fromDisk;
    };
    // In the fourth case only the first 8192 bytes stay cached, less than a chunk, and the read
    // still reports memory; in the last case eviction starts at 2 * chunk, after the range's start
    // at chunk, so the range's first bytes are cached.
    const Case cases[] = {
        {"in memory", -1, 0, size, false},
        {"on disk", 0, 0, size, true},
        {"the first block, on disk", 0, 0, chunk, true},
        {"in memory for less than a chunk, then on disk", 8192, 0, size, false},
        {"in memory up to the second range, which is on disk", chunk, chunk, size, true},
        {"on disk from within the second range", 2 * chunk, chunk, size, false},
    };
    const QString path = folder.writeFile(u"file"_s, content);
    DirectoryEntry walked;
    // The identity below is built from the walked entry, so the file must exist already; its size
    // is the one written.
    ASSERT_TRUE(DirectoryWalker::readEntry(path, walked));
    const RQFileIdentity identity {walked.device, walked.inode, size, walked.modificationTimeNs,
                                   RQFileIdentity::Kind::RegularFile};
    // The kernel starts reading an evicted range when it is asked for it, and on a fast disk that
    // read may end before the answer is made: a range on disk is tried a few times.
    constexpr int triesOnDisk = 5;
    for (const Case &read : cases) {
        SCOPED_TRACE(read.name);
        // Starts opposite to the expected answer, so the retry loop runs at least once.
        bool fromDisk = !read.fromDisk;
        // Only on-disk cases get retries; the loop stops as soon as the reported source matches,
        // otherwise after five tries, leaving the last answer for the check below.
        for (int tries = read.fromDisk ? triesOnDisk : 1; tries > 0 && fromDisk != read.fromDisk; --tries) {
            // Reading the whole file first brings it all into memory, so each try starts from the
            // same cached state before the chosen part is evicted.
            ASSERT_EQ(sha1DigestForFileAtPath(path, 0)->toHex(), RQHashHelper::sha1ForData(content))
                << "all in memory";
            // A file system that cannot evict would make every on-disk case fail, so the whole
            // test is skipped instead.
            if (read.evictedFrom >= 0 && !evictFromMemory(path, read.evictedFrom))
                GTEST_SKIP() << "this file system keeps files in memory";
            Sha1Hasher hasher;
            std::optional<FileVersion> version;
            // The half-open range [from, to) is fed to the hasher; only the outcome, the digest
            // and fromDisk are checked here.
            EXPECT_EQ(hashFileRange(path, chunk, identity, size, read.from, read.to, hasher, version, {}, &fromDisk),
                      FileRangeRead::Read);
            // content.mid takes the same range; for example, from 65536 to 327803 it covers 262267
            // bytes.
            EXPECT_EQ(hasher.finish().toHex(),
                      RQHashHelper::sha1ForData(content.mid(read.from, read.to - read.from)));
        }
        EXPECT_EQ(fromDisk, read.fromDisk);
    }
}
