/*
 * Builds the main window's parts and wires them together, then runs the start-up and teardown
 * sequences. The constructor makes the window, the browser (with its favourites) and the clock
 * area, and connects their controls. FormCreate then creates the page grid, the channels and the
 * jingles in that order, because each step uses the objects the step before it made, and loads the
 * settings. FormShow finishes the start once the window first appears. FormDestroy runs once, from
 * shutdown() or the destructor: it silences the sound, saves the settings, writes the play log's
 * END line and releases the devices, and freeParts then deletes the parts in reverse order of
 * dependency.
 */
#include "app/Program.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "audio/System.h"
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
#include "components/TvynParButton.h"
#include "mainwindow/CartDragDrop.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/FavouriteTabs.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainJingles.h"
#include "mainwindow/MainKeys.h"
#include "mainwindow/StartStep.h"
#include "mainwindow/StartSweep.h"
#include "mainwindow/StudioClockArea.h"
#include "mainwindow/TagActions.h"
#include "media/MediaProbe.h"
#include "metadata/MPEGaudio.h"
#include "pages/FileUses.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "pages/TimeFormats.h"
#include "pages/UnsavedWork.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SafeOpen.h"
#include "playout/KeyControl.h"
#include "playout/PlayLog.h"
#include "playout/SerialLamp.h"
#include "playout/TimeAnnouncement.h"
#include "windows/Tfm_cue.h"
#include "windows/Tform_tag.h"
#include "windows/Tform_video.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app
{

namespace
{

// Why a settings file that is there cannot be read, in words.
QString unreadableCause(const QString &path)
{
    // Every check works on the encoded name, so the text names the first cause found in this
    // order: stat's errno text, a folder, a non-regular file, a size over the cap, then open's
    // errno text.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(native.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno)).toLower();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    // With a cap of N bytes, a file of N+1 bytes is reported here and never opened.
    if (st.st_size > platform::kSmallFileCap)
        return QStringLiteral("it is larger than %1 bytes").arg(platform::kSmallFileCap);
    // O_NONBLOCK keeps this probe open from blocking. When the open succeeds, no more specific
    // cause is known, so the generic text is returned.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno)).toLower();
    ::close(fd);
    return QStringLiteral("read error");
}

} // namespace

Program::Program(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock)
    : g_(g), messages_(messages), clock_(clock),
      log_(clock, messages, platform::SaveSystem::real(), playout::PlayLogWriter::Mode::Thread)
{
    // The file chooser is parented to the window made here, so the window must exist before
    // setParent.
    form_ = std::make_unique<TMainForm>(g_, messages_, m_);
    files_.setParent(form_.get());
    // Each part of the window creates its controller and connects its controls here, before
    // FormCreate loads the settings: the boxes set from the file run their handlers then.
    createBrowser();
    // createClock comes after createBrowser because it connects the clock's second tick to
    // browser_, which must already exist.
    createClock();
    TMainForm *form = form_.get();
    QObject::connect(form, &TMainForm::firstShown, form, [this] { FormShow(); });
    QObject::connect(form, &TMainForm::resized, form, [this] { FormResized(); });
    QObject::connect(form->ui().bt_config, &QToolButton::clicked, form, [this] { bt_configClick(); });
    // Closing is allowed when there are no pages. Otherwise the result of the save-all question
    // decides, and the jingle page is included only once the jingles exist.
    form->setCloseCheck([this] {
        return !pages_ || pages::askToSaveAllWork(*pages_, jingles_ ? &jingles_->page() : nullptr, messages_);
    });
    // The clock's stored properties are set and its handlers connected: its first reading.
    MainFormLayout &ui = form_->ui();
    // The clock is given its time source before Loaded, which takes the first reading.
    ui.VrLedClock1->setClock(clock_);
    ui.VrLedClock1->Loaded();
    // FormCreate runs last, when every handler it may trigger through the settings is connected.
    FormCreate();
}

Program::~Program()
{
    // Does nothing when shutdown() has already run, because FormDestroy clears created_ on its
    // first run.
    FormDestroy(End::Exit);
    // The parts are freed here, while the window they point into is still alive.
    freeParts();
}

void Program::shutdown(End end)
{
    FormDestroy(end);
}

void Program::setWindows(const TMainForm::Windows &j)
{
    // The copy is kept so that wireWindows and the video hooks can read the windows later.
    windows_ = j;
    form_->setWindows(j);
    wireWindows();
}

void Program::createClock()
{
    MainFormLayout &ui = form_->ui();
    mainwindow::StudioClockArea::Widgets w;
    w.VrLedClock1 = ui.VrLedClock1;
    w.lbl_clock = ui.lbl_clock;
    w.lb_ampm = ui.lb_ampm;
    w.lb_ampm2 = ui.lb_ampm2;
    w.lb_data = ui.lb_data;
    w.bt_change_clock = ui.bt_change_clock;
    clockArea_ = std::make_unique<mainwindow::StudioClockArea>(g_, w, clock_);
    // The browser's filter delay counts the clock's seconds.
    QObject::connect(clockArea_.get(), &mainwindow::StudioClockArea::secondTick, browser_.get(),
                     &browser::FileBrowser::clockTick);
    // pages_ is made later, in FormCreate, so the handler checks for it when the signal arrives.
    QObject::connect(clockArea_.get(), &mainwindow::StudioClockArea::timeCartRequested, form_.get(), [this] {
        if (pages_)
            pages_->lbl_clockDblClick();
    });
}

void Program::createBrowser()
{
    TMainForm *form = form_.get();
    MainFormLayout &ui = form->ui();
    probe_ = std::make_unique<media::MediaProbe>();
    // The reader is installed on the probe before the browser is built on it.
    browser::installExactDurationReader(*probe_);
    browser::FileBrowser::Services services;
    services.now = [this] { return clock_.now(); };
    services.chooseFolder = [form](const QString &start) {
        return QFileDialog::getExistingDirectory(form, QString(), start);
    };
    // g_ is passed twice, to serve two separate parameters of the browser.
    browser_ = std::make_unique<browser::FileBrowser>(g_, g_, *probe_, services);
    browserPanel_ = std::make_unique<browser::FileBrowserPanel>(*browser_, ui.Filtro);
    installFileBrowser(*browserPanel_, ui);
    // Favourites need browser_ for its dir_old and changedir, so they are created only after it.
    createFavourites();
    browserPanel_->setFileActions(
        {&messages_,
         [form](const QString &label) { return form->msgText(label); },
         {},
         nullptr,
         [this](const QStringList &paths) {
             // Lists which slots use the given files, checking the jingle page only when it
             // exists. With no pages yet, the text is empty.
             return pages_ ? pages::slotsUsingFiles(*pages_, jingles_ ? &jingles_->page() : nullptr, paths)
                           : QString();
         }});
    QObject::connect(browser_.get(), &browser::FileBrowser::copyEnabledChanged, ui.bt_copy,
                     &QWidget::setEnabled);
}

void Program::createFavourites()
{
    MainFormLayout &ui = form_->ui();
    // The settings path is computed at call time, so a folder change in g_ is followed.
    favourites_ = std::make_unique<browser::Favourites>(
        g_, messages_, [this] { return settings::settingsPath(g_); },
        [this](const QString &folder) { browser_->changedir(folder); }, browser_->dir_old);
    favouriteTabs_ =
        new mainwindow::FavouriteTabs(*favourites_); // the layout takes it in the stand-in's place
    ui.replace(QStringLiteral("AdvPageControl1"), favouriteTabs_);
    // Only a folder is taken: a folder entry of the list (not "." or ".."), or the folder box.
    favouriteTabs_->setFolderOfDrop([this](const QDropEvent *e) -> QString {
        // A drop from the file list gives the focused entry's path only when that entry is a real
        // folder. A drop from anywhere else gives an empty string, which takes nothing.
        if (e->source() == browserPanel_->vst_filelistbox) {
            const browser::TFileListData *d = browserPanel_->vst_filelistbox->focusedEntry();
            if (d && d->isFolder() && d->nome_sempath != QLatin1String(".") &&
                d->nome_sempath != QLatin1String(".."))
                return d->path();
            return {};
        }
        // A drop from the folder box always gives that box's current path.
        if (e->source() == browserPanel_->DirectoryListBox1)
            return browserPanel_->DirectoryListBox1->path();
        return {};
    });
    QObject::connect(ui.VrUpDown1Up, &QToolButton::clicked, form_.get(),
                     [this] { favourites_->VrUpDown1UpClick(); });
    QObject::connect(ui.VrUpDown1Down, &QToolButton::clicked, form_.get(),
                     [this] { favourites_->VrUpDown1DownClick(); });
    // A folder opened by a double click in the list leaves no tab active.
    QObject::connect(browser_.get(), &browser::FileBrowser::favouritesReleased, favouriteTabs_,
                     [this] { favouriteTabs_->setCurrentIndex(-1); });
}

void Program::FormCreate()
{
    TMainForm &form = *form_;
    MainFormLayout &ui = form.ui();
    // The design geometry is captured before any step changes the layout, so scaling has a base to
    // work from.
    form.captureDesignGeometry();

    // Each step is reported on failure and the start goes on. cria_grids makes pageView_ and
    // pages_, which createChannels dereferences, and createJingles needs channels_.
    mainwindow::runStartStep(messages_, "cria_grids", [this] { cria_grids(); });
    mainwindow::runStartStep(messages_, "createChannels", [this] { createChannels(); });
    mainwindow::runStartStep(messages_, "createJingles", [this] { createJingles(); });
    // The scaled controls are collected only after the three creation steps, because they are read
    // from the parts those steps made.
    handScaledControls();
    if (pageView_)
        for (int n = 1; n <= 24; ++n)
            pageView_->lb_timefinished(n)->lower();
    serialLine_ = playout::makeSerialLine();
    // The lamp reports both whether ComLed1 is visible and whether it is lit.
    serial_ = std::make_unique<playout::SerialLamp>(*serialLine_, messages_, [&ui](bool visible, bool lit) {
        ui.ComLed1->setVisible(visible);
        ui.ComLed1->setLit(lit);
    });
    // The key hook is made now and installed when the window is first shown.
    if (pageView_ && channels_)
        keys_ = std::make_unique<mainwindow::MainKeys>(g_, *pageView_, *channels_, form_.get());
    if (channels_)
        configHost_ = std::make_unique<mainwindow::MainConfigHost>(
            form, *clockArea_, *channels_, [this](const QString &line) { grava_log(line); });
    // altura_C_Panel_Rodape is read only after scaling, so it holds the scaled height.
    mainwindow::runStartStep(messages_, "ajusta_escala", [&form] { form.ajusta_escala(); });
    form.altura_C_Panel_Rodape = ui.C_Panel_Rodape->height();

    g_.pasta_exe = platform::programFolder();
    g_.pasta_dados = platform::dataFolder();
    // Without its folder no setting could ever be written, the first-run confirmation included.
    if (!platform::ensureDataFolder())
        messages_.error(QStringLiteral("Unable to create the data folder %1").arg(g_.pasta_dados));

    // These defaults are set before LoadSettings runs.
    g_.jingle_ativo = 0;
    g_.cart_sel = 1;

    mainwindow::runStartStep(messages_, "LoadSettings", [this] { LoadSettings(); });
    // Device start-up follows the settings, which it may depend on. A failure clears
    // libera_inicio, which stops FormShow.
    mainwindow::runStartStep(messages_, "InicializaDevices", [this] { InicializaDevices(); });

    g_.stream_cue = 0;
    // The loop stops at once when there are no channels. Otherwise it paints both position bars
    // white.
    for (int k = 1; channels_ && k <= 2; ++k) {
        QWidget *w = channels_->strip(k).pbPosition;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
    }
    ui.bt_sobre->setCursor(Qt::PointingHandCursor);
    mainwindow::runStartStep(messages_, "aceita_dropfiles", [this] {
        if (dragDrop_)
            dragDrop_->aceita_dropfiles(true);
    });
    // Set even when some steps failed, so that FormDestroy still saves and releases whatever was
    // made.
    created_ = true;
}

void Program::handScaledControls()
{
    TMainForm::Scaled s;
    if (channels_)
        for (int k = 1; k <= 2; ++k) {
            const mainwindow::ChannelStripWidgets &strip = channels_->strip(k);
            // Channels are numbered 1 and 2, but the arrays start at 0: channel 2 goes to index 1.
            const auto i = static_cast<std::size_t>(k - 1);
            s.titles[i] = strip.lblfile;
            s.elapsed[i] = strip.lblPosition_elapsed;
            s.remain[i] = strip.lblPosition_remain;
            // One meter pair is added per channel in channel order, so two channels give two
            // entries.
            s.meters.append({strip.VrIndicator1, strip.VrIndicator2});
        }
    // Any missing part leaves its list empty: up to 24 cart buttons and 18 jingle buttons.
    for (int n = 1; pageView_ && n <= 24; ++n)
        s.carts.append(pageView_->bt_cart(n));
    for (int n = 1; jingles_ && n <= 18; ++n)
        s.jingles.append(jingles_->bt_jingle(n));
    form_->setScaled(s);
}

void Program::FormResized()
{
    // The AM/PM label is placed next to whichever clock is showing: the LED clock if it is
    // visible, otherwise the text label.
    if (clockArea_) {
        if (!form_->ui().VrLedClock1->isHidden())
            clockArea_->placeAmPm();
        else
            clockArea_->placeAmPm2();
    }
    // Font sizes below 10 are raised to 10. A size of 8, for example, becomes 10.
    if (browser_ && browser_->fontSize() < 10)
        browser_->setFontSize(10);
}

void Program::FormShow()
{
    // When InicializaDevices or an earlier first-run check has cleared libera_inicio, nothing more
    // is started.
    if (!g_.libera_inicio)
        return;
    TMainForm &form = *form_;
    MainFormLayout &ui = form.ui();
    // The folder is given a trailing slash before it becomes both the browser's dir_old and its
    // current folder.
    g_.pasta_atual = platform::addslash(g_.pasta_atual);
    browser_->dir_old = g_.pasta_atual;
    mainwindow::runStartStep(messages_, "changedir", [this] { browser_->changedir(g_.pasta_atual); });

    // A fresh reading of the file decides whether this is the first run.
    g_.pri_vez = settings::readFirstRun(platform::IniFile(settings::settingsPath(g_)));
    // The first run needs the settings dialog; until it exists the start goes on with the defaults.
    if (g_.pri_vez && windows_.FM_config) {
        windows_.FM_config->exec();
        // When the dialog leaves pri_vez set, the start is stopped. The close is queued, so it
        // runs from the event loop after FormShow has returned.
        if (g_.pri_vez) {
            g_.libera_inicio = false;
            QTimer::singleShot(0, &form, &QWidget::close);
            return;
        }
    }
    mainwindow::runStartStep(messages_, "config_letras", [this] { config_letras(); });
    mainwindow::runStartStep(messages_, "config_data", [this] { config_data(); });
    const auto *list = qobject_cast<QAbstractItemView *>(ui.vst_filelistbox);
    // Copy is enabled only when the file list has a selection model and something is selected in
    // it.
    ui.bt_copy->setEnabled(list && list->selectionModel() && list->selectionModel()->hasSelection());
    mainwindow::runStartStep(messages_, "clock style", [this, &ui] {
        const bool ledShown = !ui.VrLedClock1->isHidden();
        // The clock style is toggled through its button only when the stored choice differs from
        // what is shown.
        if (g_.cfg_clock != ledShown)
            clockArea_->bt_change_clockClick();
    });
    mainwindow::runStartStep(messages_, "config_serial", [this] { config_serial(); });
    mainwindow::runStartStep(messages_, "KBHook", [this] {
        if (keys_)
            keys_->installKeyHook();
    });
    form.setWindowTitle(TMainForm::kCaption);
    if (g_.rec_log) {
        if (windows_.fm_log)
            ui.bt_log->setEnabled(true);
        // The start and header lines are written only when logging is on.
        grava_log(playout::playlog::startLine(clock_.now()));
        grava_log(playout::playlog::headerLine());
    }
    mainwindow::runStartStep(messages_, "LoadDadosPages", [this] {
        if (pages_)
            pages_->LoadDadosPages();
    });
    mainwindow::runStartStep(messages_, "temporaries", [this] {
        // The sweep reads the settings file itself, so it sees whatever was on disk at this
        // moment.
        mainwindow::sweepAtStart(g_, platform::IniFile::readOnce(settings::settingsPath(g_)));
    });
    form.raise();
    form.activateWindow();
}

void Program::bt_configClick()
{
    if (!windows_.FM_config)
        return;
    // After the dialog closes, the settings it can change are applied again: the key letters, the
    // date and the serial port.
    windows_.FM_config->exec();
    config_letras();
    config_data();
    config_serial();
}

void Program::config_letras()
{
    // Each cart's key label is computed from cfg_letras and the cart's number.
    for (int n = 1; pageView_ && n <= pages::PageTable::kCarts; ++n)
        pageView_->ncart(n)->setText(playout::cartKeyLabel(g_.cfg_letras, n));
}

void Program::config_data()
{
    clockArea_->config_data();
}

void Program::config_serial()
{
    if (serial_)
        serial_->config_serial(g_.cfg_serial, g_.porta_serial);
}

void Program::grava_log(const QString &s)
{
    // The log folder is read from g_ on each call, so a change of folder applies to the next line.
    log_.grava_log(g_.pasta_logs, s);
}

void Program::LoadSettings()
{
    // One reading of the file answers every key.
    const platform::IniFile ini = platform::IniFile::readOnce(settings::settingsPath(g_));
    // A file that is there but cannot be read is reported with its cause. The loading below then
    // proceeds with the default settings.
    if (!ini.unreadable().isEmpty())
        messages_.error(QStringLiteral("The settings file %1 cannot be read: %2.\nThe program starts with "
                                       "the default settings and leaves that file as it is.")
                            .arg(ini.path(), unreadableCause(ini.path())));
    // The values are applied to the window and its areas first, and any errors from the file are
    // reported after that, in one box with one per line.
    const QStringList errors = settings::loadSettingsFile(ini, g_, m_);
    form_->applySettings();
    applyAreaSettings();
    if (!errors.isEmpty())
        messages_.error(errors.join(QLatin1Char('\n')));
}

platform::WriteResult Program::SaveSettings()
{
    // The window and its areas copy their values back into g_ and m_ before the file is written.
    form_->gatherSettings();
    gatherAreaSettings();
    platform::IniFile ini(settings::settingsPath(g_));
    // The result is returned to the caller. FormDestroy decides from it how a failure is reported.
    return settings::saveSettingsFile(ini, g_, m_);
}

void Program::applyAreaSettings()
{
    MainFormLayout &ui = form_->ui();
    browser_->setFontSize(m_.flb_font_size);
    // Favourite tabs: ten in the design, more when the file says so.
    QFont tf = favouriteTabs_->font();
    tf.setPointSize(m_.favorites_fontsize);
    favouriteTabs_->setFont(tf);
    // The favourites are loaded before the index is set, so that the index points at a loaded tab.
    favourites_->load(m_.qtde, m_.favorites);
    favouriteTabs_->setCurrentIndex(m_.active_page);

    clockArea_->applyClockFormat();

    // Boxes set from the file run their handlers as a click would (toggled carries them).
    ui.CHK_MIX->setChecked(g_.cfg_mix);
    // With the mix on, channel 2's next-track label is hidden.
    if (channels_)
        channels_->strip(2).lbl_next->setVisible(!g_.cfg_mix);
    ui.chk_fade->setChecked(g_.cfg_fade);
    ui.ck_stop_and_play->setChecked(g_.cfg_stop_and_play);
}

void Program::gatherAreaSettings()
{
    // Only the tabs' font size and active tab are gathered here; the favourites themselves are
    // not.
    m_.favorites_fontsize = favouriteTabs_->font().pointSize();
    m_.active_page = favouriteTabs_->currentIndex();
}

void Program::wireWindows()
{
    const TMainForm::Windows &j = windows_;
    // The tag window is wired first, with no dependence on the channels.
    connectTagWindow();
    if (channels_) {
        playout::ChannelEngine &e = channels_->engine();
        // Every video hook reads windows_.form_video when it is called. Without a video window,
        // playVideo returns false and the other hooks do nothing.
        e.hooks.playVideo = [this](int k, const QString &) {
            const QPointer<windows::Tform_video> video = windows_.form_video;
            if (!video)
                return false;
            video->playOn(channels_->engine().dev(k));
            return true;
        };
        e.hooks.closeVideo = [this] {
            if (const QPointer<windows::Tform_video> video = windows_.form_video)
                video->closeWindow();
        };
        e.hooks.videoLevel = [this](float level, int ms) {
            if (const QPointer<windows::Tform_video> video = windows_.form_video)
                video->setChannelLevel(level, ms);
        };
        if (const QPointer<windows::Tform_video> video = j.form_video) {
            // The video window's failure and close callbacks reach the engine only while channels_
            // still exists.
            video->onOpenFailed = [this](int code, const QString &reason) {
                if (channels_)
                    channels_->engine().videoFailed(code, reason);
            };
            video->onClosed = [this] {
                if (channels_)
                    channels_->engine().videoClosed();
            };
        }
        // The cue window is captured when the wiring is done. The jingles' pre-listen instead
        // reads windows_ each time it is called.
        channels_->setPrelisten([cue = j.fm_cue](const QString &path) {
            if (cue)
                cue->cue(path);
        });
    }
}

void Program::cria_grids()
{
    MainFormLayout &ui = form_->ui();
    std::array<QWidget *, 24> cells{};
    // The ui arrays start at 1, the local arrays at 0: Panel[1] becomes cells[0].
    for (int n = 1; n <= 24; ++n)
        cells[n - 1] = ui.Panel[n];
    std::array<QAbstractButton *, 6> pageButtons{};
    for (int p = 1; p <= 6; ++p)
        pageButtons[p - 1] = ui.bt_page[p];
    pageView_ = std::make_unique<pages::PageView>(cells, pageButtons, ui.lbl_total);
    // pages_ takes the view, the file chooser and the clock. The other parts created in FormCreate
    // are built on top of it.
    pages_ = std::make_unique<pages::PageController>(g_, g_, *pageView_, messages_, files_, clock_);
    pages_->setMessageTexts([this](const QString &label) { return form_->msgText(label); });
    QObject *context = form_.get();
    // Each page button passes its own number, 1 to 6, to the shared handler.
    for (int p = 1; p <= 6; ++p)
        QObject::connect(ui.bt_page[p], &QAbstractButton::clicked, context,
                         [this, p] { pages_->bt_page1Click(p); });
    QObject::connect(ui.bt_new, &QToolButton::clicked, context, [this] { pages_->bt_newClick(); });
    QObject::connect(ui.bt_open, &QToolButton::clicked, context, [this] { pages_->bt_openClick(); });
    QObject::connect(ui.bt_save, &QToolButton::clicked, context, [this] { pages_->bt_saveClick(); });
    QObject::connect(ui.bt_saveas, &QToolButton::clicked, context, [this] { pages_->bt_saveasClick(); });
    for (QWidget *w : std::initializer_list<QWidget *>{ui.bt_new, ui.bt_open, ui.bt_save, ui.bt_saveas})
        w->setEnabled(true);
    for (int p = 1; p <= 6; ++p)
        ui.bt_page[p]->setEnabled(true);
}

void Program::createChannels()
{
    MainFormLayout &ui = form_->ui();
    QObject *context = form_.get();
    sound_ = std::make_unique<audio::System>();
    mainwindow::MainChannels::Widgets w;
    w.display1 = ui.Panel_display_esquerdo;
    w.display2 = ui.Panel_display_direito;
    w.controls = ui.GridPanel2_controls;
    w.faders = ui.VYN_GPG_volumes;
    w.CHK_MIX = ui.CHK_MIX;
    w.chk_fade = ui.chk_fade;
    w.ck_stop_and_play = ui.ck_stop_and_play;
    w.chk_auto = ui.chk_auto;
    w.bt_mic = ui.bt_mic;
    w.bt_eject = ui.bt_eject;
    w.bt_color = ui.bt_color;
    w.bt_corpadrao = ui.bt_corpadrao;
    w.bt_cue = ui.bt_cue;
    w.fileList = ui.vst_filelistbox;
    // The channels need the pages and the view from cria_grids, and sound_ from the line above.
    channels_ = std::make_unique<mainwindow::MainChannels>(g_, g_, *sound_, *pages_, *pageView_, w, log_,
                                                           clock_, messages_, m_.vol_final);

    channels_->engine().hooks.isVbr = [](const QString &path) {
        // Each call makes a new reader, so workers never share one.
        metadata::TMPEGaudio reader; // asked on a sound worker: a reader of its own
        return metadata::eh_vbr(reader, path);
    };
    channels_->engine().hooks.bothBusyText = [this](int cart) {
        // Channel 2's cart may be only cued: the message must not say it plays.
        const playout::ChannelEngine &e = channels_->engine();
        // Neither playing nor paused means that channel 2 only holds a cued cart. A label with no
        // text falls back to the built-in words.
        if (!e.isPlaying(2) && !e.isPaused(2)) {
            const auto caption = [this](const char *label, const char *builtIn) {
                const QString t = form_->msgText(QLatin1String(label));
                return t.isEmpty() ? QString::fromUtf8(builtIn) : t;
            };
            return caption("msg101", "O cartucho nº  ") + QString::number(cart) +
                   caption("msg103", " está carregado como próximo. Aguarde-o tocar ou descarregue-o.");
        }
        // With no message window, an empty string tells the caller to use its built-in text.
        if (!windows_.fm_msg)
            return QString(); // the built-in text
        return form_->msgText(QStringLiteral("msg101")) + QString::number(cart) +
               form_->msgText(QStringLiteral("msg102"));
    };

    // The spoken time: the Clock button, clicked time carts and the sequence.
    timeAnnouncement_ = std::make_unique<playout::TimeAnnouncement>(channels_->engine());
    // The announcer is started on real timers here.
    timeAnnouncement_->setRealTimers(true);
    // Time carts, and the sequence through the engine hook, trigger the same action as the Clock
    // button.
    channels_->engine().hooks.timeAnnouncement = [this] { timeAnnouncement_->bt_clockClick(); };
    QObject::connect(ui.bt_clock, &QToolButton::clicked, timeAnnouncement_.get(),
                     &playout::TimeAnnouncement::bt_clockClick);
    ui.bt_clock->setEnabled(true);

    // Copy: the entries selected in the browser go onto the visible page from the selected slot.
    copyToCarts_ = std::make_unique<mainwindow::CopyToCarts>(g_, g_, *pages_, *pageView_, messages_);
    const auto copy = [this] {
        // Nothing is copied until the browser panel and its list exist.
        if (!browserPanel_ || !browserPanel_->vst_filelistbox)
            return;
        copyToCarts_->bt_copyClick(
            std::make_unique<browser::FileListSelection>(*browserPanel_->vst_filelistbox));
    };
    // When the job finishes, Copy stays enabled only if entries are left.
    QObject::connect(&copyToCarts_->job(), &mainwindow::CopyJob::finished, context,
                     [this](bool entriesLeft) { form_->ui().bt_copy->setEnabled(entriesLeft); });
    QObject::connect(ui.bt_copy, &QToolButton::clicked, context, copy);
    QObject::connect(browser_.get(), &browser::FileBrowser::copyRequested, context, copy);

    // Pre-listen: the mode also hands file list clicks to the cue window.
    QObject::connect(channels_.get(), &mainwindow::MainChannels::prelistenModeChanged, browser_.get(),
                     &browser::FileBrowser::setCueMode);
    // With pre-listen on, a cue request from the browser goes to the channels' picks.
    QObject::connect(browser_.get(), &browser::FileBrowser::cueRequested, context,
                     [this] { channels_->picks().filelistCue(); });
}

// "Mp3 Tag" in the file list's menu opens the tag window over the right half of the window.
void Program::connectTagWindow()
{
    // The old handlers are dropped first, and connections whose context was the old object go with
    // it, so wiring again does not stack handlers.
    tagActions_.reset();
    const QPointer<windows::Tform_tag> tagWindow = windows_.form_tag;
    // Without a tag window or a browser panel, no tag handlers are made.
    if (!tagWindow || !browserPanel_)
        return;
    mainwindow::TagActions::Services s;
    s.atualiza_lista = [this] { browser_->atualiza_lista(); };
    tagActions_ = std::make_unique<mainwindow::TagActions>(*tagWindow, messages_, s);
    QAction *mp3Tag = browserPanel_->PopupMenu_listbox->findChild<QAction *>(QStringLiteral("Mp3Tag1"));
    QObject::connect(
        browserPanel_->PopupMenu_listbox, &QMenu::aboutToShow, tagActions_.get(), [this, mp3Tag] {
            // The action is enabled or disabled again each time the menu opens, based on the
            // focused entry.
            mp3Tag->setEnabled(mainwindow::opensTagWindow(browserPanel_->vst_filelistbox->focusedEntry()));
        });
    QObject::connect(browserPanel_.get(), &browser::FileBrowserPanel::mp3TagRequested, tagActions_.get(),
                     [this] {
                         MainFormLayout &ui = form_->ui();
                         // The window is placed from the right panel's origin in window
                         // coordinates. At an origin of (400, 30), with a central panel 300 wide
                         // and a date label 20 high, it goes to (700, 50).
                         const QPoint right = ui.C_Panel_Direito->mapTo(form_.get(), QPoint(0, 0));
                         tagActions_->Mp3Tag1_listboxClick(
                             browserPanel_->vst_filelistbox->focusedEntry(),
                             QPoint(right.x() + ui.Panel_central->width(), right.y() + ui.lb_data->height()));
                     });
}

void Program::createJingles()
{
    MainFormLayout &ui = form_->ui();
    mainwindow::MainJingles::Widgets w;
    w.pager = ui.C_AdvOfficePager1;
    w.tab_Jingle = ui.tab_Jingle;
    w.Memo1 = ui.Memo1;
    w.JvPanel4 = ui.JvPanel4;
    mainwindow::MainJingles::Services s;
    s.page.saveDadosPage = [this](const QString &pagina, const QString &pasta) {
        // The jingles save pages through the page controller, which must already exist.
        return pages_->SaveDadosPage(pagina, pasta);
    };
    s.page.msgText = [this](const QString &label) { return form_->msgText(label); };
    s.page.cartPageOfFile = [this](const QString &path) { return pages_->pageOfFile(path); };
    s.prelisten = [this](const QString &path) {
        if (const QPointer<windows::Tfm_cue> cue = windows_.fm_cue)
            cue->cue(path);
    };
    s.fader2Released = [this](int) {
        // When fader 2 is released, the track volume is updated with channel 2's current volume.
        channels_->transport().trackVolumeMouseUp(2, channels_->engine().state(2).volume);
    };
    jingles_ = std::make_unique<mainwindow::MainJingles>(g_, g_, channels_->engine(), channels_->picks(), w,
                                                         log_, clock_, messages_, files_, m_.jinglesize,
                                                         m_.dir_jingles, s);
    channels_->setJingleMarker([this](bool on) { jingles_->player().marca_jingles(on); });
    pages_->setJingleLoader([this](const QString &path) { jingles_->page().Carrega_Jingles(path); });
    // When the jingles do not exist, the file in use is reported as an empty string.
    pages_->setJingleFileQuery([this] { return jingles_ ? jingles_->page().fileInUse() : QString(); });

    mainwindow::CartDrops::Services d;
    d.msgText = [this](const QString &label) { return form_->msgText(label); };
    d.deselectListEntry = [this](const QString &path) {
        if (browserPanel_ && browserPanel_->vst_filelistbox)
            browserPanel_->vst_filelistbox->deselect(path);
    };
    d.restoreListSelection = [this] {
        if (browserPanel_ && browserPanel_->vst_filelistbox)
            browserPanel_->vst_filelistbox->restoreSelectionBeforeDrag();
    };
    dragDrop_ =
        std::make_unique<mainwindow::CartDragDrop>(g_, g_, *pages_, *pageView_, channels_->engine(),
                                                   channels_->transport(), jingles_.get(), messages_, d);
    // While a copy is walking its entries, drag and drop reports itself as busy.
    dragDrop_->setBusyQuery([this] { return copyToCarts_ && copyToCarts_->walking(); });
    // Both clock widgets are watched as drop sources or targets, whichever of the two is shown.
    dragDrop_->watchClock(ui.VrLedClock1);
    dragDrop_->watchClock(ui.lbl_clock);
}

// Without the default output the program cannot play: it ends once the start-up is over.
void Program::InicializaDevices()
{
    // A failure only clears libera_inicio. The program then ends once FormShow sees the flag.
    if (sound_ && !playout::InicializaDevices(*sound_, messages_))
        g_.libera_inicio = false;
}

void Program::FormDestroy(End end)
{
    // created_ is cleared at once, so that shutdown() followed by the destructor runs this body
    // only once.
    if (!created_)
        return;
    created_ = false;
    // Nothing may tick into state that is being taken down, nor while a message box is open.
    for (QTimer *t : form_->findChildren<QTimer *>())
        t->stop();
    // The sound stops before the settings are saved.
    stopAudio();
    const platform::WriteResult saved = SaveSettings();
    if (keys_)
        keys_->removeKeyHook();
    if (serial_)
        serial_->closeSerial();
    if (dragDrop_)
        dragDrop_->aceita_dropfiles(false);
    // A save failure at a signal goes to stderr and, when logging is on, to the play log, because
    // no box can be shown.
    if (!saved && end == End::Signal) {
        std::fprintf(stderr, "zorvant2: %s\n", qPrintable(saved.error));
        std::fflush(stderr);
        if (g_.rec_log)
            grava_log(pages::TimeToStr(clock_.now()) + QStringLiteral(" - settings not saved: ") +
                      saved.error);
    }
    // The END line is written whether or not the save succeeded.
    if (g_.rec_log)
        grava_log(playout::playlog::endLine(clock_.now()));
    log_.flush(); // on disk before anything may end the process
    // The devices are released only after the log is flushed.
    releaseDevices();
    // Last, so the END line and the devices do not wait for the operator's answer.
    if (!saved && end == End::Exit)
        messages_.error(QStringLiteral("The settings were not saved.\n") + saved.error);
}

void Program::stopAudio()
{
    if (jingles_)
        jingles_->player().stopAudio();
    if (timeAnnouncement_)
        timeAnnouncement_->stop();
    if (channels_)
        channels_->stopAudio();
}

void Program::releaseDevices()
{
    // The video's sound is a stream of the engine.
    if (const QPointer<windows::Tform_video> video = windows_.form_video)
        video->closeWindow();
    if (sound_)
        for (int d = 0; sound_->deviceInfo(d); ++d)
            if (sound_->isInitialized(d))
                sound_->free(d);
}

void Program::freeParts()
{
    // The order runs from the parts that hold references to the objects they depend on: the config
    // host holds the channels, and drag and drop holds the jingles and channels. sound_ goes last
    // because the channels were built on it.
    configHost_.reset();
    dragDrop_.reset();
    copyToCarts_.reset();
    jingles_.reset();
    timeAnnouncement_.reset();
    channels_.reset();
    sound_.reset();
}

} // namespace app
