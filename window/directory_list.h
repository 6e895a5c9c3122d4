#pragma once

#include <QListWidget>

// Shows a directory as its ancestors, then itself, then its subdirectories;
// a double-click opens the directory clicked.
class DirectoryList : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Shows `dir` and announces the change; false (and nothing changes) when it cannot be listed.
    bool setPath(const QString& dir);

signals:
    void pathChanged();

private:
    QString path_;
};
