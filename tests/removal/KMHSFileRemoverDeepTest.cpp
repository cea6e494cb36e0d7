// A folder far deeper than a stack or the descriptors allow a level each: two equal chains of
// nested folders, one listed with the other as its copy that stays, removed to the Trash and for
// good, with few descriptors to spare. The chains and their items are made by descriptors, as a
// scan makes items, since their paths are far longer than a path may be. They lie on a file
// system of their own in memory where this process may mount one: a disk that discards the
// blocks of every folder removed takes a minute for them.

#include "support/RemovalFixture.h"

#include "platform/FileDescriptor.h"
#include "removal/EntryIdentity.h"
#include "removal/FileDeleter.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int chainDepth = 50000;
// Items held apart while a chain's items go, so that no folder's destruction reaches far down.
constexpr int destructionStep = 500;
const QByteArray bottomContent = QByteArrayLiteral("at the bottom of the chain");

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// data/<top>/d/d/.../d/f on disk.
void makeChainOnDisk(int dataFd, const char *top)
{
    ASSERT_EQ(::mkdirat(dataFd, top, 0755), 0);
    int fd = ::openat(dataFd, top, folderFlags);
    for (int level = 0; level < chainDepth && fd >= 0; ++level) {
        ::mkdirat(fd, "d", 0755);
        const int next = ::openat(fd, "d", folderFlags);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    const FileDescriptor bottom(fd);
    const FileDescriptor file(::openat(bottom.get(), "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    ASSERT_EQ(::write(file.get(), bottomContent.constData(), size_t(bottomContent.size())), bottomContent.size());
}

// The item of the entry name of the opened folder, as the scan makes it.
template<typename Item>
std::shared_ptr<Item> scannedItem(int folderFd, const char *name, RQDirectory &folder)
{
    auto item = Item::fileWithName(QString::fromUtf8(name), folder);
    RQFileIdentity identity;
    EXPECT_EQ(EntryIdentity::read(folderFd, name, identity), 0);
    item->setIdentity(identity);
    folder.addChild(item);
    return item;
}

// The levels of the chain at the entry name of the opened folder and what its bottom file holds;
// -1 when it is not a whole chain.
int levelsBelow(int folderFd, const char *name, QByteArray &content)
{
    int fd = ::openat(folderFd, name, folderFlags);
    int levels = 0;
    for (int next; fd >= 0 && (next = ::openat(fd, "d", folderFlags)) >= 0; ++levels) {
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return -1;
    QFile file;
    const int fileFd = ::openat(fd, "f", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    if (fileFd < 0 || !file.open(fileFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return -1;
    content = file.readAll();
    return levels;
}

class KMHSFileRemoverDeepTest : public RemovalFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        // The chains' items go from the top, a stretch at a time, after the root that holds them.
        for (auto &chain : m_chains)
            chain.front()->setAliasDestinationFile(nullptr);
        m_root.reset();
        for (auto &chain : m_chains) {
            while (!chain.empty())
                chain.erase(chain.begin());
        }
        // Their paths are too long for the temporary folder's own clean-up.
        const FileDescriptor data(::open(QFile::encodeName(dataPath(u"deep"_s)).constData(), folderFlags));
        for (const char *top : {"A", "B"})
            FileDeleter::removeEntry(data.get(), top, FileDeleter::Kind::Folder, QString::fromLatin1(top));
        RemovalFixture::TearDown();
    }

    // The items of data/<top> and everything below it, in the scan's root.
    std::shared_ptr<RQDirectory> scanChain(int dataFd, const char *top)
    {
        auto &chain = m_chains.emplace_back();
        auto folder = scannedItem<RQDirectory>(dataFd, top, *m_root);
        const std::shared_ptr<RQDirectory> chainTop = folder;
        int fd = ::openat(dataFd, top, folderFlags);
        for (int level = 0; level < chainDepth; ++level) {
            if (level % destructionStep == 0)
                chain.push_back(folder);
            folder = scannedItem<RQDirectory>(fd, "d", *folder);
            const int next = ::openat(fd, "d", folderFlags);
            ::close(fd);
            fd = next;
        }
        scannedItem<RQFile>(fd, "f", *folder);
        ::close(fd);
        return chainTop;
    }

    // The trash the chain goes to: the home trash's, or the one of the file system in memory.
    QString trashFiles() const
    {
        if (!m_inMemory)
            return homeTrash() + "/files"_L1;
        return dataPath(u"deep/.Trash-"_s) + QString::number(::getuid()) + "/files"_L1;
    }

    bool m_inMemory = false;
    std::shared_ptr<RQDirectory> m_root;
    std::vector<std::vector<std::shared_ptr<RQDirectory>>> m_chains;
};

// Descriptors this process holds now.
rlim_t openDescriptors()
{
    return rlim_t(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST_P(KMHSFileRemoverDeepTest, ChainOfFiftyThousandFoldersGoesWithFewDescriptors)
{
    const bool useTrash = GetParam();
    m_inMemory = mountTmpfs(u"deep"_s, "size=256m,nr_inodes=200k");
    QString root = dataPath(u"deep/"_s);
    QDir().mkpath(root);
    const FileDescriptor data(::open(QFile::encodeName(root).constData(), folderFlags));
    ASSERT_GE(data.get(), 0);
    makeChainOnDisk(data.get(), "A");
    makeChainOnDisk(data.get(), "B");
    m_root = RQDirectory::fileWithPath(root);
    RQFileIdentity rootIdentity;
    ASSERT_EQ(EntryIdentity::read(AT_FDCWD, QFile::encodeName(root).constData(), rootIdentity), 0);
    m_root->setIdentity(rootIdentity);
    const auto kept = scanChain(data.get(), "A");
    const auto listed = scanChain(data.get(), "B");
    listed->setAliasDestinationFile(kept);

    // A descriptor a level would run out long before the bottom.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit lowered{openDescriptors() + 48, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const Outcome outcome = remove({listed}, useTrash);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.value(listed->path()).localizedDescription().toStdString();
    EXPECT_EQ(outcome.totalRemoved, 1);
    EXPECT_EQ(outcome.spaceFreed, quint64(bottomContent.size()));
    struct stat status {};
    EXPECT_NE(::fstatat(data.get(), "B", &status, AT_SYMLINK_NOFOLLOW), 0) << "the listed chain is still there";
    QByteArray content;
    EXPECT_EQ(levelsBelow(data.get(), "A", content), chainDepth);
    EXPECT_EQ(content, bottomContent);
    if (!useTrash)
        return;
    const FileDescriptor trashed(::open(QFile::encodeName(trashFiles()).constData(), folderFlags));
    EXPECT_EQ(levelsBelow(trashed.get(), "B", content), chainDepth);
    EXPECT_EQ(content, bottomContent);
    EXPECT_FALSE(FileDeleter::removeEntry(trashed.get(), "B", FileDeleter::Kind::Folder, u"B"_s).error);
}

INSTANTIATE_TEST_SUITE_P(TrashAndDelete, KMHSFileRemoverDeepTest, ::testing::Bool(),
                         [](const auto &entry) { return entry.param ? "Trash" : "Delete"; });
