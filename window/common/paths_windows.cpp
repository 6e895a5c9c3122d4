/*
 * Carries file names between Qt and the file system as UTF-16, which both sides use here. Text and
 * row names therefore take the same form, and a QString can hold a name exactly.
 */
#include "window/common/paths.h"

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(path.toStdWString());
}

QString fromFsPath(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.native());
}

QVariant nativeName(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.native());
}

std::filesystem::path fromNativeName(const QVariant& name)
{
    return std::filesystem::path(name.toString().toStdWString());
}

QString nameText(zelvaro::NameView name)
{
    return QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
}

QVariant nativeName(zelvaro::NameView name)
{
    // The size is passed along, so the view needs no terminating zero; the QString owns its copy.
    return QString::fromWCharArray(name.data(), static_cast<qsizetype>(name.size()));
}

std::filesystem::path localPathOf(const QUrl& url)
{
    return toFsPath(url.toLocalFile());
}
