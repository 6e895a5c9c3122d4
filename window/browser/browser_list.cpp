/*
 * Measures and paints the rows of a list view and maps plain row numbers to its model. Layout asks
 * the delegate's sizeHint(), which takes its minimum from rowHeightFor(). Painting runs the view's
 * own pass, where the delegate draws the rows, and then adds the focus frame on top.
 */
#include "window/browser/browser_list.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include "window/common/palette_colours.h"

int rowHeightFor(const QFontMetrics& metrics)
{
    // The sample mixes marked capitals with letters that hang below the baseline, so its ink spans
    // both extremes. With a font height of 16 and ink of 19 the row gets 19 + 2 = 21.
    const QRect ink = metrics.boundingRect(QStringLiteral("ŠŻÅÉÖÑ ÇĄęgjpqy"));
    return std::max(metrics.height(), ink.height()) + 2;
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row(option);
    if ((row.state & QStyle::State_Selected) && !(row.state & QStyle::State_Active)) {
        // The platform's inactive highlight, but never so pale that the selection vanishes.
        row.palette.setColor(QPalette::Inactive, QPalette::Highlight,
                             mixed(row.palette.color(QPalette::Active, QPalette::Highlight),
                                   row.palette.color(QPalette::Active, QPalette::Base), 0.4));
        row.palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                             row.palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    QStyledItemDelegate::paint(painter, row, index);
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), rowHeightFor(option.fontMetrics)));
    return size;
}

void drawFocusFrame(QAbstractScrollArea* list)
{
    if (!list->hasFocus())
        return;
    QPainter painter(list->viewport());
    QPen pen(list->palette().color(QPalette::Active, QPalette::Highlight), 2);
    painter.setPen(pen);
    // The stroke is centred on the rectangle's edge, hence the inset of 1: in a viewport 100 wide
    // it covers 0 to 2 and 98 to 100, unclipped.
    painter.drawRect(list->viewport()->rect().adjusted(1, 1, -1, -1));
}

BrowserList::BrowserList(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // A view does not own its delegate; the parent passed here deletes it with the list.
    setItemDelegate(new ListRowDelegate(this));
}

QString BrowserList::text(int row) const
{
    return model()->index(row, 0).data().toString();
}

void BrowserList::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, command);
    scrollTo(index);
}

int BrowserList::selectedRow() const
{
    // There is no selection model before a model is set.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void BrowserList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    drawFocusFrame(this);
}
