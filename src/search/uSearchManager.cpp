/*
 * Carries out what the search dialog asks for: searching and replacing in the open document
 * through a TTextView, and searching or replacing in the files of a folder through background work
 * whose text goes out through OnOutput. ShowDialog fills the dialog from the remembered FOptions
 * and the selection, keeps what comes back and starts the operation of its mode; FindNext and
 * FindPrevious repeat it. FRange, the selection a search is kept to, and FInserted, the span of
 * the last replacement, follow each document edit through the Changed connection, except edits
 * made while FReplacing is set, which replaceRange accounts for itself. Replacing in files counts
 * first, asks, changes the editor's document and then lets the workers change the files.
 */
#include "search/uSearchManager.h"

#include "document/FileState.h"
#include "document/TextDocument.h"
#include "document/TextView.h"
#include "io/Backup.h"
#include "io/TextCodec.h"
#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"
#include "search/FindInFiles.h"
#include "search/ReplaceInFiles.h"
#include "search/SearchEscape.h"
#include "search/dlgSearch.h"
#include "ui/Exceptions.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>

// Moves a tracked span for an insertion. Example with [10, 20): 3 bytes at 5 give [13, 23), at 10
// or 15 give [10, 23), at 20 or later leave it, so text typed at the end stays outside.
void TSearchManager::TTracked::Inserted(qint64 Position, qint64 Length) {
    if (!Active) return;
    if (Position < Start) {
        Start += Length;
        End += Length;
    } else if (Position < End) {
        End += Length;
    }
}

// Positions before the deleted bytes stay, those after move back by Length, those inside collapse
// to Position. Example with [10, 20): deleting 5 bytes at 8 gives [8, 15).
void TSearchManager::TTracked::Deleted(qint64 Position, qint64 Length) {
    if (!Active) return;
    const auto map = [&](qint64 X) {
        return X <= Position ? X : (X >= Position + Length ? X - Length : Position);
    };
    Start = map(Start);
    End = map(End);
}

TSearchManager::TSearchManager(TTextView& View, QWidget* Owner, const TFileState* File)
    : FView(View), FOwner(Owner), FFile(File) {
    FModifiedConnection =
        QObject::connect(&View.Document(), &TTextDocument::Changed, [this](const TTextChange& Change) {
            // replaceRange moves the spans itself while it works, so its own changes are skipped
            // here.
            if (FReplacing) return;
            // Any other edit ends the memory of an empty occurrence, so the next search may match
            // at the caret again.
            FEmptyAt = -1;
            if (Change.Inserted) {
                FRange.Inserted(Change.Position, Change.Length);
                FInserted.Inserted(Change.Position, Change.Length);
            } else {
                FRange.Deleted(Change.Position, Change.Length);
                FInserted.Deleted(Change.Position, Change.Length);
            }
        });
    // Text that the background work posts reaches listeners through the OnOutput signal.
    connect(&FWork, &TBackgroundWork::Output, this, &TSearchManager::OnOutput);
}

TSearchManager::~TSearchManager() {
    // The lambda uses this, so the connection must end before the object does.
    QObject::disconnect(FModifiedConnection);
    // startWork may have left the filter installed; qApp is checked because the application object
    // may already be gone.
    if (qApp) qApp->removeEventFilter(this);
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

// Repeats the remembered mode; in the two file modes it does nothing.
void TSearchManager::FindNext(QObject*) {
    if (FOptions.Mode == smSearch)
        DoSearch(true, false);
    else if (FOptions.Mode == smReplace)
        DoReplace(true);
}

// Reverse = true flips the remembered direction for this one search.
void TSearchManager::FindPrevious(QObject*) {
    // Replacing always goes in the remembered direction.
    if (FOptions.Mode == smSearch)
        DoSearch(true, true);
    else if (FOptions.Mode == smReplace)
        DoReplace(true);
}

// ---- operations ----

void TSearchManager::ShowDialog(TSearchMode Mode) {
    // The dialog lives only in the block below, so it is gone before the operation runs and shows
    // its messages. DialogFactory, when set, supplies the dialog instead of TSearchDialog.
    int result;
    {
        std::unique_ptr<TSearchDialogIntf> dialog =
            DialogFactory ? DialogFactory() : std::make_unique<TSearchDialog>(FOwner);
        TSearchOptions shown = FOptions;
        shown.Mode = Mode;
        // A non-empty selection becomes the search text.
        if (FView.SelEndPosition() > FView.SelStartPosition()) {
            // As a pattern, the selected text is quoted so that it finds itself.
            const QString selected = FView.SelText();
            shown.SearchText = shown.RegularExpression ? QuotePattern(selected) : selected;
        }
        // The searches in files start in the document's folder.
        if (shown.Directory.isEmpty()) {
            // E.g. "dir/a.txt" gives "dir/"; an unsaved document gives the absolute current folder
            // followed by "/".
            const QString name = FFile ? FFile->FileName() : QString();
            shown.Directory = name.isEmpty() ? AbsoluteFileName(QStringLiteral(".")) + QLatin1Char('/')
                                             : name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
        }
        dialog->SetOptions(shown);
        result = dialog->ShowModal();
        if (result != mrOk && result != mrAll) return; // cancelled: the remembered options stay
        // Only a confirmed dialog replaces the remembered options.
        FOptions = dialog->Options();
    }
    // Alle ersetzen makes DoReplace replace the rest in one run.
    FReplaceAll = result == mrAll;
    // A new operation: no range and no replacement of an earlier one carries over.
    FRange.Active = false;
    FInserted.Active = false;
    FEmptyAt = -1;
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

// Builds the pattern when none exists or its spec differs from the options; the template is
// dropped with it because it is built against the pattern. If the constructor throws, FPattern
// stays empty and the next call tries again.
const TSearchPattern& TSearchManager::pattern() {
    const TPatternSpec spec{FOptions.SearchText, FOptions.CaseSensitive, FOptions.WholeWords,
                            FOptions.RegularExpression};
    if (!FPattern || !(FPattern->Spec() == spec)) {
        FPattern.reset();
        FTemplate.reset();
        FPattern = std::make_unique<TSearchPattern>(spec); // a bad pattern raises its German error
    }
    return *FPattern;
}

// Calling pattern() first clears a template whose pattern changed; the template is then rebuilt
// when missing or when the replacement text differs from the one it was built from.
const TReplaceTemplate& TSearchManager::replacementTemplate() {
    const TSearchPattern& p = pattern();
    if (!FTemplate || FTemplateText != FOptions.ReplaceText) {
        FTemplate = std::make_unique<TReplaceTemplate>(FOptions.ReplaceText, p);
        FTemplateText = FOptions.ReplaceText;
    }
    return *FTemplate;
}

QString TSearchManager::quoted() const {
    return QLatin1Char('"') + FOptions.SearchText + QLatin1Char('"');
}

void TSearchManager::warn(const QString& Message) const {
    // A replace-all run ends with its own message.
    if (FOptions.Mode == smReplace && FReplaceAll) return;
    Prompts().MessageDlg(Message, mtWarning, mbOK);
}

// Without the selection option the range ends; a first run that does not start at the cursor puts
// the caret at 0, while repeats search on from the caret. With it, a first run, or a repeat after
// the range has ended, takes the selection as the range.
void TSearchManager::prepareStart(bool Again, bool Backward) {
    if (!FOptions.SelectionOnly) {
        FRange.Active = false;
        if (!Again && !FOptions.FromCursor) FView.SetCaretPosition(0);
        return;
    }
    if (Again && FRange.Active) return;
    // The selection becomes the range of the whole operation; the search starts at its near end.
    FRange = {true, FView.SelStartPosition(), FView.SelEndPosition()};
    // Forward starts at the range's start, backward at its end.
    FView.SetCaretPosition(Backward ? FRange.End : FRange.Start);
}

// Returns the bytes from a little before From to a little past To with the document position of
// their first byte. Example: From 100 and LookBehind 2 give base 100 − 4 × 3 = 88, which then
// moves back while the byte there is a UTF-8 continuation byte (10xxxxxx), so the view begins on a
// character. FPattern must already be built; each caller calls pattern() first.
TSearchManager::TTextPart TSearchManager::textAround(qint64 From, qint64 To) const {
    // Four bytes a character at most; one character past To shows whether a line or a word ends there.
    const TTextDocument& document = FView.Document();
    const qint64 length = document.ByteLength();
    qint64 base = std::max<qint64>(0, From - 4 * (qint64(FPattern->LookBehind()) + 1));
    while (base > 0 && (document.ByteAt(base) & 0xC0) == 0x80)
        --base;
    const qint64 end = std::min(length, To + 4);
    return {QByteArrayView(document.RangePointer(base, end - base), end - base), base};
}

// Finds the next occurrence from the selection without changing the view. Forward searches from
// the selection's end, but not before the range; backward up to the selection's start, but not
// past the range's end. An occurrence crossing the range's far end is reported as hkOutsideRange.
TSearchManager::THit TSearchManager::locate(qint64 SelStart, qint64 SelEnd, bool Backward) {
    const TSearchPattern& p = pattern();
    const qint64 length = FView.Document().ByteLength();
    // Searching on from an empty occurrence must move past it.
    const bool fromEmpty = SelStart == SelEnd && SelStart == FEmptyAt;
    TSearchPattern::TMatch m;
    THit hit;
    TTextPart part;
    if (!Backward) {
        const qint64 from = FRange.Active ? std::max(SelEnd, FRange.Start) : SelEnd;
        part = textAround(from, length);
        // After an empty occurrence at the caret, notEmpty forbids another empty match right at
        // from; a from moved up to the range's start needs no such rule.
        if (!p.FindFirst(part.Text, from - part.Base, length - part.Base, m, fromEmpty && from == SelEnd))
            return hit;
    } else {
        qint64 limit = FRange.Active ? std::min(SelStart, FRange.End) : SelStart;
        // While replacing backward, the caret sits at the end of the text just inserted; the limit
        // moves to its start so the search cannot match inside the replacement.
        if (FOptions.Mode == smReplace && FInserted.Active && SelStart == SelEnd && SelStart == FInserted.End)
            limit = std::min(limit, FInserted.Start);
        // The base is 0 here, since From is 0, so the positions passed to FindLast are document
        // positions.
        part = textAround(0, limit);
        if (!p.FindLast(part.Text, 0, limit, m, fromEmpty && limit == SelStart)) return hit;
    }
    // The groups were positions in part; adding the base makes them document positions. Negative
    // entries, for groups that took no part, stay as they are.
    for (qint64& g : m.Groups)
        if (g >= 0) g += part.Base;
    hit.Start = m.Start();
    hit.End = m.End();
    hit.Match = std::move(m);
    // outside only matters while FRange is active; otherwise every hit counts as found.
    const bool outside = Backward ? hit.Start < FRange.Start : hit.End > FRange.End;
    hit.Kind = FRange.Active && outside ? hkOutsideRange : hkFound;
    return hit;
}

bool TSearchManager::DoSearch(bool Again, bool Reverse) {
    // Reverse flips the direction: Backward false with Reverse true searches backward.
    const bool backward = FOptions.Backward != Reverse;
    prepareStart(Again, backward);
    FLastHit = locate(FView.SelStartPosition(), FView.SelEndPosition(), backward);
    switch (FLastHit.Kind) {
    case hkFound:
        FView.SelectPositions(FLastHit.Start, FLastHit.End);
        // An empty occurrence is remembered so that the next search moves past it instead of
        // finding it again.
        FEmptyAt = FLastHit.Start == FLastHit.End ? FLastHit.Start : -1;
        return true;
    case hkOutsideRange:
        // The caret goes to the range's far end, where the search ran out.
        FView.SetCaretPosition(backward ? FRange.Start : FRange.End);
        FEmptyAt = -1;
        warn(QStringLiteral("Text %1 nicht innerhalb des markierten Textes gefunden.").arg(quoted()));
        return false;
    case hkNone:
        break;
    }
    warn(QStringLiteral("Text %1 nicht gefunden.").arg(quoted()));
    return false;
}

// Plain texts are inserted literally with normalized line breaks, and a constant template needs no
// match. Otherwise the template is expanded against the document bytes from the lowest to the
// highest group position.
QByteArray TSearchManager::replacementFor(const TSearchPattern::TMatch& Match) {
    if (!pattern().IsRegularExpression())
        return TTextDocument::NormalizeLineBreaks(FOptions.ReplaceText).toUtf8();
    const TReplaceTemplate& replacement = replacementTemplate();
    // The document holds CR LF; "\n" of the template is a line break like any other.
    if (replacement.IsConstant()) return TextCodec::Decode(replacement.ConstantText(), TextCodec::csUtf8);
    // Groups may lie outside the occurrence (in look-arounds): the text that holds them all.
    qint64 low = Match.Start(), high = Match.End();
    // Groups come as start/end pairs; a negative start marks a group that took no part.
    for (size_t i = 0; i + 1 < Match.Groups.size(); i += 2)
        if (Match.Groups[i] >= 0) {
            low = std::min(low, Match.Groups[i]);
            high = std::max(high, Match.Groups[i + 1]);
        }
    TSearchPattern::TMatch shifted = Match;
    for (qint64& g : shifted.Groups)
        if (g >= 0) g -= low;
    const QByteArrayView text(FView.Document().RangePointer(low, high - low), high - low);
    return TextCodec::Decode(replacement.Expand(text, shifted), TextCodec::csUtf8);
}

// Replaces one span and moves the tracked spans by hand, since the Changed handler skips changes
// made during it. The flag and the bulk change end on every path, also when ReplaceBytes throws.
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
    // FInserted marks the new text for locate's backward limit.
    FInserted = {true, Start, Start + Utf8.size()};
}

// Returns false when nothing was replaced.
bool TSearchManager::replaceSelection() {
    // As writing SelText: one undo step, the caret after the inserted text. A read-only text keeps
    // the occurrence selected.
    if (FView.Document().ReadOnly()) return false;
    const qint64 start = FView.SelStartPosition();
    const qint64 end = FView.SelEndPosition();
    // The groups of a pattern belong to the occurrence just found, which is the selection.
    if (pattern().IsRegularExpression() &&
        (FLastHit.Kind != hkFound || FLastHit.Start != start || FLastHit.End != end))
        return false;
    // For plain texts the match is not used; for patterns it is the hit checked above.
    const QByteArray utf8 = replacementFor(FLastHit.Match);
    replaceRange(start, end, utf8);
    FView.SetCaretPosition(start + utf8.size());
    // After an empty occurrence the next one is searched behind what replaced it.
    FEmptyAt = start == end ? start + utf8.size() : -1;
    // Clearing the hit keeps its groups from serving a second replacement before a new search.
    FLastHit = {};
    return true;
}

// With Alle ersetzen and no confirmation the whole rest runs in replaceRest, which ends the
// BeginUpdate started here. Otherwise each pass searches, asks when Confirm is set and replaces;
// without Alle ersetzen a call does one pass.
void TSearchManager::DoReplace(bool Again) {
    // A bad pattern or replacement template is reported before anything changes.
    if (pattern().IsRegularExpression()) replacementTemplate();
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
        // mrNo keeps the occurrence; a read-only text or a regex hit that no longer matches the
        // selection also leaves replaced false.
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
        // Counts each pass of a confirmed Alle ersetzen run, then searches on from the caret.
        ++FReplaceCount;
        Again = true;
    }
}

// Replaces every remaining occurrence inside one bulk change and reports the count. Both the bulk
// change and the caller's BeginUpdate end on every path, also when an exception leaves.
void TSearchManager::replaceRest(bool Again) {
    // The steps of the run, fused: find the next occurrence in place and replace it as its own undo
    // step. While repainting is held nobody sees the selection in between, so the caret is placed
    // once at the end, where the single steps would have left it.
    FView.Document().BeginBulkChange();
    try {
        const bool backward = FOptions.Backward;
        prepareStart(Again, backward);
        if (pattern().IsRegularExpression()) {
            replaceRestByPattern(backward);
        } else {
            qint64 selStart = FView.SelStartPosition();
            qint64 selEnd = FView.SelEndPosition();
            // A plain replacement is the same for every occurrence, so it is built once.
            const QByteArray replacement = replacementFor({});
            bool replaced = false;
            THit hit;
            for (;;) {
                hit = locate(selStart, selEnd, backward);
                // A read-only text takes no replacement; going on would find the same occurrence again.
                if (hit.Kind != hkFound || FView.Document().ReadOnly()) break;
                replaceRange(hit.Start, hit.End, replacement);
                // The search goes on from after the inserted text. Backward, FInserted moves the
                // limit to the replacement's start: a hit at [20, 25) replaced by 3 bytes sets the
                // selection to 23 and the next search ends before 20.
                selStart = selEnd = hit.Start + replacement.size();
                replaced = true;
                ++FReplaceCount;
            }
            // An occurrence past the range's far end stops the run with the caret there; otherwise
            // the caret ends after the last replacement.
            if (hit.Kind == hkOutsideRange)
                FView.SetCaretPosition(backward ? FRange.Start : FRange.End);
            else if (replaced)
                FView.SetCaretPosition(selEnd);
        }
    } catch (...) {
        FView.Document().EndBulkChange();
        FView.EndUpdate();
        throw;
    }
    FView.Document().EndBulkChange();
    FView.EndUpdate();
    // FReplaceCount includes any replacements confirmed before this run began.
    Prompts().ShowMessage(
        QStringLiteral("%1 Vorkommen von %2 ersetzt.").arg(QString::number(FReplaceCount), quoted()));
}

// Finds all occurrences between From and To and pairs each with its replacement, without changing
// the document; the positions are document positions. A constant text is built once and shared; a
// template is expanded per occurrence against part, in whose positions m is given. After an empty
// occurrence the next match may not be empty at the same place, so that match is not found twice.
std::vector<TSearchManager::TEdit> TSearchManager::plannedEdits(qint64 From, qint64 To, bool NotEmptyAtFrom) {
    const TSearchPattern& p = pattern();
    const bool regex = p.IsRegularExpression();
    const bool constant = !regex || replacementTemplate().IsConstant();
    const QByteArray constantText = constant ? replacementFor({}) : QByteArray();
    const TTextPart part = textAround(From, To);
    std::vector<TEdit> edits;
    TSearchPattern::TMatch m;
    bool notEmpty = NotEmptyAtFrom;
    // As TSearchPattern::ForEachMatch, with the groups at hand for the replacement.
    for (qint64 pos = From - part.Base, to = To - part.Base;
         pos <= to && p.FindFirst(part.Text, pos, to, m, notEmpty);) {
        TEdit edit{part.Base + m.Start(), part.Base + m.End(), constantText};
        if (!constant) edit.Text = TextCodec::Decode(FTemplate->Expand(part.Text, m), TextCodec::csUtf8);
        edits.push_back(std::move(edit));
        notEmpty = m.End() == m.Start();
        pos = m.End();
    }
    return edits;
}

// Plans all occurrences first, then applies them. Forward it plans up to the text's end and drops
// those ending past the range; backward it plans from the text's start to the limit and drops
// those starting before the range. Either drop sets outside, which puts the caret at the range's
// far end.
void TSearchManager::replaceRestByPattern(bool Backward) {
    const qint64 selStart = FView.SelStartPosition();
    const qint64 selEnd = FView.SelEndPosition();
    const bool fromEmpty = selStart == selEnd && selStart == FEmptyAt;
    std::vector<TEdit> edits;
    bool outside = false;
    if (!Backward) {
        const qint64 from = FRange.Active ? std::max(selEnd, FRange.Start) : selEnd;
        edits = plannedEdits(from, FView.Document().ByteLength(), fromEmpty && from == selEnd);
        if (FRange.Active) {
            const auto beyond = std::find_if(edits.begin(), edits.end(),
                                             [this](const TEdit& E) { return E.End > FRange.End; });
            outside = beyond != edits.end();
            edits.erase(beyond, edits.end());
        }
    } else {
        const qint64 limit = FRange.Active ? std::min(selStart, FRange.End) : selStart;
        edits = plannedEdits(0, limit, false);
        // Continuing from an empty occurrence, an empty match exactly at the limit is that same
        // occurrence and is dropped.
        if (fromEmpty && !edits.empty() && edits.back().Start == limit && edits.back().End == limit)
            edits.pop_back();
        if (FRange.Active) {
            const auto inside = std::find_if(edits.begin(), edits.end(),
                                             [this](const TEdit& E) { return E.Start >= FRange.Start; });
            outside = inside != edits.begin();
            edits.erase(edits.begin(), inside);
        }
    }
    // A read-only text takes no replacement.
    if (FView.Document().ReadOnly()) edits.clear();
    qint64 caret = -1;
    bool lastEmpty = false;
    if (!Backward) {
        // Positions move by what the replacements before them added.
        qint64 delta = 0;
        // Example: [5, 8) → "xy" applies at 5 and sets delta −1; [20, 22) → "abc" then applies at
        // [19, 21), delta returns to 0 and the caret ends at 22.
        for (const TEdit& edit : edits) {
            replaceRange(edit.Start + delta, edit.End + delta, edit.Text);
            delta += edit.Text.size() - (edit.End - edit.Start);
            caret = edit.End + delta;
            lastEmpty = edit.Start == edit.End;
            ++FReplaceCount;
        }
    } else {
        // Back to front, so the positions of the edits still to come stay valid; the caret ends
        // after the earliest replacement.
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            replaceRange(edit->Start, edit->End, edit->Text);
            caret = edit->Start + edit->Text.size();
            lastEmpty = edit->Start == edit->End;
            ++FReplaceCount;
        }
    }
    if (outside) {
        FView.SetCaretPosition(Backward ? FRange.Start : FRange.End);
    } else if (caret >= 0) {
        FView.SetCaretPosition(caret);
        // As in replaceSelection, an empty last occurrence is remembered so that a repeat moves
        // past it.
        FEmptyAt = lastEmpty ? caret : -1;
    }
}

// ---- in files ----

struct TSearchManager::TFilesScope {
    // The folder, the subfolder flag and the masks that the file workers walk.
    TFileScope Scope;
    QString Shown; // the folder as the output names it, ending in "/"
};

// Resolves the options' folder: a relative one is taken below the document's folder, e.g. "sub"
// with "proj/a.txt" gives "proj/sub", then made absolute. A folder that does not exist or is not a
// directory throws an Exception with a German message.
TSearchManager::TFilesScope TSearchManager::filesScope() const {
    QString folder = FOptions.Directory;
    if (!folder.startsWith(QLatin1Char('/'))) {
        // A relative folder lies below the document's folder (or the program's current one).
        const QString name = FFile ? FFile->FileName() : QString();
        if (!name.isEmpty()) folder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1) + folder;
    }
    folder = AbsoluteFileName(folder);
    TFileStatus status;
    if (StatusOf(NativeFileName(folder), status) != 0 || status.Kind != TFileKind::Directory)
        throw Exception(QStringLiteral("Verzeichnis \"%1\" nicht gefunden.").arg(DisplayFileName(folder)));
    TFilesScope scope{{folder, FOptions.Subdirectories, FOptions.FileMasks}, folder};
    if (!scope.Shown.endsWith(QLatin1Char('/'))) scope.Shown += QLatin1Char('/');
    return scope;
}

// Describes where the editor's document lies in the scope. Relative is set only when its folder,
// compared as canonical paths, is the scope's root or, with subfolders, below it, and its name
// fits the masks. Identity is set when the file exists as a regular file, so the workers can
// recognize it by whatever path they reach it.
TWindowFile TSearchManager::windowFile(const TFileScope& Scope) const {
    TWindowFile file;
    const QString document = FFile ? FFile->FileName() : QString();
    if (document.isEmpty()) return file;
    const QString root = QFileInfo(Scope.Folder).canonicalFilePath();
    const qsizetype slash = document.lastIndexOf(QLatin1Char('/'));
    // max(slash, 1) keeps "/" as the folder of a file directly in the root, e.g. "/a.txt".
    const QString folder = QFileInfo(document.left(std::max<qsizetype>(slash, 1))).canonicalFilePath();
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const bool inFolder =
        !root.isEmpty() && (folder == root || (Scope.Subdirectories && folder.startsWith(prefix)));
    if (inFolder && TFileMasks(Scope.Masks).Matches(NativeFileName(document.mid(slash + 1))))
        file.Relative = NativeFileName(QDir(root).relativeFilePath(folder + document.mid(slash)));
    TFileStatus status;
    if (StatusOf(NativeFileName(document), status) == 0 && status.Kind == TFileKind::Regular)
        file.Identity = status.Identity;
    return file;
}

void TSearchManager::output(const QString& Text) {
    emit OnOutput(Text);
}

void TSearchManager::StopFiles() {
    FWork.Stop();
}

// Installs the Esc filter for the time of the work. When the work ends, the filter is removed only
// if no work is running at that moment, and then Done is called; work that Done starts installs it
// again.
void TSearchManager::startWork(std::function<void()> Work, std::function<void()> Done) {
    // Esc in the window stops the work while it runs.
    qApp->installEventFilter(this);
    FWork.Start(std::move(Work), [this, Done = std::move(Done)] {
        if (!FWork.Running()) qApp->removeEventFilter(this);
        if (Done) Done();
    });
}

// While work runs and no modal dialog is open, Esc without modifiers (the keypad flag aside) in
// any widget of the owner's window stops the work and is consumed; every other event passes on.
bool TSearchManager::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() == QEvent::KeyPress && FWork.Running() && FOwner && !QApplication::activeModalWidget()) {
        const auto* key = static_cast<QKeyEvent*>(E);
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            widget && widget->window() == FOwner->window()) {
            StopFiles();
            return true;
        }
    }
    return QObject::eventFilter(Watched, E);
}

namespace {
// One output line naming a file problem and its reason.
QString problemLine(const TFileProblem& Problem) {
    return QStringLiteral("%1: %2\n").arg(DisplayFileName(Problem.Path), Problem.Reason);
}

// Gives "in " with the folder; the masks follow in parentheses only when given.
QString scopeText(const QString& Folder, const TSearchOptions& Options) {
    QString text = QStringLiteral("in %1").arg(DisplayFileName(Folder));
    if (!Options.FileMasks.isEmpty()) text += QStringLiteral(" (%1)").arg(Options.FileMasks);
    return text;
}

const QString stoppedLine = QStringLiteral("Abgebrochen.\n");

// A search or replacement text on one line of the output, as the dialog shows it.
QString shownText(const QString& Text, const TSearchOptions& Options) {
    return Options.RegularExpression ? Text : EscapeText(Text);
}
} // namespace

// A bad pattern throws from pattern() before any output; an empty one is reported as not found and
// starts nothing. The workers get their own TSearchPattern built from the same spec, apart from
// FPattern, which pattern() may replace while they run.
void TSearchManager::DoFindInFiles() {
    const TSearchPattern& p = pattern(); // a bad pattern is reported before anything starts
    if (p.IsEmpty()) {
        warn(QStringLiteral("Text %1 nicht gefunden.").arg(quoted()));
        return;
    }
    const TFilesScope scope = filesScope();
    FFilesFolder = scope.Shown;
    output(QStringLiteral("Suchen nach \"%1\" %2\n")
               .arg(shownText(FOptions.SearchText, FOptions), scopeText(scope.Shown, FOptions)));
    auto find = std::make_shared<TFindInFiles>(scope.Scope, std::make_shared<TSearchPattern>(p.Spec()));
    TBackgroundWork* work = &FWork;
    // All hits of one file are posted together as one block of lines.
    find->OnFile = [work](const TFileResult& Result) {
        QString lines;
        for (const TFileHit& hit : Result.Hits)
            lines += HitLine(Result.Path, hit) + QLatin1Char('\n');
        work->Post(lines);
    };
    find->OnProblem = [work](const TFileProblem& Problem) { work->Post(problemLine(Problem)); };
    // Unsaved changes count as the file's text: the hits then lead to the right places in the editor.
    // The text is taken here, before the workers start; they never touch the document.
    if (FView.Document().Modified()) {
        TWindowFile document = windowFile(scope.Scope);
        // Only a document inside the scope, by path or by file identity, lends its unsaved text to
        // the search.
        if (!document.Relative.isEmpty() || document.Identity)
            find->Unsaved = TFindInFiles::TUnsaved{std::move(document), FView.Document().Utf8Text()};
    }
    startWork(
        [find, work] {
            const TFindInFilesStats stats = find->Run();
            work->Post((stats.Cancelled ? stoppedLine : QString()) + FindInFilesSummary(stats) +
                       QLatin1Char('\n'));
        },
        nullptr);
    // Stopping cancels this run's finder; the shared pointer keeps it alive for the worker and for
    // this callback.
    FWork.OnStop = [find] { find->Cancel(); };
}

// Runs in two background phases: Count finds how much would change, then replaceAll, called when
// counting ends, asks the user, replaces in the editor's document and starts the real run.
void TSearchManager::DoReplaceInFiles() {
    const TSearchPattern& p = pattern(); // a bad pattern or template is reported before anything starts
    if (p.IsRegularExpression()) replacementTemplate();
    if (p.IsEmpty()) {
        warn(QStringLiteral("Text %1 nicht gefunden.").arg(quoted()));
        return;
    }
    const TFilesScope scope = filesScope();
    FFilesFolder = scope.Shown;
    output(QStringLiteral("Ersetzen von \"%1\" durch \"%2\" %3\n")
               .arg(shownText(FOptions.SearchText, FOptions), shownText(FOptions.ReplaceText, FOptions),
                    scopeText(scope.Shown, FOptions)));
    auto replace = std::make_shared<TReplaceInFiles>(scope.Scope, std::make_shared<TSearchPattern>(p.Spec()),
                                                     FOptions.ReplaceText, FOptions.Backup);

    // The window's document is replaced in the editor, never written behind the user's back: its file
    // on disk is left to it, however the walk reaches it, and the document itself lies in the scope
    // when its folder and name do.
    const TWindowFile document = windowFile(scope.Scope);
    const QString documentPath = FileNameFromNative(document.Relative);
    // Claim answers true for the document's file, whatever path reaches it, so the workers leave
    // that file to the editor.
    if (document.Identity)
        replace->Claim = [document](const QString&, const TFileIdentity& Identity) {
            return document.IsFile(Identity);
        };

    TBackgroundWork* work = &FWork;
    auto count = std::make_shared<TReplaceCount>();
    const auto replaceAll = [this, replace, count, documentPath, work] {
        // Stopped while counting: nothing is asked or replaced.
        if (count->Cancelled) {
            output(stoppedLine);
            return;
        }
        // The document is named by its path in the scope, or else by the first claimed path; with
        // neither, it is not counted.
        const QString inDocumentPath = !documentPath.isEmpty()     ? documentPath
                                       : !count->Claimed.isEmpty() ? count->Claimed.first()
                                                                   : QString();
        // The editor's occurrences are counted in its current text and added to the totals as one
        // more file.
        const qint64 inDocument = inDocumentPath.isEmpty() ? 0 : countInDocument();
        TReplaceCount total = *count;
        total.Occurrences += inDocument;
        total.Files += inDocument > 0 ? 1 : 0;
        if (total.Occurrences == 0) {
            // Nothing to replace: only the counting figures are reported, then the warning.
            TReplaceInFilesStats none;
            none.Searched = count->Searched;
            none.Skipped = count->Skipped;
            none.Seconds = count->Seconds;
            output(ReplaceInFilesSummary(none) + QLatin1Char('\n'));
            warn(QStringLiteral("Text %1 nicht gefunden.").arg(quoted()));
            return;
        }
        // Any answer but Ja leaves every file unchanged.
        if (Prompts().MessageDlg(ReplaceQuestion(total), mtConfirmation, mbYes | mbNo) != mrYes) {
            output(QStringLiteral("Nichts ersetzt.\n"));
            return;
        }
        if (!count->Unencodable.isEmpty()) {
            // As saving asks it, once for all such files.
            QStringList names = count->Unencodable.mid(0, 10);
            if (count->Unencodable.size() > names.size()) names << QStringLiteral("…");
            const int answer = Prompts().MessageDlg(
                QStringLiteral("Der Ersetzungstext enthält Zeichen, die Codepage 1252 nicht darstellen kann, "
                               "in %1 Dateien:\r\n%2\r\n\r\n"
                               "Ja: diese Dateien als UTF-8 speichern\r\n"
                               "Nein: diese Zeichen durch \"?\" ersetzen\r\n"
                               "Abbrechen: diese Dateien nicht ändern")
                    .arg(QString::number(count->Unencodable.size()), names.join(QStringLiteral("\r\n"))),
                mtWarning, mbYesNoCancel, mbYes);
            // The one answer applies to every such file; Abbrechen or closing the box leaves them
            // unchanged.
            const TUnencodableAnswer chosen = answer == mrYes  ? uaUtf8
                                              : answer == mrNo ? uaQuestionMarks
                                                               : uaLeave;
            replace->OnUnencodable = [chosen](const QString&) { return chosen; };
        }
        // The document is changed in the editor before the workers start; a read-only document is
        // only reported.
        if (inDocument > 0) {
            if (FView.Document().ReadOnly()) {
                output(QStringLiteral("%1: schreibgeschützt, nicht ersetzt\n")
                           .arg(DisplayFileName(inDocumentPath)));
            } else {
                replaceInDocument();
                output(QStringLiteral("%1: %2 Vorkommen im Editor ersetzt (noch nicht gespeichert)\n")
                           .arg(DisplayFileName(inDocumentPath), QString::number(inDocument)));
            }
        }
        replace->OnFile = [work](const TReplaceFileResult& Result) {
            const QString path = DisplayFileName(Result.Path);
            switch (Result.Outcome) {
            case TReplaceFileResult::roReplaced:
                work->Post(QStringLiteral("%1: %2 Vorkommen ersetzt%3\n")
                               .arg(path, QString::number(Result.Occurrences),
                                    Result.Backup < 0
                                        ? QString()
                                        : QStringLiteral(", Backup %1")
                                              .arg(DisplayFileName(BackupName(Result.Path, Result.Backup)))));
                break;
            case TReplaceFileResult::roLeft:
                work->Post(QStringLiteral("%1: nicht geändert (Codepage 1252)\n").arg(path));
                break;
            case TReplaceFileResult::roFailed:
                work->Post(QStringLiteral("%1: Fehler: %2\n").arg(path, Result.Message));
                break;
            case TReplaceFileResult::roClaimed:
                break; // the editor's, reported above
            }
        };
        replace->OnProblem = [work](const TFileProblem& Problem) { work->Post(problemLine(Problem)); };
        // The editor's occurrences join the final summary only when they were really replaced.
        const bool documentDone = inDocument > 0 && !FView.Document().ReadOnly();
        startWork(
            [replace, work, inDocument = documentDone ? inDocument : 0] {
                TReplaceInFilesStats stats = replace->Run();
                stats.Occurrences += inDocument;
                stats.Files += inDocument > 0 ? 1 : 0;
                work->Post((stats.Cancelled ? stoppedLine : QString()) + ReplaceInFilesSummary(stats) +
                           QLatin1Char('\n'));
            },
            nullptr);
        // The second run gets its own stop handler in place of the counting run's.
        FWork.OnStop = [replace] { replace->Cancel(); };
    };
    // Counting runs first; replaceAll is its completion callback and so starts only when counting
    // ends.
    startWork([replace, count] { *count = replace->Count(); }, replaceAll);
    FWork.OnStop = [replace] { replace->Cancel(); };
}

// Counts every occurrence in the whole document text; returning true keeps ForEachMatch going.
qint64 TSearchManager::countInDocument() {
    const QByteArrayView text = FView.Document().Utf8View();
    qint64 count = 0;
    pattern().ForEachMatch(text, 0, text.size(), [&count](const TSearchPattern::TMatch&) {
        ++count;
        return true;
    });
    return count;
}

// Replaces all occurrences in the editor as one undo step, repainted once. FReplacing keeps the
// Changed handler from moving the spans; afterwards both spans are dropped, since their positions
// no longer fit. Each Begin call is ended also when an exception leaves.
void TSearchManager::replaceInDocument() {
    TTextDocument& document = FView.Document();
    const std::vector<TEdit> edits = plannedEdits(0, document.ByteLength(), false);
    // One undo step for the whole file, repainted once; from the end, so the positions still to come
    // stay valid.
    FView.BeginUpdate();
    document.BeginUndoGroup();
    document.BeginBulkChange();
    FReplacing = true;
    try {
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
            document.ReplaceBytes(edit->Start, edit->End, edit->Text);
    } catch (...) {
        FReplacing = false;
        document.EndBulkChange();
        document.EndUndoGroup();
        FView.EndUpdate();
        throw;
    }
    FReplacing = false;
    document.EndBulkChange();
    document.EndUndoGroup();
    FView.EndUpdate();
    FRange.Active = false;
    FInserted.Active = false;
}
