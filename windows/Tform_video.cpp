/*
 * Runs the video control window that works with the output screen TTela and a video::Player.
 * playOn stores the device and shows the window. FormShow resets the picture controls, fills the
 * monitor list, asks placement_ for the output screen's view and opens the file named in the
 * shared state. The player's signals then update the time labels and the seek bar; the end of a
 * file or a failed open closes the window, and closing stops the player, calls onClosed and hides
 * the output screen. view_ describes the output screen, placement_ edits it, applyView applies it
 * to both windows, and keepWhole holds this window at the bottom of monitor 1 and trims the output
 * screen above it.
 */
#include "windows/Tform_video.h"

#include "platform/MediaKinds.h"
#include "platform/MessageService.h"
#include "settings/Pgglobal.h"
#include "video/Player.h"
#include "video/VideoView.h"
#include "windows/TTela.h"
#include "windows/VideoRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace
{

// The seek bar: a track bar whose selection (a lime band under the groove) shows the play position.
class SeekBar : public QSlider
{
public:
    using QSlider::QSlider;
    // The end of the lime band in slider units; 0, or any value at or below minimum, draws no
    // band.
    int selEnd = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QSlider::paintEvent(e);
        // Also prevents a division by zero when the range is empty.
        if (maximum() <= minimum() || selEnd <= minimum())
            return;
        QPainter p(this);
        // Scales the selection to pixels in 64-bit. With width 420, range 0 to 420 and selEnd 210,
        // the band is 210 px wide.
        const int w =
            static_cast<int>(static_cast<qint64>(width()) * (selEnd - minimum()) / (maximum() - minimum()));
        p.fillRect(QRect(0, height() - 4, w, 3), QColor(0x00, 0xFF, 0x00));
    }
};

// Blocks signals so that changing the check from code does not fire toggled handlers such as the
// repeat handler.
void setChecked(QAbstractButton *b, bool on)
{
    const QSignalBlocker block(b);
    b->setChecked(on);
}

} // namespace

namespace windows
{

Tform_video::Tform_video(PgSettings &settings, PgState &state, TTela &tela, video::Player &player,
                         platform::MessageService &messages, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      g_(state), tela_(tela), player_(player), messages_(messages), placement_(settings, state)
{
    setObjectName(QStringLiteral("form_video"));
    setWindowTitle(QStringLiteral("Zorvant2"));
    // Closing this window never quits the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(658, 213);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    buildControls();
    g_.tela_cheia = false; // FormCreate

    connect(&player_, &video::Player::fileOpened, this, &Tform_video::FFPlayerFileOpen);
    connect(&player_, &video::Player::position, this, &Tform_video::FFPlayerPosition);
    connect(&player_, &video::Player::ended, this, &Tform_video::FFPlayerEnd);
    connect(&player_, &video::Player::openFailed, this, &Tform_video::openFailed);
    // Watches the output screen's moves and resizes so keepWhole can trim it.
    tela_.installEventFilter(this);
    // A click or double click on the output screen lets placement_ change view_; applyView then
    // shows the result.
    connect(&tela_, &TTela::FormClick, this, [this] {
        placement_.FormClick(view_, monitors());
        applyView();
    });
    connect(&tela_, &TTela::FormDblClick, this, [this] {
        placement_.FormDblClick(view_, monitors());
        applyView();
    });
}

Tform_video::~Tform_video() = default;

void Tform_video::buildControls()
{
    const auto label = [this](const char *name, const QString &text, QRect r, QWidget *parent) {
        auto *l = new QLabel(text, parent ? parent : this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        return l;
    };
    const auto lime = [](QLabel *l) {
        l->setStyleSheet(QStringLiteral("color: #00FF00; background: black;"));
        QFont f = l->font();
        f.setPixelSize(19);
        l->setFont(f);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
    };
    lbl_time = label("lbl_time", QStringLiteral("0:00:00"), {6, 6, 110, 28}, nullptr);
    lime(lbl_time);
    TrackBar1 = new SeekBar(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(122, 6, 420, 28);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    lb_duration = label("lb_duration", QStringLiteral("0:00:00"), {548, 6, 104, 28}, nullptr);
    lime(lb_duration);

    const auto tool = [this](const char *name, QStyle::StandardPixmap icon, const QString &hint, int x) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setGeometry(x, 40, 32, 32);
        return b;
    };
    bt_back1 = tool("bt_back1", QStyle::SP_MediaSkipBackward, QStringLiteral("backward"), 6);
    bt_play1 = tool("bt_play1", QStyle::SP_MediaPlay, QStringLiteral("play"), 40);
    bt_pause1 = tool("bt_pause1", QStyle::SP_MediaPause, QStringLiteral("pause"), 74);
    bt_stop1 = tool("bt_stop1", QStyle::SP_MediaStop, QString(), 108);
    bt_repeat = tool("bt_repeat", QStyle::SP_BrowserReload, QStringLiteral("repeat"), 150);
    // A QButtonGroup is exclusive by default, so only one transport button stays checked; repeat
    // is outside the group and toggles on its own.
    transport_ = new QButtonGroup(this);
    for (QToolButton *b : {bt_back1, bt_play1, bt_pause1, bt_stop1})
        transport_->addButton(b);
    lbl_monitor = label("lbl_monitor", QStringLiteral("Monitor"), {196, 46, 52, 20}, nullptr);
    cb_monitor = new QComboBox(this);
    cb_monitor->setObjectName(QStringLiteral("cb_monitor"));
    cb_monitor->setGeometry(250, 42, 52, 26);

    grpEqualizer = new QGroupBox(QStringLiteral("Video Controls   "), this);
    grpEqualizer->setObjectName(QStringLiteral("grpEqualizer"));
    grpEqualizer->setGeometry(6, 78, 300, 130);
    const auto slider = [this](const char *name, const char *caption, const char *reset, int lo, int hi,
                               int pos, int row, QPushButton *&button) {
        // The new label is the last child of the group box, so it is fetched from children() to
        // name and place it.
        new QLabel(QLatin1String(caption), grpEqualizer);
        grpEqualizer->children().constLast()->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
        static_cast<QLabel *>(grpEqualizer->children().constLast())->setGeometry(8, 22 + row * 34, 70, 22);
        auto *s = new QSlider(Qt::Horizontal, grpEqualizer);
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setValue(pos);
        s->setGeometry(80, 22 + row * 34, 150, 24);
        button = new QPushButton(QStringLiteral("Reset"), grpEqualizer);
        button->setObjectName(QLatin1String(reset));
        button->setGeometry(236, 22 + row * 34, 56, 24);
        return s;
    };
    // Rows are 34 px apart. The default values here are the same ones the reset buttons and
    // FormShow restore.
    trbBrightness = slider("trbBrightness", "Brightness", "btnBrightness", -100, 100, 0, 0, btnBrightness);
    trbSaturation = slider("trbSaturation", "Saturation", "btnSaturation", -100, 100, 10, 1, btnSaturation);
    trbHue = slider("trbHue", "Hue", "btnHue", 0, 360, 0, 2, btnHue);

    grpOther = new QGroupBox(QStringLiteral(" Options "), this);
    grpOther->setObjectName(QStringLiteral("grpOther"));
    grpOther->setGeometry(312, 40, 270, 168);
    label("lblAspectRatio", QStringLiteral("Aspect"), {8, 22, 50, 22}, grpOther);
    cboAspectRatio = new QComboBox(grpOther);
    cboAspectRatio->setObjectName(QStringLiteral("cboAspectRatio"));
    // The item order must match itemOfAspect and aspectOfItem, which convert between list
    // positions and the player's aspect value.
    cboAspectRatio->addItems({QStringLiteral("keeping original (0)"), QStringLiteral("scaling to fit (-1)"),
                              QStringLiteral("4:3"), QStringLiteral("16:9"), QStringLiteral("1.85:1"),
                              QStringLiteral("2.35:1")});
    cboAspectRatio->setGeometry(60, 20, 200, 24);
    const auto check = [this](const char *name, const QString &text, int y) {
        auto *c = new QCheckBox(text, grpOther);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(8, y, 130, 24);
        return c;
    };
    chkVerticalFlip = check("chkVerticalFlip", QStringLiteral("Vertical Flip"), 52);
    cb_fullscreen = check("cb_fullscreen", QStringLiteral("Full Screen"), 80);
    cb_originalsize = check("cb_originalsize", QStringLiteral("Original size"), 108);
    lb_size = label("lb_size", QStringLiteral("( xxx x  xxx )"), {140, 108, 120, 24}, grpOther);

    lbl_volume = label("lbl_volume", QStringLiteral("Volume"), {590, 40, 64, 18}, nullptr);
    SoundLevel = new QSlider(Qt::Vertical, this);
    SoundLevel->setObjectName(QStringLiteral("SoundLevel"));
    SoundLevel->setRange(0, 100);
    SoundLevel->setValue(100);
    SoundLevel->setGeometry(606, 60, 30, 148);

    connect(bt_play1, &QToolButton::clicked, this, &Tform_video::bt_play1Click);
    connect(bt_pause1, &QToolButton::clicked, this, &Tform_video::bt_pause1Click);
    connect(bt_stop1, &QToolButton::clicked, this, &Tform_video::bt_stop1Click);
    connect(bt_back1, &QToolButton::clicked, this, &Tform_video::bt_back1Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &Tform_video::TrackBar1Change);
    connect(SoundLevel, &QSlider::valueChanged, this, &Tform_video::SoundLevelChange);
    connect(chkVerticalFlip, &QCheckBox::clicked, this, &Tform_video::chkVerticalFlipClick);
    // currentIndexChanged also fires when the index is set from code, which is why FormShow blocks
    // it.
    connect(cboAspectRatio, &QComboBox::currentIndexChanged, this, &Tform_video::cboAspectRatioChange);
    connect(trbBrightness, &QSlider::valueChanged, this, &Tform_video::trbBrightnessChange);
    connect(trbSaturation, &QSlider::valueChanged, this, &Tform_video::trbSaturationChange);
    connect(trbHue, &QSlider::valueChanged, this, &Tform_video::trbHueChange);
    connect(btnBrightness, &QPushButton::clicked, this, [this] { trbBrightness->setValue(0); });
    connect(btnSaturation, &QPushButton::clicked, this, [this] { trbSaturation->setValue(10); });
    connect(btnHue, &QPushButton::clicked, this, [this] { trbHue->setValue(0); });
    connect(cb_fullscreen, &QCheckBox::clicked, this, &Tform_video::cb_fullscreenMouseUp);
    // activated fires only for an operator's choice, never for the index FormShow sets.
    connect(cb_monitor, &QComboBox::activated, this, &Tform_video::cb_monitorSelect);
    connect(cb_originalsize, &QCheckBox::clicked, this, &Tform_video::cb_originalsizeClick);
    connect(bt_repeat, &QToolButton::toggled, this, [this](bool on) { player_.setRepeat(on); });
}

Monitors Tform_video::monitors() const
{
    // Uses the fixed monitor list when one has been set. Otherwise it builds the list from the
    // live screens, and with no screens it returns an empty geometry list and no work area.
    if (hasFixedMonitors_)
        return fixedMonitors_;
    Monitors m;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens)
        m.geometry.append(s->geometry());
    if (!screens.isEmpty())
        m.workArea1 = screens.first()->availableGeometry();
    return m;
}

// ---- hand-over with the channel ----

void Tform_video::playOn(int device)
{
    // show() on a window that is already visible sends no showEvent, so FormShow is called
    // directly in that case.
    device_ = device;
    if (isVisible())
        FormShow();
    else
        show();
}

void Tform_video::closeWindow()
{
    // close() runs through closeEvent; a hidden window calls FormCloseQuery directly, so the
    // player is still stopped and onClosed still runs.
    if (isVisible())
        close();
    else
        FormCloseQuery();
}

void Tform_video::setChannelLevel(float level, int ms)
{
    player_.setChannelLevel(level, ms);
}

void Tform_video::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous shows, such as a restore from minimised by the window system, must not reopen
    // the file.
    if (!e->spontaneous())
        FormShow();
}

void Tform_video::closeEvent(QCloseEvent *e)
{
    FormCloseQuery();
    e->accept();
}

void Tform_video::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    keepWhole();
}

void Tform_video::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    keepWhole();
}

bool Tform_video::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == &tela_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        keepWhole();
    return QWidget::eventFilter(watched, e);
}

void Tform_video::keepWhole()
{
    // Guards against re-entry, because the move and setGeometry calls below raise the move and
    // resize events that call this method again.
    if (keepingWhole_ || !isVisible())
        return;
    const QScopedValueRollback<bool> guard(keepingWhole_, true);
    const Monitors m = monitors();
    if (m.geometry.isEmpty())
        return;
    const QRect screen1 = m.geometry.first();
    // Sets the frame's top so that its bottom sits 30 px above monitor 1's bottom. On a monitor
    // 1080 high at top 0 with a 250 px frame, the top is 800.
    const int top = screen1.top() + screen1.height() - frameGeometry().height() - 30;
    if (frameGeometry().top() != top)
        move(x(), top); // a window's move places its frame, title bar included
    // On monitor 1 and not full screen, the output screen's frame ends above this window's.
    if (placement_.monitor(m) != 1 || !tela_.isVisible() || view_.frameless)
        return;
    // The overlap in rows. If the output screen's frame bottom is at 850 and this frame's top is
    // at 800, then over is 850 − 799 = 51, so the output screen loses 51 px, but only if it is
    // taller than that.
    const int over = tela_.frameGeometry().bottom() - (frameGeometry().top() - 1);
    if (over > 0 && tela_.height() > over) {
        QRect r = tela_.geometry();
        r.setHeight(r.height() - over);
        tela_.setGeometry(r);
        // Keeps view_ in step, so the next applyView does not restore the trimmed height.
        view_.rect.setHeight(view_.rect.height() - over);
    }
}

void Tform_video::FormShow()
{
    const Monitors m = monitors();
    if (!m.geometry.isEmpty())
        move(x(), m.geometry.first().height() - frameGeometry().height() - 30);
    // Shown again while a file plays (a click on the output screen): nothing to open.
    if (tela_.isVisible())
        return;

    // Each file starts playing: the transport shows play, whatever the last one was left at.
    setChecked(bt_play1, true);

    // Signals are blocked and each change handler is called once by hand, so the player gets
    // exactly one command per control.
    const QSignalBlocker b1(trbBrightness), b2(trbSaturation), b3(trbHue);
    trbBrightness->setValue(0);
    trbBrightnessChange(0);
    trbSaturation->setValue(10);
    trbSaturationChange(10);
    trbHue->setValue(0);
    trbHueChange(0);
    setChecked(chkVerticalFlip, player_.verticalFlip);
    {
        const QSignalBlocker b(cboAspectRatio);
        cboAspectRatio->setCurrentIndex(itemOfAspect(player_.aspectRatio));
    }
    {
        const QSignalBlocker b(cb_monitor);
        cb_monitor->clear();
        for (int i = 1; i <= m.geometry.size(); ++i)
            cb_monitor->addItem(QString::number(i));
        // The combo box counts from 0 while monitors count from 1, so monitor 1 is item 0.
        cb_monitor->setCurrentIndex(placement_.monitor(m) - 1);
    }

    view_.controlVisible = true;
    view_.fullScreenBox = cb_fullscreen->isChecked();
    view_.originalSizeBox = cb_originalsize->isChecked();
    placement_.FormShow(view_, m, frameGeometry());
    const QFileInfo file(g_.arquivo_video);
    setWindowTitle(QStringLiteral("Zorvant2 - ") + file.fileName());
    tela_.setWindowTitle(file.completeBaseName());
    applyView();

    player_.setVideoFilters(neutralFilters());
    player_.setRepeat(bt_repeat->isChecked());
    player_.open(g_.arquivo_video, device_);
    // Applies "Original size" with the video size currently known; FFPlayerFileOpen applies it
    // again once the new file reports its size.
    if (cb_originalsize->isChecked())
        cb_originalsizeClick();
    tela_.activateWindow();
    tela_.setFocus();
    keepWhole();
    // A window manager puts its frames on after the windows show, and may tell no move of this
    // window when it does: look again once it has.
    QTimer::singleShot(250, this, &Tform_video::keepWhole);
    QTimer::singleShot(1000, this, &Tform_video::keepWhole);
}

void Tform_video::FormCloseQuery()
{
    player_.stop(); // its events stay unhandled until the next file opens
    if (onClosed)
        onClosed();
    tela_.hide();
}

void Tform_video::openFailed(const QString &reason, int code)
{
    // Told before the window closes, so the end handed back is known as one that never aired;
    // the message does not hold the channel, which ends the cart.
    const QString path = g_.arquivo_video;
    // The callback runs first and the notice appears only when no callback is set.
    if (onOpenFailed)
        onOpenFailed(code, reason);
    closeWindow();
    if (!onOpenFailed)
        messages_.notice(QStringLiteral("Error opening file: ") + path);
}

void Tform_video::applyView()
{
    setChecked(cb_fullscreen, view_.fullScreenBox);
    setChecked(cb_originalsize, view_.originalSizeBox);
    tela_.place(placement_.monitor(monitors()) - 1, view_.rect, view_.frameless);
    // Changes visibility only when it differs, because a show here would start FormShow again.
    if (view_.controlVisible != isVisible())
        setVisible(view_.controlVisible);
    // Both windows stay on top; the one placed last would cover the other. The video window's
    // controls must stay reachable, also without a window manager to raise it.
    if (view_.controlVisible)
        raise();
}

// ---- transport ----

void Tform_video::thumbTo(int position)
{
    // FTrackChanging marks a move made by code, so TrackBar1Change does not seek.
    FTrackChanging = true;
    TrackBar1->setValue(position);
    FTrackChanging = false;
}

void Tform_video::bt_play1Click()
{
    player_.resume();
}

void Tform_video::bt_pause1Click()
{
    player_.togglePause();
}

void Tform_video::bt_stop1Click()
{
    // Pictures have no position to go back to, so Stop closes the window instead.
    if (isPicture(g_.arquivo_video, QString::fromLatin1(mediakinds::kPictureExtensions))) {
        closeWindow();
        return;
    }
    player_.pause();
    player_.seek(0);
    thumbTo(0);
    setChecked(bt_pause1, true);
}

void Tform_video::bt_back1Click()
{
    player_.pause();
    player_.seek(0);
    setChecked(bt_pause1, true);
    thumbTo(0);
    lbl_time->setText(QStringLiteral("0:00:00"));
    // At position 0 the remaining time equals the full length, which is kept in microseconds.
    lb_duration->setText(videoTime(FDuration / 1000000));
}

void Tform_video::TrackBar1Change(int position)
{
    // Only seeks for the operator's drags; seekTarget turns the slider value into a time.
    if (!FTrackChanging)
        player_.seek(seekTarget(position, TrackBar1->maximum(), FDuration));
}

void Tform_video::SoundLevelChange(int position)
{
    // Maps 0 to 100 onto 0.0 to 1.0, so 50 gives 0.5.
    player_.setAudioVolume(static_cast<float>(position) / 100.0f);
}

void Tform_video::chkVerticalFlipClick()
{
    player_.verticalFlip = chkVerticalFlip->isChecked();
    tela_.update();
    tela_.view->update();
}

void Tform_video::cboAspectRatioChange(int item)
{
    player_.aspectRatio = aspectOfItem(item);
    tela_.view->update();
}

static void send(video::Player &p, const FilterCommand &c)
{
    p.sendVideoFilterCommand(c.target, c.command, c.arg);
}

void Tform_video::trbBrightnessChange(int position)
{
    send(player_, brightnessCommand(position));
}

void Tform_video::trbSaturationChange(int position)
{
    send(player_, saturationCommand(position));
}

void Tform_video::trbHueChange(int position)
{
    send(player_, hueCommand(position));
}

// ---- output screen ----

void Tform_video::cb_fullscreenMouseUp()
{
    placement_.cb_fullscreenMouseUp(view_, monitors());
    applyView();
}

void Tform_video::cb_monitorSelect(int item)
{
    placement_.cb_monitorSelect(view_, monitors(), item);
    applyView();
}

void Tform_video::cb_originalsizeClick()
{
    view_.originalSizeBox = cb_originalsize->isChecked();
    placement_.cb_originalsizeClick(view_, videowidth, videoheight);
    applyView();
}

// ---- player events ----

void Tform_video::FFPlayerFileOpen(std::int64_t durationUs, int width, int height)
{
    videowidth = width;
    videoheight = height;
    // The file opens after the window was shown: "Original size" takes this file's size now.
    if (view_.originalSizeBox && !g_.tela_cheia && width > 0 && height > 0) {
        view_.rect.setSize(QSize(width, height));
        applyView();
    }
    lb_size->setText(QString::asprintf("(%d x %d)", width, height));
    FDuration = durationUs;
    lb_duration->setText(videoTime(FDuration / 1000000));
    lbl_time->setText(QStringLiteral("0:00:00"));
    TrackBar1->setTickInterval(5);
    FTrackChanging = true;
    // One slider unit per pixel, so 420 px gives a maximum of 420; it is at least 1, so the range
    // never becomes empty.
    TrackBar1->setMaximum(std::max(1, TrackBar1->width()));
    static_cast<SeekBar *>(TrackBar1)->selEnd = 0;
    TrackBar1->setValue(0);
    FTrackChanging = false;
    TrackBar1->update();
}

void Tform_video::FFPlayerPosition(std::int64_t apts)
{
    // Ignores negative timestamps and unknown durations, because both would break the position and
    // remaining-time maths.
    if (apts < 0 || FDuration <= 0)
        return;
    static_cast<SeekBar *>(TrackBar1)->selEnd = selectionEnd(TrackBar1->maximum(), apts, FDuration);
    TrackBar1->update();
    const std::int64_t elapsed = apts / 1000000;
    lbl_time->setText(videoTime(elapsed));
    // Once the end is reached, the remaining-time label keeps its last value instead of counting
    // below zero.
    if (apts < FDuration)
        lb_duration->setText(videoTime(FDuration / 1000000 - elapsed));
}

void Tform_video::FFPlayerEnd()
{
    // With repeat on, the file restarts from 0 and the window stays open.
    if (bt_repeat->isChecked()) {
        player_.seek(0);
        player_.resume();
        thumbTo(0);
        return;
    }
    player_.pause();
    closeWindow(); // hands the end back to the channel
}

} // namespace windows
