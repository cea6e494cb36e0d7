#include "platform/DecodedName.h"

QString decodedName(QByteArrayView utf8)
{
    // QString::fromUtf8 takes a leading mark for the mark of the encoding and drops it, and
    // only that one: putting it back is cheaper than a decoder told to keep it, for every name.
    QString text = QString::fromUtf8(utf8);
    if (utf8.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}
