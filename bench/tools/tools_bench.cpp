// Figures for the built-in tools: scanning a large Pascal unit, filling and filtering the procedure
// list, and rebuilding the directory listing's text (what every keystroke in its template costs).

#include "support/BenchReport.h"
#include "tools/DirListing.h"
#include "tools/SourceScanner.h"
#include "tools/dlgProcList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
// Best of Runs in milliseconds, so one slow pass does not count. Runs is 1 for work that changes
// state when repeated.
template <typename F> double millis(F&& Work, int Runs = 5) {
    double best = 1e100;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        Work();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QString bigUnit(int Procedures) {
    QString text = QStringLiteral("unit Big;\r\ninterface\r\nimplementation\r\n");
    for (int i = 0; i < Procedures; ++i) {
        // Every procedure is preceded by a brace comment and by a line comment holding "procedure
        // Hidden;", and contains a (* *) comment. The scanner has to skip all of them. Class names
        // repeat across 40 classes.
        text += QStringLiteral("{ comment %1 }\r\n// line comment procedure Hidden;\r\n").arg(i);
        text +=
            QStringLiteral("procedure TClass%1.Method%2(Sender: TObject);\r\nbegin\r\n  DoSomething(%2);\r\n"
                           "  (* inner\r\n     comment *)\r\nend;\r\n\r\n")
                .arg(i % 40)
                .arg(i);
    }
    return text;
}
} // namespace

int main(int argc, char** argv) {
    using namespace vxbench;
    QApplication app(argc, argv);

    const int procedures = 20000;
    const QString unit = bigUnit(procedures);
    QList<TScannedProc> found;
    const double scan = millis([&] { found = ScanSource(unit); });
    // QString stores UTF-16, two bytes per character, hence the factor 2.
    Print("ScanSource: %d Prozeduren in %.1f MB Text: %.1f ms\n", int(found.size()), unit.size() * 2 / 1e6,
          scan);

    double fill = 0, show = 0, filter = 0;
    {
        // In a scope of its own, so the dialog is gone before the image files are written.
        TProcListDialog dialog(nullptr);
        // A single run, since every further pass would append the same entries again.
        fill = millis(
            [&] {
                for (const TScannedProc& p : found)
                    dialog.AddProc(p.Name, p.Line, p.Kind, p.Position);
            },
            1);
        show = millis(
            [&] {
                dialog.show();
                QApplication::processEvents();
            },
            1);
        // Setting a filter and clearing it again makes two filter passes per run.
        filter = millis([&] {
            dialog.SearchEdit->setText(QStringLiteral("method1"));
            dialog.SearchEdit->clear();
        });
    }
    Print("Prozeduren-Liste mit %d Einträgen: füllen %.1f ms, zeigen und sortieren %.1f ms, zweimal filtern "
          "%.1f ms\n",
          int(found.size()), fill, show, filter);

    QTemporaryDir dir;
    const int pictures = 500;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    QStringList names;
    for (int i = 0; i < pictures; ++i) {
        // Four digits, zero-padded, alternating extensions: i = 7 gives pic0007.png, i = 8 gives
        // pic0008.jpg.
        const QString name =
            QStringLiteral("pic%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 2 ? "png" : "jpg");
        image.save(dir.filePath(name));
        names << name;
    }
    const QString folder = WithPathDelimiter(dir.path());
    // Each run rebuilds the text for the same 500 names from the same template.
    const double listing = millis([&] {
        BuildListText(folder, names, QStringLiteral("<img src=\"%1:s\" width=%4:d height=%5:d>"), {}, 0);
    });
    Print("Text des Verzeichnis-Listings für %d Bilder: %.1f ms\n", pictures, listing);
    return 0;
}
