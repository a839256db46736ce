/*
 * Shows the X11-only information box at most once per feature per run, by recording each announced
 * feature in a set that lives for the whole program; refusal only happens on a native Wayland
 * session.
 */
#include "ui/SessionNotes.h"

#include "platform/WindowSystem.h"
#include "ui/Prompts.h"

#include <QSet>

namespace {
// The set is a function-local static, so it is built on first use and is empty until a feature is
// noted.
QSet<TX11Feature>& notedFeatures() {
    static QSet<TX11Feature> noted;
    return noted;
}
} // namespace

QString X11SessionNote() {
    return QStringLiteral("Diese Funktion braucht eine X11-Sitzung.");
}

void NoteX11Only(TX11Feature Feature) {
    if (notedFeatures().contains(Feature)) return;
    notedFeatures().insert(Feature);
    Prompts().MessageDlg(X11SessionNote(), mtInformation, mbOK);
}

bool RefuseWithoutX11(TX11Feature Feature) {
    if (!NativeWaylandSession()) return false;
    NoteX11Only(Feature);
    return true;
}
