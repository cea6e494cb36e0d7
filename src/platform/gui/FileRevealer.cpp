/*
 * Asks the desktop's file manager over D-Bus to show and select the files through the ShowItems
 * call. When the bus is not connected, or the call returns an error, it opens each distinct parent
 * folder with the desktop's default handler instead. The reply is awaited by a watcher that
 * deletes itself, and the alert window is held by a QPointer, because the window may be gone
 * before the reply or the fallback runs.
 */
#include "platform/gui/FileRevealer.h"

#include "platform/gui/AlertSheet.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

using namespace Qt::StringLiterals;

FileRevealer::FileRevealer(const QDBusConnection &connection)
    : m_connection(connection)
{
}

void FileRevealer::revealPaths(const QStringList &paths, QWidget *alertWindow) const
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    revealFiles(urls, alertWindow);
}

void FileRevealer::revealFiles(const QList<QUrl> &fileUrls, QWidget *alertWindow) const
{
    // An empty list does nothing, and no fallback runs.
    if (fileUrls.isEmpty())
        return;
    const QPointer<QWidget> window(alertWindow);
    if (!m_connection.isConnected()) {
        openParentFolders(fileUrls, window);
        return;
    }
    QStringList uris;
    uris.reserve(fileUrls.size());
    for (const QUrl &url : fileUrls)
        uris.append(url.toString(QUrl::FullyEncoded));
    // ShowItems takes the list of URIs and a startup id; the empty string passes none.
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << uris << QString();
    // The watcher has no parent and deletes itself once the call finishes.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fileUrls, window](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             openParentFolders(fileUrls, window);
                         finished->deleteLater();
                     });
}

// For example, "/a/b/" becomes "/a/b" with parent "/a", and "/a/c.txt" also gives "/a", so both
// yield a single folder; "/" stays "/" and its parent is "/".
QList<QUrl> FileRevealer::parentFolders(const QList<QUrl> &fileUrls)
{
    QList<QUrl> folders;
    for (const QUrl &url : fileUrls) {
        QString path = url.toLocalFile();
        // A folder's own trailing "/" does not make it its own parent.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).path());
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void FileRevealer::openParentFolders(const QList<QUrl> &fileUrls, const QPointer<QWidget> &alertWindow)
{
    for (const QUrl &folder : parentFolders(fileUrls)) {
        // Stops at the first folder that fails while a window exists, so the user sees at most one
        // alert; with no window it goes on trying the rest.
        if (!QDesktopServices::openUrl(folder) && alertWindow) {
            showCannotOpenAlert(alertWindow, folder);
            return;
        }
    }
}

void FileRevealer::showCannotOpenAlert(QWidget *window, const QUrl &folder)
{
    rq_showCannotOpenAlert(window, u"The file manager could not be opened."_s,
                           u"Open the folder \u201c%1\u201d yourself to see the file."_s.arg(folder.toLocalFile()));
}
