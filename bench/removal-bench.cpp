// Times the file remover on COUNT files (10,000 unless given), each the copy of a kept file, in the
// four modes: deleted, deleted and replaced by links, moved to the Trash, and both; moved to the
// Trash once more with every copy of one name, each in a folder of its own; and deleted as one
// folder that holds them all. Each figure is the wall time and the process's CPU time. The files
// are made in a fresh temporary folder, written to the disk before each timing, and scanned by the
// walk, so that the items are what a scan hands over; home, settings and Trash are the temporary
// folder's own, never the user's.

#include "removal/KMHSFileRemover.h"
#include "scanning/RQDirectory.h"
#include "scanning/RQDuplicateFinder.h"
#include "scanning/RQDuplicateFinderScan.h"
#include "scanning/RQDuplicateFinderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class CompletionWaiter final : public KMHSFileRemoverDelegate
{
public:
    void fileRemoverDidRemoveFileWithDetails(KMHSFileRemover *, KMHSDetails) override {}
    void fileRemoverDidStartCreatingAliases(KMHSFileRemover *) override {}
    void fileRemoverDidCompleteWithErrors(KMHSFileRemover *, const KMHSErrorDictionary &errors, qint64 removed,
                                          quint64) override
    {
        m_failed = errors.size();
        m_removed = removed;
        m_loop.quit();
    }

    void wait() { m_loop.exec(); }
    qint64 removed() const { return m_removed; }
    qsizetype failed() const { return m_failed; }

private:
    QEventLoop m_loop;
    qint64 m_removed = 0;
    qsizetype m_failed = 0;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// How the copies lie: files of their own names, files of one name each in a folder of its own, or
// all in one folder that is the one item (its kept copy a folder alike).
enum class Shape { Files, OneName, OneFolder };

// data/kept/N and data/copies/N (data/copies/N/cover.jpg for OneName) with the same content;
// answers the copies (data/copies/ for OneFolder), each keeping its kept file (data/kept/), as
// items of a walk over data/.
KMHSFileRemover::FileList makeCopies(const QString &data, int count, Shape shape,
                                     std::vector<std::shared_ptr<RQFile>> &tree)
{
    QDir().mkpath(data + "/kept"_L1);
    QDir().mkpath(data + "/copies"_L1);
    const auto copyPath = [&data, shape](int index) -> QString {
        return data + "/copies/"_L1 + QString::number(index) + (shape == Shape::OneName ? "/cover.jpg"_L1 : ""_L1);
    };
    for (int index = 0; index < count; ++index) {
        const QByteArray content = "content of file " + QByteArray::number(index);
        writeFile(data + "/kept/"_L1 + QString::number(index), content);
        if (shape == Shape::OneName)
            QDir().mkpath(QFileInfo(copyPath(index)).path());
        writeFile(copyPath(index), content);
    }
    const auto finder = RQDuplicateFinder::duplicateFinderWithPaths({data}, 0);
    RQDuplicateFinderScan scan;
    RQDuplicateFinderWalk(*finder, scan).walkRoots();
    QCoreApplication::sendPostedEvents();
    QHash<QString, std::shared_ptr<RQFile>> byPath;
    scan.forEachItem([&byPath](const auto &item) { byPath.insert(item->path(), item); });
    tree.assign(scan.roots.cbegin(), scan.roots.cend());
    KMHSFileRemover::FileList copies;
    if (shape == Shape::OneFolder) {
        copies.push_back(byPath.value(data + "/copies/"_L1));
        copies.back()->setAliasDestinationFile(byPath.value(data + "/kept/"_L1));
        return copies;
    }
    for (int index = 0; index < count; ++index) {
        const auto copy = byPath.value(copyPath(index));
        copy->setAliasDestinationFile(byPath.value(data + "/kept/"_L1 + QString::number(index)));
        copies.push_back(copy);
    }
    return copies;
}

struct Timing
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

double processCpuSeconds()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Timing timeToRemove(const QString &data, int count, bool useTrash, bool makeLinks, Shape shape = Shape::Files)
{
    std::vector<std::shared_ptr<RQFile>> tree;
    const KMHSFileRemover::FileList copies = makeCopies(data, count, shape, tree);
    // On the disk before the clock starts, so that the removal does not share it with their writing.
    ::sync();
    CompletionWaiter waiter;
    QElapsedTimer timer;
    timer.start();
    const double cpuAtStart = processCpuSeconds();
    {
        KMHSFileRemover remover;
        remover.setUseTrash(useTrash);
        remover.setMakeAliases(makeLinks);
        remover.setDelegate(&waiter);
        remover.removeFiles(copies);
        waiter.wait();
    }
    const Timing timing{double(timer.nsecsElapsed()) / 1e9, processCpuSeconds() - cpuAtStart};
    if (waiter.removed() != qint64(copies.size()) || waiter.failed() != 0)
        std::fprintf(stderr, "removed %lld, failed %lld\n", qlonglong(waiter.removed()), qlonglong(waiter.failed()));
    QDir(data).removeRecursively();
    return timing;
}

void print(const char *what, const Timing &timing)
{
    std::printf(", %s %.3f s (CPU %.3f s)", what, timing.wallSeconds, timing.cpuSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/share"_L1));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"_L1));
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const QString data = home.path() + "/data"_L1;
    std::printf("%d files", count);
    print("deleted", timeToRemove(data, count, false, false));
    print("deleted + links", timeToRemove(data, count, false, true));
    print("trashed", timeToRemove(data, count, true, false));
    print("trashed + links", timeToRemove(data, count, true, true));
    print("trashed, one name", timeToRemove(data, count, true, false, Shape::OneName));
    print("deleted, one folder", timeToRemove(data, count, false, false, Shape::OneFolder));
    std::printf("\n");
    return 0;
}
