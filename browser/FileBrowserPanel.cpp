/*
 * Builds the browser's widgets and wires them to a FileBrowser in both directions. build creates
 * and names each control, and bind connects user actions to the browser's handlers and the
 * browser's signals back to the controls. The constructor runs build before bind, because bind
 * connects widgets that build creates. Several widgets are created without a parent until
 * buildStandalone, or another layout, places them. setFileActions gives the list its file actions
 * and enables the Rename and Delete entries.
 */
#include "browser/FileBrowserPanel.h"

#include "browser/FileBrowser.h"
#include "browser/FileListView.h"
#include "browser/FolderComboBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace browser
{

namespace
{

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QToolButton *toolButton(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolTip(hint);
    // autoRaise off keeps the button's frame drawn at all times.
    b->setAutoRaise(false);
    return b;
}

} // namespace

FileBrowserPanel::FileBrowserPanel(FileBrowser &b, QLineEdit *filtro, QObject *parent)
    : QObject(parent), browser(b), Filtro(filtro)
{
    build();
    bind();
}

void FileBrowserPanel::setFileActions(FileListActions::Services services)
{
    vst_filelistbox->setActions(std::make_unique<FileListActions>(browser, std::move(services)));
    // The entries are found by the object names build gave them, so this must run after build.
    for (const char *name : {"rename_listbox", "delete_listbox"})
        PopupMenu_listbox->findChild<QAction *>(QLatin1String(name))->setEnabled(true);
}

void FileBrowserPanel::rename_listboxClick()
{
    vst_filelistbox->startRename();
}

void FileBrowserPanel::delete_listboxClick()
{
    vst_filelistbox->deleteSelected();
}

void FileBrowserPanel::build()
{
    Panel_sub = named(new QWidget, "Panel_sub");
    auto *sub = new QHBoxLayout(Panel_sub);
    sub->setContentsMargins(2, 0, 2, 0);
    // The count starts as "000000", the browser's own initial text, until numberFoundChanged
    // replaces it.
    lblNumberFound = named(new QLabel(QStringLiteral("000000"), Panel_sub), "lblNumberFound");
    lblNumberFound->setStyleSheet(QStringLiteral("color: #C0DCC0;"));
    ck_sub = named(new QCheckBox(QStringLiteral("Sub"), Panel_sub), "ck_sub");
    ck_duration = named(new QCheckBox(QStringLiteral("Duration"), Panel_sub), "ck_duration");
    ck_duration->setToolTip(QStringLiteral("Read all audio durations (slow)"));
    for (QCheckBox *c : {ck_sub, ck_duration})
        c->setStyleSheet(QStringLiteral("QCheckBox { color: white; }")); // not its tooltip
    bt_files =
        toolButton("bt_files", QString(), QStringLiteral("Mostra pasta de arquivos/scripts"), Panel_sub);
    bt_files->setIcon(Panel_sub->style()->standardIcon(QStyle::SP_DirHomeIcon));
    sub->addWidget(lblNumberFound);
    sub->addStretch(1);
    sub->addWidget(ck_sub);
    sub->addWidget(ck_duration);
    sub->addWidget(bt_files);

    DirectoryListBox1 = new FolderComboBox;
    // The dialog is parented to the list and opens at the folder the combo box passes in.
    DirectoryListBox1->setChooser([this](const QString &start) {
        return QFileDialog::getExistingDirectory(vst_filelistbox, QString(), start);
    });

    TabSet1 = named(new QTabBar, "TabSet1");
    TabSet1->setShape(QTabBar::RoundedEast);
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(true);
    TabSet1->setDrawBase(false);
    // Each tab's text is the filter TabSet1Change passes on. "*" becomes no filter in
    // FiltroChange, letters and digits filter by that text, and the last, empty tab also clears
    // it.
    TabSet1->addTab(QStringLiteral("*"));
    for (char c = 'A'; c <= 'Z'; ++c)
        TabSet1->addTab(QString(QLatin1Char(c)));
    for (char c = '0'; c <= '9'; ++c)
        TabSet1->addTab(QString(QLatin1Char(c)));
    TabSet1->addTab(QString());
    // No tab is shown highlighted until a tab filter is chosen.
    setTabHighlight(false);

    vst_filelistbox = new FileListView(browser);
    vst_filelistbox->setContextMenuPolicy(Qt::CustomContextMenu);

    // A filter edit handed in by the window is reused; a new one is made only when none was given.
    if (!Filtro)
        Filtro = named(new QLineEdit, "Filtro");
    Filtro->setStyleSheet(
        QStringLiteral("QLineEdit { background: black; color: #C0DCC0; border: 1px solid #808080; }"));
    bt_refresh = toolButton("bt_refresh", QString(), QStringLiteral("refresh"), nullptr);
    bt_refresh->setIcon(vst_filelistbox->style()->standardIcon(QStyle::SP_BrowserReload));
    bt_showall =
        toolButton("bt_showall", QStringLiteral("Tudo"), QStringLiteral("Mostra todos os arquivos"), nullptr);
    bt_today = toolButton("bt_today", QStringLiteral("Hoje"),
                          QStringLiteral("Mostra os arquivos de hoje (mmdd...)"), nullptr);
    bt_resize_fontes_filelist = named(new QWidget, "bt_resize_fontes_filelist");
    bt_resize_fontes_filelist->setToolTip(QStringLiteral("Change filelist font size"));
    auto *spin = new QVBoxLayout(bt_resize_fontes_filelist);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    auto *up = new QToolButton(bt_resize_fontes_filelist);
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(bt_resize_fontes_filelist);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up, down}) {
        b->setFixedSize(18, 11);
        // Both arrows take the tooltip set on their holder just above.
        b->setToolTip(bt_resize_fontes_filelist->toolTip());
        spin->addWidget(b);
    }
    connect(up, &QToolButton::clicked, &browser, &FileBrowser::Font_maior_listboxClick);
    connect(down, &QToolButton::clicked, &browser, &FileBrowser::Font_menor_listboxClick);

    PopupMenu_listbox = named(new QMenu(vst_filelistbox), "PopupMenu_listbox");
    connect(PopupMenu_listbox->addAction(QStringLiteral("Rename")), &QAction::triggered, this,
            &FileBrowserPanel::rename_listboxClick);
    connect(PopupMenu_listbox->addAction(QStringLiteral("Mp3 Tag")), &QAction::triggered, this,
            &FileBrowserPanel::mp3TagRequested);
    connect(PopupMenu_listbox->addAction(QStringLiteral("Font +")), &QAction::triggered, &browser,
            &FileBrowser::Font_maior_listboxClick);
    connect(PopupMenu_listbox->addAction(QStringLiteral("Font -")), &QAction::triggered, &browser,
            &FileBrowser::Font_menor_listboxClick);
    // An action without text fills the fifth place, so the names below line up by position.
    PopupMenu_listbox->addAction(QString());
    connect(PopupMenu_listbox->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            &FileBrowserPanel::delete_listboxClick);
    const QStringList actionNames{"rename_listbox",     "Mp3Tag1", "Font_maior_listbox",
                                  "Font_menor_listbox", "N1",      "delete_listbox"};
    // Names are given by the order the actions were added, so adding or moving an entry above
    // shifts every name after it.
    for (int i = 0; i < actionNames.size(); ++i)
        PopupMenu_listbox->actions().at(i)->setObjectName(actionNames.at(i));
    // Rename, tag editing and deletion stay greyed out until the main window gives what they need.
    for (const char *name : {"rename_listbox", "Mp3Tag1", "delete_listbox"})
        PopupMenu_listbox->findChild<QAction *>(QLatin1String(name))->setEnabled(false);
    connect(vst_filelistbox, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The position arrives in viewport coordinates, so it is mapped from the viewport to place
        // the menu.
        PopupMenu_listbox->popup(vst_filelistbox->viewport()->mapToGlobal(at));
    });
}

void FileBrowserPanel::setTabHighlight(bool lime)
{
    // With lime on, the selected tab turns green. Off, it keeps the same colour as the other tabs.
    TabSet1->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: #FFFBF0; color: black; padding: 1px 2px;"
                       " min-height: 14px; }"
                       "QTabBar::tab:selected { background: %1; }")
            .arg(lime ? QStringLiteral("#00FF00") : QStringLiteral("#FFFBF0")));
}

void FileBrowserPanel::bind()
{
    FileBrowser *b = &browser;
    connect(Filtro, &QLineEdit::textChanged, b, &FileBrowser::FiltroChange);
    Filtro->setEnabled(true); // the window's edit is made disabled until its handler is wired
    // The text is only written when it differs. Typing "*" makes FiltroChange emit "", this sets
    // the box to "", and the resulting FiltroChange("") finds no change and stops there.
    connect(b, &FileBrowser::filtroChanged, Filtro, [this](const QString &t) {
        if (Filtro->text() != t)
            Filtro->setText(t);
    });
    // Connected after build has added the tabs, so adding them ran no filter change.
    connect(TabSet1, &QTabBar::currentChanged, b,
            [this, b](int i) { b->TabSet1Change(TabSet1->tabText(i)); });
    connect(b, &FileBrowser::tabHighlightChanged, this, &FileBrowserPanel::setTabHighlight);
    connect(bt_showall, &QToolButton::clicked, b, &FileBrowser::bt_showallClick);
    connect(bt_today, &QToolButton::clicked, b, &FileBrowser::bt_todayClick);
    connect(bt_refresh, &QToolButton::clicked, b, &FileBrowser::bt_refreshClick);
    connect(bt_files, &QToolButton::clicked, b, &FileBrowser::bt_filesClick);
    connect(b, &FileBrowser::filesIconChanged, bt_files, [this](bool scripts) {
        bt_files->setIcon(bt_files->style()->standardIcon(scripts ? QStyle::SP_FileDialogDetailedView
                                                                  : QStyle::SP_DirOpenIcon));
    });
    // clicked, not toggled, so the setChecked driven by subChanged does not call ck_subClick
    // again.
    connect(ck_sub, &QCheckBox::clicked, b, &FileBrowser::ck_subClick);
    connect(b, &FileBrowser::subChanged, ck_sub, &QCheckBox::setChecked);
    connect(ck_duration, &QCheckBox::clicked, b, &FileBrowser::ck_durationClick);
    connect(b, &FileBrowser::numberFoundChanged, lblNumberFound, &QLabel::setText);
    connect(DirectoryListBox1, &FolderComboBox::folderPicked, b, &FileBrowser::directorylistbox1Change);
    connect(b, &FileBrowser::folderChanged, DirectoryListBox1, &FolderComboBox::setPath);
    // F2 in the list reaches the rename through the browser's renameRequested.
    connect(b, &FileBrowser::renameRequested, this, &FileBrowserPanel::rename_listboxClick);
}

// Lays the built widgets out in a new container: the status row, the folder box, the list with the
// letter tabs on its right, and the footer with the filter edit stretching.
QWidget *FileBrowserPanel::buildStandalone(QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setStyleSheet(QStringLiteral("background: #101018;"));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(Panel_sub);
    v->addWidget(DirectoryListBox1);
    auto *list = new QHBoxLayout;
    list->setSpacing(0);
    list->addWidget(vst_filelistbox, 1);
    list->addWidget(TabSet1);
    v->addLayout(list, 1);
    auto *foot = new QHBoxLayout;
    foot->addWidget(bt_refresh);
    foot->addWidget(bt_showall);
    foot->addWidget(bt_today);
    foot->addWidget(Filtro, 1);
    foot->addWidget(bt_resize_fontes_filelist);
    v->addLayout(foot);
    return w;
}

} // namespace browser
