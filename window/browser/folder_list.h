#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "decoder/game_folder.h"
#include "window/browser/browser_list.h"
#include "window/work/off_thread.h"

class FolderModel;

// Shows a folder as its ancestors, then itself, then its subfolders,
// each indented by its depth; a double-click, Right or Space opens the
// folder selected, Left or Backspace goes up one level. Enter is left to
// the window. Typing a name's first letters finds it. The subfolders are a
// model over their names in one buffer, so that a folder of 50,000 opens
// at once.
class FolderList : public BrowserList {
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    // The folder shown, as shown ("/" separators) and as the system names it.
    QString path() const { return path_; }
    const std::filesystem::path& nativePath() const { return nativePath_; }
    // Shows `dir` and announces the change; where it cannot be listed,
    // nothing changes and the reason comes back. A folder that does not
    // answer within off_thread::wait() is shown at once; if it then cannot
    // be listed, cannotOpen() says so and the folder shown before comes back.
    std::optional<zelvaro::FileError> showFolder(const std::filesystem::path& dir);
    std::optional<zelvaro::FileError> showFolder(const QString& dir);

    // The folder a row stands for, as nativeName() keeps it.
    static constexpr int kPathRole = Qt::UserRole;
    // The depth of a row's indent (0: the root).
    static constexpr int kDepthRole = Qt::UserRole + 1;

    // Opens the folder of `row`, as a double-click on it does.
    void openRow(int row);

    // Where the chain above a folder starts, and what its first row says:
    // a wine prefix's drive_c shown as "C:", as a Windows drive is. None:
    // the chain starts at the file system's root.
    struct ChainRoot {
        std::filesystem::path folder;
        QString text;
    };
    using ChainRootOf = std::function<std::optional<ChainRoot>(const std::filesystem::path& folder)>;
    void setChainRootOf(ChainRootOf rootOf) { rootOf_ = std::move(rootOf); }

    // The folder shown has not answered yet.
    bool isListing() const { return listing_.running(); }

signals:
    void pathChanged();
    // A folder that answered late turned out to open.
    void listed();
    // A double-clicked folder, or one that answered late, could not be opened.
    void cannotOpen(const QString& path, const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // showFolder(), and where it cannot be listed, cannotOpen() says why.
    void showOrSayWhy(const std::filesystem::path& target);
    // The chain of `path` in the rows, and `path` the folder shown.
    void showChainOf(const std::filesystem::path& path, bool again);
    void showSubfolders(zelvaro::SubfolderListing& listing, bool again);
    // The listing of `path` came after showFolder() had returned.
    void answered(const std::filesystem::path& path, bool again, zelvaro::SubfolderListing& listing);

    std::vector<std::filesystem::path> chainOf(const std::filesystem::path& folder) const;
    QString rootTextOf(const std::filesystem::path& folder) const;

    ChainRootOf rootOf_;
    QString path_;
    std::filesystem::path nativePath_;
    FolderModel* model_;
    OffThread<std::shared_ptr<zelvaro::SubfolderListing>> listing_{this};
    bool starting_ = false;  // inside listing_.start(): a listing that comes in time waits in arrived_
    std::shared_ptr<zelvaro::SubfolderListing> arrived_;
    std::filesystem::path shownBefore_;  // shown before a folder that has not answered yet
};
