#pragma once

#include <QByteArrayView>
#include <QString>

// A name (or a path, or a link's target) on disk as text: its UTF-8 decoded with nothing left
// out. Qt's own decoders (QString::fromUtf8, QFile::decodeName) drop a leading byte-order mark,
// which would make "\uFEFFa" the name "a", another file; QFile::encodeName of the text gives
// the bytes back for any valid UTF-8.
QString decodedName(QByteArrayView utf8);
