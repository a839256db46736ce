// Script calls that can always be stopped, on the real main window: an endless main block, shortcut
// and trigger character end with "Abbrechen" of the stop window (Esc here), leave the text as it was
// before the call and the window working; a runaway string ends at the memory limit.

#include "ScriptWindow.h"
#include "document/TextDocument.h"
#include "scripting/ScriptCalls.h"
#include "scripting/uScriptManager.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Watches for the stop window and presses Esc in it once it has been up for a moment, as a user does.
class TStopWindowUser {
public:
    // Polls every 20 ms. The first time a visible stop window is seen, its texts and modality are
    // recorded. After it has been up for 200 ms, Esc is pressed on every tick until it closes.
    TStopWindowUser() {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<TScriptStopWindow*>(w);
                if (!window || !window->isVisible()) continue;
                // FSeen is invalid until the first sighting, so the texts are captured only once.
                if (!FSeen.isValid()) {
                    FSeen.start();
                    Label = window->MessageLabel->text();
                    Title = window->windowTitle();
                    Button = window->CancelBtn->text();
                    // Only the stop window takes input meanwhile.
                    Modal = QApplication::activeModalWidget() == window;
                }
                // After 200 ms, Esc goes again on each tick while the window stays visible; a
                // count of exactly one shows the first press closed it.
                if (FSeen.elapsed() >= 200) {
                    QTest::keyClick(window, Qt::Key_Escape);
                    ++Presses;
                }
            }
        });
        FTimer.start();
    }

    QString Label, Title, Button;
    bool Modal = false;
    int Presses = 0;

private:
    QTimer FTimer;
    QElapsedTimer FSeen;
};

// Builds a complete program: the procedures, then the main block between "begin" and "end.",
// joined with CR LF.
QString script(const QString& Procedures, const QString& Main) {
    return Procedures + QStringLiteral("\r\nbegin\r\n") + Main + QStringLiteral("\r\nend.\r\n");
}

class ScriptCallsTest : public ScriptWindowTest {
protected:
    // Settings are reset to their defaults, so a memory limit set by one test does not carry over
    // to the next.
    void TearDown() override {
        ScriptSettings() = TScriptSettings();
        ScriptWindowTest::TearDown();
    }
    // The document as UTF-8 bytes, compared with byte literals below.
    QByteArray text() const { return Form->SynEdit->Document().Utf8Text(); }
};
} // namespace

TEST_F(ScriptCallsTest, AnEndlessMainBlockIsStoppedAndTheWindowComesUpWithWhatItRegistered) {
    TStopWindowUser user;
    // The first registration runs before the endless loop. The second is never reached, which
    // shows in which menu items exist afterwards.
    Start(script(QString(), QStringLiteral("  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
                                           "  while True do ;\r\n"
                                           "  Editor.RegisterMenu('', 'LaterMenu', 'Später');")));
    EXPECT_EQ(user.Presses, 1);
    EXPECT_EQ(user.Label, QStringLiteral("Skript läuft: Vellumix.pas"));
    EXPECT_EQ(user.Title, QStringLiteral("Skript läuft"));
    EXPECT_EQ(user.Button, QStringLiteral("Abbrechen"));
    EXPECT_TRUE(user.Modal);
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_TRUE(Prompts.Asked[0].Text.startsWith(
        QStringLiteral("Fehler beim Ausführen des Scriptes!\r\nLaufzeitfehler in Zeile 4")))
        << Prompts.Asked[0].Text.toStdString();
    EXPECT_TRUE(Prompts.Asked[0].Text.endsWith(QStringLiteral(": Skript abgebrochen.")));
    // "Einstellungen..." and the script's menu so far are there; the window works.
    EXPECT_NE(Form->MenuItem(QStringLiteral("ScriptsMenu")), nullptr);
    EXPECT_EQ(Form->MenuItem(QStringLiteral("LaterMenu")), nullptr);
    EXPECT_NE(Form->MenuItem(QStringLiteral("SettingsMenu")), nullptr);
    // Once stopped, no script call is left running.
    EXPECT_FALSE(Form->ScriptManager()->Calls().Running());
}

TEST_F(ScriptCallsTest, AStoppedShortcutOrTriggerCharacterLeavesTheTextAsBeforeTheCall) {
    Start(
        script(QStringLiteral("procedure Forever;\r\nbegin\r\n  Editor.SelText := 'kaputt';\r\n"
                              "  Editor.Text := Editor.Text + ' und mehr';\r\n  while True do ;\r\nend;"),
               QStringLiteral("  Editor.RegisterScript('ToolsMenu', 'Endlos', 'Strg+Umsch+J', 'Forever');\r\n"
                              "  Editor.RegisterActiveCharScript('#', 'SynNon', 'Forever');")));
    ASSERT_TRUE(Prompts.Asked.isEmpty());
    Form->SynEdit->Document().LoadText(QStringLiteral("Anfang\r\nEnde"));
    Form->SynEdit->setFocus();
    // Typing "ge" first leaves an undo step that must survive the stopped call.
    QTest::keyClicks(Form->SynEdit, QStringLiteral("ge"));
    const QByteArray before = text();
    ASSERT_EQ(before, "geAnfang\r\nEnde");
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    };
    const TCase cases[] = {
        {"shortcut",
         [&] { QTest::keyClick(Form->SynEdit, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"trigger character", [&] { QTest::keyClick(Form->SynEdit, '#'); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Asked.clear();
        TStopWindowUser user;
        // The call returns only after the stop window's Esc has ended the script.
        c.Call();
        EXPECT_EQ(user.Presses, 1);
        EXPECT_EQ(user.Label, QStringLiteral("Skript läuft: Forever"));
        EXPECT_TRUE(user.Modal);
        // Forever changes the selection text and the whole text before looping; all of it has to
        // be rolled back.
        EXPECT_EQ(text(), before) << "everything the call changed is undone";
        ASSERT_EQ(Prompts.Asked.size(), 1);
        EXPECT_EQ(Prompts.Asked[0].Type, mtError);
        EXPECT_TRUE(Prompts.Asked[0].Text.endsWith(QStringLiteral(": Skript abgebrochen.")))
            << Prompts.Asked[0].Text.toStdString();
        // The window goes on: typing works, and the typing before the call is still one Undo away.
        QTest::keyClicks(Form->SynEdit, QStringLiteral("x"));
        EXPECT_EQ(text(), "gexAnfang\r\nEnde");
        // A single Undo removes only the "x", giving back the text from before the call.
        Form->SynEdit->Document().Undo();
        EXPECT_EQ(text(), before);
    }
}

TEST_F(ScriptCallsTest, ARunawayStringEndsAtTheMemoryLimitWithoutAStopWindow) {
    // 64 << 20 is 67,108,864 bytes, 64 MiB. The doubling string reaches this quickly, so the run
    // ends before any stop window shows.
    ScriptSettings().MemoryLimit = 64u << 20;
    Start(script(QStringLiteral("procedure Grow;\r\nvar s: String;\r\nbegin\r\n  s := 'x';\r\n"
                                "  while True do s := s + s;\r\nend;"),
                 QStringLiteral("  Editor.RegisterScript('ToolsMenu', 'Wachsen', 'Strg+Umsch+W', 'Grow');")));
    int shown = 0;
    // Counts stop windows shown during the call; the memory error must come first.
    QObject::connect(&Form->ScriptManager()->Calls(), &TScriptCalls::StopWindowShown, [&] { ++shown; });
    QTest::keyClick(Form->SynEdit, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Prompts.Asked.size(), 1);
    EXPECT_TRUE(Prompts.Asked[0].Text.endsWith(QStringLiteral(": Zu wenig Arbeitsspeicher")))
        << Prompts.Asked[0].Text.toStdString();
    EXPECT_EQ(shown, 0);
}
