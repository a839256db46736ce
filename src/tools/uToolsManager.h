#pragma once
// The Tools menu: eight built-in tools, each opened by its entry, fed from the document and writing
// its result into it at the view's selection as one undo step.
//
// The HTML helpers (colour, character map, image map, meta tag, HTML skeleton) live in their own
// library; the main window plugs them in through the tool slots below. An entry whose slot is empty
// does nothing.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QWidget;
class TTextView;
class TProcElement;
class TProcListDialog;
class TShare;

// A dialog that edits a text: Owner is the parent of its window, Text holds the start text and
// receives the result. Shows the dialog modally; true when it was closed with OK.
using TTextTool = std::function<bool(QWidget* Owner, QString& Text)>;

// Creates the character map window (owned by Owner). InsertText is called with every character the
// user picks; Closed when the window closes by its own close box.
using TCharMapFactory =
    std::function<QWidget*(QWidget* Owner, std::function<void(const QString& Text)> InsertText,
                           std::function<void(void* Sender)> Closed)>;

class TToolsManager {
public:
    // Appends the eight entries to ToolsMenu (an entry with a submenu). View and Owner are not owned;
    // Share is the document state whose file name gives the directory listing its start folder.
    TToolsManager(TTextView& View, QAction* ToolsMenu, QWidget* Owner);
    TToolsManager(TTextView& View, QAction* ToolsMenu, QWidget* Owner, TShare& Share);
    ~TToolsManager();
    TToolsManager(const TToolsManager&) = delete;
    TToolsManager& operator=(const TToolsManager&) = delete;

    // ---- slots for the tools of other libraries ----
    TTextTool ColorTool;     // start text: the selection; result: ColorText
    TTextTool ImageMapTool;  // start text: the selection; result: MapHtml
    TTextTool MetaTagTool;   // start text: empty; result: MetaTag
    TTextTool HtmlFrameTool; // start text: empty; result: HtmlText
    TCharMapFactory CharMapFactory;

    // ---- operations handed to the tools ----
    // Replaces the selection (or inserts at the caret) as one undo step; caret after the text.
    void InsertText(const QString& Text);
    void CharMapClosed(void* Sender);
    void GotoProc(TProcElement* Element, TProcListDialog* Dialog);

    // ---- menu handlers ----
    void DirListClick();
    void ColorClick();
    void RulerClick();
    void CharMapClick();
    void ImageMapClick();
    void MetaTagClick();
    void HtmlFrameClick();
    void ProcListClick();

    QAction* CharMapItem() const { return FCharMapItem; }
    QWidget* CharMap() const { return FCharMap; }

private:
    TTextView& FView;
    QWidget* FOwner;
    TShare& FShare;
    QPointer<QWidget> FCharMap;
    QAction* FCharMapItem = nullptr;
    QList<QMetaObject::Connection> FConnections;
};
