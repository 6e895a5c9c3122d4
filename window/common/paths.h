#pragma once

// Between Qt's strings and the system's own names of files and folders;
// paths_posix.cpp and paths_windows.cpp say how on each platform.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <filesystem>

#include "decoder/folder_entries.h"

// Between Qt's path strings and std::filesystem, in the system's file name encoding.
std::filesystem::path toFsPath(const QString& path);

QString fromFsPath(const std::filesystem::path& path);

// A path as a list row keeps it, exactly: the system's bytes on POSIX (a
// name need not be valid UTF-8, which a QString would lose), UTF-16 on Windows.
QVariant nativeName(const std::filesystem::path& path);

std::filesystem::path fromNativeName(const QVariant& name);

// A bare name of a listing as text to show, as fromFsPath() shows it.
QString nameText(zelvaro::NameView name);

// A bare name of a listing as a row keeps it (see nativeName()).
QVariant nativeName(zelvaro::NameView name);

// The local file a dropped URL names, exactly: its percent-encoded bytes on
// POSIX, where toLocalFile() would replace what is not UTF-8.
std::filesystem::path localPathOf(const QUrl& url);
