// Test entry for widget tests: one QApplication for the whole run, German shortcut names installed,
// and no prompt ever shown: tests install scripted prompts where they expect questions, and any other
// message box or dialog fails the test that asked instead of opening a window. Each window
// loads the user script of a per-user configuration folder of the run's own, which holds an empty
// script: the user's real script and the program's default stay out of the tests, and tests write
// their own scripts there. The state folder (recovery files) is the run's own as well.

#include "common/ShortcutText.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Answers like scripted prompts without answers (Cancel, else No, else OK; dialogs cancelled), and
// fails the running test for each question.
class TUnexpectedPrompts : public TScriptedPrompts {
public:
    int MessageDlg(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn Default,
                   const QString& Caption) override {
        ADD_FAILURE() << "unexpected message box: " << Msg.toStdString();
        return TScriptedPrompts::MessageDlg(Msg, Type, Buttons, Default, Caption);
    }
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override {
        ADD_FAILURE() << "unexpected input dialog: " << Caption.toStdString() << " " << Prompt.toStdString();
        return TScriptedPrompts::InputQuery(Caption, Prompt, Value);
    }
    bool OpenFileName(const TFileDialogOptions& Options, QString& FileName) override {
        ADD_FAILURE() << "unexpected open dialog: " << Options.Title.toStdString();
        return TScriptedPrompts::OpenFileName(Options, FileName);
    }
    bool SaveFileName(const TFileDialogOptions& Options, QString& FileName) override {
        ADD_FAILURE() << "unexpected save dialog: " << Options.Title.toStdString();
        return TScriptedPrompts::SaveFileName(Options, FileName);
    }
    bool SelectDirectory(const QString& Caption, QString& Folder) override {
        ADD_FAILURE() << "unexpected folder dialog: " << Caption.toStdString();
        return TScriptedPrompts::SelectDirectory(Caption, Folder);
    }
};
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Recovery files of the windows the tests make stay in the run's own folder too.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    QDir(config.path()).mkpath(QStringLiteral("org.vellumix"));
    QFile script(config.filePath(QStringLiteral("org.vellumix/Vellumix.pas")));
    if (!script.open(QIODevice::WriteOnly) || script.write("begin\r\nend.\r\n") < 0) return 3;
    script.close();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumix"));
    InstallGermanShortcutNames(&app);
    TUnexpectedPrompts unexpected;
    SetPrompts(&unexpected);
    return RUN_ALL_TESTS();
}
