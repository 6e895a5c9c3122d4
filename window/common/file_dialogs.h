#pragma once

// Qt's file dialogs, keeping nothing between runs: as a dialog closes, Qt
// writes the folders it visited into the settings of all Qt programs
// (QtProject: ~/.config/QtProject.conf, HKCU\Software\QtProject). What was
// there before the dialog opened is put back as it was.

#include <QString>

class QWidget;

namespace file_dialogs {

QString saveFileName(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString existingFolder(QWidget* parent, const QString& caption, const QString& start);

}  // namespace file_dialogs
