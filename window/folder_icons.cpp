/*
 * Draws a folder as two overlapping polygons at two pixel sizes and collects them in one icon.
 * Pixmaps need the application object to exist first.
 */
#include "window/folder_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

QPixmap drawFolder(bool open, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 a unit is 2 pixels, so the corner (14.5, 5) lands on (29, 10). At 16, the half
    // units let the one-pixel outline fill whole pixels.
    const qreal u = size / 16.0;
    const QColor edge(140, 100, 20), back(230, 180, 60), front(250, 210, 100);
    p.setPen(QPen(edge, u));
    // Corners on a 16-unit grid.
    const auto shape = [u](std::initializer_list<QPointF> corners) {
        QPolygonF polygon;
        for (const QPointF& c : corners)
            polygon << c * u;
        return polygon;
    };
    // The back with its tab, then the front: flat when closed, tilted open.
    p.setBrush(back);
    // Drawn first, as the front covers its lower part.
    p.drawPolygon(shape({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(front);
    p.drawPolygon(open ? shape({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}})
                       : shape({{1.5, 6.5}, {14.5, 6.5}, {14.5, 13.5}, {1.5, 13.5}}));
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
