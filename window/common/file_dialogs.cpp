#include "window/common/file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QSettings>
#include <QVariant>

namespace {

constexpr auto kGroup = "FileDialog";  // where Qt's dialogs keep their state

// The dialogs' part of the QtProject settings, as it stood, put back at the end of its life.
class KeptAsItWas {
public:
    KeptAsItWas()
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        fileExisted_ = QFile::exists(settings.fileName());
        settings.beginGroup(kGroup);
        for (const QString& key : settings.allKeys())
            values_.insert(key, settings.value(key));
    }
    ~KeptAsItWas()
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.remove(kGroup);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            settings.setValue(QString::fromLatin1(kGroup) + '/' + it.key(), it.value());
        settings.sync();
        // A file the dialog made, and nothing else wrote to, goes again.
        if (!fileExisted_ && settings.allKeys().isEmpty())
            QFile::remove(settings.fileName());
    }
    KeptAsItWas(const KeptAsItWas&) = delete;
    KeptAsItWas& operator=(const KeptAsItWas&) = delete;

private:
    bool fileExisted_ = false;
    QMap<QString, QVariant> values_;
};

}  // namespace

namespace file_dialogs {

QString saveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    const KeptAsItWas kept;
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QString existingFolder(QWidget* parent, const QString& caption, const QString& start)
{
    const KeptAsItWas kept;
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

}  // namespace file_dialogs
