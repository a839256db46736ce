/*
 * Writes, parses, names and finds recovery files. Each file is a text header of "Key: value" lines
 * ended by a blank line, followed directly by the document's raw text bytes. A file's name encodes
 * the run that owns it: host, boot id, process id and start ticks. A later run can therefore ask
 * whether that owner is gone. OrphanRecoveries scans a folder, deletes leftover temporary files of
 * interrupted writes, skips files whose owner is not known to be gone, and lists the rest,
 * readable ones first and oldest first. ClaimRecovery takes a file over by renaming it under this
 * run's own name, and ReturnRecovery renames it back.
 */
#include "document/RecoveryFiles.h"

#include "platform/NativeFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace {
// First line of every header; ParseRecoveryHeader rejects bytes that do not start with it, and the
// key lines follow it directly.
const QByteArray magic = QByteArrayLiteral("Vellumix-Recovery: 1\n");
// Every recovery file name ends with this; temporary files of unfinished writes are told apart by
// a leading dot instead.
const QString suffix = QStringLiteral(".vxr");
// Headers are short; anything longer is no header of ours.
constexpr qsizetype maxHeader = 64 * 1024;
// The text of a document stays below 2 GiB (the editor reads no larger file), with room to spare.
constexpr qint64 maxText = qint64(1) << 32;
// A temporary file of an interrupted write that no run can be told for is old after a day.
constexpr qint64 staleTemporarySeconds = 24 * 60 * 60;

// What a host name keeps in a file name: letters, digits, "-" and "."; the rest becomes "-".
QString hostInName(const QString& Host) {
    // Only code points below 128 pass, so non-ASCII letters become "-" too. Example: "my_box"
    // gives "my-box", so the "_" that separates name fields never appears in the host part. An
    // empty host gives "-" so that field is never empty.
    QString out;
    for (QChar c : Host)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') ? c : QLatin1Char('-');
    return out.isEmpty() ? QStringLiteral("-") : out;
}

// Low and High are both inclusive; text that is not a whole number gives false, and Value is
// written even when false is returned.
bool parseNumber(const QByteArray& Text, qint64& Value, qint64 Low, qint64 High) {
    bool ok = false;
    Value = Text.toLongLong(&ok);
    return ok && Value >= Low && Value <= High;
}

// The path is shown with the platform's separators; the same note serves files that fail to parse
// and names that are no recovery names.
QString damagedNote(const QString& Path) {
    return QStringLiteral(
               "Die Datei \"%1\" ist keine lesbare Wiederherstellungsdatei von Vellumix; sie bleibt "
               "liegen und wird übersprungen.")
        .arg(QDir::toNativeSeparators(Path));
}
} // namespace

// Lines are written in a fixed order, and the trailing blank line is what ParseRecoveryHeader
// searches for to find where the text starts.
QByteArray RecoveryHeader(const TRecoveryRecord& Record) {
    QByteArray h = magic;
    auto line = [&h](const char* Key, const QByteArray& Value) {
        h += Key + QByteArrayLiteral(": ") + Value + '\n';
    };
    // Percent-encoding keeps "/" but escapes newlines, colons and other bytes, so a file name
    // cannot break the line structure.
    line("File", Record.FileName.toPercentEncoding("/"));
    line("Line-Break", QByteArray::number(Record.LineBreak));
    line("Encoding", QByteArray::number(Record.Charset));
    // Written again from Charset value 2; the parser refuses a header where the two disagree.
    line("Byte-Order-Mark", Record.Charset == 2 ? "1" : "0");
    line("Text-Encoding", QByteArray::number(Record.TextCharset));
    line("Caret", QByteArray::number(Record.Caret));
    // Stored in UTC with milliseconds; the parser reads it back in the same format and
    // OrphanRecoveries sorts by it.
    line("Time", Record.Time.toUTC().toString(Qt::ISODateWithMs).toLatin1());
    line("Process", QByteArray::number(Record.Process.Pid));
    line("Host", Record.Process.Host.toUtf8().toPercentEncoding());
    line("Boot", Record.Process.BootId.toPercentEncoding());
    line("Started", QByteArray::number(Record.Process.StartTicks));
    // Three forms: "none" when there is no identity, "missing" for an identity that does not
    // exist, otherwise device, inode, size and modification time separated by spaces.
    if (!Record.DiskFile)
        line("Disk-File", "none");
    else if (!Record.DiskFile->Exists)
        line("Disk-File", "missing");
    else
        line("Disk-File", QByteArray::number(Record.DiskFile->Device) + ' ' +
                              QByteArray::number(Record.DiskFile->Inode) + ' ' +
                              QByteArray::number(Record.DiskFile->Size) + ' ' +
                              QByteArray::number(Record.DiskFile->ModifiedNs));
    // Lets readRecovery check the file is whole: its size must equal the header's plus this
    // length.
    line("Text-Length", QByteArray::number(Record.TextLength));
    h += '\n';
    return h;
}

// Only the first maxHeader bytes are searched. Fields go into a local record, so Record and
// TextStart change only on success.
bool ParseRecoveryHeader(QByteArrayView Bytes, TRecoveryRecord& Record, qsizetype& TextStart) {
    if (!Bytes.startsWith(magic)) return false;
    // The header ends at the first blank line; none within maxHeader bytes rejects the file.
    const qsizetype end = Bytes.first(std::min(Bytes.size(), maxHeader)).indexOf(QByteArrayView("\n\n"));
    if (end < 0) return false;
    TRecoveryRecord r;
    // Every field must be there once; fields of later versions are passed over.
    const QList<QByteArray> required = {
        "File",    "Line-Break", "Encoding", "Byte-Order-Mark", "Text-Encoding", "Caret",      "Time",
        "Process", "Host",       "Boot",     "Started",         "Disk-File",     "Text-Length"};
    QList<QByteArray> seen;
    qint64 bom = 0;
    // Each element is one key line; a line without ": " after at least one key byte makes the
    // whole header invalid.
    const QList<QByteArray> lines = Bytes.sliced(magic.size(), end - magic.size()).toByteArray().split('\n');
    for (const QByteArray& l : lines) {
        const qsizetype colon = l.indexOf(": ");
        if (colon <= 0) return false;
        const QByteArray key = l.left(colon);
        const QByteArray value = l.mid(colon + 2);
        // Unknown keys are skipped before the duplicate check, so fields of later versions may
        // even repeat.
        if (!required.contains(key)) continue;
        // A required key given twice rejects the header rather than letting one value win.
        if (seen.contains(key)) return false;
        seen << key;
        qint64 n = 0;
        bool ok = true;
        if (key == "File") {
            r.FileName = QByteArray::fromPercentEncoding(value);
            // A decoded NUL byte is refused, since a path cannot hold one.
            ok = !r.FileName.contains('\0');
        } else if (key == "Line-Break") {
            // Each numeric field has a fixed inclusive range; a value outside it rejects the
            // header.
            ok = parseNumber(value, n, 0, 3);
            r.LineBreak = quint8(n);
        } else if (key == "Encoding") {
            ok = parseNumber(value, n, 0, 2);
            r.Charset = quint8(n);
        } else if (key == "Byte-Order-Mark") {
            ok = parseNumber(value, bom, 0, 1);
        } else if (key == "Text-Encoding") {
            ok = parseNumber(value, n, 0, 2);
            r.TextCharset = quint8(n);
        } else if (key == "Caret") {
            // Caret and text length are capped at maxText, 2^32.
            ok = parseNumber(value, r.Caret, 0, maxText);
        } else if (key == "Time") {
            r.Time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
            ok = r.Time.isValid();
        } else if (key == "Process") {
            // Process ids must be positive and fit an int.
            ok = parseNumber(value, r.Process.Pid, 1, std::numeric_limits<int>::max());
        } else if (key == "Host") {
            r.Process.Host = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        } else if (key == "Boot") {
            r.Process.BootId = QByteArray::fromPercentEncoding(value);
        } else if (key == "Started") {
            // Parsed as signed, so start ticks above the signed maximum are refused even though
            // they are stored unsigned.
            ok = parseNumber(value, n, 0, std::numeric_limits<qint64>::max());
            r.Process.StartTicks = quint64(n);
        } else if (key == "Disk-File") {
            // The numeric form needs exactly four space-separated numbers: device and inode
            // non-negative, modification time any signed value.
            if (value == "none") {
                r.DiskFile.reset();
            } else if (value == "missing") {
                r.DiskFile = TFileIdentity();
            } else {
                const QList<QByteArray> parts = value.split(' ');
                TFileIdentity id;
                id.Exists = true;
                qint64 device = 0, inode = 0;
                ok = parts.size() == 4 &&
                     parseNumber(parts[0], device, 0, std::numeric_limits<qint64>::max()) &&
                     parseNumber(parts[1], inode, 0, std::numeric_limits<qint64>::max()) &&
                     parseNumber(parts[2], id.Size, 0, std::numeric_limits<qint64>::max()) &&
                     parseNumber(parts[3], id.ModifiedNs, std::numeric_limits<qint64>::min(),
                                 std::numeric_limits<qint64>::max());
                id.Device = quint64(device);
                id.Inode = quint64(inode);
                r.DiskFile = id;
            }
        } else if (key == "Text-Length") {
            ok = parseNumber(value, r.TextLength, 0, maxText);
        }
        if (!ok) return false;
    }
    // Duplicates were refused above, so the counts match only when every required field appeared.
    if (seen.size() != required.size()) return false;
    // The mark is the encoding's: a header that says otherwise was not written by this program.
    if ((bom == 1) != (r.Charset == 2)) return false;
    Record = r;
    // The text begins right after the two newlines.
    TextStart = end + 2;
    return true;
}

// Fields are joined by "_" in this order, with the tag last when given. Example: host "pc", boot
// "ab", pid 42, ticks 7 and tag "c1" give "pc_ab_42_7_c1.vxr".
QString RecoveryFileName(const TProcessIdentity& Process, const QString& Tag) {
    QString name = hostInName(Process.Host) + QLatin1Char('_') + QString::fromLatin1(Process.BootId) +
                   QLatin1Char('_') + QString::number(Process.Pid) + QLatin1Char('_') +
                   QString::number(Process.StartTicks);
    if (!Tag.isEmpty()) name += QLatin1Char('_') + Tag;
    return name + suffix;
}

// Accepts four fields, or five with a tag, which is not kept. Names starting with "." are
// temporary files and are refused.
bool ParseRecoveryFileName(const QString& Name, TProcessIdentity& Process) {
    if (!Name.endsWith(suffix) || Name.startsWith(QLatin1Char('.'))) return false;
    const QStringList parts = Name.chopped(suffix.size()).split(QLatin1Char('_'));
    if (parts.size() != 4 && parts.size() != 5) return false;
    bool pidOk = false, startOk = false;
    TProcessIdentity p;
    p.Host = parts[0];
    p.BootId = parts[1].toLatin1();
    p.Pid = parts[2].toLongLong(&pidOk);
    p.StartTicks = parts[3].toULongLong(&startOk);
    // Host and boot id are taken as text unchecked; the pid must be positive and the host part
    // non-empty.
    if (!pidOk || !startOk || p.Pid <= 0 || parts[0].isEmpty()) return false;
    Process = p;
    return true;
}

// The host in a name is sanitised, so it is compared with this run's sanitised host. Another host
// gives Unknown, because that machine's processes cannot be checked. On a match the real host is
// put back before StateOf is asked.
TProcessState RecoveryOwnerState(const TProcessIdentity& Process) {
    const TProcessIdentity& self = ThisProcess();
    if (Process.Host != hostInName(self.Host)) return TProcessState::Unknown;
    TProcessIdentity owner = Process;
    owner.Host = self.Host;
    return StateOf(owner);
}

namespace {
// The header of the recovery file at Path, and with Text its text's bytes; false when the file is no
// whole recovery file (its size must be the header's and the text's together).
bool readRecovery(const QString& Path, TRecoveryRecord& Record, QByteArray* Text) {
    TFileHandle file;
    TFileStatus status;
    // A nonzero result from OpenForReading or ReadAt counts as failure here.
    if (OpenForReading(QFile::encodeName(Path), file, status)) return false;
    const qint64 size = status.Identity.Size;
    // Only the first maxHeader bytes, or the whole file when smaller, are read for the header.
    QByteArray head(qsizetype(std::min<qint64>(size, maxHeader)), '\0');
    qsizetype got = 0;
    if (file.ReadAt(0, head.data(), head.size(), got) != 0) return false;
    head.truncate(got);
    qsizetype start = 0;
    // Catches both a cut-off file and trailing bytes: a 300-byte header with Text-Length 1000
    // needs exactly 1300 bytes.
    if (!ParseRecoveryHeader(head, Record, start) || size != start + Record.TextLength) return false;
    if (!Text) return true;
    Text->resize(qsizetype(Record.TextLength));
    // A read may return fewer bytes than asked, so the loop goes on. A read of zero bytes before
    // the end means the file shrank, and the read fails.
    for (qsizetype done = 0; done < Text->size();) {
        qsizetype n = 0;
        if (file.ReadAt(start + done, Text->data() + done, Text->size() - done, n) != 0 || n == 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

// Record and Text change only on success; on failure Note, when given, receives the damaged-file
// message.
bool ReadRecoveryFile(const QString& Path, TRecoveryRecord& Record, QByteArray& Text, QString* Note) {
    TRecoveryRecord record;
    QByteArray text;
    if (!readRecovery(Path, record, &text)) {
        if (Note) *Note = damagedNote(Path);
        return false;
    }
    Record = record;
    Text = std::move(text);
    return true;
}

// Hidden entries are listed too, because temporary file names start with ".".
QList<TOrphanRecovery> OrphanRecoveries(const QString& Folder) {
    QList<TOrphanRecovery> found;
    const QDir dir(Folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        TProcessIdentity owner;
        if (name.startsWith(QLatin1Char('.'))) {
            // A temporary file of a write that did not end: "." + the recovery file's name + ".XXXXXX".
            const QString target = name.mid(1).section(QLatin1Char('.'), 0, -2);
            const bool ownerGone =
                ParseRecoveryFileName(target, owner) && RecoveryOwnerState(owner) == TProcessState::Gone;
            const bool stale =
                entry.lastModified().secsTo(QDateTime::currentDateTime()) > staleTemporarySeconds;
            // A temporary file is removed when its owner is known to be gone, or when it is over a
            // day old even if its owner cannot be checked.
            if (ownerGone || stale) QFile::remove(entry.filePath());
            continue;
        }
        TOrphanRecovery orphan;
        orphan.Path = entry.filePath();
        if (ParseRecoveryFileName(name, owner)) {
            // Unknown owners are skipped as well as running ones, so files from other hosts are
            // never listed.
            if (RecoveryOwnerState(owner) != TProcessState::Gone) continue; // still another run's work
            // Only the header is checked here, since Text is null; ReadRecoveryFile reads the
            // text.
            orphan.Readable = readRecovery(orphan.Path, orphan.Record, nullptr);
            if (!orphan.Readable) orphan.Note = damagedNote(orphan.Path);
        } else {
            // Names that do not parse are still listed, as unreadable, with the note.
            orphan.Note = damagedNote(orphan.Path);
        }
        found << orphan;
    }
    // Readable ones by their time, the others after them.
    std::stable_sort(found.begin(), found.end(), [](const TOrphanRecovery& A, const TOrphanRecovery& B) {
        // Readable files come before unreadable ones, and readable ones sort by ascending time.
        // Unreadable ones keep directory-name order, because the sort is stable and none of them
        // compares as less.
        if (A.Readable != B.Readable) return A.Readable;
        return A.Readable && A.Record.Time < B.Record.Time;
    });
    return found;
}

// Renames the file within its folder to a name owned by this run, so other runs' scans see a live
// owner and skip it. Tags c1, c2 and so on come from one counter shared by every call in this
// process.
bool ClaimRecovery(const QString& Path, QString& Claimed) {
    static std::atomic<int> claims{0};
    const QString folder = QFileInfo(Path).absolutePath();
    for (;;) {
        const QString target =
            folder + QLatin1Char('/') + RecoveryFileName(ThisProcess(), QStringLiteral("c%1").arg(++claims));
        // A name that already exists is skipped and the next tag tried.
        if (QFileInfo::exists(target)) continue;
        // rename() takes the file in one step: of several runs that try, one succeeds.
        if (std::rename(QFile::encodeName(Path).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        Claimed = target;
        return true;
    }
}

// Refuses when Path already exists; true only when the rename succeeds.
bool ReturnRecovery(const QString& Claimed, const QString& Path) {
    if (QFileInfo::exists(Path)) return false;
    return std::rename(QFile::encodeName(Claimed).constData(), QFile::encodeName(Path).constData()) == 0;
}
