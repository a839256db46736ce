#include "shell/frmMain.h"

#include "check/PageCheck.h"
#include "check/SpellChecker.h"
#include "common/FilePosition.h"
#include "console/ConsoleRunner.h"
#include "html/dlgColorEx.h"
#include "html/dlgHtmlFrame.h"
#include "html/dlgImageMap.h"
#include "html/dlgMetaTag.h"
#include "html/frmCharMap.h"
#include "io/Backup.h"
#include "io/BrowserPreview.h"
#include "platform/FileSystem.h"
#include "platform/Instance.h"
#include "platform/NativeFileName.h"
#include "printing/EditorStyles.h"
#include "printing/uPrintManager.h"
#include "scripting/ScriptCalls.h"
#include "scripting/uScriptEditor.h"
#include "scripting/uScriptInterfaces.h"
#include "scripting/uScriptManager.h"
#include "search/uSearchManager.h"
#include "shell/DocumentRecovery.h"
#include "shell/ReadProgress.h"
#include "tools/uToolsManager.h"
#include "ui/BuiltinMenus.h"
#include "ui/ElidedLabel.h"
#include "ui/Exceptions.h"
#include "ui/FontSizes.h"
#include "ui/MenuItems.h"
#include "ui/OutputView.h"
#include "ui/Prompts.h"
#include "view/Completion.h"
#include "view/OpenSelection.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <tuple>

namespace {
constexpr int outputMinHeight = 100;

// Gives every caption of a menu a keyboard mnemonic: the first letter no earlier entry uses.
void assignMnemonics(const QList<QAction*>& Entries) {
    QString used;
    for (QAction* a : Entries) {
        if (a->isSeparator() || a->text().contains(QLatin1Char('&')))
            continue;
        const QString caption = a->text();
        for (int i = 0; i < caption.size(); ++i) {
            const QChar c = caption[i].toLower();
            if (c.isLetterOrNumber() && !used.contains(c)) {
                used += c;
                a->setText(caption.left(i) + QLatin1Char('&') + caption.mid(i));
                break;
            }
        }
    }
}
} // namespace

QFont EditorFont(const QString& Family, int PointSize) {
    if (QFontDatabase::families().contains(Family)) {
        QFont font(Family, PointSize);
        font.setStyleHint(QFont::TypeWriter);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(PointSize);
    return font;
}

TMainForm::TMainForm(TShare& Share, QWidget* Parent) : QMainWindow(Parent), FShare(Share) {
    setWindowTitle(QStringLiteral("Vellumix"));
    setWindowIcon(QIcon(QStringLiteral(":/vellumix/vellumix.svg")));
    setAttribute(Qt::WA_DeleteOnClose, false);

    // Each time the application becomes active, the window looks at its menus, hot key and file.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        if (State == Qt::ApplicationActive)
            ApplicationActivate();
    });
    // The title follows the shared document state; it is the first to hear of a new file name.
    FShare.AddFileNameHandler(this, &TMainForm::TitleUpdate);
    FShare.AddModifiedHandler(this, &TMainForm::TitleUpdate);
    FShare.AddHotKeyHandler(this, &TMainForm::TitleUpdate);
    FVersion = QStringLiteral(VELLUMIX_VERSION);

    // The window's own controls: menus, main panel with editor and output panel, status bar.
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* layout = new QVBoxLayout(MainPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    OutputSplitter = new QSplitter(Qt::Vertical, MainPanel);
    OutputSplitter->setObjectName(QStringLiteral("OutputSplitter"));
    OutputSplitter->setHandleWidth(8);
    OutputSplitter->setChildrenCollapsible(false);
    layout->addWidget(OutputSplitter);
    setCentralWidget(MainPanel);

    // Each panel is as wide as its usual contents in the window's font, and widens for longer ones (a
    // caret far down a big file, a selection of millions of characters): its text is never cut.
    const QStringList usualTexts[4] = {{QString::asprintf("%6d:%3d", 99999, 999)},
                                       {QString::asprintf("%d - %d", 999999, 99999)},
                                       {QStringLiteral("Einfügen"), QStringLiteral("Überschreiben")},
                                       {QStringLiteral("Geändert")}};
    // The last panel takes the rest of the line for messages of any length.
    for (int i = 0; i < 5; ++i) {
        auto* panel = i == 4 ? new TElidedLabel(this) : new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i < 4) SetPanelMinimumText(panel, usualTexts[i]);
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel, i == 4 ? 1 : 0);
        FStatusPanels << panel;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);

    // The one editor view, its menus and the output panel below it.
    SynEdit = new TSynEdit(OutputSplitter);
    configureEditor();
    createOutputPanel();
    createMenus();
    ReturnKeysAfterMouseMenus(menuBar());
    SynEdit->PopupMenu = SynEditPopupMenu;
    connect(SynEdit, &TSynEdit::AskWindowShortcut, this,
            [this](QKeyCombination Key, bool& Taken) { Taken = isWindowShortcut(Key); });
    connect(SynEdit, &TSynEdit::OnStatusChange, this, &TMainForm::SynEditStatusChange);

    // The script host compiles the user script and runs its main block, which may add menus already;
    // the window hears of save requests and console output of scripts only from here on.
    FScriptManager = std::make_unique<TScriptManager>(*SynEdit, this, menuBar(), FShare);
    TScriptEditor* scriptEditor = FScriptManager->ScriptEditor();
    connect(scriptEditor, &TScriptEditor::OnSave, this,
            [this](TScriptEditor* Sender, bool& Saved) { Saved = ScriptEditorSave(Sender); });
    connect(&scriptEditor->ConsoleRunner(), &TConsoleRunner::OnOutputUpdate, this,
            &TMainForm::ScriptEditorOutputUpdate);
    // The output panel's scrollback limit is a setting of the user script, which may have set it already.
    applyOutputScrollback();
    connect(scriptEditor, &TScriptEditor::OnOutputScrollbackChange, this,
            [this] { applyOutputScrollback(); });
    SendConsoleInput = [this](const QString& Text) {
        if (TScriptEditor* editor = ScriptEditor()) editor->SendConsoleInput(Text);
    };
    KillConsoleApp = [this] {
        if (TScriptEditor* editor = ScriptEditor()) editor->KillConsoleApp();
    };
    connect(SynEdit, &TSynEdit::OnKeyPress, this, &TMainForm::RunActiveCharScript);
    // The document manager works on the view's document under Share's name.
    FIO = std::make_unique<TIO>(SynEdit->Document(), FShare.File());
    FReadProgress =
        std::make_unique<TWindowReadProgress>([this](const QString& Text) { SetStatusText(4, Text); });
    FIO->ReadProgress = FReadProgress.get();
    connect(FIO.get(), &TIO::OnUpdate, this, &TMainForm::IOUpdate);
    attach("NewMenu", [this](QAction* Sender) { FIO->NewMenuClick(Sender); });
    attach("OpenMenu", [this](QAction* Sender) { FIO->OpenMenuClick(Sender); });
    attach("SaveMenu", [this](QAction* Sender) { FIO->SaveMenuClick(Sender); });
    attach("SaveAsMenu", [this](QAction* Sender) { FIO->SaveAsMenuClick(Sender); });
    attach("ReloadMenu", [this](QAction* Sender) { FIO->ReloadMenuClick(Sender); });
    for (const char* name : {"LineBreakDosMenu", "LineBreakUnixMenu", "LineBreakMacMenu"})
        attach(name, [this](QAction* Sender) { FIO->LineBreakMenuClick(Sender); });
    for (const char* name : {"CharsetCp1252Menu", "CharsetUtf8Menu", "CharsetUtf8BomMenu"})
        attach(name, [this](QAction* Sender) { FIO->CharsetMenuClick(Sender); });
    // Unsaved work is kept in the recovery journal and offered again after a crash, a kill or a logout.
    FRecovery = std::make_unique<TDocumentRecovery>(*FIO, *SynEdit, FScriptManager->Calls(), [this] {
        if (KillConsoleApp) KillConsoleApp();
    });
    // The view manager chooses the highlighter by the file name (after the title has followed it);
    // the editor object for scripts follows its syntax from the start.
    FViewManager =
        std::make_unique<TViewManager>(SynEdit, this, MenuItem(QStringLiteral("ViewMenu")), FShare);
    // Spelling follows the syntax, so it exists before the first change is passed on.
    FSpellChecker = std::make_unique<TSpellChecker>(SynEdit, FViewManager->Lexer());
    connect(FSpellChecker.get(), &TSpellChecker::OnNote, this,
            [this](const QString& Text) { SetStatusText(4, Text); });
    attach("SpellCheckMenu", [this](QAction* Sender) { FSpellChecker->SetEnabled(Sender->isChecked()); });
    attach("SpellStringsMenu",
           [this](QAction* Sender) { FSpellChecker->SetCheckStrings(Sender->isChecked()); });
    connect(FViewManager.get(), &TViewManager::OnHighlighterChange, this,
            &TMainForm::ViewManagerHighlighterChange);
    ViewManagerHighlighterChange(FViewManager.get());
    connect(FViewManager.get(), &TViewManager::OnPlainLine, this,
            [this] { SetStatusText(4, QStringLiteral("Zeilen über 1 MB ohne Hervorhebung")); });
    connect(FViewManager.get(), &TViewManager::OnPlainDocument, this,
            [this] { SetStatusText(4, QStringLiteral("Große Datei: Farben erst nach „Neu laden“")); });
    auto attachView = [this](const char* Name, void (TViewManager::*Handler)(QObject*), bool Toggles) {
        QAction* item = MenuItem(QString::fromLatin1(Name));
        item->setCheckable(Toggles);
        connect(item, &QAction::triggered, this, [this, item, Handler, Toggles] {
            if (Toggles) item->setChecked(!item->isChecked()); // the handler toggles the check mark itself
            RunGuarded([&] { (FViewManager.get()->*Handler)(item); });
        });
    };
    attachView("IncFontMenu", &TViewManager::FontBiggerClick, false);
    attachView("DecFontMenu", &TViewManager::FontSmallerClick, false);
    attachView("NormalFontMenu", &TViewManager::FontNormalClick, false);
    attachView("WordWrapMenu", &TViewManager::WordWrapClick, true);
    attachView("ShowSpecialCharsMenu", &TViewManager::SpecialCharsClick, true);
    attachView("FoldAllMenu", &TViewManager::FoldAllClick, false);
    attachView("UnfoldAllMenu", &TViewManager::UnfoldAllClick, false);
    attachView("ToggleFoldMenu", &TViewManager::ToggleFoldClick, false);
    attachView("FoldMarginMenu", &TViewManager::FoldMarginClick, true);
    attachView("CompleteMenu", &TViewManager::CompleteClick, false);
    attachView("AutoCompleteMenu", &TViewManager::AutoCompleteClick, true);
    // The fold margin and the completion list that opens by itself are on from the start.
    MenuItem(QStringLiteral("FoldMarginMenu"))->setChecked(true);
    SynEdit->SetFoldMarginVisible(true);
    MenuItem(QStringLiteral("AutoCompleteMenu"))->setChecked(true);
    for (const auto& [object, declaration] : ScriptInterfaceDeclarations())
        FViewManager->Completion()->ScriptMembers.push_back(Completion::ScriptMemberOf(object, declaration));
    OpenNewInstance = [this](const QString& FileName) { FIO->OpenInNewInstance(FileName); };
    OpenWithDesktop = [](const QUrl& Url) { QDesktopServices::openUrl(Url); }; // failures are not reported
    connect(SynEdit, &TSynEdit::OnMouseUp, this, &TMainForm::SynEditMouseUp);
    connect(SynEdit, &TSynEdit::OnDropFiles, this,
            [this](TSynEdit* Sender, QPoint Position, const QStringList& Files) {
                RunGuarded([&] { SynEditDropFiles(Sender, Position, Files); });
            });
    // The tools manager fills the Tools menu; the HTML helpers plug into it.
    QAction* toolsMenu = MenuItem(QStringLiteral("ToolsMenu"));
    FToolsManager = std::make_unique<TToolsManager>(*SynEdit, toolsMenu, this, FShare);
    FToolsManager->ColorTool = ExecuteColorDialog;
    FToolsManager->CharMapFactory = CreateCharMapForm;
    FToolsManager->ImageMapTool = [this](QWidget* Owner, QString& Text) {
        return ImageMapTool(Owner, Text, FShare.FileName());
    };
    FToolsManager->MetaTagTool = MetaTagTool;
    FToolsManager->HtmlFrameTool = HtmlFrameTool;
    addEntry(SubMenu(toolsMenu), "CheckPageMenu", QStringLiteral("Seite prüfen"),
             [this] { CheckPageMenuClick(); });
    FBrowserPreview = std::make_unique<TBrowserPreview>(SynEdit->Document(), FShare.File());
    addEntry(SubMenu(toolsMenu), "BrowserMenu", QStringLiteral("Im Browser ansehen"),
             [this] { BrowserMenuClick(); });
    assignMnemonics(MenuEntries(toolsMenu));
    // The script's shortcuts win over those of the entries made after its main block ran.
    scriptEditor->ClaimShortcuts();
    // The search manager; what its searches in files find goes into the output panel.
    FSearchManager = std::make_unique<TSearchManager>(*SynEdit, this, &FShare.File());
    // The result lines name their files relative to the searched folder, so the panel looks there too.
    connect(FSearchManager.get(), &TSearchManager::OnOutput, this, [this](const QString& Text) {
        AppendOutput(Text, FSearchManager->FilesFolder());
    });
    using TSearchHandler = void (TSearchManager::*)(QObject*);
    const std::pair<const char*, TSearchHandler> searchEntries[] = {
        {"SearchMenu", &TSearchManager::Find},
        {"ReplaceMenu", &TSearchManager::Replace},
        {"FilesSearchMenu", &TSearchManager::FindInFiles},
        {"FilesReplaceMenu", &TSearchManager::ReplaceInFiles},
        {"SearchNextMenu", &TSearchManager::FindNext},
        {"SearchPrevMenu", &TSearchManager::FindPrevious}};
    for (const auto& [name, handler] : searchEntries) {
        QAction* entry = MenuItem(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, this, [this, entry, handler = handler] {
            RunGuarded([&] { (FSearchManager.get()->*handler)(entry); });
        });
    }
    // The print manager, with the view's font, tab width and colours.
    FPrintManager = std::make_unique<TPrintManager>(SynEdit->Document(), this, FShare);
    FPrintManager->Look = [editor = QPointer<TSynEdit>(SynEdit)] { return EditorPrintLook(editor); };
    attach("PrintMenu", [this](QAction*) { FPrintManager->Print(); });
    attach("PrintPreviewMenu", [this](QAction*) { FPrintManager->Preview(); });
    attach("PageSetupMenu", [this](QAction*) { FPrintManager->PageSetup(); });
    // The radio entries show the document manager's state from the start.
    IOUpdate(FIO.get());

    resize(714, 766);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    // Paste follows the clipboard at once, whoever filled it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::CheckEditMenuStatus);
    SetPromptsParent(this);
    SynEdit->setFocus();
    SynEdit->ReportStatus(scAll);
}

TMainForm::~TMainForm() {
    // Managers are freed in the order tools, view, document, script host. A console program still
    // running is stopped with the script host; its last output still reaches the panel. The spell
    // checker's worker ends first: it reads the view's highlighters.
    FSpellChecker.reset();
    FRecovery.reset();
    FToolsManager.reset();
    FViewManager.reset();
    FIO.reset();
    FScriptManager.reset();
    SetPromptsParent(nullptr);
    // The window's own parts go after this class: what they, the application and the clipboard report
    // from now on reaches it no more.
    for (QObject* part : findChildren<QObject*>())
        disconnect(part, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

void TMainForm::configureEditor() {
    SynEdit->setPaper(Qt::white);
    SynEdit->setColor(palette().color(QPalette::WindowText));
    SynEdit->setCaretLineVisible(true);
    SynEdit->setCaretLineBackgroundColor(QColor(255, 255, 185));
    SynEdit->setFont(EditorFont(QStringLiteral("Courier New"), 10));
    // Gutter: line numbers only, at least two digits, in a grey between the two gradient colours.
    SynEdit->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit->setMarginLineNumbers(0, true);
    SynEdit->setMarginWidth(1, 0);
    SynEdit->setMarginWidth(2, 0);
    // 11 pixels at 96 dpi, given in points: QScintilla takes its styles' sizes from the point size.
    QFont gutterFont = EditorFont(QStringLiteral("Courier New"), 8);
    // The control takes font sizes in points only: 11 pixels on this screen.
    gutterFont.setPointSizeF(11 * 72.0 / SynEdit->logicalDpiY());
    SynEdit->setMarginsFont(gutterFont);
    SynEdit->setMarginsBackgroundColor(QColor(201, 201, 201));
    SynEdit->setMarginsForegroundColor(palette().color(QPalette::WindowText));
    SynEdit->UpdateGutterWidth(true);
    SynEdit->SetOptions(eoAutoIndent | eoAutoSizeMaxScrollWidth | eoDragDropEditing | eoDropFiles |
                        eoEnhanceEndKey | eoHideShowScrollbars | eoRightMouseMovesCursor | eoShowScrollHint |
                        eoSmartTabDelete | eoSmartTabs | eoTabIndent | eoTabsToSpaces);
    SynEdit->setTabWidth(2);
    SynEdit->setIndentationWidth(2);
}

QAction* TMainForm::addEntry(QMenu* Menu, const char* Name, const QString& Caption,
                             std::function<void()> Handler) {
    auto* action = new QAction(Caption, Menu);
    action->setObjectName(QString::fromLatin1(Name));
    if (const TShortCut shortCut = BuiltinShortCut(Name))
        action->setShortcut(ShortCutToKeySequence(shortCut));
    if (Handler)
        connect(action, &QAction::triggered, this, [Handler] { RunGuarded(Handler); });
    Menu->addAction(action);
    return action;
}

void TMainForm::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto topMenu = [&](const char* Name, const QString& Caption) {
        auto* menu = new QMenu(Caption, this);
        menu->menuAction()->setObjectName(QString::fromLatin1(Name));
        bar->addMenu(menu);
        return menu;
    };
    auto separator = [](QMenu* Menu, const char* Name) { Menu->addSeparator()->setObjectName(QString::fromLatin1(Name)); };
    auto subMenu = [&](QMenu* Parent, const char* Name, const QString& Caption) {
        auto* menu = new QMenu(Caption, this);
        menu->menuAction()->setObjectName(QString::fromLatin1(Name));
        Parent->addMenu(menu);
        return menu;
    };
    auto radio = [&](QMenu* Menu, QActionGroup* Group, const char* Name, const QString& Caption, int Tag) {
        QAction* a = addEntry(Menu, Name, Caption, nullptr);
        a->setCheckable(true);
        a->setChecked(Tag == 0);
        SetMenuTag(a, Tag);
        Group->addAction(a);
        return a;
    };

    // Datei
    QMenu* file = topMenu("FileMenu", QStringLiteral("Datei"));
    addEntry(file, "NewMenu", QStringLiteral("Neu"), nullptr);
    addEntry(file, "NewInstanceMenu", QStringLiteral("Neue Instanz..."), [this] { NewInstanceMenuClick(); });
    addEntry(file, "OpenMenu", QStringLiteral("Öffnen..."), nullptr);
    addEntry(file, "ReloadMenu", QStringLiteral("Neu laden"), nullptr);
    addEntry(file, "SaveMenu", QStringLiteral("Speichern"), nullptr);
    addEntry(file, "SaveAsMenu", QStringLiteral("Speichern unter..."), nullptr);
    addEntry(file, "BackupMenu", QStringLiteral("Backup erstellen"), [this] { BackupMenuClick(); });
    QMenu* lineBreak = subMenu(file, "LineBreakMenu", QStringLiteral("Zeilenumbruch"));
    FLineBreakGroup = new QActionGroup(this);
    radio(lineBreak, FLineBreakGroup, "LineBreakDosMenu", QStringLiteral("DOS (CR + LF)"), 0);
    radio(lineBreak, FLineBreakGroup, "LineBreakUnixMenu", QStringLiteral("Unix (LF)"), 1);
    radio(lineBreak, FLineBreakGroup, "LineBreakMacMenu", QStringLiteral("Mac (CR)"), 2);
    QMenu* charset = subMenu(file, "CharsetMenu", QStringLiteral("Zeichensatz"));
    FCharsetGroup = new QActionGroup(this);
    radio(charset, FCharsetGroup, "CharsetCp1252Menu", QStringLiteral("Codepage 1252 (Windows)"), 0);
    radio(charset, FCharsetGroup, "CharsetUtf8Menu", QStringLiteral("UTF-8 Näherung"), 1);
    radio(charset, FCharsetGroup, "CharsetUtf8BomMenu", QStringLiteral("UTF-8 Näherung mit BOM"), 2);
    separator(file, "N1");
    addEntry(file, "PrintMenu", QStringLiteral("Durcken..."), nullptr);
    addEntry(file, "PrintPreviewMenu", QStringLiteral("Druckvorschau..."), nullptr);
    addEntry(file, "PageSetupMenu", QStringLiteral("Seiteneinstellungen..."), nullptr);
    separator(file, "N2");
    addEntry(file, "AboutMenu", QStringLiteral("Info..."), [this] { AboutMenuClick(); });
    addEntry(file, "ShowHighlighterMenu", QStringLiteral("verfügbare Highlighter..."),
             [this] { ShowHighlighterMenuClick(); });
    addEntry(file, "SettingsMenu", QStringLiteral("Einstellungen..."), [this] { SettingsMenuClick(); });
    addEntry(file, "CloseMenu", QStringLiteral("Beenden"), [this] { CloseMenuClick(); });

    // Bearbeiten
    QMenu* edit = topMenu("EditMenu", QStringLiteral("Bearbeiten"));
    addEntry(edit, "UndoMenu", QStringLiteral("Rückgängig"), [this] { UndoMenuClick(); });
    addEntry(edit, "RedoMenu", QStringLiteral("Wiederherstellen"), [this] { RedoMenuClick(); });
    separator(edit, "N3");
    addEntry(edit, "CopyMenu", QStringLiteral("Kopieren"), [this] { CopyMenuClick(); });
    addEntry(edit, "PasteMenu", QStringLiteral("Einfügen"), [this] { PasteMenuClick(); });
    addEntry(edit, "CutMenu", QStringLiteral("Ausschneiden"), [this] { CutMenuClick(); });
    addEntry(edit, "SelectAllMenu", QStringLiteral("alles markieren"), [this] { SelectAllMenuClick(); });
    separator(edit, "N4");
    addEntry(edit, "SearchMenu", QStringLiteral("Suchen..."), nullptr);
    addEntry(edit, "ReplaceMenu", QStringLiteral("Ersetzen..."), nullptr);
    addEntry(edit, "FilesSearchMenu", QStringLiteral("in Dateien suchen..."), nullptr);
    addEntry(edit, "FilesReplaceMenu", QStringLiteral("in Dateien ersetzen..."), nullptr);
    addEntry(edit, "SearchNextMenu", QStringLiteral("nächstes Vorkommen suchen"), nullptr);
    addEntry(edit, "SearchPrevMenu", QStringLiteral("vorheriges Vorkommen suchen"), nullptr);
    // Messages in the output that name a place in a file, one after the other like occurrences.
    addEntry(edit, "NextMessageMenu", QStringLiteral("nächste Meldung"), [this] { NextMessageMenuClick(); });
    addEntry(edit, "PrevMessageMenu", QStringLiteral("vorherige Meldung"), [this] { PrevMessageMenuClick(); });
    addEntry(edit, "CompleteMenu", QStringLiteral("Vervollständigen"), nullptr);
    // The Edit menu's state is refreshed whenever it opens, too.
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::CheckEditMenuStatus);

    // Ansicht
    QMenu* view = topMenu("ViewMenu", QStringLiteral("Ansicht"));
    addEntry(view, "IncFontMenu", QStringLiteral("Schrift größer"), nullptr);
    addEntry(view, "DecFontMenu", QStringLiteral("Schrift kleiner"), nullptr);
    addEntry(view, "NormalFontMenu", QStringLiteral("Schrift normal"), nullptr);
    addEntry(view, "WordWrapMenu", QStringLiteral("Zeilenumburch"), nullptr);
    addEntry(view, "ShowSpecialCharsMenu", QStringLiteral("Sonderzeichen"), nullptr);
    QAction* output = addEntry(view, "OutputMenu", QStringLiteral("Ausgabe"), nullptr);
    FOutputMenu = output; // looked at with every piece of console output
    output->setCheckable(true);
    // The check mark is toggled by OutputMenuClick itself, not by Qt.
    connect(output, &QAction::triggered, this, [this, output] {
        output->setChecked(!output->isChecked());
        RunGuarded([this] { OutputMenuClick(); });
    });
    for (const auto& [name, caption, checked] :
         {std::tuple{"SpellCheckMenu", "Rechtschreibprüfung", true},
          std::tuple{"SpellStringsMenu", "Zeichenketten prüfen", false}}) {
        QAction* entry = addEntry(view, name, QString::fromUtf8(caption), nullptr);
        entry->setCheckable(true);
        entry->setChecked(checked);
    }
    addEntry(view, "FoldAllMenu", QStringLiteral("Alles einklappen"), nullptr);
    addEntry(view, "UnfoldAllMenu", QStringLiteral("Alles ausklappen"), nullptr);
    addEntry(view, "ToggleFoldMenu", QStringLiteral("Faltung umschalten"), nullptr);
    addEntry(view, "FoldMarginMenu", QStringLiteral("Faltungsrand"), nullptr);
    addEntry(view, "AutoCompleteMenu", QStringLiteral("Autovervollständigung"), nullptr);
    separator(view, "N5");

    // Tools: filled by the tools manager.
    topMenu("ToolsMenu", QStringLiteral("Tools"));

    for (QAction* top : MenuEntries(bar)) {
        assignMnemonics(MenuEntries(top));
    }
    assignMnemonics(MenuEntries(bar));

    // Context menu of the editor; no shortcuts.
    SynEditPopupMenu = new QMenu(this);
    SynEditPopupMenu->setObjectName(QStringLiteral("SynEditPopupMenu"));
    // Spelling: suggestions for the wrong word under the caret, shown only on such a word.
    for (int i = 1; i <= 8; ++i) {
        const QByteArray name = "SpellSuggest" + QByteArray::number(i) + "Menu";
        QAction* entry = addEntry(SynEditPopupMenu, name.constData(), QString(), nullptr);
        connect(entry, &QAction::triggered, this,
                [this, entry] { RunGuarded([&] { FSpellChecker->ReplaceWord(entry->data().toString()); }); });
    }
    addEntry(SynEditPopupMenu, "SpellAddMenu", QStringLiteral("Zum &Wörterbuch hinzufügen"),
             [this] { FSpellChecker->AddWord(); });
    addEntry(SynEditPopupMenu, "SpellIgnoreMenu", QStringLiteral("&Ignorieren"),
             [this] { FSpellChecker->IgnoreWord(); });
    separator(SynEditPopupMenu, "N11");
    connect(SynEditPopupMenu, &QMenu::aboutToShow, this, &TMainForm::SynEditPopupMenuPrepare);
    SynEditPopupMenuPrepare(); // hidden until the caret is on a wrong word
    addEntry(SynEditPopupMenu, "OpenSelectionMenu", QStringLiteral("Auswahl öffnen"),
             [this] { OpenSelectionMenuClick(); });
    separator(SynEditPopupMenu, "N10");
    addEntry(SynEditPopupMenu, "PopupUndoMenu", QStringLiteral("Rückgängig"), [this] { UndoMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupRedoMenu", QStringLiteral("Wiederherstellen"),
             [this] { RedoMenuClick(); });
    separator(SynEditPopupMenu, "N8");
    addEntry(SynEditPopupMenu, "PopupCutMenu", QStringLiteral("Ausschneiden"), [this] { CutMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupCopyMenu", QStringLiteral("Kopieren"), [this] { CopyMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupPasteMenu", QStringLiteral("Einfügen"), [this] { PasteMenuClick(); });
    separator(SynEditPopupMenu, "N9");
    addEntry(SynEditPopupMenu, "PopupSelectAllMenu", QStringLiteral("alles markieren"),
             [this] { SelectAllMenuClick(); });
    connect(SynEditPopupMenu, &QMenu::aboutToShow, this, &TMainForm::CheckEditMenuStatus);

    // Context menu of the output text.
    OutputPopupMenu = new QMenu(this);
    OutputPopupMenu->setObjectName(QStringLiteral("OutputPopupMenu"));
    addEntry(OutputPopupMenu, "KillOutputMenu", QStringLiteral("Anwendung abbrechen"),
             [this] { KillOutputMenuClick(); });
    separator(OutputPopupMenu, "N7");
    addEntry(OutputPopupMenu, "ClearOutputMenu", QStringLiteral("Ausgabe leeren"),
             [this] { ClearOutputMenuClick(); });
    addEntry(OutputPopupMenu, "HideOutputMenu", QStringLiteral("Ausgabe ausblenden"),
             [this] { HideOutputMenuClick(); });
    separator(OutputPopupMenu, "N6");
    addEntry(OutputPopupMenu, "OutputCopyMenu", QStringLiteral("kopieren"),
             [this] { OutputCopyMenuClick(); });
    addEntry(OutputPopupMenu, "OutputSelectAllMenu", QStringLiteral("alles markieren"),
             [this] { OutputSelectAllMenuClick(); });
    OutputMemo->PopupMenu = OutputPopupMenu;
}

void TMainForm::createOutputPanel() {
    OutputPanel = new QWidget(OutputSplitter);
    OutputPanel->setObjectName(QStringLiteral("OutputPanel"));
    auto* layout = new QVBoxLayout(OutputPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // 13 pixels at 96 dpi, given in points as the editor's fonts are.
    QFont font = EditorFont(QStringLiteral("Lucida Console"), 10);
    font.setPointSizeF(13 * 0.75);
    OutputMemo = new TOutputView(OutputPanel);
    OutputMemo->setObjectName(QStringLiteral("OutputMemo"));
    OutputMemo->setFont(font);
    OutputMemo->setColor(QColor(0, 0, 128));
    connect(OutputMemo, &TOutputView::MessageActivated, this,
            [this](const QString& File, int Line, int Column) {
                RunGuarded([&] { OutputMessageActivated(File, Line, Column); });
            });
    // Relative names in messages are looked for beside the document too, whichever it is.
    FShare.AddFileNameHandler(OutputMemo, [this](TShare*) { updateMessageContext(); });
    updateMessageContext();
    OutputEdit = new QLineEdit(OutputPanel);
    OutputEdit->setObjectName(QStringLiteral("OutputEdit"));
    OutputEdit->setFont(font);
    OutputEdit->setVisible(false);
    OutputEdit->installEventFilter(this);
    connect(OutputEdit, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { OutputEditReturn(); }); });
    layout->addWidget(OutputMemo);
    layout->addWidget(OutputEdit);
    OutputPanel->setMinimumHeight(outputMinHeight);
    OutputSplitter->addWidget(SynEdit);
    OutputSplitter->addWidget(OutputPanel);
    OutputSplitter->setStretchFactor(0, 1);
    OutputSplitter->setStretchFactor(1, 0);
    OutputSplitter->setCollapsible(0, false);
    OutputSplitter->setCollapsible(1, true);
    OutputPanel->setVisible(false);
    connect(OutputSplitter, &QSplitter::splitterMoved, this, [this](int, int) { OutputSplitterMoved(); });
}

void TMainForm::attach(const char* Name, std::function<void(QAction* Sender)> Handler) {
    QAction* entry = MenuItem(QString::fromLatin1(Name));
    connect(entry, &QAction::triggered, this, [entry, Handler] { RunGuarded([&] { Handler(entry); }); });
}

QAction* TMainForm::MenuItem(const QString& Name) const {
    if (QAction* a = FindMenuItem(menuBar(), Name))
        return a;
    for (QMenu* popup : {SynEditPopupMenu, OutputPopupMenu})
        for (QAction* a : popup->actions())
            if (a->objectName() == Name)
                return a;
    return nullptr;
}

QString TMainForm::StatusText(int Panel) const {
    return Panel >= 0 && Panel < FStatusPanels.size() ? FStatusPanels[Panel]->text() : QString();
}

void TMainForm::SetStatusText(int Panel, const QString& Text) {
    if (Panel < 0 || Panel >= FStatusPanels.size()) return;
    FStatusPanels[Panel]->setText(Text);
    // A message too long for its panel is read whole in the tool tip.
    if (Panel == 4) FStatusPanels[Panel]->setToolTip(Text);
}

bool TMainForm::isWindowShortcut(QKeyCombination Key) const {
    const QKeySequence pressed(Key);
    for (QAction* a : AllMenuItems(menuBar()))
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

// ---- the command line, opened last at start-up ----

void TMainForm::OpenCommandLine(const QStringList& Arguments) {
    if (Arguments.isEmpty() || Arguments.first().isEmpty()) {
        // Unsaved work of unnamed documents of runs that ended is offered, one window each.
        RunGuarded([&] { FIO->RecoverUnnamed(); });
        return;
    }
    const QString& argument = Arguments.first();
    if (argument == QLatin1String("*highlighter*")) {
        // The syntax list of the view manager, as an unnamed document. Its last line break would
        // show as one more, empty line in this editor.
        QString list = FViewManager->HighlighterList();
        if (list.endsWith(QLatin1String("\r\n"))) list.chop(2);
        SynEdit->Document().LoadText(list);
        return;
    }
    // FILE:LINE[:COL] names a place in FILE, unless something of the whole name exists.
    auto kind = [](const QString& Name) {
        TFileStatus status;
        return StatusOf(NativeFileName(Name), status) == 0 ? status.Kind : TFileKind::Missing;
    };
    const std::optional<TFilePosition> position =
        kind(argument) == TFileKind::Missing ? SplitFilePosition(argument) : std::nullopt;
    if (position && kind(position->File) == TFileKind::Regular) {
        if (RunGuarded([&] { FIO->OpenFile(position->File); }))
            GotoPosition(position->Line, position->Column);
        return;
    }
    RunGuarded([&] { FIO->OpenFile(argument); });
}

// ---- title and status ----

void TMainForm::TitleUpdate(TShare*) {
    QString title;
    if (!FShare.HotKey().isEmpty())
        title += QLatin1Char('[') + FShare.HotKey() + QLatin1String("] ");
    if (!FShare.FileName().isEmpty()) {
        title += DisplayFileName(QFileInfo(FShare.FileName()).fileName());
        if (SynEdit && SynEdit->Document().Modified()) title += QLatin1Char('*');
        title += QLatin1String(" - ");
    }
    title += QLatin1String("Vellumix ") + FVersion;
    setWindowTitle(title);
    SetStatusText(3, FShare.Modified() ? QStringLiteral("Geändert") : QString());
}

// ---- the text under the caret, dropped files ----

void TMainForm::OpenSelectionMenuClick() {
    const QString text =
        SynEdit->SelLength() > 0
            ? SynEdit->SelText()
            : TextUnderCaret(SynEdit->Document().Lines(SynEdit->CaretLine()), SynEdit->CaretCol());
    if (text.isEmpty()) {
        Prompts().MessageDlg(QStringLiteral("keine Markierung"), mtWarning, mbOK);
        return;
    }
    const TOpenTarget target = DecideOpenSelection(
        text, [this](const QString& Name) { return FViewManager->HasHighlighterFor(Name); },
        [](const QString& Name) { return QFileInfo(Name).isFile(); }, FShare.FileName());
    if (target.Kind == TOpenTarget::NewInstance)
        OpenNewInstance(target.FileName);
    else
        OpenWithDesktop(target.Url);
}

void TMainForm::SynEditMouseUp(TSynEdit*, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint) {
    // The editor put the caret where the button went down, so the text under the mouse opens.
    const Qt::KeyboardModifiers held =
        Modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (Button == Qt::LeftButton && held == Qt::ControlModifier)
        MenuItem(QStringLiteral("OpenSelectionMenu"))->trigger();
}

void TMainForm::SynEditDropFiles(TSynEdit*, QPoint, const QStringList& Files) {
    // The save question comes first, also when none of the files will open.
    if (!FIO->CloseQuery()) return;
    const TDropPlan plan = PlanDroppedFiles(
        Files, [this](const QString& Name) { return FViewManager->HasHighlighterFor(Name); });
    if (!plan.OpenHere.isEmpty()) RunGuarded([&] { FIO->OpenFile(plan.OpenHere); });
    for (const QString& file : plan.NewInstances)
        OpenNewInstance(file);
}

void TMainForm::SynEditPopupMenuPrepare() {
    const TSpellChecker::TPopupWord word =
        FSpellChecker ? FSpellChecker->PrepareWord(SynEdit->CaretPosition()) : TSpellChecker::TPopupWord();
    for (int i = 0; i < 8; ++i) {
        QAction* entry = MenuItem(QStringLiteral("SpellSuggest%1Menu").arg(i + 1));
        const bool none = i == 0 && word.Suggestions.isEmpty();
        entry->setVisible(word.Wrong && (i < word.Suggestions.size() || none));
        entry->setEnabled(!none);
        entry->setData(word.Suggestions.value(i));
        // A suggestion is chosen by its mnemonic digit.
        entry->setText(
            !word.Wrong ? QString()
            : none      ? QStringLiteral("(keine Vorschläge)")
                        : QStringLiteral("&%1 %2").arg(i + 1).arg(
                              QString(word.Suggestions.value(i)).replace(QLatin1Char('&'), QLatin1String("&&"))));
    }
    for (const char* name : {"SpellAddMenu", "SpellIgnoreMenu", "N11"})
        MenuItem(QString::fromLatin1(name))->setVisible(word.Wrong);
}

void TMainForm::ViewManagerHighlighterChange(TViewManager*) {
    if (FSpellChecker) FSpellChecker->SetHighlighter(FViewManager->Highlighter());
    // The editor object for scripts follows, so its syntax-conditional shortcuts switch with the syntax.
    if (TScriptEditor* editor = ScriptEditor()) editor->SyntaxChanged(FViewManager->SyntaxName());
}

void TMainForm::SynEditStatusChange(TSynEdit*, TSynStatusChanges Changes) {
    if (Changes & (scAll | scCaretX | scCaretY | scSelection)) {
        SetStatusText(0, QString::asprintf("%6d:%3d", SynEdit->CaretLine() + 1, SynEdit->CaretCol() + 1));
        SetStatusText(1, QString::asprintf("%d - %d", SynEdit->SelStart(), SynEdit->SelLength()));
    }
    if (Changes & (scAll | scInsertMode | scReadOnly))
        SetStatusText(2, SynEdit->InsertMode() ? QStringLiteral("Einfügen") : QStringLiteral("Überschreiben"));
    if (Changes & (scAll | scModified)) {
        CheckEditMenuStatus();
        FShare.SetModified(SynEdit->Document().Modified());
    }
}

void TMainForm::CheckEditMenuStatus() {
    const bool canUndo = SynEdit->Document().CanUndo();
    const bool canRedo = SynEdit->Document().CanRedo();
    const bool canPaste = SynEdit->CanPaste();
    for (const char* name : {"UndoMenu", "PopupUndoMenu"})
        if (QAction* a = MenuItem(QString::fromLatin1(name)))
            a->setEnabled(canUndo);
    for (const char* name : {"RedoMenu", "PopupRedoMenu"})
        if (QAction* a = MenuItem(QString::fromLatin1(name)))
            a->setEnabled(canRedo);
    for (const char* name : {"PasteMenu", "PopupPasteMenu"})
        if (QAction* a = MenuItem(QString::fromLatin1(name)))
            a->setEnabled(canPaste);
}

void TMainForm::ApplicationActivate() {
    // While a file is read, its state on disk is not the window's yet.
    if (FReadProgress && FReadProgress->Reading()) return;
    CheckEditMenuStatus();
    // The editor object for scripts disarms its hot key (once it exists); the document manager checks
    // the file on disk.
    if (FScriptManager)
        FScriptManager->ScriptEditor()->ApplicationActivated();
    // Not while a script runs (its stop window is up): the file is looked at on the next activation.
    if (FIO && !(FScriptManager && FScriptManager->Calls().Running()))
        RunGuarded([this] { FIO->CheckExternalChange(); });
}

void TMainForm::IOUpdate(TIO*) {
    using namespace TextCodec;
    const quint8 charset = FIO->Charset();
    const quint8 lineBreak = FIO->LineBreak();
    MenuItem(charset == csUtf8      ? QStringLiteral("CharsetUtf8Menu")
             : charset == csUtf8Bom ? QStringLiteral("CharsetUtf8BomMenu")
                                    : QStringLiteral("CharsetCp1252Menu"))
        ->setChecked(true);
    MenuItem(lineBreak == lbUnix  ? QStringLiteral("LineBreakUnixMenu")
             : lineBreak == lbMac ? QStringLiteral("LineBreakMacMenu")
                                  : QStringLiteral("LineBreakDosMenu"))
        ->setChecked(true);
    SynEdit->SetLineBreak(FIO->LineBreakText());
}

bool TMainForm::ScriptEditorSave(TScriptEditor*) {
    return FIO && FIO->Save();
}

TScriptEditor* TMainForm::ScriptEditor() const { return FScriptManager ? FScriptManager->ScriptEditor() : nullptr; }

TConsoleRunner* TMainForm::ConsoleRunner() const {
    return FScriptManager ? &FScriptManager->ScriptEditor()->ConsoleRunner() : nullptr;
}

void TMainForm::RunActiveCharScript(TSynEdit*, QChar Key, bool& Handled) {
    TScriptEditor* editor = ScriptEditor();
    if (!editor || !editor->IsActiveChar(Key))
        return;
    // A procedure that ran and failed still had the key: its error is shown, the character not typed.
    try {
        Handled = editor->RunActiveCharScript(Key);
    } catch (const std::exception& E) {
        Handled = true;
        ShowException(E);
    }
}

// ---- closing ----

bool TMainForm::FormCloseQuery() {
    bool canClose = true;
    // The document manager may offer to save first; an error (saving failed) keeps the window open.
    try {
        canClose = FIO->CloseQuery();
    } catch (const std::exception& E) {
        canClose = false;
        ShowException(E);
    }
    if (canClose && OutputEdit->isVisibleTo(OutputPanel)) {
        const int answer = Prompts().MessageDlg(
            QStringLiteral("Konsolenanwendung läuft noch und wird abgebrochen beim Beenden."), mtConfirmation,
            mbOK | mbCancel);
        if (answer == mrOk) {
            if (KillConsoleApp)
                KillConsoleApp();
        } else {
            canClose = false;
        }
    }
    return canClose;
}

void TMainForm::closeEvent(QCloseEvent* E) {
    if (FormCloseQuery()) {
        E->accept();
        // The user was asked: what is unsaved now was given up ("Nein"), so nothing is kept.
        FRecovery->CleanExit();
        FBrowserPreview.reset(); // its copies go with the window
    } else {
        E->ignore();
    }
}

void TMainForm::CloseMenuClick() { close(); }

// ---- edit command routing ----

void TMainForm::UndoMenuClick() {
    if (SynEdit->hasFocus()) {
        SynEdit->undo();
        CheckEditMenuStatus();
    } else if (OutputEdit->hasFocus()) {
        OutputEdit->undo();
    }
}

void TMainForm::RedoMenuClick() {
    SynEdit->redo();
    CheckEditMenuStatus();
}

void TMainForm::CopyMenuClick() {
    if (SynEdit->hasFocus()) {
        SynEdit->copy();
        CheckEditMenuStatus();
    } else if (OutputMemo->hasFocus()) {
        OutputMemo->copy();
    } else if (OutputEdit->hasFocus()) {
        OutputEdit->copy();
    }
}

void TMainForm::CutMenuClick() {
    if (SynEdit->hasFocus()) {
        SynEdit->cut();
        CheckEditMenuStatus();
    } else if (OutputEdit->hasFocus()) {
        OutputEdit->cut();
    }
}

void TMainForm::PasteMenuClick() {
    if (SynEdit->hasFocus())
        SynEdit->paste();
    else if (OutputEdit->hasFocus())
        OutputEdit->paste();
}

void TMainForm::SelectAllMenuClick() {
    if (SynEdit->hasFocus())
        SynEdit->selectAll();
    else if (OutputEdit->hasFocus())
        OutputEdit->selectAll();
    else if (OutputMemo->hasFocus())
        OutputMemo->selectAll();
}

// ---- other File menu commands ----

void TMainForm::NewInstanceMenuClick() { FIO->OpenInNewInstance(QString()); }

void TMainForm::AboutMenuClick() {
    const QString about = ProgramFolder() + QLatin1String("/Vellumix.txt");
    if (QFileInfo(about).isFile()) {
        FIO->OpenInNewInstance(about);
        return;
    }
    Prompts().MessageDlg(QStringLiteral("Vellumix %1\r\n\r\nEin Editor für Programmierer und Web-Autoren.").arg(FVersion),
                         mtInformation, mbOK, mbNone, QStringLiteral("Vellumix ") + FVersion);
}

void TMainForm::ShowHighlighterMenuClick() { FIO->OpenInNewInstance(QStringLiteral("*highlighter*")); }

void TMainForm::BackupMenuClick() {
    const QString fileName = FShare.FileName();
    if (fileName.isEmpty()) {
        Prompts().MessageDlg(QStringLiteral("Backup kann nur von bereits gespeicherten Dateien angelegt werden."),
                             mtError, mbOK);
        return;
    }
    const int number = CreateNumberedBackup(fileName);
    SetStatusText(4, BackupStatusText(fileName, number));
}

void TMainForm::SettingsMenuClick() {
    // The user edits the script in a window of its own.
    FIO->OpenInNewInstance(FScriptManager->UserScriptFile());
}

// ---- output panel ----

void TMainForm::setOutputPanelVisible(bool Visible) {
    if (Visible) {
        OutputPanel->setVisible(true);
        const int total = OutputSplitter->height();
        const int height = qMax(FOutputHeight, outputMinHeight);
        OutputSplitter->setSizes({qMax(0, total - height - OutputSplitter->handleWidth()), height});
    } else {
        const int height = OutputSplitter->sizes().value(1);
        if (OutputPanel->isVisible() && height >= outputMinHeight)
            FOutputHeight = height;
        OutputPanel->setVisible(false);
    }
}

void TMainForm::OutputMenuClick() {
    QAction* menu = MenuItem(QStringLiteral("OutputMenu"));
    menu->setChecked(!menu->isChecked());
    const bool shown = menu->isChecked();
    if (shown && FOutputHeight < outputMinHeight)
        FOutputHeight = outputMinHeight;
    setOutputPanelVisible(shown);
    if (shown) {
        if (OutputEdit->isVisibleTo(OutputPanel))
            OutputEdit->setFocus();
    } else {
        SynEdit->setFocus();
    }
}

void TMainForm::HideOutputMenuClick() {
    if (MenuItem(QStringLiteral("OutputMenu"))->isChecked())
        OutputMenuClick();
}

void TMainForm::OutputSplitterMoved() {
    if (!OutputPanel->isVisible())
        return;
    // A collapsed panel keeps its old geometry; the splitter's sizes tell the truth.
    const int height = OutputSplitter->sizes().value(1);
    if (height < outputMinHeight) {
        FOutputHeight = outputMinHeight;
        OutputPanel->setVisible(false);
        MenuItem(QStringLiteral("OutputMenu"))->setChecked(false);
    } else {
        FOutputHeight = height;
    }
}

void TMainForm::KillOutputMenuClick() {
    // A search in files is stopped the same way.
    if (FSearchManager) FSearchManager->StopFiles();
    if (KillConsoleApp)
        KillConsoleApp();
}

void TMainForm::ClearOutputMenuClick() { OutputMemo->clear(); }
void TMainForm::OutputCopyMenuClick() { OutputMemo->copy(); }
void TMainForm::OutputSelectAllMenuClick() { OutputMemo->selectAll(); }

void TMainForm::ScriptEditorOutputUpdate(void*, const QString& Text, bool Running) {
    const bool inputShown = OutputEdit->isVisibleTo(OutputPanel);
    // A run begins: F8 starts at its output, its messages are looked for in the folder it runs in.
    if (Running && !inputShown) {
        updateMessageContext();
        OutputMemo->MarkRunStart();
    }
    // CR LF and a lone CR become one line break each in the view.
    showOutput(Text);
    if (Running && !inputShown) {
        OutputEdit->setVisible(true);
        OutputEdit->setFocus();
    } else if (inputShown && !Running) {
        OutputEdit->setVisible(false);
        SynEdit->setFocus();
    }
}

void TMainForm::showOutput(const QString& Text) {
    if (!FOutputMenu->isChecked()) OutputMenuClick();
    OutputMemo->AppendText(Text);
}

void TMainForm::AppendOutput(const QString& Text, const QString& MessageFolder) {
    if (!MessageFolder.isEmpty()) {
        FMessageFolders.removeAll(MessageFolder);
        FMessageFolders.prepend(MessageFolder);
        // A few are enough to find what the panel still shows.
        while (FMessageFolders.size() > 8)
            FMessageFolders.removeLast();
    }
    updateMessageContext();
    showOutput(Text);
}

void TMainForm::updateMessageContext() {
    TOutputMessageContext context;
    context.Folders = FMessageFolders;
    context.Folders << QDir::currentPath();
    const QString document = FShare.FileName();
    if (!document.isEmpty()) context.Folders << QFileInfo(document).absolutePath();
    context.Folders.removeDuplicates();
    context.DefaultFile = document;
    OutputMemo->SetMessageContext(context);
}

void TMainForm::applyOutputScrollback() {
    if (TScriptEditor* editor = ScriptEditor())
        OutputMemo->SetScrollbackLimit(editor->OutputScrollbackLines(), editor->OutputScrollbackBytes());
}

void TMainForm::NextMessageMenuClick() {
    if (!OutputMemo->NextMessage()) SetStatusText(4, QStringLiteral("keine weitere Meldung"));
}

void TMainForm::PrevMessageMenuClick() {
    if (!OutputMemo->PreviousMessage()) SetStatusText(4, QStringLiteral("keine vorherige Meldung"));
}

void TMainForm::OutputMessageActivated(const QString& File, int Line, int Column) {
    if (!FOutputMenu->isChecked()) OutputMenuClick();
    SetStatusText(4, QString());
    // The same file under another name (a link, "..") is the same file.
    auto sameFile = [](const QString& A, const QString& B) {
        const QString a = QFileInfo(A).canonicalFilePath();
        return a.isEmpty() ? AbsoluteFileName(A) == AbsoluteFileName(B)
                           : a == QFileInfo(B).canonicalFilePath();
    };
    if (!FShare.FileName().isEmpty() && sameFile(FShare.FileName(), File))
        GotoPosition(Line, Column);
    else
        OpenNewInstance(FilePositionArgument({File, Line, Column}));
}

void TMainForm::GotoPosition(int Line, int Column) {
    const TTextDocument& document = SynEdit->Document();
    const int line = qBound(0, Line - 1, document.LinesCount() - 1);
    const int column = qBound(0, Column - 1, document.LineLength(line));
    SynEdit->SetSelStart(document.LineOffset(line) + column);
    SynEdit->setFocus();
}

void TMainForm::CheckPageMenuClick() {
    const QString fileName = FShare.FileName();
    const std::vector<TPageMessage> messages = CheckPage(
        FViewManager->SyntaxName(), FViewManager->Highlighter(), fileName, SynEdit->Document().Utf8View());
    const QString name = fileName.isEmpty() ? QStringLiteral("unbenannt") : DisplayFileName(fileName);
    QString text;
    int errors = 0;
    for (const TPageMessage& m : messages) {
        text += PageMessageLine(name, m) + QLatin1Char('\n');
        errors += m.Error ? 1 : 0;
    }
    text += QStringLiteral("Seite prüfen: %1 Fehler, %2 Warnungen\n")
                .arg(errors)
                .arg(int(messages.size()) - errors);
    AppendOutput(text);
}

void TMainForm::BrowserMenuClick() {
    if (FBrowserPreview) FBrowserPreview->Show();
}

void TMainForm::OutputEditReturn() {
    const QString line = OutputEdit->text();
    if (SendConsoleInput)
        SendConsoleInput(line + QLatin1String("\r\n"));
    FInputHistory << line;
    FHistoryIndex = int(FInputHistory.size());
    OutputEdit->clear();
}

bool TMainForm::OutputEditKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
    if ((Modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (Key == Qt::Key_Up) {
        if (FHistoryIndex > 0) {
            --FHistoryIndex;
            OutputEdit->setText(FInputHistory[FHistoryIndex]);
            OutputEdit->end(false);
        }
        return true;
    }
    if (Key == Qt::Key_Down) {
        if (FHistoryIndex < FInputHistory.size() - 1) {
            ++FHistoryIndex;
            OutputEdit->setText(FInputHistory[FHistoryIndex]);
            OutputEdit->end(false);
        }
        return true;
    }
    return false;
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == OutputEdit && E->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(E);
        if (OutputEditKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QMainWindow::eventFilter(Watched, E);
}
