/*
 * Writes files and links into the fixture's temporary folder, runs whole duplicate scans with
 * every callback recorded into a ScanReports, and turns the found groups into sorted,
 * folder-relative strings. scan wires each finder callback to one shared reports object and starts
 * the finder. It then spins the event loop until the completion has run, and for a short while
 * longer so that late callbacks are caught. groupsOf uses relative to strip the folder prefix, so
 * its output does not depend on where the temporary folder was made.
 */
#include "ScanFixture.h"

#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// What the process's descriptors name below the folder, read when it is called.
QStringList filesOpenBelow(const QString &folder)
{
    QStringList open;
    const QDir descriptors(u"/proc/self/fd"_s);
    // System is included so that entries that are not plain files are listed too; each descriptor
    // is a symlink whose target is the opened path.
    for (const QString &descriptor : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(descriptor));
        // The trailing slash stops a sibling sharing the prefix, such as /tmp/ab for /tmp/a, from
        // matching.
        if (target.startsWith(folder + u'/'))
            open.append(target);
    }
    return open;
}

} // namespace

QString ScanFixture::write(const QString &relativePath, const QByteArray &content) const
{
    return m_folder.writeFile(relativePath, content);
}

QString ScanFixture::write(const QString &relativePath, qsizetype size, char fill, std::optional<char> last) const
{
    QByteArray content(size, fill);
    // With size 0 there is no last byte, so last is ignored.
    if (last && size > 0)
        content[size - 1] = *last;
    return m_folder.writeFile(relativePath, content);
}

void ScanFixture::makeSymlink(const QString &relativePath, const QString &target) const
{
    m_folder.makeSymlink(relativePath, target);
}

ScanReports ScanFixture::scan(const QStringList &roots, double minimumFileSize, const Configure &configure) const
{
    // Held by a shared pointer because every callback captures it by value; a copy of its final
    // state is returned.
    auto reports = std::make_shared<ScanReports>();
    auto finder = RQDuplicateFinder::duplicateFinderWithPaths(roots, minimumFileSize);
    if (configure)
        configure(*finder);
    // Only the failure block reads this, by reference, to tell whether a failure ran inside
    // start() itself, so it must stay true until start returns.
    bool starting = true;
    auto noteThread = [reports](const QString &callback) {
        // Compares against the application object's thread, so a QCoreApplication must exist
        // before scan runs.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            reports->offMainThread.append(callback);
    };
    auto note = [reports, noteThread](const QString &callback) {
        noteThread(callback);
        // A progress, file or duplicate report that arrives after completion only sets a flag,
        // leaving the verdict to the test.
        if (reports->completed)
            reports->reportAfterCompletion = true;
    };
    finder->setFailureBlock([reports, noteThread, &starting](const auto &error) {
        noteThread(u"failure"_s);
        // The failure block is expected to receive no error value; receiving one fails the test
        // but is still recorded as a failure.
        EXPECT_FALSE(error.has_value());
        reports->failed = true;
        reports->failedBeforeStartReturned = starting;
    });
    finder->setProgressBlock([reports, note](qint64 step, double value) {
        note(u"progress"_s);
        reports->progress.emplace_back(step, value);
    });
    finder->setDidScanFileBlock([reports, note](qint64 total) {
        note(u"file scanned"_s);
        reports->scanned.push_back(total);
    });
    finder->setDidFindDuplicateBlock([reports, note](qint64 count, double bytes) {
        note(u"duplicate found"_s);
        reports->found.emplace_back(count, bytes);
    });
    finder->setCompletionBlock([reports, noteThread, folder = m_folder.path()](const auto &finished, const auto &groups) {
        noteThread(u"completion"_s);
        // A second completion fails the test but still overwrites what was recorded.
        EXPECT_FALSE(reports->completed) << "one completion only";
        // Read while the completion runs, before completed is set, so it lists files the scan
        // still had open at that point.
        reports->filesOpenAtCompletion = filesOpenBelow(folder);
        reports->completed = true;
        reports->groups = groups;
        reports->skippedIphoto = finished->skippedIphoto();
        reports->unreadable = finished->unreadableItems();
    });
    finder->start();
    starting = false;
    // Waits up to 60000 ms; a timeout fails this expectation, but scan still returns whatever was
    // recorded.
    EXPECT_TRUE(processEventsUntil([&] { return reports->completed; }, 60000));
    // Anything still queued would show up here.
    processEventsFor(20);
    return *reports;
}

QString ScanFixture::relative(const QString &path) const
{
    const QString prefix = m_folder.path() + u'/';
    // Paths outside the folder are returned unchanged.
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QStringList ScanFixture::groupsOf(const ScanReports &reports) const
{
    QStringList groups;
    // When no groups were recorded, for example because completion never ran, the result is an
    // empty list.
    if (!reports.groups)
        return groups;
    for (const auto &group : *reports.groups) {
        QStringList members;
        for (const auto &member : group->duplicates())
            members.append(relative(member->path()));
        // Members are sorted, and then the groups, so the comparison does not depend on the order
        // the finder reported them in.
        members.sort();
        groups.append(members.join(" | "_L1));
    }
    groups.sort();
    return groups;
}
