/*
 * Fills a combo box with volumes and finds the one a folder lies on. Each item carries its root as
 * data, and that root, not the row or the label, is the key for keeping the choice over a refresh
 * and for looking up the remembered folder. followFolder() stores what currentFolder() later
 * returns. A factory gives screen readers a name and value of their own for the box.
 */
#include "window/browser/drive_list.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QSet>
#include <algorithm>

#include "window/common/paths.h"

namespace {

// Qt's combo box gives screen readers its current text as its name ("/"):
// this one says what it is, with the volume shown as its value.
class DriveListAccessible : public QAccessibleWidget {
public:
    explicit DriveListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        const auto* list = static_cast<const QComboBox*>(widget());
        switch (t) {
        case QAccessible::Name:
            return list->accessibleName();
        case QAccessible::Value:
            return list->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* driveListAccessible(const QString& className, QObject* object)
{
    // The class name checked here is what makes the cast to QComboBox in text() valid. A null
    // result leaves the object to Qt's other factories.
    if (className == QLatin1String("DriveList") && object && object->isWidgetType())
        return new DriveListAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

DriveList::DriveList(QWidget* parent, VolumeLister lister) : QComboBox(parent), lister_(std::move(lister))
{
    // The static's initializer runs once, so further lists do not install the factory again.
    static const bool installed = (QAccessible::installFactory(driveListAccessible), true);
    (void)installed;
    setAccessibleName(tr("Drives"));
    // On Linux a screen reader names a combo box by its current text; this says what it is.
    setAccessibleDescription(tr("The drive or volume whose folders are shown"));
    refresh();
    connect(this, &QComboBox::activated, this, &DriveList::driveChanged);
}

DriveList::DriveList(QWidget* parent, std::vector<Volume> volumes)
    : DriveList(parent, [volumes = std::move(volumes)] { return volumes; })
{
}

void DriveList::refresh()
{
    // Read before clear(), which drops the item data that drive() returns. If the root is not
    // found again, the first row is chosen.
    const QString chosen = drive();
    clear();
    for (const auto& v : lister_())
        addItem(v.label.isEmpty() ? QDir::toNativeSeparators(v.root) : v.label, v.root);
    for (int i = 0; i < count(); ++i)
        setItemData(i, QDir::toNativeSeparators(itemData(i).toString()), Qt::ToolTipRole);
    const int kept = findData(chosen);
    setCurrentIndex(kept >= 0 ? kept : 0);
}

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

QString DriveList::drive() const
{
    return currentData().toString();
}

QString DriveList::currentFolder() const
{
    // Keyed by root, so an entry outlives refresh() even when the rows shift.
    return lastFolder_.value(drive(), drive());
}

int DriveList::volumeIndexOf(const QString& dir) const
{
    int best = -1;
    qsizetype bestLength = -1;
    const Qt::CaseSensitivity cs = QDir::separator() == '\\' ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        // The closing slash keeps "/home" from claiming "/homework"; the folder "/home" itself
        // matches by the equality test below.
        const QString prefix = root.endsWith('/') ? root : root + '/';
        const bool holds = dir.compare(root, cs) == 0 || dir.startsWith(prefix, cs);
        // For "/home/games" both "/" (length 1) and "/home" (length 5) match, and the longer wins
        // in whatever order they are listed.
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void DriveList::followFolder(const QString& dir)
{
    const int index = volumeIndexOf(dir);
    if (index < 0)
        return;
    setCurrentIndex(index);  // activated() stays silent: only the user's pick is a change
    lastFolder_.insert(itemData(index).toString(), dir);
}
