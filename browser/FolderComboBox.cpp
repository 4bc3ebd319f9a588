/*
 * Fills a non-editable box with the current folder's ancestors, the home folder, the mount points
 * and a Browse item, each item's data holding a folder path ending in a slash. Every setPath
 * rebuilds the whole list. Activating an item emits folderPicked with that path; Browse asks the
 * chooser instead. A left press is held back from the box: moving it by the drag distance drags
 * the folder's URL, and releasing it in place opens the list.
 */
#include "browser/FolderComboBox.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "platform/Paths.h"

#include <QDir>
#include <QStorageInfo>
#include <QStyle>

namespace browser
{

namespace
{
// Stored as the Browse item's data in place of a path, so onActivated can tell that item apart.
const QString kBrowse = QStringLiteral("\u0001browse");
} // namespace

FolderComboBox::FolderComboBox(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("DirectoryListBox1"));
    setEditable(false);
    setMaxVisibleItems(25);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, &FolderComboBox::onActivated);
    rebuild();
}

void FolderComboBox::setPath(const QString &path)
{
    path_ = platform::addslash(platform::toNativeSeparators(path));
    rebuild();
}

void FolderComboBox::rebuild()
{
    // Refilling emits nothing, so clearing and setting the current item never looks like a pick.
    QSignalBlocker block(this);
    clear();
    const QIcon dirIcon = style()->standardIcon(QStyle::SP_DirIcon);
    int current = -1;

    // The current folder's ancestors, root first, indented by depth.
    if (!path_.isEmpty()) {
        // For "/home/a/": items "/", "  home" (data "/home/") and "    a" (data "/home/a/"), and
        // the last one is made current.
        const QStringList parts = path_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString at = QStringLiteral("/");
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), at, at);
        for (int i = 0; i < parts.size(); ++i) {
            at += parts.at(i) + QLatin1Char('/');
            addItem(dirIcon, QString(2 * (i + 1), QLatin1Char(' ')) + parts.at(i), at);
        }
        current = count() - 1;
    }
    insertSeparator(count());
    const QString home = platform::addslash(QDir::homePath());
    addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), home, home);
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        // The root is left out here; with a path set it already heads the ancestors.
        if (!v.isValid() || !v.isReady() || v.rootPath() == QLatin1String("/"))
            continue;
        const QString root = v.rootPath();
        // Virtual file systems are of no use to a browser of media files.
        if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
            root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run")))
            continue;
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), root, platform::addslash(root));
    }
    insertSeparator(count());
    addItem(QStringLiteral("Browse…"), kBrowse);
    // With no path, current stays -1 and no item shows as chosen.
    setCurrentIndex(current);
}

void FolderComboBox::onActivated(int index)
{
    const QString target = itemData(index, Qt::UserRole).toString();
    QString picked = target;
    if (target == kBrowse) {
        picked = chooser_ ? chooser_(path_) : QString();
        // A cancelled dialog rebuilds, so the box goes back to the current folder rather than
        // showing Browse.
        if (picked.isEmpty()) {
            rebuild();
            return;
        }
    }
    // An item without a path reports no pick.
    if (picked.isEmpty())
        return;
    emit folderPicked(picked);
}

void FolderComboBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        pressAt_ = e->position().toPoint();
        pressed_ = true;
        // The press is withheld from the combo box so it opens no list; the release opens it.
        return;
    }
    QComboBox::mousePressEvent(e);
}

void FolderComboBox::mouseMoveEvent(QMouseEvent *e)
{
    if (pressed_ &&
        (e->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag, so the release that ends it opens no list.
        pressed_ = false;
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path_)});
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        return;
    }
    QComboBox::mouseMoveEvent(e);
}

void FolderComboBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (pressed_ && e->button() == Qt::LeftButton) {
        pressed_ = false;
        showPopup();
        return;
    }
    QComboBox::mouseReleaseEvent(e);
}

} // namespace browser
