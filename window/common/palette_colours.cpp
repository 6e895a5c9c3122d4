/*
 * Derives text and link colours from a palette by measuring contrast instead of trusting the
 * theme. Two colours become luminances, these a ratio, and readableBetween() walks from a wanted
 * colour toward a stronger one until the ratio suffices. mutedText() and linkColour() differ just
 * in the ends they give that walk.
 */
#include "window/common/palette_colours.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReadable = 4.5;

double luminance(const QColor& c)
{
    // Undoes the sRGB gamma curve first, as the weights below hold for linear light.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// `from` moved toward `to` in steps until it reads against `background`.
QColor readableBetween(const QColor& from, const QColor& to, const QColor& background)
{
    // Step 0 is `from` itself, so a colour that already reads comes back unchanged; each further
    // step moves 5 % of the way.
    for (int step = 0; step <= 20; ++step) {
        const QColor c = mixed(from, to, step / 20.0);
        if (contrastRatio(c, background) >= kReadable)
            return c;
    }
    return to;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the arguments' order does not matter; white on black gives 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(const QPalette& palette)
{
    return luminance(palette.color(QPalette::Window)) < 0.2;
}

QColor mutedText(const QPalette& palette)
{
    // Black text on white starts at mid grey, about 4.0 : 1, and stops at step 2, about 4.8 : 1.
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Halfway toward the window, then back toward the text as far as legibility needs.
    return readableBetween(mixed(text, window, 0.5), text, window);
}

QColor linkColour(const QPalette& palette)
{
    if (!isDark(palette))
        return QColor(0, 0, 255);
    return readableBetween(palette.color(QPalette::Link), Qt::white, palette.color(QPalette::Window));
}

QColor mixed(const QColor& from, const QColor& to, double t)
{
    const auto at = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()), at(from.blueF(), to.blueF()));
}
