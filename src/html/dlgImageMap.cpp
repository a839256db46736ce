/*
 * Runs an image map editor: a picture in a scroll area, a list of area lines that ends with an
 * entry for a new area, and fields laid out like an area element that edit the selected line.
 * TMapPaintBox forwards paint and mouse events to the dialog, which collects clicked points into
 * FCoords, mirrors them into CoordsEdit and draws either the finished shape or a rubber band
 * following the mouse. FShapeFinished decides whether clicks still add points, while FFilling and
 * FSettingRow keep the field and row handlers from feeding back into each other. On opening, map
 * markup in MapHtml is parsed and its pictures loaded, or a picture is asked for; on OK the list
 * and options are turned back into MapHtml.
 */
#include "html/dlgImageMap.h"

#include "html/DialogParts.h"
#include "html/ImageMap.h"
#include "platform/Instance.h"
#include "ui/FontSizes.h"
#include "ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Side in pixels of the blank white picture shown until an image is loaded.
constexpr int emptyPictureSize = 500;

QLabel* templateLabel(const QString& Text, QWidget* Parent) {
    auto* label = new QLabel(Text, Parent);
    // The captions are pieces of markup and must show as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* edit(const char* Name, QWidget* Parent) {
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    return e;
}

// The picture formats offered: those of the usual list that the installed readers understand.
QString pictureFilter() {
    struct TFormat {
        const char* Description;
        QStringList Extensions;
    };
    const TFormat formats[] = {{"Bitmaps", {"bmp"}},     {"JPEG-Bilder", {"jpg", "jpeg"}},
                               {"GIF-Bilder", {"gif"}},  {"PNG-Bilder", {"png"}},
                               {"Symbole", {"ico"}},     {"SVG-Grafiken", {"svg"}},
                               {"WebP-Bilder", {"webp"}}};
    // Each extension is checked against the reader names as bytes; a format whose extensions none
    // of the readers know gets no entry below.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList all;
    QStringList parts;
    for (const TFormat& f : formats) {
        QStringList patterns;
        for (const QString& ext : f.Extensions)
            if (readable.contains(ext.toLatin1())) patterns << QStringLiteral("*.") + ext;
        if (patterns.isEmpty()) continue;
        all << patterns;
        const QString joined = patterns.join(QLatin1Char(';'));
        // Each format adds two entries, its caption and its pattern list, so the final string
        // alternates caption and pattern joined by '|'; with jpg, jpeg and png readable it reads
        // "Alle Bilder (*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|JPEG-Bilder
        // (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG-Bilder (*.png)|*.png|Alle Dateien (*.*)|*.*".
        parts << QString::fromLatin1(f.Description) + QStringLiteral(" (") + joined + QLatin1Char(')')
              << joined;
    }
    const QString joinedAll = all.join(QLatin1Char(';'));
    return (QStringList{QStringLiteral("Alle Bilder (") + joinedAll + QLatin1Char(')'), joinedAll} + parts +
            QStringList{QStringLiteral("Alle Dateien (*.*)"), QStringLiteral("*.*")})
        .join(QLatin1Char('|'));
}

QString loadErrorReason(QImageReader::ImageReaderError Error, const QString& FileName) {
    // Checked before the reader's error, so a missing file is reported as missing whatever the
    // reader said.
    if (!QFileInfo::exists(FileName)) return QStringLiteral("Die Datei existiert nicht.");
    switch (Error) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("Das Bildformat wird nicht unterstützt.");
    case QImageReader::InvalidDataError:
        return QStringLiteral("Die Bilddaten sind beschädigt oder unvollständig.");
    // Every other reader error, such as a device error, gets the general message.
    default:
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    }
}
} // namespace

// ---- paint box ----

TMapPaintBox::TMapPaintBox(TImageMapDialog* Dialog) : QWidget(nullptr), FDialog(Dialog) {
    setObjectName(QStringLiteral("PaintBox"));
    // Tracking delivers moves with no button held, which the rubber band needs.
    setMouseTracking(true);
    // Taking the focus on a click lets a typed coordinate text be read before the click adds a point.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    // PaintBoxPaint first covers the whole widget with the picture, and the widget has the
    // picture's size, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FDialog->PaintBoxPaint(painter);
}

void TMapPaintBox::mouseReleaseEvent(QMouseEvent* E) {
    // Points are taken on release, not on press; every button is passed on and sorted out by the
    // dialog.
    FDialog->PaintBoxMouseUp(E->button(), E->position().toPoint());
}

void TMapPaintBox::mouseDoubleClickEvent(QMouseEvent* E) {
    // Qt sends press, release, double click, release, so the first click's release has already
    // added the point before the polygon is closed here, and the second release then finds the
    // shape finished and adds nothing.
    if (E->button() == Qt::LeftButton) FDialog->PaintBoxDblClick();
}

void TMapPaintBox::mouseMoveEvent(QMouseEvent* E) {
    FDialog->PaintBoxMouseMove(E->position().toPoint());
}

// ---- dialog ----

TImageMapDialog::TImageMapDialog(QWidget* Owner, const QString& DocumentFile)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FDocumentFile(DocumentFile) {
    setObjectName(QStringLiteral("ImageMapDialog"));
    setWindowTitle(QStringLiteral("ImageMap..."));
    setSizeGripEnabled(true);
    // A start size in the dialog's font; the picture is shown at its own size and scrolls.
    resize(CharSize(this, 95, 38));

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* mapMenu = MainMenu->addMenu(QStringLiteral("&ImageMap"));
    mapMenu->menuAction()->setObjectName(QStringLiteral("ImageMapMenu"));
    // Each menu entry is created and wired to its handler through a member pointer, the same way
    // for all four.
    auto entry = [&](const char* Name, const QString& Caption, void (TImageMapDialog::*Handler)()) {
        QAction* a = mapMenu->addAction(Caption);
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
        return a;
    };
    NewMenu = entry("NewMenu", QStringLiteral("&Neu ..."), &TImageMapDialog::NewMenuClick);
    LoadImageMenu =
        entry("LoadImageMenu", QStringLiteral("&Bild laden ..."), &TImageMapDialog::LoadImageMenuClick);
    mapMenu->addSeparator();
    OkMenu = entry("OkMenu", QStringLiteral("&Einfügen"), &TImageMapDialog::OkMenuClick);
    CancelMenu = entry("CancelMenu", QStringLiteral("&Abbrechen"), &TImageMapDialog::CancelMenuClick);

    // Until a picture is loaded this blank one is shown, and with FImageFile still empty no rubber
    // band is drawn on it.
    FPicture = QImage(emptyPictureSize, emptyPictureSize, QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    PaintBox = new TMapPaintBox(this);
    // The paint box has exactly the picture's size, so widget and picture coordinates match and
    // larger pictures scroll.
    PaintBox->setFixedSize(FPicture.size());
    ScrollBox->setWidget(PaintBox);

    MapListBox = new QListWidget(this);
    MapListBox->setObjectName(QStringLiteral("MapListBox"));
    // The last row is kept as this new-area entry: it stands for the area being drawn, cannot be
    // deleted, and new lines are inserted before it.
    MapListBox->addItem(NewAreaEntry());
    MapListBox->setCurrentRow(0);
    // The dialog's event filter watches key releases here to delete lines.
    MapListBox->installEventFilter(this);

    ShapeComboBox = new QComboBox(this);
    ShapeComboBox->setObjectName(QStringLiteral("ShapeComboBox"));
    ShapeComboBox->addItems({MapShapeName(msRect), MapShapeName(msCircle), MapShapeName(msPoly)});
    // The combo's index is compared directly with msRect, msCircle and msPoly, so the items must
    // stay in that order.
    ShapeComboBox->setCurrentIndex(msPoly);
    CoordsEdit = edit("CoordsEdit", this);
    // The event filter catches the focus leaving the field and calls CoordsEditExit.
    CoordsEdit->installEventFilter(this);
    HrefEdit = edit("HrefEdit", this);
    AltEdit = edit("AltEdit", this);
    RestEdit = edit("RestEdit", this);
    NameEdit = edit("NameEdit", this);
    ImgChkBox = NewCheckBox(this, "ImgChkBox", QStringLiteral("Img-Tag"));
    MapChkBox = NewCheckBox(this, "MapChkBox", QStringLiteral("Map-Tag"));
    OkBtn = NewButton(this, "OkBtn", QStringLiteral("&OK"), true);
    CancelBtn = NewButton(this, "CancelBtn", QStringLiteral("&Abbrechen"));

    // The fields read like the element they build.
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(2);
    row1->addWidget(templateLabel(QStringLiteral("<area shape=\""), this));
    row1->addWidget(ShapeComboBox);
    row1->addWidget(templateLabel(QStringLiteral("\" coords=\""), this));
    row1->addWidget(CoordsEdit, 1);
    row1->addWidget(templateLabel(QStringLiteral("\""), this));
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(2);
    row2->addWidget(templateLabel(QStringLiteral("href=\""), this));
    row2->addWidget(HrefEdit, 3);
    row2->addWidget(templateLabel(QStringLiteral("\" alt=\""), this));
    row2->addWidget(AltEdit, 2);
    row2->addWidget(templateLabel(QStringLiteral("\""), this));
    auto* row3 = new QHBoxLayout;
    row3->setSpacing(2);
    row3->addWidget(RestEdit, 1);
    row3->addWidget(templateLabel(QStringLiteral(">"), this));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* row4 = new QHBoxLayout;
    auto* nameLabel = templateLabel(QStringLiteral("Name"), this);
    nameLabel->setBuddy(NameEdit);
    row4->addWidget(nameLabel);
    row4->addWidget(NameEdit, 1);
    row4->addSpacing(8);
    row4->addWidget(ImgChkBox);
    row4->addWidget(MapChkBox);
    row4->addSpacing(16);
    row4->addLayout(ButtonRow({OkBtn, CancelBtn}));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ScrollBox, 3);
    layout->addWidget(MapListBox, 1);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);
    layout->addWidget(line);
    layout->addLayout(row4);

    // Row changes made through selectRow set FSettingRow and so do not reload the fields; only a
    // choice by the user refills them.
    connect(MapListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FSettingRow) MapListBoxClick();
    });
    // itemClicked also fires for the row that is already selected, which currentRowChanged does
    // not report, so clicking it reloads its fields and drops points drawn but not yet stored.
    connect(MapListBox, &QListWidget::itemClicked, this, [this] { MapListBoxClick(); });
    // Every edit in any field rebuilds the current line from all fields.
    for (QLineEdit* e : {CoordsEdit, HrefEdit, AltEdit, RestEdit, NameEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { CoordsEditChange(); });
    // A shape change only rechecks and repaints; the stored line keeps its old shape text until a
    // field is edited.
    connect(ShapeComboBox, &QComboBox::currentIndexChanged, this, [this] { coordsChanged(); });
    // The button and the menu entry share OkMenuClick, which builds MapHtml before accepting.
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkMenuClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TImageMapDialog::Execute() {
    // If no picture is chosen when one is needed, the dialog is never shown and Execute returns
    // false.
    if (!FormShow()) return false;
    return exec() == QDialog::Accepted;
}

QStringList TImageMapDialog::AreaLines() const {
    QStringList lines;
    for (int i = 0; i < MapListBox->count(); ++i)
        lines << MapListBox->item(i)->text();
    return lines;
}

QString TImageMapDialog::programFile() const {
    return QCoreApplication::applicationFilePath();
}

QString TImageMapDialog::shapeName() const {
    return ShapeComboBox->currentText();
}

void TImageMapDialog::selectRow(int Row) {
    // The flag is held only around this one change, so the currentRowChanged handler skips just
    // the change made here.
    FSettingRow = true;
    MapListBox->setCurrentRow(Row);
    FSettingRow = false;
}

// ---- pictures ----

bool TImageMapDialog::SelectImage() {
    TFileDialogOptions options;
    options.Title = QStringLiteral("Bild laden ...");
    options.Filter = pictureFilter();
    // Starts in the document's folder, or in the program folder when there is no document file.
    options.InitialDir = FDocumentFile.isEmpty() ? ProgramFolder() : QFileInfo(FDocumentFile).absolutePath();
    options.PicturePreview = true;
    QString fileName;
    if (!Prompts().OpenFileName(options, fileName)) return false;
    return LoadBild(fileName);
}

bool TImageMapDialog::LoadBild(const QString& FileName) {
    QImageReader reader(FileName);
    // Any orientation stored in the file is applied, so clicked coordinates refer to the picture
    // as turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        // On failure FPicture, FImageFile and the paint box keep the previous picture.
        Prompts().MessageDlg(QStringLiteral("Das Bild \"%1\" kann nicht geladen werden.\r\n%2")
                                 .arg(FileName, loadErrorReason(reader.error(), FileName)),
                             mtError, mbOK);
        return false;
    }
    // Transparent parts show white, as they will on most pages.
    FPicture = QImage(image.size(), QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    {
        QPainter painter(&FPicture);
        // Drawing onto the white fill blends any transparency into a picture without alpha.
        painter.drawImage(0, 0, image);
    }
    // The paint box follows the new size, and the scroll area adjusts to it.
    PaintBox->setFixedSize(FPicture.size());
    // The absolute path is later handed to ImageLinkPath together with the document file.
    FImageFile = QFileInfo(FileName).absoluteFilePath();
    PaintBox->update();
    return true;
}

void TImageMapDialog::ResetMap() {
    MapListBox->clear();
    MapListBox->addItem(NewAreaEntry());
    selectRow(0);
    MapChkBox->setChecked(true);
    ImgChkBox->setChecked(true);
    NameEdit->clear();
    // MapListBoxClick empties the fields and sets FShapeFinished, then readCoords clears it again
    // because the coordinates are empty, so the next click starts a new shape.
    MapListBoxClick();
}

// ---- opening ----

bool TImageMapDialog::FormShow() {
    // With no markup to edit a picture must be chosen; cancelling that cancels the whole dialog.
    if (MapHtml.isEmpty()) {
        if (!SelectImage()) return false;
        ResetMap();
        return true;
    }
    MapListBox->clear();
    // Cleared so that afterwards it shows whether any of the parsed sources could be loaded.
    FImageFile.clear();
    const TParsedMapHtml parsed = ParseMapHtml(MapHtml);
    NameEdit->setText(parsed.Name);
    MapChkBox->setChecked(parsed.HasMapTag);
    MapListBox->addItems(parsed.Areas);
    for (const QString& src : parsed.ImageSources)
        LoadBild(ResolveImageSource(src, FDocumentFile, programFile()));
    // Added after the parsed areas so that it is the last row.
    MapListBox->addItem(NewAreaEntry());
    if (!FImageFile.isEmpty()) {
        ImgChkBox->setChecked(true);
    } else {
        if (!SelectImage()) return false;
        // An img element whose picture could not be loaded is written again with the new picture.
        ImgChkBox->setChecked(!parsed.ImageSources.isEmpty());
    }
    // Opens on the new-area entry, so the existing lines are listed but their values do not fill
    // the fields.
    selectRow(MapListBox->count() - 1);
    MapListBoxClick();
    return true;
}

// ---- the area list ----

void TImageMapDialog::MapListBoxClick() {
    const int row = MapListBox->currentRow();
    // The row is -1 while the list is empty, for example while it is being cleared.
    if (row < 0) return;
    if (row == MapListBox->count() - 1) {
        // CoordsEdit is emptied first: each clear calls CoordsEditChange on the new-area row, and
        // with coordinates already empty no line is inserted, whereas clearing another field first
        // would insert a copy of the previous row's coordinates.
        CoordsEdit->clear();
        HrefEdit->clear();
        AltEdit->clear();
        RestEdit->clear();
    } else {
        // Without FFilling each setText would rewrite the line from half-filled fields, such as
        // new coordinates with the old href.
        FFilling = true;
        const TAreaFields f = ParseAreaLine(MapListBox->item(row)->text());
        // A negative shape means none was recognised, and the combo keeps its current choice.
        if (f.Shape >= 0) ShapeComboBox->setCurrentIndex(f.Shape);
        CoordsEdit->setText(f.Coords);
        HrefEdit->setText(f.Href);
        AltEdit->setText(f.Alt);
        RestEdit->setText(f.Rest);
        FFilling = false;
    }
    // A stored line counts as a finished shape; readCoords turns that back only when it has no
    // coordinates.
    FShapeFinished = true;
    readCoords();
    coordsChanged();
}

void TImageMapDialog::CoordsEditChange() {
    const int row = MapListBox->currentRow();
    // Skipped while MapListBoxClick fills the fields, and while the list has no current row.
    if (FFilling || row < 0) return;
    const QString line =
        BuildAreaLine(shapeName(), CoordsEdit->text(), HrefEdit->text(), AltEdit->text(), RestEdit->text());
    // An existing line is rewritten in place; on the new-area entry a line appears only once there
    // are coordinates, inserted before the entry and selected, so the entry stays last.
    if (row < MapListBox->count() - 1) {
        MapListBox->item(row)->setText(line);
    } else if (!CoordsEdit->text().isEmpty()) {
        MapListBox->insertItem(row, line);
        selectRow(row);
    }
}

void TImageMapDialog::CoordsEditExit() {
    // Hand-typed text becomes the point list; whether the shape counts as finished is kept unless
    // the text is empty.
    readCoords();
    coordsChanged();
}

void TImageMapDialog::MapListBoxKeyUp(int Key) {
    const int row = MapListBox->currentRow();
    // Only Delete acts, and the new-area entry is never removed.
    if (Key != Qt::Key_Delete || row < 0 || row == MapListBox->count() - 1) return;
    delete MapListBox->takeItem(row);
    // Selects the line above, or row 0 when the top line was removed; deleting row 0 of three rows
    // selects the former row 1, now row 0.
    selectRow(std::max(0, row - 1));
    // The fields show the line now selected, so that editing them cannot overwrite it with the
    // values of the removed one.
    MapListBoxClick();
}

void TImageMapDialog::readCoords() {
    FCoords = SplitCoords(CoordsEdit->text());
    // Empty coordinates always reopen drawing; other typed text leaves the state as it was.
    if (FCoords.isEmpty()) FShapeFinished = false;
}

// Repaints, and marks a finished shape whose numbers do not describe it.
void TImageMapDialog::coordsChanged() {
    QList<double> numbers;
    // Only a finished, non-empty shape is checked, so a shape still being drawn is never marked.
    const bool bad = FShapeFinished && !FCoords.isEmpty() &&
                     !ShapeNumbers(ShapeComboBox->currentIndex(), FCoords, numbers);
    QPalette pal = CoordsEdit->palette();
    // The normal colour comes from the dialog's palette, so clearing the mark restores it.
    pal.setColor(QPalette::Text, bad ? QColor(Qt::red) : palette().color(QPalette::Text));
    CoordsEdit->setPalette(pal);
    CoordsEdit->setToolTip(
        bad ? QStringLiteral("Diese Koordinaten ergeben keine Form \"%1\".").arg(shapeName()) : QString());
    PaintBox->update();
}

// ---- menu and buttons ----

void TImageMapDialog::NewMenuClick() {
    // The map is reset only if a new picture was actually loaded.
    if (SelectImage()) ResetMap();
}

void TImageMapDialog::LoadImageMenuClick() {
    // Only the picture changes; the area lines and options stay.
    SelectImage();
}

void TImageMapDialog::OkMenuClick() {
    TMapOutput out;
    out.Lines = AreaLines();
    out.MapTag = MapChkBox->isChecked();
    out.ImgTag = ImgChkBox->isChecked();
    out.Name = NameEdit->text();
    out.ImagePath = ImageLinkPath(FImageFile, FDocumentFile, programFile());
    // Width and height are those of the picture as loaded, after any stored orientation was
    // applied.
    out.Width = FPicture.width();
    out.Height = FPicture.height();
    MapHtml = BuildMapHtml(out);
    accept();
}

void TImageMapDialog::CancelMenuClick() {
    reject();
}

// ---- drawing ----

void TImageMapDialog::setCoords(const QStringList& Coords) {
    FCoords = Coords;
    // Setting the text fires textChanged, so CoordsEditChange rewrites the current line or inserts
    // a new one.
    CoordsEdit->setText(JoinCoords(FCoords));
}

void TImageMapDialog::PaintBoxMouseUp(Qt::MouseButton Button, QPoint Position) {
    if (Button == Qt::RightButton) {
        // The right button discards the points and reopens drawing, finished shape or not.
        FShapeFinished = false;
        setCoords({});
        coordsChanged();
        return;
    }
    // Once a shape is finished, left clicks add nothing until the right button clears it or the
    // new-area entry is chosen.
    if (Button != Qt::LeftButton || FShapeFinished) return;
    // A button released outside the picture still marks a point on its edge.
    const int x = std::clamp(Position.x(), 0, FPicture.width() - 1);
    const int y = std::clamp(Position.y(), 0, FPicture.height() - 1);
    QStringList coords = FCoords;
    const int shape = ShapeComboBox->currentIndex();
    // A circle's first click is its centre, added by the branch below; the second click becomes
    // one number, CircleRadius of the centre and the release point, and finishes the circle.
    if (shape == msCircle && coords.size() == 2) {
        coords << QString::number(
            CircleRadius(QPointF(coords[0].toDouble(), coords[1].toDouble()), QPointF(x, y)));
        FShapeFinished = true;
    } else {
        coords << QString::number(x) << QString::number(y);
        // A rectangle finishes with its second corner, e.g. clicks at (10,20) and (50,60) give
        // "10,20,50,60" as joined by JoinCoords; a polygon takes points until a double click.
        if (shape == msRect && coords.size() >= 4) FShapeFinished = true;
    }
    setCoords(coords);
    coordsChanged();
}

void TImageMapDialog::PaintBoxDblClick() {
    // Closing needs an unfinished polygon with at least one point.
    if (FShapeFinished || FCoords.isEmpty() || ShapeComboBox->currentIndex() != msPoly) return;
    FShapeFinished = true;
    coordsChanged();
}

void TImageMapDialog::PaintBoxMouseMove(QPoint Position) {
    FMouse = Position;
    FHasMouse = true;
    // Repaints only when a rubber band can be drawn, the same conditions PaintBoxPaint checks.
    if (!FShapeFinished && !FImageFile.isEmpty() && FCoords.size() >= 2) PaintBox->update();
}

void TImageMapDialog::PaintBoxPaint(QPainter& Canvas) {
    // The whole picture first, which the opaque paint attribute relies on.
    Canvas.drawImage(0, 0, FPicture);
    const int shape = ShapeComboBox->currentIndex();
    QList<double> n;
    if (FShapeFinished) {
        // A finished shape whose numbers do not fit is not drawn; coordsChanged marks it red in
        // the field instead.
        if (FCoords.isEmpty() || !ShapeNumbers(shape, FCoords, n)) return;
    } else {
        // The rubber band: the shape as it would be with the mouse position as its next point.
        if (!FHasMouse || FImageFile.isEmpty() || FCoords.size() < 2) return;
        QStringList coords = FCoords;
        // The mouse gives a circle its radius, a rectangle its second corner, and a polygon its
        // next point; a rectangle with corner (10,20) and the mouse at (50,60) is drawn as {10,
        // 20, 50, 60}.
        if (shape == msCircle)
            coords = {
                coords[0], coords[1],
                QString::number(CircleRadius(QPointF(coords[0].toDouble(), coords[1].toDouble()), FMouse))};
        else if (shape == msRect)
            coords = {coords[0], coords[1], QString::number(FMouse.x()), QString::number(FMouse.y())};
        else
            coords << QString::number(FMouse.x()) << QString::number(FMouse.y());
        if (!ShapeNumbers(shape, coords, n)) return;
    }
    // Lines and the rubber band invert the picture below them, so they show on any picture.
    Canvas.setCompositionMode(QPainter::CompositionMode_Difference);
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    if (shape == msPoly) {
        QPolygonF points;
        // Numbers are taken in pairs; an odd last number is left out.
        for (qsizetype i = 0; i + 1 < n.size(); i += 2)
            points << QPointF(n[i], n[i + 1]);
        Canvas.setPen(QPen(Qt::white, 0));
        Canvas.setBrush(Qt::NoBrush);
        // A finished polygon is closed, while one still drawn stays an open line ending at the
        // mouse.
        if (FShapeFinished)
            Canvas.drawPolygon(points);
        else
            Canvas.drawPolyline(points);
        return;
    }
    // A rectangle has four numbers, a circle three (centre and radius).
    const QRectF rect =
        shape == msRect ? QRectF(QPointF(n[0], n[1]), QPointF(n[2], n[3])).normalized() : QRectF();
    // An inset of 1 moves the rectangle's top-left edges in by one pixel or shrinks the circle's
    // radius by one, so the fill stays inside the outline drawn at 0; qMax keeps the radius from
    // going negative.
    const auto draw = [&](double Inset) {
        if (shape == msRect)
            Canvas.drawRect(rect.adjusted(Inset, Inset, 0, 0));
        else
            Canvas.drawEllipse(QPointF(n[0], n[1]), qMax(0.0, n[2] - Inset), qMax(0.0, n[2] - Inset));
    };
    Canvas.setPen(Qt::NoPen);
    if (!FShapeFinished) {
        // In difference mode the white fill inverts the whole area under the rubber band.
        Canvas.setBrush(Qt::white);
        draw(0);
        return;
    }
    // A finished rectangle or circle: the window face colour inside an outline that inverts the
    // picture below it.
    Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Canvas.setBrush(PaintBox->palette().color(QPalette::Window));
    draw(1);
    Canvas.setCompositionMode(QPainter::CompositionMode_Difference);
    Canvas.setPen(QPen(Qt::white, 0));
    Canvas.setBrush(Qt::NoBrush);
    draw(0);
}

bool TImageMapDialog::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == MapListBox && E->type() == QEvent::KeyRelease)
        MapListBoxKeyUp(static_cast<QKeyEvent*>(E)->key());
    else if (Watched == CoordsEdit && E->type() == QEvent::FocusOut)
        CoordsEditExit();
    // The base result is returned, so the list and the edit still receive their events.
    return QDialog::eventFilter(Watched, E);
}

bool ImageMapTool(QWidget* Owner, QString& Text, const QString& DocumentFile) {
    TImageMapDialog dialog(Owner, DocumentFile);
    // Starting with the given text lets FormShow parse an existing map; Text changes only when the
    // dialog is accepted.
    dialog.MapHtml = Text;
    if (!dialog.Execute()) return false;
    Text = dialog.MapHtml;
    return true;
}
