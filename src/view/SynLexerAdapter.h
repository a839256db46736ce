#pragma once
// Shows a highlighter's tokens in the editor control. Only the ranges the control asks for are
// styled, line by line from the first unstyled line, with each line's end state kept. After an edit
// the control asks again from the changed line, and styling stops as soon as a line ends in the
// state it had before: the lines below are still right. A request larger than a time slice is
// finished in further slices from the event loop, so a huge file opens and scrolls at once and its
// colours follow a moment later. A line longer than PlainLineBytes is shown plain: tokenizing it
// again after every key would cost what the line holds.

#include "view/FoldLevels.h"
#include "view/highlighters/SynHighlighter.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <Qsci/qscilexercustom.h>
#include <memory>
#include <string>

class TSynLexerAdapter : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TSynLexerAdapter(QObject* Parent = nullptr);
    ~TSynLexerAdapter() override;

    // The highlighter shown (not owned); set it before the adapter becomes the editor's lexer.
    void SetHighlighter(TSynCustomHighlighter* Highlighter);
    TSynCustomHighlighter* Highlighter() const { return FHighlighter; }

    // The editor's own font and colours: every style starts from them, attributes without a colour
    // keep them.
    void SetBaseLook(const QFont& Font, const QColor& Color, const QColor& Paper);
    const QFont& BaseFont() const { return FFont; }

    // Style number of an attribute index and back (-1 for the plain style 0).
    static int StyleOfAttribute(int Attribute);
    static int AttributeOfStyle(int Style);

    // The state at the start of a line, when the lines above have been styled.
    bool LineStartState(int Line, TSynRange& State) const;
    // Tokens of a line from its known start state; false when the state is not known yet.
    bool LineTokens(int Line, TSynTokens& Tokens, QByteArray* Text = nullptr,
                    TSynRange* EndState = nullptr) const;

    // Lines longer than this are shown without colours.
    static constexpr qint64 PlainLineBytes = 1 << 20;

    // Whether the highlighter gives fold levels; they are set with the styles, line by line.
    bool Folds() const { return FFold != nullptr && FFolding; }
    // Levels are worked out only while someone can fold (the fold margin is shown); switched on
    // again, the text is styled anew to give them.
    void SetFolding(bool On);

    // Whether requested text is still waiting for its slice.
    bool StylingPending() const;
    // Styles everything up to Position at once (printing, tests).
    void StyleTo(qint64 Position);
    // Milliseconds that styling may take inside one request of the control, and per slice of the
    // rest from the event loop.
    int SliceMilliseconds = 15;
    int IdleSliceMilliseconds = 40;
    // A request reaching further than this beyond the styled text is left to the slices from the
    // event loop at once (at some 100 MB/s a slice styles about 1.5 MB).
    qint64 NearBytes = 1 << 20;

    // ---- QsciLexer ----
    const char* language() const override;
    QString description(int Style) const override;
    QColor defaultColor(int Style) const override;
    QColor defaultPaper(int Style) const override;
    QFont defaultFont(int Style) const override;
    bool defaultEolFill(int Style) const override;
    int styleBitsNeeded() const override;
    void styleText(int Start, int End) override;
    void setEditor(QsciScintilla* Editor) override;

signals:
    // A line longer than PlainLineBytes was styled plain.
    void PlainLineStyled();

private:
    void stylePlain(qint64 From, qint64 LineStart, qint64 Next);
    void applyStyles();
    void styleSlice(qint64 DeadlineMs);
    void flush();
    void modified(int Position, int ModificationType, int LinesAdded);
    long sci(unsigned int Message, unsigned long W = 0, long L = 0) const;
    TSynHighlighterAttributes* attributeOf(int Style) const;

    TSynCustomHighlighter* FHighlighter = nullptr;
    QPointer<QsciScintilla> FEditor;
    QFont FFont;
    QColor FColor = Qt::black;
    QColor FPaper = Qt::white;
    // End state of every line; Unknown where the line has not been styled since its last change.
    std::vector<TSynRange> FStates;
    // What each line's end hands on to the fold of the next (kept beside FStates).
    std::unique_ptr<TFoldRules> FFold;
    std::vector<TFoldState> FFolds;
    bool FFolding = true;
    qint64 FPendingEnd = 0;
    QTimer FTimer;
    QElapsedTimer FClock;
    TSynTokens FTokens;
    std::string FStyles; // styles waiting to be handed to the control
    bool FInSlice = false;
};
