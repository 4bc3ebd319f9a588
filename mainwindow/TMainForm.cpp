#include "TMainForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <exception>

#include "browser/ExactDurationReader.h"
#include "browser/Favourites.h"
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListSelection.h"
#include "browser/FileListView.h"
#include "browser/FolderComboBox.h"
#include "components/TComLed.h"
#include "components/TVYN_GridPanelGradiente.h"
#include "components/TVrLedClock.h"
#include "components/TjanLanguage.h"
#include "components/TvynParButton.h"
#include "mainwindow/FavouriteTabs.h"
#include "mainwindow/MainFormScaling.h"
#include "mainwindow/TagActions.h"
#include "media/MediaProbe.h"
#include "metadata/MPEGaudio.h"
#include "pages/UnsavedWork.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "playout/KeyControl.h"
#include "playout/PlayLog.h"
#include "playout/TimeAnnouncement.h"
#include "windows/Tfm_cue.h"

namespace
{
constexpr int kDesignLeftWidth = 736; // B_Panel_Esquerdo in the window's design
}

TMainForm::TMainForm(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock,
                     QWidget *parent)
    : QWidget(parent), g_(g), messages_(messages), clock_(clock),
      log_(clock, messages, platform::SaveSystem::real(), playout::PlayLogWriter::Mode::Thread)
{
    setWindowTitle(QStringLiteral("Zorvant2 "));
    setObjectName(QStringLiteral("MainForm")); // language files address the window by this name
    ui_.build(this);
    setLeftWidth(kDesignLeftWidth);
    connect(ui_.bt_exit, &QToolButton::clicked, this, &TMainForm::bt_exitClick);
    connect(ui_.bt_log, &QToolButton::clicked, this, &TMainForm::bt_logClick);
    connect(ui_.bt_config, &QToolButton::clicked, this, &TMainForm::bt_configClick);
    ui_.bt_sobre->installEventFilter(this);
    connect(ui_.BC_VSplitter, &QSplitter::splitterMoved, this, &TMainForm::BC_VSplitterMoved);
    connect(ui_.BC_HSplitter, &QSplitter::splitterMoved, this, &TMainForm::BC_HSplitterMoved);
    createParts();
    // The clock's stored properties are set and its handlers connected: its first reading.
    ui_.VrLedClock1->setClock(clock_);
    ui_.VrLedClock1->Loaded();
    FormCreate();
}

// Each part of the window creates its controller and connects its controls here, before
// FormCreate loads the settings: the boxes set from the file run their handlers then.
void TMainForm::createParts()
{
    createBrowser();
    createClock();
}

void TMainForm::createClock()
{
    mainwindow::StudioClockArea::Widgets w;
    w.VrLedClock1 = ui_.VrLedClock1;
    w.lbl_clock = ui_.lbl_clock;
    w.lb_ampm = ui_.lb_ampm;
    w.lb_ampm2 = ui_.lb_ampm2;
    w.lb_data = ui_.lb_data;
    w.bt_change_clock = ui_.bt_change_clock;
    clockArea_ = std::make_unique<mainwindow::StudioClockArea>(g_, w, clock_);
    // The browser's filter delay counts the clock's seconds.
    connect(clockArea_.get(), &mainwindow::StudioClockArea::secondTick, browser_.get(),
            &browser::FileBrowser::clockTick);
    connect(clockArea_.get(), &mainwindow::StudioClockArea::timeCartRequested, this,
            [this] { pages_->lbl_clockDblClick(); });
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::createBrowser()
{
    probe_ = std::make_unique<media::MediaProbe>();
    browser::installExactDurationReader(*probe_);
    browser::FileBrowser::Services services;
    services.now = [this] { return clock_.now(); };
    services.chooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QString(), start);
    };
    browser_ = std::make_unique<browser::FileBrowser>(g_, *probe_, services);
    browserPanel_ = std::make_unique<browser::FileBrowserPanel>(*browser_, ui_.Filtro);
    installFileBrowser(*browserPanel_, ui_);
    createFavourites();
    browserPanel_->setFileActions(
        {&messages_, [this](const QString &label) { return msgText(label); }, {}, nullptr});
    connect(browser_.get(), &browser::FileBrowser::copyEnabledChanged, ui_.bt_copy, &QWidget::setEnabled);
}

void TMainForm::createFavourites()
{
    favourites_ = std::make_unique<browser::Favourites>(
        g_, messages_, [this] { return settings::settingsPath(g_); },
        [this](const QString &folder) { browser_->changedir(folder); }, browser_->dir_old);
    favouriteTabs_ =
        new mainwindow::FavouriteTabs(*favourites_); // the layout takes it in the stand-in's place
    ui_.replace(QStringLiteral("AdvPageControl1"), favouriteTabs_);
    // Only a folder is taken: a folder entry of the list (not "." or ".."), or the folder box.
    favouriteTabs_->setFolderOfDrop([this](const QDropEvent *e) -> QString {
        if (e->source() == browserPanel_->vst_filelistbox) {
            const browser::TFileListData *d = browserPanel_->vst_filelistbox->focusedEntry();
            if (d && d->isFolder() && d->nome_sempath != QLatin1String(".") &&
                d->nome_sempath != QLatin1String(".."))
                return d->path();
            return {};
        }
        if (e->source() == browserPanel_->DirectoryListBox1)
            return browserPanel_->DirectoryListBox1->path();
        return {};
    });
    connect(ui_.VrUpDown1Up, &QToolButton::clicked, this, [this] { favourites_->VrUpDown1UpClick(); });
    connect(ui_.VrUpDown1Down, &QToolButton::clicked, this, [this] { favourites_->VrUpDown1DownClick(); });
    // A folder opened by a double click in the list leaves no tab active.
    connect(browser_.get(), &browser::FileBrowser::favouritesReleased, favouriteTabs_,
            [this] { favouriteTabs_->setCurrentIndex(-1); });
}

// One step of the start-up: a failure is reported and the following steps still run, so the
// program never ends up half built and silent.
void TMainForm::runStep(const char *name, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        messages_.error(QStringLiteral("Start-up step %1 failed: %2")
                            .arg(QLatin1String(name), QString::fromUtf8(e.what())));
    }
}

void TMainForm::FormCreate()
{
    // Design geometry, before any scaling.
    altura = height();
    largura = width();
    largurap1 = static_cast<double>(leftWidth()) / width();
    largorig = leftWidth();
    altorig = leftHeight();

    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        setMaximumSize(s->geometry().width(), s->geometry().height() - altura_taskbar());

    runStep("cria_grids", [this] { cria_grids(); });
    runStep("createChannels", [this] { createChannels(); });
    runStep("createJingles", [this] { createJingles(); });
    if (pageView_)
        for (int n = 1; n <= 24; ++n)
            pageView_->lb_timefinished(n)->lower();
    serialLine_ = playout::makeSerialLine();
    serial_ = std::make_unique<playout::SerialLamp>(*serialLine_, messages_, [this](bool visible, bool lit) {
        ui_.ComLed1->setVisible(visible);
        ui_.ComLed1->setLit(lit);
    });
    runStep("ajusta_escala", [this] { ajusta_escala(); });
    altura_C_Panel_Rodape = ui_.C_Panel_Rodape->height();

    g_.pasta_exe = platform::programFolder();
    g_.pasta_dados = platform::dataFolder();
    // Without its folder no setting could ever be written, the first-run confirmation included.
    if (!platform::ensureDataFolder())
        messages_.error(QStringLiteral("Unable to create the data folder %1").arg(g_.pasta_dados));

    g_.cart_canal1 = 1;
    g_.cart_canal2 = 1;
    g_.jingle_ativo = 0;
    g_.cart_sel = 1;

    runStep("LoadSettings", [this] { LoadSettings(); });
    runStep("InicializaDevices", [this] { InicializaDevices(); });

    g_.stream1 = g_.stream2 = g_.stream_cue = g_.stream3 = 0;
    for (int k = 1; channels_ && k <= 2; ++k) {
        QWidget *w = channels_->strip(k).pbPosition;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
    }
    g_.estado_video = VideoState::None;
    ui_.bt_sobre->setCursor(Qt::PointingHandCursor);
    runStep("aceita_dropfiles", [this] { aceita_dropfiles(true); });
    created_ = true;
}

void TMainForm::LoadSettings()
{
    platform::IniFile ini(settings::settingsPath(g_));
    const QStringList errors = settings::loadSettingsFile(ini, g_, m_);

    ui_.img_infinito->setVisible(!g_.cfg_stopblank);

    // Window size and place; a place on a monitor that is gone moves onto the primary screen.
    QRect r(m_.left, m_.top, m_.width, m_.height);
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        QList<QRect> screens;
        for (QScreen *s : QGuiApplication::screens())
            screens.append(s->geometry());
        r.moveTopLeft(mainscale::onScreenPosition(r, screens, primary->availableGeometry()));
    }
    setGeometry(r);
    // A hidden window gets no resize event until shown; the rules see the new size now.
    FormResize();
    setLeftWidth(m_.width_P1L);

    if (auto *list = qobject_cast<QTableView *>(ui_.vst_filelistbox)) {
        const auto w = settings::fileListColumnWidths(m_.flb_widths, list->width());
        for (int c = 0; c < 4; ++c)
            list->horizontalHeader()->resizeSection(c, w[static_cast<size_t>(c)]);
        browser_->setFontSize(m_.flb_font_size);
    }
    if (m_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    // Favourite tabs: ten in the design, more when the file says so.
    QFont tf = favouriteTabs_->font();
    tf.setPointSize(m_.favorites_fontsize);
    favouriteTabs_->setFont(tf);
    favourites_->load(m_.qtde, m_.favorites);
    favouriteTabs_->setCurrentIndex(m_.active_page);

    clockArea_->applyClockFormat();

    // Boxes set from the file run their handlers as a click would (toggled carries them).
    ui_.CHK_MIX->setChecked(g_.cfg_mix);
    if (channels_)
        channels_->strip(2).lbl_next->setVisible(!g_.cfg_mix);
    ui_.chk_fade->setChecked(g_.cfg_fade);
    ui_.ck_stop_and_play->setChecked(g_.cfg_stop_and_play);

    if (!errors.isEmpty())
        messages_.error(errors.join(QLatin1Char('\n')));
}

void TMainForm::SaveSettings()
{
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    m_.left = r.left();
    m_.top = r.top();
    m_.width = r.width();
    m_.height = r.height();
    m_.maximized = isMaximized();
    // The width as laid out last: the splitter keeps it after the window has closed, and it is
    // what the operator's drags and the halves' minimum widths made of the width asked for.
    if (shown_)
        m_.width_P1L = ui_.BC_VSplitter->sizes().value(0);
    if (auto *list = qobject_cast<QTableView *>(ui_.vst_filelistbox)) {
        for (int c = 0; c < 4; ++c)
            m_.flb_widths[static_cast<size_t>(c)] = list->horizontalHeader()->sectionSize(c);
        m_.flb_font_size = list->font().pointSize();
    }
    m_.favorites_fontsize = favouriteTabs_->font().pointSize();
    m_.active_page = favouriteTabs_->currentIndex();

    platform::IniFile ini(settings::settingsPath(g_));
    const platform::WriteResult w = settings::saveSettingsFile(ini, g_, m_);
    if (!w)
        messages_.error(w.error);
}

QString TMainForm::converte(const QString &s) const
{
    return settings::converte(s);
}

QString TMainForm::msgText(const QString &label) const
{
    if (windows_.fm_msg)
        if (auto *l = windows_.fm_msg->findChild<QLabel *>(label))
            return l->text();
    return {};
}

void TMainForm::grava_log(const QString &s)
{
    log_.grava_log(g_.pasta_logs, s);
}

void TMainForm::setWindows(const Windows &j)
{
    windows_ = j;
    connectTagWindow();
    if (channels_) {
        playout::ChannelEngine &e = channels_->engine();
        e.hooks.playVideo = [this](int k, const QString &) {
            if (!windows_.form_video)
                return false;
            windows_.form_video->playOn(channels_->engine().dev(k));
            return true;
        };
        e.hooks.closeVideo = [this] {
            if (windows_.form_video)
                windows_.form_video->closeWindow();
        };
    }
    // A button whose window is not there yet would do nothing.
    ui_.bt_config->setEnabled(windows_.FM_config != nullptr);
    ui_.bt_log->setEnabled(windows_.fm_log != nullptr);
    ui_.bt_cue->setEnabled(windows_.fm_cue != nullptr);
    if (channels_)
        channels_->setPrelisten([cue = windows_.fm_cue](const QString &path) {
            if (cue)
                cue->cue(path);
        });
}

// ---- showing, activation, closing ----

void TMainForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!shown_) {
        setLeftWidth(leftWidth_);
        // The jingle area has its real height once the splitter has laid it out.
        QTimer::singleShot(0, this, [this] { altura_C_Panel_Rodape = ui_.C_Panel_Rodape->height(); });
    }
    // Once: restoring a minimised window shows it again without starting anything.
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (!g_.libera_inicio)
        return;
    g_.pasta_atual = platform::addslash(g_.pasta_atual);
    browser_->dir_old = g_.pasta_atual;
    runStep("changedir", [this] { changedir(g_.pasta_atual); });

    g_.pri_vez = settings::readFirstRun(platform::IniFile(settings::settingsPath(g_)));
    // The first run needs the settings dialog; until it exists the start goes on with the defaults.
    if (g_.pri_vez && windows_.FM_config) {
        windows_.FM_config->exec();
        if (g_.pri_vez) {
            g_.libera_inicio = false;
            QTimer::singleShot(0, this, &QWidget::close);
            return;
        }
    }
    runStep("config_letras", [this] { config_letras(); });
    runStep("config_data", [this] { config_data(); });
    const auto *list = qobject_cast<QAbstractItemView *>(ui_.vst_filelistbox);
    ui_.bt_copy->setEnabled(list && list->selectionModel() && list->selectionModel()->hasSelection());
    runStep("clock style", [this] {
        const bool ledShown = !ui_.VrLedClock1->isHidden();
        if (g_.cfg_clock != ledShown)
            bt_change_clockClick();
    });
    runStep("config_serial", [this] { config_serial(); });
    runStep("KBHook", [this] { installKeyHook(); });
    setWindowTitle(kCaption);
    if (g_.rec_log) {
        if (windows_.fm_log)
            ui_.bt_log->setEnabled(true);
        grava_log(playout::playlog::startLine(clock_.now()));
        grava_log(playout::playlog::headerLine());
    }
    runStep("LoadDadosPages", [this] { LoadDadosPages(); });
    raise();
    activateWindow();
}

bool TMainForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TMainForm::FormActivate()
{
    if (!g_.libera_inicio) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    LoadLanguage(this, g_.cfg_language);
    if (windows_.FM_config)
        LoadLanguage(windows_.FM_config, g_.cfg_language);
    if (windows_.fm_msg)
        LoadLanguage(windows_.fm_msg, g_.cfg_language);
}

bool TMainForm::FormCloseQuery()
{
    if (!g_.libera_inicio)
        return true;
    if (messages_.show(msgText(QStringLiteral("msg12")), QStringLiteral("Confirm"),
                       platform::MsgIcon::Question, platform::MsgButtons::YesNo) != platform::MsgResult::Yes)
        return false;
    return !pages_ || pages::askToSaveAllWork(*pages_, jingles_ ? &jingles_->page() : nullptr, messages_);
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
    emit closed();
}

void TMainForm::FormDestroy()
{
    if (!created_ || destroyed_)
        return;
    destroyed_ = true;
    // Nothing may tick into state that is being taken down, nor while a message box is open.
    for (QTimer *t : findChildren<QTimer *>())
        t->stop();
    stopAudio();
    SaveSettings();
    removeKeyHook();
    closeSerial();
    aceita_dropfiles(false);
    if (g_.rec_log)
        grava_log(playout::playlog::endLine(clock_.now()));
    freeDevices();
}

// ---- top bar ----

void TMainForm::bt_exitClick()
{
    close();
}

void TMainForm::bt_logClick()
{
    if (windows_.fm_log) {
        windows_.fm_log->show();
        windows_.fm_log->raise();
    }
}

void TMainForm::bt_configClick()
{
    if (!windows_.FM_config)
        return;
    windows_.FM_config->exec();
    config_letras();
    config_data();
    config_serial();
}

void TMainForm::Info1Click()
{
    if (windows_.fm_sobre)
        windows_.fm_sobre->exec();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui_.bt_sobre && e->type() == QEvent::MouseButtonRelease) {
        Info1Click();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- size rules ----

int TMainForm::altura_taskbar() const
{
    // The desktop's panels are whatever the work area leaves out of the screen's height; with
    // panels at the sides this is 0 and the work area's height is what counts.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return 0;
    return s->geometry().height() - s->availableGeometry().height();
}

void TMainForm::ajusta_escala()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const int H = s->geometry().height();
    const auto ratio = mainscale::scaleRatio(H, H - altura_taskbar());
    if (!ratio)
        return;
    const int left = leftWidth();
    mainscale::scaleWidgets(this, *ratio);
    setLeftWidth(static_cast<int>(std::nearbyint(left * *ratio)));
}

int TMainForm::leftWidth() const
{
    // A splitter that was never laid out reports no sizes worth reading.
    if (!ui_.BC_VSplitter->isVisible())
        return leftWidth_;
    return ui_.BC_VSplitter->sizes().value(0);
}

int TMainForm::leftHeight() const
{
    return height() - ui_.A_Panel_Top->minimumHeight();
}

void TMainForm::setLeftWidth(int w)
{
    leftWidth_ = w;
    const int rest = std::max(0, width() - w - ui_.BC_VSplitter->handleWidth());
    ui_.BC_VSplitter->setSizes({w, rest});
}

void TMainForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

void TMainForm::applyFonts(int title)
{
    const auto setSize = [](QWidget *w, int points) {
        if (!w)
            return;
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    };
    if (channels_) {
        setSize(channels_->strip(1).lblfile, title);
        setSize(channels_->strip(2).lblfile, title);
    }
    for (int n = 1; pageView_ && n <= 24; ++n)
        setSize(pageView_->bt_cart(n), mainscale::cartFont(title));
    for (int n = 1; jingles_ && n <= 18; ++n)
        setSize(jingles_->bt_jingle(n), mainscale::jingleFont(title));
}

void TMainForm::FormResize()
{
    if (height() == altura && width() == largura)
        return;
    setLeftWidth(static_cast<int>(std::nearbyint(width() * largurap1)));
    applyFonts(mainscale::titleFont(leftWidth(), leftHeight(), largorig, altorig, fonteorig));
    altura = height();
    largura = width();
    largurap1 = static_cast<double>(leftWidth()) / width();
    altura_C_Panel_Rodape = ui_.C_Panel_Rodape->height();

    if (!ui_.VrLedClock1->isHidden())
        clockArea_->placeAmPm();
    else
        clockArea_->placeAmPm2();
    const auto atLeast = [](QWidget *w, int points) {
        if (w && w->font().pointSize() < points) {
            QFont f = w->font();
            f.setPointSize(points);
            w->setFont(f);
        }
    };
    if (browser_->fontSize() < 10)
        browser_->setFontSize(10);
    if (m_.jinglesize != 0)
        for (int n = 1; jingles_ && n <= 18; ++n) {
            QWidget *b = jingles_->bt_jingle(n);
            QFont f = b->font();
            f.setPointSize(pages::clampJingleFont(m_.jinglesize));
            b->setFont(f);
            b->update();
        }
    if (!channels_)
        return;
    mainwindow::ChannelStripWidgets &one = channels_->strip(1);
    mainwindow::ChannelStripWidgets &two = channels_->strip(2);
    atLeast(two.lblPosition_elapsed, 15);
    atLeast(two.lblPosition_remain, 15);
    one.lblPosition_elapsed->setFont(two.lblPosition_elapsed->font());
    one.lblPosition_remain->setFont(two.lblPosition_remain->font());
    for (QWidget *w : std::initializer_list<QWidget *>{one.VrIndicator1, one.VrIndicator2, two.VrIndicator1,
                                                       two.VrIndicator2})
        if (w->minimumWidth() < 51)
            w->setMinimumWidth(51);
}

void TMainForm::BC_VSplitterMoved()
{
    if (leftWidth() != largorig || leftHeight() != altorig)
        applyFonts(mainscale::titleFont(leftWidth(), leftHeight(), largorig, altorig, fonteorig));
}

void TMainForm::BC_HSplitterMoved()
{
    const int h = ui_.C_Panel_Rodape->height();
    const int r = altura_C_Panel_Rodape;
    if (h == r)
        return;
    const auto step = [](QWidget *w, int points) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    };
    for (int n = 1; pageView_ && n <= 24; ++n) {
        QWidget *b = pageView_->bt_cart(n);
        step(b, mainscale::cartFontAfterSplitter(h, r, b->font().pointSize()));
    }
    for (int n = 1; jingles_ && n <= 18; ++n) {
        QWidget *b = jingles_->bt_jingle(n);
        step(b, mainscale::jingleFontAfterSplitter(h, r, b->font().pointSize()));
    }
    altura_C_Panel_Rodape = h;
}

// ---- parts of the window wired in by their own code ----

void TMainForm::cria_grids()
{
    std::array<QWidget *, 24> cells{};
    for (int n = 1; n <= 24; ++n)
        cells[n - 1] = ui_.Panel[n];
    std::array<QAbstractButton *, 6> pageButtons{};
    for (int p = 1; p <= 6; ++p)
        pageButtons[p - 1] = ui_.bt_page[p];
    pageView_ = std::make_unique<pages::PageView>(cells, pageButtons, ui_.lbl_total);
    pages_ = std::make_unique<pages::PageController>(g_, *pageView_, messages_, files_, clock_);
    pages_->setMessageTexts([this](const QString &label) { return msgText(label); });
    for (int p = 1; p <= 6; ++p)
        connect(ui_.bt_page[p], &QAbstractButton::clicked, this, [this, p] { pages_->bt_page1Click(p); });
    connect(ui_.bt_new, &QToolButton::clicked, this, [this] { pages_->bt_newClick(); });
    connect(ui_.bt_open, &QToolButton::clicked, this, [this] { pages_->bt_openClick(); });
    connect(ui_.bt_save, &QToolButton::clicked, this, [this] { pages_->bt_saveClick(); });
    connect(ui_.bt_saveas, &QToolButton::clicked, this, [this] { pages_->bt_saveasClick(); });
    for (QWidget *w : std::initializer_list<QWidget *>{ui_.bt_new, ui_.bt_open, ui_.bt_save, ui_.bt_saveas})
        w->setEnabled(true);
    for (int p = 1; p <= 6; ++p)
        ui_.bt_page[p]->setEnabled(true);
}
void TMainForm::createChannels()
{
    sound_ = std::make_unique<audio::System>();
    mainwindow::MainChannels::Widgets w;
    w.display1 = ui_.Panel_display_esquerdo;
    w.display2 = ui_.Panel_display_direito;
    w.controls = ui_.GridPanel2_controls;
    w.faders = ui_.VYN_GPG_volumes;
    w.CHK_MIX = ui_.CHK_MIX;
    w.chk_fade = ui_.chk_fade;
    w.ck_stop_and_play = ui_.ck_stop_and_play;
    w.chk_auto = ui_.chk_auto;
    w.bt_mic = ui_.bt_mic;
    w.bt_eject = ui_.bt_eject;
    w.bt_color = ui_.bt_color;
    w.bt_corpadrao = ui_.bt_corpadrao;
    w.bt_cue = ui_.bt_cue;
    w.fileList = ui_.vst_filelistbox;
    channels_ = std::make_unique<mainwindow::MainChannels>(g_, *sound_, *pages_, *pageView_, w, log_, clock_,
                                                           messages_, m_.vol_final);

    MPEGaudio_ = std::make_unique<metadata::TMPEGaudio>();
    channels_->engine().hooks.isVbr = [this](const QString &path) {
        return metadata::eh_vbr(*MPEGaudio_, path);
    };
    channels_->engine().hooks.bothBusyText = [this](int cart) {
        // Channel 2's cart may be only cued: the message must not say it plays.
        const playout::ChannelEngine &e = channels_->engine();
        if (!e.isPlaying(2) && !e.isPaused(2)) {
            const auto caption = [this](const char *label, const char *builtIn) {
                const QString t = msgText(QLatin1String(label));
                return t.isEmpty() ? QString::fromUtf8(builtIn) : t;
            };
            return caption("msg101", "O cartucho nº  ") + QString::number(cart) +
                   caption("msg103", " está carregado como próximo. Aguarde-o tocar ou descarregue-o.");
        }
        if (!windows_.fm_msg)
            return QString(); // the built-in text
        return msgText(QStringLiteral("msg101")) + QString::number(cart) + msgText(QStringLiteral("msg102"));
    };

    // The spoken time: the Clock button, clicked time carts and the sequence.
    timeAnnouncement_ = std::make_unique<playout::TimeAnnouncement>(channels_->engine());
    timeAnnouncement_->setRealTimers(true);
    channels_->engine().hooks.timeAnnouncement = [this] { timeAnnouncement_->bt_clockClick(); };
    connect(ui_.bt_clock, &QToolButton::clicked, timeAnnouncement_.get(),
            &playout::TimeAnnouncement::bt_clockClick);
    ui_.bt_clock->setEnabled(true);

    // Copy: the entries selected in the browser go onto the visible page from the selected slot.
    copyToCarts_ =
        std::make_unique<mainwindow::CopyToCarts>(channels_->engine(), *pages_, *pageView_, messages_);
    const auto copy = [this] {
        if (!browserPanel_ || !browserPanel_->vst_filelistbox)
            return;
        browser::FileListSelection selection(*browserPanel_->vst_filelistbox);
        ui_.bt_copy->setEnabled(copyToCarts_->bt_copyClick(selection));
    };
    connect(ui_.bt_copy, &QToolButton::clicked, this, copy);
    connect(browser_.get(), &browser::FileBrowser::copyRequested, this, copy);

    // Pre-listen: the mode also hands file list clicks to the cue window.
    connect(channels_.get(), &mainwindow::MainChannels::prelistenModeChanged, browser_.get(),
            &browser::FileBrowser::setCueMode);
    connect(browser_.get(), &browser::FileBrowser::cueRequested, this,
            [this] { channels_->picks().filelistCue(); });
}

// "Mp3 Tag" in the file list's menu opens the tag window over the right half of the window.
void TMainForm::connectTagWindow()
{
    tagActions_.reset();
    if (!windows_.form_tag || !browserPanel_)
        return;
    mainwindow::TagActions::Services s;
    s.atualiza_lista = [this] { browser_->atualiza_lista(); };
    tagActions_ = std::make_unique<mainwindow::TagActions>(*windows_.form_tag, messages_, s);
    QAction *mp3Tag = browserPanel_->PopupMenu_listbox->findChild<QAction *>(QStringLiteral("Mp3Tag1"));
    connect(browserPanel_->PopupMenu_listbox, &QMenu::aboutToShow, tagActions_.get(), [this, mp3Tag] {
        mp3Tag->setEnabled(mainwindow::opensTagWindow(browserPanel_->vst_filelistbox->focusedEntry()));
    });
    connect(browserPanel_.get(), &browser::FileBrowserPanel::mp3TagRequested, tagActions_.get(), [this] {
        const QPoint right = ui_.C_Panel_Direito->mapTo(this, QPoint(0, 0));
        tagActions_->Mp3Tag1_listboxClick(
            browserPanel_->vst_filelistbox->focusedEntry(),
            QPoint(right.x() + ui_.Panel_central->width(), right.y() + ui_.lb_data->height()));
    });
}

void TMainForm::createJingles()
{
    mainwindow::MainJingles::Widgets w;
    w.pager = ui_.C_AdvOfficePager1;
    w.tab_Jingle = ui_.tab_Jingle;
    w.Memo1 = ui_.Memo1;
    w.JvPanel4 = ui_.JvPanel4;
    mainwindow::MainJingles::Services s;
    s.page.saveDadosPage = [this](const QString &pagina, const QString &pasta) {
        return pages_->SaveDadosPage(pagina, pasta);
    };
    s.page.msgText = [this](const QString &label) { return msgText(label); };
    s.prelisten = [this](const QString &path) {
        if (windows_.fm_cue)
            windows_.fm_cue->cue(path);
    };
    s.fader2Released = [this](int) {
        channels_->transport().trackVolumeMouseUp(2, channels_->strip(2).fader());
    };
    jingles_ = std::make_unique<mainwindow::MainJingles>(g_, channels_->engine(), channels_->picks(), w, log_,
                                                         clock_, messages_, files_, m_.jinglesize,
                                                         m_.dir_jingles, s);
    channels_->setJingleMarker([this](bool on) { jingles_->player().marca_jingles(on); });
    pages_->setJingleLoader([this](const QString &path) { jingles_->page().Carrega_Jingles(path); });

    mainwindow::CartDrops::Services d;
    d.msgText = [this](const QString &label) { return msgText(label); };
    d.deselectListEntry = [this](const QString &path) {
        if (browserPanel_ && browserPanel_->vst_filelistbox)
            browserPanel_->vst_filelistbox->deselect(path);
    };
    d.restoreListSelection = [this] {
        if (browserPanel_ && browserPanel_->vst_filelistbox)
            browserPanel_->vst_filelistbox->restoreSelectionBeforeDrag();
    };
    dragDrop_ = std::make_unique<mainwindow::CartDragDrop>(
        g_, *pages_, *pageView_, channels_->engine(), channels_->transport(), jingles_.get(), messages_, d);
    dragDrop_->setBusyQuery([this] { return copyToCarts_ && copyToCarts_->walking(); });
    dragDrop_->watchClock(ui_.VrLedClock1);
    dragDrop_->watchClock(ui_.lbl_clock);
}

// Without the default output the program cannot play: it ends once the start-up is over.
void TMainForm::InicializaDevices()
{
    if (sound_ && !playout::InicializaDevices(*sound_, messages_))
        g_.libera_inicio = false;
}
void TMainForm::aceita_dropfiles(bool on)
{
    if (dragDrop_)
        dragDrop_->aceita_dropfiles(on);
}
void TMainForm::LoadDadosPages()
{
    pages_->LoadDadosPages();
}
void TMainForm::changedir(const QString &folder)
{
    browser_->changedir(folder);
}
void TMainForm::bt_change_clockClick()
{
    clockArea_->bt_change_clockClick();
}
void TMainForm::config_letras()
{
    if (!pageView_)
        return;
    for (int n = 1; n <= pages::PageTable::kCarts; ++n)
        pageView_->ncart(n)->setText(playout::cartKeyLabel(g_.cfg_letras, n));
}
void TMainForm::config_data()
{
    clockArea_->config_data();
}
void TMainForm::config_serial()
{
    if (serial_)
        serial_->config_serial(g_.cfg_serial, g_.porta_serial);
}
void TMainForm::LoadLanguage(QWidget *window, const QString &file)
{
    if (!language_)
        language_ = std::make_unique<components::TjanLanguage>();
    const platform::OpenStatus status = language_->LoadLanguage(window, file);
    // Applied at every activation: the operator hears of a refused file once.
    if (status == platform::OpenStatus::TooLarge && languageRefused_ != file) {
        languageRefused_ = file;
        messages_.error(QStringLiteral("Cannot open language file \"%1\": %2")
                            .arg(file, platform::openStatusText(status)));
    }
}
void TMainForm::installKeyHook()
{
    if (!keys_ && pageView_ && channels_)
        keys_ = std::make_unique<mainwindow::MainKeys>(g_, *pageView_, *channels_, this);
    if (keys_)
        keys_->installKeyHook();
}
void TMainForm::removeKeyHook()
{
    if (keys_)
        keys_->removeKeyHook();
}
void TMainForm::closeSerial()
{
    if (serial_)
        serial_->closeSerial();
}
void TMainForm::stopAudio()
{
    if (jingles_)
        jingles_->player().stopAudio();
    if (timeAnnouncement_)
        timeAnnouncement_->stop();
    if (channels_)
        channels_->stopAudio();
}
void TMainForm::freeDevices()
{
    // The video's sound is a stream of the engine that goes below.
    if (windows_.form_video)
        windows_.form_video->closeWindow();
    dragDrop_.reset();
    copyToCarts_.reset();
    jingles_.reset();
    timeAnnouncement_.reset();
    channels_.reset();
    sound_.reset();
}
