#pragma once
// The browser's controls, built and bound to a FileBrowser: the count and the Sub, Duration and
// files buttons (Panel_sub), the folder box, the letter tabs, the list, its popup menu, and the
// refresh, show-all, today and font buttons beside the filter edit.
#include "browser/FileListActions.h"

#include <QObject>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;
class QWidget;

namespace browser
{

class FileBrowser;
class FileListView;
class FolderComboBox;

class FileBrowserPanel : public QObject
{
    Q_OBJECT
public:
    // Filtro may be given (the main window's edit) or is made here.
    FileBrowserPanel(FileBrowser &browser, QLineEdit *filtro = nullptr, QObject *parent = nullptr);

    // Renaming and deleting need the message boxes and texts of the window; until given, their
    // popup entries stay greyed out.
    void setFileActions(FileListActions::Services services);
    void rename_listboxClick();
    void delete_listboxClick();

    // Lays every control out in one widget, for use outside the main window.
    QWidget *buildStandalone(QWidget *parent);

    FileBrowser &browser;
    QWidget *Panel_sub = nullptr;
    QLabel *lblNumberFound = nullptr;
    QCheckBox *ck_sub = nullptr;
    QCheckBox *ck_duration = nullptr;
    QToolButton *bt_files = nullptr;
    FolderComboBox *DirectoryListBox1 = nullptr;
    QTabBar *TabSet1 = nullptr;
    FileListView *vst_filelistbox = nullptr;
    QLineEdit *Filtro = nullptr;
    QToolButton *bt_refresh = nullptr;
    QToolButton *bt_showall = nullptr;
    QToolButton *bt_today = nullptr;
    QWidget *bt_resize_fontes_filelist = nullptr;
    QMenu *PopupMenu_listbox = nullptr;

signals:
    // Popup entries of other parts of the window.
    void mp3TagRequested();

private:
    void build();
    void bind();
    void setTabHighlight(bool lime);
};

} // namespace browser
