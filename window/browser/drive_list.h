#pragma once

#include <QComboBox>
#include <QHash>
#include <functional>
#include <vector>

// A volume the user can pick: a drive letter on Windows, a mounted real file system elsewhere.
struct Volume {
    QString root;     // "/", "/home", "C:/"
    QString label{};  // what the list shows; empty: the root in the platform's separators
};

// The system's volumes, the root one first; pseudo file systems left out. On
// Linux then the home folder and the C: drive of each wine prefix.
std::vector<Volume> listVolumes();

// Lists the volumes and remembers, per volume, the folder the user last
// visited there: that is the volume's current folder.
class DriveList : public QComboBox {
    Q_OBJECT

public:
    using VolumeLister = std::function<std::vector<Volume>()>;

    // Lists what `lister` finds, now and each time the list is opened, so
    // that a volume mounted or gone since is seen.
    explicit DriveList(QWidget* parent = nullptr, VolumeLister lister = listVolumes);
    // A fixed set of volumes.
    DriveList(QWidget* parent, std::vector<Volume> volumes);

    // Lists the volumes again, keeping the chosen one where it is still there.
    void refresh();
    void showPopup() override;

    // Root of the chosen volume.
    QString drive() const;
    // The chosen volume's current folder: the last one visited there, at first its root.
    QString currentFolder() const;
    // The user is in `dir`: show its volume and remember it as that volume's current folder.
    void followFolder(const QString& dir);
    // The volume holding `dir` (the one with the longest matching root).
    int volumeIndexOf(const QString& dir) const;

signals:
    // The user picked another volume.
    void driveChanged();

private:
    VolumeLister lister_;
    QHash<QString, QString> lastFolder_;
};
