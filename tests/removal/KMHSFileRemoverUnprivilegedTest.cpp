// Removals as an ordinary user meets them: a volume whose top only root may write (a data disk,
// a USB drive), a volume the user may write, a folder the user made read-only. Root writes
// everywhere, so each case runs in a child process that gave up its privileges first; the test's
// root part mounts the volume. Where this process may not mount, the cases are skipped.

#include "support/RemovalFixture.h"

#include "removal/AsideFolders.h"
#include "removal/AsideJournal.h"
#include "removal/LeftOverRecovery.h"
#include "removal/RemovalError.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t nobody = 65534;

// The entries of the folder below data/, hidden ones too.
QStringList entriesOf(const RemovalFixture &self, const QString &relative)
{
    return QDir(self.dataPath(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList records()
{
    return QDir(AsideJournal::folderPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct UnprivilegedCase
{
    const char *name;
    // The volume's mount options: its top is root's, or everyone's.
    const char *volumeOptions;
    bool useTrash;
    // The item's folder is made read-only by its owner before the removal.
    bool readOnlyFolder;
    // What the item ends as: removed, or left with its error's text starting so.
    const char *failureStart;
};

void PrintTo(const UnprivilegedCase &test, std::ostream *stream)
{
    *stream << test.name;
}

const UnprivilegedCase cases[] = {
    {"DeletedOnAVolumeWhoseTopIsNotTheUsers", "size=1m,mode=755", false, false, nullptr},
    {"NoTrashOnAVolumeWhoseTopIsNotTheUsers", "size=1m,mode=755", true, false,
     "The disk of \u201ca.txt\u201d has no Trash you may use, so it was not moved to the Trash. To delete it for "
     "good instead, turn off \u201cMove to the Trash\u201d in Preferences."},
    {"TrashedOnAVolumeTheUserMayWrite", "size=1m,mode=1777", true, false, nullptr},
    {"DeletedOnAVolumeTheUserMayWrite", "size=1m,mode=1777", false, false, nullptr},
    {"ReadOnlyFolderIsNotDeletedFrom", "size=1m,mode=755", false, true, "\u201ca.txt\u201d couldn\u2019t be removed."},
    {"ReadOnlyFolderIsNotTrashedFrom", "size=1m,mode=1777", true, true, "\u201ca.txt\u201d couldn\u2019t be removed."},
};

class KMHSFileRemoverUnprivilegedTest : public RemovalFixture, public ::testing::WithParamInterface<UnprivilegedCase>
{
protected:
    // Mounts data/volume with the options and gives data/volume/mine, and the test's own folders,
    // to "nobody"; false when this process may not mount.
    bool prepareVolume(const char *options)
    {
        if (!mountTmpfs(u"volume"_s, options))
            return false;
        m_folder.makeFolder(u"data/volume/mine"_s);
        for (const QString &relative : {u"data"_s, u"data/volume/mine"_s, u"home"_s})
            ::chown(QFile::encodeName(m_folder.filePath(relative)).constData(), nobody, nobody);
        return true;
    }

    // Runs the check as "nobody" in a child process; what it finds wrong comes back on its
    // standard error and fails the test.
    void runUnprivileged(const std::function<QStringList()> &check)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const auto child = [this, &check] {
            if (!becomeNobodyOwning(m_folder.path()))
                ::_exit(2);
            const QStringList faults = check();
            std::fputs(qPrintable(faults.join(u'\n')), stderr);
            // _exit: the child leaves the parent's objects to the parent.
            ::_exit(faults.isEmpty() ? 0 : 1);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    }
};

} // namespace

// The item goes wherever the user may unlink it, by the remover's own folder made beside it when
// the volume's top is not the user's, and nothing of the remover's stays; where a Trash cannot be
// had, the item stays and its text says how to go on.
TEST_P(KMHSFileRemoverUnprivilegedTest, RemovesWhatTheUserMayRemoveAndSaysWhyNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the root part mounts the volume and gives it to an unprivileged user";
    const UnprivilegedCase &test = GetParam();
    if (!prepareVolume(test.volumeOptions))
        GTEST_SKIP() << "this process may not mount a file system";
    runUnprivileged([this, &test] {
        QStringList faults;
        file(u"volume/mine/a.txt"_s, "a copy");
        file(u"volume/mine/kept.txt"_s, "a copy");
        scan(u"volume/mine"_s);
        const auto item = scanned(u"volume/mine/a.txt"_s);
        if (test.readOnlyFolder)
            ::chmod(QFile::encodeName(dataPath(u"volume/mine"_s)).constData(), 0555);
        const Outcome outcome = remove({item}, test.useTrash);
        ::chmod(QFile::encodeName(dataPath(u"volume/mine"_s)).constData(), 0755);

        const QStringList expectedLeft = test.failureStart ? QStringList{u"a.txt"_s, u"kept.txt"_s}
                                                           : QStringList{u"kept.txt"_s};
        if (entriesOf(*this, u"volume/mine"_s) != expectedLeft)
            faults << u"left in the item's folder: "_s + entriesOf(*this, u"volume/mine"_s).join(u' ');
        const QString error = outcome.errors.value(item->path()).localizedDescription();
        if (test.failureStart && !error.startsWith(QString::fromUtf8(test.failureStart)))
            faults << u"the item's text: "_s + error;
        if (!test.failureStart && !outcome.errors.isEmpty())
            faults << u"failed: "_s + error;
        for (const QString &entry : entriesOf(*this, u"volume"_s)) {
            if (entry.startsWith(QString::fromLatin1(AsideFolders::namePrefix)))
                faults << u"left on the volume: "_s + entry;
        }
        if (!records().isEmpty())
            faults << u"records left: "_s + records().join(u' ');
        return faults;
    });
}

INSTANTIATE_TEST_SUITE_P(AsAnOrdinaryUser, KMHSFileRemoverUnprivilegedTest, ::testing::ValuesIn(cases),
                         [](const auto &entry) { return std::string(entry.param.name); });

class KMHSFileRemoverUnprivilegedManyFoldersTest : public KMHSFileRemoverUnprivilegedTest
{
};

// Items in many folders of a volume whose top is not the user's, each folder with the remover's
// own folder beside its item: all go with few descriptors open, and nothing of the remover's stays.
TEST_F(KMHSFileRemoverUnprivilegedManyFoldersTest, AllGoWithFewDescriptors)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the root part mounts the volume and gives it to an unprivileged user";
    if (!prepareVolume("size=4m,mode=755"))
        GTEST_SKIP() << "this process may not mount a file system";
    runUnprivileged([this] {
        constexpr int folders = 150;
        for (int index = 0; index < folders; ++index)
            file(u"volume/mine/%1/copy"_s.arg(index), "a copy");
        scan(u"volume/mine"_s);
        KMHSFileRemover::FileList items;
        for (int index = 0; index < folders; ++index)
            items.push_back(scanned(u"volume/mine/%1/copy"_s.arg(index)));
        // Fewer than three descriptors a folder.
        const struct rlimit few {128, 128};
        ::setrlimit(RLIMIT_NOFILE, &few);

        const Outcome outcome = remove(items, false);

        QStringList faults;
        for (const RQError &error : outcome.errors)
            faults << u"failed: "_s + error.localizedDescription();
        for (int index = 0; index < folders; ++index) {
            if (!entriesOf(*this, u"volume/mine/%1"_s.arg(index)).isEmpty())
                faults << u"left in %1: "_s.arg(index) + entriesOf(*this, u"volume/mine/%1"_s.arg(index)).join(u' ');
        }
        return faults;
    });
}

class LeftOverBesideItsItemTest : public KMHSFileRemoverUnprivilegedTest
{
protected:
    // A removal killed with data/volume/mine/items/x moved into the folder it made beside it (the
    // volume's top is not the user's); an empty answer when so.
    QStringList leaveAsideBesideIt()
    {
        const QString folderPath = dataPath(u"volume/mine/items"_s);
        file(u"volume/mine/items/x"_s, "content");
        AsideFolders folders({folderPath});
        const FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY));
        struct stat status {};
        ::fstat(folder.get(), &status);
        const int aside = folders.folderBeside(folder.get(), {status.st_dev, status.st_ino});
        if (aside < 0 || ::renameat(folder.get(), "x", aside, "x") != 0)
            return {u"could not move the item aside: "_s + QString::fromLocal8Bit(::strerror(errno))};
        if (entriesOf(*this, u"volume/mine/items"_s).size() != 1)
            return {u"not aside beside it: "_s + entriesOf(*this, u"volume/mine/items"_s).join(u' ')};
        return {};
    }

    // The start put x back into data/volume/mine/items and kept no record.
    QStringList expectPutBack(const LeftOverRecovery::Outcome &outcome)
    {
        QStringList faults;
        if (outcome.putBack != 1)
            faults << u"put back: %1"_s.arg(outcome.putBack);
        if (entriesOf(*this, u"volume/mine/items"_s) != QStringList{u"x"_s})
            faults << u"left in its folder: "_s + entriesOf(*this, u"volume/mine/items"_s).join(u' ');
        if (!records().isEmpty())
            faults << u"records left: "_s + records().join(u' ');
        return faults;
    }

    void SetUp() override
    {
        KMHSFileRemoverUnprivilegedTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the root part mounts the volume and gives it to an unprivileged user";
        if (!prepareVolume("size=1m,mode=755"))
            GTEST_SKIP() << "this process may not mount a file system";
    }
};

// The next start finds the item by its record and puts it back.
TEST_F(LeftOverBesideItsItemTest, NextStartPutsItBack)
{
    runUnprivileged([this] {
        if (const QStringList faults = leaveAsideBesideIt(); !faults.isEmpty())
            return faults;
        return expectPutBack(LeftOverRecovery::recoverLeftOvers());
    });
}

// The item's folder is renamed before the next start, and the folder the removal made goes with
// it: the start tells once where that folder was, keeps the record, and puts the item back once
// the folder has its name again.
TEST_F(LeftOverBesideItsItemTest, FolderRenamedAfterTheKillIsToldOnceAndWaitedFor)
{
    runUnprivileged([this] {
        QStringList faults = leaveAsideBesideIt();
        if (!faults.isEmpty())
            return faults;
        const QString own = entriesOf(*this, u"volume/mine/items"_s).first();
        if (!QDir().rename(dataPath(u"volume/mine/items"_s), dataPath(u"volume/mine/renamed"_s)))
            return QStringList{u"could not rename the folder"_s};

        const LeftOverRecovery::Outcome renamed = LeftOverRecovery::recoverLeftOvers();

        const QString expected = u"A removal of duplicates did not finish. Items may wait in hidden folders that "
                                 u"were moved or renamed with the folders they were in: \u201c%1\u201d in %2."_s.arg(
                                     own, dataPath(u"volume/mine/items"_s));
        if (renamed.message() != expected)
            faults << u"told: "_s + renamed.message();
        if (records().size() != 1)
            faults << u"records: "_s + records().join(u' ');
        if (!LeftOverRecovery::recoverLeftOvers().isEmpty())
            faults << u"told twice"_s;
        QDir().rename(dataPath(u"volume/mine/renamed"_s), dataPath(u"volume/mine/items"_s));
        return faults + expectPutBack(LeftOverRecovery::recoverLeftOvers());
    });
}
