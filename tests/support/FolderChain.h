#pragma once

#include <QByteArray>
#include <QString>

// A chain of folders named "d" nested one in the next below the top, with a file "f" at the
// bottom: made level by level relative to the one above, as no call takes so long a path.
// False when it could not be made whole.
bool makeFolderChain(const QString &top, int depth, const QByteArray &bottomFileContent);
// Moves each level of the chain up beside the top, as "top-1", "top-2" and so on, so that the
// removal of a temporary folder meets short paths and shallow folders only.
void flattenFolderChain(const QString &top);
