#pragma once

#include <QListWidget>
#include <system_error>

// Shows a directory as its ancestors, then itself, then its subdirectories;
// a double-click opens the directory clicked.
class DirectoryList : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Shows `dir` and announces the change; when it cannot be listed, nothing
    // changes and the reason is returned.
    std::error_code setPath(const QString& dir);

signals:
    void pathChanged();
    // A double-clicked directory could not be opened.
    void cannotOpen(const QString& path, const QString& reason);

private:
    QString path_;
};
