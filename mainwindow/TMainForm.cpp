/*
 * Hosts the main window's widgets built by ui_ and keeps its size rules. The left column's width
 * is held as a share of the window's width, and resizes and splitter drags rescale the title, cart
 * and jingle fonts against the design geometry captured once. applySettings reads m_ into the
 * window and gatherSettings writes it back. The first show that is not spontaneous emits
 * firstShown. Each activation reloads the language file into this window and into the config and
 * message windows, or closes the window while start-up is not released. Closing asks for
 * confirmation, then runs the optional close check, and emits closed.
 */
#include "TMainForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "components/TVYN_GridPanelGradiente.h"
#include "components/TjanLanguage.h"
#include "mainwindow/MainFormScaling.h"
#include "pages/JinglePage.h"
#include "platform/MessageService.h"
#include "platform/SafeOpen.h"
#include "windows/Tfm_cue.h"

namespace
{
constexpr int kDesignLeftWidth = 736; // B_Panel_Esquerdo in the window's design
}

TMainForm::TMainForm(Pgglobal &g, platform::MessageService &messages, settings::MainSettings &m,
                     QWidget *parent)
    : QWidget(parent), g_(g), messages_(messages), m_(m)
{
    setWindowTitle(QStringLiteral("Zorvant2 "));
    setObjectName(QStringLiteral("MainForm")); // language files address the window by this name
    ui_.build(this);
    // Before the first show this records the width in leftWidth_ and sizes the splitter against
    // the present width; showEvent applies it again.
    setLeftWidth(kDesignLeftWidth);
    connect(ui_.bt_exit, &QToolButton::clicked, this, &TMainForm::bt_exitClick);
    connect(ui_.bt_log, &QToolButton::clicked, this, &TMainForm::bt_logClick);
    ui_.bt_sobre->installEventFilter(this);
    connect(ui_.BC_VSplitter, &QSplitter::splitterMoved, this, &TMainForm::BC_VSplitterMoved);
    connect(ui_.BC_HSplitter, &QSplitter::splitterMoved, this, &TMainForm::BC_HSplitterMoved);
}

TMainForm::~TMainForm() = default;

// The design geometry, before any scaling; the window never grows past its screen.
void TMainForm::captureDesignGeometry()
{
    // altura and largura are what FormResize compares against. largurap1 is the left column's
    // share of the width: for example, 736 of 1280 pixels is 0.575.
    altura = height();
    largura = width();
    largurap1 = static_cast<double>(leftWidth()) / width();
    largorig = leftWidth();
    altorig = leftHeight();

    // The maximum height leaves out the desktop's panels; for example, a 1080-pixel screen with a
    // 40-pixel panel allows 1040.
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
        // onScreenPosition is given every screen's geometry and the primary screen's work area;
        // only the top left can change, and the saved size is kept.
        r.moveTopLeft(mainscale::onScreenPosition(r, screens, primary->availableGeometry()));
    }
    setGeometry(r);
    // A hidden window gets no resize event until shown; the rules see the new size now.
    FormResize();
    setLeftWidth(m_.width_P1L);

    if (auto *list = qobject_cast<QTableView *>(ui_.vst_filelistbox)) {
        // The saved widths go through fileListColumnWidths with the list's present width before
        // the four sections are sized.
        const auto w = settings::fileListColumnWidths(m_.flb_widths, list->width());
        for (int c = 0; c < 4; ++c)
            list->horizontalHeader()->resizeSection(c, w[static_cast<size_t>(c)]);
    }
    // Maximised last, so normalGeometry keeps the size and place set above.
    if (m_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::gatherSettings()
{
    // A maximised window saves its normal geometry, so the next start gets the size it had before
    // it was maximised.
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
}

QString TMainForm::msgText(const QString &label) const
{
    // Returns an empty string when no message window is set or it has no label of that object
    // name.
    if (windows_.fm_msg)
        if (auto *l = windows_.fm_msg->findChild<QLabel *>(label))
            return l->text();
    return {};
}

void TMainForm::setWindows(const Windows &j)
{
    windows_ = j;
    // A button whose window is not there yet would do nothing.
    ui_.bt_config->setEnabled(windows_.FM_config != nullptr);
    ui_.bt_log->setEnabled(windows_.fm_log != nullptr);
    ui_.bt_cue->setEnabled(windows_.fm_cue != nullptr);
}

// ---- showing, activation, closing ----

void TMainForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!shown_) {
        // The width recorded before the first show is applied now that the splitter can lay it
        // out.
        setLeftWidth(leftWidth_);
        // The jingle area has its real height once the splitter has laid it out.
        QTimer::singleShot(0, this, [this] { altura_C_Panel_Rodape = ui_.C_Panel_Rodape->height(); });
    }
    // Once: restoring a minimised window shows it again without starting anything.
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        emit firstShown();
    }
}

bool TMainForm::event(QEvent *e)
{
    // Every activation, the first included, goes through FormActivate before the base handling.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TMainForm::FormActivate()
{
    if (!g_.libera_inicio) {
        // While start-up is not released the window closes itself, queued so that the activation
        // finishes first; FormCloseQuery then lets it close without asking.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    applyLanguage();
}

void TMainForm::applyLanguage()
{
    LoadLanguage(this, g_.cfg_language);
    if (windows_.FM_config)
        LoadLanguage(windows_.FM_config, g_.cfg_language);
    if (windows_.fm_msg)
        LoadLanguage(windows_.fm_msg, g_.cfg_language);
}

void TMainForm::habilita_log(bool on)
{
    // The log button stays disabled without a log window, whatever on asks.
    ui_.bt_log->setEnabled(on && windows_.fm_log);
}

bool TMainForm::FormCloseQuery()
{
    if (!g_.libera_inicio)
        return true;
    // The question is msg12 from the message window. Anything but Yes keeps the window open, and
    // closeCheck_, when set, runs only after a Yes.
    if (messages_.show(msgText(QStringLiteral("msg12")), QStringLiteral("Confirm"),
                       platform::MsgIcon::Question, platform::MsgButtons::YesNo) != platform::MsgResult::Yes)
        return false;
    return !closeCheck_ || closeCheck_();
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

void TMainForm::Info1Click()
{
    if (windows_.fm_sobre)
        windows_.fm_sobre->exec();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui_.bt_sobre && e->type() == QEvent::MouseButtonRelease) {
        // The release is swallowed once the dialog has returned, so the button gets no click of
        // its own.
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
    // scaleRatio is given the screen's height and the height the panels leave; with no ratio the
    // window stays as designed.
    const auto ratio = mainscale::scaleRatio(H, H - altura_taskbar());
    if (!ratio)
        return;
    const int left = leftWidth();
    // The left width is read before the widgets are scaled and set again scaled: 736 at a ratio of
    // 0.9 gives 662.4, rounded to 662.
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
    // The right half gets the width left after the left column and the handle, never below 0; for
    // example, 1280 - 736 - 5 = 539 with a 5-pixel handle.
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
    for (QWidget *w : scaled_.titles)
        setSize(w, title);
    for (QWidget *w : std::as_const(scaled_.carts))
        setSize(w, mainscale::cartFont(title));
    for (QWidget *w : std::as_const(scaled_.jingles))
        setSize(w, mainscale::jingleFont(title));
}

void TMainForm::FormResize()
{
    // Only a change against the size seen last acts; a second call at the same size does nothing.
    if (height() == altura && width() == largura)
        return;
    // The left column keeps its share of the width: a share of 0.575 on a 1600-pixel window gives
    // 920.
    setLeftWidth(static_cast<int>(std::nearbyint(width() * largurap1)));
    applyFonts(mainscale::titleFont(leftWidth(), leftHeight(), largorig, altorig, fonteorig));
    altura = height();
    largura = width();
    largurap1 = static_cast<double>(leftWidth()) / width();
    altura_C_Panel_Rodape = ui_.C_Panel_Rodape->height();

    emit resized();
    const auto atLeast = [](QWidget *w, int points) {
        if (w && w->font().pointSize() < points) {
            QFont f = w->font();
            f.setPointSize(points);
            w->setFont(f);
        }
    };
    // A jingle size set in m_ (non-zero) overrides the scaled jingle font, limited by
    // clampJingleFont.
    if (m_.jinglesize != 0)
        for (QWidget *b : std::as_const(scaled_.jingles)) {
            if (!b)
                continue;
            QFont f = b->font();
            f.setPointSize(pages::clampJingleFont(m_.jinglesize));
            b->setFont(f);
            b->update();
        }
    const auto follow = [](QWidget *w, const QWidget *model) {
        if (w && model)
            w->setFont(model->font());
    };
    // The elapsed and remaining labels at index 1 are kept at 15 points or more, and those at
    // index 0 copy their fonts.
    atLeast(scaled_.elapsed[1], 15);
    atLeast(scaled_.remain[1], 15);
    follow(scaled_.elapsed[0], scaled_.elapsed[1]);
    follow(scaled_.remain[0], scaled_.remain[1]);
    for (QWidget *w : std::as_const(scaled_.meters))
        if (w && w->minimumWidth() < 51)
            w->setMinimumWidth(51);
}

void TMainForm::BC_VSplitterMoved()
{
    // A drag that leaves the left column at its design width and height keeps the fonts as they
    // are.
    if (leftWidth() != largorig || leftHeight() != altorig)
        applyFonts(mainscale::titleFont(leftWidth(), leftHeight(), largorig, altorig, fonteorig));
}

void TMainForm::BC_HSplitterMoved()
{
    // h is compared with the height seen last. Carts and jingles step from their present sizes,
    // and h becomes the reference for the next drag.
    const int h = ui_.C_Panel_Rodape->height();
    const int r = altura_C_Panel_Rodape;
    if (h == r)
        return;
    const auto step = [](QWidget *w, int points) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    };
    for (QWidget *b : std::as_const(scaled_.carts))
        if (b)
            step(b, mainscale::cartFontAfterSplitter(h, r, b->font().pointSize()));
    for (QWidget *b : std::as_const(scaled_.jingles))
        if (b)
            step(b, mainscale::jingleFontAfterSplitter(h, r, b->font().pointSize()));
    altura_C_Panel_Rodape = h;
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
