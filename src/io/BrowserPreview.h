#pragma once
// "Im Browser ansehen": the document in the desktop's browser. A saved document is shown as its
// file; a modified or unnamed one is written first to a copy of its own beside the file (so relative
// links and pictures work; an unnamed one in the temporary folder), in the document's encoding and
// line breaks. The document itself is never saved; the copies go when the preview object does.

#include <QStringList>
#include <QUrl>
#include <functional>

class TTextDocument;
class TFileState;

class TBrowserPreview {
public:
    TBrowserPreview(const TTextDocument& Document, const TFileState& File);
    ~TBrowserPreview();
    TBrowserPreview(const TBrowserPreview&) = delete;
    TBrowserPreview& operator=(const TBrowserPreview&) = delete;

    // Hands the document to the browser and returns the file it shows. Raises ESaveError when the copy
    // cannot be written and EFileError when the desktop cannot open it.
    QString Show();

    // How the file reaches the browser: the desktop's handler for it (xdg-open); tests record.
    std::function<bool(const QUrl& Url)> OpenUrl;
    // The copies written so far and still there.
    const QStringList& Copies() const { return FCopies; }

private:
    const TTextDocument& FDocument;
    const TFileState& FFile;
    QStringList FCopies;
};
