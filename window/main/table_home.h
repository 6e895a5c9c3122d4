#pragma once

// Where the window keeps the player's signature tables: the folder a dropped
// or made table goes to, the folders searched, what it says of the tables
// missing, and the taking of dropped ones.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "decoder/game_file.h"
#include "decoder/table_folders.h"

class MessageSink;
class QMimeData;
class QWidget;

namespace table_home {

// The folder a dropped or made table goes to; empty where there is none
// (the standard search without a home folder).
std::filesystem::path dropFolder(const zelvaro::TableFolders& tables);
// The folders searched, as the platform writes them.
QStringList searchedFolders(const zelvaro::TableFolders& tables);

// The credits line's notice of the tables found nowhere; empty when every
// table is found.
QString missingNotice(const zelvaro::TableFolders& tables);
// missingNotice() brief, for a line too narrow for the whole: the folder whole, the rest said short.
QString missingBrief(const zelvaro::TableFolders& tables);
// Extract's paragraph on the tables `missing` (file names): where they were
// looked for and how to get them, once for all of them.
QString missingParagraph(const zelvaro::TableFolders& tables, const QStringList& missing);

// What a drop brings: one game file, or tables (one or more); anything else is refused.
enum class Dropped { nothing, gameFile, tables };
Dropped droppedKind(const QMimeData* data, std::vector<std::filesystem::path>& files);

// Copies dropped tables into the drop folder under their lower-case names,
// asking before one is replaced, and says what it took, in boxes of
// `parent` captioned `title`.
void takeTables(QWidget* parent, MessageSink& messages, const QString& title, const zelvaro::TableFolders& tables,
                const std::vector<std::filesystem::path>& files);

// Why some settings of `file` could not be decoded, as Extract says it: the
// file too short, the missing tables once with where they were looked for
// (in `tables`), each damaged table by its path; empty when all were decoded.
QString decodingFaults(const std::filesystem::path& file, const zelvaro::TuningReading& reading,
                       const zelvaro::TableFolders& tables);

}  // namespace table_home
