// What other programs do while the remover works on an item: a file written into a listed folder
// after the folder's check, by a program whose working folder lies inside it; and, on a file
// system that refuses the rename flags (simulated), files saved at the names the remover moves
// items to.

#include "support/RemovalFixture.h"

#include "platform/CheckedInstant.h"
#include "platform/FileDescriptor.h"
#include "platform/RenameWithoutReplacing.h"
#include "removal/RemovalError.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray lateContent = QByteArrayLiteral("written after the check");

// A program working in a folder: once the folder has been read whole the first time after it
// starts watching (the remover's check of the item), it writes late.txt there, and, when asked,
// a file at the place the item left.
class LateWriter final
{
public:
    LateWriter(const QString &workingFolder, const QString &itemPlace)
        : m_folder(::open(QFile::encodeName(workingFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , m_watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
        , m_place(QFile::encodeName(itemPlace))
    {
        EXPECT_GE(::inotify_add_watch(m_watch.get(), QFile::encodeName(workingFolder).constData(), IN_CLOSE_NOWRITE),
                  0);
    }
    ~LateWriter()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    LateWriter(const LateWriter &) = delete;
    LateWriter &operator=(const LateWriter &) = delete;

    void start(bool takesThePlace)
    {
        m_thread = std::thread([this, takesThePlace] {
            struct pollfd ready{m_watch.get(), POLLIN, 0};
            if (::poll(&ready, 1, 30000) != 1)
                return;
            m_wrote = writeFile(m_folder.get(), "late.txt");
            if (takesThePlace)
                m_tookPlace = writeFile(AT_FDCWD, m_place.constData());
        });
    }
    bool wrote() const { return m_wrote; }
    bool tookPlace() const { return m_tookPlace; }

private:
    static bool writeFile(int folderFd, const char *name)
    {
        const FileDescriptor file(::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        return file.get() >= 0 && ::write(file.get(), lateContent.constData(), size_t(lateContent.size())) > 0;
    }

    FileDescriptor m_folder;
    FileDescriptor m_watch;
    QByteArray m_place;
    std::thread m_thread;
    std::atomic<bool> m_wrote = false;
    std::atomic<bool> m_tookPlace = false;
};

struct LateWriteCase
{
    const char *name;
    bool makeLinks;
    bool placeTaken;
};

void PrintTo(const LateWriteCase &test, std::ostream *stream)
{
    *stream << test.name;
}

class KMHSFileRemoverLateWriteTest : public RemovalFixture, public ::testing::WithParamInterface<LateWriteCase>
{
protected:
    // A/ and B/ alike: many files, so that the check and the deletion take a while, and sub/z.txt.
    void makeEqualFolders()
    {
        for (const QString &folder : {u"A"_s, u"B"_s}) {
            for (int index = 0; index < 2000; ++index)
                file(folder + u"/f"_s + QString::number(index), "file " + QByteArray::number(index));
            file(folder + u"/sub/z.txt"_s, "z, one level down");
        }
    }
};

// The rename flags refused, as some file systems do, while it lives.
class RenameFlagsRefused final
{
public:
    RenameFlagsRefused() { refuseRenameFlagsForTesting(true); }
    ~RenameFlagsRefused() { refuseRenameFlagsForTesting(false); }
    RenameFlagsRefused(const RenameFlagsRefused &) = delete;
    RenameFlagsRefused &operator=(const RenameFlagsRefused &) = delete;
};

class KMHSFileRemoverRenameFlagsTest : public RemovalFixture,
                                       public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
};

class RenameWithoutReplacingTest : public RemovalFixture
{
};

const QByteArray savedContent = QByteArrayLiteral("saved by the editor");

// An editor working in a folder: at the first instant the remover reaches between an entry's check
// and the act on it, it saves a file the way editors do, written whole under a name of its own and
// then renamed over the name. The hook lives as long as this object.
class SaveAtTheCheckedInstant final
{
public:
    SaveAtTheCheckedInstant(const QString &folder, const QByteArray &name)
        : m_folder(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , m_name(name)
    {
        CheckedInstant::setHookForTesting([this] {
            if (m_saved.exchange(true))
                return;
            const FileDescriptor file(::openat(m_folder.get(), "editor.tmp", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            m_renamed = file.get() >= 0
                && ::write(file.get(), savedContent.constData(), size_t(savedContent.size())) == savedContent.size()
                && ::renameat(m_folder.get(), "editor.tmp", m_folder.get(), m_name.constData()) == 0;
        });
    }
    ~SaveAtTheCheckedInstant() { CheckedInstant::setHookForTesting({}); }
    SaveAtTheCheckedInstant(const SaveAtTheCheckedInstant &) = delete;
    SaveAtTheCheckedInstant &operator=(const SaveAtTheCheckedInstant &) = delete;

    bool renamed() const { return m_renamed; }

private:
    FileDescriptor m_folder;
    QByteArray m_name;
    std::atomic<bool> m_saved = false;
    std::atomic<bool> m_renamed = false;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KMHSFileRemoverSaveOverTest : public RemovalFixture
{
};

} // namespace

// A file saved over a name inside a listed folder between that file's check and its unlink stays,
// and so does the folder, which holds what the scan did not see; only the file the scan saw went.
TEST_F(KMHSFileRemoverSaveOverTest, FileSavedOverANameInsideAListedFolderAfterItsCheckStays)
{
    for (const QString &folder : {u"A"_s, u"B"_s})
        file(folder + u"/sub/doc.txt"_s, "the document as scanned");
    scan();
    const auto listed = scanned(u"B/"_s);
    listed->setAliasDestinationFile(scanned(u"A/"_s));
    const Snapshot before = snapshot();
    const SaveAtTheCheckedInstant editor(dataPath(u"B/sub"_s), "doc.txt");

    const Outcome outcome = remove({listed}, false);

    ASSERT_TRUE(editor.renamed());
    EXPECT_EQ(outcome.errors.keys(), QStringList{listed->path()});
    EXPECT_EQ(outcome.errors.value(listed->path()), RemovalError::error(RemovalError::ChangedAfterScan));
    EXPECT_EQ(contentOf(dataPath(u"B/sub/doc.txt"_s)), savedContent);
    EXPECT_EQ(QDir(dataPath(u"B/sub"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"doc.txt"_s});
    EXPECT_EQ(outcome.spaceFreed, quint64(QByteArray("the document as scanned").size()));
    expectUntouchedExcept(before, {u"B"_s});
}

// Where the rename flags are refused, a file saved over the name of an item moving to the Trash,
// between the item's check and the end of its move, stays; the item is in the Trash, and its bytes
// count as freed.
TEST_F(KMHSFileRemoverSaveOverTest, FileSavedOverATrashedItemsNameStaysWhereTheFlagsAreRefused)
{
    const QByteArray content = "the item as scanned";
    const auto item = file(u"copies/x.txt"_s, content);
    item->setAliasDestinationFile(file(u"kept/x.txt"_s, content));
    const Snapshot before = snapshot();
    const SaveAtTheCheckedInstant editor(dataPath(u"copies"_s), "x.txt");
    const RenameFlagsRefused refused;

    const Outcome outcome = remove({item}, true);

    ASSERT_TRUE(editor.renamed());
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.keys().join(u' ').toStdString();
    EXPECT_EQ(outcome.totalRemoved, 1);
    EXPECT_EQ(outcome.spaceFreed, quint64(content.size()));
    EXPECT_EQ(contentOf(dataPath(u"copies/x.txt"_s)), savedContent);
    EXPECT_EQ(contentOf(homeTrash() + "/files/x.txt"_L1), content);
    EXPECT_EQ(QDir(dataPath(u"copies"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"x.txt"_s});
    expectUntouchedExcept(before, {u"copies/x.txt"_s});
}

// The deletion stops at the file it did not see in the check: the file stays, the folder goes back
// with what is left of it (to the Trash when its place was taken meanwhile), and only what went
// counts as freed.
TEST_P(KMHSFileRemoverLateWriteTest, FileWrittenAfterTheCheckStopsTheDeletion)
{
    const LateWriteCase &test = GetParam();
    makeEqualFolders();
    scan();
    const auto listed = scanned(u"B/"_s);
    ASSERT_TRUE(listed);
    listed->setAliasDestinationFile(scanned(u"A/"_s));
    const Snapshot before = snapshot();
    LateWriter writer(dataPath(u"B/sub"_s), dataPath(u"B"_s));

    writer.start(test.placeTaken);
    LogCapture log;
    const Outcome outcome = remove({listed}, false, test.makeLinks);

    ASSERT_TRUE(writer.wrote()) << "the check never read B/sub";
    EXPECT_EQ(outcome.errors.keys(), QStringList{listed->path()});
    EXPECT_EQ(outcome.errors.value(listed->path()), RemovalError::error(RemovalError::ChangedAfterScan));
    EXPECT_EQ(outcome.totalRemoved, 0);
    const QString left = test.placeTaken && writer.tookPlace() ? homeTrash() + "/files/B"_L1 : dataPath(u"B"_s);
    // What went is what is neither back in its place nor in the Trash.
    quint64 gone = 0;
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        if (entry.key().startsWith(u"B/"_s) && entry.value().startsWith("F:")
            && !QFileInfo::exists(left + entry.key().mid(1)))
            gone += quint64(entry.value().size() - 2);
    }
    EXPECT_EQ(outcome.spaceFreed, gone);
    EXPECT_TRUE(QFileInfo(left).isDir() && !QFileInfo(left).isSymLink()) << qPrintable(left);
    QFile late(left + "/sub/late.txt"_L1);
    ASSERT_TRUE(late.open(QIODevice::ReadOnly)) << "the file written after the check is gone";
    EXPECT_EQ(late.readAll(), lateContent);
    // Nothing is left aside, and A is whole.
    const QStringList entries = QDir(dataPath(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries, (QStringList{u"A"_s, u"B"_s}));
    expectUntouchedExcept(before, {u"B"_s});
    if (test.placeTaken && writer.tookPlace()) {
        EXPECT_FALSE(log.lines().filter(u"to the Trash"_s).isEmpty()) << log.lines().join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KMHSFileRemoverLateWriteTest,
                         ::testing::Values(LateWriteCase{"Deleted", false, false},
                                           LateWriteCase{"DeletedAndLinked", true, false},
                                           LateWriteCase{"PlaceTakenMeanwhile", false, true}),
                         [](const auto &entry) { return std::string(entry.param.name); });

// Where the file system refuses the rename flags, a file still moves (aside, into the Trash, back)
// without ever replacing one, and a folder, which has no such way, fails with a text that says so
// before anything moves.
TEST_P(KMHSFileRemoverRenameFlagsTest, FolderFailsPlainlyAndFilesStillGo)
{
    const auto [useTrash, makeLinks] = GetParam();
    for (const QString &folder : {u"A"_s, u"B"_s, u"C"_s})
        file(folder + u"/x.txt"_s, "the content of x");
    scan();
    const auto folder = scanned(u"B/"_s);
    folder->setAliasDestinationFile(scanned(u"A/"_s));
    const auto item = scanned(u"C/x.txt"_s);
    item->setAliasDestinationFile(scanned(u"A/x.txt"_s));
    const Snapshot before = snapshot();

    const RenameFlagsRefused refused;
    const Outcome outcome = remove({folder, item}, useTrash, makeLinks);

    EXPECT_EQ(outcome.errors.keys(), QStringList{folder->path()});
    const RQError error = outcome.errors.value(folder->path());
    EXPECT_EQ(error, RemovalError::error(RemovalError::NoSafeMove));
    EXPECT_EQ(error.localizedDescription(), u"The disk this file is on cannot move it without the risk of replacing "
                                            "another file, so it was not removed."_s);
    EXPECT_EQ(outcome.totalRemoved, 1);
    expectUntouchedExcept(before, {u"C/x.txt"_s});
    const Snapshot after = snapshot();
    EXPECT_EQ(after.value(u"C/x.txt"_s), makeLinks ? "L:" + dataPath(u"A/x.txt"_s).toUtf8() : QByteArray());
    EXPECT_EQ(trashedNames(), useTrash ? QStringList{u"x.txt"_s} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Modes, KMHSFileRemoverRenameFlagsTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto &entry) {
                             return std::string(std::get<0>(entry.param) ? "Trash" : "Delete")
                                 + (std::get<1>(entry.param) ? "AndLink" : "");
                         });

// Another program saves files at the name a file moves to, as fast as it can, while files move
// there one after another: every file it saved is found whole afterwards, none replaced.
TEST_F(RenameWithoutReplacingTest, NoMoveReplacesAFileSavedMeanwhileWhereTheFlagIsRefused)
{
    file(u"theirs/.keep"_s, "");
    file(u"ours/.keep"_s, "");
    const FileDescriptor theirs(::open(QFile::encodeName(dataPath(u"theirs"_s)).constData(), O_RDONLY | O_DIRECTORY));
    const FileDescriptor ours(::open(QFile::encodeName(dataPath(u"ours"_s)).constData(), O_RDONLY | O_DIRECTORY));
    const FileDescriptor place(::open(QFile::encodeName(dataPath(QString())).constData(), O_RDONLY | O_DIRECTORY));
    const RenameFlagsRefused refused;
    std::atomic<bool> done = false;
    QSet<QByteArray> saved;
    // Each save written whole under a name of its own, then linked at the place (or not, when it is taken).
    std::thread saver([&] {
        for (int index = 0; !done.load(); ++index) {
            const QByteArray content = "saved " + QByteArray::number(index);
            const QByteArray name = "s" + QByteArray::number(index);
            const FileDescriptor file(::openat(theirs.get(), name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ASSERT_EQ(::write(file.get(), content.constData(), size_t(content.size())), content.size());
            if (::linkat(theirs.get(), name.constData(), place.get(), "x", 0) == 0)
                saved.insert(content);
            ::unlinkat(theirs.get(), name.constData(), 0);
        }
    });
    QSet<QByteArray> found;
    const auto takePlace = [&] {
        QFile file(dataPath(u"x"_s));
        if (file.open(QIODevice::ReadOnly))
            found.insert(file.readAll());
        ::unlinkat(place.get(), "x", 0);
    };
    for (int index = 0; index < 20000; ++index) {
        const QByteArray content = "ours " + QByteArray::number(index);
        const FileDescriptor file(::openat(ours.get(), "x", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_EQ(::write(file.get(), content.constData(), size_t(content.size())), content.size());
        const int error = renameWithoutReplacing(ours.get(), "x", place.get(), "x");
        ASSERT_TRUE(error == 0 || error == EEXIST) << std::strerror(error);
        takePlace();
    }
    done = true;
    saver.join();
    takePlace();
    for (const QByteArray &content : std::as_const(saved))
        EXPECT_TRUE(found.contains(content)) << "replaced: " << content.constData();
}
