#pragma once

// Colours read off a palette so that text stays legible on light and dark themes alike.

#include <QColor>
#include <QPalette>

// `t` of the way from `from` to `to`.
QColor mixed(const QColor& from, const QColor& to, double t);

// WCAG contrast ratio of two colours, 1 ... 21.
double contrastRatio(const QColor& a, const QColor& b);

// Whether the palette's window is dark (a dark theme).
bool isDark(const QPalette& palette);

// Text that reads as secondary yet keeps a contrast of at least 4.5 : 1 against the window.
QColor mutedText(const QPalette& palette);

// The link colour: pure blue on light windows; on dark ones the palette's
// link colour, lightened until its contrast is at least 4.5 : 1.
QColor linkColour(const QPalette& palette);
