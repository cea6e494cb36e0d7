/*
 * Reads the "rchar" count from /proc/self/io, returning -1 when the file cannot be opened or has
 * no such line.
 */
#include "support/ProcessReads.h"

#include <QByteArray>
#include <QFile>

using namespace Qt::StringLiterals;

qint64 bytesReadByProcess()
{
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
