/*
 * Hands out a depth-first walk from a stack of Levels, one per entered folder, each holding the
 * next entry and next subfolder to give. Handing out a real directory sets m_descendPending; the
 * following next() takes that subfolder and pushes it, unless skipDescendants() came between and
 * dropped it with what was read ahead below it. A folder is read here unless a helper claimed it
 * first, and released once all its entries are out.
 */
#include "platform/DirectoryWalker.h"

#include "platform/EntryDescription.h"
#include "platform/FolderReading.h"
#include "platform/WalkDescriptorReserve.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Entry paths are made by appending names, so this ends in '/': "a/b" becomes "a/b/", "a/b/"
// stays, and an empty path becomes "/".
std::string folderPathBytes(const QString &path)
{
    std::string bytes = QFile::encodeName(path).toStdString();
    if (bytes.empty() || bytes.back() != '/')
        bytes += '/';
    return bytes;
}

} // namespace

// The calling thread is one of the readers, so the queue is given one fewer, and never below zero.
DirectoryWalker::DirectoryWalker(const QString &rootPath, int readers)
    : m_queue(std::max(0, readers - 1)),
      m_root(std::make_shared<FolderReading>(nullptr, folderPathBytes(rootPath), 1, std::vector<std::uint32_t>()))
{
}

DirectoryWalker::~DirectoryWalker() = default;

int DirectoryWalker::defaultReaders()
{
    return WalkDescriptorReserve::readingThreads();
}

bool DirectoryWalker::isPackageName(QStringView name)
{
    // Folders that file managers present as one document or program.
    static const std::array<QLatin1StringView, 27> extensions = {
        "app"_L1, "appex"_L1, "bundle"_L1, "framework"_L1, "plugin"_L1, "kext"_L1, "xpc"_L1,
        "prefpane"_L1, "qlgenerator"_L1, "mdimporter"_L1, "saver"_L1, "wdgt"_L1, "component"_L1,
        "photoslibrary"_L1, "photolibrary"_L1, "migratedphotolibrary"_L1, "aplibrary"_L1,
        "fcpbundle"_L1, "imovielibrary"_L1, "logicx"_L1, "band"_L1, "rtfd"_L1, "pages"_L1,
        "numbers"_L1, "key"_L1, "xcodeproj"_L1, "xcworkspace"_L1,
    };
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot, or only a leading one as in ".app", means no extension.
    if (dot <= 0)
        return false;
    const QStringView extension = name.mid(dot + 1);
    return std::any_of(extensions.cbegin(), extensions.cend(), [extension](QLatin1StringView known) {
        return extension.compare(known, Qt::CaseInsensitive) == 0;
    });
}

bool DirectoryWalker::raiseDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    return WalkDescriptorReserve::update();
}

bool DirectoryWalker::readEntry(const QString &path, DirectoryEntry &entry)
{
    std::string fullPath = QFile::encodeName(path).toStdString();
    // A root given as a link to a folder is taken as that folder.
    if (!describeEntry(AT_FDCWD, fullPath.c_str(), 0, fullPath, 0, entry))
        return false;
    entry.name = path;
    return true;
}

bool DirectoryWalker::next(DirectoryEntry &entry)
{
    if (m_root) {
        const std::shared_ptr<FolderReading> root = std::exchange(m_root, nullptr);
        take(*root);
        // A missing root ends the walk with nothing; an unlistable one gives its note now and
        // pushes no level, so the next call returns false.
        if (root->isMissingRoot())
            return false;
        if (!enter(root, entry))
            return true;
    }
    if (m_descendPending) {
        m_descendPending = false;
        const Level &parent = m_levels.back();
        // The subfolder of the directory handed out last: nextSubfolder was already advanced past
        // it, hence the - 1.
        const std::shared_ptr<FolderReading> folder = parent.folder->subfolders()[parent.nextSubfolder - 1];
        take(*folder);
        if (!enter(folder, entry))
            return true;
    }
    while (!m_levels.empty()) {
        Level &level = m_levels.back();
        // Every entry handed out: the folder is released and popped, and its parent resumes.
        if (level.nextEntry == level.folder->entryCount()) {
            closeTopLevel();
            continue;
        }
        level.folder->takeEntry(level.nextEntry++, entry);
        // Only a real directory is descended into; each one counts one subfolder, matching the
        // ones FolderReading listed as subfolders.
        m_descendPending = entry.passedOver == DirectoryEntry::PassedOver::None
                           && entry.type == DirectoryEntry::Type::Directory;
        if (m_descendPending)
            ++level.nextSubfolder;
        return true;
    }
    return false;
}

void DirectoryWalker::skipDescendants()
{
    if (!m_descendPending)
        return;
    m_descendPending = false;
    const Level &parent = m_levels.back();
    leave(parent.folder->subfolders()[parent.nextSubfolder - 1]);
}

void DirectoryWalker::take(FolderReading &folder)
{
    // Winning the claim reads the folder on this thread; losing it means a helper has it, so this
    // waits for its publication.
    if (folder.claim())
        m_queue.readClaimed(folder);
    else
        folder.waitUntilPublished();
    m_queue.folderTaken(folder);
}

bool DirectoryWalker::enter(const std::shared_ptr<FolderReading> &folder, DirectoryEntry &entry)
{
    if (folder->failure() != DirectoryEntry::PassedOver::None) {
        entry = DirectoryEntry::note(folder->failure(), folder->depth(), folder->failureError());
        folder->release();
        return false;
    }
    m_levels.push_back({folder});
    return true;
}

void DirectoryWalker::leave(const std::shared_ptr<FolderReading> &skipped)
{
    // What was read ahead below it, with a list of its own, however deep it went.
    std::vector<std::shared_ptr<FolderReading>> pending = {skipped};
    while (!pending.empty()) {
        const std::shared_ptr<FolderReading> folder = std::move(pending.back());
        pending.pop_back();
        // Still waiting: marked left and never read. Otherwise it is being read or was read, so it
        // must be waited for before its own subfolders are left too.
        if (folder->leave())
            continue;
        folder->waitUntilPublished();
        m_queue.folderTaken(*folder);
        pending.insert(pending.end(), folder->subfolders().cbegin(), folder->subfolders().cend());
        folder->release();
    }
}

void DirectoryWalker::closeTopLevel()
{
    m_levels.back().folder->release();
    m_levels.pop_back();
}
