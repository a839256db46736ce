/*
 * Connects the Tools menu entries to their handlers and runs each tool against the text view.
 * Whatever a tool returns goes into the document through InsertText as one undo group. Tools given
 * as function hooks (colour, image map, meta tag, HTML frame, character map factory) are skipped
 * while their hook is empty. The character map lives on between clicks, with its menu entry's
 * check mark following its state. The procedure list moves the view live and puts it back when
 * cancelled.
 */
#include "tools/uToolsManager.h"

#include "common/ShortcutText.h"
#include "document/TextDocument.h"
#include "document/TextView.h"
#include "document/uShare.h"
#include "platform/Instance.h"
#include "tools/SourceScanner.h"
#include "tools/dlgDirList.h"
#include "tools/dlgProcList.h"
#include "tools/frmLineal.h"
#include "ui/BuiltinMenus.h"
#include "ui/Exceptions.h"
#include "ui/MenuItems.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {
// Shows a window again when the scope ends, also when an error leaves it.
class TShowAgain {
public:
    // QPointer clears itself if the widget is deleted in the meantime, and then the destructor
    // does nothing.
    explicit TShowAgain(QWidget* W) : FWidget(W) {}
    ~TShowAgain() {
        if (FWidget) {
            FWidget->show();
            FWidget->activateWindow();
        }
    }
    TShowAgain(const TShowAgain&) = delete;
    TShowAgain& operator=(const TShowAgain&) = delete;

private:
    QPointer<QWidget> FWidget;
};
} // namespace

TToolsManager::TToolsManager(TTextView& View, QAction* ToolsMenu, QWidget* Owner)
    : TToolsManager(View, ToolsMenu, Owner, ::Share) {}

TToolsManager::TToolsManager(TTextView& View, QAction* ToolsMenu, QWidget* Owner, TShare& Share)
    : FView(View), FOwner(Owner), FShare(Share) {
    QMenu* menu = SubMenu(ToolsMenu);
    auto entry = [&](const char* Name, const QString& Caption, std::function<void()> OnClick) {
        auto* action = new QAction(Caption, menu);
        action->setObjectName(QString::fromLatin1(Name));
        // Each entry's key comes from the built-in shortcut table under the same name, and only
        // when one is defined.
        if (const TShortCut shortCut = BuiltinShortCut(Name))
            action->setShortcut(ShortCutToKeySequence(shortCut));
        menu->addAction(action);
        // The action is the context, so each connection also ends when its action is deleted; the
        // stored handles let the destructor cut them first.
        FConnections << QObject::connect(action, &QAction::triggered, action,
                                         [OnClick] { RunGuarded(OnClick); });
        return action;
    };
    entry("DirListMenu", QStringLiteral("Verzeichnis-Listing..."), [this] { DirListClick(); });
    entry("ColorMenu", QStringLiteral("Farbe..."), [this] { ColorClick(); });
    entry("RulerMenu", QStringLiteral("Lineal..."), [this] { RulerClick(); });
    FCharMapItem = entry("CharMapMenu", QStringLiteral("Zeichentabelle"), [this] {
        // The check mark belongs to CharMapClick, which toggles it itself: undo Qt's own toggle first.
        FCharMapItem->setChecked(!FCharMapItem->isChecked());
        CharMapClick();
    });
    FCharMapItem->setCheckable(true);
    entry("ImageMapMenu", QStringLiteral("ImageMap..."), [this] { ImageMapClick(); });
    entry("MetaTagMenu", QStringLiteral("Meta-Angabe..."), [this] { MetaTagClick(); });
    entry("HtmlFrameMenu", QStringLiteral("HTML-Gerüst..."), [this] { HtmlFrameClick(); });
    entry("ProcListMenu", QStringLiteral("Prozedurliste..."), [this] { ProcListClick(); });
}

TToolsManager::~TToolsManager() {
    // The entries stay with the main window but no longer reach this manager.
    for (const QMetaObject::Connection& c : FConnections)
        QObject::disconnect(c);
    // The character map calls back into this manager, so it goes first.
    delete FCharMap.data();
}

// ---- operations handed to the tools ----

void TToolsManager::InsertText(const QString& Text) {
    // Replaces the current selection, or inserts at the cursor, as a single undo step.
    FView.Document().BeginUndoGroup();
    FView.SetSelText(Text);
    FView.Document().EndUndoGroup();
}

void TToolsManager::CharMapClosed(void*) {
    FCharMapItem->setChecked(false);
}

void TToolsManager::GotoProc(TProcElement* Element, TProcListDialog*) {
    // The cursor goes to the entry's position, and the view scrolls so that line Line - 1 becomes
    // the top line.
    FView.SetSelStart(Element->Position);
    FView.SetTopLine(Element->Line - 1);
}

// ---- menu handlers ----

void TToolsManager::DirListClick() {
    TDirListDialog dialog(FOwner);
    const QString fileName = FShare.FileName();
    // The listing starts in the current file's folder, or in the program folder while the document
    // has no file name.
    dialog.SetFolder(fileName.isEmpty() ? ProgramFolder() : QFileInfo(fileName).absolutePath());
    if (dialog.Execute()) InsertText(dialog.ListText());
}

void TToolsManager::ColorClick() {
    // The selected text goes to the tool, and the edited text replaces the selection only when the
    // tool reports success.
    if (!ColorTool) return;
    QString text = FView.SelText();
    if (ColorTool(FOwner, text)) InsertText(text);
}

void TToolsManager::RulerClick() {
    TLinealForm ruler(FOwner);
    if (FOwner) FOwner->hide();
    // Declared after the ruler, so the main window shows again before the ruler goes.
    const TShowAgain showOwner(FOwner);
    if (ruler.Execute()) InsertText(ruler.ValueText());
}

void TToolsManager::CharMapClick() {
    if (!FCharMap) {
        if (!CharMapFactory) return;
        // Created on the first click. Inserted text and the closed notice come back to this
        // manager through the two callbacks.
        FCharMap = CharMapFactory(
            FOwner, [this](const QString& Text) { InsertText(Text); },
            [this](void* Sender) { CharMapClosed(Sender); });
        if (!FCharMap) return;
    }
    // Flips the check mark, and the window then follows it: closed when unchecked, brought to the
    // front when checked.
    FCharMapItem->setChecked(!FCharMapItem->isChecked());
    if (!FCharMapItem->isChecked()) {
        FCharMap->close();
    } else {
        FCharMap->show();
        FCharMap->raise();
        FCharMap->activateWindow();
    }
}

void TToolsManager::ImageMapClick() {
    if (!ImageMapTool) return;
    QString html = FView.SelText();
    if (ImageMapTool(FOwner, html)) InsertText(html);
}

void TToolsManager::MetaTagClick() {
    if (!MetaTagTool) return;
    QString tag;
    if (MetaTagTool(FOwner, tag)) InsertText(tag);
}

void TToolsManager::HtmlFrameClick() {
    if (!HtmlFrameTool) return;
    QString html;
    if (!HtmlFrameTool(FOwner, html)) return;
    // The skeleton ends so that 18 characters back is the empty line inside the body.
    FView.Document().BeginUndoGroup();
    InsertText(html);
    FView.SetSelStart(FView.SelStart() - 18);
    FView.Document().EndUndoGroup();
}

void TToolsManager::ProcListClick() {
    TProcListDialog dialog(FOwner);
    for (const TScannedProc& proc : ScanSource(FView.Document().Text()))
        dialog.AddProc(proc.Name, proc.Line, proc.Kind, proc.Position);
    // The dialog is the context, so this connection ends with the dialog at the end of this
    // method.
    QObject::connect(&dialog, &TProcListDialog::OnGoto, &dialog,
                     [this](TProcElement* Element, TProcListDialog* Sender) { GotoProc(Element, Sender); });
    // Each selection in the list moves the view, so the state before the dialog is saved here.
    const int selStart = FView.SelStart();
    const int selLength = FView.SelLength();
    const int topLine = FView.TopLine();
    // On cancel, the cursor, the selection length and the scroll line return to where they were;
    // on OK, the view stays at the chosen entry.
    if (!dialog.Execute()) {
        FView.SetSelStart(selStart);
        FView.SetSelLength(selLength);
        FView.SetTopLine(topLine);
    }
}
