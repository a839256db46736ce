/*
 * Holds the Qt implementation of the prompts, the scripted one for tests, and the helpers that
 * build file-dialog filters. Prompts() hands out whatever SetPrompts installed, else a single
 * TQtPrompts, and every Qt dialog gets the widget from SetPromptsParent as parent while that
 * widget lives, else the active window. File dialogs take their filter in the
 * "Description|Pattern" form and convert it through QtFileFilter, so PictureFileFilter's result
 * can be passed as an option unchanged. TScriptedPrompts appends every question to Asked and takes
 * answers from the front of Answers in arrival order, whatever kind of question they were queued
 * for; once the queue is empty it answers like a cancel and counts Unanswered.
 */
#include "ui/Prompts.h"

#include "common/ImageInfo.h"
#include "ui/FontSizes.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A function-local static, so the Qt implementation is only built the first time Prompts() needs
// it.
TQtPrompts& qtPrompts() {
    static TQtPrompts instance;
    return instance;
}
TPrompts* installed = nullptr;
// QPointer turns null once the parent widget is destroyed, so parentWidget falls back to the
// active window instead of using a dead widget.
QPointer<QWidget> dialogParent;

QWidget* parentWidget() {
    if (dialogParent)
        return dialogParent;
    return QApplication::activeWindow();
}

// The left-to-right order of the buttons in a message box; a mask bit not listed here gets no
// button.
const TMsgDlgBtn buttonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAll};

// Maps a button to the TModalResult it reports; anything else, mbNone included, gives mrNone.
int resultOf(TMsgDlgBtn B) {
    switch (B) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAll: return mrAll;
    default: return mrNone;
    }
}
} // namespace

// With nothing installed (or after SetPrompts(nullptr)) the Qt implementation answers.
TPrompts& Prompts() { return installed ? *installed : qtPrompts(); }
void SetPrompts(TPrompts* P) { installed = P; }
void SetPromptsParent(QWidget* Parent) { dialogParent = Parent; }

QString MsgDlgCaption(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Informationen");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    case mtCustom: break;
    }
    // mtCustom, and any value outside the enum, gets the application's display name, or the fixed
    // name when none is set.
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Vellumix")
                                                            : QApplication::applicationDisplayName();
}

QString MsgDlgButtonText(TMsgDlgBtn Button) {
    switch (Button) {
    case mbYes: return QStringLiteral("&Ja");
    case mbNo: return QStringLiteral("&Nein");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Abbrechen");
    case mbAll: return QStringLiteral("&Alle");
    case mbNone: break;
    }
    return QString();
}

int TQtPrompts::MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn Default,
                           const QString& Caption) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(Caption.isEmpty() ? MsgDlgCaption(Type) : Caption);
    // Line breaks arrive as CR LF; Qt wants LF.
    QString text = Msg;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    switch (Type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    // An empty mask still gives an OK button, so the box always has a button to close it with.
    if (Buttons == 0)
        Buttons = mbOK;
    QList<QPair<QPushButton*, TMsgDlgBtn>> made;
    for (TMsgDlgBtn b : buttonOrder) {
        if (!(Buttons & b))
            continue;
        // One role for all: the box then keeps the program's order instead of sorting the buttons
        // by the desktop's convention. Enter and Esc are given below.
        QPushButton* button = box.addButton(MsgDlgButtonText(b), QMessageBox::ActionRole);
        made.append({button, b});
        // Example: mbYesNo with Default mbNone makes Yes the Enter button; a Default that is not
        // in the mask leaves no default button at all.
        if (b == Default || (Default == mbNone && made.size() == 1))
            box.setDefaultButton(button);
    }
    // Esc and the close button answer Cancel, else No, else OK, as the box would without a choice.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK}) {
        auto it = std::find_if(made.begin(), made.end(), [b](const auto& p) { return p.second == b; });
        if (it != made.end()) {
            box.setEscapeButton(it->first);
            break;
        }
    }
    // The answer is read from clickedButton below, not from exec's return value.
    box.exec();
    for (const auto& p : made)
        if (box.clickedButton() == p.first)
            return resultOf(p.second);
    // Closed without a matching button: the box answers Cancel if it offered one, else mrNone.
    return (Buttons & mbCancel) ? mrCancel : mrNone;
}

bool TQtPrompts::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    QInputDialog dialog(parentWidget());
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Value);
    dialog.setOkButtonText(MsgDlgButtonText(mbOK));
    dialog.setCancelButtonText(MsgDlgButtonText(mbCancel));
    // On cancel, Value keeps the proposal it came in with.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Value = dialog.textValue();
    return true;
}

QString QtFileFilter(const QString& DelphiFilter) {
    const QStringList parts = DelphiFilter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs; a trailing description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file here, with or without a dot in the name.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString description = parts[i];
        // A description without "(" gets the patterns appended; one with "(" keeps only the text
        // before its first "(", trimmed, so the listed patterns always match the real ones.
        if (!description.contains(QLatin1Char('(')))
            description += QLatin1String(" (") + patterns + QLatin1Char(')');
        else
            description = description.left(description.indexOf(QLatin1Char('('))).trimmed() +
                          QLatin1String(" (") + patterns + QLatin1Char(')');
        out << description;
    }
    return out.join(QLatin1String(";;"));
}

QString PictureFileFilter() {
    QStringList formats;
    // Formats are lower-cased, then deduplicated and sorted below, so each ending appears once.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        formats << QString::fromLatin1(format).toLower();
    // Metafiles are not drawn, but their sizes are read (GetImageDimensions).
    formats << QStringLiteral("wmf") << QStringLiteral("emf");
    formats.removeDuplicates();
    formats.sort();
    // Formats that go by two endings get one entry.
    const QList<QStringList> twoEndings{{QStringLiteral("jpg"), QStringLiteral("jpeg")},
                                        {QStringLiteral("tif"), QStringLiteral("tiff")}};
    QStringList all;
    QStringList entries;
    for (const QString& format : formats) {
        QStringList endings{format};
        for (const QStringList& pair : twoEndings)
            if (pair.contains(format)) {
                // Example: with both "jpg" and "jpeg" present, "jpeg" is skipped and "jpg" gets
                // both endings; with only "jpeg" present, it still gets both endings, "jpg" first.
                if (format != pair.first() && formats.contains(pair.first()))
                    endings.clear(); // listed with the first ending
                else
                    endings = pair;
            }
        if (endings.isEmpty())
            continue;
        QStringList patterns;
        for (const QString& ending : endings)
            patterns << QLatin1String("*.") + ending;
        all << patterns;
        // Example: the entry "JPG-Dateien|*.jpg;*.jpeg".
        entries << endings.first().toUpper() + QLatin1String("-Dateien|") + patterns.join(QLatin1Char(';'));
    }
    // The "Alle Bilder" entry lists every pattern of the entries that follow it.
    return QLatin1String("Alle Bilder|") + all.join(QLatin1Char(';')) + QLatin1Char('|') +
           entries.join(QLatin1Char('|'));
}

namespace {
// The picture beside the file list of a picture-open dialog, with its size above it.
class TPicturePreview : public QWidget {
public:
    explicit TPicturePreview(QWidget* Parent) : QWidget(Parent) {
        setObjectName(QStringLiteral("PicturePreview"));
        auto* layout = new QVBoxLayout(this);
        FSize = new QLabel(this);
        FSize->setObjectName(QStringLiteral("PictureSize"));
        FSize->setAlignment(Qt::AlignCenter);
        FPicture = new QLabel(this);
        FPicture->setObjectName(QStringLiteral("PictureImage"));
        FPicture->setAlignment(Qt::AlignCenter);
        // A square of 25 characters in the dialog's font.
        FBox = QSize(CharSize(this, 25, 0).width(), CharSize(this, 25, 0).width());
        FPicture->setFixedSize(FBox);
        FPicture->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(FSize);
        layout->addWidget(FPicture);
        layout->addStretch();
        ShowFile(QString());
    }

    void ShowFile(const QString& FileName) {
        // Re-selecting the shown file does nothing, so the picture is not decoded again.
        if (FileName == FShown)
            return;
        FShown = FileName;
        int width = 0, height = 0;
        // Folders and empty names keep width 0 and show "(Keine)".
        if (!FileName.isEmpty() && QFileInfo(FileName).isFile())
            GetImageDimensions(FileName, width, height);
        FSize->setText(width > 0 ? QStringLiteral("%1 x %2").arg(width).arg(height) : QStringLiteral("(Keine)"));
        FPicture->setPixmap(QPixmap());
        if (width <= 0)
            return;
        QImageReader reader(FileName);
        // Large pictures are decoded at the preview's size only; small ones are not blown up.
        const QSize size(width, height);
        // The picture must fit 4 pixels inside the box on each axis. Example: 1000 x 500 in a 200
        // x 200 box is decoded as 196 x 98.
        if (size.width() > FBox.width() - 4 || size.height() > FBox.height() - 4)
            reader.setScaledSize(size.scaled(FBox - QSize(4, 4), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (!image.isNull())
            FPicture->setPixmap(QPixmap::fromImage(image));
    }

private:
    QSize FBox;
    QLabel* FSize;
    QLabel* FPicture;
    QString FShown;
};

void addPicturePreview(QFileDialog& Dialog) {
    // Without a grid layout the dialog is left without a preview.
    auto* grid = qobject_cast<QGridLayout*>(Dialog.layout());
    if (!grid)
        return;
    auto* preview = new TPicturePreview(&Dialog);
    // Beside the file list, which sits in the dialog's second row.
    grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
    QObject::connect(&Dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
    // Selecting a file (click, keys, typing its name) shows it in the name field.
    if (auto* name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, preview, [&Dialog, preview](const QString& Text) {
            const QString path = Text.isEmpty() ? QString() : Dialog.directory().absoluteFilePath(Text);
            preview->ShowFile(path);
        });
}

void prepare(QFileDialog& dialog, const TFileDialogOptions& Options) {
    dialog.setWindowTitle(Options.Title);
    // The old single filter is cleared before the list from QtFileFilter is set.
    dialog.setNameFilter(QString());
    // QtFileFilter joins its entries with ";;", so splitting there gives one Qt filter per entry.
    dialog.setNameFilters(QtFileFilter(Options.Filter).split(QLatin1String(";;")));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (!Options.InitialDir.isEmpty())
        dialog.setDirectory(Options.InitialDir);
    if (!Options.FileName.isEmpty())
        dialog.selectFile(Options.FileName);
}

} // namespace

bool TQtPrompts::OpenFileName(const TFileDialogOptions& Options, QString& FileName) {
    QFileDialog dialog(parentWidget());
    // Must be set before addPicturePreview, which needs the grid layout of Qt's own dialog.
    if (Options.PicturePreview)
        dialog.setOption(QFileDialog::DontUseNativeDialog); // the preview goes into Qt's own dialog
    prepare(dialog, Options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Options.PicturePreview)
        addPicturePreview(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

bool TQtPrompts::SaveFileName(const TFileDialogOptions& Options, QString& FileName) {
    QFileDialog dialog(parentWidget());
    prepare(dialog, Options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is the inverse of OverwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Options.OverwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

bool TQtPrompts::SelectDirectory(const QString& Caption, QString& Folder) {
    const QString chosen = QFileDialog::getExistingDirectory(parentWidget(), Caption, Folder);
    // An empty result means cancelled; Folder then stays as it was.
    if (chosen.isEmpty())
        return false;
    Folder = chosen;
    return true;
}

// ---- scripted prompts for tests ----

TScriptedPrompts& TScriptedPrompts::Answer(int ModalResult) {
    // Only Result is set; Accept stays false, so this answer cancels if an input or file dialog
    // takes it.
    TAnswer a;
    a.Result = ModalResult;
    Answers.push_back(a);
    return *this;
}

TScriptedPrompts& TScriptedPrompts::AnswerText(bool Accept, const QString& Value) {
    TAnswer a;
    a.Accept = Accept;
    a.Value = Value;
    Answers.push_back(a);
    return *this;
}

int TScriptedPrompts::MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn Default, const QString& Caption) {
    TRecord r;
    r.Kind = QStringLiteral("message");
    r.Caption = Caption.isEmpty() ? MsgDlgCaption(Type) : Caption;
    r.Text = Msg;
    r.Type = Type;
    r.Buttons = Buttons;
    r.Default = Default;
    Asked.append(r);
    // Answers are taken first in, first out, whatever they were queued for: an AnswerText answer
    // taken here returns its Result, mrNone.
    if (!Answers.empty()) {
        const int result = Answers.front().Result;
        Answers.pop_front();
        return result;
    }
    // The cancel-like answer: Cancel if offered, else No if offered, else OK.
    ++Unanswered;
    if (Buttons & mbCancel) return mrCancel;
    if (Buttons & mbNo) return mrNo;
    return mrOk;
}

bool TScriptedPrompts::takeText(const QString& Kind, const QString& Caption, const QString& Text, QString& Value,
                                const TFileDialogOptions* Options) {
    TRecord r;
    r.Kind = Kind;
    r.Caption = Caption;
    r.Text = Text;
    if (Options) {
        r.Filter = Options->Filter;
        r.PicturePreview = Options->PicturePreview;
    }
    Asked.append(r);
    // With no answer queued, every dialog counts as cancelled and Value is left as it was.
    if (Answers.empty()) {
        ++Unanswered;
        return false;
    }
    const TAnswer a = Answers.front();
    Answers.pop_front();
    // A refused answer leaves Value untouched, as the Qt dialogs do.
    if (a.Accept)
        Value = a.Value;
    return a.Accept;
}

bool TScriptedPrompts::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    return takeText(QStringLiteral("input"), Caption, Prompt, Value);
}

bool TScriptedPrompts::OpenFileName(const TFileDialogOptions& Options, QString& FileName) {
    return takeText(QStringLiteral("open"), Options.Title, Options.FileName, FileName, &Options);
}

bool TScriptedPrompts::SaveFileName(const TFileDialogOptions& Options, QString& FileName) {
    return takeText(QStringLiteral("save"), Options.Title, Options.FileName, FileName, &Options);
}

bool TScriptedPrompts::SelectDirectory(const QString& Caption, QString& Folder) {
    // Folder is recorded as the question's text and also receives the answer.
    return takeText(QStringLiteral("folder"), Caption, Folder, Folder);
}

QStringList TScriptedPrompts::Messages() const {
    QStringList out;
    // Only message boxes count; input and file dialogs are left out.
    for (const TRecord& r : Asked)
        if (r.Kind == QLatin1String("message"))
            out << r.Text;
    return out;
}
