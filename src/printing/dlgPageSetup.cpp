/*
 * Builds the page setup dialog in code and moves a print job's settings into and out of its
 * widgets. LoadSettings fills the widgets from a TSynEditPrint and StoreSettings writes them back.
 * In between, the working margins are kept in FMargins and the shown texts in FShownTexts, so a
 * change of units starts from stored millimetres instead of from rounded text. Header and footer
 * items are edited as lines of six rich text fields, one for each band and alignment. The tool bar
 * actions insert macros into FCurrentEdit or format its line FCurrentLine, and focus and caret
 * signals keep both up to date.
 */
#include "printing/dlgPageSetup.h"

#include "common/std/NumberText.h"
#include "printing/PrintPictures.h"
#include "ui/FontSizes.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Sets the object name and returns the same widget, so creating, naming and storing fit into one
// expression. The names let findChild locate the widgets.
template <typename T> T* named(T* Widget, const char* Name) {
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// The format of a line as a whole: that of its first character, or the line's own when it is empty.
QTextCharFormat lineFormat(const QTextBlock& Block) {
    // The first fragment that holds text decides; fragments of length 0 are skipped. E.g. in a
    // line "ab" whose "a" is bold, the whole line counts as bold.
    for (auto it = Block.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid() && it.fragment().length() > 0) return it.fragment().charFormat();
    return Block.charFormat();
}

QFont lineFont(const QTextBlock& Block, const QFont& Default) {
    // Properties that the line's format leaves unset are taken from Default. A line that only sets
    // bold still gets the field's family and size.
    return lineFormat(Block).font().resolve(Default);
}

// Whether every character of the line (or an empty line itself) has the property.
bool wholeLine(const QTextBlock& Block, const std::function<bool(const QTextCharFormat&)>& Has) {
    // any records whether the line holds text. An empty line falls back to the block's own char
    // format, which clearField and mergeLine set.
    bool any = false;
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().isValid() || it.fragment().length() == 0) continue;
        any = true;
        if (!Has(it.fragment().charFormat())) return false;
    }
    return any || Has(Block.charFormat());
}

// The lines of a field as a rich edit counts them: a last line that is empty does not count, so an
// empty field has none.
QList<QTextBlock> fieldLines(const QTextEdit* Edit) {
    QList<QTextBlock> lines;
    for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next())
        lines << b;
    // A block's length includes its closing separator, so a length of at most 1 means the last
    // block is empty. E.g. the text "a\n" has the blocks "a" and "", and only "a" counts.
    if (!lines.isEmpty() && lines.last().length() <= 1) lines.removeLast();
    return lines;
}

TFrameTypes frameTypes(const QCheckBox* Line, const QCheckBox* Box, const QCheckBox* Shaded) {
    // Each checked box adds its bit; with all three unchecked the result is 0, which means no
    // frame.
    TFrameTypes types = 0;
    if (Line->isChecked()) types |= ftLine;
    if (Box->isChecked()) types |= ftBox;
    if (Shaded->isChecked()) types |= ftShaded;
    return types;
}

// Left justification, and any value not listed, falls through to Qt::AlignLeft.
Qt::Alignment qtAlignment(TAlignment A) {
    switch (A) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}
} // namespace

// ---- TColorSwatch ----

TColorSwatch::TColorSwatch(QWidget* Parent) : QWidget(Parent) {
    setFixedSize(40, 20);
}

void TColorSwatch::SetColor(const QColor& Value) {
    // update schedules a repaint, so the new colour shows on the next paint.
    FColor = Value;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FColor);
    // The dotted edge stays visible on any colour, black included.
    p.setPen(QPen(FColor.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- TPageSetupDialog ----

TPageSetupDialog::TPageSetupDialog(QWidget* Parent) : QDialog(Parent) {
    // Builds both tabs, the tool bar and the buttons, then sets the default margins and the
    // chooser callbacks. Finally it clears the six fields with the default header/footer font and
    // makes the left header field current.
    setObjectName(QStringLiteral("PageSetupDlg"));
    setWindowTitle(QStringLiteral("Seiteneinstellungen..."));
    // Only the title, the system menu and the close button are shown: there is no minimise or
    // maximise, and the layout below fixes the size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PageControl = named(new QTabWidget(this), "PageControl");

    // ---- margins and options ----
    MarginsTS = named(new QWidget, "MarginsTS");
    PageSetupImage = named(new QLabel, "PageSetupImage");
    // The label has the same size as PageSetupPicture's 223 x 292 logical units, so the picture is
    // shown at its natural size.
    PageSetupImage->setFixedSize(223, 292);
    PageSetupImage->setFrameShape(QFrame::NoFrame);
    CBUnits = named(new QComboBox, "CBUnits");
    // The items must stay in TUnitSystem order, because ShowMargins, ReadMargins and CBUnitsChange
    // cast the index straight to that enum.
    CBUnits->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("Zoll"),
                       QStringLiteral("Tausendstell Zoll")});
    auto numberField = [](const char* Name) {
        auto* edit = named(new QLineEdit, Name);
        // Each margin field is made wide enough for a sample of five digits, a decimal comma and
        // three decimals.
        SetEditWidthFor(edit, QStringLiteral("00000,000"));
        return edit;
    };
    EditLeft = numberField("EditLeft");
    EditRight = numberField("EditRight");
    EditTop = numberField("EditTop");
    EditBottom = numberField("EditBottom");
    EditGutter = numberField("EditGutter");
    EditHeader = numberField("EditHeader");
    EditFooter = numberField("EditFooter");
    EditHFInternalMargin = numberField("EditHFInternalMargin");
    EditLeftHFTextIndent = numberField("EditLeftHFTextIndent");
    EditRightHFTextIndent = numberField("EditRightHFTextIndent");
    CBMirrorMargins = named(new QCheckBox(QStringLiteral("Ränder spiegeln")), "CBMirrorMargins");
    CBLineNumbers = named(new QCheckBox(QStringLiteral("Zeilennummern")), "CBLineNumbers");
    CBLineNumbersInMargin =
        named(new QCheckBox(QStringLiteral("Zeilennummern im Rand drucken")), "CBLineNumbersInMargin");
    CBHighlight = named(new QCheckBox(QStringLiteral("Syntaxhervorhebungen drucken")), "CBHighlight");
    CBColors = named(new QCheckBox(QStringLiteral("Farben benutzen")), "CBColors");
    CBWrap = named(new QCheckBox(QStringLiteral("Zeilen umbrechen")), "CBWrap");
    {
        auto* fields = new QGridLayout;
        fields->setHorizontalSpacing(8);
        // Puts a label and its buddy field in adjacent columns. The buddy lets the label's
        // mnemonic move the focus to the field.
        auto label = [&](const QString& Text, QWidget* Buddy, int Row, int Column) {
            auto* l = new QLabel(Text);
            l->setBuddy(Buddy);
            fields->addWidget(l, Row, Column);
            fields->addWidget(Buddy, Row, Column + 1);
        };
        auto* units = new QLabel(QStringLiteral("Einheiten:"));
        units->setBuddy(CBUnits);
        fields->addWidget(units, 0, 0);
        // The unit box spans columns 1 to 3 but stays left aligned at its own width.
        fields->addWidget(CBUnits, 0, 1, 1, 3, Qt::AlignLeft);
        label(QStringLiteral("Links:"), EditLeft, 1, 0);
        label(QStringLiteral("Rechts"), EditRight, 2, 0);
        label(QStringLiteral("Oben:"), EditTop, 3, 0);
        label(QStringLiteral("Unten:"), EditBottom, 4, 0);
        label(QStringLiteral("Gutter"), EditGutter, 5, 0);
        label(QStringLiteral("Kopfzeile:"), EditHeader, 1, 2);
        label(QStringLiteral("Fußzeile:"), EditFooter, 2, 2);
        label(QStringLiteral("interner Rand:"), EditHFInternalMargin, 3, 2);
        label(QStringLiteral("linker Texteinzug:"), EditLeftHFTextIndent, 4, 2);
        label(QStringLiteral("rechter Texteinzug:"), EditRightHFTextIndent, 5, 2);
        // Column 4 takes all spare width, so both label/field pairs stay packed on the left.
        fields->setColumnStretch(4, 1);
        auto* options = new QVBoxLayout;
        options->setSpacing(4);
        for (QCheckBox* box :
             {CBMirrorMargins, CBLineNumbers, CBLineNumbersInMargin, CBHighlight, CBColors, CBWrap})
            options->addWidget(box);
        auto* right = new QVBoxLayout;
        right->addLayout(fields);
        right->addSpacing(12);
        right->addLayout(options);
        right->addStretch();
        auto* page = new QHBoxLayout(MarginsTS);
        page->addWidget(PageSetupImage, 0, Qt::AlignTop);
        page->addSpacing(8);
        page->addLayout(right);
    }
    PageControl->addTab(MarginsTS, QStringLiteral("Ränder && Optionen"));

    // ---- header and footer ----
    HeaderFooterTS = named(new QWidget, "HeaderFooterTS");
    ToolBar1 = named(new QToolBar, "ToolBar1");
    ToolBar1->setIconSize(QSize(16, 16));
    // Creates an action with its icon and hint, names it, connects it to a member handler and adds
    // it to ToolBar1. The pointer is returned so that checkActions can enable or disable it.
    auto action = [&](const char* Name, const QString& Hint, TPrintIcon Icon,
                      void (TPageSetupDialog::*Handler)()) {
        auto* a = new QAction(PrintIcon(Icon), Hint, this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(Hint);
        connect(a, &QAction::triggered, this, Handler);
        ToolBar1->addAction(a);
        return a;
    };
    PageNumCmd = action("PageNumCmd", QStringLiteral("Seitennummer"), TPrintIcon::PageNum,
                        &TPageSetupDialog::PageNumCmdExecute);
    PagesCmd = action("PagesCmd", QStringLiteral("Anzahl Seiten"), TPrintIcon::Pages,
                      &TPageSetupDialog::PagesCmdExecute);
    TimeCmd = action("TimeCmd", QStringLiteral("Zeit"), TPrintIcon::Time, &TPageSetupDialog::TimeCmdExecute);
    DateCmd = action("DateCmd", QStringLiteral("Datum"), TPrintIcon::Date, &TPageSetupDialog::DateCmdExecute);
    TitleCmd = action("TitleCmd", QStringLiteral("Dateiname"), TPrintIcon::Title,
                      &TPageSetupDialog::TitleCmdExecute);
    ToolBar1->addSeparator();
    FontCmd = action("FontCmd", QStringLiteral("Font"), TPrintIcon::Font, &TPageSetupDialog::FontCmdExecute);
    ToolBar1->addSeparator();
    BoldCmd = action("BoldCmd", QStringLiteral("Fett"), TPrintIcon::Bold, &TPageSetupDialog::BoldCmdExecute);
    ItalicCmd = action("ItalicCmd", QStringLiteral("Kursiv"), TPrintIcon::Italic,
                       &TPageSetupDialog::ItalicCmdExecute);
    UnderlineCmd = action("UnderlineCmd", QStringLiteral("Unterstrichen"), TPrintIcon::Underline,
                          &TPageSetupDialog::UnderlineCmdExecute);

    auto richEdit = [&](const char* Name) {
        auto* edit = named(new QTextEdit, Name);
        // Formats come from the tool bar; pasted text takes the line's format, so that foreign
        // markup (tables, pictures) never gets into a header line.
        edit->setAcceptRichText(false);
        // Without wrapping each block stays one visible line, which matches one header or footer
        // item per line.
        edit->setLineWrapMode(QTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves the focus on instead of typing a tab character into an item.
        edit->setTabChangesFocus(true);
        // Three lines and the scroll bars in the field's font.
        const int bars = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
        // The height is what CharSize gives for 3 lines of the field's font, plus one scroll bar
        // extent, both frame edges and 4 spare pixels.
        edit->setFixedHeight(CharSize(edit, 0, 3).height() + bars + 2 * edit->frameWidth() + 4);
        edit->setMinimumWidth(CharSize(edit, 24, 0).width());
        // Both signals keep FCurrentLine on the caret's line; FollowFieldCaret ignores them for
        // any field that is not the current one.
        connect(edit, &QTextEdit::cursorPositionChanged, this, [this, edit] { FollowFieldCaret(edit); });
        connect(edit, &QTextEdit::selectionChanged, this, [this, edit] { FollowFieldCaret(edit); });
        return edit;
    };
    REHeaderLeft = richEdit("REHeaderLeft");
    REHeaderCenter = richEdit("REHeaderCenter");
    REHeaderRight = richEdit("REHeaderRight");
    REFooterLeft = richEdit("REFooterLeft");
    REFooterCenter = richEdit("REFooterCenter");
    REFooterRight = richEdit("REFooterRight");

    auto colorButton = [&](const char* Name, const QString& Caption, TColorSwatch* Swatch) {
        auto* button = named(new QPushButton(Caption), Name);
        button->setAutoDefault(false);
        // The swatch is captured, so each button opens the colour chooser for its own swatch.
        connect(button, &QPushButton::clicked, this, [this, Swatch] { chooseColor(Swatch); });
        return button;
    };
    PBHeaderLine = named(new TColorSwatch, "PBHeaderLine");
    PBHeaderShadow = named(new TColorSwatch, "PBHeaderShadow");
    PBFooterLine = named(new TColorSwatch, "PBFooterLine");
    PBFooterShadow = named(new TColorSwatch, "PBFooterShadow");
    HeaderLineColorBtn = colorButton("HeaderLineColorBtn", QStringLiteral("Linienfarbe"), PBHeaderLine);
    HeaderShadowColorBtn =
        colorButton("HeaderShadowColorBtn", QStringLiteral("Schattenfarbe"), PBHeaderShadow);
    FooterLineColorBtn = colorButton("FooterLineColorBtn", QStringLiteral("Linienfarbe"), PBFooterLine);
    FooterShadowColorBtn =
        colorButton("FooterShadowColorBtn", QStringLiteral("Schattenfarbe"), PBFooterShadow);
    CBHeaderMirror = named(new QCheckBox(QStringLiteral("Position spiegeln")), "CBHeaderMirror");
    CBHeaderLine = named(new QCheckBox(QStringLiteral("Linie unten")), "CBHeaderLine");
    CBHeaderBox = named(new QCheckBox(QStringLiteral("Box")), "CBHeaderBox");
    CBHeaderShadow = named(new QCheckBox(QStringLiteral("Schatten")), "CBHeaderShadow");
    CBFooterMirror = named(new QCheckBox(QStringLiteral("Position spiegeln")), "CBFooterMirror");
    CBFooterLine = named(new QCheckBox(QStringLiteral("Linie oben")), "CBFooterLine");
    CBFooterBox = named(new QCheckBox(QStringLiteral("Box")), "CBFooterBox");
    CBFooterShadow = named(new QCheckBox(QStringLiteral("Schatten")), "CBFooterShadow");

    auto group = [&](const QString& Caption, const char* Name, QTextEdit* Left, QTextEdit* Center,
                     QTextEdit* Right, QCheckBox* Mirror, QCheckBox* Line, QCheckBox* Box, QCheckBox* Shadow,
                     TColorSwatch* LineSwatch, QPushButton* LineButton, TColorSwatch* ShadowSwatch,
                     QPushButton* ShadowButton) {
        auto* box = named(new QGroupBox(Caption), Name);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("links")), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("mitte")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("rechts")), 0, 2);
        grid->addWidget(Left, 1, 0);
        grid->addWidget(Center, 1, 1);
        grid->addWidget(Right, 1, 2);
        auto* looks = new QGroupBox(QStringLiteral("Aussehen"));
        auto* looksLayout = new QGridLayout(looks);
        looksLayout->addWidget(Line, 0, 0);
        looksLayout->addWidget(Box, 1, 0);
        looksLayout->addWidget(Shadow, 2, 0);
        looksLayout->addWidget(LineSwatch, 0, 1);
        looksLayout->addWidget(LineButton, 0, 2);
        looksLayout->addWidget(ShadowSwatch, 2, 1);
        looksLayout->addWidget(ShadowButton, 2, 2);
        // Header and footer look alike: their first columns are as wide as the wider of the two.
        looksLayout->setColumnMinimumWidth(
            0, std::max(CBHeaderLine->sizeHint().width(), CBFooterLine->sizeHint().width()));
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(Mirror, 0, Qt::AlignTop);
        bottom->addStretch();
        bottom->addWidget(looks);
        grid->addLayout(bottom, 2, 0, 1, 3);
        return box;
    };
    auto* hfLayout = new QVBoxLayout(HeaderFooterTS);
    hfLayout->addWidget(ToolBar1);
    hfLayout->addWidget(group(QStringLiteral("Kopfzeile"), "HeaderGroup", REHeaderLeft, REHeaderCenter,
                              REHeaderRight, CBHeaderMirror, CBHeaderLine, CBHeaderBox, CBHeaderShadow,
                              PBHeaderLine, HeaderLineColorBtn, PBHeaderShadow, HeaderShadowColorBtn));
    hfLayout->addWidget(group(QStringLiteral("Fußzeile"), "FooterGroup", REFooterLeft, REFooterCenter,
                              REFooterRight, CBFooterMirror, CBFooterLine, CBFooterBox, CBFooterShadow,
                              PBFooterLine, FooterLineColorBtn, PBFooterShadow, FooterShadowColorBtn));
    PageControl->addTab(HeaderFooterTS, QStringLiteral("Kopf- && Fußzeilen"));

    OkBtn = named(new QPushButton(QStringLiteral("OK")), "OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Abbrechen")), "CancelBtn");
    CancelBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl);
    main->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and stops the user from resizing
    // it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // FormCreate: the illustration and the working margins (defaults, millimetres).
    PageSetupImage->setPixmap(PageSetupPicture());
    // FMargins keeps the class defaults, in millimetres, until LoadSettings replaces them.
    FMargins = TSynEditPrintMargins();

    // The font chooser edits Font in place and returns false on cancel, leaving Font untouched;
    // ColorDialog below works the same way with a colour.
    FontDialog = [this](QFont& Font) {
        QFontDialog dialog(Font, this);
        dialog.setObjectName(QStringLiteral("FontDialog"));
        if (dialog.exec() != QDialog::Accepted) return false;
        Font = dialog.selectedFont();
        return true;
    };
    ColorDialog = [this](QColor& Color) {
        QColorDialog dialog(Color, this);
        dialog.setObjectName(QStringLiteral("ColorDialog"));
        if (dialog.exec() != QDialog::Accepted) return false;
        Color = dialog.selectedColor();
        return true;
    };

    connect(CBUnits, &QComboBox::currentIndexChanged, this, [this] { CBUnitsChange(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    // The actions follow the keyboard focus: a field entered becomes the current one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        // Focus entering one of the six fields makes that field current. Any other focus change
        // only re-checks the actions, which are enabled only while the current field has the
        // focus.
        if (auto* edit = qobject_cast<QTextEdit*>(Now); edit && richEdits().contains(edit))
            MakeFieldCurrent(edit);
        else
            CheckActionsOnFocus();
    });
    // Each field's document, alignment and char format start from the default header/footer font
    // before anything is loaded into it.
    for (QTextEdit* edit : richEdits())
        clearField(edit, DefaultHeaderFooterFont());
    FCurrentEdit = REHeaderLeft;
}

TPageSetupDialog::~TPageSetupDialog() {
    // The fields go after this class; the focus changes of their going must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
}

// ShowMargins and ReadMargins index this list with TMargin values. The indents therefore come
// before the internal margin, unlike the order of the dialog's grid.
QList<QLineEdit*> TPageSetupDialog::marginEdits() const {
    // The order of TSynEditPrintMargins::TMargin.
    return {EditLeft,
            EditRight,
            EditTop,
            EditBottom,
            EditGutter,
            EditHeader,
            EditFooter,
            EditLeftHFTextIndent,
            EditRightHFTextIndent,
            EditHFInternalMargin};
}

QList<QTextEdit*> TPageSetupDialog::richEdits() const {
    // The six header and footer fields, left, centre and right for the header first and then for
    // the footer.
    return {REHeaderLeft, REHeaderCenter, REHeaderRight, REFooterLeft, REFooterCenter, REFooterRight};
}

// Shows Margins in their own unit system and records each text shown, so that ReadMargins can tell
// untouched fields from edited ones.
void TPageSetupDialog::ShowMargins(const TSynEditPrintMargins& Margins) {
    {
        // Blocking the signals keeps setCurrentIndex from calling CBUnitsChange, which would read
        // and redisplay the margins while they are being shown.
        const QSignalBlocker block(CBUnits);
        CBUnits->setCurrentIndex(Margins.UnitSystem);
    }
    const QList<QLineEdit*> edits = marginEdits();
    FShownTexts.clear();
    for (int i = 0; i < TSynEditPrintMargins::mCount; ++i) {
        // The value comes in the current unit before it is formatted, e.g. a 25 mm margin shown in
        // cm is 25 / 10 = 2.5.
        FShownTexts << QString::fromStdU16String(
            vx::FloatToStr(Margins.Value(TSynEditPrintMargins::TMargin(i))));
        edits[i]->setText(FShownTexts.last());
    }
    CBMirrorMargins->setChecked(Margins.MirrorMargins);
}

// Reads the ten fields into Margins. It returns nullptr when all of them were read; otherwise it
// reports an error and returns the first field whose text is not a finite number.
QLineEdit* TPageSetupDialog::ReadMargins(TSynEditPrintMargins& Margins) {
    // While the unit box is changing, Margins keeps its old unit, so the fields are read in the
    // unit they were shown in; otherwise the box's index becomes the unit. max(0, …) turns the -1
    // of an empty selection into millimetres.
    if (!FUnitChanging) Margins.UnitSystem = TUnitSystem(std::max(0, CBUnits->currentIndex()));
    Margins.MirrorMargins = CBMirrorMargins->isChecked();
    const QList<QLineEdit*> edits = marginEdits();
    for (int i = 0; i < TSynEditPrintMargins::mCount; ++i) {
        const auto margin = TSynEditPrintMargins::TMargin(i);
        // A number nobody touched keeps its exact value: switching units back and forth must not
        // wear it down to 0,499999999999999.
        if (i < FShownTexts.size() && edits[i]->text() == FShownTexts[i] &&
            Margins.UnitSystem == FMargins.UnitSystem) {
            // The untouched field takes FMargins' exact millimetres. This only applies when both
            // use the same unit; when they differ, the text is parsed and scaled by Margins' unit
            // instead.
            Margins.SetMillimetres(margin, FMargins.Millimetres(margin));
            continue;
        }
        double value = 0;
        // Text that fails to parse, or that parses to an infinity or NaN, stops the reading at
        // this field.
        if (!vx::TryStrToFloat(edits[i]->text().toStdU16String(), value) || !std::isfinite(value)) {
            Prompts().MessageDlg(QStringLiteral("Invalid number!"), mtError, mbOK);
            return edits[i];
        }
        // SetValue converts from the current unit to millimetres, e.g. 1.5 in inches is stored as
        // 1.5 * 25.4 = 38.1.
        Margins.SetValue(margin, value);
    }
    return nullptr;
}

// Empties the field and sets up how it starts. Font becomes the field's default, the alignment
// follows its column (left, centre or right), and Font also becomes the format for new typing and
// for the empty first line.
void TPageSetupDialog::clearField(QTextEdit* Edit, const QFont& Font) {
    Edit->clear();
    Edit->document()->setDefaultFont(Font);
    QTextOption option = Edit->document()->defaultTextOption();
    Qt::Alignment alignment = Qt::AlignLeft;
    if (Edit == REHeaderCenter || Edit == REFooterCenter)
        alignment = Qt::AlignHCenter;
    else if (Edit == REHeaderRight || Edit == REFooterRight)
        alignment = Qt::AlignRight;
    option.setAlignment(alignment);
    Edit->document()->setDefaultTextOption(option);
    QTextCharFormat format;
    format.setFont(Font);
    QTextCursor cursor(Edit->document());
    // This is the empty line's own format, which lineFormat and wholeLine fall back to while the
    // line has no text.
    cursor.setBlockCharFormat(format);
    Edit->setCurrentCharFormat(format);
}

// Appends each item of HF whose alignment matches, each as a line of its own, in the order that
// Items() returns them.
void TPageSetupDialog::loadField(QTextEdit* Edit, const THeaderFooter& HF, TAlignment Alignment) {
    // The field is empty here: the first item fills its one block, every further one gets its own.
    bool first = true;
    QTextCursor cursor(Edit->document());
    for (const THeaderFooterItem& item : HF.Items()) {
        if (item.Alignment != Alignment) continue;
        // Moving to the end keeps the items in order; each item after the first opens a new block
        // there.
        cursor.movePosition(QTextCursor::End);
        if (!first) cursor.insertBlock();
        first = false;
        QTextCharFormat format;
        // FontPropertiesAll marks every font property as set, so the item's font is kept whole
        // rather than resolved against the field's default font.
        format.setFont(item.Font, QTextCharFormat::FontPropertiesAll);
        format.setForeground(item.Color);
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(qtAlignment(Alignment));
        cursor.setBlockFormat(blockFormat);
        // The block char format is set as well, so an item with empty text still carries its font
        // and colour.
        cursor.setBlockCharFormat(format);
        cursor.insertText(item.Text, format);
    }
}

// Fills every widget from Job and keeps Job's margins in FMargins as the baseline that ReadMargins
// compares against.
void TPageSetupDialog::LoadSettings(const TSynEditPrint& Job) {
    for (QTextEdit* edit : richEdits())
        edit->clear();
    FMargins = Job.Margins;
    ShowMargins(Job.Margins);
    CBLineNumbers->setChecked(Job.LineNumbers);
    CBLineNumbersInMargin->setChecked(Job.LineNumbersInMargin);
    CBHighlight->setChecked(Job.Highlight);
    CBColors->setChecked(Job.Colors);
    CBWrap->setChecked(Job.Wrap);
    for (QTextEdit* edit : {REHeaderLeft, REHeaderCenter, REHeaderRight})
        clearField(edit, Job.Header.DefaultFont);
    for (QTextEdit* edit : {REFooterLeft, REFooterCenter, REFooterRight})
        clearField(edit, Job.Footer.DefaultFont);
    CBHeaderLine->setChecked(Job.Header.FrameTypes & ftLine);
    CBHeaderBox->setChecked(Job.Header.FrameTypes & ftBox);
    CBHeaderShadow->setChecked(Job.Header.FrameTypes & ftShaded);
    CBFooterLine->setChecked(Job.Footer.FrameTypes & ftLine);
    CBFooterBox->setChecked(Job.Footer.FrameTypes & ftBox);
    CBFooterShadow->setChecked(Job.Footer.FrameTypes & ftShaded);
    PBHeaderLine->SetColor(Job.Header.LineColor);
    PBHeaderShadow->SetColor(Job.Header.ShadedColor);
    PBFooterLine->SetColor(Job.Footer.LineColor);
    PBFooterShadow->SetColor(Job.Footer.ShadedColor);
    CBHeaderMirror->setChecked(Job.Header.MirrorPosition);
    CBFooterMirror->setChecked(Job.Footer.MirrorPosition);
    // Items in line order; each lands on the next free line of the field of its alignment.
    THeader header = Job.Header;
    // FixLines runs on copies, so Job itself is not changed.
    header.FixLines();
    TFooter footer = Job.Footer;
    footer.FixLines();
    loadField(REHeaderLeft, header, taLeftJustify);
    loadField(REHeaderRight, header, taRightJustify);
    loadField(REHeaderCenter, header, taCenter);
    loadField(REFooterLeft, footer, taLeftJustify);
    loadField(REFooterRight, footer, taRightJustify);
    loadField(REFooterCenter, footer, taCenter);
    // Each field's caret is put at its start, so that editing begins on the first line.
    for (QTextEdit* edit : richEdits())
        edit->moveCursor(QTextCursor::Start);
}

// Replaces HF's items with the lines of the three fields, taking the left, centre and right field
// in turn. Each field's lines are numbered from 1, and a trailing empty line is dropped by
// fieldLines.
void TPageSetupDialog::storeFields(THeaderFooter& HF, QTextEdit* Left, QTextEdit* Center, QTextEdit* Right) {
    HF.Clear();
    const std::pair<QTextEdit*, TAlignment> fields[] = {
        {Left, taLeftJustify}, {Center, taCenter}, {Right, taRightJustify}};
    for (const auto& [edit, alignment] : fields) {
        int line = 0;
        for (const QTextBlock& block : fieldLines(edit)) {
            const QTextCharFormat format = lineFormat(block);
            // A line with no explicit foreground colour takes HF.DefaultColor.
            const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
                                     ? format.foreground().color()
                                     : HF.DefaultColor;
            // The line's font is resolved against the field's default font, so a format that sets
            // only some properties still gives a complete font.
            HF.Add(block.text(), lineFont(block, edit->document()->defaultFont()), alignment, ++line, color);
        }
    }
}

// Writes the widgets back into Job in this order: margins, options, frames, colours and mirroring,
// and last the items, which replace all of Job's earlier header and footer items.
void TPageSetupDialog::StoreSettings(TSynEditPrint& Job) {
    ReadMargins(Job.Margins);
    Job.LineNumbers = CBLineNumbers->isChecked();
    Job.LineNumbersInMargin = CBLineNumbersInMargin->isChecked();
    Job.Highlight = CBHighlight->isChecked();
    Job.Colors = CBColors->isChecked();
    Job.Wrap = CBWrap->isChecked();
    Job.Header.FrameTypes = frameTypes(CBHeaderLine, CBHeaderBox, CBHeaderShadow);
    Job.Header.LineColor = PBHeaderLine->Color();
    Job.Header.ShadedColor = PBHeaderShadow->Color();
    Job.Header.MirrorPosition = CBHeaderMirror->isChecked();
    Job.Footer.FrameTypes = frameTypes(CBFooterLine, CBFooterBox, CBFooterShadow);
    Job.Footer.LineColor = PBFooterLine->Color();
    Job.Footer.ShadedColor = PBFooterShadow->Color();
    Job.Footer.MirrorPosition = CBFooterMirror->isChecked();
    storeFields(Job.Header, REHeaderLeft, REHeaderCenter, REHeaderRight);
    storeFields(Job.Footer, REFooterLeft, REFooterCenter, REFooterRight);
}

// Converts the shown values when the unit changes. The fields are first read in the old unit into
// FMargins; FMargins then takes the new unit and is shown again. E.g. 25 mm switched to cm is read
// as 25 mm and shown as 2.5.
void TPageSetupDialog::CBUnitsChange() {
    // FUnitChanging makes ReadMargins keep FMargins' old unit instead of taking the box's new
    // index.
    FUnitChanging = true;
    QLineEdit* invalid = ReadMargins(FMargins);
    FUnitChanging = false;
    // An invalid field receives the focus, yet the display still switches units. The margins from
    // that field on keep the millimetres they had before.
    if (invalid) invalid->setFocus();
    FMargins.UnitSystem = TUnitSystem(std::max(0, CBUnits->currentIndex()));
    ShowMargins(FMargins);
}

void TPageSetupDialog::checkActions() {
    // The macro and format actions are enabled only while the current field itself has the
    // keyboard focus.
    const bool enabled = FCurrentEdit && FCurrentEdit->hasFocus();
    for (QAction* a :
         {PageNumCmd, PagesCmd, TimeCmd, DateCmd, TitleCmd, FontCmd, BoldCmd, ItalicCmd, UnderlineCmd})
        a->setEnabled(enabled);
}

// Each time the dialog is shown, it opens on the margins tab with the left header field current.
void TPageSetupDialog::FormShow() {
    FCurrentEdit = REHeaderLeft;
    PageControl->setCurrentWidget(MarginsTS);
    checkActions();
}

void TPageSetupDialog::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // A spontaneous show from the window system, such as restoring the window, does not reset the
    // dialog; only a show by the program does.
    if (!E->spontaneous()) FormShow();
}

void TPageSetupDialog::PageControlChange() {
    checkActions();
}

void TPageSetupDialog::MakeFieldCurrent(QTextEdit* Sender) {
    FCurrentEdit = Sender;
    FollowFieldCaret(Sender);
    checkActions();
}

void TPageSetupDialog::FollowFieldCaret(QTextEdit* Sender) {
    // Only the current field's caret moves FCurrentLine; caret changes in the other fields leave
    // it alone.
    if (Sender == FCurrentEdit) FCurrentLine = Sender->textCursor().blockNumber();
}

void TPageSetupDialog::CheckActionsOnFocus() {
    checkActions();
}

// insertText replaces any selection with the macro, and the caret then stands right after the
// macro.
void TPageSetupDialog::insertMacro(const QString& Macro) {
    if (!FCurrentEdit) return;
    QTextCursor cursor = FCurrentEdit->textCursor();
    cursor.insertText(Macro);
    // The cursor is a copy, so it has to be set back on the field to move the visible caret.
    FCurrentEdit->setTextCursor(cursor);
}

void TPageSetupDialog::PageNumCmdExecute() {
    insertMacro(QStringLiteral("$PAGENUM$"));
}
void TPageSetupDialog::PagesCmdExecute() {
    insertMacro(QStringLiteral("$PAGECOUNT$"));
}
void TPageSetupDialog::TimeCmdExecute() {
    insertMacro(QStringLiteral("$TIME$"));
}
void TPageSetupDialog::DateCmdExecute() {
    insertMacro(QStringLiteral("$DATE$"));
}
void TPageSetupDialog::TitleCmdExecute() {
    insertMacro(QStringLiteral("$TITLE$"));
}

// Runs Change on the whole of line FCurrentLine of the current field, with that line selected.
// Afterwards the caret goes back to where the old selection started, clamped to the document.
void TPageSetupDialog::formatLine(const std::function<void(QTextCursor& Line)>& Change) {
    if (!FCurrentEdit) return;
    FSavedSelStart = FCurrentEdit->textCursor().selectionStart();
    const QTextBlock block = FCurrentEdit->document()->findBlockByNumber(FCurrentLine);
    if (!block.isValid()) return;
    QTextCursor line(block);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    FCurrentEdit->setTextCursor(line);
    Change(line);
    QTextCursor caret(FCurrentEdit->document());
    // characterCount includes the final paragraph separator, so the count minus 1 is the last
    // caret position, e.g. for "ab" the count is 3 and positions run from 0 to 2.
    caret.setPosition(std::min(FSavedSelStart, FCurrentEdit->document()->characterCount() - 1));
    FCurrentEdit->setTextCursor(caret);
}

namespace {
// Applies a format to the line's text and to the line itself, so an empty line keeps it too.
void mergeLine(QTextCursor& Line, const QTextCharFormat& Format) {
    Line.mergeCharFormat(Format);
    Line.mergeBlockCharFormat(Format);
}
} // namespace

void TPageSetupDialog::FontCmdExecute() {
    formatLine([this](QTextCursor& Line) {
        // The chooser starts from the line's resolved font; on cancel nothing is merged.
        QFont font = lineFont(Line.block(), FCurrentEdit->document()->defaultFont());
        if (!FontDialog(font)) return;
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        mergeLine(Line, format);
    });
}

void TPageSetupDialog::BoldCmdExecute() {
    formatLine([](QTextCursor& Line) {
        // Works as a toggle: the line turns normal only when every character already has at least
        // bold weight. A line that is only partly bold becomes bold throughout.
        const bool bold =
            wholeLine(Line.block(), [](const QTextCharFormat& F) { return F.fontWeight() >= QFont::Bold; });
        QTextCharFormat format;
        format.setFontWeight(bold ? QFont::Normal : QFont::Bold);
        mergeLine(Line, format);
    });
}

void TPageSetupDialog::ItalicCmdExecute() {
    formatLine([](QTextCursor& Line) {
        // The same toggle as bold: a line that is italic throughout turns upright, and any mixed
        // line turns italic.
        const bool italic = wholeLine(Line.block(), [](const QTextCharFormat& F) { return F.fontItalic(); });
        QTextCharFormat format;
        format.setFontItalic(!italic);
        mergeLine(Line, format);
    });
}

void TPageSetupDialog::UnderlineCmdExecute() {
    formatLine([](QTextCursor& Line) {
        // The same toggle again, for underlining.
        const bool underline =
            wholeLine(Line.block(), [](const QTextCharFormat& F) { return F.fontUnderline(); });
        QTextCharFormat format;
        format.setFontUnderline(!underline);
        mergeLine(Line, format);
    });
}

// The swatch changes only when the chooser is accepted; its colour reaches the job through
// StoreSettings.
void TPageSetupDialog::chooseColor(TColorSwatch* Swatch) {
    QColor color = Swatch->Color();
    if (ColorDialog(color)) Swatch->SetColor(color);
}
