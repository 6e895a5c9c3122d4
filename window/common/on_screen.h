#pragma once

#include <QWidget>

// A window as it first opens: centred on its screen's free area and wholly
// on it, frame included; with `shrink`, made no larger than that area first
// (a scale of 2 on a small screen, a large font).
void placeOnScreen(QWidget& window, bool shrink);
