#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace app {

namespace {

QPixmap Cassette(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // Shell, label and the two reels.
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(50, 50, 56));
    p.drawRoundedRect(QRectF(1.5, 6.5, 29, 20), 2.5, 2.5);
    p.setBrush(QColor(232, 196, 60));
    p.drawRect(QRectF(4.5, 9.5, 23, 9));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.5, 14), 3, 3);
    p.drawEllipse(QPointF(21.5, 14), 3, 3);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(13.5, 12.5, 5, 3));
    p.setBrush(QColor(90, 90, 96));
    p.drawPolygon(QPolygonF({QPointF(8, 26.5), QPointF(10, 21.5), QPointF(22, 21.5), QPointF(24, 26.5)}));
    return pixmap;
}

}  // namespace

QIcon AppIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) i.addPixmap(Cassette(size));
        return i;
    }();
    return icon;
}

}  // namespace app
