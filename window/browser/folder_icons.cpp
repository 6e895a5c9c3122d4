#include "window/browser/folder_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <map>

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
    // Corners on a 16-unit grid.
    const auto shape = [u](std::initializer_list<QPointF> corners) {
        QPolygonF polygon;
        for (const QPointF& c : corners)
            polygon << c * u;
        return polygon;
    };
    // The back with its tab, then the front: flat when closed, tilted open.
    p.setBrush(back);
    p.drawPolygon(shape({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(front);
    p.drawPolygon(open ? shape({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}})
                       : shape({{1.5, 6.5}, {14.5, 6.5}, {14.5, 13.5}, {1.5, 13.5}}));
    return pixmap;
}

// Draws each size when it is first asked for, so that a start draws only
// what the first paint shows.
class FolderIconEngine final : public QIconEngine {
public:
    explicit FolderIconEngine(bool open) : open_(open) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        QPixmap& drawn = drawn_[side];
        if (drawn.isNull())
            drawn = drawFolder(open_, side);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return drawn;
        // Selected and disabled rows tint it as they would any pixmap icon.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QIconEngine* clone() const override { return new FolderIconEngine(*this); }

private:
    bool open_;
    std::map<int, QPixmap> drawn_;
};

}  // namespace

QIcon folderIcon(bool open)
{
    return QIcon(new FolderIconEngine(open));
}
