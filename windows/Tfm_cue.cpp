/*
 * Builds the cue window's widgets and hands all behaviour to a CuePlayer that it owns. The player
 * reports back through this window's CueView overrides, which write into the labels, meters, bar,
 * fader and play button. Buttons and slider forward to player slots. A show the program asks for
 * calls the player's FormShow, and closing calls its FormClose. cue() goes through close and show,
 * so a new path restarts the player through the same pair.
 */
#include "Tfm_cue.h"
#include "components/LevelMeter.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QSlider>

#include "components/TGlowButton.h"

namespace windows
{

// No parent: it is its own top-level window. The main window is held only as a QPointer for
// centring, so it may go away first.
Tfm_cue::Tfm_cue(const PgSettings &settings, PgState &state, CueHost &host,
                 platform::MessageService &messages, QWidget *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), g_(state), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("fm_cue"));
    setWindowTitle(QStringLiteral("Zorvant2 - cue"));
    // A palette, not a style sheet: a style sheet would also blacken the message boxes over it.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    resize(405, 133);
    setMinimumSize(363, 133); // 379 x 172 with the window's frame

    lblfile3 = new QLabel(QStringLiteral("Zorvant - digital cart machine"), this);
    lblfile3->setObjectName(QStringLiteral("lblfile3"));
    lblfile3->setTextFormat(Qt::PlainText);
    lblfile3->setWordWrap(true);
    lblfile3->setStyleSheet(QStringLiteral("color:yellow;font-weight:bold;"));

    lblPosition3 = new QLabel(QStringLiteral("00:00:00"), this);
    lblPosition3->setObjectName(QStringLiteral("lblPosition3"));
    lblPosition3->setStyleSheet(QStringLiteral("color:#00ff00;font-size:16px;"));
    VrIndicator31 = components::levelMeter(QStringLiteral("VrIndicator31"), this);
    VrIndicator32 = components::levelMeter(QStringLiteral("VrIndicator32"), this);

    pbPosition3 = new QProgressBar(this);
    pbPosition3->setObjectName(QStringLiteral("pbPosition3"));
    pbPosition3->setRange(0, 100);
    pbPosition3->setValue(0);
    pbPosition3->setTextVisible(false);
    pbPosition3->setMaximumHeight(10);
    pbPosition3->setStyleSheet(QStringLiteral("QProgressBar{background:white;border:0}"
                                              "QProgressBar::chunk{background:#3060ff}"));
    pbPosition3->setToolTip(QStringLiteral("click para avançar ou retroceder a reprodução do áudio."));
    // Presses on the position bar reach eventFilter, which turns them into seeks.
    pbPosition3->installEventFilter(this);

    // Each entry holds the address of its member pointer, so the loop below both creates the
    // buttons and stores them.
    struct ButtonDef {
        TGlowButton **button;
        const char *name;
        const char *text;
        const char *hint;
    } buttonDefs[] = {
        {&bt_play3, "bt_play3", "\u25B6", "play"},
        {&bt_pause3, "bt_pause3", "\u2016", "pause"},
        {&bt_stop3, "bt_stop3", "\u25A0", "stop"},
        {&bt_back3, "bt_back3", "\u25C0\u25C0", "backward"},
        {&bt_step3, "bt_step3", "\u25B6\u25B6", "forward"},
        {&bt_repeat3, "bt_repeat3", "\u21BB", "repeat"},
    };
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    for (const ButtonDef &s : buttonDefs) {
        auto *b = new TGlowButton(this);
        b->setObjectName(QLatin1String(s.name));
        b->setText(QString::fromUtf8(s.text));
        b->setToolTip(QLatin1String(s.hint));
        b->setCheckable(true);
        *s.button = b;
        // Repeat stays out of the exclusive group so it can stay down beside play, pause or stop.
        // Checking any other button unchecks the rest.
        if (b == bt_repeat3)
            buttons->addSpacing(8);
        else
            group_.addButton(b);
        buttons->addWidget(b);
    }
    group_.setExclusive(true);
    buttons->addStretch(1);

    trackVolume_cue = new QSlider(Qt::Vertical, this);
    trackVolume_cue->setObjectName(QStringLiteral("trackVolume_cue"));
    trackVolume_cue->setRange(0, 100);
    trackVolume_cue->setValue(100);

    auto *times = new QHBoxLayout;
    auto *meters = new QVBoxLayout;
    meters->addWidget(VrIndicator31);
    meters->addWidget(VrIndicator32);
    times->addWidget(lblPosition3);
    times->addLayout(meters, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(lblfile3, 1);
    left->addLayout(times);
    left->addWidget(pbPosition3);
    left->addLayout(buttons);
    auto *all = new QHBoxLayout(this);
    all->setContentsMargins(6, 4, 2, 4);
    all->addLayout(left, 1);
    all->addWidget(trackVolume_cue);

    // Made after every widget, because the CueView methods it calls write into them. The cast
    // picks the private CueView base.
    player_ = std::make_unique<CuePlayer>(settings, state, host, static_cast<CueView &>(*this), messages);
    player_->setRealTimer(true);
    CuePlayer *p = player_.get();
    connect(bt_play3, &QAbstractButton::clicked, p, &CuePlayer::bt_play3Click);
    connect(bt_pause3, &QAbstractButton::clicked, p, &CuePlayer::bt_pause3Click);
    connect(bt_stop3, &QAbstractButton::clicked, p, &CuePlayer::bt_stop3Click);
    connect(bt_back3, &QAbstractButton::clicked, p, &CuePlayer::bt_back3Click);
    connect(bt_step3, &QAbstractButton::clicked, p, &CuePlayer::bt_step3Click);
    // toggled, not clicked: colour and player follow every change of the checked state, including
    // one made in code.
    connect(bt_repeat3, &QAbstractButton::toggled, this, [this, p](bool down) {
        // Yellow while repeat is on.
        bt_repeat3->setFaceColor(down ? QColor(Qt::yellow) : QColor(0x3A, 0x3A, 0x46));
        bt_repeat3->setTextColor(down ? QColor(Qt::black) : QColor(Qt::white));
        p->bt_repeat3Click(down);
    });
    connect(trackVolume_cue, &QSlider::valueChanged, p, [this, p](int v) {
        // setFader moves the slider for the player. Without this guard that move would come back
        // to the player as the operator's change.
        if (!settingFader_)
            p->trackVolume_cueChange(v);
    });
}

Tfm_cue::~Tfm_cue() = default;

void Tfm_cue::cue(const QString &path)
{
    // Closing first runs closeEvent and FormClose, so the previous file is let go before
    // arquivo_cue changes. An empty path only closes.
    if (isVisible())
        close();
    g_.arquivo_cue = path;
    if (!path.isEmpty()) {
        show();
        raise();
    }
}

void Tfm_cue::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return; // restored from the task bar: nothing starts again
    // Centred on the main window only while it is visible. Otherwise the window opens where it
    // last was.
    if (mainWindow_ && mainWindow_->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(mainWindow_->frameGeometry().center());
        move(r.topLeft());
    }
    player_->FormShow();
}

void Tfm_cue::closeEvent(QCloseEvent *e)
{
    player_->FormClose();
    e->accept();
}

bool Tfm_cue::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == pbPosition3 && e->type() == QEvent::MouseButtonPress)
        player_->pbPosition3MouseDown(static_cast<QMouseEvent *>(e)->position().toPoint().x(),
                                      pbPosition3->width());
    // The base result is returned, so the press still reaches the bar.
    return QWidget::eventFilter(watched, e);
}

void Tfm_cue::setFileName(const QString &name)
{
    lblfile3->setText(name);
}
void Tfm_cue::setRemain(const QString &text)
{
    lblPosition3->setText(text);
}
void Tfm_cue::setLevels(int left, int right)
{
    VrIndicator31->setValue(left);
    VrIndicator32->setValue(right);
}
void Tfm_cue::setPositionBar(int percent)
{
    pbPosition3->setValue(percent);
}

void Tfm_cue::setFader(int value)
{
    // A value the player sends while the slider is held is dropped, not kept for later.
    if (trackVolume_cue->isSliderDown())
        return; // the operator holds it
    settingFader_ = true;
    trackVolume_cue->setValue(value);
    settingFader_ = false;
}

void Tfm_cue::showPlayPressed()
{
    // The exclusive group unchecks pause, stop, back and step. Repeat keeps its own state.
    bt_play3->setChecked(true);
}

} // namespace windows
