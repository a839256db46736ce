#include "platform/ScreenPixels.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

bool ScreenPixelsAvailable() {
    // Wayland refuses screen grabs to ordinary clients, and the offscreen platform has no screen.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

QImage GrabScreenPixels(const QRect& Area) {
    if (!ScreenPixelsAvailable() || Area.isEmpty()) return QImage();
    QImage result(Area.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = Area & geometry;
        if (part.isEmpty()) continue;
        // Window 0 is the whole screen; the offset is relative to the screen.
        QPixmap grab = screen->grabWindow(0, part.x() - geometry.x(), part.y() - geometry.y(), part.width(),
                                          part.height());
        if (grab.isNull()) continue;
        grab.setDevicePixelRatio(1);
        painter.drawPixmap(QRect(part.topLeft() - Area.topLeft(), part.size()), grab);
    }
    return result;
}
