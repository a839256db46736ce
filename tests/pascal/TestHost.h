// A small host for engine tests: WriteLn collects output, and TTestList
// is a host class with a constructor, methods and an indexed default property.
#pragma once

#include "pascal/Engine.h"
#include "pascal/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace vx::pascal::test {

// A row of a table of scripts that end in a message: what kind, where it points and what it says.
struct ScriptCase {
    const char* name;
    const char* source;
    const char*
        kind; // compiler messages: "Fehler", "Warnung", "Hinweis"; run-time errors: the exception class
    int line;
    int column;
    const char* text; // must occur in the message
};

inline void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names (without .pas) of the programs in tests/pascal/<folder>, sorted.
inline std::vector<std::string> ProgramNames(const char* folder) {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(VX_TEST_DATA_DIR) / "pascal" / folder))
        if (e.path().extension() == ".pas") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder of its own, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vx-pascal-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct TestList {
    TestList() { ++alive; }
    ~TestList() { --alive; }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;
    std::vector<std::u16string> items;
    static inline int alive = 0; // script lists not yet freed
};

class TestHost {
public:
    TestHost() {
        engine.DeclareRoutine(u"procedure WriteLn(const S: String)", [this](CallContext& c) {
            output += c.StrView(0);
            output += u'\n';
        });
        auto& list = engine.DeclareClass(u"TTestList");
        list.Constructor(u"constructor Create", [](CallContext& c) {
            c.Construct(new TestList, [](void* p) { delete static_cast<TestList*>(p); });
            ++created;
        });
        list.Method(u"procedure Add(const S: String)",
                    [](CallContext& c) { c.SelfAs<TestList>()->items.push_back(c.Str(0)); });
        list.Method(u"procedure Clear", [](CallContext& c) { c.SelfAs<TestList>()->items.clear(); });
        list.Property(u"property Count: Integer",
                      [](CallContext& c) { c.Result(static_cast<int>(c.SelfAs<TestList>()->items.size())); });
        list.Property(
            u"property Items[Index: Integer]: String; default", [](CallContext& c) { c.Result(At(c)); },
            [](CallContext& c) { At(c) = c.Str(1); });
    }

    static std::u16string& At(CallContext& c) {
        auto& items = c.SelfAs<TestList>()->items;
        int64_t i = c.Int(0);
        if (i < 0 || i >= static_cast<int64_t>(items.size()))
            throw HostException(u"Listenindex außerhalb des Bereichs (" + IntText(i) + u")", u"ERangeError");
        return items[static_cast<size_t>(i)];
    }

    // All compiler messages, one per line.
    std::string MessageText() const {
        std::string out;
        for (const auto& m : engine.Messages())
            out += ToUtf8(m.Text()) + "\n";
        return out;
    }

    Engine engine;
    std::u16string output;
    static inline int created = 0;
};

} // namespace vx::pascal::test
