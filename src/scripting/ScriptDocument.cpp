/*
 * The editor control's document hands every call to its TSynEdit; the plain buffer keeps its own
 * text, whose line breaks crLf turns into CR LF, plus an anchor and a caret. The selection runs
 * from the smaller of the two for their distance, and clamp keeps each offset set by a script
 * inside the text and off the gap within a CR LF pair.
 */
#include "scripting/ScriptDocument.h"

#include "ui/SynEdit.h"

// ---- the editor control ----

QString TSynEditDocument::Text() const {
    return FEditor->Text();
}
int TSynEditDocument::TextLength() const {
    return FEditor->TextLength();
}
QString TSynEditDocument::TextRange(int Start, int Length) const {
    return FEditor->TextRange(Start, Length);
}
int TSynEditDocument::LinesCount() const {
    return FEditor->LinesCount();
}
QString TSynEditDocument::Lines(int Line) const {
    return FEditor->Lines(Line);
}
int TSynEditDocument::SelStart() const {
    return FEditor->SelStart();
}
int TSynEditDocument::SelLength() const {
    return FEditor->SelLength();
}
QString TSynEditDocument::SelText() const {
    return FEditor->SelText();
}
void TSynEditDocument::SetSelStart(int Offset) {
    FEditor->SetSelStart(Offset);
}
void TSynEditDocument::SetSelLength(int Length) {
    FEditor->SetSelLength(Length);
}
void TSynEditDocument::SetSelText(const QString& Text) {
    FEditor->SetSelText(Text);
}
int TSynEditDocument::CaretLine() const {
    return FEditor->CaretLine();
}
int TSynEditDocument::CaretCol() const {
    return FEditor->CaretCol();
}

// The undo group opens before repaints are held, and EndScriptChange closes them in reverse order
// so the two nest.
void TSynEditDocument::BeginScriptChange() {
    FEditor->beginUndoAction();
    FEditor->BeginUpdate();
}

void TSynEditDocument::EndScriptChange() {
    FEditor->EndUpdate();
    FEditor->endUndoAction();
}

// ---- the plain buffer ----

namespace {
// A lone CR, a lone LF and a CR LF each become one CR LF: "a\rb\nc" gives "a\r\nb\r\nc".
QString crLf(const QString& Text) {
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            // Skips the LF of a CR LF pair so it does not become a second break.
            if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

TTextDocument::TTextDocument(const QString& Text) : FText(crLf(Text)) {}

int TTextDocument::clamp(int Offset) const {
    // For "a\r\nb", offset 9 becomes 4 and offset 2 (between CR and LF) becomes 1.
    Offset = qBound(0, Offset, int(FText.size()));
    // Never between CR and LF.
    if (Offset > 0 && Offset < FText.size() && FText[Offset - 1] == QLatin1Char('\r') &&
        FText[Offset] == QLatin1Char('\n'))
        --Offset;
    return Offset;
}

int TTextDocument::lineStart(int Offset) const {
    // Searches back from the character before Offset, so an offset right after an LF starts its
    // own line.
    const int lf = Offset > 0 ? int(FText.lastIndexOf(QLatin1Char('\n'), Offset - 1)) : -1;
    return lf + 1;
}

QString TTextDocument::TextRange(int Start, int Length) const {
    if (Start < 0 || Length <= 0 || Start >= FText.size()) return QString();
    return FText.mid(Start, Length);
}

int TTextDocument::LinesCount() const {
    // Empty text counts as one line, and a text ending in a break has an empty last line.
    return int(FText.count(QLatin1Char('\n'))) + 1;
}

QString TTextDocument::Lines(int Line) const {
    if (Line < 0) return QString();
    int start = 0;
    for (int i = 0; i < Line; ++i) {
        const int lf = int(FText.indexOf(QLatin1Char('\n'), start));
        if (lf < 0) return QString();
        start = lf + 1;
    }
    // The last line has no CR LF and runs to the end of the text.
    int end = int(FText.indexOf(QLatin1String("\r\n"), start));
    if (end < 0) end = int(FText.size());
    return FText.mid(start, end - start);
}

void TTextDocument::SetSelStart(int Offset) {
    FAnchor = FCaret = clamp(Offset);
}

void TTextDocument::SetSelLength(int Length) {
    const int start = SelStart();
    FAnchor = start;
    // A negative Length selects nothing, and a backward selection becomes one that runs forward
    // from its start.
    FCaret = clamp(start + qMax(0, Length));
}

void TTextDocument::SetSelText(const QString& Text) {
    const QString text = crLf(Text);
    const int start = SelStart();
    FText.replace(start, SelLength(), text);
    // The caret lands after the converted text, so each inserted break counts as two characters.
    FAnchor = FCaret = start + int(text.size());
}

int TTextDocument::CaretLine() const {
    return int(FText.left(FCaret).count(QLatin1Char('\n')));
}
int TTextDocument::CaretCol() const {
    return FCaret - lineStart(FCaret);
}
