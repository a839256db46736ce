#include "scripting/RegistrationCheck.h"

#include "common/ShortcutText.h"
#include "pascal/Engine.h"
#include "scripting/uScriptInterfaces.h"
#include "ui/BuiltinMenus.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

using vx::pascal::CallRecord;
using vx::pascal::Message;
using vx::pascal::MessageKind;

namespace {
// Many procedures calling many others must not make the walk endless: it ends after this many calls,
// or when it found this many registrations.
constexpr int maxSteps = 1000000;
constexpr size_t maxEvents = 100000;

enum class TCall {
    None,
    RegisterMenu,
    RegisterScript,
    RegisterActiveCharScript,
    SetSyntaxConditional,
    HotKey
};

TCall kindOf(const CallRecord& R) {
    if (R.calleeRoutine >= 0) return TCall::None;
    const QString callee = QString::fromStdU16String(R.callee);
    const auto is = [&](const char* Name) {
        return callee.compare(QLatin1String("TAbstractScriptEditor.") + QLatin1String(Name),
                              Qt::CaseInsensitive) == 0;
    };
    if (is("RegisterMenu") && R.args.size() == 3) return TCall::RegisterMenu;
    if (is("RegisterScript") && R.args.size() == 4) return TCall::RegisterScript;
    if (is("RegisterActiveCharScript") && R.args.size() == 3) return TCall::RegisterActiveCharScript;
    if (is("SetSyntaxConditionalShortcut") && R.args.size() == 2) return TCall::SetSyntaxConditional;
    if (is("SetGlobalVellumixHotKey") && R.args.size() == 1) return TCall::HotKey;
    return TCall::None;
}

QString text(const CallRecord::Arg& A) {
    return QString::fromStdU16String(A.text);
}

// A shortcut a script registered, for the collisions between registrations found at the end.
struct TKeyUse {
    TShortCut Key;
    QString Entry; // empty when its procedure name is not a constant
    QString Parent;
    bool ParentKnown;
    const CallRecord::Arg* At;
    int Line;
};

// Entry name -> the places of the events that make it, in order.
using TMadeAt = QHash<QString, std::vector<size_t>>;

// What exists while the script runs.
struct TState {
    QSet<QString> Menus;               // exact names that FindMenu finds
    QHash<QString, int> Components;    // names folded -> line of the registration (0: the program's)
    QHash<TShortCut, QString> Builtin; // shortcuts the program's entries still have -> entry
    std::vector<TKeyUse> Keys;         // shortcuts of the script's entries, in order
};

class TChecker {
public:
    explicit TChecker(const vx::pascal::Engine& Engine) : FEngine(Engine) {}

    std::vector<Message> Run() {
        QHash<int, QList<int>> callers; // routine -> the routines that call it
        QList<int> registering;
        for (const CallRecord& r : FEngine.CallRecords())
            FKinds.push_back(kindOf(r));
        for (const CallRecord& r : FEngine.CallRecords()) {
            FBodies[r.caller].push_back(&r);
            if (r.calleeRoutine >= 0) {
                FCalled.insert(r.calleeRoutine);
                callers[r.calleeRoutine] << r.caller;
            }
            if (callOf(r) != TCall::None) registering << r.caller;
            noteWhatItMakes(r);
        }
        // Only procedures that register something, themselves or through others, are followed.
        while (!registering.isEmpty()) {
            const int routine = registering.takeLast();
            if (FRegistering.contains(routine)) continue;
            FRegistering.insert(routine);
            registering << callers.value(routine);
        }
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries())
            FParents.insert(QString::fromUtf8(e.Name),
                            e.Parent ? std::optional(QString::fromUtf8(e.Parent)) : std::nullopt);

        // The main block, with the entries the window has when it runs.
        TState main;
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries()) {
            const QString name = QString::fromUtf8(e.Name);
            main.Components.insert(name.toCaseFolded(), 0);
            if (!e.AfterScript && inMenuBar(name)) main.Menus.insert(name);
            if (const TShortCut key = TextToShortCut(QString::fromUtf8(e.ShortCut)))
                main.Builtin.insert(key, name);
        }
        QSet<int> reached;
        run(main, flatten(-1, reached), true);
        keyClashes(main.Keys, 0);

        // Then every procedure that the main block does not reach and no procedure calls: run by a menu
        // entry, a shortcut or a trigger character, after the window's managers made their entries.
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries())
            if (e.AfterScript && inMenuBar(QString::fromUtf8(e.Name)))
                main.Menus.insert(QString::fromUtf8(e.Name));
        QList<int> later = FBodies.keys();
        std::sort(later.begin(), later.end());
        for (int routine : later) {
            if (routine < 0 || reached.contains(routine) || FCalled.contains(routine)) continue;
            TState state = main;
            run(state, flatten(routine, reached), false);
            keyClashes(state.Keys, main.Keys.size());
        }
        return finish();
    }

private:
    TCall callOf(const CallRecord& R) const { return FKinds[size_t(&R - FEngine.CallRecords().data())]; }

    // A call that the walk meets more than once is told of once.
    void warn(const CallRecord::Arg& At, const QString& Text) {
        Message m{MessageKind::Warning, At.line, At.column, Text.toStdU16String()};
        if (FSeen.insert({m.line, m.column, m.text}).second) FWarnings.push_back(std::move(m));
    }

    bool inMenuBar(const QString& Name) const {
        QString name = Name;
        for (int depth = 0; depth < 100 && !name.isEmpty(); ++depth) {
            const auto it = FParents.constFind(name);
            if (it == FParents.constEnd() || !it.value()) return false;
            name = *it.value();
        }
        return name.isEmpty();
    }

    // The entry a registration makes, known when its name is a constant.
    static std::optional<QString> madeName(const CallRecord& R, TCall Call) {
        if (Call == TCall::RegisterMenu && R.args[1].constant) return text(R.args[1]);
        if (Call == TCall::RegisterScript && R.args[3].constant)
            return text(R.args[3]) + QStringLiteral("ScriptMenu");
        return std::nullopt;
    }

    void noteWhatItMakes(const CallRecord& R) {
        const TCall call = callOf(R);
        if (call == TCall::SetSyntaxConditional && !(R.args[0].constant && R.args[1].constant))
            FUnknownConditions = true;
        if (call != TCall::RegisterMenu && call != TCall::RegisterScript) return;
        const std::optional<QString> name = madeName(R, call);
        if (!name) {
            FUnknownNames = true;
            return;
        }
        FMadeSomewhere.insert(*name);
        if (!FParents.contains(*name))
            FParents.insert(*name, R.args[0].constant ? std::optional(text(R.args[0])) : std::nullopt);
    }

    // The registrations a routine makes in the order it makes them, the procedures it calls followed
    // where it calls them (not into themselves again).
    std::vector<const CallRecord*> flatten(int Routine, QSet<int>& Reached) const {
        std::vector<const CallRecord*> events;
        struct TFrame {
            int Routine;
            qsizetype Next;
        };
        std::vector<TFrame> stack{{Routine, 0}};
        QHash<int, int> active{{Routine, 1}};
        Reached.insert(Routine);
        for (int steps = 0; !stack.empty() && steps < maxSteps && events.size() < maxEvents; ++steps) {
            TFrame& top = stack.back();
            const auto body = FBodies.constFind(top.Routine);
            if (body == FBodies.constEnd() || top.Next >= qsizetype(body->size())) {
                --active[top.Routine];
                stack.pop_back();
                continue;
            }
            const CallRecord* r = (*body)[size_t(top.Next++)];
            if (r->calleeRoutine < 0) {
                if (callOf(*r) != TCall::None) events.push_back(r);
            } else if (FRegistering.contains(r->calleeRoutine) && active.value(r->calleeRoutine) == 0) {
                ++active[r->calleeRoutine];
                Reached.insert(r->calleeRoutine);
                stack.push_back(TFrame{r->calleeRoutine, 0});
            }
        }
        return events;
    }

    void run(TState& S, const std::vector<const CallRecord*>& Events, bool Main) {
        // Where each entry is made in the main block, to tell a menu made too late from a missing one.
        TMadeAt made;
        if (Main)
            for (size_t i = 0; i < Events.size(); ++i)
                if (const std::optional<QString> name = madeName(*Events[i], callOf(*Events[i])))
                    made[*name].push_back(i);
        const auto menuExists = [&](const CallRecord::Arg& Name, bool Quoted, size_t Index) {
            return checkMenu(S, Name, Quoted, Main ? &made : nullptr, Events, Index);
        };
        for (size_t i = 0; i < Events.size(); ++i) {
            const CallRecord& r = *Events[i];
            switch (callOf(r)) {
            // As the registration itself, the check stops at the first thing that fails: nothing is made.
            case TCall::RegisterMenu:
                if (menuExists(r.args[0], false, i)) make(S, r, TCall::RegisterMenu);
                break;
            case TCall::RegisterScript:
                if (menuExists(r.args[0], true, i) && make(S, r, TCall::RegisterScript)) {
                    checkProcedure(r.args[3]);
                    registerKey(S, r);
                }
                break;
            case TCall::RegisterActiveCharScript:
                checkProcedure(r.args[2]);
                break;
            case TCall::SetSyntaxConditional:
                if (menuExists(r.args[1], true, i) && r.args[0].constant && r.args[1].constant)
                    FConditions[text(r.args[1])].insert(text(r.args[0]).toCaseFolded());
                break;
            case TCall::HotKey:
                if (r.args[0].constant && !text(r.args[0]).isEmpty() && !TextToShortCut(text(r.args[0])))
                    warn(r.args[0],
                         QStringLiteral("Tastenkürzel \"%1\" ist ungültig: es wird kein Hotkey angemeldet")
                             .arg(text(r.args[0])));
                break;
            case TCall::None:
                break;
            }
        }
    }

    // A parent or conditional menu must exist when the call runs. False when it does not.
    // Made: where the main block makes its entries (nullptr: not the main block).
    bool checkMenu(const TState& S, const CallRecord::Arg& Name, bool Quoted, const TMadeAt* Made,
                   const std::vector<const CallRecord*>& Events, size_t Index) {
        if (!Name.constant) return true;
        const QString name = text(Name);
        if (name.isEmpty() || S.Menus.contains(name)) return true;
        const QString notFound = MenuNotFoundText(name, Quoted);
        if (Made)
            if (const auto it = Made->constFind(name); it != Made->constEnd())
                if (const auto later = std::upper_bound(it->begin(), it->end(), Index); later != it->end()) {
                    warn(Name,
                         notFound +
                             QStringLiteral(" Es wird erst in Zeile %1 angelegt.").arg(Events[*later]->line));
                    return false;
                }
        // Made where the order is not known, or perhaps by a name that is not a constant: no warning,
        // and nothing more is said about the call.
        if (FMadeSomewhere.contains(name) || FUnknownNames) return false;
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries())
            if (Made && e.AfterScript && name == QLatin1String(e.Name) && inMenuBar(name)) {
                warn(Name, notFound + QStringLiteral(
                                          " Das Programm legt es erst nach dem Hauptblock des Scriptes an."));
                return false;
            }
        warn(Name, notFound);
        return false;
    }

    void checkProcedure(const CallRecord::Arg& Name) {
        if (!Name.constant) return;
        if (!FEngine.HasProcedure(Name.text))
            warn(Name,
                 QStringLiteral("Prozedur \"%1\" ohne Parameter gibt es im Script nicht").arg(text(Name)));
    }

    // The entry a registration makes, when its name is free and valid. False when it is not.
    bool make(TState& S, const CallRecord& R, TCall Call) {
        const std::optional<QString> name = madeName(R, Call);
        if (!name) return true;
        const CallRecord::Arg& at = R.args[Call == TCall::RegisterMenu ? 1 : 3];
        if (!name->isEmpty()) {
            if (!IsValidComponentName(*name)) {
                warn(at, InvalidComponentNameText(*name));
                return false;
            }
            const auto it = S.Components.constFind(name->toCaseFolded());
            if (it != S.Components.constEnd()) {
                warn(at, DuplicateComponentText(*name) +
                             (it.value() == 0 ? QStringLiteral(": ein Menüeintrag des Programms")
                                              : QStringLiteral(" (Zeile %1)").arg(it.value())));
                return false;
            }
            S.Components.insert(name->toCaseFolded(), R.line);
        }
        S.Menus.insert(*name);
        return true;
    }

    void registerKey(TState& S, const CallRecord& R) {
        const CallRecord::Arg& at = R.args[2];
        if (!at.constant || text(at).isEmpty()) return;
        const TShortCut key = TextToShortCut(text(at));
        if (!key) {
            warn(at, QStringLiteral("Tastenkürzel \"%1\" ist ungültig: der Menüeintrag bekommt keines")
                         .arg(text(at)));
            return;
        }
        // The program's entry gives its shortcut up at once, for good.
        if (const auto it = S.Builtin.constFind(key); it != S.Builtin.constEnd()) {
            warn(at, QStringLiteral(
                         "Tastenkürzel %1 ersetzt das von %2: der Menüeintrag des Programms bleibt ohne "
                         "Tastenkürzel")
                         .arg(ShortCutToText(key), it.value()));
            S.Builtin.erase(it);
        }
        const std::optional<QString> entry = madeName(R, TCall::RegisterScript);
        S.Keys.push_back(
            TKeyUse{key, entry.value_or(QString()), text(R.args[0]), R.args[0].constant, &at, R.line});
    }

    // The syntaxes under which an entry's shortcuts work: those of the menus above it made conditional;
    // none: always. Unknown when a menu above it is not known.
    std::optional<QSet<QString>> syntaxes(const TKeyUse& Use) const {
        if (!Use.ParentKnown) return std::nullopt;
        QSet<QString> out = FConditions.value(Use.Entry);
        QString name = Use.Parent;
        for (int depth = 0; depth < 100; ++depth) {
            out.unite(FConditions.value(name));
            if (name.isEmpty()) return out;
            const auto it = FParents.constFind(name);
            if (it == FParents.constEnd() || !it.value()) return std::nullopt;
            name = *it.value();
        }
        return std::nullopt;
    }

    // Two of the script's entries with one shortcut clash unless their syntaxes never meet: the one that
    // is switched on last takes the key from the other. The entries from From on are the run's own.
    void keyClashes(const std::vector<TKeyUse>& Keys, size_t From) {
        if (FUnknownConditions) return;
        QHash<TShortCut, std::vector<size_t>> byKey; // earlier entries with the key, the last one last
        for (size_t b = 0; b < Keys.size(); ++b) {
            std::vector<size_t>& earlier = byKey[Keys[b].Key];
            const auto sb = b >= From ? syntaxes(Keys[b]) : std::nullopt;
            // The nearest earlier entries are enough: one key for hundreds of syntaxes is not a script.
            if (sb)
                for (size_t i = earlier.size(); i-- > 0 && i + 100 >= earlier.size();) {
                    const TKeyUse& a = Keys[earlier[i]];
                    const auto sa = syntaxes(a);
                    if (!sa) break;
                    if (!sa->isEmpty() && !sb->isEmpty() && !sa->intersects(*sb)) continue;
                    const QString other = a.Entry.isEmpty() ? QString() : a.Entry + QLatin1Char(' ');
                    warn(*Keys[b].At,
                         QStringLiteral("Tastenkürzel %1 ersetzt das des Eintrags %2aus Zeile %3: "
                                        "jener bleibt ohne Tastenkürzel")
                             .arg(ShortCutToText(Keys[b].Key), other)
                             .arg(a.Line));
                    break;
                }
            earlier.push_back(b);
        }
    }

    std::vector<Message> finish() {
        std::vector<Message> out = std::move(FWarnings);
        std::stable_sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
            return std::tie(a.line, a.column) < std::tie(b.line, b.column);
        });
        return out;
    }

    const vx::pascal::Engine& FEngine;
    std::vector<TCall> FKinds;                          // of each recorded call
    QHash<int, std::vector<const CallRecord*>> FBodies; // routine number (-1 the main block) -> its calls
    QSet<int> FCalled;                                  // routines some routine calls
    QSet<int> FRegistering;                             // routines that register, themselves or by calls
    QHash<QString, std::optional<QString>> FParents;    // entry -> the entry above it (none: not known)
    QSet<QString> FMadeSomewhere;                       // entries some registration makes
    QHash<QString, QSet<QString>> FConditions;          // menu -> syntaxes (folded) it is conditional on
    bool FUnknownNames = false;                         // a registration's name is not a constant
    bool FUnknownConditions = false;                    // a conditional menu or syntax is not a constant
    std::vector<Message> FWarnings;
    std::set<std::tuple<int, int, std::u16string>> FSeen;
};
} // namespace

std::vector<Message> CheckRegistrations(const vx::pascal::Engine& Engine) {
    for (const Message& m : Engine.Messages())
        if (m.kind == MessageKind::Error) return {};
    return TChecker(Engine).Run();
}

std::vector<Message> WithRegistrationWarnings(const vx::pascal::Engine& Engine,
                                              const std::vector<Message>& Warnings) {
    std::vector<Message> out = Engine.Messages();
    out.insert(out.end(), Warnings.begin(), Warnings.end());
    // The engine's error stays last, where compiling stopped.
    std::stable_sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
        if ((a.kind == MessageKind::Error) != (b.kind == MessageKind::Error))
            return b.kind == MessageKind::Error;
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return out;
}
