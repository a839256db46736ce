#pragma once
// The pictures of the printing dialogs, drawn here rather than shipped as image files: tool bar
// icons, the zoom cursors of the preview and the page setup illustration.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

enum class TPrintIcon {
    PageNum,
    Pages,
    Time,
    Date,
    Title,
    Font,
    Bold,
    Italic,
    Underline,
    First,
    Prev,
    Next,
    Last,
    Zoom,
    Print,
    Close
};

QIcon PrintIcon(TPrintIcon Icon);

// A magnifier with a plus (zoom in) or a minus (zoom out); the hot spot is the glass's centre.
QCursor ZoomCursor(bool Plus);

// Two facing pages with their margins and gutter, and below them the parts of a header: 223 x 292.
QPixmap PageSetupPicture();
