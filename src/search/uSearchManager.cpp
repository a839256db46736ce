#include "search/uSearchManager.h"

#include "document/TextDocument.h"
#include "document/TextView.h"
#include "search/dlgSearch.h"
#include "ui/Exceptions.h"
#include "ui/Prompts.h"

#include <algorithm>

void TSearchManager::TTracked::Inserted(qint64 Position, qint64 Length) {
    if (!Active) return;
    if (Position < Start) {
        Start += Length;
        End += Length;
    } else if (Position < End) {
        End += Length;
    }
}

void TSearchManager::TTracked::Deleted(qint64 Position, qint64 Length) {
    if (!Active) return;
    const auto map = [&](qint64 X) {
        return X <= Position ? X : (X >= Position + Length ? X - Length : Position);
    };
    Start = map(Start);
    End = map(End);
}

TSearchManager::TSearchManager(TTextView& View, QWidget* Owner) : FView(View), FOwner(Owner) {
    FModifiedConnection =
        QObject::connect(&View.Document(), &TTextDocument::Changed, [this](const TTextChange& Change) {
            if (FReplacing) return;
            if (Change.Inserted) {
                FRange.Inserted(Change.Position, Change.Length);
                FInserted.Inserted(Change.Position, Change.Length);
            } else {
                FRange.Deleted(Change.Position, Change.Length);
                FInserted.Deleted(Change.Position, Change.Length);
            }
        });
}

TSearchManager::~TSearchManager() {
    QObject::disconnect(FModifiedConnection);
}

// ---- menu handlers ----

void TSearchManager::Find(QObject*) {
    ShowDialog(smSearch);
}
void TSearchManager::Replace(QObject*) {
    ShowDialog(smReplace);
}
void TSearchManager::FindInFiles(QObject*) {
    ShowDialog(smFilesSearch);
}
void TSearchManager::ReplaceInFiles(QObject*) {
    ShowDialog(smFilesReplace);
}

void TSearchManager::FindNext(QObject*) {
    if (FOptions.Mode == smSearch)
        DoSearch(true, false);
    else if (FOptions.Mode == smReplace)
        DoReplace(true);
}

void TSearchManager::FindPrevious(QObject*) {
    // Replacing always goes in the remembered direction.
    if (FOptions.Mode == smSearch)
        DoSearch(true, true);
    else if (FOptions.Mode == smReplace)
        DoReplace(true);
}

// ---- operations ----

void TSearchManager::ShowDialog(TSearchMode Mode) {
    int result;
    {
        std::unique_ptr<TSearchDialogIntf> dialog =
            DialogFactory ? DialogFactory() : std::make_unique<TSearchDialog>(FOwner);
        TSearchOptions shown = FOptions;
        shown.Mode = Mode;
        if (FView.SelEndPosition() > FView.SelStartPosition()) shown.SearchText = FView.SelText();
        dialog->SetOptions(shown);
        result = dialog->ShowModal();
        if (result != mrOk && result != mrAll) return; // cancelled: the remembered options stay
        FOptions = dialog->Options();
    }
    FReplaceAll = result == mrAll;
    // A new operation: no range and no replacement of an earlier one carries over.
    FRange.Active = false;
    FInserted.Active = false;
    switch (FOptions.Mode) {
    case smSearch:
        DoSearch(false, false);
        break;
    case smReplace:
        DoReplace(false);
        break;
    case smFilesSearch:
        DoFindInFiles();
        break;
    case smFilesReplace:
        DoReplaceInFiles();
        break;
    }
}

void TSearchManager::DoFindInFiles() {
    throw Exception(QStringLiteral("nicht implementiert!"));
}
void TSearchManager::DoReplaceInFiles() {
    throw Exception(QStringLiteral("nicht implementiert!"));
}

const TTextMatcher& TSearchManager::matcher() {
    if (!FMatcher.Matches(FOptions.SearchText, FOptions.CaseSensitive, FOptions.WholeWords))
        FMatcher = TTextMatcher(FOptions.SearchText, FOptions.CaseSensitive, FOptions.WholeWords);
    return FMatcher;
}

QString TSearchManager::quoted() const {
    return QLatin1Char('"') + FOptions.SearchText + QLatin1Char('"');
}

void TSearchManager::warn(const QString& Message) const {
    // A replace-all run ends with its own message.
    if (FOptions.Mode == smReplace && FReplaceAll) return;
    Prompts().MessageDlg(Message, mtWarning, mbOK);
}

void TSearchManager::prepareStart(bool Again, bool Backward) {
    if (!FOptions.SelectionOnly) {
        FRange.Active = false;
        if (!Again && !FOptions.FromCursor) FView.SetCaretPosition(0);
        return;
    }
    if (Again && FRange.Active) return;
    // The selection becomes the range of the whole operation; the search starts at its near end.
    FRange = {true, FView.SelStartPosition(), FView.SelEndPosition()};
    FView.SetCaretPosition(Backward ? FRange.End : FRange.Start);
}

TSearchManager::THit TSearchManager::locate(qint64 SelStart, qint64 SelEnd, bool Backward) {
    const TTextMatcher& m = matcher();
    const qint64 length = FView.Document().ByteLength();
    THit hit;
    if (!Backward) {
        const qint64 from = FRange.Active ? std::max(SelEnd, FRange.Start) : SelEnd;
        const TTextMatcher::TSpan span{FView.Document().RangePointer(from, length - from), length - from,
                                       FView.Document().ByteAt(from - 1), -1};
        const TTextMatcher::TMatch found = m.FindFirst(span);
        if (!found.Found()) return hit;
        hit.Start = from + found.Start;
        hit.End = hit.Start + found.Length;
        hit.Kind = FRange.Active && hit.End > FRange.End ? hkOutsideRange : hkFound;
        return hit;
    }
    qint64 limit = FRange.Active ? std::min(SelStart, FRange.End) : SelStart;
    if (FOptions.Mode == smReplace && FInserted.Active && SelStart == SelEnd && SelStart == FInserted.End)
        limit = std::min(limit, FInserted.Start);
    const TTextMatcher::TSpan span{FView.Document().RangePointer(0, limit), limit, -1,
                                   FView.Document().ByteAt(limit)};
    const TTextMatcher::TMatch found = m.FindLast(span);
    if (!found.Found()) return hit;
    hit.Start = found.Start;
    hit.End = found.Start + found.Length;
    hit.Kind = FRange.Active && hit.Start < FRange.Start ? hkOutsideRange : hkFound;
    return hit;
}

bool TSearchManager::DoSearch(bool Again, bool Reverse) {
    const bool backward = FOptions.Backward != Reverse;
    prepareStart(Again, backward);
    const THit hit = locate(FView.SelStartPosition(), FView.SelEndPosition(), backward);
    switch (hit.Kind) {
    case hkFound:
        FView.SelectPositions(hit.Start, hit.End);
        return true;
    case hkOutsideRange:
        FView.SetCaretPosition(backward ? FRange.Start : FRange.End);
        warn(QStringLiteral("Text %1 nicht innerhalb des markierten Textes gefunden.").arg(quoted()));
        return false;
    case hkNone:
        break;
    }
    warn(QStringLiteral("Text %1 nicht gefunden.").arg(quoted()));
    return false;
}

void TSearchManager::replaceRange(qint64 Start, qint64 End, const QByteArray& Utf8) {
    // Even a single replacement skips the control's per-change reports, which cost the whole text.
    FReplacing = true;
    FView.Document().BeginBulkChange();
    try {
        FView.Document().ReplaceBytes(Start, End, Utf8);
    } catch (...) {
        FView.Document().EndBulkChange();
        FReplacing = false;
        throw;
    }
    FView.Document().EndBulkChange();
    FReplacing = false;
    // Other edits at the range's end count as outside it; a replaced occurrence stays inside.
    const qint64 delta = Utf8.size() - (End - Start);
    if (FRange.Active && Start < FRange.Start) FRange.Start += delta;
    if (FRange.Active && End <= FRange.End) FRange.End += delta;
    FInserted = {true, Start, Start + Utf8.size()};
}

bool TSearchManager::replaceSelection() {
    // As writing SelText: one undo step, the caret after the inserted text. A read-only text keeps
    // the occurrence selected.
    if (FView.Document().ReadOnly()) return false;
    const qint64 start = FView.SelStartPosition();
    const QByteArray utf8 = TTextDocument::NormalizeLineBreaks(FOptions.ReplaceText).toUtf8();
    replaceRange(start, FView.SelEndPosition(), utf8);
    FView.SetCaretPosition(start + utf8.size());
    return true;
}

void TSearchManager::DoReplace(bool Again) {
    if (FReplaceAll && !FOptions.Confirm) {
        FReplaceCount = 0;
        FView.BeginUpdate();
        replaceRest(Again);
        return;
    }
    for (;;) {
        if (!DoSearch(Again, false)) return;
        int answer = mrYes;
        if (FOptions.Confirm)
            answer = Prompts().MessageDlg(QStringLiteral("Dieses Vorkommen von %1 ersetzen?").arg(quoted()),
                                          mtConfirmation, mbYes | mbNo | mbCancel | mbAll);
        const bool replaced = (answer == mrYes || answer == mrAll) && replaceSelection();
        if (answer == mrAll) {
            // From here on without asking; the count starts with this replacement.
            FReplaceAll = true;
            FOptions.Confirm = false;
            FReplaceCount = replaced ? 1 : 0;
            FView.BeginUpdate();
            replaceRest(true);
            return;
        }
        if (answer != mrYes && answer != mrNo)
            FReplaceAll = false; // "Abbrechen" (or the box closed): the occurrence stays selected
        if (!FReplaceAll) return;
        ++FReplaceCount;
        Again = true;
    }
}

void TSearchManager::replaceRest(bool Again) {
    // The steps of the run, fused: find the next occurrence in place and replace it as its own undo
    // step. While repainting is held nobody sees the selection in between, so the caret is placed
    // once at the end, where the single steps would have left it.
    FView.Document().BeginBulkChange();
    try {
        const bool backward = FOptions.Backward;
        prepareStart(Again, backward);
        qint64 selStart = FView.SelStartPosition();
        qint64 selEnd = FView.SelEndPosition();
        const QByteArray replacement = TTextDocument::NormalizeLineBreaks(FOptions.ReplaceText).toUtf8();
        bool replaced = false;
        THit hit;
        for (;;) {
            hit = locate(selStart, selEnd, backward);
            // A read-only text takes no replacement; going on would find the same occurrence again.
            if (hit.Kind != hkFound || FView.Document().ReadOnly()) break;
            replaceRange(hit.Start, hit.End, replacement);
            selStart = selEnd = hit.Start + replacement.size();
            replaced = true;
            ++FReplaceCount;
        }
        if (hit.Kind == hkOutsideRange)
            FView.SetCaretPosition(backward ? FRange.Start : FRange.End);
        else if (replaced)
            FView.SetCaretPosition(selEnd);
    } catch (...) {
        FView.Document().EndBulkChange();
        FView.EndUpdate();
        throw;
    }
    FView.Document().EndBulkChange();
    FView.EndUpdate();
    Prompts().ShowMessage(
        QStringLiteral("%1 Vorkommen von %2 ersetzt.").arg(QString::number(FReplaceCount), quoted()));
}
