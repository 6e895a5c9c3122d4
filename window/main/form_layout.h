#pragma once

// Where the window's controls lie, what they are called, and the font that
// fits the texts into those places. The places were laid out in twips for a
// narrow bitmap font; every row's names and place follow from its order.

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

#include "decoder/tuning_parameter.h"

namespace form_layout {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 11310 / kTwipsPerPixel;  // 754
inline constexpr int kClientHeight = 4230 / kTwipsPerPixel;  // 282

// Object names of the window and its controls other than the rows'.
inline constexpr const char* kFormName = "Form1";
inline constexpr const char* kBuildTableName = "Command1";  // the unseen table commands
inline constexpr const char* kDumpTableName = "Command2";
inline constexpr const char* kExtractName = "Command3";
inline constexpr const char* kQuitName = "Command4";
inline constexpr const char* kDrivesName = "Drive1";
inline constexpr const char* kFoldersName = "Dir1";
inline constexpr const char* kFilesName = "File1";

// The window's own texts, as they were designed.
inline constexpr const char* kPromptText = "If you have any comments or sugestions, then mail me:";
inline constexpr const char* kCreditsText = "Special thanx to: Morvik and Quellan";
inline constexpr const char* kExtractText = "Extract";
inline constexpr const char* kQuitText = "Quit";

// Object names of row `order`'s controls: captions come first (Label1 ...),
// then the value labels, then the window's other labels.
QString captionName(int order);
QString sliderName(int order);
QString valueLabelName(int order);
QString timerName(int order);
QString promptLabelName();   // "If you have any comments ..."
QString contactLabelName();  // the mail link
QString creditsLabelName();

// Room for a window's frame and title beside its client area, in pixels.
inline constexpr int kFrameRoom = 40;

// How much larger than designed the window is drawn: 1 with the default
// desktop font (9 pt), more when the desktop asks for larger text, as twips
// grow with the system font; never so large that the window and its frame
// leave `available` (the screen's free area in logical pixels), and less than
// 1 where even the designed window would not fit it.
double textScale(const QFont& desktopFont, const QSize& available);

// A length in pixels at `scale`.
int scaled(int pixels, double scale);
QRect scaled(const QRect& pixels, double scale);
QSize clientSize(double scale);

// A control's place in pixels from the top-left corner of the client area, at scale 1.
struct Place {
    QString name;
    QRect pixels;
};
// Every placed control, the rows' included.
const std::vector<Place>& places();
// The place of the control called `name`; an empty rectangle when none is.
QRect placeOf(const QString& name);
// Width of a control's place that the client area leaves visible, at `scale`.
int visibleWidth(const QString& name, double scale = 1.0);

// Object names in tab order.
QStringList tabOrder();

// A fixed text and the width it must fit in.
struct FittedText {
    QString text;
    int width;
};
// Every fixed text of the window with the width its control leaves
// visible at `scale`: the labels, the buttons' captions, each row's caption
// and its widest value.
std::vector<FittedText> fixedTexts(double scale);

// Whether `family` is installed under that very name. Unlike
// QFontDatabase::hasFamily() it asks the system for no alias, which costs a
// font configuration lookup per name at every start.
bool isInstalled(const QString& family);

// The first installed sans font, at the largest of a few small sizes (times
// `scale`), in which every text fits its width.
QFont chooseWindowFont(const std::vector<FittedText>& texts, double scale = 1.0);

}  // namespace form_layout
