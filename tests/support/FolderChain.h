#pragma once

#include <QByteArray>
#include <QString>

// Levels of a chain deeper than a thread's stack lets recursion over it go, in this build: the
// sanitizer's frames are larger, and its checks make a walk of long paths slow.
#if defined(__SANITIZE_ADDRESS__)
constexpr int deepChainLevels = 8000;
#else
constexpr int deepChainLevels = 25000;
#endif

// A chain of folders named "d" nested one in the next below the top, with a file "f" at the
// bottom: made level by level relative to the one above, as no call takes so long a path.
// False when it could not be made whole.
bool makeFolderChain(const QString &top, int depth, const QByteArray &bottomFileContent);
// Moves each level of the chain up beside the top, as "top-1", "top-2" and so on, so that the
// removal of a temporary folder meets short paths and shallow folders only.
void flattenFolderChain(const QString &top);
