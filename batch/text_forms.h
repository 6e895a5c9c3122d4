#pragma once

// Text as each reader of our output needs it: a terminal, a spreadsheet, a
// program that insists on UTF-8. Names come from the system and may hold any
// byte; our own text is printable ASCII.

#include <string>
#include <string_view>

namespace zelvaro::batch {

bool isValidUtf8(std::string_view text);

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view text);

std::string base64(std::string_view bytes);

// `text` as `ls --quoting-style=escape` shows it in a UTF-8 locale, so that a
// crafted name can neither move a terminal's cursor nor forge a line: C0 and
// C1 controls and DEL as escapes (\n, \033, \302\233), bytes that are not
// UTF-8 as octal escapes, and a backslash as \\ where it is not the
// platform's separator. Printable text, spaces included, stands as it is.
std::string printable(std::string_view text);

// `text` as a spreadsheet cell takes it as text: valid UTF-8, and "'" before
// a text that a spreadsheet would take for a formula (= + - @ tab CR first).
std::string spreadsheetText(std::string_view text);

}  // namespace zelvaro::batch
