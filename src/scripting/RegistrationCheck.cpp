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
// A script procedure calling itself, or many procedures calling many, must not make the walk endless.
constexpr int maxEvents = 100000;

enum class TCall {
    None,
    RegisterMenu,
    RegisterScript,
    RegisterActiveCharScript,
    SetSyntaxConditional,
    HotKey
};

TCall callOf(const CallRecord& R) {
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
        for (const CallRecord& r : FEngine.CallRecords()) {
            FBodies[r.caller].push_back(&r);
            if (r.calleeRoutine >= 0) FCalled.insert(r.calleeRoutine);
            noteWhatItMakes(r);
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
        std::vector<const CallRecord*> events;
        QSet<int> reached;
        QList<int> stack;
        flatten(-1, events, stack, reached);
        run(main, events, true);
        FKeyRuns.push_back(main.Keys);

        // Then every procedure that the main block does not reach and no procedure calls: run by a menu
        // entry, a shortcut or a trigger character, after the window's managers made their entries.
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries())
            if (e.AfterScript && inMenuBar(QString::fromUtf8(e.Name)))
                main.Menus.insert(QString::fromUtf8(e.Name));
        QList<int> later = FBodies.keys();
        std::sort(later.begin(), later.end());
        for (int routine : later) {
            if (routine < 0 || reached.contains(routine) || FCalled.contains(routine)) continue;
            std::vector<const CallRecord*> its;
            stack.clear();
            flatten(routine, its, stack, reached);
            TState state = main;
            run(state, its, false);
            FKeyRuns.push_back(state.Keys);
        }
        return finish();
    }

private:
    void warn(const CallRecord::Arg& At, const QString& Text) {
        FWarnings.push_back(Message{MessageKind::Warning, At.line, At.column, Text.toStdU16String()});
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

    void flatten(int Routine, std::vector<const CallRecord*>& Events, QList<int>& Stack, QSet<int>& Reached) {
        Reached.insert(Routine);
        for (const CallRecord* r : FBodies.value(Routine)) {
            if (int(Events.size()) >= maxEvents) return;
            if (r->calleeRoutine < 0) {
                Events.push_back(r);
            } else if (!Stack.contains(r->calleeRoutine)) {
                Stack.push_back(r->calleeRoutine);
                flatten(r->calleeRoutine, Events, Stack, Reached);
                Stack.pop_back();
            }
        }
    }

    void run(TState& S, const std::vector<const CallRecord*>& Events, bool Main) {
        for (size_t i = 0; i < Events.size(); ++i) {
            const CallRecord& r = *Events[i];
            switch (callOf(r)) {
            // As the registration itself, the check stops at the first thing that fails: nothing is made.
            case TCall::RegisterMenu:
                if (checkMenu(S, r.args[0], false, Events, i, Main)) make(S, r, TCall::RegisterMenu);
                break;
            case TCall::RegisterScript:
                if (checkMenu(S, r.args[0], true, Events, i, Main) && make(S, r, TCall::RegisterScript)) {
                    checkProcedure(r.args[3]);
                    registerKey(S, r);
                }
                break;
            case TCall::RegisterActiveCharScript:
                checkProcedure(r.args[2]);
                break;
            case TCall::SetSyntaxConditional:
                checkMenu(S, r.args[1], true, Events, i, Main);
                if (r.args[0].constant && r.args[1].constant)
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
    bool checkMenu(const TState& S, const CallRecord::Arg& Name, bool Quoted,
                   const std::vector<const CallRecord*>& Events, size_t Index, bool Main) {
        if (!Name.constant) return true;
        const QString name = text(Name);
        if (name.isEmpty() || S.Menus.contains(name)) return true;
        const QString notFound = MenuNotFoundText(name, Quoted);
        if (Main)
            for (size_t j = Index + 1; j < Events.size(); ++j) {
                const TCall call = callOf(*Events[j]);
                if (madeName(*Events[j], call) == name) {
                    warn(Name,
                         notFound +
                             QStringLiteral(" Es wird erst in Zeile %1 angelegt.").arg(Events[j]->line));
                    return false;
                }
            }
        // Made where the order is not known, or perhaps by a name that is not a constant: no warning,
        // and nothing more is said about the call.
        if (FMadeSomewhere.contains(name) || FUnknownNames) return false;
        for (const TBuiltinMenuEntry& e : BuiltinMenuEntries())
            if (Main && e.AfterScript && name == QLatin1String(e.Name) && inMenuBar(name)) {
                warn(Name, notFound + QStringLiteral(
                                          " Das Programm legt es erst nach dem Hauptblock des Scriptes an."));
                return false;
            }
        warn(Name, notFound);
        return false;
    }

    void checkProcedure(const CallRecord::Arg& Name) {
        if (!Name.constant) return;
        const QString name = text(Name);
        // A name that is no identifier fails as the entry's name already.
        if (!IsValidComponentName(name + QStringLiteral("ScriptMenu"))) return;
        if (!FEngine.HasProcedure(Name.text))
            warn(Name, QStringLiteral("Prozedur \"%1\" ohne Parameter gibt es im Script nicht").arg(name));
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
    // is switched on last takes the key from the other.
    void keyClashes(const std::vector<TKeyUse>& Keys) {
        for (size_t b = 0; b < Keys.size(); ++b)
            for (size_t a = b; a-- > 0;) {
                if (Keys[a].Key != Keys[b].Key) continue;
                const auto sa = syntaxes(Keys[a]);
                const auto sb = syntaxes(Keys[b]);
                if (!sa || !sb) break;
                if (!sa->isEmpty() && !sb->isEmpty() && !sa->intersects(*sb)) continue;
                const QString other = Keys[a].Entry.isEmpty() ? QString() : Keys[a].Entry + QLatin1Char(' ');
                warn(*Keys[b].At,
                     QStringLiteral("Tastenkürzel %1 ersetzt das des Eintrags %2aus Zeile %3: jener bleibt "
                                    "ohne Tastenkürzel")
                         .arg(ShortCutToText(Keys[b].Key), other)
                         .arg(Keys[a].Line));
                break;
            }
    }

    std::vector<Message> finish() {
        if (!FUnknownConditions) {
            for (const std::vector<TKeyUse>& keys : FKeyRuns)
                keyClashes(keys);
        }
        std::vector<Message> out;
        std::set<std::tuple<int, int, std::u16string>> seen;
        for (Message& m : FWarnings)
            if (seen.insert({m.line, m.column, m.text}).second) out.push_back(std::move(m));
        std::stable_sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
            return std::tie(a.line, a.column) < std::tie(b.line, b.column);
        });
        return out;
    }

    const vx::pascal::Engine& FEngine;
    QHash<int, std::vector<const CallRecord*>> FBodies; // routine number (-1 the main block) -> its calls
    QSet<int> FCalled;                                  // routines some routine calls
    QHash<QString, std::optional<QString>> FParents;    // entry -> the entry above it (none: not known)
    QSet<QString> FMadeSomewhere;                       // entries some registration makes
    QHash<QString, QSet<QString>> FConditions;          // menu -> syntaxes (folded) it is conditional on
    bool FUnknownNames = false;                         // a registration's name is not a constant
    bool FUnknownConditions = false;                    // a conditional menu or syntax is not a constant
    std::vector<std::vector<TKeyUse>> FKeyRuns;
    std::vector<Message> FWarnings;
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
