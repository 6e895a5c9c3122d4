#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "decoder/name_list.h"
#include "window/browser/browser_list.h"
#include "window/common/paths.h"
#include "window/work/off_thread.h"

namespace zelvaro {
class GameFolder;
}
class GameFileModel;

// The game files (".rp3", without regard to case) of one folder, by name.
// A folder of any size shows at once: the rows are a model over the
// folder's names in one buffer, not an item per file, and a listing that
// takes longer than off_thread::wait() goes on on a worker thread while the
// list says so; its names then arrive in one step.
class FileList : public BrowserList {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);
    ~FileList() override;

    QString path() const { return path_; }
    // Lists `dir`. Listing the folder shown again keeps the selected (or
    // current) file and the scroll position; another folder shows no file
    // until its names are there.
    void setPath(const std::filesystem::path& dir);
    void setPath(const QString& dir) { setPath(toFsPath(dir)); }
    // A listing still runs on the worker thread.
    bool isListing() const { return listing_.running(); }
    // The selected file as the file system names it (a name that is not valid
    // in the system's encoding shows with a replacement character, but opens).
    std::optional<std::filesystem::path> selectedFile() const;
    // Selects and shows the file called `name`; false when it is not listed.
    // While a listing runs, the name is selected once it is there.
    bool select(const std::filesystem::path& name);
    // The files called `names` of the folder shown listed again, each as
    // listing the folder would find it, the selection and the scroll kept;
    // false when that cannot be (a listing runs, none is shown): list it then.
    bool relist(const std::vector<zelvaro::Name>& names);

signals:
    // The names of the folder set last are shown.
    void listed();

protected:
    // No file is current until the user picks one, so that the first Down selects the first file.
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using Listed = std::shared_ptr<zelvaro::GameFolder>;  // this list's own: relist() changes it
    void showListing(Listed folder);

    QString path_;                      // as shown
    std::filesystem::path nativePath_;  // as the system names it
    GameFileModel* model_;
    OffThread<Listed> listing_{this};
    bool again_ = false;  // the folder shown is listed again: its selection and scroll stay
    std::optional<std::filesystem::path> pendingSelect_;
};

// The names of `dir`'s game files as the list shows them, in the listing's order.
QStringList listGameFiles(const QString& dir);
