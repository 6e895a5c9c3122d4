#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <filesystem>

#include "decoder/folder_entries.h"

// Between Qt's path strings and std::filesystem, in the system's file name encoding.
inline std::filesystem::path toFsPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString fromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// A path as a list row keeps it, exactly: the system's bytes on POSIX (a
// name need not be valid UTF-8, which a QString would lose), UTF-16 on Windows.
inline QVariant nativeName(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QByteArray::fromStdString(path.native());
#endif
}

inline std::filesystem::path fromNativeName(const QVariant& name)
{
#ifdef _WIN32
    return std::filesystem::path(name.toString().toStdWString());
#else
    return std::filesystem::path(name.toByteArray().toStdString());
#endif
}

// A bare name of a listing as text to show, as fromFsPath() shows it.
inline QString nameText(zelvaro::NameView name)
{
#ifdef _WIN32
    return QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
#else
    return QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
#endif
}

// A bare name of a listing as a row keeps it (see nativeName()).
inline QVariant nativeName(zelvaro::NameView name)
{
#ifdef _WIN32
    return QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
#else
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
#endif
}

// The local file a dropped URL names, exactly: its percent-encoded bytes on
// POSIX, where toLocalFile() would replace what is not UTF-8.
inline std::filesystem::path localPathOf(const QUrl& url)
{
#ifdef _WIN32
    return toFsPath(url.toLocalFile());
#else
    return std::filesystem::path(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
#endif
}
