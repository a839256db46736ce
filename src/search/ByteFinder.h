#pragma once
// Finding a byte string in a long text fast: 16 places at a time are tested for the first and the
// last byte of the string together, and only where both fit are the bytes between compared. Most
// texts hold few places where both fit, so this runs near the speed of reading memory.

#include <QByteArray>

class TByteFinder {
public:
    explicit TByteFinder(QByteArray Needle) : FNeedle(std::move(Needle)) {}
    // The first place at or after From where the string starts and ends before Size; -1 when none.
    qint64 Find(const char* Data, qint64 Size, qint64 From) const;
    qint64 Length() const { return FNeedle.size(); }

private:
    QByteArray FNeedle;
};
