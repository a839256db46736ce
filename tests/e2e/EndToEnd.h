#pragma once
// The fixture of the end-to-end tests: one program instance of its own per test, started on a
// document, and the steps most tests share.

#include "e2e/VellumixInstance.h"

#include <gtest/gtest.h>

class EndToEnd : public ::testing::Test {
protected:
    // Starts the program on a document with Bytes; the document's path is FFile.
    void startOn(const QString& Name, const QByteArray& Bytes) {
        FFile = FApp.DocumentPath(Name);
        ASSERT_TRUE(WriteFileBytes(FFile, Bytes));
        ASSERT_TRUE(FApp.Start({FFile})) << FApp.Error().toStdString();
        ASSERT_TRUE(FApp.WaitForTitle(QRegularExpression::escape(Name) + QStringLiteral(" - Vellumix")))
            << FApp.WindowTitle(FApp.MainWindow).toStdString();
    }

    // Saves with Ctrl+S and waits until the file holds Expected.
    void saveAndExpect(const QByteArray& Expected) {
        ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+s")}));
        WaitUntil([&] { return ReadFileBytes(FFile) == Expected; });
        EXPECT_EQ(ReadFileBytes(FFile), Expected);
        EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^[^*]* - Vellumix"))) << "the title drops its \"*\"";
    }

    // Opens a dialog of the main window with Keys and returns it once it has the focus.
    QString openDialog(const QStringList& Keys, const QString& TitlePattern) {
        const QStringList before = FApp.Windows(TitlePattern);
        if (!FApp.Keys(FApp.MainWindow, Keys)) return QString();
        const QString dialog = FApp.WaitForWindow(TitlePattern, before);
        return !dialog.isEmpty() && TVellumixInstance::Focus(dialog) ? dialog : QString();
    }

    // Puts Source where the program looks for the user script first.
    void writeUserScript(const QByteArray& Source) {
        const QString folder = QDir(FApp.ConfigHome()).filePath(QStringLiteral("org.vellumix/Vellumix"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteFileBytes(QDir(folder).filePath(QStringLiteral("Vellumix.pas")), Source));
    }

    // Waits for a message box with Caption and answers it with Keys.
    bool answer(const QString& Caption, const QStringList& Keys) {
        const QString box = FApp.WaitForWindow(QStringLiteral("^%1$").arg(Caption));
        return !box.isEmpty() && FApp.Keys(box, Keys) &&
               FApp.WaitForWindowGone(QStringLiteral("^%1$").arg(Caption));
    }

    // Replaces the text of the dialog's focused field by Text.
    bool enter(const QString& Dialog, const QString& Text) {
        return FApp.Keys(Dialog, {QStringLiteral("ctrl+a")}) && FApp.Type(Dialog, Text);
    }

    TVellumixInstance FApp;
    QString FFile;
};
