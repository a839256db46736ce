#pragma once
// One file as the search in files reads it. A search finds what it would find in the editor after
// opening the file through the codec (code page 1252 or UTF-8, every line break as CR LF), but reads
// the file's bytes directly wherever that gives the same: UTF-8 files always, any file for a plain
// ASCII search text, and files with lone line breaks only for patterns that take in no line break.
// Only the rest is decoded first. Results are decoded from the bytes alone.

#include "io/TextCodec.h"
#include "platform/FileSystem.h"
#include "search/FileWalker.h"
#include "search/SearchPattern.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One occurrence as the output panel shows it.
struct TFileHit {
    qint64 Line = 0;   // 1-based
    qint64 Column = 0; // 1-based, in UTF-16 code units as the editor counts columns
    qint64 Length = 0; // UTF-16 code units of the occurrence, a line break counting two
    QString LineText;  // the line without its break; a very long one shortened around the occurrence
};

// The file of the window's document as a walk may meet it: under its path below the folder, or as the
// same file on disk under another name (a link).
struct TWindowFile {
    QByteArray Relative; // below the folder, as the walk names files; empty when it lies outside
    std::optional<TFileIdentity> Identity; // the file on disk, when there is one
    bool IsPath(const TWalkedFile& File) const { return !Relative.isEmpty() && File.Relative == Relative; }
    bool IsFile(const TFileIdentity& Id) const {
        return Identity && Id.Device == Identity->Device && Id.Inode == Identity->Inode;
    }
};

class TFileText {
public:
    enum TLoad { ldText, ldBinary, ldTooLarge, ldFailed };

    // Reads the file. A file counts as binary when its first 8 KiB hold a NUL byte and it is not
    // UTF-16; from 2 GiB on it is too large. ldFailed: Reason says why (in German).
    TLoad Load(const TWalkedFile& File, QString& Reason);
    // Takes text held in memory instead of the file's bytes: UTF-8 as the editor keeps it, so never
    // binary, and a U+FEFF at its start is a character, not a byte-order mark. Status is left as it was.
    void LoadUtf8(QByteArrayView Text);
    // Gives back a large buffer after its file.
    void Release();
    const TFileStatus& Status() const { return FStatus; }
    QByteArrayView Raw() const { return {FBuffer.get(), FSize}; }
    bool IsUtf16() const { return FUtf16 != 0; }

    // Chooses what Pattern runs on (see above).
    void Prepare(const TSearchPattern& Pattern);
    QByteArrayView Subject() const {
        return FDecodedText ? QByteArrayView(FDecoded) : Raw().sliced(FSubjectStart);
    }

    // The occurrences of Pattern in Subject, first to last as replacing takes them. Visit answers
    // whether to go on.
    void ForEachMatch(const TSearchPattern& Pattern,
                      const std::function<bool(const TSearchPattern::TMatch&)>& Visit);

    // The hits of occurrences [Start, End) of Subject, given in order.
    QList<TFileHit> Hits(const std::vector<std::pair<qint64, qint64>>& Ranges);

    // For replacing: whether Subject is the file's bytes (from SubjectStart on), and the file's
    // format as the codec detects it.
    bool SubjectIsRaw() const { return !FDecodedText; }
    qint64 SubjectStart() const { return FSubjectStart; }
    TextCodec::TFormat Format() const { return TextCodec::Detect(Raw()); }

    // Positions of the decoded Subject as positions in the file's bytes, asked in rising order.
    class TRawPositions {
    public:
        explicit TRawPositions(const TFileText& Text);
        qint64 Of(qint64 Position);

    private:
        QByteArrayView FRaw;
        bool FCp1252;
        qint64 FRawAt;
        qint64 FAt = 0;
    };

private:
    bool isUtf8(); // the bytes are valid UTF-8 (asked once)

    std::unique_ptr<char[]> FBuffer;
    qint64 FCapacity = 0;
    qint64 FSize = 0;
    TFileStatus FStatus;
    int FUtf16 = 0;      // 0 none, 1 little endian, 2 big endian
    int FValidUtf8 = -1; // unknown until asked
    bool FDecodedText = false;
    bool FFromMemory = false;    // LoadUtf8: no byte-order mark to skip
    bool FSkipHighBytes = false; // ASCII text ignoring case in bytes that may be code page 1252
    qint64 FSubjectStart = 0;
    QByteArray FDecoded;
};

// RunOverFiles with a TFileText of each worker's own, kept from file to file (its buffer is given
// back when it grew large).
void RunOverFileTexts(const TFileScope& Scope, int Threads, const std::atomic<bool>& Stop,
                      const std::function<void(TFileText& Text, const TWalkedFile& File)>& Work,
                      const std::function<void(const TFileProblem& Problem)>& Problem,
                      bool ListFirst = false);
