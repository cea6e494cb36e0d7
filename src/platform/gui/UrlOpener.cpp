/*
 * Returns an opener that hands the address to the desktop's default handler and, when that fails,
 * warns on the active window, or on its own when there is none.
 */
#include "platform/gui/UrlOpener.h"

#include "platform/gui/AlertSheet.h"

#include <QApplication>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) {
        if (QDesktopServices::openUrl(url))
            return;
        rq_showCannotOpenAlert(QApplication::activeWindow(), u"The browser could not be opened."_s,
                               u"Open the address \u201c%1\u201d yourself to see the page."_s.arg(url.toString()));
    };
}
