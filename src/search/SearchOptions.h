#pragma once
// The search settings that travel between the search manager and its dialog, and what the manager
// needs of that dialog (so a stand-in can replace the modal window).

#include <QString>

// The operation of the dialog; the ordinals are the dialog's page indexes.
enum TSearchMode { smSearch = 0, smReplace = 1, smFilesSearch = 2, smFilesReplace = 3 };

struct TSearchOptions {
    // Plain: no escape sequences. A regular expression: the pattern, and the replacement template
    // (see ReplaceTemplate.h), as typed.
    QString SearchText;
    QString ReplaceText;
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool RegularExpression = false;
    bool Confirm = false;
    bool SelectionOnly = false;
    bool Backward = false;
    bool FromCursor = true;
    bool Subdirectories = false;
    QString Directory; // ends in a path delimiter when read from the dialog
    // In-files modes: name patterns such as "*.html;*.css" (see TFileMasks); empty: every file.
    QString FileMasks;
    bool Backup = true;
    TSearchMode Mode = smSearch;

    bool operator==(const TSearchOptions&) const = default;
};

class TSearchDialogIntf {
public:
    virtual ~TSearchDialogIntf() = default;
    virtual void SetOptions(const TSearchOptions& Value) = 0;
    virtual TSearchOptions Options() const = 0;
    // Shows the dialog modally: mrOk, mrAll or mrCancel (closing the window counts as Cancel).
    virtual int ShowModal() = 0;
};
