/*
 * Walks the bytes one UTF-8 sequence at a time: a complete, valid sequence is copied as text, a
 * lone backslash becomes two so escapes stay unambiguous, and any other byte becomes \xNN with the
 * walk moving on by one byte.
 */
#include "platform/EscapedBytes.h"

#include "platform/DecodedName.h"

#include <QUtf8StringView>

using namespace Qt::StringLiterals;

namespace {

// The length of the UTF-8 sequence that the byte begins; 0 for a byte that begins none.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xf0)
        return 4;
    if (lead >= 0xe0)
        return 3;
    return lead >= 0xc0 ? 2 : 0;
}

} // namespace

QString escapedBytes(std::string_view bytes)
{
    QString text;
    std::size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        const std::size_t length = sequenceLength(lead);
        const std::string_view sequence = bytes.substr(index, length);
        const auto size = static_cast<qsizetype>(length);
        if (length > 0 && sequence.size() == length && QUtf8StringView(sequence.data(), size).isValidUtf8()) {
            text += sequence == "\\" ? u"\\\\"_s : decodedName(QByteArrayView(sequence.data(), size));
            index += length;
        } else {
            // A stray byte 0xff gives \xff, and the walk resumes at the very next byte.
            text += u"\\x%1"_s.arg(static_cast<uint>(lead), 2, 16, QChar(u'0'));
            ++index;
        }
    }
    return text;
}
