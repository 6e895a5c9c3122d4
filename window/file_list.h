#pragma once

#include <QListWidget>

// The game files (".rp3", without regard to case) of one directory, by name.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& dir);
    // Name of the selected file; empty when none is selected.
    QString selectedName() const;

private:
    QString path_;
};

// The names of `dir`'s game files sorted by name; reads names only, and
// looks closer only at entries whose name matches.
QStringList listGameFiles(const QString& dir);
