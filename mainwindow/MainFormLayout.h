#pragma once
// The main window's widgets, area by area, each container named as language files and the other
// parts of the window address it. Custom components (gradient panels, LED clock, file list, ...)
// stand here as plain frames under their names until their own classes replace them (replace()).
#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace components
{
class TComLed;
class TVrLedClock;
class TVYN_GridPanelGradiente;
} // namespace components

struct MainFormLayout {
    // Builds every area into `form` (the main window, design client size 1280 x 645).
    void build(QWidget *form);

    // Puts `real` where the widget named `name` stands, gives it that name and deletes the stand-in.
    // Returns `real`, or nullptr when there is no such widget in a layout.
    QWidget *replace(const QString &name, QWidget *real);

    QWidget *form = nullptr;

    // Top bar.
    components::TVYN_GridPanelGradiente *A_Panel_Top = nullptr;
    QToolButton *bt_exit = nullptr;
    QToolButton *bt_new = nullptr;
    QToolButton *bt_open = nullptr;
    QToolButton *bt_saveas = nullptr;
    QToolButton *bt_save = nullptr;
    QToolButton *bt_corpadrao = nullptr;
    QToolButton *bt_log = nullptr;
    QToolButton *bt_config = nullptr;
    components::TComLed *ComLed1 = nullptr; // lamp of the serial line's CTS
    QLabel *bt_sobre = nullptr;

    // The two halves and the vertical splitter between them.
    QSplitter *BC_VSplitter = nullptr;
    QFrame *B_Panel_Esquerdo = nullptr;
    QFrame *C_Panel_Direito = nullptr;

    // Channel displays.
    QFrame *A_Panel_Displays = nullptr;
    QFrame *GridPanel1_display = nullptr;
    QWidget *Panel_display_esquerdo = nullptr; // stand-in
    QFrame *DsGroup2 = nullptr;
    QCheckBox *CHK_MIX = nullptr;
    QCheckBox *chk_fade = nullptr;
    QCheckBox *ck_stop_and_play = nullptr;
    QCheckBox *chk_auto = nullptr;
    QLabel *img_infinito = nullptr;
    QWidget *Panel_display_direito = nullptr; // stand-in
    QFrame *GridPanel2_controls = nullptr;
    QLabel *lbl_total = nullptr;

    // Cart area, horizontal splitter, jingle area.
    QSplitter *BC_HSplitter = nullptr;
    QFrame *B_Panel_Carts = nullptr;
    QFrame *GridPanel1_Paginas = nullptr;
    QPushButton *bt_page[7] = {}; // 1..6
    QFrame *GridPanel2_Carts = nullptr;
    QFrame *Panel[25] = {}; // cells Panel01..Panel24, numbered down the columns
    QFrame *C_Panel_Rodape = nullptr;
    QTabWidget *C_AdvOfficePager1 = nullptr;
    QWidget *tab_Jingle = nullptr;
    QWidget *tab_text = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // Right half: gradient column and the clock and browser column.
    components::TVYN_GridPanelGradiente *Panel_central = nullptr;
    components::TVYN_GridPanelGradiente *VYN_GPG_volumes = nullptr;
    QToolButton *bt_mic = nullptr;
    QToolButton *bt_clock = nullptr;
    QToolButton *bt_eject = nullptr;
    QToolButton *bt_color = nullptr;
    QToolButton *bt_cue = nullptr;
    QToolButton *bt_copy = nullptr;
    QWidget *JvPanel4 = nullptr; // stand-in
    QFrame *Panel_Direito = nullptr;
    QFrame *Panel_clock = nullptr; // holds the clocks and the AM/PM labels placed over them
    QLabel *lb_data = nullptr;
    QLabel *lbl_clock = nullptr;
    components::TVrLedClock *VrLedClock1 = nullptr;
    QLabel *lb_ampm = nullptr;
    QLabel *lb_ampm2 = nullptr;
    QToolButton *bt_change_clock = nullptr;
    QWidget *Panel_sub = nullptr; // stand-in
    QFrame *Panel_directorylistbox = nullptr;
    QWidget *AdvPageControl1 = nullptr; // stand-in until the favourite tabs replace it
    QWidget *VrUpDown1 = nullptr;       // adds and removes favourite tabs
    QToolButton *VrUpDown1Up = nullptr;
    QToolButton *VrUpDown1Down = nullptr;
    QWidget *DirectoryListBox1 = nullptr; // stand-in
    QFrame *Panel_filelist = nullptr;
    QWidget *TabSet1 = nullptr;         // stand-in
    QWidget *vst_filelistbox = nullptr; // stand-in
    QFrame *Panel_rodape_direito = nullptr;
    QLineEdit *Filtro = nullptr;

    QFrame *Panel_Aux_Tstvideo = nullptr; // hidden

private:
    QList<QWidget **> standIns();
    void buildTop(QWidget *parent);
    QWidget *buildLeft(QWidget *parent);
    void buildDisplays(QWidget *parent);
    void buildCarts(QWidget *parent);
    void buildJingles(QWidget *parent);
    QWidget *buildRight(QWidget *parent);
    void buildCentral(QWidget *parent);
    void buildClock(QWidget *parent);
    void buildBrowser(QWidget *parent);
};

namespace browser
{
class FileBrowserPanel;
}
// Puts the browser's controls into the main window's browser panels, in place of their stand-ins.
void installFileBrowser(browser::FileBrowserPanel &panel, MainFormLayout &ui);
