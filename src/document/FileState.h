#pragma once
// What a document knows about its file, apart from the text: the name (with the bytes the system
// stores), the format it was read in and is written in (line-break style, encoding, byte-order mark),
// the file on disk as it was last read or written, and whether the text has unsaved changes.

#include "document/TextFormat.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class TFileState : public QObject {
    Q_OBJECT
public:
    explicit TFileState(QObject* Parent = nullptr);

    // Full path as the program keeps names (a byte that is not UTF-8 is kept as an escape, see
    // platform/NativeFileName); empty for an unnamed document. Compared exactly, byte for byte.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value);
    // The name's bytes as the system stores them.
    QByteArray NativeName() const;

    quint8 LineBreak() const { return FFormat.LineBreak; }
    void SetLineBreak(quint8 Value) { FFormat.LineBreak = Value; }
    quint8 Charset() const { return FFormat.Charset; }
    void SetCharset(quint8 Value) { FFormat.Charset = Value; }
    const TTextFormat& Format() const { return FFormat; }
    bool ByteOrderMark() const { return FFormat.Charset == csUtf8Bom; }

    // The file as it was last read or written, and under which name: another program's change to
    // that file shows as a different identity. None for an unnamed document; an empty identity for a
    // named document whose file did not exist.
    const std::optional<TFileIdentity>& Identity() const { return FIdentity; }
    const QString& IdentityName() const { return FIdentityName; }
    void SetIdentity(const std::optional<TFileIdentity>& Identity, const QString& Name);
    // Last-write time of the file in nanoseconds as last seen, 0 when it could not be found: each
    // change on disk is noticed once.
    qint64 FileTime() const { return FFileTime; }
    void SetFileTime(qint64 Value) { FFileTime = Value; }

    bool Modified() const { return FModified; }
    void SetModified(bool Value);

signals:
    // After the name or the flag changed; nothing when the new value equals the old one.
    void FileNameChanged();
    void ModifiedChanged();

private:
    QString FFileName;
    TTextFormat FFormat{lbNone, csCp1252};
    std::optional<TFileIdentity> FIdentity;
    QString FIdentityName;
    qint64 FFileTime = 0;
    bool FModified = false;
};
