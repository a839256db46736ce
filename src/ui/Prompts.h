#pragma once
// The one way the program asks the user anything: message boxes, questions, input lines and file or
// folder dialogs. The program installs the Qt implementation; tests install TScriptedPrompts, which
// records every question and answers from a list the test prepared, so no test blocks on a window.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned { mbNone = 0, mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAll = 16 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;

// Results as the modal dialogs report them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7, mrAll = 12 };

// The German captions and button texts of the message boxes.
QString MsgDlgCaption(TMsgDlgType Type);
QString MsgDlgButtonText(TMsgDlgBtn Button);

struct TFileDialogOptions {
    QString Title;
    // Filter in the "Description|Pattern|Description|Pattern" form; patterns separated by ";".
    QString Filter = QStringLiteral("Alle Dateien (*.*)|*.*");
    QString InitialDir;
    QString FileName;              // proposed name (save) or pre-selected file (open)
    bool OverwritePrompt = true;   // save: ask before replacing an existing file
    bool PicturePreview = false;   // open: show a preview and the size of the selected picture
};

// "Description|Pattern|…" filter of the picture formats the program reads: all of them first, then
// one entry per format.
QString PictureFileFilter();

class TPrompts {
public:
    virtual ~TPrompts() = default;

    // A message box of the given kind. Caption empty: the kind's German caption ("Warnung", …).
    // Default: the button that Enter presses (mbNone: the first). Returns a TModalResult.
    virtual int MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                           TMsgDlgBtn Default = mbNone, const QString& Caption = QString()) = 0;

    // One-line input; Value holds the proposal and receives the answer. False when cancelled.
    virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;

    // File dialogs; FileName receives the chosen path. False when cancelled.
    virtual bool OpenFileName(const TFileDialogOptions& Options, QString& FileName) = 0;
    virtual bool SaveFileName(const TFileDialogOptions& Options, QString& FileName) = 0;

    // Folder chooser; Folder holds the start folder and receives the chosen one.
    virtual bool SelectDirectory(const QString& Caption, QString& Folder) = 0;

    // Information box with an OK button.
    void ShowMessage(const QString& Msg) { MessageDlg(Msg, mtInformation, mbOK); }
};

// The installed implementation (the Qt one unless a test installed another).
TPrompts& Prompts();
// Installs an implementation; nullptr restores the Qt one. The caller keeps ownership.
void SetPrompts(TPrompts* P);

// Parent window for the Qt dialogs (the main window); may be null.
void SetPromptsParent(QWidget* Parent);

class TQtPrompts : public TPrompts {
public:
    int MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn Default,
                   const QString& Caption) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool OpenFileName(const TFileDialogOptions& Options, QString& FileName) override;
    bool SaveFileName(const TFileDialogOptions& Options, QString& FileName) override;
    bool SelectDirectory(const QString& Caption, QString& Folder) override;
};

// Converts "Description|Pattern|…" into Qt's "Description (pattern pattern);;…" form.
QString QtFileFilter(const QString& DelphiFilter);

// Records every question; answers from a queue the test filled. An unanswered question gets the
// cancel-like answer (Cancel, else No, else OK; dialogs cancelled) and counts in Unanswered.
class TScriptedPrompts : public TPrompts {
public:
    struct TRecord {
        QString Kind;     // "message", "input", "open", "save", "folder"
        QString Caption;  // box caption or dialog title
        QString Text;     // message text or prompt
        TMsgDlgType Type = mtCustom;
        TMsgDlgButtons Buttons = 0;
        TMsgDlgBtn Default = mbNone;
        QString Filter;              // file dialogs
        bool PicturePreview = false; // open dialogs
    };
    struct TAnswer {
        int Result = mrNone;  // message boxes
        bool Accept = false;  // input and file dialogs
        QString Value;
    };

    // Queue answers in the order the questions will come.
    TScriptedPrompts& Answer(int ModalResult);
    TScriptedPrompts& AnswerText(bool Accept, const QString& Value = QString());

    QList<TRecord> Asked;
    int Unanswered = 0;
    std::deque<TAnswer> Answers;

    int MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn Default,
                   const QString& Caption) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool OpenFileName(const TFileDialogOptions& Options, QString& FileName) override;
    bool SaveFileName(const TFileDialogOptions& Options, QString& FileName) override;
    bool SelectDirectory(const QString& Caption, QString& Folder) override;

    // Texts of all message boxes asked so far, in order.
    QStringList Messages() const;

private:
    bool takeText(const QString& Kind, const QString& Caption, const QString& Text, QString& Value,
                  const TFileDialogOptions* Options = nullptr);
};

// Installs scripted prompts for the lifetime of the guard (tests); the ones installed before come back.
class TScopedPrompts {
public:
    explicit TScopedPrompts(TPrompts& P) : FPrevious(&Prompts()) { SetPrompts(&P); }
    ~TScopedPrompts() { SetPrompts(FPrevious); }
    TScopedPrompts(const TScopedPrompts&) = delete;
    TScopedPrompts& operator=(const TScopedPrompts&) = delete;

private:
    TPrompts* FPrevious;
};
