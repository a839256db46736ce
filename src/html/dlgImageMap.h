#pragma once
// The image map editor: areas drawn with the mouse on a picture, each with its link, alternative
// text and further attributes, give a map element and the img element that uses it.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QScrollArea;
class TImageMapDialog;

// The surface the picture and the shapes are drawn on; it hands its events to the dialog.
class TMapPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TMapPaintBox(TImageMapDialog* Dialog);

protected:
    void paintEvent(QPaintEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;

private:
    TImageMapDialog* FDialog;
};

class TImageMapDialog : public QDialog {
    Q_OBJECT
public:
    // DocumentFile: the current document's file name (empty for an unnamed one); pictures are looked
    // up and linked relative to its folder.
    explicit TImageMapDialog(QWidget* Owner = nullptr, const QString& DocumentFile = QString());

    // On entry the editor's selection; after OK the generated text.
    QString MapHtml;

    // Opens the dialog on MapHtml (FormShow) and shows it modally; true when closed with OK. False
    // at once when no picture was obtained at opening.
    bool Execute();

    // ---- state ----
    const QImage& Picture() const { return FPicture; }
    const QString& ImageFile() const { return FImageFile; }
    const QStringList& Coords() const { return FCoords; }
    bool ShapeFinished() const { return FShapeFinished; }
    QStringList AreaLines() const; // the list lines, "(Neu)" included

    // ---- operations ----
    // The picture dialog, then LoadBild; true when a picture was chosen and loaded.
    bool SelectImage();
    // Loads a picture file; a file that cannot be read is reported and gives false.
    bool LoadBild(const QString& FileName);
    // A new map: only "(Neu)" in the list, both tags on, no name.
    void ResetMap();

    // ---- controls ----
    QMenuBar* MainMenu = nullptr;
    QAction* NewMenu = nullptr;
    QAction* LoadImageMenu = nullptr;
    QAction* OkMenu = nullptr;
    QAction* CancelMenu = nullptr;
    QScrollArea* ScrollBox = nullptr;
    TMapPaintBox* PaintBox = nullptr;
    QListWidget* MapListBox = nullptr;
    QComboBox* ShapeComboBox = nullptr;
    QLineEdit* CoordsEdit = nullptr;
    QLineEdit* HrefEdit = nullptr;
    QLineEdit* AltEdit = nullptr;
    QLineEdit* RestEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QCheckBox* ImgChkBox = nullptr;
    QCheckBox* MapChkBox = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // ---- handlers ----
    // Reads MapHtml or asks for a picture; false when the dialog must close at once without a result.
    bool FormShow();
    void MapListBoxClick();
    void CoordsEditChange();
    void CoordsEditExit();
    void MapListBoxKeyUp(int Key);
    void NewMenuClick();
    void LoadImageMenuClick();
    void OkMenuClick();
    void CancelMenuClick();
    void PaintBoxMouseUp(Qt::MouseButton Button, QPoint Position);
    void PaintBoxDblClick();
    void PaintBoxMouseMove(QPoint Position);
    void PaintBoxPaint(QPainter& Canvas);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void selectRow(int Row);
    void setCoords(const QStringList& Coords);
    void readCoords();
    void coordsChanged();
    QString shapeName() const;
    QString programFile() const;

    QString FDocumentFile;
    QImage FPicture;
    QString FImageFile;
    QStringList FCoords;
    bool FShapeFinished = false; // the shape state of the paint box
    bool FFilling = false;       // the filling flag of the area list
    bool FSettingRow = false;    // the program, not the user, selects a line
    bool FHasMouse = false;      // the mouse position is known (rubber band)
    QPoint FMouse;
};

// The Tools menu's "ImageMap...": Text holds the selection and receives the map on OK.
bool ImageMapTool(QWidget* Owner, QString& Text, const QString& DocumentFile);
