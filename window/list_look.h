#pragma once

// How the folder and file lists draw: rows as tall as their font's ink (the
// marks on capitals "Š", "Ż", "Å" reach above the ascent Qt sizes rows by), a
// selection that stays visible when the list loses the focus, and a frame
// that shows which list has it.

#include <QStyledItemDelegate>

class QAbstractScrollArea;

class ListRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The height a row needs for the whole ink of `metrics`' font.
int rowHeightFor(const QFontMetrics& metrics);

// Draws the focus frame inside the list's viewport while it has the focus; call after the list has painted.
void drawFocusFrame(QAbstractScrollArea* list);
