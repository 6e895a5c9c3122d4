#pragma once

#include <QIcon>

// Zelvaro's own 32 x 32, 16-colour steering wheel.
QIcon zelvaroIcon();
