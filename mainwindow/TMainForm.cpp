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
#include "mainwindow/StartStep.h"
#include "mainwindow/StartSweep.h"
#include "mainwindow/TagActions.h"
#include "metadata/MPEGaudio.h"
#include "pages/UnsavedWork.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "playout/KeyControl.h"
#include "playout/PlayLog.h"
#include "playout/SerialLamp.h"
#include "playout/TimeAnnouncement.h"
#include "windows/Tfm_cue.h"

namespace
{
constexpr int kDesignLeftWidth = 736; // B_Panel_Esquerdo in the window's design
}

TMainForm::TMainForm(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock,
                     settings::MainSettings &m, QWidget *parent)
    : QWidget(parent), g_(g), messages_(messages), clock_(clock), m_(m)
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
}

TMainForm::~TMainForm() = default;

// The design geometry, before any scaling; the window never grows past its screen.
void TMainForm::captureDesignGeometry()
{
    altura = height();
    largura = width();
    largurap1 = static_cast<double>(leftWidth()) / width();
    largorig = leftWidth();
    altorig = leftHeight();

    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        setMaximumSize(s->geometry().width(), s->geometry().height() - altura_taskbar());
}

void TMainForm::applySettings()
{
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
        parts_.browser->setFontSize(m_.flb_font_size);
    }
    if (m_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    // Favourite tabs: ten in the design, more when the file says so.
    QFont tf = parts_.favouriteTabs->font();
    tf.setPointSize(m_.favorites_fontsize);
    parts_.favouriteTabs->setFont(tf);
    parts_.favourites->load(m_.qtde, m_.favorites);
    parts_.favouriteTabs->setCurrentIndex(m_.active_page);

    parts_.clockArea->applyClockFormat();

    // Boxes set from the file run their handlers as a click would (toggled carries them).
    ui_.CHK_MIX->setChecked(g_.cfg_mix);
    if (parts_.channels)
        parts_.channels->strip(2).lbl_next->setVisible(!g_.cfg_mix);
    ui_.chk_fade->setChecked(g_.cfg_fade);
    ui_.ck_stop_and_play->setChecked(g_.cfg_stop_and_play);
}

void TMainForm::gatherSettings()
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
    m_.favorites_fontsize = parts_.favouriteTabs->font().pointSize();
    m_.active_page = parts_.favouriteTabs->currentIndex();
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
    if (parts_.log)
        parts_.log->grava_log(g_.pasta_logs, s);
}

// The engine's hooks, the pre-listen and the tag window are wired by the program block.
void TMainForm::setWindows(const Windows &j)
{
    windows_ = j;
    // A button whose window is not there yet would do nothing.
    ui_.bt_config->setEnabled(windows_.FM_config != nullptr);
    ui_.bt_log->setEnabled(windows_.fm_log != nullptr);
    ui_.bt_cue->setEnabled(windows_.fm_cue != nullptr);
    emit windowsChanged();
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
    if (parts_.browser)
        parts_.browser->dir_old = g_.pasta_atual;
    mainwindow::runStartStep(messages_, "changedir", [this] { changedir(g_.pasta_atual); });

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
    mainwindow::runStartStep(messages_, "config_letras", [this] { config_letras(); });
    mainwindow::runStartStep(messages_, "config_data", [this] { config_data(); });
    const auto *list = qobject_cast<QAbstractItemView *>(ui_.vst_filelistbox);
    ui_.bt_copy->setEnabled(list && list->selectionModel() && list->selectionModel()->hasSelection());
    mainwindow::runStartStep(messages_, "clock style", [this] {
        const bool ledShown = !ui_.VrLedClock1->isHidden();
        if (g_.cfg_clock != ledShown)
            bt_change_clockClick();
    });
    mainwindow::runStartStep(messages_, "config_serial", [this] { config_serial(); });
    mainwindow::runStartStep(messages_, "KBHook", [this] { installKeyHook(); });
    setWindowTitle(kCaption);
    if (g_.rec_log) {
        if (windows_.fm_log)
            ui_.bt_log->setEnabled(true);
        grava_log(playout::playlog::startLine(clock_.now()));
        grava_log(playout::playlog::headerLine());
    }
    mainwindow::runStartStep(messages_, "LoadDadosPages", [this] { LoadDadosPages(); });
    mainwindow::runStartStep(messages_, "temporaries", [this] {
        mainwindow::sweepAtStart(g_, platform::IniFile::readOnce(settings::settingsPath(g_)));
    });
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
    return !parts_.pages || pages::askToSaveAllWork(
                                *parts_.pages, parts_.jingles ? &parts_.jingles->page() : nullptr, messages_);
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
    if (parts_.channels) {
        setSize(parts_.channels->strip(1).lblfile, title);
        setSize(parts_.channels->strip(2).lblfile, title);
    }
    for (int n = 1; parts_.pageView && n <= 24; ++n)
        setSize(parts_.pageView->bt_cart(n), mainscale::cartFont(title));
    for (int n = 1; parts_.jingles && n <= 18; ++n)
        setSize(parts_.jingles->bt_jingle(n), mainscale::jingleFont(title));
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

    if (parts_.clockArea) {
        if (!ui_.VrLedClock1->isHidden())
            parts_.clockArea->placeAmPm();
        else
            parts_.clockArea->placeAmPm2();
    }
    const auto atLeast = [](QWidget *w, int points) {
        if (w && w->font().pointSize() < points) {
            QFont f = w->font();
            f.setPointSize(points);
            w->setFont(f);
        }
    };
    if (parts_.browser && parts_.browser->fontSize() < 10)
        parts_.browser->setFontSize(10);
    if (m_.jinglesize != 0)
        for (int n = 1; parts_.jingles && n <= 18; ++n) {
            QWidget *b = parts_.jingles->bt_jingle(n);
            QFont f = b->font();
            f.setPointSize(pages::clampJingleFont(m_.jinglesize));
            b->setFont(f);
            b->update();
        }
    if (!parts_.channels)
        return;
    mainwindow::ChannelStripWidgets &one = parts_.channels->strip(1);
    mainwindow::ChannelStripWidgets &two = parts_.channels->strip(2);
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
    for (int n = 1; parts_.pageView && n <= 24; ++n) {
        QWidget *b = parts_.pageView->bt_cart(n);
        step(b, mainscale::cartFontAfterSplitter(h, r, b->font().pointSize()));
    }
    for (int n = 1; parts_.jingles && n <= 18; ++n) {
        QWidget *b = parts_.jingles->bt_jingle(n);
        step(b, mainscale::jingleFontAfterSplitter(h, r, b->font().pointSize()));
    }
    altura_C_Panel_Rodape = h;
}

void TMainForm::aceita_dropfiles(bool on)
{
    if (parts_.dragDrop)
        parts_.dragDrop->aceita_dropfiles(on);
}
void TMainForm::LoadDadosPages()
{
    if (parts_.pages)
        parts_.pages->LoadDadosPages();
}
void TMainForm::changedir(const QString &folder)
{
    if (parts_.browser)
        parts_.browser->changedir(folder);
}
void TMainForm::bt_change_clockClick()
{
    if (parts_.clockArea)
        parts_.clockArea->bt_change_clockClick();
}
void TMainForm::config_letras()
{
    if (!parts_.pageView)
        return;
    for (int n = 1; n <= pages::PageTable::kCarts; ++n)
        parts_.pageView->ncart(n)->setText(playout::cartKeyLabel(g_.cfg_letras, n));
}
void TMainForm::config_data()
{
    if (parts_.clockArea)
        parts_.clockArea->config_data();
}
void TMainForm::config_serial()
{
    if (parts_.serial)
        parts_.serial->config_serial(g_.cfg_serial, g_.porta_serial);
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
    if (parts_.keys)
        parts_.keys->installKeyHook();
}
void TMainForm::removeKeyHook()
{
    if (parts_.keys)
        parts_.keys->removeKeyHook();
}
void TMainForm::closeSerial()
{
    if (parts_.serial)
        parts_.serial->closeSerial();
}
void TMainForm::stopAudio()
{
    if (parts_.jingles)
        parts_.jingles->player().stopAudio();
    if (parts_.timeAnnouncement)
        parts_.timeAnnouncement->stop();
    if (parts_.channels)
        parts_.channels->stopAudio();
}
