// What a removal cut short leaves, made on disk as a kill leaves it (the record written, the aside
// folder holding the item in flight, the removal gone), then changed as another program might
// before the next start, and what the next start does with it: put back, never over anything, or
// to the Trash; never deleted. Records that are damaged or name what the remover did not make
// are never acted on.

#include "support/RemovalFixture.h"

#include "removal/AsideFolders.h"
#include "removal/AsideJournal.h"
#include "removal/AsideRecord.h"
#include "removal/LeftOverRecovery.h"
#include "platform/Trash.h"
#include "support/LogCapture.h"
#include "support/LoopVolume.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString dataHome(const RemovalFixture &self)
{
    return self.m_folder.filePath(u"home/.local/share"_s);
}

// The remover's own folders still on the home volume.
QStringList ownFolders(const RemovalFixture &self)
{
    return QDir(dataHome(self)).entryList({QString::fromLatin1(AsideFolders::namePrefix) + u'*'},
                                          QDir::AllEntries | QDir::Hidden);
}

QStringList records()
{
    return QDir(AsideJournal::folderPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The original path an info file of the home trash names, by the name in its files folder.
QString trashInfoPath(const RemovalFixture &self, const QString &name)
{
    QFile info(self.homeTrash() + "/info/"_L1 + name + ".trashinfo"_L1);
    if (!info.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("Path="))
            return QUrl::fromPercentEncoding(line.mid(5));
    }
    return {};
}

// A removal that moved data/copies/<name> (or <name> of another folder below data/) aside (with a
// link to data/kept/<name> in its place, when asked, recorded as its own), then died: its record
// stays, unlocked.
void leaveAside(RemovalFixture &self, const QString &name, bool deletionBegun, bool linkInItsPlace,
                const QString &itemFolder = u"copies"_s)
{
    const QString folderPath = self.dataPath(itemFolder);
    AsideFolders folders({folderPath});
    const FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY));
    struct stat status {};
    ASSERT_EQ(::fstat(folder.get(), &status), 0);
    const AsideFolders::FolderObject object{status.st_dev, status.st_ino};
    int aside = folders.folderBeside(folder.get(), object);
    ASSERT_GE(aside, 0);
    const QByteArray entry = QFile::encodeName(name);
    ASSERT_EQ(::renameat(folder.get(), entry.constData(), aside, entry.constData()), 0);
    if (linkInItsPlace) {
        const QByteArray target = QFile::encodeName(self.dataPath(u"kept/"_s + name));
        ASSERT_TRUE(folders.placeLink(object, folder.get(), entry, target));
    }
    if (deletionBegun) {
        const int deletion = folders.deletionFolderBeside(object);
        ASSERT_GE(deletion, 0);
        ASSERT_EQ(::renameat(aside, entry.constData(), deletion, entry.constData()), 0);
        aside = deletion;
        // Part of it was deleted already.
        ASSERT_EQ(::unlinkat(deletion, QByteArray(entry + "/a.txt").constData(), 0), 0);
    }
}

struct LeftOverCase
{
    const char *name;
    bool folderItem;
    bool linkInItsPlace;
    // Changes the disk after the kill; empty changes nothing.
    std::function<void(RemovalFixture &self)> change;
    // Where the left-over ends: back in its place, or in the Trash; and the log line's start.
    bool inTrash;
    QString logStart;
};

void PrintTo(const LeftOverCase &test, std::ostream *stream)
{
    *stream << test.name;
}

class LeftOverRecoveryTest : public RemovalFixture, public ::testing::WithParamInterface<LeftOverCase>
{
};

void deleteKeptCopy(RemovalFixture &self)
{
    QFile::remove(self.dataPath(u"kept/x"_s));
    QDir(self.dataPath(u"kept/x"_s)).removeRecursively();
}

void renameItsFolder(RemovalFixture &self)
{
    QDir().rename(self.dataPath(u"copies"_s), self.dataPath(u"renamed"_s));
}

void replaceItsFolderByALink(RemovalFixture &self)
{
    renameItsFolder(self);
    self.m_folder.makeSymlink(u"data/copies"_s, self.dataPath(u"renamed"_s));
}

void putAnotherFileInItsPlace(RemovalFixture &self)
{
    QFile::remove(self.dataPath(u"copies/x"_s));
    self.file(u"copies/x"_s, "another program's file");
}

void putAnotherLinkInItsPlace(RemovalFixture &self)
{
    QFile::remove(self.dataPath(u"copies/x"_s));
    self.m_folder.makeSymlink(u"data/copies/x"_s, self.dataPath(u"kept/x"_s));
}

// As the previous version left a link it had not yet moved into its item's place.
void leaveALinkWaitingInTheOwnFolder(RemovalFixture &self)
{
    for (const QString &own : ownFolders(self))
        ASSERT_TRUE(QFile::link(self.dataPath(u"kept/x"_s), dataHome(self) + u'/' + own + u"/link"_s));
}

} // namespace

TEST_P(LeftOverRecoveryTest, NextStartPutsTheLeftOverBackOrInTheTrashAndDeletesNothing)
{
    const LeftOverCase &test = GetParam();
    for (const QString &side : {u"kept/x"_s, u"copies/x"_s}) {
        if (test.folderItem) {
            file(side + u"/a.txt"_s, "a");
            file(side + u"/b.txt"_s, "b");
        } else {
            file(side, "content");
        }
    }
    file(u"copies/other"_s, "never listed");
    leaveAside(*this, u"x"_s, test.folderItem, test.linkInItsPlace);
    ASSERT_FALSE(HasFatalFailure());
    if (test.change)
        test.change(*this);
    const Snapshot before = snapshot();

    LogCapture log;
    const LeftOverRecovery::Outcome outcome = LeftOverRecovery::recoverLeftOvers();

    const QString path = dataPath(u"copies/x"_s);
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(test.logStart + path)) << log.lines().first().toStdString();
    EXPECT_EQ(outcome.putBack, test.inTrash ? 0 : 1);
    EXPECT_EQ(outcome.trashed, test.inTrash ? 1 : 0);
    // What the item held is back, or in the Trash with its original path, whole but for what its
    // deletion took before the kill.
    const QString now = test.inTrash ? homeTrash() + "/files/x"_L1 : path;
    if (test.folderItem) {
        EXPECT_EQ(QFileInfo(now + "/b.txt"_L1).size(), 1);
        EXPECT_FALSE(QFileInfo::exists(now + "/a.txt"_L1));
    } else {
        QFile content(now);
        ASSERT_TRUE(content.open(QIODevice::ReadOnly));
        EXPECT_EQ(content.readAll(), QByteArray("content"));
    }
    if (test.inTrash) {
        EXPECT_EQ(trashInfoPath(*this, u"x"_s), path);
    }
    // Nothing else changed: another program's file in its place stays; only the removal's own
    // link went.
    const Snapshot after = snapshot();
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        if (test.inTrash || !entry.key().startsWith(u"copies/x"_s)) {
            EXPECT_EQ(after.value(entry.key()), entry.value()) << entry.key().toStdString();
        }
    }
    EXPECT_TRUE(ownFolders(*this).isEmpty()) << ownFolders(*this).join(u' ').toStdString();
    EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LeftOvers, LeftOverRecoveryTest,
    ::testing::Values(
        LeftOverCase{"PlaceFree", false, false, {}, false, u"Put back "_s},
        LeftOverCase{"OwnLinkInItsPlace", false, true, {}, false, u"Put back "_s},
        LeftOverCase{"OwnLinkInItsPlaceAndKeptCopyDeleted", false, true, deleteKeptCopy, false, u"Put back "_s},
        LeftOverCase{"FolderHalfDeletedWithItsLinkAndKeptCopyDeleted", true, true, deleteKeptCopy, false,
                     u"Put back "_s},
        LeftOverCase{"FolderHalfDeleted", true, false, {}, false, u"Put back "_s},
        LeftOverCase{"LinkOfThePreviousVersionWaiting", false, false, leaveALinkWaitingInTheOwnFolder, false,
                     u"Put back "_s},
        LeftOverCase{"AnotherFileInItsPlace", false, false, putAnotherFileInItsPlace, true, u"Moved "_s},
        LeftOverCase{"LinkItsRemovalDidNotRecord", false, false, putAnotherLinkInItsPlace, true, u"Moved "_s},
        LeftOverCase{"ItsFolderRenamed", false, false, renameItsFolder, true, u"Moved "_s},
        LeftOverCase{"ItsFolderReplacedByALink", false, true, replaceItsFolderByALink, true, u"Moved "_s},
        LeftOverCase{"HalfDeletedFolderWhoseFolderWasRenamed", true, false, renameItsFolder, true, u"Moved "_s}),
    [](const auto &entry) { return std::string(entry.param.name); });

class LeftOverRecordTest : public RemovalFixture
{
protected:
    void writeRecord(const QByteArray &name, const QByteArray &text)
    {
        QDir().mkpath(AsideJournal::folderPath());
        QFile record(AsideJournal::folderPath() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(text);
    }

    // Two starts: each record that is not acted on is logged once.
    QStringList twoStarts()
    {
        LogCapture log;
        EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty());
        EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty());
        return log.lines();
    }
};

// A record that is not whole, or names folders that are not of the remover's form, is kept and
// logged once, and nothing it names is touched.
TEST_F(LeftOverRecordTest, DamagedOrForeignRecordIsKeptAndNeverActedOn)
{
    file(u"Photos/picture.jpg"_s, "a picture");
    file(u"Photos-deleting/other.jpg"_s, "another picture");
    struct stat photos {};
    ASSERT_EQ(::stat(QFile::encodeName(dataPath(u"Photos"_s)).constData(), &photos), 0);
    const QByteArray folder = QFile::encodeName(dataPath(QString()));
    const QByteArray foreignFolder = "folder 1 2 " + folder.toHex() + '\n';
    const QByteArray foreignAside = "aside " + QByteArray::number(quint64(photos.st_dev)) + ' '
        + QByteArray::number(quint64(photos.st_ino)) + ' ' + QFile::encodeName(dataPath(u"Photos"_s)).toHex() + '\n';
    writeRecord(".marrowick-removing-foreign", "marrowick removal record 1\n" + foreignFolder + foreignAside);
    writeRecord(".marrowick-removing-empty", QByteArray());
    writeRecord(".marrowick-removing-torn", "marrowick removal record 1\n" + foreignFolder.chopped(4));
    const Snapshot before = snapshot();

    const QStringList lines = twoStarts();

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(u"Kept the record "_s)) << line.toStdString();
    EXPECT_EQ(records().size(), 3);
}

// A removal killed while it wrote a line (or stopped by a full disk in the middle of one) leaves
// its record torn at the end: what the lines before it name is still put back.
TEST_F(LeftOverRecordTest, RecordWhoseLastLineIsTornIsActedOnForTheLinesBefore)
{
    file(u"copies/x"_s, "content");
    file(u"kept/x"_s, "content");
    leaveAside(*this, u"x"_s, false, false);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList written = records();
    ASSERT_EQ(written.size(), 1);
    QFile record(AsideJournal::folderPath() + u'/' + written.first());
    ASSERT_TRUE(record.open(QIODevice::Append));
    const QByteArray link = AsideRecord::linkLine({0, "x", 12345, QFile::encodeName(dataPath(u"kept/x"_s))});
    record.write(link.first(link.size() / 2));
    record.close();

    LogCapture log;
    LeftOverRecovery::recoverLeftOvers();

    QFile back(dataPath(u"copies/x"_s));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(back.readAll(), QByteArray("content"));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(ownFolders(*this).isEmpty());
}

// A folder at the recorded place that is not the one the removal made (another program's, made
// at its name) is left alone with what it holds; its record stays for a later start.
TEST_F(LeftOverRecordTest, FolderThatIsNotTheOneRecordedIsLeftAlone)
{
    file(u"copies/x"_s, "content");
    leaveAside(*this, u"x"_s, false, false);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList own = ownFolders(*this);
    ASSERT_EQ(own.size(), 1);
    // Another program's folder takes the name: owner-only too, holding a file of its own.
    const QString place = dataHome(*this) + u'/' + own.first();
    ASSERT_TRUE(QDir().rename(place, dataHome(*this) + "/moved-away"_L1));
    ASSERT_TRUE(QDir().mkdir(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_folder.writeFile(u"home/.local/share/"_s + own.first() + u"/0/x"_s, "another program's");
    ::chmod(QFile::encodeName(place + "/0"_L1).constData(), 0700);

    LogCapture log;
    LeftOverRecovery::recoverLeftOvers();

    EXPECT_FALSE(QFileInfo::exists(dataPath(u"copies/x"_s)));
    QFile kept(place + "/0/x"_L1);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("another program's"));
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(u"Left "_s + place + " alone"_L1)) << log.lines().first().toStdString();
    EXPECT_EQ(records().size(), 1);
}

// The record of a removal that still runs is left alone, and so is its item, also where a copy of
// the record lies beside it.
TEST_F(LeftOverRecordTest, RunningRemovalsLeftOverIsLeftAlone)
{
    file(u"copies/x"_s, "content");
    const QString folderPath = dataPath(u"copies"_s);
    AsideFolders running({folderPath});
    const FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY));
    struct stat status {};
    ASSERT_EQ(::fstat(folder.get(), &status), 0);
    const int aside = running.folderBeside(folder.get(), {status.st_dev, status.st_ino});
    ASSERT_GE(aside, 0);
    ASSERT_EQ(::renameat(folder.get(), "x", aside, "x"), 0);

    // Its record as it is, then also copied under another name (as a backup tool restores the
    // data folder): the removal is known by what the record names, not by the file's name.
    for (const bool copied : {false, true}) {
        if (copied) {
            ASSERT_EQ(records().size(), 1);
            const QString record = AsideJournal::folderPath() + u'/' + records().first();
            ASSERT_TRUE(QFile::copy(record, AsideJournal::folderPath() + "/.marrowick-removing-restored"_L1));
        }
        LogCapture log;
        EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty()) << copied;

        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(::faccessat(aside, "x", F_OK, AT_SYMLINK_NOFOLLOW), 0) << copied;
        EXPECT_FALSE(QFileInfo::exists(dataPath(u"copies/x"_s))) << copied;
        EXPECT_EQ(records().size(), copied ? 2 : 1);
    }
    ASSERT_EQ(::renameat(aside, "x", folder.get(), "x"), 0);
}

// A removal to the Trash killed between an item's info file and its move: the next start takes
// that info file away, and leaves those of items that arrived, and another program's.
TEST_F(LeftOverRecordTest, InfoFileWhoseItemNeverArrivedGoes)
{
    file(u"copies/arrived"_s, "a");
    file(u"copies/never"_s, "b");
    const QString trashInfo = homeTrash() + "/info/"_L1;
    m_folder.writeFile(u"home/.local/share/Trash/info/other.trashinfo"_s, "[Trash Info]\nPath=/elsewhere\n");
    const pid_t child = ::fork();
    if (child == 0) {
        AsideFolders folders({});
        Trash trash;
        trash.setInfoNote([&folders](const QString &path, const QByteArray &name) { folders.noteTrashInfo(path, name); });
        const bool moved = !trash.moveItemToTrash(dataPath(u"copies/arrived"_s))
            && !trash.moveItemToTrash(dataPath(u"copies/never"_s));
        // As a kill leaves it: the info file made, the item still in its place.
        const bool back = ::rename(QFile::encodeName(homeTrash() + "/files/never"_L1).constData(),
                                   QFile::encodeName(dataPath(u"copies/never"_s)).constData())
            == 0;
        ::_exit(moved && back ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(trashInfo + "never.trashinfo"_L1));
    const Snapshot before = snapshot();

    LogCapture log;
    EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty());

    EXPECT_FALSE(QFileInfo::exists(trashInfo + "never.trashinfo"_L1));
    EXPECT_TRUE(QFileInfo::exists(trashInfo + "arrived.trashinfo"_L1));
    EXPECT_TRUE(QFileInfo::exists(trashInfo + "other.trashinfo"_L1));
    EXPECT_EQ(trashedNames(), QStringList{u"arrived"_s});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(log.lines().filter(u"never.trashinfo"_s).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
}


// A removal killed with an item aside on a disk that is then unplugged: the start tells once which
// disk the item waits for and keeps the record, and once the disk is back at another mount point,
// the item goes back into its folder there.
TEST_F(LeftOverRecordTest, LeftOverOnADiskThatIsAwayWaitsForIt)
{
    LoopVolume disk(m_folder.filePath(u"disk.img"_s));
    if (!disk.mount(dataPath(u"usb"_s)))
        GTEST_SKIP() << "this process may not make and mount a file system";
    file(u"usb/copies/x"_s, "content");
    leaveAside(*this, u"x"_s, false, false, u"usb/copies"_s);
    ASSERT_FALSE(HasFatalFailure());
    disk.unmount();

    LeftOverRecovery::Outcome away = LeftOverRecovery::recoverLeftOvers();

    EXPECT_EQ(away.waitingDisks, QStringList{dataPath(u"usb"_s)});
    EXPECT_EQ(away.message(), u"A removal of duplicates did not finish. Items wait on a disk that is not connected, "
                              u"the one that was at %1; they are put back once it is connected and Marrowick starts "
                              u"again."_s.arg(dataPath(u"usb"_s)));
    EXPECT_EQ(records().size(), 1);
    EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty()) << "told once";
    EXPECT_EQ(records().size(), 1);

    ASSERT_TRUE(disk.mount(dataPath(u"elsewhere"_s)));
    const LeftOverRecovery::Outcome back = LeftOverRecovery::recoverLeftOvers();

    EXPECT_EQ(back.putBack, 1);
    QFile item(dataPath(u"elsewhere/copies/x"_s));
    ASSERT_TRUE(item.open(QIODevice::ReadOnly));
    EXPECT_EQ(item.readAll(), QByteArray("content"));
    EXPECT_EQ(QDir(dataPath(u"elsewhere"_s)).entryList({QString::fromLatin1(AsideFolders::namePrefix) + u'*'},
                                                      QDir::AllEntries | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(records().isEmpty()) << records().join(u' ').toStdString();
}

// What the user reads after a start that recovered something.
TEST(LeftOverRecoveryOutcomeTest, MessageSaysHowManyAndWhere)
{
    EXPECT_EQ((LeftOverRecovery::Outcome{2, 1, 0, {}, {}, {}}.message()),
              u"A removal of duplicates did not finish. 2 items were put back where they were; 1 item was moved to "
              u"the Trash, since its place was taken or its folder is gone."_s);
    EXPECT_EQ((LeftOverRecovery::Outcome{1, 0, 3, {u"/a/.marrowick-removing-1"_s, u"/b/.marrowick-removing-2"_s}, {}, {}}
                   .message()),
              u"A removal of duplicates did not finish. 1 item was put back where it was; 3 items could not be "
              u"moved and stay in the hidden folders /a/.marrowick-removing-1, /b/.marrowick-removing-2."_s);
    EXPECT_EQ((LeftOverRecovery::Outcome{0, 0, 1, {u"/a/.marrowick-removing-1"_s}, {u"/media/a"_s, u"/media/b"_s}, {}}
                   .message()),
              u"A removal of duplicates did not finish. 1 item could not be moved and stays in the hidden folder "
              u"/a/.marrowick-removing-1; items wait on disks that are not connected, those that were at /media/a, "
              u"/media/b; they are put back once these are connected and Marrowick starts again."_s);
}
