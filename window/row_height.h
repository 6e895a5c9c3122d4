#pragma once

#include <QFontMetrics>
#include <QSize>

// The height a list row needs for the whole ink of its font: the marks on
// capitals ("Š", "Ż", "Å") reach above the ascent that Qt's rows are sized by.
inline int rowHeightFor(const QFontMetrics& metrics)
{
    const QRect ink = metrics.boundingRect(QStringLiteral("ŠŻÅÉÖÑ ÇĄęgjpqy"));
    return std::max(metrics.height(), ink.height()) + 2;
}

// `size` made tall enough for that.
inline QSize withRowHeight(QSize size, const QFontMetrics& metrics)
{
    size.setHeight(std::max(size.height(), rowHeightFor(metrics)));
    return size;
}
