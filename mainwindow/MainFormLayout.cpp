/*
 * Builds the main window's widget tree in code. It makes a fixed-height top bar, then a horizontal
 * splitter: the left side holds the displays, carts and jingle/text pager, and the right side
 * holds the fader strip, the clock and the browser column. Every widget is kept in a named member
 * and given an object name, and the controls start disabled. Frames that real components will
 * later fill are drawn as outlined frames, and replace() swaps such a frame, found by object name,
 * for a real widget while repointing the member that held it. installFileBrowser uses replace() to
 * put the browser panel in, then rearranges the file-list row and the footer.
 */
#include "MainFormLayout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "browser/FolderComboBox.h"
#include "components/TComLed.h"
#include "components/TVYN_GridPanelGradiente.h"
#include "components/TVrLedClock.h"

namespace
{

// Every widget gets an object name because replace() looks widgets up by it and the style sheets
// select on it with #name.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QFrame *frame(const char *name, QWidget *parent, QFrame::Shape shape = QFrame::NoFrame)
{
    auto *f = named(new QFrame(parent), name);
    f->setFrameShape(shape);
    return f;
}

// A stand-in for a component built elsewhere: a visible outline under the component's name.
QFrame *standIn(const char *name, QWidget *parent)
{
    // The ID selector keeps the grey border on this frame alone; a bare border rule would also
    // draw it around every child frame.
    auto *f = frame(name, parent);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #4a4a4a; }").arg(QLatin1String(name)));
    return f;
}

QToolButton *tool(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolTip(hint);
    // Auto-raise draws the button flat until the pointer is over it.
    b->setAutoRaise(true);
    return b;
}

components::TVYN_GridPanelGradiente *gradient(const char *name, QWidget *parent,
                                              components::TGradientDirection d)
{
    auto *p = named(new components::TVYN_GridPanelGradiente(parent), name);
    // This turns gradient painting on. Each caller then sets its own colours or keeps the panel's
    // own.
    p->setColorGradient(true);
    p->setColorGradientDirection(d);
    return p;
}

template <class L> L *box(QWidget *w, int margin = 0, int spacing = 0)
{
    // Constructing the layout with w installs it as w's layout. Every box starts with one margin
    // for all four sides and the given spacing, both 0 unless passed.
    auto *l = new L(w);
    l->setContentsMargins(margin, margin, margin, margin);
    l->setSpacing(spacing);
    return l;
}

} // namespace

void MainFormLayout::build(QWidget *f)
{
    // replace() searches below form and returns nullptr while form is unset, so build has to run
    // before it.
    form = f;
    // 1280 x 645 is only the starting size; the height may drop to 570 px.
    form->resize(1280, 645);
    form->setMinimumHeight(570);
    QFont font = form->font();
    // Every child that sets no font of its own inherits this 9-point font.
    font.setPointSize(9);
    form->setFont(font);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, Qt::black);
    form->setPalette(pal);
    // Without auto-fill, the black Window colour would not be painted behind the widgets.
    form->setAutoFillBackground(true);

    auto *root = box<QVBoxLayout>(form);
    // buildTop sets A_Panel_Top, which is only added afterwards. Each build step likewise has to
    // run before its member is used.
    buildTop(form);
    root->addWidget(A_Panel_Top);

    BC_VSplitter = named(new QSplitter(Qt::Horizontal, form), "BC_VSplitter");
    BC_VSplitter->setHandleWidth(6);
    BC_VSplitter->setChildrenCollapsible(false);
    BC_VSplitter->addWidget(buildLeft(BC_VSplitter));
    BC_VSplitter->addWidget(buildRight(BC_VSplitter));
    // The left side keeps its width as the window grows, and all extra width goes to the right
    // side.
    BC_VSplitter->setStretchFactor(0, 0);
    BC_VSplitter->setStretchFactor(1, 1);
    // Stretch 1 gives the splitter all the height left under the fixed-height top bar.
    root->addWidget(BC_VSplitter, 1);

    // This frame is made and hidden but placed in no layout.
    Panel_Aux_Tstvideo = frame("Panel_Aux_Tstvideo", form);
    Panel_Aux_Tstvideo->hide();

    // A control starts disabled until the part that handles it wires it in and enables it, so
    // nothing on screen pretends to work.
    for (QWidget *w : std::initializer_list<QWidget *>{
             bt_new, bt_open, bt_saveas, bt_save, bt_corpadrao, CHK_MIX, chk_fade, ck_stop_and_play, chk_auto,
             bt_mic, bt_clock, bt_eject, bt_color, bt_cue, bt_copy, bt_change_clock, Filtro})
        w->setEnabled(false);
    // The page buttons are indexed 1..6, matching their captions.
    for (int n = 1; n <= 6; ++n)
        bt_page[n]->setEnabled(false);
}

void MainFormLayout::buildTop(QWidget *parent)
{
    // Highlight at the top darkening to midnight blue at half height, midnight blue below.
    A_Panel_Top = gradient("A_Panel_Top", parent, components::TGradientDirection::gdVertical);
    constexpr platform::TColor clMidnightblue = 0x701919;
    A_Panel_Top->setColor1_Start(platform::clHighlight);
    A_Panel_Top->setColor2_Center(clMidnightblue);
    A_Panel_Top->setColor3_Center(clMidnightblue);
    A_Panel_Top->setColor4_End(clMidnightblue);
    // The top bar is fixed at 41 px high.
    A_Panel_Top->setFixedHeight(41);
    A_Panel_Top->setStyleSheet(
        QStringLiteral("QToolButton { color: white; } QToolButton:disabled { color: #7f8fa6; }"));
    auto *l = box<QHBoxLayout>(A_Panel_Top, 4, 4);
    bt_exit = tool("bt_exit", QStringLiteral("Exit"), QStringLiteral("Exit"), A_Panel_Top);
    bt_new = tool("bt_new", QStringLiteral("New"), QString(), A_Panel_Top);
    bt_open = tool("bt_open", QStringLiteral("Open"), QString(), A_Panel_Top);
    bt_saveas = tool("bt_saveas", QStringLiteral("Save as"), QString(), A_Panel_Top);
    bt_save = tool("bt_save", QStringLiteral("Save"), QString(), A_Panel_Top);
    bt_corpadrao =
        tool("bt_corpadrao", QStringLiteral("Colors"), QStringLiteral("Change color"), A_Panel_Top);
    bt_log = tool("bt_log", QStringLiteral("Log"), QStringLiteral("View Log"), A_Panel_Top);
    bt_config = tool("bt_config", QStringLiteral("Settings"), QStringLiteral("Settings"), A_Panel_Top);
    for (QToolButton *b : {bt_exit, bt_new, bt_open, bt_saveas, bt_save, bt_corpadrao, bt_log, bt_config})
        l->addWidget(b);
    // The stretch keeps the tool buttons at the left and pushes the LED and the label to the right
    // edge.
    l->addStretch(1);
    ComLed1 = new components::TComLed(A_Panel_Top);
    // The LED starts hidden.
    ComLed1->hide();
    l->addWidget(ComLed1);
    bt_sobre = named(new QLabel(QStringLiteral("Zorvant2"), A_Panel_Top), "bt_sobre");
    QFont f = bt_sobre->font();
    f.setBold(true);
    f.setPointSize(12);
    bt_sobre->setFont(f);
    bt_sobre->setStyleSheet(QStringLiteral("color: yellow;"));
    l->addWidget(bt_sobre);
}

QWidget *MainFormLayout::buildLeft(QWidget *parent)
{
    B_Panel_Esquerdo = frame("B_Panel_Esquerdo", parent);
    // The left side is never narrower than 480 px.
    B_Panel_Esquerdo->setMinimumWidth(480);
    auto *l = box<QVBoxLayout>(B_Panel_Esquerdo);
    buildDisplays(B_Panel_Esquerdo);
    l->addWidget(A_Panel_Displays);

    BC_HSplitter = named(new QSplitter(Qt::Vertical, B_Panel_Esquerdo), "BC_HSplitter");
    BC_HSplitter->setHandleWidth(6);
    BC_HSplitter->setChildrenCollapsible(false);
    // Both panels are made with the splitter as parent, and the addWidget calls below set their
    // order: index 0 for the carts and index 1 for the jingle footer, which the stretch factors
    // refer to.
    buildCarts(BC_HSplitter);
    buildJingles(BC_HSplitter);
    BC_HSplitter->addWidget(B_Panel_Carts);
    BC_HSplitter->addWidget(C_Panel_Rodape);
    // The carts take any extra height. The footer, bounded to 90..135 px in buildJingles, does
    // not.
    BC_HSplitter->setStretchFactor(0, 1);
    BC_HSplitter->setStretchFactor(1, 0);
    l->addWidget(BC_HSplitter, 1);
    return B_Panel_Esquerdo;
}

void MainFormLayout::buildDisplays(QWidget *parent)
{
    A_Panel_Displays = frame("A_Panel_Displays", parent);
    // The displays are fixed at 103 px, and the display row takes whatever the 26 px control strip
    // leaves.
    A_Panel_Displays->setFixedHeight(103);
    auto *l = box<QVBoxLayout>(A_Panel_Displays);

    GridPanel1_display = frame("GridPanel1_display", A_Panel_Displays);
    auto *row = box<QHBoxLayout>(GridPanel1_display, 0, 2);
    // Both channel displays are outlined frames listed in standIns(), so replace() can later swap
    // in the real components. DsGroup2 between them holds the mode boxes.
    Panel_display_esquerdo = standIn("Panel_display_esquerdo", GridPanel1_display);
    DsGroup2 = standIn("DsGroup2", GridPanel1_display);
    auto *modes = box<QVBoxLayout>(DsGroup2, 2, 0);
    CHK_MIX = named(new QCheckBox(QStringLiteral("MIX1+2"), DsGroup2), "CHK_MIX");
    chk_fade = named(new QCheckBox(QStringLiteral("FADE"), DsGroup2), "chk_fade");
    ck_stop_and_play = named(new QCheckBox(QStringLiteral("Play2=Stop1"), DsGroup2), "ck_stop_and_play");
    chk_auto = named(new QCheckBox(QStringLiteral("AUTO"), DsGroup2), "chk_auto");
    ck_stop_and_play->setToolTip(QStringLiteral("Play one channel and stop the other"));
    chk_auto->setToolTip(QStringLiteral("Reproduz somente 1 ou todos em sequência."));
    // An infinity sign; MainConfigHost::showInfinity sets whether it is shown.
    img_infinito = named(new QLabel(QStringLiteral("\u221E"), DsGroup2), "img_infinito");
    img_infinito->setStyleSheet(QStringLiteral("color: yellow;"));
    for (QCheckBox *c : {CHK_MIX, chk_fade, ck_stop_and_play, chk_auto}) {
        // White on the black panel, the box alone: a bare "color" would reach its tooltip too.
        c->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
        // A click leaves the keyboard with the cart: Space goes on playing the cart under the
        // pointer instead of switching the mode.
        c->setFocusPolicy(Qt::NoFocus);
    }
    for (QCheckBox *c : {CHK_MIX, chk_fade, ck_stop_and_play})
        modes->addWidget(c);
    // The loop picture sits 2 px right of AUTO.
    auto *autoRow = new QHBoxLayout;
    autoRow->setSpacing(2);
    autoRow->addWidget(chk_auto);
    autoRow->addWidget(img_infinito);
    autoRow->addStretch(1);
    modes->addLayout(autoRow);
    Panel_display_direito = standIn("Panel_display_direito", GridPanel1_display);
    // With stretches 1, 0 and 1, the mode group keeps its own size and the two displays share the
    // rest of the width equally.
    row->addWidget(Panel_display_esquerdo, 1);
    row->addWidget(DsGroup2, 0);
    row->addWidget(Panel_display_direito, 1);
    l->addWidget(GridPanel1_display, 1);

    GridPanel2_controls = standIn("GridPanel2_controls", A_Panel_Displays);
    GridPanel2_controls->setFixedHeight(26);
    auto *controls = box<QHBoxLayout>(GridPanel2_controls, 0, 2);
    // Equal stretches on both sides hold lbl_total centred in the control strip.
    controls->addStretch(1);
    lbl_total = named(new QLabel(GridPanel2_controls), "lbl_total");
    lbl_total->setStyleSheet(QStringLiteral("color: white;"));
    controls->addWidget(lbl_total);
    controls->addStretch(1);
    l->addWidget(GridPanel2_controls);
}

void MainFormLayout::buildCarts(QWidget *parent)
{
    B_Panel_Carts = frame("B_Panel_Carts", parent);
    // The cart panel never drops under 300 px, so the splitter handle cannot squeeze it below
    // that.
    B_Panel_Carts->setMinimumHeight(300);
    auto *l = box<QVBoxLayout>(B_Panel_Carts, 0, 2);

    GridPanel1_Paginas = frame("GridPanel1_Paginas", B_Panel_Carts);
    auto *pages = box<QHBoxLayout>(GridPanel1_Paginas, 0, 2);
    for (int n = 1; n <= 6; ++n) {
        bt_page[n] = new QPushButton(QString::number(n), GridPanel1_Paginas);
        // The names run from bt_page1 to bt_page6.
        bt_page[n]->setObjectName(QStringLiteral("bt_page%1").arg(n));
        bt_page[n]->setFocusPolicy(Qt::NoFocus); // as the mode boxes
        pages->addWidget(bt_page[n]);
    }
    l->addWidget(GridPanel1_Paginas);

    GridPanel2_Carts = frame("GridPanel2_Carts", B_Panel_Carts);
    auto *grid = box<QGridLayout>(GridPanel2_Carts, 0, 2);
    for (int n = 1; n <= 24; ++n) {
        QFrame *cell = frame("", GridPanel2_Carts);
        // The number is padded to two digits, so cart 7's cell is Panel07 and cart 24's is
        // Panel24.
        cell->setObjectName(QStringLiteral("Panel%1").arg(n, 2, 10, QLatin1Char('0')));
        cell->setStyleSheet(
            QStringLiteral("QFrame#%1 { border: 1px solid #4a4a4a; }").arg(cell->objectName()));
        Panel[n] = cell;
        // Carts are numbered down the columns: 1..8 in the first, 9..16 in the second.
        grid->addWidget(cell, (n - 1) % 8, (n - 1) / 8);
    }
    // Three columns and eight rows all get equal stretch, so every cell takes the same share of
    // the panel.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < 8; ++r)
        grid->setRowStretch(r, 1);
    l->addWidget(GridPanel2_Carts, 1);
}

void MainFormLayout::buildJingles(QWidget *parent)
{
    C_Panel_Rodape = frame("C_Panel_Rodape", parent);
    // The footer stays between 90 and 135 px high, whatever the splitter does.
    C_Panel_Rodape->setMinimumHeight(90);
    C_Panel_Rodape->setMaximumHeight(135);
    auto *l = box<QVBoxLayout>(C_Panel_Rodape);
    C_AdvOfficePager1 = named(new QTabWidget(C_Panel_Rodape), "C_AdvOfficePager1");
    // The tabs stand on the left edge, captioned J and T.
    C_AdvOfficePager1->setTabPosition(QTabWidget::West);
    // Both pages are made without a parent, and addTab reparents them into the pager. tab_Jingle
    // is left empty here, while tab_text holds Memo1.
    tab_Jingle = named(new QWidget, "tab_Jingle");
    tab_text = named(new QWidget, "tab_text");
    auto *t = box<QVBoxLayout>(tab_text);
    Memo1 = named(new QPlainTextEdit(tab_text), "Memo1");
    t->addWidget(Memo1);
    C_AdvOfficePager1->addTab(tab_Jingle, QStringLiteral(" J"));
    C_AdvOfficePager1->addTab(tab_text, QStringLiteral(" T"));
    l->addWidget(C_AdvOfficePager1);
}

QWidget *MainFormLayout::buildRight(QWidget *parent)
{
    C_Panel_Direito = frame("C_Panel_Direito", parent);
    auto *l = box<QHBoxLayout>(C_Panel_Direito);
    buildCentral(C_Panel_Direito);
    l->addWidget(Panel_central);

    Panel_Direito = frame("Panel_Direito", C_Panel_Direito);
    // The browser column is at least 300 px wide and takes all the width the 64 px central strip
    // leaves.
    Panel_Direito->setMinimumWidth(300);
    auto *r = box<QVBoxLayout>(Panel_Direito, 2, 2);
    buildClock(Panel_Direito);
    r->addWidget(Panel_clock);
    buildBrowser(Panel_Direito);
    r->addWidget(Panel_sub);
    r->addWidget(Panel_directorylistbox);
    // Only the file list grows with height; the clock, the sub panel, the directory list and the
    // footer keep their own size.
    r->addWidget(Panel_filelist, 1);
    r->addWidget(Panel_rodape_direito);
    l->addWidget(Panel_Direito, 1);
    return C_Panel_Direito;
}

void MainFormLayout::buildCentral(QWidget *parent)
{
    // Silver to grey to silver, left to right, as is the faders' panel in it.
    Panel_central = gradient("Panel_central", parent, components::TGradientDirection::gdHorizontal);
    // The strip is fixed at 64 px wide, and the tool buttons below expand to fill that width.
    Panel_central->setFixedWidth(64);
    auto *l = box<QVBoxLayout>(Panel_central, 2, 2);
    VYN_GPG_volumes =
        gradient("VYN_GPG_volumes", Panel_central, components::TGradientDirection::gdHorizontal);
    // The fader panel takes all the height above the buttons.
    l->addWidget(VYN_GPG_volumes, 1);
    bt_mic = tool("bt_mic", QStringLiteral("TALK"), QString(), Panel_central);
    bt_clock = tool("bt_clock", QStringLiteral("Clock"), QString(), Panel_central);
    bt_eject = tool("bt_eject", QStringLiteral("Clear"), QString(), Panel_central);
    bt_color = tool("bt_color", QStringLiteral("Color"), QString(), Panel_central);
    bt_cue = tool("bt_cue", QStringLiteral("Cue"), QString(), Panel_central);
    bt_copy = tool("bt_copy", QStringLiteral("Copy"), QString(), Panel_central);
    for (QToolButton *b : {bt_mic, bt_clock, bt_eject, bt_color, bt_cue, bt_copy}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b);
    }
    JvPanel4 = standIn("JvPanel4", Panel_central);
    // JvPanel4 is an outlined frame listed in standIns(), at least 60 px high.
    JvPanel4->setMinimumHeight(60);
    l->addWidget(JvPanel4);
}

void MainFormLayout::buildClock(QWidget *parent)
{
    Panel_clock = frame("Panel_clock", parent);
    auto *l = box<QVBoxLayout>(Panel_clock, 0, 2);
    // One style sheet on the panel makes every label inside it white.
    Panel_clock->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    auto *top = new QHBoxLayout;
    lb_data = named(new QLabel(Panel_clock), "lb_data");
    lb_data->setStyleSheet(QStringLiteral("color: white;"));
    bt_change_clock = tool("bt_change_clock", QStringLiteral("\u25D1"), QString(), Panel_clock);
    // Readable on the black panel, also under the mouse.
    bt_change_clock->setStyleSheet(
        QStringLiteral("QToolButton { color: white; } QToolButton:hover { background-color: #404040; }"));
    top->addWidget(lb_data, 1);
    top->addWidget(bt_change_clock);
    l->addLayout(top);
    lbl_clock = named(new QLabel(Panel_clock), "lbl_clock");
    lbl_clock->setAlignment(Qt::AlignCenter);
    lbl_clock->setStyleSheet(QStringLiteral("color: #00FF00; background-color: black;"));
    lbl_clock->setFixedHeight(156); // the LED clock's place, so nothing moves at the switch
    QFont clockFont = lbl_clock->font();
    clockFont.setPointSize(44);
    clockFont.setBold(true);
    lbl_clock->setFont(clockFont);
    // The text clock starts hidden, so only the LED clock shows; the two share the same height.
    lbl_clock->hide();
    VrLedClock1 = named(new components::TVrLedClock(Panel_clock), "VrLedClock1");
    VrLedClock1->setFixedHeight(156);
    // The LED clock runs threaded in 24-hour format, with lime hands and aqua ticks. It is
    // activated only after every property is set.
    VrLedClock1->setThreaded(true);
    VrLedClock1->setHoursColor(platform::clLime);
    VrLedClock1->setHoursOutline(platform::clLime);
    VrLedClock1->setSecHandColor(platform::clLime);
    VrLedClock1->setSecOutline(platform::clLime);
    VrLedClock1->setTickColor(platform::clAqua);
    VrLedClock1->setTickOutline(platform::clAqua);
    VrLedClock1->setLedSize(3);
    VrLedClock1->setSpacing(8);
    VrLedClock1->setTextOffsetX(10);
    VrLedClock1->setHourFormat(components::TVrHourFormat::hfmt24h);
    // The stored time differs from the real one, so the first UpdateTime (Loaded) raises the
    // hour, minute and second events once.
    VrLedClock1->setHours(13);
    VrLedClock1->setMinutes(6);
    VrLedClock1->setSeconds(4);
    VrLedClock1->setActive(true);
    l->addWidget(lbl_clock);
    l->addWidget(VrLedClock1);
    // Placed over the clocks by the resize rules, outside the layout.
    lb_ampm = named(new QLabel(QStringLiteral("AM"), Panel_clock), "lb_ampm");
    lb_ampm2 = named(new QLabel(QStringLiteral("AM"), Panel_clock), "lb_ampm2");
    for (QLabel *a : {lb_ampm, lb_ampm2}) {
        a->setStyleSheet(QStringLiteral("color: red;"));
        a->adjustSize();
        a->hide();
    }
}

void MainFormLayout::buildBrowser(QWidget *parent)
{
    // Panel_sub is an outlined frame at least 24 px high, later filled by the browser panel's own.
    Panel_sub = standIn("Panel_sub", parent);
    Panel_sub->setMinimumHeight(24);

    Panel_directorylistbox = frame("Panel_directorylistbox", parent);
    auto *d = box<QVBoxLayout>(Panel_directorylistbox, 0, 2);
    auto *tabs = new QHBoxLayout;
    // The favourite tabs come with the browser's favourites (TMainForm puts them in).
    AdvPageControl1 = standIn("AdvPageControl1", Panel_directorylistbox);
    // A 16 px column of two 16 x 11 arrow buttons sits beside the tabs; the stretch under them
    // keeps them at the top.
    VrUpDown1 = named(new QWidget(Panel_directorylistbox), "VrUpDown1");
    VrUpDown1->setFixedWidth(16);
    auto *updown = box<QVBoxLayout>(VrUpDown1, 0, 0);
    VrUpDown1Up = named(new QToolButton(VrUpDown1), "VrUpDown1Up");
    VrUpDown1Up->setArrowType(Qt::UpArrow);
    VrUpDown1Down = named(new QToolButton(VrUpDown1), "VrUpDown1Down");
    VrUpDown1Down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {VrUpDown1Up, VrUpDown1Down}) {
        b->setFixedSize(16, 11);
        updown->addWidget(b);
    }
    updown->addStretch(1);
    tabs->addWidget(AdvPageControl1, 1);
    // Top alignment keeps the arrows from stretching or centring when the tab area grows taller.
    tabs->addWidget(VrUpDown1, 0, Qt::AlignTop);
    d->addLayout(tabs);
    DirectoryListBox1 = standIn("DirectoryListBox1", Panel_directorylistbox);
    // The directory list is at least 100 px high.
    DirectoryListBox1->setMinimumHeight(100);
    d->addWidget(DirectoryListBox1);

    Panel_filelist = frame("Panel_filelist", parent);
    auto *fl = box<QVBoxLayout>(Panel_filelist, 0, 2);
    TabSet1 = standIn("TabSet1", Panel_filelist);
    // TabSet1 starts above the list at 22 px high; installFileBrowser later moves it to the list's
    // right.
    TabSet1->setFixedHeight(22);
    vst_filelistbox = standIn("vst_filelistbox", Panel_filelist);
    fl->addWidget(TabSet1);
    fl->addWidget(vst_filelistbox, 1);

    Panel_rodape_direito = standIn("Panel_rodape_direito", parent);
    auto *r = box<QHBoxLayout>(Panel_rodape_direito, 2, 2);
    Filtro = named(new QLineEdit(Panel_rodape_direito), "Filtro");
    // The stretch before Filtro keeps the filter at the right end of the footer.
    r->addStretch(1);
    r->addWidget(Filtro);
}

QWidget *MainFormLayout::replace(const QString &name, QWidget *real)
{
    // The name is searched recursively below form. With no form, no match, or a match without a
    // parent widget, nothing changes and nullptr is returned.
    QWidget *old = form ? form->findChild<QWidget *>(name) : nullptr;
    if (!old || !old->parentWidget())
        return nullptr;
    QWidget *parent = old->parentWidget();
    // In a splitter, the new widget takes the old one's index.
    if (auto *split = qobject_cast<QSplitter *>(parent)) {
        split->replaceWidget(split->indexOf(old), real);
    } else {
        // Otherwise the parent's layout is searched, nested layouts included. replaceWidget hands
        // back the old widget's layout item, which is deleted here. If the parent has no layout or
        // the widget is not in it, nothing changes.
        QLayoutItem *item = parent->layout()
                                ? parent->layout()->replaceWidget(old, real, Qt::FindChildrenRecursively)
                                : nullptr;
        if (!item)
            return nullptr;
        delete item;
    }
    // The name moves to the new widget, so a later lookup or a #name style rule finds it.
    real->setObjectName(name);
    real->setVisible(!old->isHidden());
    // Only the eight members listed by standIns() are repointed. This happens before old is
    // deleted, and deleting old also deletes its children.
    for (QWidget **member : standIns())
        if (*member == old)
            *member = real;
    delete old;
    return real;
}

QList<QWidget **> MainFormLayout::standIns()
{
    // These are the addresses of the members that replace() keeps pointing at the widget now in
    // place.
    return {&AdvPageControl1,
            &Panel_display_esquerdo,
            &Panel_display_direito,
            &JvPanel4,
            &Panel_sub,
            &DirectoryListBox1,
            &TabSet1,
            &vst_filelistbox};
}

void installFileBrowser(browser::FileBrowserPanel &panel, MainFormLayout &ui)
{
    // Each browser widget takes the place and the name of the outlined frame that has the same
    // name.
    ui.replace(QStringLiteral("Panel_sub"), panel.Panel_sub);
    ui.replace(QStringLiteral("DirectoryListBox1"), panel.DirectoryListBox1);
    ui.replace(QStringLiteral("vst_filelistbox"), panel.vst_filelistbox);
    ui.replace(QStringLiteral("TabSet1"), panel.TabSet1);
    // The letter tabs stand on the right of the list.
    if (auto *v = qobject_cast<QBoxLayout *>(ui.Panel_filelist ? ui.Panel_filelist->layout() : nullptr)) {
        v->removeWidget(panel.TabSet1);
        v->removeWidget(panel.vst_filelistbox);
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(panel.vst_filelistbox, 1);
        h->addWidget(panel.TabSet1);
        // The row goes back with stretch 1, so the list stretches while TabSet1 keeps its own
        // width on the right.
        v->addLayout(h, 1);
    }
    if (auto *r = qobject_cast<QBoxLayout *>(ui.Panel_rodape_direito ? ui.Panel_rodape_direito->layout()
                                                                     : nullptr)) {
        // Afterwards the footer order is refresh, show-all, today, the stretch, Filtro, then the
        // font-resize button.
        r->insertWidget(0, panel.bt_refresh);
        r->insertWidget(1, panel.bt_showall);
        r->insertWidget(2, panel.bt_today);
        r->addWidget(panel.bt_resize_fontes_filelist);
        r->setStretchFactor(panel.Filtro, 1);
    }
}
