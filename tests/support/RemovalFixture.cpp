/*
 * Gives each removal test an isolated disk and records what a KMHSFileRemover reports. SetUp
 * points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into temporary folders and moves the working
 * folder, remembering the earlier values. TearDown checks that the working folder stayed empty and
 * then undoes immutable flags, read-only modes, mounts and the environment. Between the two, the
 * helpers create items under data/, take snapshots of data/ to compare before and after, scan
 * through the duplicate finder, and run one removal to completion through a RecordingDelegate.
 */
#include "support/RemovalFixture.h"

#include "scanning/RQDuplicateFinderScan.h"
#include "scanning/RQDuplicateFinderWalk.h"
#include "support/EventLoop.h"
#include "support/ImmutableFlag.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

void RecordingDelegate::fileRemoverDidRemoveFileWithDetails(KMHSFileRemover *, KMHSDetails details)
{
    progress.append(details);
    // Progress that arrives after a completion clears completedAfterProgress, so remove can check
    // that the completion came last.
    if (completions > 0)
        completedAfterProgress = false;
}

void RecordingDelegate::fileRemoverDidStartCreatingAliases(KMHSFileRemover *) {}

// Each completion is counted, and its values overwrite the earlier ones, so after several
// completions the last one's values remain.
void RecordingDelegate::fileRemoverDidCompleteWithErrors(KMHSFileRemover *,
                                                         const KMHSErrorDictionary &completionErrors,
                                                         qint64 completionRemoved, quint64 freed)
{
    ++completions;
    errors = completionErrors;
    totalRemoved = completionRemoved;
    spaceFreed = freed;
}

namespace {

// The preferences live in one settings file per test process, made on first use.
const QTemporaryDir &configFolder()
{
    // A function-local static is made on the first call and shared by every test of the process,
    // so the settings outlive a single test.
    static const QTemporaryDir folder;
    return folder;
}

} // namespace

void RemovalFixture::SetUp()
{
    const QMap<QByteArray, QString> environment{
        {"HOME", m_folder.makeFolder(u"home"_s)},
        {"XDG_DATA_HOME", m_folder.filePath(u"home/.local/share"_s)},
        {"XDG_CONFIG_HOME", configFolder().path()},
    };
    for (auto entry = environment.cbegin(); entry != environment.cend(); ++entry) {
        // Records whether each variable was set and not only its value, so TearDown can unset a
        // variable that was absent instead of leaving it set to empty.
        m_previousEnvironment.insert(entry.key(), qEnvironmentVariableIsSet(entry.key().constData())
                                                      ? std::optional(qgetenv(entry.key().constData()))
                                                      : std::nullopt);
        qputenv(entry.key().constData(), entry.value().toLocal8Bit());
    }
    m_folder.makeFolder(u"data"_s);
    m_previousCurrent = QDir::currentPath();
    // The previous current path is taken before the move, so TearDown can return there.
    QDir::setCurrent(m_folder.makeFolder(u"working"_s));
}

void RemovalFixture::TearDown()
{
    // Items that name each other as the copy that stays would keep each other alive.
    for (const auto &item : m_scanned)
        item->setAliasDestinationFile(nullptr);
    EXPECT_TRUE(QDir(m_folder.filePath(u"working"_s)).isEmpty()) << "something landed in the working folder";
    QDir::setCurrent(m_previousCurrent);
    // Paths were prepended when recorded, so each list is undone newest first. Immutable flags and
    // read-only modes are lifted so the temporary folder can be removed afterwards.
    for (const QString &path : std::as_const(m_immutable))
        setImmutableFlag(path, false);
    for (const QString &path : std::as_const(m_readOnly))
        ::chmod(QFile::encodeName(path).constData(), 0755);
    // MNT_DETACH unmounts even a mount that is still busy. Newest first means a mount made inside
    // an earlier one goes before it.
    for (const QString &mount : std::as_const(m_mounts))
        ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    for (auto entry = m_previousEnvironment.cbegin(); entry != m_previousEnvironment.cend(); ++entry) {
        if (entry.value())
            qputenv(entry.key().constData(), *entry.value());
        else
            qunsetenv(entry.key().constData());
    }
}

QString RemovalFixture::dataPath(const QString &relative) const
{
    return m_folder.filePath(u"data/"_s + relative);
}

std::shared_ptr<RQFile> RemovalFixture::file(const QString &relative, const QByteArray &content)
{
    auto item = RQFile::fileWithPath(m_folder.writeFile(u"data/"_s + relative, content));
    item->setFileSize(double(content.size()));
    return item;
}

std::shared_ptr<RQDirectory> RemovalFixture::folder(const QString &relative)
{
    return RQDirectory::fileWithPath(m_folder.makeFolder(u"data/"_s + relative));
}

QString RemovalFixture::homeTrash() const
{
    return m_folder.filePath(u"home/.local/share/Trash"_s);
}

QStringList RemovalFixture::trashedNames() const
{
    return QDir(homeTrash() + "/files"_L1).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                     QDir::Name);
}

QStringList RemovalFixture::deletedFilesHeldOpen() const
{
    const QDir descriptors(u"/proc/self/fd"_s);
    QStringList held;
    for (const QString &descriptor : descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(descriptor));
        if (target.startsWith(m_folder.path()) && target.endsWith(" (deleted)"_L1))
            held.append(target);
    }
    return held;
}

RemovalFixture::Snapshot RemovalFixture::snapshot() const
{
    Snapshot entries;
    const QString root = dataPath(QString());
    QDirIterator iterator(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        const QFileInfo info(path);
        QByteArray value;
        // Links are tested first, so a link is recorded by its target and never as the file or
        // folder it points to.
        if (info.isSymLink()) {
            value = QByteArray("L:" + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            value = "D";
        } else {
            QFile content(path);
            // A file that cannot be opened still gets an entry, with a fixed marker in place of
            // its content.
            value = content.open(QIODevice::ReadOnly) ? QByteArray("F:" + content.readAll())
                                                      : QByteArray("unreadable");
        }
        entries.insert(path.mid(root.size()), value);
    }
    return entries;
}

quint64 RemovalFixture::bytesThatLeft(const Snapshot &before) const
{
    const Snapshot after = snapshot();
    quint64 bytes = 0;
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        // A file counts when its entry is gone, because value() then returns an empty array, or
        // when its entry differs. Its size is the value's length less the two bytes of "F:", so
        // "F:hello" counts 5.
        if (entry.value().startsWith("F:") && after.value(entry.key()) != entry.value())
            bytes += quint64(entry.value().size() - 2);
    }
    return bytes;
}

void RemovalFixture::expectUntouchedExcept(const Snapshot &before, const QStringList &removedRelative) const
{
    const Snapshot after = snapshot();
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        const bool removed = std::any_of(removedRelative.cbegin(), removedRelative.cend(),
                                         [&entry](const QString &item) {
                                             // An entry is exempt when it is a removed item or
                                             // lies beneath one: "a" exempts "a/x" but not "ab".
                                             return entry.key() == item || entry.key().startsWith(item + u'/');
                                         });
        if (removed)
            continue;
        // A vanished entry reads as empty and so fails here, just like a changed one.
        EXPECT_EQ(after.value(entry.key()), entry.value()) << "changed: " << entry.key().toStdString();
    }
}

void RemovalFixture::scan(const QString &relativeRoot)
{
    const auto finder = RQDuplicateFinder::duplicateFinderWithPaths({dataPath(relativeRoot)}, 0);
    RQDuplicateFinderScan walked;
    ASSERT_TRUE(RQDuplicateFinderWalk(*finder, walked).walkRoots());
    // The finder's reports are queued for this thread; they run while it still lives.
    QCoreApplication::sendPostedEvents();
    // Items kept here stay alive until TearDown breaks the alias links between them.
    walked.forEachItem([this](const auto &item) { m_scanned.push_back(item); });
}

std::shared_ptr<RQFile> RemovalFixture::scanned(const QString &relative) const
{
    const QString path = dataPath(relative);
    // Paths are compared exactly and the first match is returned.
    const auto found = std::find_if(m_scanned.cbegin(), m_scanned.cend(),
                                    [&path](const auto &item) { return item->path() == path; });
    return found == m_scanned.cend() ? nullptr : *found;
}

bool RemovalFixture::makeImmutable(const QString &path)
{
    if (!setImmutableFlag(path, true))
        return false;
    // Prepended so that TearDown clears the newest flag first.
    m_immutable.prepend(path);
    return true;
}

bool RemovalFixture::sealFolder(const QString &relative)
{
    const QString path = dataPath(relative);
    if (makeImmutable(path))
        return true;
    // Root ignores permission bits, so for root mode 0555 would not stop a removal; that case,
    // like a failed chmod, answers false.
    if (geteuid() == 0 || ::chmod(QFile::encodeName(path).constData(), 0555) != 0)
        return false;
    m_readOnly.prepend(path);
    return true;
}

bool RemovalFixture::mountTmpfs(const QString &relative, const char *options)
{
    const QString target = m_folder.makeFolder(u"data/"_s + relative);
    // On failure nothing is recorded, so TearDown does not try to unmount it.
    if (::mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", 0, options) != 0)
        return false;
    m_mounts.prepend(target);
    return true;
}

bool RemovalFixture::bindMount(const QString &sourceRelative, const QString &targetRelative, bool readOnly)
{
    const QString target = m_folder.makeFolder(u"data/"_s + targetRelative);
    const QByteArray targetName = QFile::encodeName(target);
    if (::mount(QFile::encodeName(dataPath(sourceRelative)).constData(), targetName.constData(), nullptr, MS_BIND,
                nullptr)
        != 0)
        return false;
    // Recorded before the read-only remount, so TearDown detaches the mount even when that remount
    // fails.
    m_mounts.prepend(target);
    // A bind mount takes its own flags only when mounted again.
    return !readOnly
        || ::mount(nullptr, targetName.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

void RemovalFixture::remountReadOnly(const QString &relative)
{
    // ASSERT_EQ in a void function ends the test body here when the remount fails.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dataPath(relative)).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY, "size=1m"),
              0);
}

RemovalFixture::Outcome RemovalFixture::remove(const KMHSFileRemover::FileList &files, bool useTrash,
                                               bool makeLinks)
{
    RecordingDelegate delegate;
    {
        // The remover lives in an inner scope, so it is destroyed before the delegate it reports
        // to and before the results are checked.
        KMHSFileRemover remover;
        remover.setUseTrash(useTrash);
        remover.setMakeAliases(makeLinks);
        remover.setDelegate(&delegate);
        remover.removeFiles(files);
        // Waits at most 60 seconds of event processing for the first completion.
        EXPECT_TRUE(processEventsUntil([&delegate] { return delegate.completions > 0; }, 60000));
    }
    EXPECT_EQ(delegate.completions, 1);
    EXPECT_TRUE(delegate.completedAfterProgress);
    return Outcome{delegate.progress, delegate.errors, delegate.totalRemoved, delegate.spaceFreed};
}
