/*
 * Shows an address as a label that can be pressed, and turns a left click, the Space key and a
 * screen reader's press action into the same clicked() signal. The signal opens nothing by itself;
 * whoever receives it can call openMail, which builds its URL with mailUrl. The label's text is
 * the address, so a new text changes what is mailed and copied as well. The link colour is set
 * again on palette changes, and updating_ keeps the label from answering the change it makes
 * itself.
 */
#include "window/main/link_label.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QUrlQuery>

#include "window/common/palette_colours.h"

namespace {

// A label that a screen reader announces as a link, with a press action.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        switch (t) {
        case QAccessible::Name:
            return label->text();
        case QAccessible::Description:
            return QApplication::translate("LinkLabel", "Writes an e-mail to this address");
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            emit static_cast<LinkLabel*>(widget())->clicked();
    }
};

// Qt asks this for any class name, so a null result means the object is not ours and another
// factory may answer. The widget check comes before the cast, which is not checked at run time.
QAccessibleInterface* accessibleLinkFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LinkLabel") && object && object->isWidgetType())
        return new AccessibleLink(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
    // The factory serves the whole program, so the static's initializer installs it once, with the
    // first label made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleLinkFactory);
        return true;
    }();
    (void)installed;
    setCursor(Qt::PointingHandCursor);
    updateColour();
}

QMenu* LinkLabel::makeContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName("LinkMenu");
    menu->addAction(tr("Copy address"), this, &LinkLabel::copyAddress);
    return menu;
}

bool LinkLabel::openMail(const QString& subject) const
{
    return QDesktopServices::openUrl(mailUrl(text(), subject));
}

QUrl LinkLabel::mailUrl(const QString& address, const QString& subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // The query item encodes what would end it early: a & in the subject becomes %26 and does not
    // start a second item.
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url;
}

void LinkLabel::copyAddress() const
{
    QApplication::clipboard()->setText(text());
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still be over the label, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        emit clicked();
        // Returning here keeps Space from the parent. Other keys go to QLabel, which leaves those
        // it does not use to the window.
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Dotted, as a focused button here shows it.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle; without the -1
    // the right and bottom lines would fall outside the label.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LinkLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    // popup() returns at once, so the menu must outlive this call. It deletes itself on closing;
    // otherwise one more would pile up under the label at each opening.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LinkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColour();
}

bool LinkLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange)
        updateColour();
    return QLabel::event(event);
}

void LinkLabel::updateColour()
{
    if (updating_)
        return;
    // setPalette() sends a PaletteChange before it returns, which leads through changeEvent back
    // here; without the flag that would recurse.
    updating_ = true;
    QPalette p = palette();
    // Once set on the label, this colour role no longer follows the application's palette, which
    // is why each theme change has to work it out again.
    p.setColor(QPalette::WindowText, linkColour(p));
    setPalette(p);
    updating_ = false;
}
