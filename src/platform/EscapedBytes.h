#pragma once

#include <QString>

#include <string_view>

// A name's bytes as text for a log line: what is valid UTF-8 as it is, a backslash doubled, and
// each byte of anything else as \xNN, so that a name that no string can hold is still told
// byte for byte.
QString escapedBytes(std::string_view bytes);
