/*
 * Tests for Trash::moveItemToTrash, FileDeleter::removeItemAtPath and RQError::fileSystemError,
 * all run against a per-test folder tree from RemovalFixture. That tree holds a home trash under
 * home/.local/share/Trash and, where the process may mount, tmpfs or bind-mounted volumes that
 * carry their own trash folders. Each trash test writes items through m_folder and calls
 * moveItemToTrash, which returns an empty result on success and can fill an optional out-argument
 * with the item's new path. The test then checks the moved file, its .trashinfo file and what
 * stayed in place. Tests that need mounting, immutable folders or another owner skip themselves
 * when the process cannot do that.
 */
#include "support/RemovalFixture.h"

#include "platform/Trash.h"
#include "removal/FileDeleter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Adds to the fixture only a way to see everything the home trash holds, so tests can prove that
// entries already there stay unchanged.
class TrashTest : public RemovalFixture
{
public:
    // The content of every file in the home trash, by its path there.
    Snapshot trashSnapshot() const
    {
        // Keys are paths with the homeTrash() prefix cut off, so they start with a slash, e.g.
        // "/files/cover.jpg" or "/info/cover.jpg.trashinfo"; folders are not listed, only files,
        // hidden ones included.
        Snapshot entries;
        QDirIterator iterator(homeTrash(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            QFile file(iterator.next());
            // A file that cannot be opened still gets an entry, "?", so a change in readability
            // shows up as a changed value rather than a missing key.
            entries.insert(file.fileName().mid(homeTrash().size()), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
        return entries;
    }
};

TEST_F(TrashTest, MakesAMissingDataFolderAndItsOwnerOnlyTrash)
{
    const QString path = m_folder.writeFile(u"data/a.txt"_s, "a");
    // Nothing of the trash path exists yet, so moveItemToTrash must create the whole chain of
    // folders itself.
    ASSERT_FALSE(QFileInfo::exists(m_folder.filePath(u"home/.local"_s)));

    QString trashed;
    EXPECT_FALSE(Trash().moveItemToTrash(path, &trashed));

    EXPECT_EQ(trashed, homeTrash() + "/files/a.txt"_L1);
    // 0x0077 covers every group and other bit of QFileDevice::Permissions; the trash folder it
    // made must carry none of them.
    EXPECT_EQ(QFileInfo(homeTrash()).permissions() & 0x0077, QFileDevice::Permissions());
    QFile moved(trashed);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("a"));
}

TEST_F(TrashTest, ItemOnAnotherVolumeGoesToThatVolumesTrash)
{
    // Mounting needs root; without it the test is skipped rather than failed.
    if (!mountTmpfs(u"volume"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    const QString path = m_folder.writeFile(u"data/volume/dir/a.txt"_s, "a");

    QString trashed;
    EXPECT_FALSE(Trash().moveItemToTrash(path, &trashed));

    // The item lay in volume/dir, yet its trash is ".Trash-<uid>" at the volume's root, e.g.
    // volume/.Trash-1000/files/a.txt for uid 1000.
    EXPECT_EQ(trashed, dataPath(u"volume/.Trash-%1/files/a.txt"_s.arg(::getuid())));
    EXPECT_TRUE(QFileInfo::exists(trashed));
    EXPECT_TRUE(trashedNames().isEmpty());
    QFile info(dataPath(u"volume/.Trash-%1/info/a.txt.trashinfo"_s.arg(::getuid())));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The leading newline makes sure "Path=" starts a line of its own, not just a part of another
    // line.
    EXPECT_TRUE(info.readAll().contains(QByteArray("\nPath=" + QFile::encodeName(path) + "\n")));
}

// A volume's shared ".Trash" is used only when it is a real folder with the sticky bit, not a
// link even to one; else the user's own ".Trash-<uid>", made owner-only.
TEST_F(TrashTest, SharedVolumeTrashIsUsedOnlyWhenSticky)
{
    if (!mountTmpfs(u"volume"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    // Each case sets the mode of the folder that ".Trash" is, or that it links to, and the user
    // trash path expected; %1 is filled with the uid.
    const QString uid = QString::number(::getuid());
    const struct {
        const char *what;
        int mode;
        bool link;
        QString expected;
    } cases[] = {{"sticky", 01777, false, u"volume/.Trash/%1/files/a.txt"_s},
                 {"not sticky", 0777, false, u"volume/.Trash-%1/files/a.txt"_s},
                 {"link to a sticky folder", 01777, true, u"volume/.Trash-%1/files/a.txt"_s}};
    // Every case starts from an empty volume: any shared trash, link target and user trash from
    // the case before is removed first.
    for (const auto &shared : cases) {
        const QString sharedPath = dataPath(u"volume/.Trash"_s);
        const QString realPath = shared.link ? dataPath(u"volume/sticky"_s) : sharedPath;
        // The link left by the link case is removed as a file first, so that removing the folder
        // next does not go through the link.
        QFile::remove(sharedPath);
        QDir(sharedPath).removeRecursively();
        QDir(realPath).removeRecursively();
        QDir(dataPath(u"volume/.Trash-"_s + uid)).removeRecursively();
        // mkdir's mode is cut by the umask and need not set the sticky bit, so chmod sets the
        // exact mode afterwards, e.g. 01777 or 0777.
        ASSERT_EQ(::mkdir(QFile::encodeName(realPath).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(realPath).constData(), mode_t(shared.mode)), 0);
        if (shared.link) {
            // In the link case ".Trash" is a symlink to volume/sticky, a real folder with mode
            // 01777; the trash must still fall back to ".Trash-<uid>".
            ASSERT_TRUE(QFile::link(realPath, sharedPath));
        }
        const QString path = m_folder.writeFile(u"data/volume/a.txt"_s, "a");

        QString trashed;
        EXPECT_FALSE(Trash().moveItemToTrash(path, &trashed)) << shared.what;

        // For uid 1000 the sticky case expects volume/.Trash/1000/files/a.txt, and the other two
        // volume/.Trash-1000/files/a.txt.
        EXPECT_EQ(trashed, dataPath(shared.expected.arg(uid))) << shared.what;
        EXPECT_TRUE(QFileInfo::exists(trashed)) << shared.what;
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(trashed).path() + "/../info/a.txt.trashinfo"_L1)) << shared.what;
        // The ".." is resolved by canonicalFilePath so the permissions checked are the user trash
        // folder's own, which must be owner-only even inside a world-writable shared ".Trash".
        const QFileInfo userTrash(QFileInfo(trashed).path() + "/.."_L1);
        EXPECT_EQ(QFileInfo(userTrash.canonicalFilePath()).permissions() & 0x0077, QFileDevice::Permissions())
            << shared.what;
        // Only meaningful in the link case: nothing may have been written through the link into
        // its target.
        EXPECT_TRUE(QDir(dataPath(u"volume/sticky"_s)).isEmpty()) << shared.what;
    }
}

// Which folder the home trash takes is judged by its file system; a bind mount of that same
// file system still cannot be renamed across, and the item then fails instead of being copied.
TEST_F(TrashTest, ItemOnABindMountOfTheHomeFileSystemFailsWithoutACopy)
{
    file(u"source/a.txt"_s, "a");
    // bound/ shows source/ through a bind mount on the same file system as the home trash.
    if (!bindMount(u"source"_s, u"bound"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";

    const auto error = Trash().moveItemToTrash(dataPath(u"bound/a.txt"_s));

    ASSERT_TRUE(error);
    ASSERT_NE(error->underlyingError(), nullptr);
    // Linux refuses a rename across mount points with EXDEV even when both sides are one file
    // system; the test expects that error to surface rather than a copy.
    EXPECT_EQ(error->underlyingError()->code(), EXDEV);
    EXPECT_TRUE(QFileInfo::exists(dataPath(u"source/a.txt"_s)));
    EXPECT_TRUE(trashedNames().isEmpty());
    // The info file is written before the move, so a failed move must take it away again.
    EXPECT_TRUE(QDir(homeTrash() + "/info"_L1).isEmpty()) << "the info file of a failed move is removed";
}

TEST_F(TrashTest, MissingItemIsNoSuchFile)
{
    const auto error = Trash().moveItemToTrash(dataPath(u"nothing"_s));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), RQError::NSFileNoSuchFileError);
    // The missing item is detected before any trash is made, so the home trash still does not
    // exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(homeTrash())) << "nothing to trash, so no trash was made";
}

class FileDeleterTest : public RemovalFixture
{
};

TEST_F(FileDeleterTest, MissingItemIsNoSuchFile)
{
    // Both kinds must report a missing path the same way.
    for (const auto kind : {FileDeleter::Kind::File, FileDeleter::Kind::Folder}) {
        const auto error = FileDeleter::removeItemAtPath(dataPath(u"nothing"_s), kind);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), RQError::NSFileNoSuchFileError);
    }
}

// Another file system mounted inside a folder is not the folder's content.
TEST_F(FileDeleterTest, StopsAtAFileSystemMountedInsideTheFolder)
{
    file(u"tree/a.txt"_s, "a");
    // A tmpfs mounted at tree/mounted puts another file system inside the folder to be removed.
    if (!mountTmpfs(u"tree/mounted"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    file(u"tree/mounted/other.txt"_s, "other");
    const Snapshot before = snapshot();

    const auto error = FileDeleter::removeItemAtPath(dataPath(u"tree"_s), FileDeleter::Kind::Folder);

    ASSERT_TRUE(error);
    ASSERT_NE(error->underlyingError(), nullptr);
    // The mount point cannot be removed, and the errno under the error says why.
    EXPECT_EQ(error->underlyingError()->code(), EXDEV);
    // The fixture's snapshot gives a file as "F:" followed by its content, so the mounted file
    // must be there unchanged.
    EXPECT_EQ(snapshot().value(u"tree/mounted/other.txt"_s), QByteArray("F:other"));
    // Only tree/a.txt, which lies on the folder's own file system, may have gone.
    expectUntouchedExcept(before, {u"tree/a.txt"_s});
}

// A bind mount shows a folder from elsewhere on the same file system: it is not the folder's
// content either.
TEST_F(FileDeleterTest, StopsAtABindMountInsideTheFolder)
{
    file(u"outside/kept.txt"_s, "kept");
    file(u"tree/a.txt"_s, "a");
    if (!bindMount(u"outside"_s, u"tree/bound"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    const Snapshot before = snapshot();

    const auto error = FileDeleter::removeItemAtPath(dataPath(u"tree"_s), FileDeleter::Kind::Folder);
    ::umount2(QFile::encodeName(dataPath(u"tree/bound"_s)).constData(), MNT_DETACH);

    EXPECT_TRUE(error);
    EXPECT_EQ(snapshot().value(u"outside/kept.txt"_s), QByteArray("F:kept"));
    // Everything outside tree, above all outside/kept.txt, which the bind mount showed inside it,
    // must be as it was.
    expectUntouchedExcept(before, {u"tree"_s});
}

// One row of the table: an errno value and the code the error must carry for it.
struct ErrnoCase
{
    int errnoValue;
    qint64 code;
};

class RQErrorTest : public ::testing::TestWithParam<ErrnoCase>
{
};

TEST_P(RQErrorTest, FileSystemErrorCarriesTheSheetsCodeAndTheErrnoUnderneath)
{
    // The path is given so the description can name the file; the errno goes underneath.
    const RQError error = RQError::fileSystemError(GetParam().errnoValue, u"/data/a.txt"_s);

    EXPECT_EQ(error.domain(), u"NSCocoaErrorDomain"_s);
    EXPECT_EQ(error.code(), GetParam().code);
    // The description names the file by its name.
    EXPECT_TRUE(error.localizedDescription().contains(u"a.txt"_s));
    ASSERT_NE(error.underlyingError(), nullptr);
    EXPECT_EQ(error.underlyingError()->domain(), u"NSPOSIXErrorDomain"_s);
    EXPECT_EQ(error.underlyingError()->code(), GetParam().errnoValue);
    // The POSIX error underneath carries the errno itself and a description of its own.
    EXPECT_FALSE(error.underlyingError()->localizedDescription().isEmpty());
}

// The codes are Foundation's file codes in NSCocoaErrorDomain: 4 no such file, 513 no write
// permission, 642 read-only volume and 512 an unknown write error, which takes EXDEV, EISDIR and
// EBUSY.
INSTANTIATE_TEST_SUITE_P(Errno, RQErrorTest,
                         ::testing::Values(ErrnoCase{ENOENT, 4}, ErrnoCase{EACCES, 513}, ErrnoCase{EPERM, 513},
                                           ErrnoCase{EROFS, 642}, ErrnoCase{EXDEV, 512}, ErrnoCase{EISDIR, 512},
                                           ErrnoCase{EBUSY, 512}));

// A volume's trash folder that someone else could have planted: a link (to a folder they can
// read), or a folder of another user. Nothing may go there; the item stays where it was.
struct PlantedTrashCase
{
    // The case's name also names the test instance.
    const char *name;
    // Set when the case has to give a folder to another owner, which only root can.
    bool needsRoot;
    // Builds the planted trash inside the given volume folder before the item is trashed.
    void (*plant)(const QString &volume);
};

class PlantedTrashTest : public RemovalFixture, public ::testing::WithParamInterface<PlantedTrashCase>
{
};

TEST_P(PlantedTrashTest, ItemIsNotTrashedIntoAPlantedTrashFolder)
{
    // Cases that chown to another user are skipped for any uid but 0.
    if (GetParam().needsRoot && ::getuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user";
    if (!mountTmpfs(u"volume"_s))
        GTEST_SKIP() << "this process may not mount a file system (needs root)";
    const QString volume = dataPath(u"volume"_s);
    const QString path = m_folder.writeFile(u"data/volume/a.txt"_s, "a");
    // volume/elsewhere holds files/ and info/, so a link to it looks like a complete trash to
    // anything that follows the link.
    m_folder.makeFolder(u"data/volume/elsewhere/files"_s);
    m_folder.makeFolder(u"data/volume/elsewhere/info"_s);
    GetParam().plant(volume);
    // The snapshot is taken after planting, so anything the trash writes afterwards shows up as a
    // change.
    const Snapshot before = snapshot();

    const auto error = Trash().moveItemToTrash(path);

    EXPECT_TRUE(error);
    // No exception: the item itself must also stay where it was.
    expectUntouchedExcept(before, {});
    EXPECT_TRUE(QDir(volume + "/elsewhere/files"_L1).isEmpty());
}

namespace {

QString userTrash(const QString &volume)
{
    // The per-user trash of a volume, e.g. volume/.Trash-1000 for uid 1000.
    return volume + "/.Trash-"_L1 + QString::number(::getuid());
}

void linkTo(const QString &target, const QString &link)
{
    // ASSERT in a void helper only leaves the helper; the failure is still recorded for the test.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Unlike m_folder.makeFolder, this sets an exact mode and gives the folder to the given user and
// group.
void makeFolder(const QString &path, mode_t mode, uid_t owner)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0);
    // chmod after mkdir, because mkdir's mode is cut by the umask and the sticky bit needs setting
    // explicitly.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    // A chown to another id needs root, which the needsRoot flag of the case guards.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedTrashTest,
    ::testing::Values(
        PlantedTrashCase{"UserTrashIsALink", false,
                         [](const QString &volume) { linkTo(volume + "/elsewhere"_L1, userTrash(volume)); }},
        PlantedTrashCase{"SharedTrashUserFolderIsALink", false,
                         [](const QString &volume) {
                             // The shared ".Trash" is a real sticky folder of the user, so the
                             // only fault planted is the per-uid folder inside it being a link.
                             makeFolder(volume + "/.Trash"_L1, 01777, ::getuid());
                             linkTo(volume + "/elsewhere"_L1, volume + "/.Trash/"_L1 + QString::number(::getuid()));
                         }},
        PlantedTrashCase{"UserTrashFilesFolderIsALink", false,
                         [](const QString &volume) {
                             // User trash and info/ are real and owner-only, so the only fault is
                             // files/ being a link.
                             makeFolder(userTrash(volume), 0700, ::getuid());
                             makeFolder(userTrash(volume) + "/info"_L1, 0700, ::getuid());
                             linkTo(volume + "/elsewhere/files"_L1, userTrash(volume) + "/files"_L1);
                         }},
        PlantedTrashCase{"UserTrashBelongsToSomeoneElse", true,
                         [](const QString &volume) {
                             // A world-writable trash with files/ and info/, all owned by uid 4242
                             // rather than the user.
                             makeFolder(userTrash(volume), 0777, 4242);
                             makeFolder(userTrash(volume) + "/files"_L1, 0777, 4242);
                             makeFolder(userTrash(volume) + "/info"_L1, 0777, 4242);
                         }}),
    [](const ::testing::TestParamInfo<PlantedTrashCase> &param) { return std::string(param.param.name); });

// A trash whose info folder takes no new entry fails the item instead of trying forever.
TEST_F(TrashTest, TrashWhoseInfoFolderIsNotWritableFailsTheItem)
{
    const QString path = m_folder.writeFile(u"data/a.txt"_s, "a");
    // makeHomeTrash returns an empty result on success, like moveItemToTrash.
    ASSERT_FALSE(Trash::makeHomeTrash());
    m_folder.makeFolder(u"home/.local/share/Trash/files"_s);
    const QString info = m_folder.makeFolder(u"home/.local/share/Trash/info"_s);
    // An immutable info folder takes no new entry even for root; where the file system cannot set
    // the flag, the test is skipped.
    if (!makeImmutable(info))
        GTEST_SKIP() << "this file system cannot make a folder immutable";

    const auto error = Trash().moveItemToTrash(path);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QLatin1StringView(Trash::errorDomain));
    // A trash that takes no info file is reported as Trash::NotWritable in the trash's own domain.
    EXPECT_EQ(error->code(), Trash::NotWritable);
    EXPECT_TRUE(error->localizedDescription().contains(u"a.txt"_s)) << "names the item, not the trash";
    // The item was not moved without an info file.
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Trashed items never replace what the trash already holds, whether it has an info file or
// not, and each gets the info file the trash needs to put it back.
TEST_F(TrashTest, SameNameTrashedAgainGetsANameOfItsOwn)
{
    ASSERT_FALSE(Trash::makeHomeTrash());
    // A file already in files/ with no info file of its own must still not be replaced.
    m_folder.writeFile(u"home/.local/share/Trash/files/b.txt"_s, "left over");
    QStringList trashedPaths;
    // The two "a.txt" items clash with each other, and "b.txt" clashes with the leftover.
    for (const auto &[name, content] : {std::pair{"a.txt", "first"}, {"a.txt", "second"}, {"b.txt", "b"}}) {
        const QString path = m_folder.writeFile(u"data/"_s + QLatin1StringView(name), content);
        QString trashed;
        EXPECT_FALSE(Trash().moveItemToTrash(path, &trashed)) << name;
        EXPECT_FALSE(QFileInfo::exists(path));
        QFile moved(trashed);
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(moved.readAll(), QByteArray(content));
        // The info file is named after the name the item took in the trash plus ".trashinfo".
        QFile info(homeTrash() + "/info/"_L1 + QFileInfo(trashed).fileName() + ".trashinfo"_L1);
        ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(info.readAll().contains(QByteArray("Path=" + QFile::encodeName(path) + "\n")));
        trashedPaths.append(trashed);
    }
    // Three different places, so no item replaced another.
    EXPECT_EQ(QSet<QString>(trashedPaths.cbegin(), trashedPaths.cend()).size(), 3);
    QFile leftOver(homeTrash() + "/files/b.txt"_L1);
    ASSERT_TRUE(leftOver.open(QIODevice::ReadOnly));
    EXPECT_EQ(leftOver.readAll(), QByteArray("left over"));
}

// Names another program took before, in "files" alone, in "info" alone or in both, are
// passed over, however many there are, and none of them is replaced.
TEST_F(TrashTest, ManyNamesTakenBeforeArePassedOver)
{
    const struct {
        const char *where;
        bool inFiles;
        bool inInfo;
    } cases[] = {{"files only", true, false}, {"info only", false, true}, {"both", true, true}};
    for (const auto &taken : cases) {
        // Each case starts from a fresh trash holding only its taken names.
        QDir(homeTrash()).removeRecursively();
        ASSERT_FALSE(Trash::makeHomeTrash());
        m_folder.makeFolder(u"home/.local/share/Trash/files"_s);
        const QString info = m_folder.makeFolder(u"home/.local/share/Trash/info"_s);
        // 1200 names, cover.jpg and cover-1.jpg to cover-1199.jpg, are taken in files/, info/ or
        // both, as the case says.
        for (int number = 0; number < 1200; ++number) {
            const QString name = number == 0 ? u"cover.jpg"_s : u"cover-%1.jpg"_s.arg(number);
            if (taken.inFiles)
                m_folder.writeFile(u"home/.local/share/Trash/files/"_s + name, "taken");
            if (taken.inInfo)
                m_folder.writeFile(u"home/.local/share/Trash/info/"_s + name + ".trashinfo"_L1, "taken");
        }
        // Kept to prove below that none of the taken entries was replaced.
        const Snapshot takenBefore = trashSnapshot();

        // One Trash object trashes all twenty items, so any name state it keeps from one item
        // carries to the next.
        Trash trash;
        QSet<QString> trashedPaths;
        for (int index = 0; index < 20; ++index) {
            // Each item lies in its own data/<index> folder, so all twenty share the name
            // cover.jpg.
            const QString path = m_folder.writeFile(u"data/%1/cover.jpg"_s.arg(index), "new");
            QString trashed;
            ASSERT_FALSE(trash.moveItemToTrash(path, &trashed)) << taken.where << " " << index;
            QFile moved(trashed);
            ASSERT_TRUE(moved.open(QIODevice::ReadOnly)) << taken.where;
            EXPECT_EQ(moved.readAll(), QByteArray("new")) << taken.where;
            QFile itsInfo(info + u'/' + QFileInfo(trashed).fileName() + ".trashinfo"_L1);
            ASSERT_TRUE(itsInfo.open(QIODevice::ReadOnly)) << taken.where;
            EXPECT_TRUE(itsInfo.readAll().contains(QByteArray("\nPath=" + QFile::encodeName(path) + "\n"))) << taken.where;
            EXPECT_TRUE(QFileInfo(trashed).fileName().endsWith(u".jpg"_s)) << "the extension stays";
            trashedPaths.insert(trashed);
        }
        // Twenty items, twenty distinct places in the trash.
        EXPECT_EQ(trashedPaths.size(), 20) << taken.where;
        const Snapshot after = trashSnapshot();
        // Each entry taken before must still hold its "taken" content.
        for (auto entry = takenBefore.cbegin(); entry != takenBefore.cend(); ++entry)
            EXPECT_EQ(after.value(entry.key()), entry.value()) << taken.where << " " << qPrintable(entry.key());
    }
}

// Qt takes a dangling link of the same name in the trash for a free name; the item then fails
// and stays, and the link stays too.
TEST_F(TrashTest, DanglingLinkOfTheSameNameInTheTrashIsNotReplaced)
{
    ASSERT_FALSE(Trash::makeHomeTrash());
    m_folder.makeFolder(u"home/.local/share/Trash/files"_s);
    const QByteArray link = QFile::encodeName(homeTrash() + "/files/c.txt"_L1);
    // A symlink to "nowhere" is dangling, so a check for existence sees the name as free.
    ASSERT_EQ(::symlink("nowhere", link.constData()), 0);
    const QString path = m_folder.writeFile(u"data/c.txt"_s, "c");

    QString trashed;
    const auto error = Trash().moveItemToTrash(path, &trashed);

    // Either outcome is allowed, but it has to be consistent: an error leaves the item in place,
    // success leaves none.
    EXPECT_EQ(QFileInfo::exists(path), bool(error));
    char target[16] = {};
    // "nowhere" is 7 bytes; the buffer is zeroed and one byte short, so the result ends with a NUL
    // and STREQ can compare it.
    EXPECT_EQ(::readlink(link.constData(), target, sizeof target - 1), 7);
    EXPECT_STREQ(target, "nowhere");
}

// The info file's name is the item's plus ".trashinfo": a name too long for that is shortened in
// the trash, before a whole character, keeping its extension, and its info file names the item
// whole; one that fits keeps its name.
TEST_F(TrashTest, NameTooLongForItsInfoFileIsShortenedInTheTrash)
{
    // 241 + 4 = 245 bytes, and 245 + 10 for ".trashinfo" = 255, the longest name that fits.
    const QString fitting = QString(241, u'f') + ".txt"_L1;
    // 246 bytes, 255 bytes and, with 125 two-byte UTF-8 "é" plus ".jpeg", 250 + 5 = 255 bytes:
    // each is more than 255 with ".trashinfo" added.
    for (const QString &name : QStringList{fitting, QString(246, u'n'), QString(251, u'n') + ".txt"_L1,
                                           QString(125, u'\u00e9') + ".jpeg"_L1}) {
        const QString path = m_folder.writeFile(u"data/"_s + name, "n");

        QString trashed;
        const auto error = Trash().moveItemToTrash(path, &trashed);

        ASSERT_FALSE(error) << name.size() << ": " << error->localizedDescription().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        const QString trashedName = QFileInfo(trashed).fileName();
        EXPECT_TRUE(QFileInfo::exists(trashed)) << qPrintable(trashed);
        // The encoded name plus ".trashinfo" (10 bytes) must fit in 255 bytes.
        EXPECT_LE(QFile::encodeName(trashedName).size() + 10, 255);
        // Only the fitting name keeps its own name.
        EXPECT_EQ(trashedName == name, name == fitting);
        // The extension stays, and for the 246 "n" name it is empty both times.
        EXPECT_EQ(QFileInfo(trashedName).suffix(), QFileInfo(name).suffix());
        // The cut keeps a prefix of the original name; with "é" it falls between characters, never
        // inside one.
        EXPECT_TRUE(name.startsWith(QFileInfo(trashedName).completeBaseName()));
        QFile info(homeTrash() + "/info/"_L1 + trashedName + ".trashinfo"_L1);
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        // The path is percent-encoded with "/" left as it is, so the item's whole, unshortened
        // name must appear.
        const QByteArray pathLine = "\nPath=" + QFile::encodeName(path).toPercentEncoding("/") + '\n';
        EXPECT_TRUE(info.readAll().contains(pathLine));
    }
}

// A name that only just fits the info file's name still goes when its name is taken: it is
// shortened, before a whole character, so that the number fits, and keeps its extension.
TEST_F(TrashTest, LongNameTakenInTheTrashIsShortenedToFit)
{
    // 245 bytes, and 120 two-byte "é" plus ".txt" = 244 bytes: both fit, but with a number added
    // for a clash they would not.
    for (const QString &name : QStringList{QString(241, u'n') + ".txt"_L1, QString(120, u'\u00e9') + ".txt"_L1}) {
        // A fresh Trash per name; items of one name go through the same object.
        Trash trash;
        QStringList trashedNames;
        for (int index = 0; index < 3; ++index) {
            // Each copy lies in its own data/<index> folder, so all three share one name.
            const QString path = m_folder.writeFile(u"data/%1/"_s.arg(index) + name, "n");
            QString trashed;
            EXPECT_FALSE(trash.moveItemToTrash(path, &trashed)) << index;
            // The returned path must be the item's real place, even after the name was shortened.
            EXPECT_TRUE(QFileInfo::exists(trashed)) << "named as it lies: " << qPrintable(trashed);
            EXPECT_TRUE(trashed.endsWith(u".txt"_s));
            EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/info/"_L1 + QFileInfo(trashed).fileName() + ".trashinfo"_L1));
            trashedNames.append(QFileInfo(trashed).fileName());
        }
        EXPECT_EQ(QSet<QString>(trashedNames.cbegin(), trashedNames.cend()).size(), 3);
    }
}

// The info file says where the item came from, percent-encoded, and when it went; an info file
// already there (an item trashed and lost, or another program's) keeps its name and content.
TEST_F(TrashTest, InfoFileHoldsTheEncodedPathAndTheDateAndTakesAFreeName)
{
    ASSERT_FALSE(Trash::makeHomeTrash());
    // An info file that belongs to no item in files/ is planted under the name that "e f.txt"
    // would take.
    m_folder.writeFile(u"home/.local/share/Trash/info/e f.txt.trashinfo"_s, "someone else's");
    const QString path = m_folder.writeFile(u"data/e f%\u00e9.txt"_s, "e");
    // The earlier clash shares the name without "%\u00e9", so only the plain one clashes.
    const QString clashing = m_folder.writeFile(u"data/e f.txt"_s, "clash");

    QString trashed;
    ASSERT_FALSE(Trash().moveItemToTrash(path, &trashed));
    QString trashedClash;
    ASSERT_FALSE(Trash().moveItemToTrash(clashing, &trashedClash));

    // Its name is free, so it is kept.
    EXPECT_EQ(QFileInfo(trashed).fileName(), u"e f%\u00e9.txt"_s);
    QFile info(homeTrash() + u"/info/e f%\u00e9.txt.trashinfo"_s);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = info.readAll().split('\n');
    // Splitting three newline-ended lines gives four parts, the last one empty.
    ASSERT_EQ(lines.size(), 4) << "three lines, each ended";
    EXPECT_EQ(lines[0], QByteArray("[Trash Info]"));
    const QByteArray encodedFolder = QFile::encodeName(dataPath(QString())).toPercentEncoding("/");
    // Space becomes %20, "%" becomes %25 and "é", C3 A9 in UTF-8, becomes %C3%A9.
    EXPECT_EQ(lines[1], "Path=" + encodedFolder + "e%20f%25%C3%A9.txt");
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    // mid(13) skips "DeletionDate=", which is 13 characters long; the date carries no zone.
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), u"yyyy-MM-dd'T'HH:mm:ss"_s).isValid())
        << lines[2].constData();
    EXPECT_TRUE(lines[3].isEmpty());

    // The planted info file takes the name, so the clashing item gets another one.
    EXPECT_NE(QFileInfo(trashedClash).fileName(), u"e f.txt"_s);
    EXPECT_TRUE(QFileInfo(trashedClash).fileName().endsWith(u".txt"_s)) << "the extension stays";
    QFile other(homeTrash() + "/info/e f.txt.trashinfo"_L1);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
    QFile clashInfo(homeTrash() + "/info/"_L1 + QFileInfo(trashedClash).fileName() + ".trashinfo"_L1);
    ASSERT_TRUE(clashInfo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(clashInfo.readAll().contains(QByteArray("\nPath=" + encodedFolder + "e%20f.txt\n")));
}

// A trash that lost its folders after an earlier item of the run (emptied folders and all, or made
// anew) still takes the items after it, each with its info file, in the trash as it is now.
TEST_F(TrashTest, TrashThatLostItsFoldersDuringARunTakesTheNextItems)
{
    // An empty string stands for the whole trash; the others for only its files/ or its info/
    // folder.
    const QStringList lostParts = {QString(), u"/files"_s, u"/info"_s};
    for (const QString &lost : lostParts) {
        // Each case starts with no home trash, and one Trash object serves both of its items.
        QDir(homeTrash()).removeRecursively();
        Trash trash;
        const QString first = m_folder.writeFile(u"data/first.txt"_s, "first");
        ASSERT_FALSE(trash.moveItemToTrash(first)) << qPrintable(lost);
        // This runs after the first item, so whatever the Trash object learned of its folders is
        // now out of date.
        ASSERT_TRUE(QDir(homeTrash() + lost).removeRecursively()) << qPrintable(lost);
        const QString next = m_folder.writeFile(u"data/next.txt"_s, "next");

        QString trashed;
        const auto error = trash.moveItemToTrash(next, &trashed);

        EXPECT_FALSE(error) << qPrintable(lost) << " " << qPrintable(error ? error->localizedDescription() : QString());
        EXPECT_FALSE(QFileInfo::exists(next)) << qPrintable(lost);
        // The trash is empty again, so the item keeps its plain name.
        EXPECT_EQ(trashed, homeTrash() + "/files/next.txt"_L1) << qPrintable(lost);
        EXPECT_TRUE(QFileInfo::exists(trashed)) << qPrintable(lost);
        EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/info/next.txt.trashinfo"_L1)) << qPrintable(lost);
    }
}

// Items of one run that go in different seconds each carry the second they went, in local time.
TEST_F(TrashTest, EachInfoFileTellsTheSecondItsItemWent)
{
    Trash trash;
    qint64 lastSecond = -1;
    for (const QString &name : {u"early.txt"_s, u"late.txt"_s}) {
        // Waits until the clock has passed the second in which the last item went, so the two
        // items go in different seconds.
        while (QDateTime::currentSecsSinceEpoch() <= lastSecond)
            QThread::msleep(10);
        const QString path = m_folder.writeFile(u"data/"_s + name, "x");
        // Cut to a whole second, because the info file carries only seconds.
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        ASSERT_FALSE(trash.moveItemToTrash(path)) << qPrintable(name);
        const QDateTime after = QDateTime::currentDateTime();
        // The next item must start after this second.
        lastSecond = after.toSecsSinceEpoch();

        QFile info(homeTrash() + "/info/"_L1 + name + ".trashinfo"_L1);
        ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray text = info.readAll();
        // The 13 characters of "DeletionDate=" are skipped to reach the value.
        const qsizetype start = text.indexOf("DeletionDate=") + 13;
        const QDateTime went =
            QDateTime::fromString(QString::fromLatin1(text.mid(start, text.indexOf('\n', start) - start)),
                                  u"yyyy-MM-dd'T'HH:mm:ss"_s);
        // Without a zone, fromString gives local time, so the file's time must lie between the
        // local clock read before and after the move.
        EXPECT_LE(before, went) << qPrintable(name) << " " << text.constData();
        EXPECT_LE(went, after) << qPrintable(name) << " " << text.constData();
    }
}

// A volume with no room left for the info file (no inode for it, or no block for its text)
// fails the item at once with the volume's own error; nothing moves, no info file is left.
struct FullVolumeCase
{
    // The name also names the test instance.
    const char *name;
    // tmpfs mount options that make the volume run out of inodes or of blocks.
    const char *options;
    // True to use up the inodes, false to use up the blocks.
    bool fillInodes;
};

class FullTrashTest : public RemovalFixture, public ::testing::WithParamInterface<FullVolumeCase>
{
};

namespace {

// Empty files until no inode is left, or one file until no block is left.
void fill(const QString &volume, bool inodes)
{
    // A page-sized block is written on each pass when blocks are filled.
    const QByteArray block(4096, 'x');
    for (int index = 0; index < 100000; ++index) {
        // For inodes, a new empty file on each pass; for blocks, always filler-0, made longer.
        const QByteArray name = QFile::encodeName(volume + "/filler-"_L1 + QString::number(inodes ? index : 0));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // When open fails, it must be for lack of room.
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            return;
        }
        // When filling inodes nothing is written, so the pass counts as written.
        const bool written = inodes || ::write(fd, block.constData(), size_t(block.size())) == block.size();
        // Saved before close, which may change errno.
        const int writeErrno = errno;
        ::close(fd);
        if (!written) {
            ASSERT_EQ(writeErrno, ENOSPC);
            return;
        }
    }
    // Reached only if 100000 passes never ran out of room.
    FAIL() << "the volume never filled";
}

} // namespace

TEST_P(FullTrashTest, FullVolumeFailsTheItemWithoutMovingIt)
{
    // Mounting needs root; the message names the test that covers a full info folder without it.
    if (!mountTmpfs(u"volume"_s, GetParam().options))
        GTEST_SKIP() << "this process may not mount a file system (needs root); "
                        "TrashWhoseInfoFolderIsNotWritableFailsTheItem covers an info folder that takes nothing";
    const QString trash = u"data/volume/.Trash-%1"_s.arg(::getuid());
    // The trash folders are made before the volume fills, so only the info file finds no room.
    const QString info = m_folder.makeFolder(trash + "/info"_L1);
    const QString files = m_folder.makeFolder(trash + "/files"_L1);
    const QString path = m_folder.writeFile(u"data/volume/a.txt"_s, "a");
    fill(dataPath(u"volume"_s), GetParam().fillInodes);

    const auto error = Trash().moveItemToTrash(path);

    ASSERT_TRUE(error);
    // The trash's own code comes with the volume's ENOSPC underneath.
    EXPECT_EQ(error->code(), Trash::NotWritable);
    ASSERT_NE(error->underlyingError(), nullptr);
    EXPECT_EQ(error->underlyingError()->code(), ENOSPC);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Neither info/ nor files/ gained anything, so no info file is left behind.
    EXPECT_TRUE(QDir(info).isEmpty());
    EXPECT_TRUE(QDir(files).isEmpty());
}

// nr_inodes=64 runs out of inodes with the blocks left over, and size=64k runs out of blocks.
INSTANTIATE_TEST_SUITE_P(Full, FullTrashTest,
                         ::testing::Values(FullVolumeCase{"NoInodeForTheInfoFile", "size=1m,nr_inodes=64", true},
                                           FullVolumeCase{"NoBlockForItsText", "size=64k", false}),
                         [](const auto &entry) { return std::string(entry.param.name); });
