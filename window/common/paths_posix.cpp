/*
 * Carries file names between Qt and the file system as bytes. Text for display is decoded, while a
 * row's name stays a QByteArray, so that it leads back to the same file.
 */
#include <QFile>

#include "window/common/paths.h"

std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromFsPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

QVariant nativeName(const std::filesystem::path& path)
{
    return QByteArray::fromStdString(path.native());
}

std::filesystem::path fromNativeName(const QVariant& name)
{
    return std::filesystem::path(name.toByteArray().toStdString());
}

QString nameText(zelvaro::NameView name)
{
    // Wraps the view's bytes without copying; they need to last just for this call.
    return QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
}

QVariant nativeName(zelvaro::NameView name)
{
    // Copies the bytes, so the row's name does not depend on the view's lifetime.
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

std::filesystem::path localPathOf(const QUrl& url)
{
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing; "%E9" then becomes the
    // single byte E9.
    return std::filesystem::path(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}
