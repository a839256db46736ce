// The engine's inside: the system scope with the built-in types, routines and classes, the host's
// declarations, the compiled program and the machine that runs it.
#pragma once

#include "pascal/Bytecode.h"
#include "pascal/Engine.h"
#include "pascal/Types.h"
#include "pascal/Vm.h"

#include <array>
#include <memory>
#include <vector>

namespace vx::pascal {

struct SysTypes {
    Type* Integer;
    Type* Cardinal;
    Type* Int64;
    Type* Byte;
    Type* Word;
    Type* ShortInt;
    Type* SmallInt;
    Type* Boolean;
    Type* Char;
    Type* String;
    Type* Double;
    Type* Single;
    Type* Extended;
    Type* Currency;
    Type* DateTime;
    Type* Nil;
    Type* Void;
    Type* ConstArray;
    Type* EmptySet;
};

class EngineImpl {
public:
    EngineImpl();
    ~EngineImpl();

    // --- system scope
    TypePool sysPool;
    Scope sysScope{nullptr};
    SysTypes t{};
    std::vector<std::unique_ptr<NativeRoutine>> natives;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    ClassInfo* clsObject = nullptr;
    ClassInfo* clsException = nullptr;
    std::array<ClassInfo*, static_cast<size_t>(FaultKind::Abort) + 1> faultClasses{};

    struct HostObject {
        std::u16string name;
        ClassInfo* cls = nullptr;
        void* instance = nullptr;
        ObjRep* rep = nullptr; // one reference, owned here
        int32_t slot = 0;      // global slot in every program
    };
    std::vector<HostObject> hostObjects;

    // --- compiled program
    std::unique_ptr<Program> program;
    std::vector<Message> messages;
    bool recordCalls = false;
    std::vector<CallRecord> callRecords;
    bool compiled = false;
    bool initDone = false;
    Vm vm{*this};

    bool Compile(std::u16string_view source);
    RunResult Run(RoutineCode* r);

    Symbol* AddSysSymbol(const std::u16string& name, SymKind kind);
    Type* AddSysType(const std::u16string& name, TK kind);
    ClassInfo* NewClass(std::u16string_view name, ClassInfo* parent);
    ClassInfo* FindClass(std::u16string_view name) const;
    // Declares a native routine from a declaration text; owner/hasSelf for methods.
    NativeRoutine* AddNative(std::u16string_view declaration, HostFunction fn, ClassInfo* owner, bool hasSelf,
                             bool* isConstructor = nullptr);
    NativeRoutine* AddNativeSig(std::u16string name, Signature sig, HostFunction fn, ClassInfo* owner,
                                bool hasSelf, bool isConstructor);
    // A global native routine; the same name again adds an overload.
    NativeRoutine* DeclareRoutine(std::u16string_view declaration, HostFunction fn);
    // Constants and types in script syntax (Engine::DeclareTypes).
    void DeclareTypes(std::u16string_view declarations);
    void AddProperty(ClassInfo& cls, std::u16string_view declaration, HostFunction getter,
                     HostFunction setter);

    ObjRep* NewException(const ClassInfo* cls, std::u16string message);
    static ExceptionData* ExcData(ObjRep* o);
    bool IsException(const ClassInfo* cls) const { return cls && cls->IsA(clsException); }

private:
    void DeclareSystem();
};

// Declares TObject, Exception and the run-time error classes (Classes.cpp).
void DeclareBaseClasses(EngineImpl& eng);
// Declares the built-in routines that are not compiled inline (Builtins.cpp).
void DeclareBuiltins(EngineImpl& eng);
// Declares the standard classes: string lists, streams, collections, … (StdClasses.cpp).
void DeclareStandardClasses(EngineImpl& eng);

} // namespace vx::pascal
