#pragma once

#include <QtGlobal>

// Bytes this process has read through read(2) and the like so far, on all its threads ("rchar"
// of /proc/self/io); -1 where that is not known.
qint64 bytesReadByProcess();
