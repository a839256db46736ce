#include "platform/WindowSystem.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(WindowSystem, XWaylandUnlessTheUserChoseAPlatform) {
    struct TCase {
        QList<QByteArray> Arguments;
        QByteArray QpaPlatform;
        QByteArray Display;
        QByteArray Expected;
    };
    const QList<TCase> cases{
        {{}, "", ":0", "xcb;wayland"},                         // Wayland desktop with XWayland
        {{"brief.txt"}, "", ":0", "xcb;wayland"},              // a file changes nothing
        {{"--platform", "wayland"}, "", ":0", ""},             // the user's choice
        {{"-platform", "wayland", "brief.txt"}, "", ":0", ""}, // Qt's spelling
        {{}, "wayland", ":0", ""},                             // chosen through the environment
        {{}, "offscreen", ":0", ""},                           // likewise
        {{}, "", "", ""},                                      // no X display: Qt decides
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlatformToAsk(c.Arguments, c.QpaPlatform, c.Display), c.Expected)
            << c.Arguments.join(' ').toStdString() << " QT_QPA_PLATFORM=" << c.QpaPlatform.toStdString()
            << " DISPLAY=" << c.Display.toStdString();
}
