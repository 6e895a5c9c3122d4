#pragma once

#include <QListWidget>
#include <system_error>

// Shows a directory as its ancestors, then itself, then its subdirectories,
// each indented by its depth; a double-click, Right or Space opens the
// directory selected, Left or Backspace goes up one level. Enter is left to
// the window. Typing a name's first letters finds it.
class DirectoryList : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Shows `dir` and announces the change; when it cannot be listed, nothing
    // changes and the reason is returned.
    std::error_code setPath(const QString& dir);

    // The depth of a row's indent (0: the root).
    static constexpr int kDepthRole = Qt::UserRole + 1;

signals:
    void pathChanged();
    // A double-clicked directory could not be opened.
    void cannotOpen(const QString& path, const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QString& target);

    QString path_;
    QIcon openIcon_;
    QIcon closedIcon_;
};
