#include "shell/frmMain.h"

#include "console/ConsoleRunner.h"
#include "html/dlgColorEx.h"
#include "html/dlgHtmlFrame.h"
#include "html/dlgImageMap.h"
#include "html/dlgMetaTag.h"
#include "html/frmCharMap.h"
#include "io/Backup.h"
#include "platform/Instance.h"
#include "platform/NativeFileName.h"
#include "printing/EditorStyles.h"
#include "printing/uPrintManager.h"
#include "scripting/uScriptEditor.h"
#include "scripting/uScriptManager.h"
#include "search/uSearchManager.h"
#include "shell/ReadProgress.h"
#include "tools/uToolsManager.h"
#include "ui/Exceptions.h"
#include "ui/MenuItems.h"
#include "ui/OutputMemo.h"
#include "ui/Prompts.h"
#include "view/OpenSelection.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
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

    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(75);
        if (i < 4)
            panel->setFixedWidth(75);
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
    // The view manager chooses the highlighter by the file name (after the title has followed it);
    // the editor object for scripts follows its syntax from the start.
    FViewManager =
        std::make_unique<TViewManager>(SynEdit, this, MenuItem(QStringLiteral("ViewMenu")), FShare);
    connect(FViewManager.get(), &TViewManager::OnHighlighterChange, this,
            &TMainForm::ViewManagerHighlighterChange);
    ViewManagerHighlighterChange(FViewManager.get());
    connect(FViewManager.get(), &TViewManager::OnPlainLine, this,
            [this] { SetStatusText(4, QStringLiteral("Zeilen über 1 MB ohne Hervorhebung")); });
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
    assignMnemonics(MenuEntries(toolsMenu));
    // The search manager.
    FSearchManager = std::make_unique<TSearchManager>(*SynEdit, this);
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
    // running is stopped with the script host; its last output still reaches the panel.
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
    SynEdit->setGeometry(0, 0, 613, 351);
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

QAction* TMainForm::addEntry(QMenu* Menu, const char* Name, const QString& Caption, const QString& ShortCut,
                             std::function<void()> Handler) {
    auto* action = new QAction(Caption, Menu);
    action->setObjectName(QString::fromLatin1(Name));
    if (!ShortCut.isEmpty())
        action->setShortcut(ShortCutToKeySequence(TextToShortCut(ShortCut)));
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
        QAction* a = addEntry(Menu, Name, Caption, QString(), nullptr);
        a->setCheckable(true);
        a->setChecked(Tag == 0);
        SetMenuTag(a, Tag);
        Group->addAction(a);
        return a;
    };

    // Datei
    QMenu* file = topMenu("FileMenu", QStringLiteral("Datei"));
    addEntry(file, "NewMenu", QStringLiteral("Neu"), QStringLiteral("Strg+N"), nullptr);
    addEntry(file, "NewInstanceMenu", QStringLiteral("Neue Instanz..."), QStringLiteral("Strg+Alt+N"),
             [this] { NewInstanceMenuClick(); });
    addEntry(file, "OpenMenu", QStringLiteral("Öffnen..."), QStringLiteral("Strg+O"), nullptr);
    addEntry(file, "ReloadMenu", QStringLiteral("Neu laden"), QStringLiteral("F5"), nullptr);
    addEntry(file, "SaveMenu", QStringLiteral("Speichern"), QStringLiteral("Strg+S"), nullptr);
    addEntry(file, "SaveAsMenu", QStringLiteral("Speichern unter..."), QStringLiteral("Strg+Umsch+S"), nullptr);
    addEntry(file, "BackupMenu", QStringLiteral("Backup erstellen"), QStringLiteral("Strg+Umsch+B"),
             [this] { BackupMenuClick(); });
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
    addEntry(file, "PrintMenu", QStringLiteral("Durcken..."), QStringLiteral("Strg+P"), nullptr);
    addEntry(file, "PrintPreviewMenu", QStringLiteral("Druckvorschau..."), QString(), nullptr);
    addEntry(file, "PageSetupMenu", QStringLiteral("Seiteneinstellungen..."), QString(), nullptr);
    separator(file, "N2");
    addEntry(file, "AboutMenu", QStringLiteral("Info..."), QString(), [this] { AboutMenuClick(); });
    addEntry(file, "ShowHighlighterMenu", QStringLiteral("verfügbare Highlighter..."), QString(),
             [this] { ShowHighlighterMenuClick(); });
    addEntry(file, "SettingsMenu", QStringLiteral("Einstellungen..."), QString(), [this] { SettingsMenuClick(); });
    addEntry(file, "CloseMenu", QStringLiteral("Beenden"), QStringLiteral("Alt+F4"), [this] { CloseMenuClick(); });

    // Bearbeiten
    QMenu* edit = topMenu("EditMenu", QStringLiteral("Bearbeiten"));
    addEntry(edit, "UndoMenu", QStringLiteral("Rückgängig"), QStringLiteral("Strg+Z"), [this] { UndoMenuClick(); });
    addEntry(edit, "RedoMenu", QStringLiteral("Wiederherstellen"), QStringLiteral("Strg+Umsch+Z"),
             [this] { RedoMenuClick(); });
    separator(edit, "N3");
    addEntry(edit, "CopyMenu", QStringLiteral("Kopieren"), QStringLiteral("Strg+C"), [this] { CopyMenuClick(); });
    addEntry(edit, "PasteMenu", QStringLiteral("Einfügen"), QStringLiteral("Strg+V"), [this] { PasteMenuClick(); });
    addEntry(edit, "CutMenu", QStringLiteral("Ausschneiden"), QStringLiteral("Strg+X"), [this] { CutMenuClick(); });
    addEntry(edit, "SelectAllMenu", QStringLiteral("alles markieren"), QStringLiteral("Strg+A"),
             [this] { SelectAllMenuClick(); });
    separator(edit, "N4");
    addEntry(edit, "SearchMenu", QStringLiteral("Suchen..."), QStringLiteral("Strg+F"), nullptr);
    addEntry(edit, "ReplaceMenu", QStringLiteral("Ersetzen..."), QStringLiteral("Strg+R"), nullptr);
    addEntry(edit, "FilesSearchMenu", QStringLiteral("in Dateien suchen..."), QString(), nullptr)->setVisible(false);
    addEntry(edit, "FilesReplaceMenu", QStringLiteral("in Dateien ersetzen..."), QString(), nullptr)->setVisible(false);
    addEntry(edit, "SearchNextMenu", QStringLiteral("nächstes Vorkommen suchen"), QStringLiteral("F3"), nullptr);
    addEntry(edit, "SearchPrevMenu", QStringLiteral("vorheriges Vorkommen suchen"), QStringLiteral("Umsch+F3"),
             nullptr);
    // The Edit menu's state is refreshed whenever it opens, too.
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::CheckEditMenuStatus);

    // Ansicht
    QMenu* view = topMenu("ViewMenu", QStringLiteral("Ansicht"));
    addEntry(view, "IncFontMenu", QStringLiteral("Schrift größer"), QStringLiteral("Strg++"), nullptr);
    addEntry(view, "DecFontMenu", QStringLiteral("Schrift kleiner"), QStringLiteral("Strg+Umsch++"), nullptr);
    addEntry(view, "NormalFontMenu", QStringLiteral("Schrift normal"), QStringLiteral("Strg+Alt++"), nullptr);
    addEntry(view, "WordWrapMenu", QStringLiteral("Zeilenumburch"), QStringLiteral("Strg+W"), nullptr);
    addEntry(view, "ShowSpecialCharsMenu", QStringLiteral("Sonderzeichen"), QStringLiteral("F4"), nullptr);
    QAction* output = addEntry(view, "OutputMenu", QStringLiteral("Ausgabe"), QStringLiteral("F2"), nullptr);
    output->setCheckable(true);
    // The check mark is toggled by OutputMenuClick itself, not by Qt.
    connect(output, &QAction::triggered, this, [this, output] {
        output->setChecked(!output->isChecked());
        RunGuarded([this] { OutputMenuClick(); });
    });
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
    addEntry(SynEditPopupMenu, "OpenSelectionMenu", QStringLiteral("Auswahl öffnen"), QString(),
             [this] { OpenSelectionMenuClick(); });
    separator(SynEditPopupMenu, "N10");
    addEntry(SynEditPopupMenu, "PopupUndoMenu", QStringLiteral("Rückgängig"), QString(), [this] { UndoMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupRedoMenu", QStringLiteral("Wiederherstellen"), QString(),
             [this] { RedoMenuClick(); });
    separator(SynEditPopupMenu, "N8");
    addEntry(SynEditPopupMenu, "PopupCutMenu", QStringLiteral("Ausschneiden"), QString(), [this] { CutMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupCopyMenu", QStringLiteral("Kopieren"), QString(), [this] { CopyMenuClick(); });
    addEntry(SynEditPopupMenu, "PopupPasteMenu", QStringLiteral("Einfügen"), QString(), [this] { PasteMenuClick(); });
    separator(SynEditPopupMenu, "N9");
    addEntry(SynEditPopupMenu, "PopupSelectAllMenu", QStringLiteral("alles markieren"), QString(),
             [this] { SelectAllMenuClick(); });
    connect(SynEditPopupMenu, &QMenu::aboutToShow, this, &TMainForm::CheckEditMenuStatus);

    // Context menu of the output text.
    OutputPopupMenu = new QMenu(this);
    OutputPopupMenu->setObjectName(QStringLiteral("OutputPopupMenu"));
    addEntry(OutputPopupMenu, "KillOutputMenu", QStringLiteral("Anwendung abbrechen"), QString(),
             [this] { KillOutputMenuClick(); });
    separator(OutputPopupMenu, "N7");
    addEntry(OutputPopupMenu, "ClearOutputMenu", QStringLiteral("Ausgabe leeren"), QString(),
             [this] { ClearOutputMenuClick(); });
    addEntry(OutputPopupMenu, "HideOutputMenu", QStringLiteral("Ausgabe ausblenden"), QString(),
             [this] { HideOutputMenuClick(); });
    separator(OutputPopupMenu, "N6");
    addEntry(OutputPopupMenu, "OutputCopyMenu", QStringLiteral("kopieren"), QString(),
             [this] { OutputCopyMenuClick(); });
    addEntry(OutputPopupMenu, "OutputSelectAllMenu", QStringLiteral("alles markieren"), QString(),
             [this] { OutputSelectAllMenuClick(); });
    OutputMemo->PopupMenu = OutputPopupMenu;
}

void TMainForm::createOutputPanel() {
    OutputPanel = new QWidget(OutputSplitter);
    OutputPanel->setObjectName(QStringLiteral("OutputPanel"));
    auto* layout = new QVBoxLayout(OutputPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // 13 pixels at 96 dpi, in points for the QScintilla control (see the gutter font).
    QFont font = EditorFont(QStringLiteral("Lucida Console"), 10);
    font.setPointSizeF(13 * 0.75);
    OutputMemo = new TOutputMemo(OutputPanel);
    OutputMemo->setObjectName(QStringLiteral("OutputMemo"));
    OutputMemo->setFont(font);
    OutputMemo->setColor(QColor(0, 0, 128));
    OutputEdit = new QLineEdit(OutputPanel);
    OutputEdit->setObjectName(QStringLiteral("OutputEdit"));
    OutputEdit->setFont(font);
    OutputEdit->setFixedHeight(21);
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
    if (Panel >= 0 && Panel < FStatusPanels.size())
        FStatusPanels[Panel]->setText(Text);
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
    if (Arguments.isEmpty() || Arguments.first().isEmpty())
        return;
    const QString& argument = Arguments.first();
    if (argument == QLatin1String("*highlighter*")) {
        // The syntax list of the view manager, as an unnamed document. Its last line break would
        // show as one more, empty line in this editor.
        QString list = FViewManager->HighlighterList();
        if (list.endsWith(QLatin1String("\r\n"))) list.chop(2);
        SynEdit->Document().LoadText(list);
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

void TMainForm::ViewManagerHighlighterChange(TViewManager*) {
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
    if (FIO)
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
    if (FormCloseQuery())
        E->accept();
    else
        E->ignore();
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
    if (KillConsoleApp)
        KillConsoleApp();
}

void TMainForm::ClearOutputMenuClick() { OutputMemo->clear(); }
void TMainForm::OutputCopyMenuClick() { OutputMemo->copy(); }
void TMainForm::OutputSelectAllMenuClick() { OutputMemo->selectAll(); }

void TMainForm::ScriptEditorOutputUpdate(void*, const QString& Text, bool Running) {
    if (!MenuItem(QStringLiteral("OutputMenu"))->isChecked())
        OutputMenuClick();
    // The memo's own line breaks are LF; CR LF and lone CR from programs become one break each, also
    // when a read ends between the CR and the LF.
    QString text = Text;
    if (FOutputEndsInCR && text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (!text.isEmpty())
        FOutputEndsInCR = text.endsWith(QLatin1Char('\r'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    OutputMemo->AppendText(text);
    const bool inputShown = OutputEdit->isVisibleTo(OutputPanel);
    if (Running && !inputShown) {
        OutputEdit->setVisible(true);
        OutputEdit->setFocus();
    } else if (inputShown && !Running) {
        OutputEdit->setVisible(false);
        SynEdit->setFocus();
    }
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
