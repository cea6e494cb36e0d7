/*
 * Keeps a stack of name-to-item tables, one per folder level of the walk, each built from the
 * scanned children keyed by the bytes of their UTF-8 names. matches looks a name up in the top
 * table and remembers the item it finds; enter pushes that item's children and leave pops. An
 * enter therefore has to follow the matches call for the folder being entered.
 */
#include "removal/ScannedInside.h"

#include "scanning/RQDirectory.h"

#include <cstring>

ScannedInside::ScannedInside(const RQDirectory &top)
{
    m_levels.push_back(childrenOf(top));
}

ScannedInside::Children ScannedInside::childrenOf(const RQDirectory &folder)
{
    Children children;
    children.reserve(qsizetype(folder.children().size()));
    QByteArray name;
    for (const auto &child : folder.children()) {
        name.clear();
        child->appendNameInFolderUtf8(name);
        children.insert(name, child.get());
    }
    return children;
}

bool ScannedInside::matches(const char *name, const RQFileIdentity &identity)
{
    // fromRawData wraps the name without copying it, only for this lookup. A miss leaves m_matched
    // null, so a following enter pushes an empty table.
    m_matched = m_levels.back().value(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
    return m_matched && m_matched->identity() == identity;
}

void ScannedInside::enter()
{
    // A folder the scan saw as anything else holds nothing it saw.
    const auto *folder = dynamic_cast<const RQDirectory *>(m_matched);
    m_levels.push_back(folder ? childrenOf(*folder) : Children());
}

void ScannedInside::leave()
{
    m_levels.pop_back();
}
