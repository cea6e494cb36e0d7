#pragma once

#include "scanning/RQFileIdentity.h"

#include <QByteArray>
#include <QHash>

#include <vector>

class RQDirectory;
class RQFile;

// The scan's record of everything below a folder, met folder by folder as a walk of the disk goes
// down and up (FolderDescent): whether an entry of the folder the walk is in is one the scan saw
// there, by the bytes of its name, and still the same object of the same kind, size and times.
// A name that is not UTF-8 is one no scanned name has. The scan's items must outlive it. Any
// thread, one at a time.
class ScannedInside final
{
public:
    explicit ScannedInside(const RQDirectory &top);

    // The entry of the folder the walk is in, as just read.
    bool matches(const char *name, const RQFileIdentity &identity);
    // The walk went into the folder entry matched last, or left the folder it was in.
    void enter();
    void leave();

private:
    using Children = QHash<QByteArray, const RQFile *>;

    static Children childrenOf(const RQDirectory &folder);

    std::vector<Children> m_levels;
    const RQFile *m_matched = nullptr;
};
