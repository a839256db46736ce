#pragma once
// Special folders of the user by their classic folder ids: 26 the per-user application data (here the
// XDG config home, ~/.config), 5 the documents folder.

#include <QString>

constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_APPDATA = 26;

class TSysFolderLocation {
public:
    explicit TSysFolderLocation(int FolderId) : FolderId(FolderId) {}
    int FolderId;

    // The folder's full path, blanks and control characters trimmed. Raises Exception with
    // "Argument ungültig" for an id it does not know, "Ordner existiert nicht" when the folder does not
    // exist, "Ordner kann nicht ermittelt werden" when the system names none.
    QString GetPath() const;
};
