#pragma once

#include <QUrl>

#include <functional>

// Opens a web address in the desktop's browser. Whatever opens pages takes one of these, so
// that tests can see the address instead of starting a browser.
using UrlOpener = std::function<void(const QUrl &url)>;

// The desktop's own opener. When no browser takes the page (none is installed), an alert on the
// active window says so and gives the address to open by hand, as for a missing file manager.
UrlOpener desktopUrlOpener();
