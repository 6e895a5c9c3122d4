/*
 * Turns a form laid out in twips into pixel rectangles, names its controls, and finds the scale
 * and font in which its texts fit. The table of places is built once and stays at scale 1; placeOf
 * searches it by name, and the scale is applied to what it returns. textScale gives that scale,
 * fixedTexts uses it to pair texts with the widths they may take, and chooseWindowFont tries fonts
 * against those pairs. Both of these need the same scale, or the font is measured against widths
 * the window does not have.
 */
#include "window/main/form_layout.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "window/common/utf8_text.h"

namespace form_layout {

namespace {

// The label numbers rest on this count: with seven rows the captions are Label1 to Label7, the
// values Label8 to Label14, and the window's other labels Label15 to Label17.
constexpr int kRows = static_cast<int>(zelvaro::kParameterCount);

QString label(int n)
{
    return QStringLiteral("Label%1").arg(n);
}

struct Twips {
    int left, top, width, height;
};

// Integer division loses nothing while the measures are multiples of 15, as those below are: 4695
// twips give 313 pixels.
QRect toPixels(const Twips& t)
{
    return {t.left / kTwipsPerPixel, t.top / kTwipsPerPixel, t.width / kTwipsPerPixel, t.height / kTwipsPerPixel};
}

// Each row's own widths, in row order; the rest of a row's place follows from its order.
struct RowWidths {
    int caption, value;
};
// Looked up by index(), so the entries must stay in that order. The assertion below catches a
// wrong number of entries, not two that were swapped.
constexpr RowWidths kRowWidths[] = {{1095, 735},  {1215, 2175}, {1215, 1815}, {1335, 2535},
                                    {1215, 3135}, {1335, 2535}, {855, 4095}};
static_assert(std::size(kRowWidths) == zelvaro::kParameterCount, "every parameter needs its row's widths");

constexpr int kRowTop = 120, kRowPitch = 480, kRowHeight = 255;
constexpr int kCaptionLeft = 4800, kSliderLeft = 6000, kSliderWidth = 4695, kValueLeft = 10800;

std::vector<Place> makePlaces()
{
    // The two table commands start at 5160 twips, which is 344 pixels and so below the 282-pixel
    // client area: they have a place but do not show.
    std::vector<Place> all{
        {kBuildTableName, toPixels({120, 5160, 1335, 495})},
        {kDumpTableName, toPixels({1680, 5160, 1335, 495})},
        {kDrivesName, toPixels({120, 3240, 4455, 315})},
        {kFilesName, toPixels({120, 120, 2295, 3015})},
        {kFoldersName, toPixels({2520, 120, 2055, 3015})},
        {kExtractName, toPixels({120, 3720, 2055, 375})},
        {kQuitName, toPixels({2520, 3720, 2055, 375})},
        {promptLabelName(), toPixels({4800, 3480, 3975, 255})},
        {contactLabelName(), toPixels({8760, 3480, 1335, 255})},
        {creditsLabelName(), toPixels({4800, 3840, 5295, 255})},
    };
    for (const auto& p : zelvaro::kTuningParameters) {
        const RowWidths& w = kRowWidths[p.index()];
        // Orders count from 1: row 1 starts at 120 twips (8 pixels), row 7 at 120 + 480 * 6 = 3000
        // (200 pixels).
        const int top = kRowTop + kRowPitch * (p.order - 1);
        all.push_back({captionName(p.order), toPixels({kCaptionLeft, top, w.caption, kRowHeight})});
        all.push_back({sliderName(p.order), toPixels({kSliderLeft, top, kSliderWidth, kRowHeight})});
        all.push_back({valueLabelName(p.order), toPixels({kValueLeft, top, w.value, kRowHeight})});
    }
    return all;
}

}  // namespace

QString captionName(int order)
{
    return label(order);
}

QString sliderName(int order)
{
    return QStringLiteral("HScroll%1").arg(order);
}

QString valueLabelName(int order)
{
    return label(kRows + order);
}

QString timerName(int order)
{
    return QStringLiteral("Timer%1").arg(order);
}

QString promptLabelName()
{
    return label(2 * kRows + 1);
}

QString contactLabelName()
{
    return label(2 * kRows + 2);
}

QString creditsLabelName()
{
    return label(2 * kRows + 3);
}

const std::vector<Place>& places()
{
    // Built on the first call and kept until the program ends, so references handed out stay
    // valid.
    static const std::vector<Place> all = makePlaces();
    return all;
}

QRect placeOf(const QString& name)
{
    // The name must match exactly, case included. An unknown name's empty rectangle carries
    // through the scaling, so visibleWidth gives 0 for it.
    const auto& all = places();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Place& p) { return p.name == name; });
    return it == all.end() ? QRect() : it->pixels;
}

double textScale(const QFont& desktopFont, const QSize& available)
{
    constexpr double kDesignPoints = 9.0;
    // pointSizeF() is negative for a font sized in pixels. Such a size is converted at 96 dots per
    // inch, so 12 pixels count as 9 points.
    const double points =
        desktopFont.pointSizeF() > 0 ? desktopFont.pointSizeF() : desktopFont.pixelSize() * 72.0 / 96.0;
    // A desktop font below 9 points does not shrink the window; only lack of room does.
    double scale = std::max(1.0, points / kDesignPoints);
    // An invalid or empty area sets no limit. Otherwise the tighter direction decides: a 12 pt
    // font asks for 1.33, but 800 by 600 allows only the smaller of 760 / 754 and 560 / 282, about
    // 1.008.
    if (available.isValid() && !available.isEmpty()) {
        // Room for the frame too. Where even the designed size does not fit
        // (a small screen, or a large device pixel ratio, which makes the
        // logical screen small), everything is drawn smaller so that it does.
        scale = std::min(scale, std::min(double(available.width() - kFrameRoom) / kClientWidth,
                                         double(available.height() - kFrameRoom) / kClientHeight));
    }
    return scale;
}

int scaled(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

QRect scaled(const QRect& r, double scale)
{
    // Both edges are scaled and the size is their difference, so places that touch at scale 1
    // still touch after rounding. At 1.5, left 5 and width 5 become left 8 and width 15 - 8 = 7,
    // where scaling the width alone would give 8 and overlap the neighbour.
    const int left = scaled(r.left(), scale), top = scaled(r.top(), scale);
    return {left, top, scaled(r.left() + r.width(), scale) - left, scaled(r.top() + r.height(), scale) - top};
}

QSize clientSize(double scale)
{
    return {scaled(kClientWidth, scale), scaled(kClientHeight, scale)};
}

int visibleWidth(const QString& name, double scale)
{
    // A value label shows less than its place: row 1's starts at 720 and is 49 wide, but the
    // client area ends at 754, so 34 pixels remain at scale 1.
    const QRect r = scaled(placeOf(name), scale);
    return std::min(r.width(), clientSize(scale).width() - r.left());
}

QStringList tabOrder()
{
    QStringList order{kBuildTableName, kDumpTableName, kDrivesName, kFilesName, kFoldersName};
    for (const auto& p : zelvaro::kTuningParameters)
        order << sliderName(p.order);
    // The mail link last, so that the order before it stays as designed.
    order << kExtractName << kQuitName << contactLabelName();
    return order;
}

bool isInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

std::vector<FittedText> fixedTexts(double scale)
{
    const auto width = [scale](const QString& name) { return visibleWidth(name, scale); };
    // Kept free for the button's own border: Extract is 137 pixels wide at scale 1, which leaves
    // 125 for its text.
    const int buttonFrame = scaled(12, scale);
    std::vector<FittedText> texts{
        {kPromptText, width(promptLabelName())},
        {kCreditsText, width(creditsLabelName())},
        {kExtractText, width(kExtractName) - buttonFrame},
        {kQuitText, width(kQuitName) - buttonFrame},
    };
    for (const auto& p : zelvaro::kTuningParameters) {
        texts.push_back({fromUtf8(p.caption), width(captionName(p.order))});
        // The widest value a row can show, struck through and slanted as an undecoded one is.
        texts.push_back({QStringLiteral("-100 % "), width(valueLabelName(p.order))});
    }
    return texts;
}

QFont chooseWindowFont(const std::vector<FittedText>& texts, double scale)
{
    // Families that are not installed are passed over without asking for a
    // fallback, which is slow.
    const QStringList installed = QFontDatabase::families();
    const QStringList families{
        "Liberation Sans", "Arial", "Arimo", "Helvetica", "DejaVu Sans Condensed", QApplication::font().family()};
    for (const QString& family : families) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        // The family counts before the size: a preferred family at 9 pixels wins over the next one
        // at 11. A single text that is too wide rules out the size.
        for (const int pixels : {11, 10, 9}) {
            QFont font(family);
            font.setPixelSize(scaled(pixels, scale));
            const QFontMetrics metrics(font);
            if (std::all_of(texts.begin(), texts.end(),
                            [&](const FittedText& t) { return metrics.horizontalAdvance(t.text) <= t.width; }))
                return font;
        }
    }
    // Reached when no installed family fits at any size. The smallest size is used although some
    // text may then be cut off.
    QFont fallback = QApplication::font();
    fallback.setPixelSize(scaled(9, scale));
    return fallback;
}

}  // namespace form_layout
