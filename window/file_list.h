#pragma once

#include <QListWidget>
#include <filesystem>
#include <optional>

#include "window/paths.h"

// The game files (".rp3", without regard to case) of one directory, by name.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const std::filesystem::path& dir);
    void setPath(const QString& dir) { setPath(toFsPath(dir)); }
    // The selected file as the file system names it (a name that is not valid
    // in the system's encoding shows with a replacement character, but opens).
    std::optional<std::filesystem::path> selectedFile() const;
    // Selects and shows the file called `name`; false when it is not listed.
    bool select(const std::filesystem::path& name);

protected:
    // No file is current until the user picks one, so that the first Down selects the first file.
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;                      // as shown
    std::filesystem::path nativePath_;  // as the system names it
};

// The names of `dir`'s game files as the list shows them, in the listing's order.
QStringList listGameFiles(const QString& dir);
