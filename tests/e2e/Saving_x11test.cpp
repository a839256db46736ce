// Saving and opening in the real window, where the faults were met: a full disk, a FIFO or a device on
// the command line, another program's change, a file name that is not UTF-8.

#include "e2e/EndToEnd.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
class Saving : public EndToEnd {};
} // namespace

TEST_F(Saving, AFullDiskIsReportedAndTheFileAndTheChangesStay) {
    // The system's own full-disk answer: files may not grow beyond 300 KiB, SIGXFSZ ignored.
    QByteArray original;
    while (original.size() < 400 * 1024)
        original += "Zeile " + QByteArray::number(original.size()) + " mit Text\n";
    FFile = FApp.DocumentPath(QStringLiteral("gross.txt"));
    ASSERT_TRUE(WriteFileBytes(FFile, original));
    ASSERT_TRUE(FApp.Start({FFile}, QStringLiteral("trap '' XFSZ; ulimit -f 300; exec \"$0\" \"$@\"")))
        << FApp.Error().toStdString();
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^gross\\.txt - Vellumix")));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("neu ")));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^gross\\.txt\\* - Vellumix")));

    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(answer(QStringLiteral("Fehler"), {QStringLiteral("Return")})) << "the failure is shown";
    EXPECT_TRUE(ReadFileBytes(FFile) == original) << "the file is intact";
    EXPECT_EQ(QDir(FApp.Documents()).entryList(QDir::Files | QDir::Hidden), QStringList{"gross.txt"});
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^gross\\.txt\\* - Vellumix"))) << "still modified";
    // Closing asks about the changes; Escape keeps the window.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+F4")}));
    EXPECT_TRUE(answer(QStringLiteral("Warnung"), {QStringLiteral("Escape")}));
    EXPECT_TRUE(FApp.Running());
}

TEST_F(Saving, AFifoOrADeviceOnTheCommandLineIsRefusedAndTheWindowGoesOn) {
    const QString fifo = FApp.DocumentPath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        TVellumixInstance app;
        ASSERT_TRUE(app.Start({path})) << app.Error().toStdString();
        // A window that waited in open() would never show this box.
        const QString box = app.WaitForWindow(QStringLiteral("^Fehler$"));
        ASSERT_FALSE(box.isEmpty()) << "refused with an error box";
        ASSERT_TRUE(app.Keys(box, {QStringLiteral("Return")}));
        ASSERT_TRUE(app.WaitForWindowGone(QStringLiteral("^Fehler$")));
        EXPECT_TRUE(app.WaitForTitle(QStringLiteral("^Vellumix ")));
        // The window answers: the search dialog opens and closes.
        ASSERT_TRUE(app.Keys(app.MainWindow, {QStringLiteral("ctrl+f")}));
        const QString search = app.WaitForWindow(QStringLiteral("^Suchen"));
        ASSERT_FALSE(search.isEmpty()) << "the window is usable";
        ASSERT_TRUE(app.Keys(search, {QStringLiteral("Escape")}));
        EXPECT_TRUE(app.WaitForWindowGone(QStringLiteral("^Suchen")));
    }
}

TEST_F(Saving, AnotherProgramsChangeIsOverwrittenOnlyWhenTheUserSaysSo) {
    startOn(QStringLiteral("geteilt.txt"), "alt\n");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("mein ")));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^geteilt\\.txt\\* - Vellumix")));
    // The window stays active: no activation check sees this change.
    ASSERT_TRUE(WriteFileBytes(FFile, "fremd\n"));

    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(answer(QStringLiteral("Warnung"), {QStringLiteral("Return")})) << "asked; Return is No";
    EXPECT_EQ(ReadFileBytes(FFile), "fremd\n");
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^geteilt\\.txt\\* - Vellumix")));

    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(answer(QStringLiteral("Warnung"), {QStringLiteral("alt+j")}));
    saveAndExpect("mein alt\n");
}

TEST_F(Saving, AFileNameThatIsNotUtf8IsOpenedShownAndSavedUnderItsBytes) {
    const QByteArray folder = QFile::encodeName(FApp.Documents());
    ASSERT_TRUE(WriteRawFile(folder + "/caf\xE9.txt", "abc\n"));
    ASSERT_TRUE(FApp.Start({}, QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.txt')\"")))
        << FApp.Error().toStdString();
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^caf\uFFFD\\.txt - Vellumix")))
        << FApp.WindowTitle(FApp.MainWindow).toStdString();
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("neu ")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(WaitUntil([&] { return ReadRawFile(folder + "/caf\xE9.txt") == "neu abc\n"; }));
    EXPECT_EQ(RawFolderEntries(folder), QList<QByteArray>{"caf\xE9.txt"}) << "no second file";
    FApp.End();
    RemoveRawNames(folder);
}
