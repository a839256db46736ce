/*
 * Implements an extended colour chooser: a 256 by 256 field shows two components and a slider
 * column shows a third, all from either the RGB or the HSV family as chosen by six radio buttons,
 * beside number fields, DelphiEdit, HtmlEdit, swatch grids and a text sample. Every way of setting
 * a colour ends in the six number fields, where ZahlEditChange derives the other family, the
 * colour panel, both text fields and the sample. FUpdating stops re-entry while a family is
 * written. FRedraw, cleared by callers that redraw for themselves, keeps ZahlEditChange from
 * repainting the field and slider. TPaintPanel paints a colour with an optional picture and
 * reports mouse positions relative to its contents, and TMarkerShape draws the circle and bar
 * markers over the pictures.
 */
#include "html/dlgColorEx.h"

#include "platform/ScreenPixels.h"
#include "ui/FontSizes.h"
#include "ui/SessionNotes.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

const char* const ColorHelpAddress = "https://developer.mozilla.org/de/docs/Web/CSS/named-color";

namespace {
QColor qColor(TColor Color) {
    quint8 r, g, b;
    SplitColor(Color, r, g, b);
    return QColor(r, g, b);
}

// Field and slider geometry: the picture sits inside its panel with room for the markers' edges.
constexpr int FieldMargin = 6;
constexpr int SliderMargin = 3;

// updateDemoCaption shows the first caption while the current colour is the foreground and the
// second while it is the background.
const QString foregroundCaption = QStringLiteral("V\r\nG");
const QString backgroundCaption = QStringLiteral("H\r\nG");

// A bevelled colour panel of at least Size.
TPaintPanel* newPanel(QWidget* Parent, const char* Name, QFrame::Shadow Shadow, QSize Size) {
    auto* panel = new TPaintPanel(Parent);
    panel->setObjectName(QLatin1String(Name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(Shadow);
    panel->setMinimumSize(Size);
    return panel;
}

// A plain widget of exactly Size whose children sit at fixed places: a grid of colour swatches.
QWidget* swatchGrid(QGroupBox* Box, const char* Name, QSize Size) {
    // The grid is fixed to Size and pinned to the box's top left by the box's own layout; the
    // stretch takes any extra height.
    auto* grid = new QWidget(Box);
    grid->setObjectName(QLatin1String(Name));
    grid->setFixedSize(Size);
    auto* layout = new QVBoxLayout(Box);
    layout->addWidget(grid, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return grid;
}

// A palette glyph for the button of the system colour dialog.
QIcon paletteIcon() {
    // Draws four 8 by 8 squares in a 2 by 2 arrangement, each outlined in black, one pixel in from
    // the edge.
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor colors[4] = {Qt::red, QColor(0, 160, 0), Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        const QRect square(1 + (i % 2) * 8, 1 + (i / 2) * 8, 8, 8);
        p.fillRect(square, colors[i]);
        p.setPen(Qt::black);
        p.drawRect(square.adjusted(0, 0, -1, -1));
    }
    return QIcon(pixmap);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TPaintPanel, TMarkerShape

TPaintPanel::TPaintPanel(QWidget* Parent) : QFrame(Parent) {}

void TPaintPanel::SetColor(TColor Value) {
    FColor = Value;
    update();
}

void TPaintPanel::paintEvent(QPaintEvent* E) {
    {
        QPainter p(this);
        p.fillRect(contentsRect(), qColor(FColor));
        // The picture is drawn at its own size from the top left of the contents, and the colour
        // fills any part it leaves.
        if (!Picture.isNull()) p.drawImage(contentsRect().topLeft(), Picture);
    }
    QFrame::paintEvent(E);
}

void TPaintPanel::mousePressEvent(QMouseEvent* E) {
    // Local positions are measured from the top left of the contents rectangle, where the picture
    // starts; the global position is passed on for the screen picker.
    emit OnMouseDown(this, E->button(), E->position().toPoint() - contentsRect().topLeft(),
                     E->globalPosition().toPoint());
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* E) {
    emit OnMouseMove(this, E->buttons(), E->position().toPoint() - contentsRect().topLeft(),
                     E->globalPosition().toPoint());
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* E) {
    const QPoint pos = E->position().toPoint();
    emit OnMouseUp(this, E->button(), pos - contentsRect().topLeft(), E->globalPosition().toPoint());
    // OnClick follows only a left release inside the widget, so moving off before releasing gives
    // no click.
    if (E->button() == Qt::LeftButton && rect().contains(pos)) emit OnClick(this);
}

TMarkerShape::TMarkerShape(TKind Kind, QWidget* Parent) : QWidget(Parent), FKind(Kind) {
    // Mouse events pass through the marker to the picture beneath, so pressing on a marker still
    // sets the colour.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The circle is 12 by 12; the bar is 17 wide, the width of the slider picture, and 3 high.
    if (Kind == stCircle)
        resize(12, 12);
    else
        resize(17, 3);
}

void TMarkerShape::SetPenColor(TColor Value) {
    // An unchanged colour causes no repaint, although ReglerFarbe sets the pen on every redraw.
    if (FPenColor == Value) return;
    FPenColor = Value;
    update();
}

void TMarkerShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(qColor(FPenColor));
    p.setBrush(Qt::NoBrush);
    if (FKind == stCircle) {
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is inset by half a pixel so the antialiased one-pixel line stays inside the
        // widget.
        p.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
    } else {
        // The outline's last row and column are height - 1 and width - 1, so it fills the 17 by 3
        // bar exactly.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// TColorExDialog: creation

TColorExDialog::TColorExDialog(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(QStringLiteral("Farbe..."));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // ChooseColor and OpenUrl are members, so a caller can replace them; the defaults use the
    // system colour dialog and the desktop's URL handler. ChooseColor returns false on cancel and
    // leaves Color as it was.
    ChooseColor = [](QWidget* Parent, TColor& Color) {
        const QColor chosen = QColorDialog::getColor(qColor(Color), Parent, QStringLiteral("Farbe"));
        if (!chosen.isValid()) return false;
        Color = MakeColor(quint8(chosen.red()), quint8(chosen.green()), quint8(chosen.blue()));
        return true;
    };
    OpenUrl = [](const QUrl& Address) { QDesktopServices::openUrl(Address); };

    // FormCreate
    FBitmap = QImage(256, 256, QImage::Format_RGB32);
    // Both pictures must exist before createControls, because checking the red radio button there
    // already draws the field and slider.
    FSelBitmap = QImage(17, 256, QImage::Format_RGB32);
    createControls();
    createSwatches();
    // The sample picture is sized only now, after createControls has given DemoPaintBox its
    // geometry.
    FDemoBitmap = QImage(DemoPaintBox->contentsRect().size(), QImage::Format_RGB32);
    // The other colour starts as white, and the current colour starts as the foreground, set to
    // black by SetColorText.
    FOtherColor = 0xFFFFFF;
    FBackground = false;
    updateDemoCaption();
    SetColorText(QStringLiteral("#000000"));
}

TColorExDialog::~TColorExDialog() {
    // A picker interrupted by closing must not leave the owner hidden or the cursor changed.
    if (FPicking) ColorPanelMouseUp(Qt::LeftButton);
}

void TColorExDialog::createControls() {
    auto named = [](QWidget* W, const char* Name) {
        W->setObjectName(QLatin1String(Name));
        return W;
    };

    // A sunken holder with a picture that follows the left mouse button, pressed or dragged. Both are
    // pixel pictures: their sizes do not follow the font.
    auto picture = [&](QFrame*& Holder, const char* HolderName, QSize HolderSize, TPaintPanel*& Picture,
                       const char* PictureName, QRect PictureGeometry,
                       void (TColorExDialog::*Mouse)(QPoint)) {
        Holder = new QFrame(this);
        named(Holder, HolderName);
        Holder->setFrameShape(QFrame::StyledPanel);
        Holder->setFrameShadow(QFrame::Sunken);
        // The holder has a fixed size; the picture sits at PictureGeometry inside it, with a
        // margin left around it for the markers.
        Holder->setFixedSize(HolderSize);
        Picture = new TPaintPanel(Holder);
        named(Picture, PictureName);
        Picture->setGeometry(PictureGeometry);
        connect(Picture, &TPaintPanel::OnMouseDown, this,
                [this, Mouse](TPaintPanel*, Qt::MouseButton Button, QPoint Pos, QPoint) {
                    // Pressing and dragging with the left button both reach the same handler with
                    // the local position. While dragging, that position may lie outside the
                    // picture, and the handlers clamp it.
                    if (Button == Qt::LeftButton) (this->*Mouse)(Pos);
                });
        connect(Picture, &TPaintPanel::OnMouseMove, this,
                [this, Mouse](TPaintPanel*, Qt::MouseButtons Buttons, QPoint Pos, QPoint) {
                    if (Buttons & Qt::LeftButton) (this->*Mouse)(Pos);
                });
    };
    // The field holder is 268 by 268 (256 plus twice FieldMargin), with the picture at (6,6).
    picture(Panel, "Panel", QSize(256 + 2 * FieldMargin, 256 + 2 * FieldMargin), Image, "Image",
            QRect(FieldMargin, FieldMargin, 256, 256), &TColorExDialog::imageMouse);
    Image->setCursor(Qt::CrossCursor);
    Shape = new TMarkerShape(TMarkerShape::stCircle, Image);
    named(Shape, "Shape");
    // The slider holder is 17 + 2*3 + 4 = 27 wide and as high as the field holder; its picture
    // sits at x 5 and at the same top as the field.
    picture(SelPanel, "SelPanel", QSize(17 + 2 * SliderMargin + 4, Panel->height()), SelImage, "SelImage",
            QRect(SliderMargin + 2, FieldMargin, 17, 256), &TColorExDialog::selImageMouse);
    SelShape = new TMarkerShape(TMarkerShape::stBar, SelImage);
    named(SelShape, "SelShape");

    ColorPanel = newPanel(this, "ColorPanel", QFrame::Sunken, QSize(121, 41));
    // The colour panel gets the picker cursor only where screen pixels can be read; its tooltip
    // covers either case.
    if (ScreenPixelsAvailable()) {
        ColorPanel->setCursor(Qt::CrossCursor);
        ColorPanel->setToolTip(
            QStringLiteral("Maustaste gedrückt halten und zum gewünschten Bildpunkt des Bildschirms ziehen"));
    } else {
        ColorPanel->setToolTip(
            QStringLiteral("Farbe vom Bildschirm aufnehmen ist auf dieser Oberfläche nicht möglich"));
    }
    connect(ColorPanel, &TPaintPanel::OnMouseDown, this,
            [this](TPaintPanel*, Qt::MouseButton Button, QPoint, QPoint Global) {
                ColorPanelMouseDown(Button, Global);
            });
    connect(ColorPanel, &TPaintPanel::OnMouseMove, this,
            [this](TPaintPanel*, Qt::MouseButtons, QPoint, QPoint Global) { ColorPanelMouseMove(Global); });
    connect(ColorPanel, &TPaintPanel::OnMouseUp, this,
            [this](TPaintPanel*, Qt::MouseButton Button, QPoint, QPoint) { ColorPanelMouseUp(Button); });
    // OldColorPanel keeps the colour the dialog was opened with, as set by SetColorText.
    OldColorPanel = newPanel(this, "OldColorPanel", QFrame::Sunken, QSize(121, 41));
    // The two colour panels one above the other, then a number field for each colour model.
    auto* modelGrid = new QGridLayout;
    modelGrid->setVerticalSpacing(4);
    auto* colorPanels = new QVBoxLayout;
    colorPanels->setSpacing(0);
    colorPanels->addWidget(ColorPanel);
    colorPanels->addWidget(OldColorPanel);
    modelGrid->addLayout(colorPanels, 0, 0, 1, 2);
    // Row 1 is a 4 pixel gap; the six model rows start at grid row 2.
    modelGrid->setRowMinimumHeight(1, 4);

    struct TRow {
        TModel Model;
        QRadioButton** Radio;
        const char* RadioName;
        const char* Caption;
        QLineEdit** Edit;
        const char* EditName;
    };
    const TRow rows[] = {
        {cmRed, &RotRadioBtn, "RotRadioBtn", "Rot", &RotEdit, "RotEdit"},
        {cmGreen, &GruenRadioBtn, "GruenRadioBtn", "Grün", &GruenEdit, "GruenEdit"},
        {cmBlue, &BlauRadioBtn, "BlauRadioBtn", "Blau", &BlauEdit, "BlauEdit"},
        {cmHue, &HueRadioBtn, "HueRadioBtn", "Farbton", &HueEdit, "HueEdit"},
        {cmSaturation, &SaturationRadioBtn, "SaturationRadioBtn", "Sättigung", &SaturationEdit,
         "SaturationEdit"},
        {cmValue, &ValueRadioBtn, "ValueRadioBtn", "Helligkeit", &ValueEdit, "ValueEdit"},
    };
    int gridRow = 2;
    for (const TRow& row : rows) {
        auto* radio = new QRadioButton(QString::fromUtf8(row.Caption), this);
        named(radio, row.RadioName);
        *row.Radio = radio;
        auto* edit = new QLineEdit(this);
        named(edit, row.EditName);
        // Three digits allow up to 999; ZahlEditChange reduces typed values from 256 up to 255.
        edit->setMaxLength(3);
        SetEditWidthFor(edit, QStringLiteral("000"));
        modelGrid->addWidget(radio, gridRow, 0);
        modelGrid->addWidget(edit, gridRow++, 1);
        // The event filter admits only digits and steps the value with the arrow keys.
        edit->installEventFilter(this);
        *row.Edit = edit;
        // FRadios and FEdits are indexed by TModel, so a component's controls can be reached from
        // its model.
        FRadios[row.Model] = radio;
        FEdits[row.Model] = edit;
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { ZahlEditChange(edit); });
        // toggled also fires for the button being unchecked, so only the button becoming checked
        // redraws.
        connect(radio, &QRadioButton::toggled, this, [this](bool Checked) {
            if (Checked) {
                Zeichne();
                ZeichneSel();
            }
        });
    }
    modelGrid->setRowStretch(gridRow, 1);
    // Checking red here draws the field and slider for the first time, from empty fields that read
    // as 0.
    RotRadioBtn->setChecked(true);

    VgaGroupBox = new QGroupBox(QStringLiteral("VGA-Farben"), this);
    named(VgaGroupBox, "VgaGroupBox");
    // Eight columns at a 24 pixel pitch with 20 pixel swatches end at 7*24+20 = 188 = 24*8-4; two
    // rows give 44.
    FVgaGrid = swatchGrid(VgaGroupBox, "VgaGrid", QSize(24 * 8 - 4, 24 * 2 - 4));
    auto* textGrid = new QGridLayout;
    textGrid->addWidget(VgaGroupBox, 0, 0, 1, 2);
    textGrid->setRowMinimumHeight(1, 8);

    // A labelled text field; leaving it or pressing Enter applies its text (OK is not the default
    // button, so Enter never closes the dialog).
    auto textField = [&](const QString& Caption, const char* Name, int Row, void (TColorExDialog::*Apply)()) {
        auto* label = new QLabel(Caption, this);
        auto* edit = new QLineEdit(this);
        named(edit, Name);
        SetEditWidthFor(edit, QStringLiteral("$00FFFFFF"));
        textGrid->addWidget(label, Row, 0);
        textGrid->addWidget(edit, Row, 1, Qt::AlignLeft);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        // Enter applies the text through returnPressed; leaving the field applies it through the
        // event filter's focus-out branch.
        connect(edit, &QLineEdit::returnPressed, this, [this, Apply] { (this->*Apply)(); });
        return edit;
    };
    DelphiEdit = textField(QStringLiteral("Delphi"), "DelphiEdit", 2, &TColorExDialog::DelphiEditExit);
    HtmlEdit = textField(QStringLiteral("HTML"), "HtmlEdit", 3, &TColorExDialog::HtmlEditExit);
    UseNamesChkBox = new QCheckBox(QStringLiteral("Namen benutzen"), this);
    named(UseNamesChkBox, "UseNamesChkBox");
    textGrid->addWidget(UseNamesChkBox, 4, 1);
    textGrid->setRowMinimumHeight(5, 8);
    connect(UseNamesChkBox, &QCheckBox::clicked, this, [this] { UseNamesChkBoxClick(); });

    HelpSpeedButton = new QToolButton(this);
    named(HelpSpeedButton, "HelpSpeedButton");
    HelpSpeedButton->setText(QStringLiteral("?"));
    HelpSpeedButton->setToolTip(QStringLiteral("Hilfe zu Farbpaletten im Web"));
    connect(HelpSpeedButton, &QToolButton::clicked, this, [this] { HelpSpeedButtonClick(); });
    WinSpeedButton = new QToolButton(this);
    named(WinSpeedButton, "WinSpeedButton");
    WinSpeedButton->setIcon(paletteIcon());
    WinSpeedButton->setIconSize(QSize(18, 18));
    // The help button is as large as the palette button beside it.
    HelpSpeedButton->setMinimumSize(WinSpeedButton->sizeHint());
    auto* speedButtons = new QHBoxLayout;
    speedButtons->addWidget(HelpSpeedButton);
    speedButtons->addWidget(WinSpeedButton);
    speedButtons->addStretch(1);
    textGrid->addLayout(speedButtons, 6, 0, 1, 2);
    textGrid->setRowStretch(7, 1);
    WinSpeedButton->setToolTip(QStringLiteral("Farbauswahl des Systems"));
    connect(WinSpeedButton, &QToolButton::clicked, this, [this] { WinSpeedButtonClick(); });

    W3cGroupBox = new QGroupBox(QStringLiteral("W3C Namen"), this);
    named(W3cGroupBox, "W3cGroupBox");
    // Six columns at a 15 pixel pitch with 13 pixel swatches give 5*15+13 = 88 = 15*6-2; the
    // height leaves room for 24 rows.
    FW3cGrid = swatchGrid(W3cGroupBox, "W3cGrid", QSize(15 * 6 - 2, 15 * 24 - 2));

    // The text sample is a picture of its own size.
    DemoPanel = newPanel(this, "DemoPanel", QFrame::Sunken, QSize(409 + 2, 106 + 2));
    // The panel is fixed at 411 by 108 so its frame lies one pixel around the 409 by 106 sample.
    DemoPanel->setFixedSize(DemoPanel->minimumSize());
    DemoPaintBox = new TPaintPanel(DemoPanel);
    named(DemoPaintBox, "DemoPaintBox");
    DemoPaintBox->setGeometry(1, 1, 409, 106);
    DemoPaintBox->setCursor(Qt::PointingHandCursor);
    // A left click swaps the colours and their roles; a right release swaps only the colours.
    connect(DemoPaintBox, &TPaintPanel::OnClick, this, [this] { DemoPaintBoxClick(); });
    connect(DemoPaintBox, &TPaintPanel::OnMouseUp, this,
            [this](TPaintPanel*, Qt::MouseButton Button, QPoint, QPoint) { DemoPaintBoxMouseUp(Button); });

    DemoCaptionPanel = newPanel(this, "DemoCaptionPanel", QFrame::Raised, QSize(30, DemoPanel->height()));
    DemoCaptionPanel->SetColor(clBtnFace);
    DemoCaptionPanel->setCursor(Qt::PointingHandCursor);
    // The caption switches the roles like the sample itself.
    connect(DemoCaptionPanel, &TPaintPanel::OnClick, this, [this] { DemoPaintBoxClick(); });
    DemoLabel = new QLabel(DemoCaptionPanel);
    named(DemoLabel, "DemoLabel");
    // The label lets clicks through to the caption panel, whose OnClick does the swap.
    DemoLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    DemoLabel->setAlignment(Qt::AlignCenter);
    QFont captionFont = DemoLabel->font();
    captionFont.setBold(true);
    captionFont.setPixelSize(21);
    DemoLabel->setFont(captionFont);
    auto* captionLayout = new QVBoxLayout(DemoCaptionPanel);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    captionLayout->addWidget(DemoLabel);
    DemoCaptionPanel->setFixedHeight(DemoPanel->height());
    QPalette captionPalette = DemoLabel->palette();
    captionPalette.setColor(QPalette::WindowText, qColor(clInactiveCaption));
    DemoLabel->setPalette(captionPalette);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    named(OkBtn, "OkBtn");
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    named(CancelBtn, "CancelBtn");
    for (QPushButton* button : {OkBtn, CancelBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Field, slider, colour models and text fields side by side above the sample and the buttons;
    // the W3C names along the right edge. The window keeps the size its contents need.
    auto* demoRow = new QHBoxLayout;
    demoRow->setSpacing(5);
    demoRow->addWidget(DemoPanel);
    demoRow->addWidget(DemoCaptionPanel);
    demoRow->addSpacing(2);
    demoRow->addWidget(OkBtn, 0, Qt::AlignBottom);
    demoRow->addStretch(1);
    demoRow->addWidget(CancelBtn, 0, Qt::AlignBottom);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(9);
    grid->addWidget(Panel, 0, 0, Qt::AlignTop);
    grid->addWidget(SelPanel, 0, 1, Qt::AlignTop);
    grid->addLayout(modelGrid, 0, 2);
    grid->addLayout(textGrid, 0, 3);
    grid->addLayout(demoRow, 1, 0, 1, 4);
    grid->addWidget(W3cGroupBox, 0, 4, 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TColorExDialog::createSwatches() {
    auto swatch = [this](QWidget* Parent, const RColor& Row, QRect Geometry) {
        auto* panel = new TPaintPanel(Parent);
        panel->setGeometry(Geometry);
        // Each swatch shows SwapRB of its table value, carries the name as its tooltip, and passes
        // its colour to FarbeClick when clicked.
        panel->SetColor(SwapRB(Row.Value));
        panel->setToolTip(QString::fromUtf8(Row.Name));
        panel->setCursor(Qt::PointingHandCursor);
        connect(panel, &TPaintPanel::OnClick, this, &TColorExDialog::FarbeClick);
        return panel;
    };
    for (int i = 0; i < W3cColorCount; ++i)
        W3cSwatches << swatch(FW3cGrid, W3cColors[i], QRect(15 * (i % 6), 15 * (i / 6), 13, 13));
    for (int i = 0; i < VgaColorCount; ++i)
        VgaSwatches << swatch(FVgaGrid, VgaColors[i], QRect(24 * (i % 8), 24 * (i / 8), 20, 20));
}

bool TColorExDialog::Execute() {
    return exec() == QDialog::Accepted;
}

// Text changes only when the dialog is accepted; the dialog starts from it as if it had been typed
// into HtmlEdit.
bool ExecuteColorDialog(QWidget* Owner, QString& Text) {
    TColorExDialog dialog(Owner);
    dialog.SetColorText(Text);
    if (!dialog.Execute()) return false;
    Text = dialog.ColorText();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Colour text in and out

void TColorExDialog::SetColorText(const QString& Value) {
    // Going through HtmlEditExit sets the number fields, colour panel and DelphiEdit before
    // OldColorPanel copies the result.
    HtmlEdit->setText(Value);
    HtmlEditExit();
    OldColorPanel->SetColor(CurrentColor());
}

QString TColorExDialog::ColorText() {
    // HtmlEdit is applied first, so the text returned is the form writeHtmlEdit produces for its
    // colour.
    HtmlEditExit();
    return HtmlEdit->text();
}

// ---------------------------------------------------------------------------------------------
// Number fields

TColorExDialog::TModel TColorExDialog::selectedModel() const {
    // The first checked radio button wins; red is the fallback while none is checked.
    for (int model = cmRed; model <= cmValue; ++model)
        if (FRadios[model]->isChecked()) return TModel(model);
    return cmRed;
}

QLineEdit* TColorExDialog::modelEdit(TModel Model) const {
    return FEdits[Model];
}

namespace {
// The components along x and y of the field, by the component on the slider.
struct TFieldAxes {
    int X, Y;
};
// Entry N belongs to model N on the slider and names the models along x and y. Each entry stays
// within that model's family and leaves out the model itself, so field and slider together show
// all three components.
const TFieldAxes fieldAxes[6] = {{2, 1}, {2, 0}, {0, 1}, {4, 5}, {3, 5}, {3, 4}};
} // namespace

TColorExDialog::TModel TColorExDialog::fieldXModel() const {
    return TModel(fieldAxes[selectedModel()].X);
}

TColorExDialog::TModel TColorExDialog::fieldYModel() const {
    return TModel(fieldAxes[selectedModel()].Y);
}

int TColorExDialog::fieldValue(TModel Model) const {
    bool ok = false;
    const int value = modelEdit(Model)->text().toInt(&ok);
    // Text that is not a number counts as 0, and other values are clamped: "" gives 0, "300" gives
    // 255.
    return ok ? std::clamp(value, 0, 255) : 0;
}

void TColorExDialog::GetRGB(quint8& R, quint8& G, quint8& B) const {
    R = quint8(fieldValue(cmRed));
    G = quint8(fieldValue(cmGreen));
    B = quint8(fieldValue(cmBlue));
}

void TColorExDialog::GetHSV(quint8& H, quint8& S, quint8& V) const {
    H = quint8(fieldValue(cmHue));
    S = quint8(fieldValue(cmSaturation));
    V = quint8(fieldValue(cmValue));
}

void TColorExDialog::setEditValue(QLineEdit* Edit, int Value) {
    Edit->setText(QString::number(Value));
}

void TColorExDialog::writeModel(TModel First, quint8 A, quint8 B, quint8 C) {
    // FUpdating makes ZahlEditChange ignore the three textChanged signals these writes cause.
    FUpdating = true;
    setEditValue(FEdits[First], A);
    // This relies on a family's three models following each other, with First being cmRed or
    // cmHue.
    setEditValue(FEdits[First + 1], B);
    setEditValue(FEdits[First + 2], C);
    FUpdating = false;
}

void TColorExDialog::setCurrentColor(TColor Color) {
    ColorPanel->SetColor(Color);
}

void TColorExDialog::ZahlEditChange(QLineEdit* Sender) {
    if (FUpdating) return;
    // Values are clamped here only while FRedraw is set; values the dialog writes itself are
    // already within 0..255.
    if (FRedraw && Sender->text().toInt() >= 256) {
        // Setting the text comes back here with the clamped value, which does the rest.
        Sender->setText(QStringLiteral("255"));
        return;
    }
    const bool rgbChanged = Sender == RotEdit || Sender == GruenEdit || Sender == BlauEdit;
    const TModel selected = selectedModel();
    const bool hsvSelected = selected == cmHue || selected == cmSaturation || selected == cmValue;
    quint8 r, g, b, h, s, v;
    // A changed RGB field rewrites the HSV fields, and a changed HSV field rewrites the RGB
    // fields, so the two families agree after each change.
    if (rgbChanged) {
        GetRGB(r, g, b);
        RGBToHSV(r, g, b, h, s, v);
        writeModel(cmHue, h, s, v);
    } else {
        GetHSV(h, s, v);
        HSVToRGB(h, s, v, r, g, b);
        writeModel(cmRed, r, g, b);
    }
    setCurrentColor(MakeColor(r, g, b));
    if (FRedraw) {
        // Example: with Farbton selected and the red field changed, rgbChanged equals hsvSelected,
        // so field and slider both depend on the new value and both are redrawn.
        if (rgbChanged == hsvSelected) {
            // The other model is shown: every pixel depends on the changed value.
            Zeichne();
            ZeichneSel();
        } else if (Sender == modelEdit(selected)) {
            Zeichne();
        } else {
            ZeichneSel();
        }
    }
    // DelphiEdit shows the colour as a decimal TColor number.
    DelphiEdit->setText(QString::number(CurrentColor()));
    // FHash keeps the "#" as the user last typed it, or left it out, in HtmlEdit.
    writeHtmlEdit(FHash);
    DemoPaintBoxPaint();
}

void TColorExDialog::writeHtmlEdit(bool WithHash) {
    QString text;
    // A name is used only when the check box is set and ColorToName knows the colour; otherwise
    // the hex form follows.
    if (UseNamesChkBox->isChecked()) text = ColorToName(CurrentColor());
    if (text.isEmpty()) text = (WithHash ? QStringLiteral("#") : QString()) + ColorToHtml(CurrentColor());
    HtmlEdit->setText(text);
}

bool TColorExDialog::ZahlEditKeyPress(QChar Key) {
    return (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('\b');
}

bool TColorExDialog::BlauEditKeyDown(QLineEdit* Sender, int Key) {
    if (Key != Qt::Key_Up && Key != Qt::Key_Down) return false;
    bool ok = false;
    // Text that is not a number, such as an empty field, becomes 0; otherwise Up and Down step by
    // one within 0..255.
    int value = Sender->text().toInt(&ok);
    if (!ok)
        value = 0;
    else if (Key == Qt::Key_Up && value < 255)
        ++value;
    else if (Key == Qt::Key_Down && value > 0)
        --value;
    setEditValue(Sender, value);
    // Keeps the cursor after the last digit once the text has been replaced.
    Sender->end(false);
    return true;
}

bool TColorExDialog::eventFilter(QObject* Watched, QEvent* E) {
    auto* edit = qobject_cast<QLineEdit*>(Watched);
    if (!edit) return QDialog::eventFilter(Watched, E);
    // Every watched line edit other than HtmlEdit and DelphiEdit is one of the six number fields.
    const bool numberField = edit != HtmlEdit && edit != DelphiEdit;
    if (E->type() == QEvent::KeyPress && numberField) {
        auto* key = static_cast<QKeyEvent*>(E);
        // Returning true swallows Up and Down once they have stepped the value.
        if (BlauEditKeyDown(edit, key->key())) return true;
        // Only typed characters are filtered; editing keys and shortcuts carry no printable text.
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint() && !ZahlEditKeyPress(text[0])) return true;
    } else if (E->type() == QEvent::FocusOut) {
        // Leaving a text field applies it, like Enter does.
        if (edit == HtmlEdit)
            HtmlEditExit();
        else if (edit == DelphiEdit)
            DelphiEditExit();
    }
    return QDialog::eventFilter(Watched, E);
}

// ---------------------------------------------------------------------------------------------
// Applying a colour from outside the number fields

void TColorExDialog::applyColor(TColor Color) {
    quint8 r, g, b;
    SplitColor(Color, r, g, b);
    // ZahlEditChange runs as if blue had been typed: it fills the HSV fields, the colour panel and
    // both text fields. With FRedraw cleared it draws nothing, and the field and slider are then
    // drawn once here.
    FRedraw = false;
    writeModel(cmRed, r, g, b);
    ZahlEditChange(BlauEdit);
    Zeichne();
    ZeichneSel();
    FRedraw = true;
}

void TColorExDialog::HtmlEditExit() {
    const QString text = HtmlEdit->text();
    TColor color = NameToColor(text);
    // NoColorName marks text that names no colour; the check box shows whether a name was given.
    const bool named = color != NoColorName;
    UseNamesChkBox->setChecked(named);
    if (!named) {
        // Remembering the "#" lets writeHtmlEdit write the hex form back the way it was typed.
        FHash = text.startsWith(QLatin1Char('#'));
        color = HtmlToColor(text);
    }
    applyColor(color);
}

void TColorExDialog::DelphiEditExit() {
    bool ok = false;
    const int value = DelphiEdit->text().toInt(&ok);
    // Text that is not a number applies colour 0.
    applyColor(ok ? TColor(value) : 0);
}

void TColorExDialog::FarbeClick(TPaintPanel* Sender) {
    // A swatch goes through DelphiEdit, the same path as a typed number.
    DelphiEdit->setText(QString::number(Sender->Color()));
    DelphiEditExit();
}

void TColorExDialog::UseNamesChkBoxClick() {
    writeHtmlEdit(false);
}

void TColorExDialog::WinSpeedButtonClick() {
    TColor color = CurrentColor();
    // Nothing changes when no chooser is set or the chooser is cancelled.
    if (!ChooseColor || !ChooseColor(this, color)) return;
    DelphiEdit->setText(QString::number(color));
    DelphiEditExit();
}

void TColorExDialog::HelpSpeedButtonClick() {
    if (OpenUrl) OpenUrl(QUrl(QString::fromLatin1(ColorHelpAddress)));
}

// ---------------------------------------------------------------------------------------------
// Field and slider

namespace {
// The colour of three components of one family: red, green, blue, or hue, saturation, value.
QRgb familyColor(bool Hsv, const quint8 (&K)[3]) {
    if (!Hsv) return qRgb(K[0], K[1], K[2]);
    quint8 r, g, b;
    HSVToRGB(K[0], K[1], K[2], r, g, b);
    return qRgb(r, g, b);
}
} // namespace

void TColorExDialog::currentComponents(quint8 (&K)[3]) const {
    // Reads the three components of the selected model's family, RGB or HSV, in field order.
    if (selectedModel() <= cmBlue)
        GetRGB(K[0], K[1], K[2]);
    else
        GetHSV(K[0], K[1], K[2]);
}

void TColorExDialog::Zeichne() {
    const TModel model = selectedModel();
    const bool hsv = model > cmBlue;
    // % 3 turns a model into its position within the family's triple.
    const int xIndex = fieldXModel() % 3, yIndex = fieldYModel() % 3;
    quint8 k[3];
    currentComponents(k);
    // The slider's component is the same for every pixel of the field, and it also places the bar.
    const quint8 held = k[model % 3];
    for (int y = 0; y < 256; ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBitmap.scanLine(y));
        // The y component runs from 255 in the top row down to 0; x runs from 0 on the left to
        // 255.
        k[yIndex] = quint8(255 - y);
        for (int x = 0; x < 256; ++x) {
            k[xIndex] = quint8(x);
            line[x] = familyColor(hsv, k);
        }
    }
    Image->Picture = FBitmap;
    Image->update();
    // 8 is the middle of the 17 pixel column; the bar's height follows the slider component.
    SelShape->MoveCentreTo(QPoint(8, 255 - held));
    ReglerFarbe();
}

void TColorExDialog::ZeichneSel() {
    const TModel model = selectedModel();
    quint8 k[3];
    currentComponents(k);
    for (int y = 0; y < 256; ++y) {
        // Only the slider's own component varies down the column; each row is one colour across
        // its 17 pixels.
        k[model % 3] = quint8(255 - y);
        auto* line = reinterpret_cast<QRgb*>(FSelBitmap.scanLine(y));
        std::fill(line, line + FSelBitmap.width(), familyColor(model > cmBlue, k));
    }
    SelImage->Picture = FSelBitmap;
    SelImage->update();
    // The circle sits at the x and y components, with y counted from the top.
    Shape->MoveCentreTo(QPoint(fieldValue(fieldXModel()), 255 - fieldValue(fieldYModel())));
    ReglerFarbe();
}

void TColorExDialog::ReglerFarbe() {
    auto pixel = [](const QImage& Picture, QPoint At) {
        // A marker's centre may lie on or beyond an edge, so the pixel is read at the nearest
        // position inside the picture.
        const QRgb c = Picture.pixel(std::clamp(At.x(), 0, Picture.width() - 1),
                                     std::clamp(At.y(), 0, Picture.height() - 1));
        return MakeColor(quint8(qRed(c)), quint8(qGreen(c)), quint8(qBlue(c)));
    };
    // Each marker is drawn in ContrastColor of the pixel under its centre, so it stays visible on
    // any colour.
    Shape->SetPenColor(ContrastColor(pixel(FBitmap, Shape->Centre())));
    SelShape->SetPenColor(ContrastColor(pixel(FSelBitmap, SelShape->Centre())));
}

void TColorExDialog::imageMouse(QPoint Pos) {
    // Field and slider ignore the mouse while the screen picker runs.
    if (FPicking) return;
    // With FRedraw cleared, the two writes only update the colour. The field's pixels do not
    // depend on its own axes, so only the slider is redrawn, which also moves the circle.
    FRedraw = false;
    // Example: a press at (300, -5) is clamped to (255, 0), giving 255 along x and 255 along y.
    setEditValue(modelEdit(fieldXModel()), std::clamp(Pos.x(), 0, 255));
    setEditValue(modelEdit(fieldYModel()), 255 - std::clamp(Pos.y(), 0, 255));
    ZeichneSel();
    FRedraw = true;
}

void TColorExDialog::selImageMouse(QPoint Pos) {
    if (FPicking) return;
    FRedraw = false;
    // The slider's top is 255. The new component changes the field, so the field is redrawn, which
    // also moves the bar.
    setEditValue(modelEdit(selectedModel()), 255 - std::clamp(Pos.y(), 0, 255));
    Zeichne();
    FRedraw = true;
}

// ---------------------------------------------------------------------------------------------
// Screen picker: while the left button is held after pressing it on the colour panel, the panel keeps
// the mouse (the window system's implicit grab), so every move anywhere on the screen arrives here.

void TColorExDialog::ColorPanelMouseDown(Qt::MouseButton Button, QPoint GlobalPos) {
    if (Button != Qt::LeftButton || FPicking) return;
    // Picking needs readable screen pixels; otherwise the press is ignored.
    if (RefuseWithoutX11(TX11Feature::ScreenColour) || !ScreenPixelsAvailable()) return;
    FPicking = true;
    // The owner's window is hidden while picking, and it is remembered only when it was visible,
    // so the release shows exactly what was hidden.
    FHiddenOwner = parentWidget() ? parentWidget()->window() : nullptr;
    if (FHiddenOwner && FHiddenOwner->isVisible())
        FHiddenOwner->hide();
    else
        FHiddenOwner = nullptr;
    // The override cursor applies everywhere while the button is held; ColorPanelMouseUp restores
    // it.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // FRedraw stays cleared while picking, so values written by pickAt update the colour and text
    // fields. They do not redraw the field, which shows the magnified screen instead.
    FRedraw = false;
    Shape->hide();
    FBitmap.fill(Qt::white);
    Image->Picture = FBitmap;
    Image->update();
    pickAt(GlobalPos);
}

void TColorExDialog::ColorPanelMouseMove(QPoint GlobalPos) {
    if (FPicking) pickAt(GlobalPos);
}

void TColorExDialog::ColorPanelMouseUp(Qt::MouseButton Button) {
    // Only releasing the left button ends picking, so other buttons released in the meantime
    // change nothing.
    if (!FPicking || Button != Qt::LeftButton) return;
    FPicking = false;
    Shape->show();
    // The field and slider are redrawn from the picked values, and afterwards the dialog is raised
    // and activated again.
    Zeichne();
    ZeichneSel();
    FRedraw = true;
    QApplication::restoreOverrideCursor();
    if (FHiddenOwner) FHiddenOwner->show();
    FHiddenOwner = nullptr;
    raise();
    activateWindow();
}

void TColorExDialog::pickAt(QPoint GlobalPos) {
    // Grabs a 16 by 16 square with the cursor's pixel at (7, 7).
    const QImage pixels = GrabScreenPixels(QRect(GlobalPos - QPoint(7, 7), QSize(16, 16)));
    // A failed grab leaves the colour and the field as they were.
    if (pixels.isNull()) return;
    const QRgb picked = pixels.pixel(7, 7);
    // Each write passes through ZahlEditChange, which keeps the colour panel, HSV fields and text
    // fields current.
    setEditValue(RotEdit, qRed(picked));
    setEditValue(GruenEdit, qGreen(picked));
    setEditValue(BlauEdit, qBlue(picked));

    QPainter p(&FBitmap);
    // Each screen pixel becomes a 16 by 16 block, and the blocks fill the 256 by 256 field.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p.fillRect(x * 16, y * 16, 16, 16, QColor(pixels.pixel(x, y)));
    const QColor contrast = qColor(ContrastColor(CurrentColor()));
    // 112 = 7 * 16, the block of the cursor's pixel, which is outlined and cross-hatched in a
    // contrast colour.
    const QRect centre(112, 112, 16, 16);
    p.setPen(contrast);
    p.setBrush(QBrush(contrast, Qt::DiagCrossPattern));
    p.drawRect(centre.adjusted(0, 0, -1, -1));
    p.end();
    Image->Picture = FBitmap;
    Image->update();
}

// ---------------------------------------------------------------------------------------------
// Text sample

void TColorExDialog::DemoPaintBoxPaint() {
    const QColor current = qColor(CurrentColor());
    const QColor other = qColor(FOtherColor);
    // The current colour is the background while FBackground is set and the text colour otherwise;
    // FOtherColor takes the other role.
    FDemoBitmap.fill(FBackground ? current : other);
    QPainter p(&FDemoBitmap);
    p.setPen(FBackground ? other : current);

    struct TPiece {
        const char* Text;
        bool Bold, Italic;
    };
    using TLine = std::initializer_list<TPiece>;
    auto pieceFont = [](const char* Family, qreal PointSize, const TPiece& Piece) {
        QFont font(QString::fromLatin1(Family));
        font.setPointSizeF(PointSize);
        font.setBold(Piece.Bold);
        font.setItalic(Piece.Italic);
        return font;
    };
    auto lineWidth = [&](const char* Family, qreal PointSize, TLine Pieces) {
        qreal width = 0;
        for (const TPiece& piece : Pieces)
            width += QFontMetricsF(pieceFont(Family, PointSize, piece))
                         .horizontalAdvance(QString::fromUtf8(piece.Text));
        return width;
    };
    // 12 points, unless the font that stands in for the named one is wider than the sample.
    auto pointSize = [&](const char* Family, TLine First, TLine Second) {
        // Example: a width of 409 leaves 399; if the wider line measures 456 at 12 points, the
        // size becomes 12 * 399 / 456 = 10.5.
        const qreal room = FDemoBitmap.width() - 10;
        const qreal widest = std::max(lineWidth(Family, 12, First), lineWidth(Family, 12, Second));
        return widest > room ? 12 * room / widest : 12.0;
    };
    auto draw = [&](const char* Family, qreal PointSize, int Y, TLine Pieces) {
        // A line's pieces are drawn one after another, each in its own weight and slant, starting
        // 5 pixels in.
        qreal x = 5;
        for (const TPiece& piece : Pieces) {
            const QFont font = pieceFont(Family, PointSize, piece);
            const QFontMetricsF metrics(font);
            const QString text = QString::fromUtf8(piece.Text);
            p.setFont(font);
            // drawText takes the baseline, so the ascent is added to put the top of the line at Y.
            p.drawText(QPointF(x, Y + metrics.ascent()), text);
            x += metrics.horizontalAdvance(text);
        }
    };
    const TLine german1 = {{"Franz jagt im komplett verwahrlosten Taxi quer durch Berlin.", false, false}};
    const TLine german2 = {{"Franz jagt im ", true, false},
                           {"komplett verwahrlosten ", true, true},
                           {"Taxi quer durch Berlin.", false, true}};
    const TLine english1 = {{"The quick brown fox jumps over the lazy dog.", false, false}};
    const TLine english2 = {
        {"The quick brown ", true, false}, {"fox jumps over ", true, true}, {"the lazy dog.", false, true}};
    // Both lines of one family share one size, so the plain line and the styled line stay
    // comparable.
    const qreal serifSize = pointSize("Times New Roman", german1, german2);
    const qreal sansSize = pointSize("Arial", english1, english2);
    // The four lines start at 5, 30, 55 and 80 pixels, 25 apart within the 106 pixel sample.
    draw("Times New Roman", serifSize, 5, german1);
    draw("Times New Roman", serifSize, 30, german2);
    draw("Arial", sansSize, 55, english1);
    draw("Arial", sansSize, 80, english2);
    p.end();
    DemoPaintBox->Picture = FDemoBitmap;
    DemoPaintBox->update();
}

void TColorExDialog::updateDemoCaption() {
    DemoLabel->setText(FBackground ? backgroundCaption : foregroundCaption);
    const QString hint = FBackground ? QStringLiteral("Hintergrund") : QStringLiteral("Vordergrund");
    DemoLabel->setToolTip(hint);
    DemoCaptionPanel->setToolTip(hint);
}

void TColorExDialog::DemoPaintBoxClick() {
    // The colours swap roles: the former other colour becomes the current one through DelphiEdit,
    // and the current one becomes the other.
    FBackground = !FBackground;
    updateDemoCaption();
    const TColor other = FOtherColor;
    FOtherColor = CurrentColor();
    DelphiEdit->setText(QString::number(other));
    DelphiEditExit();
}

void TColorExDialog::DemoPaintBoxMouseUp(Qt::MouseButton Button) {
    // Only a right release acts here; the left button is handled by OnClick. The colours swap
    // while FBackground stays as it is.
    if (Button != Qt::RightButton) return;
    const TColor other = FOtherColor;
    FOtherColor = CurrentColor();
    DelphiEdit->setText(QString::number(other));
    DelphiEditExit();
}
