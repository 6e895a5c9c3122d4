#pragma once

#include <QLabel>
#include <QUrl>

class QMenu;

// The contact link: reports a click (or Space when it has the focus, which
// Tab gives it; Enter is left to the window), offers its address for copying
// on a context menu, reads as a link to screen readers, and keeps a legible
// link colour on light and dark themes.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // The context menu: "Copy address". The caller owns it.
    QMenu* makeContextMenu();
    // Puts the address on the clipboard.
    void copyAddress() const;
    // Opens a mail to the address, with `subject`, in the desktop's mail
    // program; false where no program takes mail links.
    bool openMail(const QString& subject) const;
    // "mailto:<address>?subject=<subject>", encoded.
    static QUrl mailUrl(const QString& address, const QString& subject);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateColour();
    bool updating_ = false;
};
