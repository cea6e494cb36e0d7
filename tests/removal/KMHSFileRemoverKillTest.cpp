// A removal killed (SIGKILL) at a random moment, in each mode, by a program of its own: nothing
// outside the list is touched, no listed item is lost outside the Trash in the trash modes, at
// most the one item in flight lacks its link or lies aside, and the next start of the remover
// puts a left-over back or into the Trash, with a log line. A few kills per mode here;
// MARROWICK_KILL_RUNS and MARROWICK_KILL_ITEMS set them for a longer run.

#include "support/RemovalFixture.h"

#include "removal/AsideFolders.h"
#include "removal/AsideJournal.h"
#include "removal/LeftOverRecovery.h"
#include "support/LogCapture.h"
#include "support/LoopVolume.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

int fromEnvironment(const char *name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

struct KillMode
{
    const char *name;
    const char *argument;
    bool useTrash;
    bool makeLinks;
};

void PrintTo(const KillMode &mode, std::ostream *stream)
{
    *stream << mode.name;
}

// The name of the listed item a log line names.
QString itemNameIn(const QString &line)
{
    static const QRegularExpression item(u"/copies/([0-9]+)"_s);
    return item.match(line).captured(1);
}

// What a run left, counted.
struct Tally
{
    int runs = 0;
    int leftAside = 0;
    int putBack = 0;
    int trashed = 0;
    int withoutLink = 0;
};

// Starts the removal in a program of its own and kills it.
class KillFixture : public RemovalFixture
{
protected:
    virtual const KillMode &mode() const = 0;

    // copies/N, each the copy of kept/N (one in folderEvery a folder of two files), and other/N,
    // never listed.
    void makeTree(int items, int folderEvery)
    {
        QDir(dataPath(QString())).removeRecursively();
        for (int index = 0; index < items; ++index) {
            const QString name = QString::number(index);
            const QByteArray content = "listed " + name.toLatin1();
            for (const QString &side : {u"copies/"_s, u"kept/"_s}) {
                if (index % folderEvery == 7) {
                    file(side + name + u"/a.txt"_s, content + " a");
                    file(side + name + u"/b.txt"_s, content + " b");
                } else {
                    file(side + name, content);
                }
            }
            file(u"other/"_s + name, "never listed " + name.toLatin1());
        }
    }

    // Starts the removal and kills it after delayMicroseconds of removing (never, when negative);
    // answers how long it removed.
    qint64 runChild(qint64 delayMicroseconds)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(MARROWICK_REMOVAL_CHILD), {dataPath(QString()), QString::fromLatin1(mode().argument)});
        EXPECT_TRUE(child.waitForStarted(30000));
        while (!child.canReadLine() && child.waitForReadyRead(60000)) {
        }
        EXPECT_EQ(child.readLine().trimmed(), QByteArray("removing"));
        QElapsedTimer removing;
        removing.start();
        if (delayMicroseconds >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
            child.kill();
        }
        EXPECT_TRUE(child.waitForFinished(120000));
        return removing.nsecsElapsed() / 1000;
    }

    // The names of the items in the remover's own folders of the home volume (where the data lies).
    QStringList asideEntries() const { return asideEntriesIn(m_folder.filePath(u"home/.local/share"_s)); }

    // The names of the items in the remover's own folders in the place folder.
    static QStringList asideEntriesIn(const QString &placePath)
    {
        QStringList entries;
        const QDir place(placePath);
        const QString pattern = QString::fromLatin1(AsideFolders::namePrefix) + u'*';
        for (const QString &own : place.entryList({pattern}, QDir::AllEntries | QDir::Hidden)) {
            const QDir ownFolder(place.filePath(own));
            for (const QString &subfolder : ownFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                entries += QDir(ownFolder.filePath(subfolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        }
        return entries;
    }
};

class KMHSFileRemoverKillTest : public KillFixture, public ::testing::WithParamInterface<KillMode>
{
protected:
    const KillMode &mode() const override { return GetParam(); }

    // Each listed item is as it was (a folder whose deletion had begun before it was put back:
    // what is left of it), replaced by its link, in the Trash (trash modes) or gone (delete
    // modes); answers those that went without a link in a link mode.
    int checkListedItems(const Snapshot &before, int items, const QStringList &aside,
                         const QStringList &halfDeleted = {})
    {
        const KillMode &mode = GetParam();
        const Snapshot after = snapshot();
        int withoutLink = 0;
        for (int index = 0; index < items; ++index) {
            const QString name = QString::number(index);
            const QString place = u"copies/"_s + name;
            const QByteArray now = after.value(place);
            if (now.isEmpty()) {
                if (mode.useTrash) {
                    EXPECT_TRUE(QFileInfo::exists(homeTrash() + "/files/"_L1 + name) || aside.contains(name))
                        << "lost outside the Trash: " << index;
                }
                if (mode.makeLinks && !aside.contains(name))
                    ++withoutLink;
            } else if (now.startsWith("L:")) {
                EXPECT_TRUE(mode.makeLinks);
                EXPECT_EQ(now, "L:" + dataPath(u"kept/"_s + name).toUtf8());
            } else {
                for (auto entry = before.lowerBound(place); entry != before.cend() && entry.key().startsWith(place); ++entry) {
                    const bool inside = entry.key().startsWith(place + u'/');
                    if (inside && halfDeleted.contains(name) && !after.contains(entry.key()))
                        continue;
                    if (entry.key() == place || inside) {
                        EXPECT_EQ(after.value(entry.key()), entry.value()) << "changed: " << entry.key().toStdString();
                    }
                }
            }
        }
        return withoutLink;
    }

    void killOnce(int items, qint64 delay, Tally &tally)
    {
        makeTree(items, 50);
        const Snapshot before = snapshot();
        runChild(delay);

        expectUntouchedExcept(before, {u"copies"_s});
        const QStringList aside = asideEntries();
        EXPECT_LE(aside.size(), 1) << "items left aside: " << aside.join(u' ').toStdString();
        const int withoutLink = checkListedItems(before, items, aside);
        EXPECT_LE(withoutLink + aside.size(), 1) << "items without their link: " << withoutLink;

        LogCapture log;
        remove({}, false);
        EXPECT_TRUE(asideEntries().isEmpty());
        EXPECT_TRUE(QDir(AsideJournal::folderPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // No info file of the Trash is left without its item.
        for (const QString &info : QDir(homeTrash() + "/info"_L1).entryList(QDir::Files | QDir::Hidden)) {
            const QFileInfo item(homeTrash() + "/files/"_L1 + info.chopped(int(qstrlen(".trashinfo"))));
            EXPECT_TRUE(item.exists() || item.isSymLink()) << "info file without its item: " << info.toStdString();
        }
        const int putBack = int(log.lines().filter(u"Put back "_s).size());
        const int trashed = int(log.lines().filter(u"Moved "_s).size());
        EXPECT_EQ(putBack + trashed, aside.size()) << log.lines().join(u'\n').toStdString();
        QStringList halfDeleted;
        for (const QString &line : log.lines().filter(u"its deletion had begun"_s))
            halfDeleted.append(itemNameIn(line));
        checkListedItems(before, items, {}, halfDeleted);
        expectUntouchedExcept(before, {u"copies"_s});

        ++tally.runs;
        tally.leftAside += int(aside.size());
        tally.putBack += putBack;
        tally.trashed += trashed;
        tally.withoutLink += withoutLink;
    }
};

} // namespace

TEST_P(KMHSFileRemoverKillTest, KilledRemovalLosesNothingAndItsLeftOverIsRecoveredAtTheNextStart)
{
    const int items = fromEnvironment("MARROWICK_KILL_ITEMS", 1000);
    const int runs = fromEnvironment("MARROWICK_KILL_RUNS", 3);
    makeTree(items, 50);
    const qint64 duration = runChild(-1);
    std::minstd_rand random(std::random_device{}());
    Tally tally;
    for (int run = 0; run < runs; ++run) {
        // The first kill falls in the middle of the removal, the others anywhere in it.
        const qint64 delay = run == 0 ? duration / 2 : qint64(random() % quint64(duration + 1));
        killOnce(items, delay, tally);
        if (HasFailure())
            break;
    }
    std::printf("%s: %d kills of a removal of %d items (%lld us): %d left aside (%d put back, %d moved to the Trash), "
                "%d gone without their link\n",
                GetParam().name, tally.runs, items, qlonglong(duration), tally.leftAside, tally.putBack,
                tally.trashed, tally.withoutLink);
}

INSTANTIATE_TEST_SUITE_P(Modes, KMHSFileRemoverKillTest,
                         ::testing::Values(KillMode{"Trash", "trash", true, false},
                                           KillMode{"Delete", "delete", false, false},
                                           KillMode{"TrashAndLinks", "trash,links", true, true},
                                           KillMode{"DeleteAndLinks", "delete,links", false, true}),
                         [](const auto &mode) { return std::string(mode.param.name); });

class KMHSFileRemoverKillVolumeAwayTest : public KMHSFileRemoverKillTest
{
};

// The items lie on a disk of their own; the removal is killed with one of them aside on that disk,
// which is then unplugged: the next start tells once which disk is missing and keeps the record.
// Plugged in at another place, the start after puts the item back there (or into that disk's
// Trash, as ever where its place holds a link the record missed). Nothing is lost.
TEST_P(KMHSFileRemoverKillVolumeAwayTest, LeftOverWaitsForItsDiskAndGoesBackWhereverItIsMounted)
{
    const QString dataFolder = m_folder.filePath(u"data"_s);
    LoopVolume disk(m_folder.filePath(u"disk.img"_s), 32);
    if (!disk.mount(dataFolder))
        GTEST_SKIP() << "this process may not make and mount a file system";
    constexpr int items = 300;
    makeTree(items, 50);
    const qint64 duration = runChild(-1);
    std::minstd_rand random(std::random_device{}());
    QStringList aside;
    Snapshot before;
    // About one kill in three leaves an item aside.
    for (int run = 0; run < 30 && aside.isEmpty(); ++run) {
        makeTree(items, 50);
        before = snapshot();
        runChild(qint64(random() % quint64(duration + 1)));
        aside = asideEntriesIn(dataFolder);
    }
    if (aside.isEmpty())
        GTEST_SKIP() << "no kill left an item aside";
    ASSERT_EQ(aside.size(), 1);
    disk.unmount();

    LogCapture log;
    const LeftOverRecovery::Outcome away = LeftOverRecovery::recoverLeftOvers();
    EXPECT_EQ(away.waitingDisks, QStringList{dataFolder});
    EXPECT_TRUE(LeftOverRecovery::recoverLeftOvers().isEmpty()) << "told once";

    const QString elsewhere = m_folder.filePath(u"elsewhere"_s);
    ASSERT_TRUE(disk.mount(elsewhere));
    const LeftOverRecovery::Outcome back = LeftOverRecovery::recoverLeftOvers();
    // Put back, or to the Trash of the disk where a kill came before its link was recorded.
    EXPECT_EQ(back.putBack + back.trashed, 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(asideEntriesIn(elsewhere).isEmpty());
    EXPECT_TRUE(QDir(AsideJournal::folderPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    disk.unmount();
    ASSERT_TRUE(disk.mount(dataFolder));
    QStringList halfDeleted;
    for (const QString &line : log.lines().filter(u"its deletion had begun"_s))
        halfDeleted.append(itemNameIn(line));
    checkListedItems(before, items, {}, halfDeleted);
    expectUntouchedExcept(before, {u"copies"_s});
    std::printf("%s: an item left aside (%s) waited for its disk and went back when it was mounted elsewhere\n",
                GetParam().name, qPrintable(aside.first()));
}

INSTANTIATE_TEST_SUITE_P(DeleteModes, KMHSFileRemoverKillVolumeAwayTest,
                         ::testing::Values(KillMode{"Delete", "delete", false, false},
                                           KillMode{"DeleteAndLinks", "delete,links", false, true}),
                         [](const auto &mode) { return std::string(mode.param.name); });

namespace {

// One change another program makes between the kill and the next start, to the item in flight
// (the one left aside, else one picked at random).
struct Change
{
    const char *name;
    void (*apply)(RemovalFixture &self, const QString &item);
};

void PrintTo(const Change &change, std::ostream *stream)
{
    *stream << change.name;
}

// Rewritten in place to the same size, its times and its folder's set back.
void rewriteKeepingDates(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat file {};
    struct stat parent {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    ASSERT_EQ(::stat(folder.constData(), &parent), 0);
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
    rewritten.write(QByteArray(file.st_size, 'r'));
    rewritten.close();
    const struct timespec fileTimes[] = {file.st_atim, file.st_mtim};
    const struct timespec folderTimes[] = {parent.st_atim, parent.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), fileTimes, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), folderTimes, 0), 0);
}

const Change changes[] = {
    {"KeptCopyDeleted",
     [](RemovalFixture &self, const QString &item) {
         const QString kept = self.dataPath(u"kept/"_s + item);
         QFileInfo(kept).isDir() ? QDir(kept).removeRecursively() : QFile::remove(kept);
     }},
    {"KeptCopyRewrittenKeepingDates",
     [](RemovalFixture &self, const QString &item) {
         const QString kept = self.dataPath(u"kept/"_s + item);
         rewriteKeepingDates(QFileInfo(kept).isDir() ? kept + "/a.txt"_L1 : kept);
     }},
    {"ItemsFolderRenamed",
     [](RemovalFixture &self, const QString &) {
         ASSERT_TRUE(QDir().rename(self.dataPath(u"copies"_s), self.dataPath(u"renamed"_s)));
     }},
    {"ItemsFolderReplacedByALink",
     [](RemovalFixture &self, const QString &) {
         ASSERT_TRUE(QDir().rename(self.dataPath(u"copies"_s), self.dataPath(u"renamed"_s)));
         self.m_folder.makeSymlink(u"data/copies"_s, self.dataPath(u"renamed"_s));
     }},
    // Only where the item is no longer: the other program does not overwrite the item itself.
    {"AnotherFileInItsPlace",
     [](RemovalFixture &self, const QString &item) {
         const QString place = self.dataPath(u"copies/"_s + item);
         if (QFileInfo(place).isSymLink())
             QFile::remove(place);
         if (!QFileInfo(place).exists() && !QFileInfo(place).isSymLink())
             self.m_folder.writeFile(u"data/copies/"_s + item, "another program's file");
     }},
    {"Nothing", [](RemovalFixture &, const QString &) {}},
};

class KMHSFileRemoverKillThenChangeTest : public KillFixture,
                                          public ::testing::WithParamInterface<std::tuple<KillMode, Change>>
{
protected:
    const KillMode &mode() const override { return std::get<0>(GetParam()); }

    // The contents of the regular files below the folder, links not followed.
    static QMultiHash<QByteArray, QString> contentsBelow(const QString &root)
    {
        QMultiHash<QByteArray, QString> found;
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly))
                found.insert(file.readAll(), path);
        }
        return found;
    }

    // Every byte on the disk where the user keeps files (data/, the Trash) or left aside.
    QMultiHash<QByteArray, QString> allContents() const
    {
        QMultiHash<QByteArray, QString> found = contentsBelow(dataPath(QString()));
        found.unite(contentsBelow(homeTrash() + "/files"_L1));
        const QDir place(m_folder.filePath(u"home/.local/share"_s));
        for (const QString &own : place.entryList({QString::fromLatin1(AsideFolders::namePrefix) + u'*'},
                                                  QDir::AllEntries | QDir::Hidden))
            found.unite(contentsBelow(place.filePath(own)));
        return found;
    }

    static void expectContains(const QMultiHash<QByteArray, QString> &now,
                               const QMultiHash<QByteArray, QString> &wanted, const char *when)
    {
        for (auto entry = wanted.cbegin(); entry != wanted.cend(); ++entry) {
            EXPECT_TRUE(now.contains(entry.key()))
                << when << ": lost the bytes of " << entry.value().toStdString() << ": " << entry.key().toStdString();
        }
    }

    // Below data/, but for the listed items and the kept copy the change touched: as it was.
    void expectOthersUntouched(const Snapshot &before, const Snapshot &after, const QString &changedKeptCopy)
    {
        for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
            const QString &key = entry.key();
            if (key.startsWith(u"copies"_s) || key == changedKeptCopy || key.startsWith(changedKeptCopy + u'/'))
                continue;
            EXPECT_EQ(after.value(key), entry.value()) << "changed: " << key.toStdString();
        }
    }

    void killChangeAndStart(int items, qint64 delay, Tally &tally)
    {
        makeTree(items, 10);
        const Snapshot scanned = snapshot();
        const QMultiHash<QByteArray, QString> seen = contentsBelow(dataPath(QString()));
        runChild(delay);
        // The removal lost nothing before the kill: each item's bytes are in its kept copy, or in
        // its place, aside or in the Trash.
        expectContains(allContents(), seen, "killed");
        const QStringList aside = asideEntries();
        EXPECT_LE(aside.size(), 1) << "items left aside: " << aside.join(u' ').toStdString();

        std::minstd_rand random(std::random_device{}());
        const QString item = aside.isEmpty() ? QString::number(random() % quint64(items)) : aside.first();
        const Change &change = std::get<1>(GetParam());
        change.apply(*this, item);
        const QString changedKeptCopy = QByteArrayView(change.name).startsWith("KeptCopy") ? u"kept/"_s + item : QString();
        const QMultiHash<QByteArray, QString> beforeStart = allContents();

        LogCapture log;
        const LeftOverRecovery::Outcome outcome = LeftOverRecovery::recoverLeftOvers();

        // Every byte there was is still on disk or in the Trash; nothing is left aside, and each
        // left-over has its line.
        expectContains(allContents(), beforeStart, "started");
        EXPECT_TRUE(asideEntries().isEmpty()) << asideEntries().join(u' ').toStdString();
        EXPECT_TRUE(QDir(AsideJournal::folderPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(outcome.putBack + outcome.trashed, aside.size());
        const QStringList lines = log.lines();
        EXPECT_EQ(lines.filter(u"Put back "_s).size() + lines.filter(u"Moved "_s).size(), aside.size())
            << lines.join(u'\n').toStdString();
        for (const QString &name : aside) {
            EXPECT_EQ(lines.filter(u"/copies/"_s + name + u' ').size() + lines.filter(u"/copies/"_s + name + u',').size(), 1)
                << name.toStdString() << ": " << lines.join(u'\n').toStdString();
        }
        expectOthersUntouched(scanned, snapshot(), changedKeptCopy);

        ++tally.runs;
        tally.leftAside += int(aside.size());
        tally.putBack += outcome.putBack;
        tally.trashed += outcome.trashed;
    }
};

} // namespace

TEST_P(KMHSFileRemoverKillThenChangeTest, NextStartLosesNothingWhateverChangedAfterTheKill)
{
    const int items = fromEnvironment("MARROWICK_KILL_CHANGE_ITEMS", 2000);
    const int runs = fromEnvironment("MARROWICK_KILL_CHANGE_RUNS", 1);
    makeTree(items, 10);
    const qint64 duration = runChild(-1);
    std::minstd_rand random(std::random_device{}());
    Tally tally;
    for (int run = 0; run < runs && !HasFailure(); ++run)
        killChangeAndStart(items, qint64(random() % quint64(duration + 1)), tally);
    std::printf("%s, %s: %d kills of a removal of %d items (%lld us), then the change: %d left aside (%d put back, "
                "%d moved to the Trash)\n",
                mode().name, std::get<1>(GetParam()).name, tally.runs, items, qlonglong(duration), tally.leftAside,
                tally.putBack, tally.trashed);
}

INSTANTIATE_TEST_SUITE_P(ModesAndChanges, KMHSFileRemoverKillThenChangeTest,
                         ::testing::Combine(::testing::Values(KillMode{"Trash", "trash", true, false},
                                                              KillMode{"Delete", "delete", false, false},
                                                              KillMode{"TrashAndLinks", "trash,links", true, true},
                                                              KillMode{"DeleteAndLinks", "delete,links", false, true}),
                                            ::testing::ValuesIn(changes)),
                         [](const auto &entry) {
                             return std::string(std::get<0>(entry.param).name) + "_" + std::get<1>(entry.param).name;
                         });
