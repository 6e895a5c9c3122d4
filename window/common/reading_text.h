#pragma once

// The texts the windows show of a reading, alike in the main window, its
// rows and the compare window.

#include <QString>
#include <filesystem>
#include <string_view>

#include "decoder/game_file.h"
#include "decoder/signature_table.h"
#include "decoder/table_folders.h"
#include "decoder/tuning_parameter.h"
#include "window/common/utf8_text.h"

// A parameter's caption without its colon ("Engine tuning"), as a column
// header or an accessible name has it.
inline QString captionText(const zelvaro::TuningParameter& parameter)
{
    QString text = fromUtf8(parameter.caption);
    if (text.endsWith(':'))
        text.chop(1);
    return text;
}

// A reason of the core as a sentence begins: "Not found in brakes.sig".
inline QString sentenceText(std::string_view text)
{
    QString s = fromUtf8(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// Why a setting has no value, as a sentence; empty when it has one.
inline QString missingReason(const zelvaro::TuningParameter& parameter, const zelvaro::SettingOutcome& outcome)
{
    return sentenceText(zelvaro::describeMissing(parameter, outcome));
}

// A reading as text to paste: the file's name, then "Caption: value" (or why
// there is none) a setting a line.
QString copyText(const std::filesystem::path& file, const zelvaro::TuningReading& reading);
