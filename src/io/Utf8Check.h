#pragma once
// Whether bytes are standard UTF-8 (one to four bytes a character, no overlong forms, no surrogates,
// nothing above U+10FFFF), fast: plain ASCII is passed sixteen bytes at a time and the scan jumps
// straight to the next byte of 0x80 or above. Searching many files asks this of each file it reports.

#include <QByteArrayView>

bool CheckUtf8(QByteArrayView Data);
