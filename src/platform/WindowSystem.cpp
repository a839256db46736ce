#include "platform/WindowSystem.h"

#include <QGuiApplication>

bool NativeWaylandSession() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QByteArray PlatformToAsk(const QList<QByteArray>& Arguments, const QByteArray& QpaPlatform,
                         const QByteArray& Display) {
    if (!QpaPlatform.isEmpty() || Display.isEmpty()) return QByteArray();
    // Qt takes its options with one dash or two, the value in the next argument.
    for (const QByteArray& argument : Arguments)
        if (argument == "-platform" || argument == "--platform") return QByteArray();
    return QByteArrayLiteral("xcb;wayland");
}
