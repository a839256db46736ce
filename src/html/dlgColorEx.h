#pragma once
// The colour dialog: a colour field with a slider in six colour models, number fields for red, green,
// blue, hue, saturation and value, a decimal and an HTML field, swatches, a screen picker with a
// magnifier and a text sample. Its result is the colour as HTML text (hex digits or a web colour name).

#include "html/uColor.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QUrl>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The web page that the help button opens.
extern const char* const ColorHelpAddress;

// A panel that shows a picture (or just its colour) and reports the mouse: the colour field, the
// slider, the colour panels, the swatches and the text sample.
class TPaintPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPaintPanel(QWidget* Parent);

    QImage Picture; // drawn at the top left when set; the colour fills the rest
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

signals:
    void OnMouseDown(TPaintPanel* Sender, Qt::MouseButton Button, QPoint Pos, QPoint GlobalPos);
    void OnMouseMove(TPaintPanel* Sender, Qt::MouseButtons Buttons, QPoint Pos, QPoint GlobalPos);
    void OnMouseUp(TPaintPanel* Sender, Qt::MouseButton Button, QPoint Pos, QPoint GlobalPos);
    // Left button pressed and released over the panel.
    void OnClick(TPaintPanel* Sender);

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    TColor FColor = 0;
};

// A marker outline over the field or the slider; the mouse goes through it to the picture below.
class TMarkerShape : public QWidget {
public:
    enum TKind { stCircle, stBar };
    TMarkerShape(TKind Kind, QWidget* Parent);
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value);
    // The picture point the marker stands on.
    QPoint Centre() const { return pos() + QPoint(width() / 2, height() / 2); }
    void MoveCentreTo(QPoint Point) { move(Point - QPoint(width() / 2, height() / 2)); }

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    TKind FKind;
    TColor FPenColor = 0;
};

class TColorExDialog : public QDialog {
public:
    explicit TColorExDialog(QWidget* Owner = nullptr);
    ~TColorExDialog() override;

    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    // The starting colour as text in, the result out (a name, or six hex digits, "#" when FHash).
    QString ColorText();
    void SetColorText(const QString& Value);

    TColor CurrentColor() const { return ColorPanel->Color(); }
    TColor OldColor() const { return OldColorPanel->Color(); }
    TColor OtherColor() const { return FOtherColor; }
    bool Background() const { return FBackground; }
    bool Hash() const { return FHash; }
    const QImage& Bitmap() const { return FBitmap; }
    const QImage& DemoBitmap() const { return FDemoBitmap; }

    // The three number fields of a model; a field that holds no number counts 0.
    void GetRGB(quint8& R, quint8& G, quint8& B) const;
    void GetHSV(quint8& H, quint8& S, quint8& V) const;
    void Zeichne();     // the colour field
    void ZeichneSel();  // the slider
    void ReglerFarbe(); // the markers' outlines

    // ---- handlers ----
    void ZahlEditChange(QLineEdit* Sender);
    // A key typed into a number field; false when it is refused.
    bool ZahlEditKeyPress(QChar Key);
    // Up and Down in a number field; true when the key was used.
    bool BlauEditKeyDown(QLineEdit* Sender, int Key);
    void HtmlEditExit();
    void DelphiEditExit();
    void FarbeClick(TPaintPanel* Sender);
    void UseNamesChkBoxClick();
    void WinSpeedButtonClick();
    void HelpSpeedButtonClick();
    void DemoPaintBoxPaint();
    void DemoPaintBoxClick();
    void DemoPaintBoxMouseUp(Qt::MouseButton Button);
    void ColorPanelMouseDown(Qt::MouseButton Button, QPoint GlobalPos);
    void ColorPanelMouseMove(QPoint GlobalPos);
    void ColorPanelMouseUp(Qt::MouseButton Button);

    // ---- controls (component names as object names) ----
    QFrame* Panel = nullptr;
    TPaintPanel* Image = nullptr;
    TMarkerShape* Shape = nullptr;
    QFrame* SelPanel = nullptr;
    TPaintPanel* SelImage = nullptr;
    TMarkerShape* SelShape = nullptr;
    TPaintPanel* ColorPanel = nullptr;
    TPaintPanel* OldColorPanel = nullptr;
    QRadioButton* RotRadioBtn = nullptr;
    QRadioButton* GruenRadioBtn = nullptr;
    QRadioButton* BlauRadioBtn = nullptr;
    QRadioButton* HueRadioBtn = nullptr;
    QRadioButton* SaturationRadioBtn = nullptr;
    QRadioButton* ValueRadioBtn = nullptr;
    QLineEdit* RotEdit = nullptr;
    QLineEdit* GruenEdit = nullptr;
    QLineEdit* BlauEdit = nullptr;
    QLineEdit* HueEdit = nullptr;
    QLineEdit* SaturationEdit = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QLineEdit* DelphiEdit = nullptr;
    QLineEdit* HtmlEdit = nullptr;
    QCheckBox* UseNamesChkBox = nullptr;
    QGroupBox* VgaGroupBox = nullptr;
    QGroupBox* W3cGroupBox = nullptr;
    QList<TPaintPanel*> VgaSwatches;
    QList<TPaintPanel*> W3cSwatches;
    QFrame* DemoPanel = nullptr;
    TPaintPanel* DemoPaintBox = nullptr;
    TPaintPanel* DemoCaptionPanel = nullptr;
    QLabel* DemoLabel = nullptr;
    QToolButton* HelpSpeedButton = nullptr;
    QToolButton* WinSpeedButton = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The system colour dialog, opened on Color; true and the chosen colour on OK. Tests replace it.
    std::function<bool(QWidget* Parent, TColor& Color)> ChooseColor;
    // Opens a web page (the help button). Tests replace it.
    std::function<void(const QUrl& Address)> OpenUrl;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    enum TModel { cmRed, cmGreen, cmBlue, cmHue, cmSaturation, cmValue };
    TModel selectedModel() const;
    QLineEdit* modelEdit(TModel Model) const;
    // The components shown along x and y of the field for the selected model.
    TModel fieldXModel() const;
    TModel fieldYModel() const;
    int fieldValue(TModel Model) const;
    // The three fields of the selected model's family.
    void currentComponents(quint8 (&K)[3]) const;
    void setEditValue(QLineEdit* Edit, int Value);
    void setCurrentColor(TColor Color);
    // Writes the three fields of a model (red or hue first) without their change events.
    void writeModel(TModel First, quint8 A, quint8 B, quint8 C);
    // Writes the colour into the number fields and brings everything else in step.
    void applyColor(TColor Color);
    void writeHtmlEdit(bool WithHash);
    void imageMouse(QPoint Pos);
    void selImageMouse(QPoint Pos);
    void pickAt(QPoint GlobalPos);
    void updateDemoCaption();
    void createControls();
    void createSwatches();

    TColor FOtherColor = 0xFFFFFF;
    bool FBackground = false;
    bool FHash = false;
    bool FRedraw = true;
    bool FUpdating = false;
    bool FPicking = false;
    QImage FBitmap;
    QImage FSelBitmap;
    QImage FDemoBitmap;
    QWidget* FHiddenOwner = nullptr;
    // The fixed grids that hold the swatches inside their group boxes.
    QWidget* FVgaGrid = nullptr;
    QWidget* FW3cGrid = nullptr;
    QRadioButton* FRadios[6] = {};
    QLineEdit* FEdits[6] = {};
};

// The colour tool of the Tools menu: runs the dialog (owned by Owner) on Text, the editor's selection;
// on OK Text receives the dialog's ColorText. True when the dialog was closed with OK.
bool ExecuteColorDialog(QWidget* Owner, QString& Text);
