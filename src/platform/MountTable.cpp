#include "platform/MountTable.h"

#include <QFile>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// Spaces and other special characters in the table's paths are written as octal escapes.
QByteArray unescaped(QByteArray path)
{
    return path.replace("\\040", " ").replace("\\011", "\t").replace("\\012", "\n").replace("\\134", "\\");
}

} // namespace

std::vector<MountTable::Mount> MountTable::mounts()
{
    std::vector<Mount> mounts;
    QFile table(u"/proc/self/mountinfo"_s);
    if (!table.open(QIODevice::ReadOnly))
        return mounts;
    // Read whole: the table tells no size.
    for (const QByteArray &line : table.readAll().split('\n')) {
        if (auto mount = mountOfLine(line))
            mounts.push_back(std::move(*mount));
    }
    return mounts;
}

// "id parent major:minor root mount-point options [optional fields] - type source options".
std::optional<MountTable::Mount> MountTable::mountOfLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype separator = fields.indexOf("-");
    bool ok = false;
    Mount mount;
    mount.id = fields.first().toULongLong(&ok);
    if (!ok || fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
        return std::nullopt;
    mount.root = unescaped(fields.at(3));
    mount.point = unescaped(fields.at(4));
    mount.type = fields.at(separator + 1);
    return mount;
}
