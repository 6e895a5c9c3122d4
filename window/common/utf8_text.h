#pragma once

// The core's texts (names, captions, reasons) are UTF-8 in string_views.

#include <QString>
#include <string_view>

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
