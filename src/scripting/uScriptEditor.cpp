#include "scripting/uScriptEditor.h"

#include "common/ShortcutText.h"
#include "document/TextDocument.h"
#include "document/uShare.h"
#include "pascal/Engine.h"
#include "platform/DesktopWindows.h"
#include "scripting/ScriptCalls.h"
#include "scripting/uAppHotKey.h"
#include "ui/MenuItems.h"
#include "ui/OutputBuffer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {
constexpr int scriptMenuSuffixLength = 10; // "ScriptMenu"

void throwRunError(const vx::pascal::RunResult& Result) {
    if (!Result.ok) throw Exception(QString::fromStdU16String(Result.Text()));
}
} // namespace

// ---- TSyntaxCondMenuList ----

void TSyntaxCondMenuList::AddMenu(const QString& SyntaxName, QAction* Menu) {
    if (TMenuList* list = FindMenus(SyntaxName)) {
        list->Add(Menu);
        return;
    }
    FNames << SyntaxName;
    FLists.push_back(std::make_unique<TMenuList>(Menu));
}

TMenuList* TSyntaxCondMenuList::FindMenus(const QString& SyntaxName) const {
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames[i].compare(SyntaxName, Qt::CaseInsensitive) == 0) return FLists[size_t(i)].get();
    return nullptr;
}

// ---- TScriptEditor ----

TScriptEditor::TScriptEditor(vx::pascal::Engine* Script, TScriptCalls& Calls, const QString& BatchFile,
                             QWidget* Owner, QMenuBar* MenuRoot, TTextView& View, TShare& Share)
    : TDocumentScriptEditor(View), FScript(Script), FCalls(Calls), FMenuRoot(MenuRoot), FOwner(Owner),
      FShare(Share), FConsole(BatchFile), FOutputScrollbackLines(TOutputBuffer::DefaultMaxLines),
      FOutputScrollbackBytes(TOutputBuffer::DefaultMaxBytes) {
    FHotKey = new TAppHotKey(Owner);
    connect(FHotKey, &TAppHotKey::OnHotKey, this, &TScriptEditor::HotKeyPressed);
}

TScriptEditor::~TScriptEditor() = default;

QString TScriptEditor::GetFileName() {
    return FShare.FileName();
}

QAction* TScriptEditor::FindMenu(QAction* Start, const QString& Name, bool& Found) const {
    Found = true;
    if (Name.isEmpty()) return Start;
    if (QAction* hit = Start ? FindMenuItem(Start, Name) : FindMenuItem(FMenuRoot, Name)) return hit;
    Found = false;
    return nullptr;
}

QAction* TScriptEditor::parentMenu(const QString& Name, const QString& Message) const {
    bool found = false;
    QAction* parent = FindMenu(nullptr, Name, found);
    if (!found) throw EMenuNotFound(Message);
    return parent;
}

void TScriptEditor::checkComponentName(const QString& Name) const {
    if (Name.isEmpty()) return;
    if (!IsValidComponentName(Name)) throw EComponentError(InvalidComponentNameText(Name));
    // Every named part of the window counts, as components of one owner do.
    const auto sameName = [&](const QObject* O) {
        return O->objectName().compare(Name, Qt::CaseInsensitive) == 0;
    };
    bool taken = sameName(FOwner);
    for (const QObject* child : FOwner->findChildren<QObject*>())
        taken = taken || sameName(child);
    for (const QAction* entry : AllMenuItems(FMenuRoot))
        taken = taken || sameName(entry);
    if (taken) throw EComponentError(DuplicateComponentText(Name));
}

void TScriptEditor::addEntry(QAction* Parent, QAction* Entry) {
    if (Parent)
        SubMenu(Parent)->addAction(Entry);
    else
        FMenuRoot->addAction(Entry);
}

// A key belongs to one entry at a time: Qt runs none of two entries with the same shortcut. The entry
// that gets it takes it from any other; the window's own entry loses it for good, a script's entry
// keeps it in its tag for when its syntax switches it on again.
void TScriptEditor::setShortcut(QAction* Entry, const QKeySequence& Key) {
    Entry->setShortcut(Key);
    if (Key.isEmpty()) return;
    for (QAction* other : AllMenuItems(FMenuRoot))
        if (other != Entry && other->shortcut() == Key) other->setShortcut(QKeySequence());
}

void TScriptEditor::ClaimShortcuts() {
    for (QAction* entry : AllMenuItems(FMenuRoot))
        if (FScriptEntries.contains(entry)) setShortcut(entry, entry->shortcut());
}

void TScriptEditor::RegisterMenu(const QString& ParentMenuName, const QString& NewMenuName,
                                 const QString& NewMenuTitle) {
    QAction* parent = parentMenu(ParentMenuName, MenuNotFoundText(ParentMenuName, false));
    checkComponentName(NewMenuName);
    // An entry for entries: it carries its (empty) submenu from the start.
    auto* menu = new QMenu(NewMenuTitle, FOwner);
    QAction* entry = menu->menuAction();
    SetMenuTag(entry, 0);
    entry->setObjectName(NewMenuName);
    addEntry(parent, entry);
}

void TScriptEditor::RegisterScript(const QString& ParentMenuName, const QString& ScriptTitle,
                                   const QString& ShortCut, const QString& ProcName) {
    QAction* parent = parentMenu(ParentMenuName, MenuNotFoundText(ParentMenuName, true));
    const QString name = ProcName + QStringLiteral("ScriptMenu");
    checkComponentName(name);
    const TShortCut shortCut = TextToShortCut(ShortCut);
    auto* entry = new QAction(ScriptTitle, FOwner);
    SetMenuTag(entry, shortCut);
    connect(entry, &QAction::triggered, this, [this, entry] { RunGuarded([&] { ScriptMenuClick(entry); }); });
    entry->setObjectName(name);
    addEntry(parent, entry);
    FScriptEntries.insert(entry);
    setShortcut(entry, ShortCutToKeySequence(shortCut));
}

void TScriptEditor::ScriptMenuClick(QAction* Sender) {
    if (!Sender) return;
    const QString procName =
        Sender->objectName().chopped(qMin(scriptMenuSuffixLength, int(Sender->objectName().size())));
    // Everything the procedure changes is one Undo, shown once it is done; the group closes also when
    // the procedure fails.
    TTextDocument& document = FView.Document();
    document.BeginUndoGroup();
    FView.BeginUpdate();
    vx::pascal::RunResult result;
    try {
        result = FCalls.Run(procName, document, [&] { return FScript->Call(procName.toStdU16String()); });
    } catch (...) {
        FView.EndUpdate();
        document.EndUndoGroup();
        throw;
    }
    FView.EndUpdate();
    document.EndUndoGroup();
    throwRunError(result);
}

void TScriptEditor::RegisterActiveCharScript(QChar c, const QString& SyntaxName, const QString& ProcName) {
    FActiveCharScripts.append({c.unicode(), SyntaxName + QLatin1Char('=') + ProcName});
    ActiveChars.insert(c.unicode());
}

bool TScriptEditor::RunActiveCharScript(QChar c) {
    for (const auto& [code, line] : FActiveCharScripts) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (code != c.unicode() || line.left(eq) != FSyntaxName) continue;
        // Through the stoppable calls, whose undo group lets a stopped call leave the text as it was.
        const QString procName = line.mid(eq + 1);
        throwRunError(
            FCalls.Run(procName, FView.Document(), [&] { return FScript->Call(procName.toStdU16String()); }));
        return true;
    }
    return false;
}

void TScriptEditor::SetSyntaxConditionalShortcut(const QString& SyntaxName, const QString& MenuName) {
    QAction* menu = parentMenu(MenuName, MenuNotFoundText(MenuName, true));
    if (!menu) // the main menu itself has no shortcut of its own: every top-level menu is meant
        for (QAction* top : MenuEntries(FMenuRoot)) {
            FSyntaxCondMenus.AddMenu(SyntaxName, top);
            SetShortcutsEnabled(top, false);
        }
    else {
        FSyntaxCondMenus.AddMenu(SyntaxName, menu);
        SetShortcutsEnabled(menu, false);
    }
}

void TScriptEditor::SetShortcutsEnabled(QAction* Item, bool On) {
    setShortcut(Item, On ? ShortCutToKeySequence(MenuTag(Item)) : QKeySequence());
    for (QAction* entry : MenuEntries(Item)) {
        if (!MenuEntries(entry).isEmpty())
            SetShortcutsEnabled(entry, On);
        else
            setShortcut(entry, On ? ShortCutToKeySequence(MenuTag(entry)) : QKeySequence());
    }
}

void TScriptEditor::SyntaxChanged(const QString& NewSyntaxName) {
    if (NewSyntaxName == FSyntaxName) return;
    if (TMenuList* menus = FSyntaxCondMenus.FindMenus(FSyntaxName))
        for (int i = 0; i < menus->Count(); ++i)
            SetShortcutsEnabled(menus->Items(i), false);
    FSyntaxName = NewSyntaxName;
    if (TMenuList* menus = FSyntaxCondMenus.FindMenus(FSyntaxName))
        for (int i = 0; i < menus->Count(); ++i)
            SetShortcutsEnabled(menus->Items(i), true);
}

void TScriptEditor::SetGlobalVellumixHotKey(const QString& Shortcut) {
    const TShortCut shortCut = TextToShortCut(Shortcut);
    if (shortCut == 0) return;
    // The title shows the hot key only while it is armed, so it never names a key that does nothing.
    if (FHotKey->Rearm(shortCut))
        FShare.SetHotKey(ShortCutToText(shortCut));
    else
        FShare.SetHotKey(QString());
}

void TScriptEditor::HotKeyPressed(TAppHotKey*) {
    BringWindowToFront(FOwner);
}

void TScriptEditor::ApplicationActivated() {
    if (!FHotKey->Enabled()) return;
    FHotKey->SetEnabled(false);
    FShare.SetHotKey(QString());
}

bool TScriptEditor::Save() {
    bool saved = false;
    emit OnSave(this, saved);
    return saved;
}

void TScriptEditor::RunConsoleApp(const QString& Command) {
    FConsole.RunConsoleApp(Command);
}
void TScriptEditor::RunConsoleBatchTool(const QString& Command) {
    FConsole.RunConsoleBatchTool(Command);
}

void TScriptEditor::SetOutputScrollback(qint64 MaxLines, qint64 MaxBytes) {
    FOutputScrollbackLines = MaxLines;
    FOutputScrollbackBytes = MaxBytes;
    emit OnOutputScrollbackChange(this);
}
