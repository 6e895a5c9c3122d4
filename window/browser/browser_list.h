#pragma once

// How the folder and file lists draw: rows as tall as their font's ink (the
// marks on capitals "Š", "Ż", "Å" reach above the ascent Qt sizes rows by), a
// selection that stays visible when the list loses the focus, and a frame
// that shows which list has it.

#include <QListView>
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

// A list of the file browser over a model of its own: one row selected at
// most, rows of one height (so that a list of any length is laid out at
// once), ListRowDelegate's rows and the focus frame.
class BrowserList : public QListView {
    Q_OBJECT

public:
    explicit BrowserList(QWidget* parent = nullptr);

    int count() const { return model() ? model()->rowCount() : 0; }
    // The shown text of `row`.
    QString text(int row) const;
    // The current row, or -1.
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    // Makes `row` current, selecting it as `command` says, and shows it.
    void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect);
    // The selected row, or -1.
    int selectedRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
