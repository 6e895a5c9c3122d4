/*
 * Turns a reading into two texts: a plain list for pasting, and a message on what could not be
 * decoded. The message grows at both ends: damaged tables are appended as they turn up, then the
 * paragraph on missing tables and last the note on a short file are put in front. An empty message
 * means that no fault was reported.
 */
#include "window/reading_text.h"

#include <QDir>
#include <QObject>
#include <QStringList>

#include "window/paths.h"
#include "window/table_home.h"

QString copyText(const std::filesystem::path& file, const zelvaro::TuningReading& reading)
{
    QStringList copied{fromFsPath(file.filename())};
    for (const auto& p : zelvaro::kTuningParameters) {
        // Outcomes are found by the parameter's own index, not by its place in this loop.
        const auto& outcome = reading.rows[p.index()];
        copied << captionText(p) + ": " +
                      (outcome.value ? QString::fromStdString(zelvaro::formatSetting(*outcome.value))
                                     : missingReason(p, outcome));
    }
    return copied.join('\n') + '\n';
}

QString decodingFaults(const std::filesystem::path& file, const zelvaro::TuningReading& reading,
                       const zelvaro::TableFolders& tables)
{
    const zelvaro::ReadingFaults faults = zelvaro::faultsOf(reading);
    QStringList failures, missing;
    for (const auto& fault : faults.tables) {
        if (fault.status == zelvaro::SettingStatus::tableMissing) {
            // Gathered by file name, so that one paragraph covers all the missing tables.
            missing << fromUtf8(fault.parameter->tableFile);
            continue;
        }
        // A damaged table by its path, which the player may not know.
        QString text = sentenceText(fault.reason);
        const auto& error = reading.rows[fault.parameter->index()].tableError;
        // The path is added where one is known and the reason does not name it already.
        if (const QString path = error ? QDir::toNativeSeparators(fromFsPath(error->path)) : QString();
            !path.isEmpty() && !text.contains(path))
            text += QObject::tr(" (%1)").arg(path);
        failures << text + '.';
    }
    if (!missing.isEmpty())
        failures.prepend(table_home::missingParagraph(tables, missing));
    if (faults.fileEndsEarly) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(file, ignored);
        // The last byte is inclusive: an offset of 100 and a size of 50 would give 100 to 149.
        failures.prepend(QObject::tr("The game file %1 is too short to hold every setting: it has %2 bytes, and the "
                                     "settings take bytes %3 to %4.")
                             .arg(fromFsPath(file))
                             .arg(size)
                             .arg(zelvaro::kCodeBlockOffset)
                             .arg(zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize - 1));
    }
    return failures.isEmpty() ? QString()
                              : QObject::tr("Some settings could not be decoded:\n\n") + failures.join('\n');
}
