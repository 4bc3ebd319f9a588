/*
 * Builds the widgets of one main channel into three host widgets and drives them through the
 * playout::ChannelStrip setters. The constructor fills the display with a title row, a times row
 * with the two level meters between the times, and a position bar with a hover label below them.
 * It adds eight checkable transport buttons, seven of them in one exclusive group, and a vertical
 * fader. An event filter on the title and the bar turns clicks and pointer movement into signals
 * that carry pixel positions and the bar width. setFader flags its own writes, so faderMoved
 * reports only the operator's moves.
 */
#include "ChannelStripWidgets.h"
#include "components/LevelMeter.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>

#include "components/TGlowButton.h"

namespace mainwindow
{

namespace
{

// Reuses the widget's box layout, or creates one in direction d with 2 px margins and spacing when
// the widget has no layout. A widget that already has a layout of another kind gives null, and
// callers then add nothing to it.
QBoxLayout *boxOf(QWidget *w, QBoxLayout::Direction d)
{
    if (auto *l = qobject_cast<QBoxLayout *>(w->layout()))
        return l;
    if (w->layout())
        return nullptr;
    auto *l = new QBoxLayout(d, w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    return l;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A channel time: the row keeps room for "-00:00" in the label's font, and a longer time (a cart
// of an hour or more) is drawn in a smaller font rather than cut.
class TimeLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        QSize s = QLabel::minimumSizeHint();
        // The width never drops below what "-00:00" needs, so the times row keeps its columns
        // while shorter times such as "0:05" are shown.
        s.setWidth(std::max(s.width(), widthFor(QStringLiteral("-00:00"))));
        return s;
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        const int room = contentsRect().width();
        // Shrinks the font in 5% steps until the text fits the contents width or the size reaches
        // 4 points or less; a 15 pt time that is too wide is tried at 14.25, then about 13.54, and
        // so on.
        while (f.pointSizeF() > 4 && QFontMetrics(f).horizontalAdvance(text()) > room)
            f.setPointSizeF(f.pointSizeF() * 0.95);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // Draws with the label's own alignment but the shrunk font; the base QLabel painting is
        // not called.
        p.drawText(contentsRect(), static_cast<int>(alignment()), text());
    }

private:
    int widthFor(const QString &t) const
    {
        const QMargins m = contentsMargins();
        // Text advance plus the left and right contents margins, the label's margin on both sides,
        // and one more pixel.
        return fontMetrics().horizontalAdvance(t) + m.left() + m.right() + 2 * margin() + 1;
    }
};

QLabel *timeLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new TimeLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A transport button may shrink from its roomy size, but never below its label: at the narrowest
// window the row fits with every symbol whole instead of "...".
class WholeLabelButton : public TGlowButton
{
public:
    explicit WholeLabelButton(QWidget *parent) : TGlowButton(parent)
    {
        // Preferred horizontally, so the layout may squeeze the button down to the minimumSizeHint
        // below.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }
    QSize minimumSizeHint() const override
    {
        // The face keeps 4 px on each side of its text, and one more keeps the glyphs off its border.
        return {fontMetrics().horizontalAdvance(text()) + 10, TGlowButton::minimumSizeHint().height()};
    }
};

} // namespace

ChannelStripWidgets::ChannelStripWidgets(int kk, QWidget *display, QWidget *controls, QWidget *faders)
    : QObject(display), k(kk)
{
    // Channel 1 takes the plain names; every other k takes the fixed "2" names (lblfile2,
    // pbPosition2, trackVolume2), while the NEXT label, hover label, meters and buttons append k
    // itself.
    const bool one = k == 1;
    const QString n = QString::number(k);
    // Display: title and NEXT on top, times and meters, position bar with its hover label.
    // Black under everything on it, but not under the tooltips (the position bar's).
    display->setStyleSheet(
        QStringLiteral("* { background: black; } "
                       "QToolTip { color: palette(tool-tip-text); background: palette(tool-tip-base); }"));
    QBoxLayout *dl = boxOf(display, QBoxLayout::TopToBottom);
    lblfile =
        label(one ? QStringLiteral("lblfile") : QStringLiteral("lblfile2"), QStringLiteral(" "), display);
    lblfile->setStyleSheet(QStringLiteral("color:yellow;background:black;"));
    lblfile->setCursor(Qt::PointingHandCursor);
    // The filter turns a mouse release on the title into titleClicked.
    lblfile->installEventFilter(this);
    auto *times = new QHBoxLayout;
    lblPosition_elapsed =
        timeLabel(one ? QStringLiteral("lblPosition_elapsed") : QStringLiteral("lblposition2_elapsed"),
                  QStringLiteral("00:00"), display);
    lblPosition_remain =
        timeLabel(one ? QStringLiteral("lblPosition_remain") : QStringLiteral("lblPosition2_remain"),
                  QStringLiteral("-00:00"), display);
    lbl_next = label(QStringLiteral("lbl_next") + n, QStringLiteral("NEXT"), display);
    lbl_next->setVisible(false);
    for (QLabel *l : {lblPosition_elapsed, lblPosition_remain})
        l->setStyleSheet(QStringLiteral("color:#00ff00;background:black;font-size:15pt;"));
    lbl_next->setStyleSheet(QStringLiteral("color:#ffa000;background:black;font-weight:bold;"));
    auto *meters = new QVBoxLayout;
    // Named from k and the side, e.g. VrIndicator11 and VrIndicator12 for channel 1.
    VrIndicator1 = components::levelMeter(QStringLiteral("VrIndicator%1%2").arg(k).arg(1), display);
    VrIndicator2 = components::levelMeter(QStringLiteral("VrIndicator%1%2").arg(k).arg(2), display);
    meters->addWidget(VrIndicator1);
    meters->addWidget(VrIndicator2);
    times->addWidget(lblPosition_elapsed);
    // Only the meters stretch, so the two times keep their hinted widths and the meters take what
    // is left.
    times->addLayout(meters, 1);
    times->addWidget(lblPosition_remain);
    pbPosition = new QProgressBar(display);
    pbPosition->setObjectName(one ? QStringLiteral("pbPosition") : QStringLiteral("pbPosition2"));
    pbPosition->setRange(0, 100);
    pbPosition->setValue(0);
    pbPosition->setTextVisible(false);
    pbPosition->setMaximumHeight(10);
    pbPosition->setStyleSheet(QStringLiteral("QProgressBar{background:white;border:0}"
                                             "QProgressBar::chunk{background:#3060ff}"));
    pbPosition->setToolTip(QStringLiteral("click para avançar ou retroceder a reprodução do áudio."));
    // Without tracking, MouseMove would arrive only while a button is held and barHovered would
    // not follow the pointer.
    pbPosition->setMouseTracking(true);
    pbPosition->installEventFilter(this);
    lb_position = label(QStringLiteral("lb_position") + n, QString(), display);
    lb_position->setStyleSheet(QStringLiteral("color:white;background:black;"));
    // The label keeps its row while hidden: showing it must not move the bar from under the pointer.
    QSizePolicy keep = lb_position->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lb_position->setSizePolicy(keep);
    // One text line high, so the row it keeps while hidden matches its shown height.
    lb_position->setFixedHeight(lb_position->fontMetrics().height());
    lb_position->setVisible(false);
    // NEXT stands at the end of the title row: the times row has no room left for it at the
    // narrowest window, and a long title is cut before it rather than widening the display.
    lblfile->setSizePolicy(QSizePolicy::Ignored, lblfile->sizePolicy().verticalPolicy());
    auto *title = new QHBoxLayout;
    title->addWidget(lblfile, 1);
    title->addWidget(lbl_next);
    // dl is null when the display already has a non-box layout; the widgets then stay children of
    // the display outside any layout.
    if (dl) {
        dl->addLayout(title);
        dl->addLayout(times);
        dl->addWidget(pbPosition);
        dl->addWidget(lb_position);
    }

    // Transport: one exclusive group (exactly one shows pressed) and the repeat toggle.
    struct TransportButton {
        TGlowButton **button;
        const char *name;
        const char *text;
        const char *hint;
    } buttons[] = {
        {&bt_play, "bt_play", "\u25B6", "play"},          {&bt_pause, "bt_pause", "\u2016", "pause"},
        {&bt_stop, "bt_stop", "\u25A0", "stop"},          {&bt_back, "bt_back", "\u25C0\u25C0", "backward"},
        {&bt_step, "bt_step", "\u25B6\u25B6", "forward"}, {&bt_next, "bt_next", "\u25B6|", "next"},
        {&bt_eject, "bt_eject", "\u23CF", "eject"},       {&bt_repeat, "bt_repeat", "\u21BB", "repeat"},
    };
    QBoxLayout *cl = controls ? boxOf(controls, QBoxLayout::LeftToRight) : nullptr;
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    for (const TransportButton &s : buttons) {
        // With no controls widget the buttons become children of the display and are put in no
        // layout.
        auto *b = new WholeLabelButton(controls ? controls : display);
        b->setObjectName(QString::fromLatin1(s.name) + n);
        b->setText(QString::fromUtf8(s.text));
        b->setToolTip(QString::fromLatin1(s.hint));
        b->setCheckable(true);
        *s.button = b;
        row->addWidget(b);
        // Repeat stays out of the exclusive group, so it toggles on its own and never unchecks the
        // current transport state.
        if (b != bt_repeat)
            group_.addButton(b);
    }
    group_.setExclusive(true);
    // Starting with Eject checked gives the exclusive group one pressed button from the start.
    bt_eject->setChecked(true);
    if (cl)
        cl->addLayout(row);

    // 0..100, starting at full level; with no faders widget it sits on the display without a
    // layout.
    trackVolume = new QSlider(Qt::Vertical, faders ? faders : display);
    trackVolume->setObjectName(one ? QStringLiteral("trackVolume") : QStringLiteral("trackVolume2"));
    trackVolume->setRange(0, 100);
    trackVolume->setValue(100);
    if (faders) {
        if (QBoxLayout *fl = boxOf(faders, QBoxLayout::LeftToRight))
            fl->addWidget(trackVolume);
    }
    connect(trackVolume, &QSlider::valueChanged, this, [this](int v) {
        // setFader raises settingFader_ around its own setValue, so only operator changes reach
        // faderMoved.
        if (!settingFader_)
            emit faderMoved(v);
    });
    // Emitted once when the operator lets go, with the final value; the moves during the drag have
    // already gone out as faderMoved.
    connect(trackVolume, &QSlider::sliderReleased, this,
            [this] { emit faderReleased(trackVolume->value()); });
}

bool ChannelStripWidgets::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblfile && event->type() == QEvent::MouseButtonRelease) {
        emit titleClicked();
    } else if (watched == pbPosition) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Reports the press in bar pixels with the bar width; a press at x 150 on a 300 px bar
            // lets a listener seek to 50%.
            emit barPressed(static_cast<QMouseEvent *>(event)->position().toPoint().x(), pbPosition->width());
            break;
        case QEvent::Enter:
            // Shown empty on entry, so no text from an earlier hover appears before the first move
            // reports a position.
            lb_position->setText(QString());
            lb_position->setVisible(true);
            break;
        case QEvent::MouseMove:
            emit barHovered(static_cast<QMouseEvent *>(event)->position().toPoint().x(), pbPosition->width());
            break;
        case QEvent::Leave:
            lb_position->setVisible(false);
            emit barLeft();
            break;
        default:
            break;
        }
    }
    // Returns the base result, so the title and the bar still get every event they are sent.
    return QObject::eventFilter(watched, event);
}

// "Rock && Roll" becomes "Rock & Roll"; the caller's string is copied before the replacement.
void ChannelStripWidgets::setTitle(const QString &t)
{
    // The caption comes from a cart button, where "&&" shows one "&".
    lblfile->setText(QString(t).replace(QLatin1String("&&"), QLatin1String("&")));
}

void ChannelStripWidgets::setElapsed(const QString &t)
{
    lblPosition_elapsed->setText(t);
}
void ChannelStripWidgets::setRemain(const QString &t)
{
    lblPosition_remain->setText(t);
}

void ChannelStripWidgets::setLevels(int left, int right)
{
    // Out-of-range levels are pinned, e.g. 130 shows as 100 and -5 as 0.
    VrIndicator1->setValue(qBound(0, left, 100));
    VrIndicator2->setValue(qBound(0, right, 100));
}

void ChannelStripWidgets::setPositionBar(int percent)
{
    pbPosition->setValue(qBound(0, percent, 100));
}

void ChannelStripWidgets::setFader(int value)
{
    if (trackVolume->isSliderDown())
        return; // the operator holds it
    // The flag must be raised before setValue, which emits valueChanged synchronously into the
    // lambda that checks it.
    settingFader_ = true;
    trackVolume->setValue(value);
    settingFader_ = false;
}

void ChannelStripWidgets::setNextVisible(bool visible)
{
    lbl_next->setVisible(visible);
}

void ChannelStripWidgets::showPressed(Button b)
{
    TGlowButton *target = nullptr;
    switch (b) {
    case Button::Play:
        target = bt_play;
        break;
    case Button::Pause:
        target = bt_pause;
        break;
    case Button::Stop:
        target = bt_stop;
        break;
    case Button::Back:
        target = bt_back;
        break;
    case Button::Step:
        target = bt_step;
        break;
    case Button::Next:
        target = bt_next;
        break;
    case Button::Eject:
        target = bt_eject;
        break;
    }
    // Checking a button of the exclusive group unchecks whichever one was pressed before.
    target->setChecked(true);
}

} // namespace mainwindow
