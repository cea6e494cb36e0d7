/*
 * Builds very deep chains of "d" folders and later takes them apart. makeFolderChain descends one
 * level at a time through directory descriptors, creating and opening each level relative to the
 * one above and closing the parent once the child is open, so no call ever takes the whole path.
 * flattenFolderChain renames each level up beside the top.
 */
#include "FolderChain.h"

#include "platform/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

bool makeFolderChain(const QString &top, int depth, const QByteArray &bottomFileContent)
{
    ::mkdir(QFile::encodeName(top).constData(), 0700);
    int folder = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The descent stops at the first failed open. A failed mkdirat, for example because "d"
    // already exists, is ignored, since the openat that follows decides.
    for (int level = 0; level < depth && folder >= 0; ++level) {
        ::mkdirat(folder, "d", 0700);
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return false;
    const FileDescriptor bottom(folder);
    const FileDescriptor file(::openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const auto size = static_cast<std::size_t>(bottomFileContent.size());
    // True only when the file opened and all of the content went out in a single write; a short
    // write counts as failure.
    return file.get() >= 0 && ::write(file.get(), bottomFileContent.constData(), size) == static_cast<ssize_t>(size);
}

void flattenFolderChain(const QString &top)
{
    QString current = top;
    // Each pass moves current/d to top-N and continues inside the moved folder. For a top T, T/d
    // becomes T-1 and T-1/d becomes T-2. It stops where no "d" is left or a rename fails.
    for (int index = 1; QFileInfo(current + u"/d"_s).isDir(); ++index) {
        const QString moved = top + u'-' + QString::number(index);
        if (!QFile::rename(current + u"/d"_s, moved))
            return;
        current = moved;
    }
}
