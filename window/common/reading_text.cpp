/*
 * Turns one reading into lines for the clipboard, the file's bare name first. Settings follow in
 * the order of kTuningParameters, each finding its outcome by its own index.
 */
#include "window/common/reading_text.h"

#include <QDir>
#include <QObject>
#include <QStringList>

#include "window/common/paths.h"

QString copyText(const std::filesystem::path& file, const zelvaro::TuningReading& reading)
{
    QStringList copied{fromFsPath(file.filename())};
    for (const auto& p : zelvaro::kTuningParameters) {
        const auto& outcome = reading.rows[p.index()];
        copied << captionText(p) + ": " +
                      (outcome.value ? QString::fromStdString(zelvaro::formatSetting(*outcome.value))
                                     : missingReason(p, outcome));
    }
    // Ends the last line too, so text pasted after it starts on a new one.
    return copied.join('\n') + '\n';
}
