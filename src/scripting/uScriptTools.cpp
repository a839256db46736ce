#include "scripting/uScriptTools.h"

#include "common/ImageInfo.h"
#include "common/std/DateTimeText.h"
#include "common/std/FileNames.h"
#include "common/std/StrUtils.h"
#include "scripting/dlgRadio.h"
#include "scripting/uFindApp.h"
#include "ui/Prompts.h"
#include "ui/SessionNotes.h"

#include <QCoreApplication>

namespace {
std::u16string u16(const QString& S) {
    return S.toStdU16String();
}
QString qs(const std::u16string& S) {
    return QString::fromStdU16String(S);
}
} // namespace

void TScriptTools::ShowMessage(const QString& Message) {
    Prompts().MessageDlg(Message, mtInformation, mbOK);
}

void TScriptTools::ShowErrorMessage(const QString& Message) {
    Prompts().MessageDlg(Message, mtWarning, mbOK);
}

bool TScriptTools::InputDlg(const QString& Message, QString& Value) {
    QString answer = Value;
    if (!Prompts().InputQuery(QStringLiteral("Vellumix"), Message, answer)) return false;
    Value = answer;
    return true;
}

bool TScriptTools::YesNoDlg(const QString& Message) {
    return Prompts().MessageDlg(Message, mtConfirmation, mbYesNo, mbYes) == mrYes;
}

QString TScriptTools::OpenFileDialog(const QString& Caption) {
    TFileDialogOptions options;
    options.Title = Caption;
    options.Filter = QString();
    QString fileName;
    return Prompts().OpenFileName(options, fileName) ? fileName : QString();
}

QString TScriptTools::OpenPictureDialog(const QString& Caption) {
    TFileDialogOptions options;
    options.Title = Caption;
    options.Filter = PictureFileFilter();
    options.PicturePreview = true;
    QString fileName;
    return Prompts().OpenFileName(options, fileName) ? fileName : QString();
}

int TScriptTools::RadioDialog(const QString& Items) {
    return RadioChoice ? RadioChoice(Items) : ::RadioDialog(Items);
}

QString TScriptTools::StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                                    bool IgnoreCase) {
    return qs(vx::StringReplace(u16(S), u16(OldPattern), u16(NewPattern),
                                vx::rfReplaceAll | (IgnoreCase ? vx::rfIgnoreCase : 0u)));
}

QString TScriptTools::Format(const QString& Format, const std::vector<vx::TVarRec>& Args) {
    return qs(vx::Format(u16(Format), std::span<const vx::TVarRec>(Args.data(), Args.size())));
}

QString TScriptTools::FormatDateTime(const QString& Format, double DateTime) {
    return qs(vx::FormatDateTime(u16(Format), DateTime));
}

double TScriptTools::Now() {
    return vx::Now();
}
QString TScriptTools::Trim(const QString& s) {
    return qs(vx::Trim(u16(s)));
}
QString TScriptTools::TrimLeft(const QString& s) {
    return qs(vx::TrimLeft(u16(s)));
}
QString TScriptTools::TrimRight(const QString& s) {
    return qs(vx::TrimRight(u16(s)));
}

void TScriptTools::GetImageDimensions(const QString& FileName, int& width, int& height) {
    ::GetImageDimensions(FileName, width, height);
}

QString TScriptTools::CreateLink(const QString& NewFileName, const QString& BaseFileName) {
    return qs(
        vx::CreateLink(u16(NewFileName), u16(BaseFileName), u16(QCoreApplication::applicationFilePath())));
}

QString TScriptTools::ExtractFilePath(const QString& FileName) {
    return qs(vx::ExtractFilePath(u16(FileName)));
}
QString TScriptTools::ExtractFileName(const QString& FileName) {
    return qs(vx::ExtractFileName(u16(FileName)));
}
QString TScriptTools::ExtractFileExt(const QString& FileName) {
    return qs(vx::ExtractFileExt(u16(FileName)));
}
QString TScriptTools::ExtractFileBase(const QString& FileName) {
    return qs(vx::ExtractFileBase(u16(FileName)));
}
QString TScriptTools::ChangeFileExt(const QString& FileName, const QString& NewExt) {
    return qs(vx::ChangeFileExt(u16(FileName), u16(NewExt)));
}

void TScriptTools::RunApp(const QString& Command) {
    ::RunApp(Command);
}

quint32 TScriptTools::FindApp(const QString& AFileName, const QString& ACaption) {
    if (RefuseWithoutX11(TX11Feature::OtherWindows)) return 0;
    return ::FindApp(AFileName, ACaption);
}

void TScriptTools::BringAppToFront(quint32 Handle) {
    if (RefuseWithoutX11(TX11Feature::OtherWindows)) return;
    ::BringAppToFront(Handle);
}

void TScriptTools::InvokeKeystroke(quint32 Handle, const QString& Shortcut) {
    if (RefuseWithoutX11(TX11Feature::Keystrokes)) return;
    ::InvokeKeystroke(Handle, Shortcut);
}

void TScriptTools::ShellExecute(const QString& Verb, const QString& FileName) {
    ::ShellExecute(Verb, FileName);
}
