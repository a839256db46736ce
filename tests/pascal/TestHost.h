// A small host for engine tests: WriteLn collects output, FloatToStr formats numbers, and TTestList
// is a host class with a constructor, methods and an indexed default property.
#pragma once

#include "pascal/Engine.h"
#include "pascal/Text.h"

#include <ostream>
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
        engine.DeclareRoutine(u"function FloatToStr(X: Double): String",
                              [](CallContext& c) { c.Result(FloatText(c.Float(0))); });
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
