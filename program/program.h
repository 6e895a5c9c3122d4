#pragma once

// What a command-line program asks of its platform, the same way on each.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zelvaro {

// The folder that holds this program's executable; the tables lie there by default.
std::filesystem::path programFolder(const char* argv0);

#ifdef _WIN32
// Below programFolder(): the system's GetModuleFileNameW for this program,
// which cuts a path too long for the buffer and then fills it whole. Tests
// replace it, as no program of such a path starts.
using ModuleFileNameCall = std::function<unsigned long(wchar_t* buffer, unsigned long size)>;
ModuleFileNameCall& moduleFileNameCall();
#endif

// Where the table tools read samples and write tables: fixed, not
// configurable: c:\zelvaro on Windows, ~/zelvaro elsewhere.
std::filesystem::path toolFolder();

// The program's arguments, without its name, as UTF-8 (on POSIX as the bytes
// they are). On Windows they are taken wide, so that no letter outside the
// code page is lost or changed; make paths of them with pathFromUtf8.
std::vector<std::string> programArguments(int argc, char** argv);

// Standard output and error pass our bytes as they are: on Windows no line
// end is added to or changed, so the output is byte for byte the Linux one.
void useBinaryStandardStreams();

// Before the window's application starts: on Windows, Qt draws text with
// DirectWrite unless QT_QPA_PLATFORM already says how. Its default there,
// GDI, cuts the marks above capitals where a font's ascent leaves them out,
// as the fonts under wine do ("ŠKODA" drawn as "SKODA"). Nothing elsewhere.
void chooseTextEngine();

}  // namespace zelvaro
