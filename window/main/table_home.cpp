/*
 * Decides where signature tables belong, installs those dropped on the window, and words the
 * messages about missing or faulty ones. dropFolder is the one rule for the destination: the
 * notices name the folder it gives and takeTables writes there, so advice and action agree. A drop
 * is first sorted by droppedKind, whose file list takeTables can then work through, reporting once
 * at the end. An empty destination means that there is nowhere to install to, and the texts then
 * fall back on the folders searched.
 */
#include "window/main/table_home.h"

#include <QDir>
#include <QMimeData>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "decoder/found_name.h"
#include "decoder/game_file.h"
#include "decoder/signature_table.h"
#include "tools/table_tools.h"
#include "window/common/message_sink.h"
#include "window/common/paths.h"
#include "window/common/reading_text.h"
#include "window/common/utf8_text.h"

namespace table_home {

namespace {

// The result is tested for emptiness by the functions below, where an empty text stands for having
// no folder.
QString shownPath(const std::filesystem::path& path)
{
    return QDir::toNativeSeparators(fromFsPath(path));
}

// Looks at the name only, in any case, and asks for more than the bare extension. Which table it
// stands for is settled in takeTables, so "other.sig" passes here and is refused there with a
// reason.
bool isTableName(const std::filesystem::path& path)
{
    const auto name = path.filename().native();
    return name.size() > 4 && zelvaro::equalsIgnoringAsciiCase(path.extension(), ".sig");
}

}  // namespace

std::filesystem::path dropFolder(const zelvaro::TableFolders& tables)
{
    // Without a player's folder (one folder given), tables go to the one folder
    // searched; in the standard search without one (no home), nowhere.
    if (!tables.playerFolder.empty() || tables.standard || tables.folders.empty())
        return tables.playerFolder;
    return tables.folders.front();
}

QStringList searchedFolders(const zelvaro::TableFolders& tables)
{
    QStringList searched;
    for (const auto& folder : tables.folders)
        searched << shownPath(folder);
    return searched;
}

QString missingNotice(const zelvaro::TableFolders& tables)
{
    QStringList missing;
    // Looks for the tables anew on each call, so the notice reflects what is in the folders now.
    // When none is missing the result is empty.
    for (const auto& p : zelvaro::kTuningParameters)
        if (!zelvaro::locateTable(p, tables).found)
            missing << fromUtf8(p.tableFile);
    if (missing.isEmpty())
        return {};
    QString where = shownPath(dropFolder(tables));
    if (where.isEmpty())  // no home: a drop is refused, and the folders searched are where they go
        where = searchedFolders(tables).join(QObject::tr(" or "));
    // Three wordings: all tables missing gives a general hint without names, one is named in the
    // singular, and two to six are listed.
    return missing.size() == static_cast<qsizetype>(zelvaro::kParameterCount)
               ? QObject::tr("No signature tables found: put the .sig files in %1, or drop them here").arg(where)
           : missing.size() == 1
               ? QObject::tr("Missing %1: put it in %2, or drop it here").arg(missing.front(), where)
               : QObject::tr("Missing %1: put them in %2, or drop them here").arg(missing.join(", "), where);
}

QString missingBrief(const zelvaro::TableFolders& tables)
{
    const QString where = shownPath(dropFolder(tables));
    return where.isEmpty() ? QString() : QObject::tr("Tables go in %1").arg(where);
}

// Expects at least one name in missing; an empty list would give the plural sentence with no names
// in it.
QString missingParagraph(const zelvaro::TableFolders& tables, const QStringList& missing)
{
    const QString where = shownPath(dropFolder(tables));
    const QString searched = searchedFolders(tables).join(QObject::tr(" or "));
    QString text =
        missing.size() == 1
            ? QObject::tr("The table %1 is missing: it is not in %2.").arg(missing.front(), searched)
            : QObject::tr("The tables %1 are missing: they are not in %2.").arg(missing.join(", "), searched);
    // The folder is filled into the added sentence alone, before it is joined on, so a percent
    // sign in a path already in the text is not taken for a placeholder.
    text += where.isEmpty()
                ? QObject::tr("\nPut them there, or make them from your saves: Make tables from saves..., in the file "
                              "list's menu.")
                : QObject::tr("\nPut them in %1, drop them on this window, or make them from your saves: Make tables "
                              "from saves..., in the file list's menu.")
                      .arg(where);
    return text;
}

// Appends to files without clearing it, so pass an empty list. What was gathered stays there even
// when the answer is nothing; only the returned kind says whether to use it.
Dropped droppedKind(const QMimeData* data, std::vector<std::filesystem::path>& files)
{
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file rejects the whole drop, so no part of it is taken
        // silently.
        if (!url.isLocalFile())
            return Dropped::nothing;
        files.push_back(localPathOf(url));
    }
    // A game file counts only when dropped alone: two of them, or one together with tables, are
    // nothing.
    if (files.size() == 1 && zelvaro::isGameFileName(files.front()))
        return Dropped::gameFile;
    // all_of is true for an empty list, so without the first test a drop with no files would count
    // as tables.
    if (!files.empty() && std::all_of(files.begin(), files.end(), isTableName))
        return Dropped::tables;
    return Dropped::nothing;
}

// Handles each file on its own, so a refused one does not hold up the rest. The steps run from
// name to reading, question and writing, so the user is not asked about a file that would be
// refused anyway.
void takeTables(QWidget* parent, MessageSink& messages, const QString& title, const zelvaro::TableFolders& tables,
                const std::vector<std::filesystem::path>& files)
{
    const auto folder = dropFolder(tables);
    if (folder.empty()) {
        messages.warn(parent, title,
                      QObject::tr("Cannot take the tables: the environment names no home folder of yours to keep them "
                                  "in.\nCopy them into one of the folders searched:\n%1")
                          .arg(searchedFolders(tables).join('\n')));
        return;
    }
    const QString where = shownPath(folder);
    QStringList taken;
    QStringList refused;
    QStringList notes;  // taken, with something worth telling
    for (const auto& file : files) {
        const QString shown = shownPath(file);
        // The table a name stands for, in any case ("ENGINE.SIG"); taken under the table's own name.
        const auto* parameter = zelvaro::findParameterOfTable(file.filename());
        if (!parameter) {
            QStringList names;
            for (const auto& p : zelvaro::kTuningParameters)
                names << fromUtf8(p.tableFile);
            refused << QObject::tr("%1: not one of the seven tables (%2)").arg(shown, names.join(", "));
            continue;
        }
        // The bytes read here are the ones handed to installTable, so the dropped file is not
        // needed again after the question.
        const zelvaro::TableRead read = zelvaro::readTableToInstall(*parameter, file);
        if (read.error) {
            refused << QObject::tr("%1: %2").arg(shown, QString::fromStdString(read.error->reason()));
            continue;
        }
        const QString targetName = fromUtf8(parameter->tableFile);
        // Checked again for each file, so two dropped files for the same table lead to a question
        // at the second, once the first is in place. A "no" skips the file without listing it as
        // refused: if all are declined, no report appears.
        if (zelvaro::findInFolder(folder, parameter->tableFile).exists &&
            !messages.ask(parent, title,
                          QObject::tr("%1 already holds %2.\nReplace it with %3?").arg(where, targetName, shown)))
            continue;
        const zelvaro::ToolOutcome installed = zelvaro::installTable(*parameter, read.bytes, folder);
        // Warnings are kept whether or not the writing succeeded, and any of them turns the final
        // message into a warning.
        for (const auto& warning : installed.warnings)
            notes << QObject::tr("%1: %2").arg(shown, QString::fromStdString(warning));
        if (const auto& failure = installed.error)
            refused << QObject::tr("%1: cannot write %2: %3")
                           .arg(shown, shownPath(failure->path), QString::fromStdString(failure->reason()));
        else
            taken << targetName;
    }
    QString report;
    if (!taken.isEmpty())
        report = QObject::tr("Took %1 into %2.").arg(taken.join(", "), where);
    // The blank line is put in only when something was taken, so a report of refusals alone does
    // not start with empty lines.
    if (!refused.isEmpty())
        report +=
            (report.isEmpty() ? QString() : QStringLiteral("\n\n")) + QObject::tr("Not taken:\n") + refused.join('\n');
    if (!notes.isEmpty())
        report += QStringLiteral("\n\n") + notes.join('\n');
    // A plain message needs a result without refusals or notes; anything else that has text goes
    // out as a warning.
    if (refused.isEmpty() && notes.isEmpty() && !report.isEmpty())
        messages.inform(parent, title, report);
    else if (!report.isEmpty())
        messages.warn(parent, title, report);
}

QString decodingFaults(const std::filesystem::path& file, const zelvaro::TuningReading& reading,
                       const zelvaro::TableFolders& tables)
{
    const zelvaro::ReadingFaults faults = zelvaro::faultsOf(reading);
    QStringList failures, missing;
    for (const auto& fault : faults.tables) {
        // Missing tables are gathered into one paragraph with advice on where to put them, while
        // other faults get a line each.
        if (fault.status == zelvaro::SettingStatus::tableMissing) {
            missing << fromUtf8(fault.parameter->tableFile);
            continue;
        }
        // A damaged table by its path, which the player may not know.
        QString text = sentenceText(fault.reason);
        const auto& error = reading.rows[fault.parameter->index()].tableError;
        // The path is added only when the row has an error with a path that the reason does not
        // already mention, so it is not shown twice.
        if (const QString path = error ? QDir::toNativeSeparators(fromFsPath(error->path)) : QString();
            !path.isEmpty() && !text.contains(path))
            text += QObject::tr(" (%1)").arg(path);
        failures << text + '.';
    }
    if (!missing.isEmpty())
        failures.prepend(missingParagraph(tables, missing));
    // Handled last because prepend puts it first: the short file leads, then the missing tables,
    // then the other faults.
    if (faults.fileEndsEarly) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(file, ignored);
        // The range names its last byte, hence the -1: a block of 10 bytes at offset 100 would
        // read as bytes 100 to 109.
        failures.prepend(QObject::tr("The game file %1 is too short to hold every setting: it has %2 bytes, and the "
                                     "settings take bytes %3 to %4.")
                             .arg(fromFsPath(file))
                             .arg(size)
                             .arg(zelvaro::kCodeBlockOffset)
                             .arg(zelvaro::kCodeBlockOffset + zelvaro::kCodeBlockSize - 1));
    }
    // An empty result tells the caller that there is nothing to report, so the heading is added
    // only when a fault follows it.
    return failures.isEmpty() ? QString()
                              : QObject::tr("Some settings could not be decoded:\n\n") + failures.join('\n');
}

}  // namespace table_home
