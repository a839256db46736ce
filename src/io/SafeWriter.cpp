#include "io/SafeWriter.h"

#include "common/SystemErrors.h"
#include "platform/NativeFileName.h"

#include <cerrno>
#include <memory>

namespace {
// Copies between files go in pieces of this size.
constexpr qsizetype copyPiece = qsizetype(1) << 20;

class TWriter {
public:
    TWriter(const QString& FileName, const TWriteProducer& Produce, const TWriteOptions& Options)
        : FFileName(FileName), FProduce(Produce), FOptions(Options) {}

    TFileIdentity Write();

private:
    [[noreturn]] void fail(const TFileFault& Fault) const;
    [[noreturn]] void fail(int Code) const { fail(TFileFault::System(Code)); }
    int produce(const std::function<int(const char*, qsizetype)>& Put, qint64& Written) const;
    std::optional<TFileIdentity> writeNew(const QByteArray& Target) const;
    std::optional<TFileIdentity> writeBeside(const QByteArray& Target, const TFileStatus& Status) const;
    TFileIdentity writeInPlace(const QByteArray& Target) const;
    int finish(TFileHandle& File, qint64 Written, TFileIdentity& Identity) const;
    int fill(TFileHandle& File, TFileIdentity& Identity, const std::function<void()>& Abandon) const;

    const QString& FFileName;
    const TWriteProducer& FProduce;
    const TWriteOptions& FOptions;
};

// Thrown through the producer to stop it at the first failed write.
struct TStop {};

void TWriter::fail(const TFileFault& Fault) const {
    throw ESaveError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                         .arg(DisplayFileName(FFileName), Fault.Reason),
                     FFileName, Fault);
}

// Runs the producer, handing its bytes to Put; the first error of Put stops it and is returned.
int TWriter::produce(const std::function<int(const char*, qsizetype)>& Put, qint64& Written) const {
    int error = 0;
    Written = 0;
    try {
        FProduce([&](const char* Data, qsizetype Size) {
            if (Size <= 0) return;
            error = Put(Data, Size);
            if (error) throw TStop();
            Written += Size;
        });
    } catch (const TStop&) {
    }
    return error;
}

// The end of every way of writing: the time asked for, the data on the disk, the length checked.
int TWriter::finish(TFileHandle& File, qint64 Written, TFileIdentity& Identity) const {
    if (FOptions.ModifiedNs)
        if (const int error = File.SetModifiedTime(*FOptions.ModifiedNs)) return error;
    if (const int error = File.Sync()) return error;
    TFileStatus status;
    if (const int error = File.Status(status)) return error;
    if (status.Identity.Size != Written) return EIO;
    Identity = status.Identity;
    return 0;
}

// Writes all of the bytes to a new file of our own and finishes it: 0 or the error. Should the producer
// raise, Abandon runs first.
int TWriter::fill(TFileHandle& File, TFileIdentity& Identity, const std::function<void()>& Abandon) const {
    qint64 written = 0;
    int error = 0;
    try {
        error =
            produce([&File](const char* Data, qsizetype Size) { return File.WriteAll(Data, Size); }, written);
    } catch (...) {
        Abandon();
        throw;
    }
    if (!error) error = finish(File, written, Identity);
    if (!error) error = File.Close();
    return error;
}

TFileIdentity TWriter::Write() {
    const QByteArray path = NativeFileName(FFileName);
    if (FOptions.CreateOnly) {
        if (auto identity = writeNew(path)) return *identity;
        fail(EEXIST);
    }
    QByteArray target;
    if (const int error = ResolveLinks(path, target)) fail(error);
    // A file that appears between the look and the creation is written as an existing one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TFileStatus status;
        if (const int error = StatusOf(target, status)) fail(error);
        if (status.Kind == TFileKind::Missing) {
            if (auto identity = writeNew(target)) return *identity;
            continue;
        }
        if (status.Kind != TFileKind::Regular) fail(TFileFault{0, NotRegularText(status.Kind)});
        // A file nobody may write is read-only for root too, as everywhere else.
        if ((status.Mode & 0222) == 0) fail(EACCES);
        if (const int error = CheckWritable(target)) fail(error);
        if (status.Links == 1)
            if (auto identity = writeBeside(target, status)) return *identity;
        return writeInPlace(target);
    }
    fail(EEXIST);
}

// A file of a new name: created exclusively; on failure it goes again.
std::optional<TFileIdentity> TWriter::writeNew(const QByteArray& Target) const {
    TFileHandle file;
    if (const int error = CreateExclusive(Target, FOptions.NewFileMode, file)) {
        if (error == EEXIST) return std::nullopt;
        fail(error);
    }
    const auto abandon = [&] {
        file.Close();
        RemoveFile(Target);
    };
    TFileIdentity identity;
    if (const int error = fill(file, identity, abandon)) {
        abandon();
        fail(error);
    }
    SyncFolderOf(Target);
    return identity;
}

// Written beside the original and renamed over it, when the new file can be everything the old one
// was; nullopt when it cannot (the original is untouched then).
std::optional<TFileIdentity> TWriter::writeBeside(const QByteArray& Target, const TFileStatus& Status) const {
    TFileHandle file;
    QByteArray name;
    if (CreateTemporary(Target, false, file, name) != 0) return std::nullopt; // a folder closed to us
    const auto abandon = [&] {
        file.Close();
        RemoveFile(name);
    };
    if (TakeOverAttributes(Target, Status, file) != 0) {
        abandon();
        return std::nullopt;
    }
    TFileIdentity identity;
    if (const int error = fill(file, identity, abandon)) {
        abandon();
        // A second whole file does not fit; the file itself, changed in place, may still.
        if (error == ENOSPC || error == EDQUOT) return std::nullopt;
        fail(error);
    }
    if (const int renameError = ReplaceFile(name, Target)) {
        RemoveFile(name);
        // The name cannot be replaced (a sticky folder of another user, a file mounted on its own):
        // the file itself can still be written.
        if (renameError == EPERM || renameError == EACCES || renameError == EBUSY || renameError == EXDEV)
            return std::nullopt;
        fail(renameError);
    }
    return identity;
}

// The original stays the same file (owner, links, everything); a copy aside makes it safe.
TFileIdentity TWriter::writeInPlace(const QByteArray& Target) const {
    TFileHandle file;
    if (const int error = OpenForUpdate(Target, file)) fail(error);
    TFileStatus before;
    if (const int error = file.Status(before)) fail(error);

    const auto copy = [](TFileHandle& From, TFileHandle& To, qint64 Size) {
        const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(copyPiece));
        for (qint64 at = 0; at < Size;) {
            qsizetype got = 0;
            if (const int e =
                    From.ReadAt(at, buffer.get(), qsizetype(qMin<qint64>(copyPiece, Size - at)), got))
                return e;
            if (got == 0) return EIO; // shorter than it was a moment ago
            if (const int e = To.WriteAllAt(at, buffer.get(), got)) return e;
            at += got;
        }
        return To.Sync();
    };
    // The copy goes beside the file, or where the system keeps temporary files when the folder is
    // closed to us or full.
    TFileHandle aside;
    QByteArray asideName;
    int error = 0;
    for (const bool elsewhere : {false, true}) {
        error = CreateTemporary(Target, elsewhere, aside, asideName);
        if (!error) error = copy(file, aside, before.Identity.Size);
        if (!error) break;
        if (aside.IsOpen()) {
            aside.Close();
            RemoveFile(asideName);
        }
    }
    if (error)
        fail(TFileFault{error, QStringLiteral("Vor dem Schreiben an Ort und Stelle lässt sich keine "
                                              "Sicherungskopie anlegen: %1")
                                   .arg(SystemErrorText(error))});

    // From the first byte written on, any failure puts the old content back.
    const auto restore = [&](const TFileFault& Fault) {
        if (!file.IsOpen()) OpenForUpdate(Target, file);
        int e = file.IsOpen() ? 0 : EBADF;
        if (!e) e = file.Truncate(before.Identity.Size); // gives back the room the new text took first
        if (!e) e = copy(aside, file, before.Identity.Size);
        if (!e) e = file.Close();
        if (e) {
            // The copy is the only complete old content now: it stays, and the message says where.
            aside.Close();
            fail(TFileFault{Fault.Code,
                            Fault.Reason + QStringLiteral(" Der bisherige Inhalt liegt in \"%1\".")
                                               .arg(DisplayFileName(FileNameFromNative(asideName)))});
        }
        aside.Close();
        RemoveFile(asideName);
        fail(Fault);
    };
    TFileIdentity identity;
    qint64 written = 0;
    try {
        error = produce([&file, &written](const char* Data,
                                          qsizetype Size) { return file.WriteAllAt(written, Data, Size); },
                        written);
    } catch (...) {
        try {
            restore(TFileFault{});
        } catch (const ESaveError&) {
        }
        throw;
    }
    if (!error) error = file.Truncate(written);
    if (!error) error = finish(file, written, identity);
    if (!error) error = file.Close();
    if (error) restore(TFileFault::System(error));
    aside.Close();
    RemoveFile(asideName);
    return identity;
}
} // namespace

TFileIdentity WriteFileSafely(const QString& FileName, const TWriteProducer& Produce,
                              const TWriteOptions& Options) {
    return TWriter(FileName, Produce, Options).Write();
}

TFileIdentity WriteFileSafely(const QString& FileName, QByteArrayView Bytes, const TWriteOptions& Options) {
    return WriteFileSafely(
        FileName, [Bytes](const TWriteSink& Sink) { Sink(Bytes.data(), Bytes.size()); }, Options);
}
