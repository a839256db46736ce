// The standard classes every script has: TPersistent, TComponent, TStrings/TStringList, TBits, the
// streams, TParser and the collections. Their native parts are plain C++ objects that the engine frees
// with the script object; a host object is never freed by a script.
#include "common/std/Cp1252.h"
#include "common/std/NumberText.h"
#include "common/std/StrUtils.h"
#include "pascal/EngineImpl.h"
#include "pascal/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vx::pascal {
namespace {

// Used as the native deleter in `Construct` calls, so each native is deleted through the same
// static type it was created as.
template <class T> void DeleteNative(void* p) {
    delete static_cast<T*>(p);
}

// The parent is looked up by name in classes already declared, so a parent must be declared before
// any class that derives from it.
HostClass& DeclareClass(EngineImpl& e, std::u16string_view name, std::u16string_view parent) {
    return *e.NewClass(name, e.FindClass(parent))->handle;
}

// ------------------------------------------------------------------ text of files and streams

enum class FileCodec { Utf8, Utf8Bom, Cp1252 };

// Checks the whole buffer for well-formed UTF-8. The check rejects bad lead bytes, truncated
// sequences, stray continuation bytes, overlong forms, encoded surrogates and code points above
// U+10FFFF.
bool ValidUtf8(const std::string& b) {
    size_t i = 0, n = b.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(b[i]);
        // Counts continuation bytes from the lead byte's top bits: 0xxxxxxx takes 0, 110xxxxx
        // takes 1, 1110xxxx takes 2 and 11110xxx takes 3. Any other lead, including a continuation
        // byte 10xxxxxx, gets -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // 0xC0 and 0xC1 could only start an overlong two-byte form. Leads above 0xF4 would give
        // code points past U+10FFFF.
        if (more < 0 || (more == 1 && c < 0xC2) || c > 0xF4) return false;
        // For a multibyte lead this amounts to `i + more >= n`, meaning the sequence would run
        // past the end. For example, a lone 0xE9 as the last byte needs two more bytes and fails
        // here.
        if (i + static_cast<size_t>(more) >= n + (more == 0 ? 1 : 0) && more > 0) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(b[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        // For three-byte forms, 0xE0 followed by less than 0xA0 is overlong, and 0xED followed by
        // 0xA0 or more encodes a UTF-16 surrogate.
        if (more == 2) {
            auto c1 = static_cast<unsigned char>(b[i + 1]);
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
        } else if (more == 3) {
            auto c1 = static_cast<unsigned char>(b[i + 1]);
            // For four-byte forms, 0xF0 followed by less than 0x90 is overlong, and 0xF4 followed
            // by 0x90 or more is above U+10FFFF.
            if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return false;
        }
        // Steps over the lead byte and its continuation bytes together.
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// UTF-8 with or without a byte order mark; anything that is not UTF-8 is code page 1252.
std::u16string DecodeText(const std::string& bytes, FileCodec* codec = nullptr) {
    // A BOM decides the codec on its own, and it is dropped from the decoded text; `EncodeText`
    // adds it back for `Utf8Bom`.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        if (codec) *codec = FileCodec::Utf8Bom;
        return FromUtf8(std::string_view(bytes).substr(3));
    }
    // An empty buffer passes this check, so it reports `Utf8`. A single invalid sequence anywhere
    // switches the whole buffer to code page 1252.
    if (ValidUtf8(bytes)) {
        if (codec) *codec = FileCodec::Utf8;
        return FromUtf8(bytes);
    }
    // Every byte maps to exactly one UTF-16 unit here, so the output length equals the byte count.
    if (codec) *codec = FileCodec::Cp1252;
    std::u16string out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += Cp1252::ToUnicode(static_cast<unsigned char>(b));
    return out;
}

// A text goes back in the codec it came in; code page 1252 only while every character fits.
std::string EncodeText(std::u16string_view text, FileCodec codec) {
    // The conversion stops at the first character with no code page 1252 byte, reported by
    // `FromUnicode` as a negative value. The whole text then goes out as UTF-8.
    if (codec == FileCodec::Cp1252) {
        std::string out;
        out.reserve(text.size());
        bool fits = true;
        for (char16_t ch : text) {
            int b = Cp1252::FromUnicode(ch);
            if (b < 0) {
                fits = false;
                break;
            }
            out += static_cast<char>(b);
        }
        if (fits) return out;
        // Only the local parameter changes. A list whose `codec` is `Cp1252` tries code page 1252
        // again on its next save.
        codec = FileCodec::Utf8;
    }
    std::string out = ToUtf8(text);
    // The BOM is added only for texts that came in with one. The code page 1252 fallback above
    // never gets one.
    return codec == FileCodec::Utf8Bom ? "\xEF\xBB\xBF" + out : out;
}

// Every script-visible error in this file leaves through here. The second argument names the
// Pascal exception class the script sees.
[[noreturn]] void Raise(std::u16string message, const char16_t* cls) {
    throw HostException(std::move(message), cls);
}

// ------------------------------------------------------------------ streams

class Stream {
public:
    // Every stream deleter in this file deletes through `Stream*`, so the virtual destructor is
    // what lets `FileStream` close its file.
    virtual ~Stream() = default;
    virtual int64_t Read(char* buf, int64_t count) = 0;
    virtual int64_t Write(const char* buf, int64_t count) = 0;
    // The concrete `Seek` implementations treat any origin other than 0 or 1 as end-relative,
    // which is why the script `Seek` method validates the origin first.
    virtual int64_t Seek(int64_t offset, int origin) = 0; // 0 begin, 1 current, 2 end
    virtual int64_t Size() = 0;
    virtual void SetSize(int64_t size) = 0;
    // A zero move relative to the current position reports the position without changing it.
    int64_t Position() { return Seek(0, 1); }

    // The bytes from the position to the end.
    std::string ReadRest() {
        // The buffer is sized to what should remain and then shrunk to what `Read` actually
        // delivered. A position past the end gives an empty string.
        int64_t n = std::max<int64_t>(Size() - Position(), 0);
        std::string b(static_cast<size_t>(n), '\0');
        b.resize(static_cast<size_t>(Read(b.data(), n)));
        return b;
    }
};

// Backs TMemoryStream and TStringStream. The position may lie beyond `data`; reads there return
// nothing, and writes fill the gap with zero bytes.
class MemStream : public Stream {
public:
    std::string data;
    int64_t pos = 0;
    int64_t Read(char* buf, int64_t count) override {
        // Gives the smaller of the bytes left and `count`, never negative. For example, size 10,
        // pos 7 and count 100 read 3; pos 12 reads 0.
        int64_t n =
            std::clamp<int64_t>(static_cast<int64_t>(data.size()) - pos, 0, std::max<int64_t>(count, 0));
        if (n > 0) std::copy_n(data.data() + pos, n, buf);
        pos += n;
        return n;
    }
    int64_t Write(const char* buf, int64_t count) override {
        if (count <= 0) return 0;
        // `kMaxStringLength` caps the stream, so a later `DataString` or `ReadRest` can still fit
        // the data in one string.
        if (pos + count > kMaxStringLength) ThrowOutOfMemory();
        // Grows the data only when the write ends past it. Any gap between the old end and `pos`
        // becomes zero bytes through `resize`.
        if (pos + count > static_cast<int64_t>(data.size())) data.resize(static_cast<size_t>(pos + count));
        std::copy_n(buf, count, data.data() + pos);
        pos += count;
        return count;
    }
    int64_t Seek(int64_t offset, int origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? pos : static_cast<int64_t>(data.size());
        // Positions below 0 are clamped to 0. Positions beyond the size are allowed.
        pos = std::max<int64_t>(base + offset, 0);
        return pos;
    }
    int64_t Size() override { return static_cast<int64_t>(data.size()); }
    // Shrinking also pulls `pos` back to the new end. Negative sizes empty the stream.
    void SetSize(int64_t size) override {
        if (size > kMaxStringLength) ThrowOutOfMemory();
        data.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
        pos = std::min(pos, Size());
    }
};

// Wraps a stdio `FILE` obtained from a checked file descriptor. The descriptor is opened, checked
// to be a regular file, and only then handed to `fdopen`.
class FileStream : public Stream {
public:
    // Only regular files: a folder or a device has no size to read, and a pipe would block the program.
    FileStream(std::u16string_view name, int64_t mode) {
        std::string path = ToUtf8(name);
        // Only the `fmCreate` bits and the low two access bits are read. For example, fmOpenRead
        // or fmShareDenyNone ($40) gives `mode & 3 == 0`, so the file opens read-only; write and
        // read-write both open for reading and writing.
        bool create = (mode & 0xFF00) == 0xFF00, readOnly = !create && (mode & 3) == 0;
        auto fail = [&](std::u16string_view why) {
            std::u16string text = Fmt(create ? u"Datei '%1' kann nicht erstellt werden"
                                             : u"Datei '%1' kann nicht geöffnet werden",
                                      {name});
            if (!why.empty()) text += u": " + std::u16string(why);
            Raise(std::move(text), create ? u"EFCreateError" : u"EFOpenError");
        };
        // `O_NONBLOCK` keeps the open itself from waiting on a FIFO with no writer. The check that
        // follows then rejects such a file.
        int flags =
            (readOnly ? O_RDONLY : O_RDWR) | (create ? O_CREAT | O_TRUNC : 0) | O_NONBLOCK | O_CLOEXEC;
        // An embedded NUL would silently cut the path at `c_str()`, so such names are refused
        // outright.
        if (path.find('\0') != std::string::npos) fail(u"");
        int fd = ::open(path.c_str(), flags, 0666);
        // `fail` always raises, so execution never continues with a negative descriptor.
        if (fd < 0) fail(errno == EISDIR ? u"das ist ein Ordner" : u"");
        struct stat st {};
        // `st` starts zeroed, so if `fstat` itself fails, `S_ISDIR` is false and the message says
        // the file is not an ordinary file.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail(S_ISDIR(st.st_mode) ? u"das ist ein Ordner" : u"das ist keine gewöhnliche Datei");
        }
        // Blocking mode is restored once the file is known to be regular, so later stdio reads
        // behave normally.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // The stdio mode must agree with the open flags. The create case already truncated the
        // file through `O_TRUNC`, so `"w+b"` does not lose anything more.
        file_ = fdopen(fd, readOnly ? "rb" : create ? "w+b" : "r+b");
        if (!file_) {
            ::close(fd);
            fail(u"");
        }
    }
    // Closing the `FILE` also closes the descriptor that `fdopen` took over.
    ~FileStream() override { std::fclose(file_); }
    int64_t Read(char* buf, int64_t count) override {
        return count > 0 ? static_cast<int64_t>(std::fread(buf, 1, static_cast<size_t>(count), file_)) : 0;
    }
    int64_t Write(const char* buf, int64_t count) override {
        if (count <= 0) return 0;
        auto n = static_cast<int64_t>(std::fwrite(buf, 1, static_cast<size_t>(count), file_));
        if (n < count) Raise(u"Fehler beim Schreiben in den Stream", u"EWriteError");
        return n;
    }
    int64_t Seek(int64_t offset, int origin) override {
        // End-relative seeks go through `Size()`, which itself moves and restores the position.
        // Targets below 0 are clamped to 0.
        int64_t base = origin == 0 ? 0 : origin == 1 ? ftello(file_) : Size();
        fseeko(file_, std::max<int64_t>(base + offset, 0), SEEK_SET);
        return ftello(file_);
    }
    int64_t Size() override {
        // Measures the file by seeking to the end and back, so the caller's position is unchanged
        // afterwards.
        int64_t here = ftello(file_);
        fseeko(file_, 0, SEEK_END);
        int64_t size = ftello(file_);
        fseeko(file_, here, SEEK_SET);
        return size;
    }
    void SetSize(int64_t size) override {
        // Buffered writes are flushed first so they land before the truncation, not after it. The
        // stream position is left where it was.
        std::fflush(file_);
        if (ftruncate(fileno(file_), std::max<int64_t>(size, 0)) != 0)
            Raise(u"Fehler beim Schreiben in den Stream", u"EWriteError");
    }

private:
    std::FILE* file_ = nullptr;
};

// TFileStream, TMemoryStream and TStringStream all store their native as a `Stream*`, so this one
// cast serves every stream class declared here.
Stream* StreamOf(const ObjectRef& o) {
    if (o.IsNil() || !o.Native()) Raise(u"Kein Stream angegeben", u"EStreamError");
    if (!o.InheritsFrom(u"TStream")) Raise(u"'" + o.ClassName() + u"' ist kein Stream", u"EInvalidCast");
    return static_cast<Stream*>(o.Native());
}

// Mode 0 opens the file read-only.
std::string ReadFileBytes(std::u16string_view name) {
    FileStream f(name, 0);
    return f.ReadRest();
}

// Mode $FF00 creates the file or truncates an existing one. A short write raises EWriteError from
// `FileStream::Write`.
void WriteFileBytes(std::u16string_view name, const std::string& bytes) {
    FileStream f(name, 0xFF00);
    f.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Stream buffers are byte strings: one character per byte.
std::u16string BytesToChars(const std::string& b) {
    // Each byte 0..255 becomes the character with the same code. This is the inverse of the
    // low-byte mapping in the script `Write`, so binary data survives a round trip.
    std::u16string s(b.size(), u'\0');
    for (size_t i = 0; i < b.size(); ++i)
        s[i] = static_cast<unsigned char>(b[i]);
    return s;
}

void DeclareStreams(EngineImpl& e) {
    // Only fmCreate and the low two bits of the mode reach `FileStream`; the fmShare constants are
    // accepted but change nothing.
    e.DeclareTypes(u"const soFromBeginning = 0; soFromCurrent = 1; soFromEnd = 2;"
                   u" soBeginning = 0; soCurrent = 1; soEnd = 2;"
                   u" fmCreate = $FF00; fmOpenRead = 0; fmOpenWrite = 1; fmOpenReadWrite = 2;"
                   u" fmShareCompat = 0; fmShareExclusive = $10; fmShareDenyWrite = $20;"
                   u" fmShareDenyRead = $30; fmShareDenyNone = $40;");
    HostClass& s = DeclareClass(e, u"TStream", u"TObject");
    // `SelfAs<Stream>` relies on every stream constructor having stored a `Stream*`.
    auto self = [](CallContext& c) { return c.SelfAs<Stream>(); };
    // Setting Position seeks from the beginning, so a negative value ends up at 0.
    s.Property(
        u"property Position: Int64", [self](CallContext& c) { c.Result(self(c)->Position()); },
        [self](CallContext& c) { self(c)->Seek(c.Int(0), 0); });
    s.Property(
        u"property Size: Int64", [self](CallContext& c) { c.Result(self(c)->Size()); },
        [self](CallContext& c) { self(c)->SetSize(c.Int(0)); });
    s.Method(u"function Seek(Offset: Int64; Origin: Word): Int64", [self](CallContext& c) {
        int64_t origin = c.Int(1);
        // Validated here because the native `Seek` implementations would take any other value as
        // "from the end".
        if (origin < 0 || origin > 2) Raise(u"Ungültiger Ursprung für Seek", u"EStreamError");
        c.Result(self(c)->Seek(c.Int(0), static_cast<int>(origin)));
    });
    s.Method(u"function Read(var Buffer: String; Count: Integer): Integer", [self](CallContext& c) {
        // The count is clamped to the bytes left, so a huge or negative Count cannot allocate more
        // than the stream holds. For example, size 10, position 4 and Count 50 read 6.
        int64_t count =
            std::clamp<int64_t>(c.Int(1), 0, std::max<int64_t>(self(c)->Size() - self(c)->Position(), 0));
        std::string b(static_cast<size_t>(count), '\0');
        b.resize(static_cast<size_t>(self(c)->Read(b.data(), count)));
        c.SetStr(0, BytesToChars(b));
        c.Result(static_cast<int64_t>(b.size()));
    });
    s.Method(u"function Write(const Buffer: String; Count: Integer): Integer", [self](CallContext& c) {
        std::u16string_view text = c.StrView(0);
        // Count is clamped to the buffer length, so writing more than the string holds writes only
        // the string.
        int64_t count = std::clamp<int64_t>(c.Int(1), 0, static_cast<int64_t>(text.size()));
        std::string b(static_cast<size_t>(count), '\0');
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(text[i] & 0xFF);
        c.Result(self(c)->Write(b.data(), count));
    });
    // Text in the program's codec: ReadString reads to the end, WriteString writes UTF-8.
    s.Method(u"function ReadString: String",
             [self](CallContext& c) { c.Result(DecodeText(self(c)->ReadRest())); });
    // Writes no BOM, and it goes in at the current position like any other write.
    s.Method(u"procedure WriteString(const S: String)", [self](CallContext& c) {
        std::string b = ToUtf8(c.StrView(0));
        self(c)->Write(b.data(), static_cast<int64_t>(b.size()));
    });
    s.Method(u"function CopyFrom(Source: TStream; Count: Int64): Int64", [self](CallContext& c) {
        Stream* src = StreamOf(c.Object(0));
        int64_t count = c.Int(1);
        // A count of 0 rewinds the source and copies all of it; any other count copies from the
        // source's current position.
        if (count == 0) { // the whole source
            src->Seek(0, 0);
            count = src->Size();
        }
        int64_t done = 0;
        // Copies in 64 KiB pieces, so memory use does not depend on Count.
        char buf[65536];
        while (done < count) {
            int64_t n = src->Read(buf, std::min<int64_t>(count - done, sizeof buf));
            // A source that runs dry before Count raises EReadError, but the bytes already copied
            // stay written. For example, Count 10 with 4 bytes left writes 4 bytes, then raises.
            if (n <= 0) Raise(u"Fehler beim Lesen aus dem Stream", u"EReadError");
            self(c)->Write(buf, n);
            done += n;
        }
        c.Result(done);
    });

    HostClass& fs = DeclareClass(e, u"TFileStream", u"TStream");
    fs.Constructor(u"constructor Create(const FileName: String; Mode: Word)", [](CallContext& c) {
        auto* f = new FileStream(c.StrView(0), c.Int(1));
        // The pointer is stored as `Stream*` so that `StreamOf` and `SelfAs<Stream>` read the
        // right subobject. The matching deleter deletes through the same type.
        c.Construct(static_cast<Stream*>(f), [](void* p) { delete static_cast<Stream*>(p); });
    });

    HostClass& ms = DeclareClass(e, u"TMemoryStream", u"TStream");
    ms.Constructor(u"constructor Create", [](CallContext& c) {
        c.Construct(static_cast<Stream*>(new MemStream), [](void* p) { delete static_cast<Stream*>(p); });
    });
    // Valid for TMemoryStream and TStringStream, whose natives are always `MemStream`.
    auto mem = [](CallContext& c) { return static_cast<MemStream*>(c.SelfAs<Stream>()); };
    ms.Method(u"procedure Clear", [mem](CallContext& c) { mem(c)->SetSize(0); });
    ms.Method(u"procedure LoadFromFile(const FileName: String)", [mem](CallContext& c) {
        // Replaces the contents with the raw file bytes and rewinds the position.
        mem(c)->data = ReadFileBytes(c.StrView(0));
        mem(c)->pos = 0;
    });
    ms.Method(u"procedure SaveToFile(const FileName: String)",
              [mem](CallContext& c) { WriteFileBytes(c.StrView(0), mem(c)->data); });

    HostClass& ss = DeclareClass(e, u"TStringStream", u"TMemoryStream");
    ss.Constructor(u"constructor Create(const AString: String)", [](CallContext& c) {
        auto* m = new MemStream;
        // The initial text is kept as UTF-8 bytes. Reading it back through `Read` therefore yields
        // bytes, not the original characters, for anything outside ASCII.
        m->data = ToUtf8(c.StrView(0));
        c.Construct(static_cast<Stream*>(m), [](void* p) { delete static_cast<Stream*>(p); });
    });
    // Decodes all the data regardless of the position, with the same BOM/UTF-8/code-page detection
    // as files. There is no setter.
    ss.Property(u"property DataString: String",
                [mem](CallContext& c) { c.Result(DecodeText(mem(c)->data)); });
}

// ------------------------------------------------------------------ string lists

enum Duplicates { dupIgnore, dupAccept, dupError };

struct StringItem {
    std::u16string text;
    ObjectRef object;
};

// The native behind TStrings and TStringList. Items keep their order unless `sorted` is set; then
// `Add` and `Find` keep and use ascending order under `Compare`.
struct StringList {
    std::vector<StringItem> items;
    bool sorted = false;
    bool caseSensitive = false;
    // Holds one of the `Duplicates` values as set from script; it is consulted only by `Find` and
    // `Add` on sorted lists.
    int64_t duplicates = dupIgnore;
    char16_t delimiter = u',';
    char16_t quoteChar = u'"';
    bool strictDelimiter = false; // only the delimiter separates items, blanks belong to them
    char16_t nameValueSeparator = u'=';
    // Counted by BeginUpdate/EndUpdate and never allowed below zero.
    int64_t updateCount = 0;
    // Set by LoadFromFile/LoadFromStream from the detected encoding and used again when saving. A
    // list that was never loaded saves as UTF-8 without a BOM.
    FileCodec codec = FileCodec::Utf8;

    // Without case sensitivity, characters are compared after `AnsiUpperChar`. When one string is
    // a prefix of the other, the shorter one sorts first; for example, "ab" < "AbC".
    int Compare(std::u16string_view a, std::u16string_view b) const {
        if (caseSensitive) return vx::CompareStr(a, b);
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            char16_t x = vx::AnsiUpperChar(a[i]), y = vx::AnsiUpperChar(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // With `forInsert`, the index may equal the count, which appends. Otherwise it must name an
    // existing item.
    void Check(int64_t i, bool forInsert = false) const {
        int64_t last = static_cast<int64_t>(items.size()) - (forInsert ? 0 : 1);
        if (i < 0 || i > last)
            Raise(u"Listenindex überschreitet das Maximum (" + IntText(i) + u")", u"EStringListError");
    }
    // Binary search of a sorted list: true when found; index is the place either way.
    bool Find(std::u16string_view s, int64_t& index) const {
        int64_t lo = 0, hi = static_cast<int64_t>(items.size()) - 1;
        bool found = false;
        while (lo <= hi) {
            int64_t mid = (lo + hi) / 2;
            int c = Compare(items[static_cast<size_t>(mid)].text, s);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    // Unless duplicates are accepted, the first match ends the search. Setting
                    // `lo` to `mid` while `hi` is `mid - 1` exits the loop with index = mid. With
                    // dupAccept the search keeps going left. For example, in [a, b, b, c],
                    // searching "b" ends at index 1, the first "b".
                    if (duplicates != dupAccept) lo = mid;
                }
            }
        }
        index = lo;
        return found;
    }
    int64_t IndexOf(std::u16string_view s) const {
        // A sorted list uses the binary search; an unsorted one scans linearly. Both use the same
        // case rule.
        if (sorted) {
            int64_t i;
            return Find(s, i) ? i : -1;
        }
        for (size_t i = 0; i < items.size(); ++i)
            if (Compare(items[i].text, s) == 0) return static_cast<int64_t>(i);
        return -1;
    }
    // Returns the index the item ended up at. In a sorted list with dupIgnore that is the existing
    // equal item's index, and nothing is added.
    int64_t Add(std::u16string s, ObjectRef o) {
        int64_t at = static_cast<int64_t>(items.size());
        if (sorted) {
            // `Find` places `at` where the item keeps the order. With dupAccept a new duplicate
            // goes before the equal items already there.
            if (Find(s, at)) {
                if (duplicates == dupIgnore) return at;
                if (duplicates == dupError) Raise(u"Liste erlaubt keine Duplikate", u"EStringListError");
            }
        }
        items.insert(items.begin() + at, StringItem{std::move(s), std::move(o)});
        return at;
    }
    // Stable, so items that compare equal keep their relative order, along with their objects.
    void Sort() {
        std::stable_sort(items.begin(), items.end(), [this](const StringItem& a, const StringItem& b) {
            return Compare(a.text, b.text) < 0;
        });
    }
    // The name is the text before the first separator. An item without a separator has an empty
    // name.
    std::u16string Name(size_t i) const {
        size_t p = items[i].text.find(nameValueSeparator);
        return p == std::u16string::npos ? std::u16string() : items[i].text.substr(0, p);
    }
    // The value is the text after the first separator. For example, "a=b=c" has value "b=c".
    std::u16string ValueFrom(size_t i) const {
        size_t p = items[i].text.find(nameValueSeparator);
        return p == std::u16string::npos ? std::u16string() : items[i].text.substr(p + 1);
    }
    // Always a linear scan, even in a sorted list, because the list is ordered by whole lines, not
    // by names. Items without a separator never match.
    int64_t IndexOfName(std::u16string_view name) const {
        for (size_t i = 0; i < items.size(); ++i) {
            size_t p = items[i].text.find(nameValueSeparator);
            if (p != std::u16string::npos &&
                Compare(std::u16string_view(items[i].text).substr(0, p), name) == 0)
                return static_cast<int64_t>(i);
        }
        return -1;
    }
    // Every item, the last one included, is followed by a LF. For example, ["a","b"] gives
    // "a\nb\n".
    std::u16string Text() const {
        std::u16string s;
        for (const auto& it : items) {
            s += it.text;
            s += u'\n';
        }
        return s;
    }
    // Lines end at CR LF, LF or CR.
    void SetText(std::u16string_view t) {
        // Lines go through `Add`, so a sorted list re-sorts them and applies its duplicates rule.
        items.clear();
        size_t i = 0;
        while (i < t.size()) {
            size_t j = t.find_first_of(u"\r\n", i);
            if (j == std::u16string_view::npos) j = t.size();
            Add(std::u16string(t.substr(i, j - i)), {});
            // A trailing line break adds no empty item, because the loop stops at the end of the
            // text. For example, "a\r\nb\n" gives ["a","b"], while "a\n\nb" gives ["a","","b"].
            if (j < t.size() && t[j] == u'\r' && j + 1 < t.size() && t[j + 1] == u'\n') ++j;
            i = j + 1;
        }
    }
    // With `comma`, the comma and double quote are used whatever Delimiter and QuoteChar say.
    // StrictDelimiter still applies.
    std::u16string Delimited(bool comma) const {
        std::u16string s;
        char16_t d = comma ? u',' : delimiter, q = comma ? u'"' : quoteChar;
        for (size_t k = 0; k < items.size(); ++k) {
            const std::u16string& t = items[k].text;
            if (k) s += d;
            // An empty item is quoted only when there are other items. A list holding just one
            // empty item gives an empty text.
            bool quote = t.empty() && items.size() > 1;
            for (char16_t ch : t)
                if (ch == d || ch == q || (ch <= u' ' && !strictDelimiter)) quote = true;
            if (!quote) {
                s += t;
                continue;
            }
            s += q;
            for (char16_t ch : t) {
                s += ch;
                if (ch == q) s += ch;
            }
            s += q;
        }
        return s;
    }
    // Items are separated by the delimiter (and, outside quotes, by blanks); quoted items may hold
    // both, a doubled quote is one quote.
    void SetDelimited(std::u16string_view t, bool comma) {
        // Parses what `Delimited` writes, with the same choice of delimiter and quote.
        char16_t d = comma ? u',' : delimiter, q = comma ? u'"' : quoteChar;
        items.clear();
        size_t i = 0, n = t.size();
        // With StrictDelimiter nothing counts as a blank. NUL is never a blank.
        auto blank = [&](char16_t ch) { return !strictDelimiter && ch > 0 && ch <= u' '; };
        auto skipBlanks = [&]() {
            while (i < n && blank(t[i]))
                ++i;
        };
        skipBlanks();
        while (i < n) {
            std::u16string item;
            if (t[i] == q) {
                ++i;
                while (i < n) {
                    if (t[i] == q) {
                        if (i + 1 < n && t[i + 1] == q) {
                            item += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += t[i++];
                }
            } else {
                // An unquoted item ends at the delimiter or at a blank. Without StrictDelimiter,
                // "a b" therefore gives two items, and ",x" gives "" and "x".
                while (i < n && t[i] != d && !blank(t[i]))
                    item += t[i++];
            }
            Add(std::move(item), {});
            skipBlanks();
            // A quoted item with no closing quote runs to the end of the text.
            if (i < n && t[i] == d) {
                ++i;
                skipBlanks();
                // A trailing delimiter means one more empty item. For example, "a, b," gives
                // ["a","b",""].
                if (i == n) Add(u"", {});
            }
        }
    }
};

// Used where one list reads another, such as AddStrings and Assign. A nil argument raises
// EAccessViolation; an object that is not a TStrings raises EInvalidCast.
StringList* ListOf(const ObjectRef& o) {
    if (o.IsNil() || !o.Native()) Raise(u"Keine Liste angegeben", u"EAccessViolation");
    if (!o.InheritsFrom(u"TStrings"))
        Raise(u"'" + o.ClassName() + u"' ist keine Stringliste", u"EInvalidCast");
    return static_cast<StringList*>(o.Native());
}

void DeclareStringLists(EngineImpl& e) {
    e.DeclareTypes(u"type TDuplicates = (dupIgnore, dupAccept, dupError);");
    HostClass& s = DeclareClass(e, u"TStrings", u"TPersistent");
    // Every TStrings object here is a TStringList, whose native is a `StringList`.
    auto L = [](CallContext& c) { return c.SelfAs<StringList>(); };
    // Validates a script index against the current items before it is used as a vector position.
    auto index = [L](CallContext& c, int arg) {
        int64_t i = c.Int(arg);
        L(c)->Check(i);
        return static_cast<size_t>(i);
    };
    // Guards operations that would place an item without regard to the sort order.
    auto unsorted = [](StringList* l) {
        if (l->sorted) Raise(u"Operation bei sortierten Listen nicht zulässig", u"EStringListError");
    };
    // Add and AddObject both go through `StringList::Add`, so a sorted list inserts in order and
    // applies Duplicates.
    s.Method(u"function Add(const S: String): Integer",
             [L](CallContext& c) { c.Result(L(c)->Add(c.Str(0), {})); });
    s.Method(u"function AddObject(const S: String; AObject: TObject): Integer",
             [L](CallContext& c) { c.Result(L(c)->Add(c.Str(0), c.Object(1))); });
    // The index may equal Count, which appends. A sorted list raises first, before the index is
    // checked.
    s.Method(u"procedure Insert(Index: Integer; const S: String)", [L, unsorted](CallContext& c) {
        unsorted(L(c));
        L(c)->Check(c.Int(0), true);
        L(c)->items.insert(L(c)->items.begin() + c.Int(0), StringItem{c.Str(1), {}});
    });
    s.Method(u"procedure Delete(Index: Integer)", [L, index](CallContext& c) {
        L(c)->items.erase(L(c)->items.begin() + static_cast<int64_t>(index(c, 0)));
    });
    s.Method(u"procedure Clear", [L](CallContext& c) { L(c)->items.clear(); });
    s.Property(u"property Count: Integer",
               [L](CallContext& c) { c.Result(static_cast<int64_t>(L(c)->items.size())); });
    // Reading works on any list; writing is refused on a sorted list, since a new text could break
    // the order.
    s.Property(
        u"property Strings[Index: Integer]: String; default",
        [L, index](CallContext& c) { c.Result(L(c)->items[index(c, 0)].text); },
        [L, index, unsorted](CallContext& c) {
            unsorted(L(c));
            L(c)->items[index(c, 0)].text = c.Str(1);
        });
    s.Property(
        u"property Objects[Index: Integer]: TObject",
        [L, index](CallContext& c) { c.Result(L(c)->items[index(c, 0)].object); },
        [L, index](CallContext& c) { L(c)->items[index(c, 0)].object = c.Object(1); });
    s.Property(
        u"property Text: String", [L](CallContext& c) { c.Result(L(c)->Text()); },
        [L](CallContext& c) { L(c)->SetText(c.StrView(0)); });
    s.Property(
        u"property CommaText: String", [L](CallContext& c) { c.Result(L(c)->Delimited(true)); },
        [L](CallContext& c) { L(c)->SetDelimited(c.StrView(0), true); });
    s.Property(
        u"property DelimitedText: String", [L](CallContext& c) { c.Result(L(c)->Delimited(false)); },
        [L](CallContext& c) { L(c)->SetDelimited(c.StrView(0), false); });
    s.Property(
        u"property Delimiter: Char", [L](CallContext& c) { c.Result(L(c)->delimiter); },
        [L](CallContext& c) { L(c)->delimiter = c.Char(0); });
    s.Property(
        u"property QuoteChar: Char", [L](CallContext& c) { c.Result(L(c)->quoteChar); },
        [L](CallContext& c) { L(c)->quoteChar = c.Char(0); });
    s.Property(
        u"property StrictDelimiter: Boolean", [L](CallContext& c) { c.Result(L(c)->strictDelimiter); },
        [L](CallContext& c) { L(c)->strictDelimiter = c.Bool(0); });
    s.Property(
        u"property NameValueSeparator: Char", [L](CallContext& c) { c.Result(L(c)->nameValueSeparator); },
        [L](CallContext& c) { L(c)->nameValueSeparator = c.Char(0); });
    s.Property(u"property Names[Index: Integer]: String",
               [L, index](CallContext& c) { c.Result(L(c)->Name(index(c, 0))); });
    // Reading an absent name gives an empty string.
    s.Property(
        u"property Values[Name: String]: String",
        [L](CallContext& c) {
            int64_t i = L(c)->IndexOfName(c.StrView(0));
            c.Result(i < 0 ? std::u16string() : L(c)->ValueFrom(static_cast<size_t>(i)));
        },
        [L](CallContext& c) {
            StringList* l = L(c);
            int64_t i = l->IndexOfName(c.StrView(0));
            std::u16string value = c.Str(1);
            // Assigning an empty value deletes the pair if it exists. An absent name with a
            // non-empty value adds "name=value" through `Add`. An existing name has its whole line
            // replaced, using the name as passed.
            if (value.empty()) {
                if (i >= 0) l->items.erase(l->items.begin() + i);
            } else if (i < 0) {
                l->Add(c.Str(0) + l->nameValueSeparator + value, {});
            } else {
                l->items[static_cast<size_t>(i)].text = c.Str(0) + l->nameValueSeparator + value;
            }
        });
    s.Property(
        u"property ValueFromIndex[Index: Integer]: String",
        [L, index](CallContext& c) { c.Result(L(c)->ValueFrom(index(c, 0))); },
        [L, index](CallContext& c) {
            StringList* l = L(c);
            size_t i = index(c, 0);
            // Keeps the name and swaps only the value. An item with no separator has an empty
            // name, so "abc" becomes "=x" after assigning "x".
            l->items[i].text = l->Name(i) + l->nameValueSeparator + c.Str(1);
        });
    s.Method(u"function IndexOf(const S: String): Integer",
             [L](CallContext& c) { c.Result(L(c)->IndexOf(c.StrView(0))); });
    s.Method(u"function IndexOfName(const Name: String): Integer",
             [L](CallContext& c) { c.Result(L(c)->IndexOfName(c.StrView(0))); });
    // Matches by object identity (the underlying `Rep`), not by class or contents. Returns -1 when
    // nothing matches.
    s.Method(u"function IndexOfObject(AObject: TObject): Integer", [L](CallContext& c) {
        ObjectRef o = c.Object(0);
        const auto& items = L(c)->items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].object.Rep() == o.Rep()) {
                c.Result(static_cast<int64_t>(i));
                return;
            }
        c.Result(-1);
    });
    // Both indexes are checked before the swap, which moves the strings and their objects
    // together.
    s.Method(u"procedure Exchange(Index1, Index2: Integer)",
             [L, index](CallContext& c) { std::swap(L(c)->items[index(c, 0)], L(c)->items[index(c, 1)]); });
    s.Method(u"procedure Move(CurIndex, NewIndex: Integer)", [L, index](CallContext& c) {
        auto& items = L(c)->items;
        size_t from = index(c, 0), to = index(c, 1);
        StringItem it = std::move(items[from]);
        items.erase(items.begin() + static_cast<int64_t>(from));
        // `to` was checked against the old count, so after the erase it is at most the new count,
        // which is still a valid insert position. For example, in 3 items, Move(0, 2) puts the
        // first item last.
        items.insert(items.begin() + static_cast<int64_t>(to), std::move(it));
    });
    // Items go through `Add`, so the target's sort order and Duplicates rule apply, and objects
    // are shared, not copied.
    s.Method(u"procedure AddStrings(Strings: TStrings)", [L](CallContext& c) {
        std::vector<StringItem> copy = ListOf(c.Object(0))->items; // the list may be added to itself
        for (auto& it : copy)
            L(c)->Add(std::move(it.text), std::move(it.object));
    });
    s.Method(u"procedure Assign(Source: TPersistent)", [L](CallContext& c) {
        ObjectRef src = c.Object(0);
        StringList* from = ListOf(src);
        // Assigning a list to itself would clear it before copying, so it returns early.
        if (from == L(c)) return;
        // The target's sort and duplicates rules apply to the copied items, so a sorted target may
        // end up with fewer or reordered lines.
        std::vector<StringItem> copy = from->items;
        L(c)->items.clear();
        for (auto& it : copy)
            L(c)->Add(std::move(it.text), std::move(it.object));
    });
    // The detected encoding is stored in `codec`, so a later SaveToFile writes the same encoding
    // back.
    s.Method(u"procedure LoadFromFile(const FileName: String)", [L](CallContext& c) {
        std::string bytes = ReadFileBytes(c.StrView(0));
        L(c)->SetText(DecodeText(bytes, &L(c)->codec));
    });
    // The file is created or truncated. The text ends with a line break after every line.
    s.Method(u"procedure SaveToFile(const FileName: String)",
             [L](CallContext& c) { WriteFileBytes(c.StrView(0), EncodeText(L(c)->Text(), L(c)->codec)); });
    // Reads from the stream's current position to its end and detects the encoding like
    // LoadFromFile.
    s.Method(u"procedure LoadFromStream(Stream: TStream)", [L](CallContext& c) {
        L(c)->SetText(DecodeText(StreamOf(c.Object(0))->ReadRest(), &L(c)->codec));
    });
    // Writes at the stream's current position in the list's current codec, with a BOM if the codec
    // has one.
    s.Method(u"procedure SaveToStream(Stream: TStream)", [L](CallContext& c) {
        std::string b = EncodeText(L(c)->Text(), L(c)->codec);
        StreamOf(c.Object(0))->Write(b.data(), static_cast<int64_t>(b.size()));
    });
    // Only the counter changes. Nothing in this file reads it.
    s.Method(u"procedure BeginUpdate", [L](CallContext& c) { ++L(c)->updateCount; });
    s.Method(u"procedure EndUpdate", [L](CallContext& c) {
        if (L(c)->updateCount > 0) --L(c)->updateCount;
    });

    HostClass& sl = DeclareClass(e, u"TStringList", u"TStrings");
    // Lists start unsorted, case-insensitive, with dupIgnore, a comma delimiter, a double quote
    // and '=' as separator.
    sl.Constructor(u"constructor Create",
                   [](CallContext& c) { c.Construct(new StringList, &DeleteNative<StringList>); });
    sl.Property(
        u"property Sorted: Boolean", [L](CallContext& c) { c.Result(L(c)->sorted); },
        [L](CallContext& c) {
            // Sorts only when switching on; switching off keeps the current order.
            if (c.Bool(0) && !L(c)->sorted) L(c)->Sort();
            L(c)->sorted = c.Bool(0);
        });
    sl.Property(
        u"property Duplicates: TDuplicates", [L](CallContext& c) { c.Result(L(c)->duplicates); },
        [L](CallContext& c) { L(c)->duplicates = c.Int(0); });
    sl.Property(
        u"property CaseSensitive: Boolean", [L](CallContext& c) { c.Result(L(c)->caseSensitive); },
        [L](CallContext& c) {
            bool was = L(c)->caseSensitive;
            L(c)->caseSensitive = c.Bool(0);
            // A sorted list is re-sorted when the case rule changes, because `Find` depends on the
            // order matching `Compare`.
            if (L(c)->sorted && was != L(c)->caseSensitive) L(c)->Sort();
        });
    sl.Method(u"procedure Sort", [L](CallContext& c) { L(c)->Sort(); });
    // Index receives the match or the insertion point either way. The search assumes the list is
    // ordered, which holds only when Sorted is set or after Sort.
    sl.Method(u"function Find(const S: String; var Index: Integer): Boolean", [L](CallContext& c) {
        int64_t i = 0;
        bool found = L(c)->Find(c.StrView(0), i);
        c.SetInt(1, i);
        c.Result(found);
    });
}

// ------------------------------------------------------------------ TBits

[[noreturn]] void BitsIndexError(int64_t i) {
    // Raised both for bad indexes and for sizes outside 0..2^31-1.
    Raise(u"Bitindex außerhalb des gültigen Bereichs (" + IntText(i) + u")", u"EBitsError");
}

void DeclareBits(EngineImpl& e) {
    HostClass& b = DeclareClass(e, u"TBits", u"TObject");
    using Bits = std::vector<bool>;
    // The native is a `std::vector<bool>`, starting empty.
    b.Constructor(u"constructor Create", [](CallContext& c) { c.Construct(new Bits, &DeleteNative<Bits>); });
    auto B = [](CallContext& c) { return c.SelfAs<Bits>(); };
    // Sizes and indexes must stay below 2^31, so a bit index fits the script's Integer.
    constexpr int64_t kMaxBits = int64_t(1) << 31;
    b.Property(
        u"property Size: Integer", [B](CallContext& c) { c.Result(static_cast<int64_t>(B(c)->size())); },
        [B](CallContext& c) {
            int64_t n = c.Int(0);
            if (n < 0 || n >= kMaxBits) BitsIndexError(n);
            B(c)->resize(static_cast<size_t>(n));
        });
    // reading beyond Size raises; writing there makes the set larger
    b.Property(
        u"property Bits[Index: Integer]: Boolean; default",
        [B](CallContext& c) {
            int64_t i = c.Int(0);
            if (i < 0 || i >= static_cast<int64_t>(B(c)->size())) BitsIndexError(i);
            c.Result(static_cast<bool>((*B(c))[static_cast<size_t>(i)]));
        },
        [B](CallContext& c) {
            int64_t i = c.Int(0);
            if (i < 0 || i >= kMaxBits) BitsIndexError(i);
            // Writing beyond the size grows the set to index + 1, and the new bits in between are
            // false. For example, setting bit 5 of an empty set gives Size 6.
            if (i >= static_cast<int64_t>(B(c)->size())) B(c)->resize(static_cast<size_t>(i) + 1);
            (*B(c))[static_cast<size_t>(i)] = c.Bool(1);
        });
    // Returns the first false bit, or Size when every bit is set. For example, [true,true,true]
    // gives 3.
    b.Method(u"function OpenBit: Integer", [B](CallContext& c) {
        const Bits& bits = *B(c);
        size_t i = 0;
        while (i < bits.size() && bits[i])
            ++i;
        c.Result(static_cast<int64_t>(i));
    });
}

// ------------------------------------------------------------------ TParser

// Splits a stream's text into symbols, strings, numbers and single characters, as Object Pascal's
// TParser does for form texts.
struct Parser {
    // The whole text is decoded once, at construction.
    std::u16string text;
    // `start` is where the current token begins, after skipped blanks.
    size_t pos = 0, start = 0;
    // Counted from 1 by the LFs passed while skipping blanks.
    int line = 1;
    // Token codes are 0 for end of text, 1 for a symbol, 2 for a string, 3 for an integer and 4
    // for a float. Any other character is its own code.
    char16_t token = 0;
    std::u16string tokenString;

    char16_t Next() {
        // Every character up to the space, controls included, counts as white space between
        // tokens.
        while (pos < text.size() && text[pos] <= u' ') {
            if (text[pos] == u'\n') ++line;
            ++pos;
        }
        start = pos;
        tokenString.clear();
        // At the end of the text, the token becomes 0 with an empty token string, and every
        // further call returns 0 again.
        if (pos >= text.size()) return token = 0;
        char16_t ch = text[pos];
        auto isAlpha = [](char16_t x) {
            return (x >= u'a' && x <= u'z') || (x >= u'A' && x <= u'Z') || x == u'_';
        };
        auto isDigit = [](char16_t x) { return x >= u'0' && x <= u'9'; };
        // Symbols are ASCII letters or '_' followed by letters, digits or '_'. Other letters
        // become single-character tokens.
        if (isAlpha(ch)) {
            while (pos < text.size() && (isAlpha(text[pos]) || isDigit(text[pos])))
                tokenString += text[pos++];
            return token = 1;
        }
        // Quoted parts and #codes that touch each other form one string. For example, 'ab'#13'c'
        // gives "ab", CR, "c"; a doubled quote inside gives one quote.
        if (ch == u'\'' || ch == u'#') {
            while (pos < text.size() && (text[pos] == u'\'' || text[pos] == u'#')) {
                if (text[pos] == u'#') {
                    ++pos;
                    int64_t code = 0;
                    while (pos < text.size() && isDigit(text[pos]))
                        code = std::min<int64_t>(code * 10 + (text[pos++] - u'0'), 0xFFFF);
                    tokenString += static_cast<char16_t>(code);
                } else {
                    ++pos;
                    for (;;) {
                        // a string ends on its line
                        if (pos >= text.size() || text[pos] == u'\n' || text[pos] == u'\r')
                            Raise(u"Nicht abgeschlossener String in Zeile " + IntText(line), u"EParserError");
                        if (text[pos] == u'\'') {
                            if (pos + 1 < text.size() && text[pos + 1] == u'\'') {
                                tokenString += u'\'';
                                pos += 2;
                                continue;
                            }
                            ++pos;
                            break;
                        }
                        tokenString += text[pos++];
                    }
                }
            }
            return token = 2;
        }
        // A sign starts a number only when a digit follows it directly; otherwise it is its own
        // token.
        if (isDigit(ch) || ((ch == u'-' || ch == u'+') && pos + 1 < text.size() && isDigit(text[pos + 1])) ||
            ch == u'$') {
            bool hex = ch == u'$';
            tokenString += text[pos++];
            bool isFloat = false;
            while (pos < text.size()) {
                char16_t x = text[pos];
                // Hexadecimal numbers take a..f too. Because this branch runs first, an 'e' in
                // "$1e" is a digit, not an exponent.
                if (isDigit(x) || (hex && ((x >= u'a' && x <= u'f') || (x >= u'A' && x <= u'F')))) {
                } else if (!hex &&
                           (x == u'.' || x == u'e' || x == u'E' ||
                            ((x == u'-' || x == u'+') && (text[pos - 1] == u'e' || text[pos - 1] == u'E')))) {
                    // A '.', an 'e' or a sign right after an exponent marks a float. For example,
                    // "1.5e-3" is a float and "-42" an integer.
                    isFloat = true;
                } else {
                    break;
                }
                tokenString += text[pos++];
            }
            // Numbers keep their raw text, including any sign or '$', for TokenInt and TokenFloat
            // to convert.
            return token = isFloat ? 4 : 3;
        }
        // Any other character is a token by itself, and its code is the token value.
        tokenString = std::u16string(1, ch);
        ++pos;
        return token = ch;
    }
};

void DeclareParser(EngineImpl& e) {
    e.DeclareTypes(u"const toEOF = #0; toSymbol = #1; toString = #2; toInteger = #3; toFloat = #4;");
    HostClass& p = DeclareClass(e, u"TParser", u"TObject");
    p.Constructor(u"constructor Create(Stream: TStream)", [](CallContext& c) {
        // The `unique_ptr` frees the parser if reading or the first `Next` raises, for example on
        // an unterminated string.
        auto parser = std::make_unique<Parser>();
        // Reads from the stream's current position to its end. The encoding is detected as for
        // files.
        parser->text = DecodeText(StreamOf(c.Object(0))->ReadRest());
        // The first token is read at once, so Token and TokenString are valid right after Create.
        parser->Next();
        c.Construct(parser.release(), &DeleteNative<Parser>);
    });
    auto P = [](CallContext& c) { return c.SelfAs<Parser>(); };
    p.Method(u"function NextToken: Char", [P](CallContext& c) { c.Result(P(c)->Next()); });
    p.Property(u"property Token: Char", [P](CallContext& c) { c.Result(P(c)->token); });
    p.Method(u"function TokenString: String", [P](CallContext& c) { c.Result(P(c)->tokenString); });
    p.Method(u"function TokenInt: Int64", [P](CallContext& c) {
        // Only integer tokens convert. A float token raises here rather than being truncated.
        if (P(c)->token != 3) Raise(u"Zahl erwartet", u"EParserError");
        c.Result(vx::StrToInt64(P(c)->tokenString));
    });
    p.Method(u"function TokenFloat: Extended", [P](CallContext& c) {
        std::u16string s = P(c)->tokenString;
        // Every '.' in the token text becomes ',' before `vx::StrToFloat` sees it.
        std::replace(s.begin(), s.end(), u'.', u',');
        c.Result(vx::StrToFloat(s));
    });
    p.Method(u"function TokenSymbolIs(const S: String): Boolean", [P](CallContext& c) {
        // True only for a symbol token whose text matches S without regard to case.
        c.Result(P(c)->token == 1 && vx::SameText(P(c)->tokenString, c.StrView(0)));
    });
    p.Method(u"procedure CheckToken(T: Char)", [P](CallContext& c) {
        // The token is compared to the expected code, for example toSymbol (#1) or a punctuation
        // character. On a mismatch, the error message gives the parser's current line.
        if (P(c)->token != c.Char(0))
            Raise(u"Unerwartetes Symbol in Zeile " + IntText(P(c)->line), u"EParserError");
    });
    p.Property(u"property SourceLine: Integer", [P](CallContext& c) { c.Result(P(c)->line); });
}

// ------------------------------------------------------------------ TPersistent, TComponent

struct Component {
    // Name is free text; nothing here checks it or makes it unique.
    std::u16string name;
    // The owner reference is only stored and returned through Owner.
    ObjectRef owner;
};

void DeclareComponents(EngineImpl& e) {
    HostClass& p = DeclareClass(e, u"TPersistent", u"TObject");
    // no constructor: a TPersistent of its own would be of no use, and TStrings must not inherit one
    p.Method(u"procedure Assign(Source: TPersistent)", [](CallContext& c) {
        ObjectRef src = c.Object(0);
        // A nil source appears as "nil" in the message. Classes such as TStrings override Assign
        // to accept suitable sources.
        Raise(u"'" + (src.IsNil() ? std::u16string(u"nil") : src.ClassName()) + u"' kann nicht zu '" +
                  c.SelfRef().ClassName() + u"' zugewiesen werden",
              u"EConvertError");
    });
    HostClass& comp = DeclareClass(e, u"TComponent", u"TPersistent");
    // The owner is only stored; the shown code does not make the owner free the component.
    comp.Constructor(u"constructor Create(AOwner: TComponent)", [](CallContext& c) {
        auto* k = new Component;
        k->owner = c.Object(0);
        c.Construct(k, &DeleteNative<Component>);
    });
    auto K = [](CallContext& c) { return c.SelfAs<Component>(); };
    comp.Property(
        u"property Name: String", [K](CallContext& c) { c.Result(K(c)->name); },
        [K](CallContext& c) { K(c)->name = c.Str(0); });
    comp.Property(u"property Owner: TComponent", [K](CallContext& c) { c.Result(K(c)->owner); });
}

// ------------------------------------------------------------------ collections

struct Collection;

// The native of a TCollectionItem. While `collection` is set, the collection's list holds a
// reference to the item's script object.
struct CollectionItem {
    Collection* collection = nullptr;
    // Assigned from the collection's counter when the item joins. Ids are not reused, so a deleted
    // id is never handed out again.
    int64_t id = 0;
    std::u16string displayName;
    ~CollectionItem();
};

struct Collection {
    // Each entry pairs the native item with a reference to its script object, and that reference
    // keeps the item alive while it belongs to the collection.
    std::vector<std::pair<CollectionItem*, ObjectRef>> items;
    int64_t nextId = 0;
    ObjectRef owner;
    ObjRep* self = nullptr; // the script object of the collection, known once an item joins
    int64_t updateCount = 0;
    ~Collection() {
        // The items are moved out first and their back pointers cleared. Item destructors
        // triggered by `ObjFree` then skip `Drop` and do not touch a vector that is being
        // destroyed.
        auto all = std::move(items);
        for (auto& [item, ref] : all)
            item->collection = nullptr;
        for (auto& [item, ref] : all) // the collection frees its items
            ObjFree(ref.Rep());
    }
    // A linear search by native pointer; -1 when the item is not in this collection.
    int64_t IndexOf(const CollectionItem* item) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].first == item) return static_cast<int64_t>(i);
        return -1;
    }
    // Takes the item in at `at` (the end when -1).
    void Take(ObjRep* selfRep, CollectionItem* item, ObjectRef ref, int64_t at = -1) {
        // Refreshed on every join, so the Collection property can return the owning script object.
        self = selfRep;
        item->collection = this;
        item->id = nextId++;
        // An index below 0 or beyond the count appends. For example, Insert(99) on 2 items places
        // the new item at index 2.
        if (at < 0 || at > static_cast<int64_t>(items.size())) at = static_cast<int64_t>(items.size());
        items.insert(items.begin() + at, {item, std::move(ref)});
    }
    // Lets the item go; the reference goes last, as it may be the item's only one.
    void Drop(CollectionItem* item) {
        int64_t i = IndexOf(item);
        if (i < 0) return;
        // Cleared before the reference is released, so if that release frees the item, its
        // destructor does not call `Drop` again.
        item->collection = nullptr;
        ObjectRef ref = std::move(items[static_cast<size_t>(i)].second);
        items.erase(items.begin() + i);
    }
};

// Whichever way the item is freed, it leaves its collection's list first.
CollectionItem::~CollectionItem() {
    if (collection) collection->Drop(this);
}

void DeclareCollections(EngineImpl& e) {
    HostClass& item = DeclareClass(e, u"TCollectionItem", u"TPersistent");
    HostClass& coll = DeclareClass(e, u"TCollection", u"TPersistent");
    // New items are always created as plain TCollectionItem.
    ClassInfo* itemClass = e.FindClass(u"TCollectionItem");
    auto C = [](CallContext& c) { return c.SelfAs<Collection>(); };
    auto I = [](CallContext& c) { return c.SelfAs<CollectionItem>(); };
    // Checks a script index against the collection's items and raises EListError when it is out of
    // range.
    auto at = [C](CallContext& c, int arg) {
        int64_t i = c.Int(arg);
        if (i < 0 || i >= static_cast<int64_t>(C(c)->items.size()))
            Raise(u"Listenindex überschreitet das Maximum (" + IntText(i) + u")", u"EListError");
        return static_cast<size_t>(i);
    };
    // A new item in `owner` (an object of class TCollection) at `index`.
    auto newItem = [itemClass](const ObjectRef& owner, int64_t index) {
        auto* it = new CollectionItem;
        // The native item is wrapped in a new script object of the TCollectionItem class.
        ObjRep* rep = ObjNew(itemClass, it, &DeleteNative<CollectionItem>, true);
        ObjectRef ref(rep);
        Release(rep); // ObjectRef holds the only reference now
        // With a nil owner the item joins no collection, and the returned reference is its only
        // holder.
        if (!owner.IsNil() && owner.Native())
            static_cast<Collection*>(owner.Native())->Take(owner.Rep(), it, ref, index);
        return ref;
    };
    coll.Constructor(u"constructor Create",
                     [](CallContext& c) { c.Construct(new Collection, &DeleteNative<Collection>); });
    // Add appends; Insert places the new item at the given index, or at the end when that index is
    // out of range.
    coll.Method(u"function Add: TCollectionItem",
                [newItem](CallContext& c) { c.Result(newItem(c.SelfRef(), -1)); });
    coll.Method(u"function Insert(Index: Integer): TCollectionItem",
                [newItem](CallContext& c) { c.Result(newItem(c.SelfRef(), c.Int(0))); });
    coll.Method(u"procedure Delete(Index: Integer)", [C, at](CallContext& c) {
        ObjectRef ref = C(c)->items[at(c, 0)].second;
        // Freeing the script object runs the item's destructor, which removes the entry through
        // `Drop`. The local copy holds the reference while that happens.
        ObjFree(ref.Rep());
    });
    coll.Method(u"procedure Clear", [C](CallContext& c) {
        // Each `ObjFree` must take the last entry out through the item's destructor; otherwise
        // this loop would not end. Working from the back avoids shifting the remaining entries.
        while (!C(c)->items.empty()) {
            ObjectRef ref = C(c)->items.back().second;
            ObjFree(ref.Rep());
        }
    });
    coll.Method(u"procedure BeginUpdate", [C](CallContext& c) { ++C(c)->updateCount; });
    coll.Method(u"procedure EndUpdate", [C](CallContext& c) {
        if (C(c)->updateCount > 0) --C(c)->updateCount;
    });
    // A linear search; nil when no item has the id.
    coll.Method(u"function FindItemID(ID: Integer): TCollectionItem", [C](CallContext& c) {
        for (auto& [it, ref] : C(c)->items)
            if (it->id == c.Int(0)) {
                c.Result(ref);
                return;
            }
        c.Result(ObjectRef());
    });
    coll.Property(u"property Count: Integer",
                  [C](CallContext& c) { c.Result(static_cast<int64_t>(C(c)->items.size())); });
    coll.Property(u"property Items[Index: Integer]: TCollectionItem; default",
                  [C, at](CallContext& c) { c.Result(C(c)->items[at(c, 0)].second); });

    // Goes through the same path as Add, so Create(nil) yields an item that belongs to no
    // collection.
    item.Constructor(u"constructor Create(Collection: TCollection)",
                     [newItem](CallContext& c) { c.Result(newItem(c.Object(0), -1)); });
    item.Property(
        u"property Collection: TCollection",
        [I](CallContext& c) {
            Collection* owner = I(c)->collection;
            // `self` is known once an item has joined, which is the case whenever `collection` is
            // set.
            c.Result(owner ? ObjectRef(owner->self) : ObjectRef());
        },
        [I](CallContext& c) {
            ObjectRef target = c.Object(0);
            // Holding the item's own reference keeps it alive when `Drop` releases the
            // collection's reference, which may be the only other one.
            ObjectRef self = c.SelfRef();
            // Leaving the old collection comes first, so the item is never in two lists. A nil
            // target just leaves it free.
            if (I(c)->collection) I(c)->collection->Drop(I(c));
            if (!target.IsNil() && target.Native())
                static_cast<Collection*>(target.Native())->Take(target.Rep(), I(c), self);
        });
    item.Property(
        u"property Index: Integer",
        [I](CallContext& c) { c.Result(I(c)->collection ? I(c)->collection->IndexOf(I(c)) : -1); },
        [I](CallContext& c) {
            Collection* owner = I(c)->collection;
            // An item outside any collection ignores new indexes.
            if (!owner) return;
            int64_t from = owner->IndexOf(I(c));
            // The target is clamped into the existing range. For example, Index := 10 in 3 items
            // moves the item to position 2, and -1 moves it to 0.
            int64_t to = std::clamp<int64_t>(c.Int(0), 0, static_cast<int64_t>(owner->items.size()) - 1);
            auto entry = std::move(owner->items[static_cast<size_t>(from)]);
            owner->items.erase(owner->items.begin() + from);
            owner->items.insert(owner->items.begin() + to, std::move(entry));
        });
    item.Property(u"property ID: Integer", [I](CallContext& c) { c.Result(I(c)->id); });
    item.Property(
        u"property DisplayName: String",
        [I](CallContext& c) {
            // An empty display name shows the class name instead.
            c.Result(I(c)->displayName.empty() ? c.SelfRef().ClassName() : I(c)->displayName);
        },
        [I](CallContext& c) { I(c)->displayName = c.Str(0); });

    HostClass& owned = DeclareClass(e, u"TOwnedCollection", u"TCollection");
    owned.Constructor(u"constructor Create(AOwner: TPersistent)", [](CallContext& c) {
        auto* k = new Collection;
        // The same native as TCollection, with the owner filled in. Only this class publishes it
        // through GetOwner.
        k->owner = c.Object(0);
        c.Construct(k, &DeleteNative<Collection>);
    });
    owned.Method(u"function GetOwner: TPersistent", [C](CallContext& c) { c.Result(C(c)->owner); });
}

} // namespace

// The order matters because parents are looked up by name. TPersistent must exist before TStrings
// and TCollection derive from it, and TStream before the concrete streams.
void DeclareStandardClasses(EngineImpl& eng) {
    DeclareComponents(eng);
    DeclareStreams(eng);
    DeclareStringLists(eng);
    DeclareBits(eng);
    DeclareParser(eng);
    DeclareCollections(eng);
}

} // namespace vx::pascal
