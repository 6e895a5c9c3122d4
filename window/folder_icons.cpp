#include "window/folder_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawFolder(bool open, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    const QColor edge(140, 100, 20), back(230, 180, 60), front(250, 210, 100);
    p.setPen(QPen(edge, u));
    // The back with its tab.
    QPainterPath body;
    body.moveTo(1.5 * u, 3.5 * u);
    body.lineTo(6 * u, 3.5 * u);
    body.lineTo(7.5 * u, 5 * u);
    body.lineTo(14.5 * u, 5 * u);
    body.lineTo(14.5 * u, 13.5 * u);
    body.lineTo(1.5 * u, 13.5 * u);
    body.closeSubpath();
    p.setBrush(back);
    p.drawPath(body);
    // The front: flat when closed, tilted open.
    QPainterPath flap;
    if (open) {
        flap.moveTo(3.5 * u, 7.5 * u);
        flap.lineTo(15.5 * u, 7.5 * u);
        flap.lineTo(13.5 * u, 13.5 * u);
        flap.lineTo(1.5 * u, 13.5 * u);
    } else {
        flap.moveTo(1.5 * u, 6.5 * u);
        flap.lineTo(14.5 * u, 6.5 * u);
        flap.lineTo(14.5 * u, 13.5 * u);
        flap.lineTo(1.5 * u, 13.5 * u);
    }
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
    return pixmap;
}

}  // namespace

QIcon folderIcon(bool open)
{
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(drawFolder(open, size));
    return icon;
}
