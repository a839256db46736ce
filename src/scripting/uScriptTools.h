#pragma once
// The Tools object of the user script: message boxes and small dialogs, text and date helpers,
// file-name helpers, and the means to start, find and drive other applications. It holds no state;
// every dialog lives for one call.

#include "common/std/Format.h"

#include <QString>
#include <functional>
#include <vector>

class TScriptTools {
public:
    void ShowMessage(const QString& Message);
    void ShowErrorMessage(const QString& Message);
    bool InputDlg(const QString& Message, QString& Value);
    bool YesNoDlg(const QString& Message);
    QString OpenFileDialog(const QString& Caption);
    QString OpenPictureDialog(const QString& Caption);
    int RadioDialog(const QString& Items);
    QString StringReplace(const QString& S, const QString& OldPattern, const QString& NewPattern,
                          bool IgnoreCase);
    QString Format(const QString& Format, const std::vector<vx::TVarRec>& Args);
    QString FormatDateTime(const QString& Format, double DateTime);
    double Now();
    QString Trim(const QString& s);
    QString TrimLeft(const QString& s);
    QString TrimRight(const QString& s);
    void GetImageDimensions(const QString& FileName, int& width, int& height);
    QString CreateLink(const QString& NewFileName, const QString& BaseFileName);
    QString ExtractFilePath(const QString& FileName);
    QString ExtractFileName(const QString& FileName);
    QString ExtractFileExt(const QString& FileName);
    QString ExtractFileBase(const QString& FileName);
    QString ChangeFileExt(const QString& FileName, const QString& NewExt);
    void RunApp(const QString& Command);
    quint32 FindApp(const QString& AFileName, const QString& ACaption);
    void BringAppToFront(quint32 Handle);
    void InvokeKeystroke(quint32 Handle, const QString& Shortcut);
    void ShellExecute(const QString& Verb, const QString& FileName);

    // The radio-choice dialog; the headless runner replaces it by the cancel answer.
    std::function<int(const QString& Items)> RadioChoice;
};
