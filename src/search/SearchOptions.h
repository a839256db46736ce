#pragma once
// The search settings that travel between the search manager and its dialog, and what the manager
// needs of that dialog (so a stand-in can replace the modal window).

#include <QString>

// The operation of the dialog; the ordinals are the dialog's page indexes.
enum TSearchMode { smSearch = 0, smReplace = 1, smFilesSearch = 2, smFilesReplace = 3 };

struct TSearchOptions {
    QString SearchText;  // plain, no escape sequences
    QString ReplaceText; // plain
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool Confirm = false;
    bool SelectionOnly = false;
    bool Backward = false;
    bool FromCursor = true;
    bool Subdirectories = false;
    QString Directory; // ends in a path delimiter when read from the dialog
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
