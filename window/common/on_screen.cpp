#include "window/common/on_screen.h"

#include <QScreen>
#include <algorithm>

void placeOnScreen(QWidget& window, bool shrink)
{
    const QScreen* s = window.screen();
    if (!s)
        return;
    const QRect free = s->availableGeometry();
    // The frame, where the window system has given it one already (wine's
    // tool window has a caption and no side borders, 0 x 20); room for one otherwise.
    const QSize known = window.frameGeometry().size() - window.geometry().size();
    const QSize frame = known.isNull() ? QSize(20, 48) : known;
    if (shrink)
        window.resize(std::min(window.width(), free.width() - frame.width()),
                      std::min(window.height(), free.height() - frame.height()));
    // move() places the frame's corner.
    const QSize whole = window.size() + frame;
    const QPoint centred = free.center() - QRect(QPoint(), whole).center();
    window.move(std::clamp(centred.x(), free.left(), std::max(free.left(), free.left() + free.width() - whole.width())),
                std::clamp(centred.y(), free.top(), std::max(free.top(), free.top() + free.height() - whole.height())));
}
