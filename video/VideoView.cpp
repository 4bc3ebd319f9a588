/*
 * Paints the player's newest picture: displayRect places it, black bars cover the rest, and the
 * widget repaints on each new picture or opened file.
 */
#include "video/VideoView.h"

#include "video/Player.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

namespace video
{

QRect displayRect(QSize area, QSize picture, double pixelAspect, double aspect)
{
    if (area.isEmpty() || picture.isEmpty())
        return {};
    // Any negative aspect stretches the picture over the whole area.
    if (aspect < 0)
        return QRect(QPoint(0, 0), area);
    double ratio = aspect;
    if (ratio == 0)
        ratio = picture.width() * (pixelAspect > 0 ? pixelAspect : 1.0) / picture.height();
    int w = area.width();
    int h = static_cast<int>(std::lround(w / ratio));
    // Full width first, full height if too tall: area 1920x1080, picture 720x576 at pixelAspect
    // 16/15 gives ratio 768/576, h 1440 > 1080, so 1440x1080 at x 240.
    if (h > area.height()) {
        h = area.height();
        w = static_cast<int>(std::lround(h * ratio));
    }
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

VideoView::VideoView(Player &player, QWidget *parent) : QWidget(parent), player_(player)
{
    // Qt does not clear the background first, so the bars below must cover every pixel the picture
    // leaves.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&player_, &Player::frameReady, this, qOverload<>(&QWidget::update));
    connect(&player_, &Player::fileOpened, this, qOverload<>(&QWidget::update));
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const std::shared_ptr<const Frame> f = player_.latestFrame();
    const QRect target = f && !f->image.isNull()
                             ? displayRect(size(), f->image.size(), f->pixelAspect, player_.aspectRatio)
                             : QRect();
    // Black only around the picture: filling under it too would cost a second pass per picture.
    const QRegion bars = QRegion(rect()).subtracted(target);
    for (const QRect &r : bars)
        p.fillRect(r, Qt::black);
    if (target.isEmpty())
        return;
    // Unscaled pictures are copied pixel for pixel, flipped or not.
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != f->image.size());
    if (player_.verticalFlip) {
        // y maps to 2*top+height-y, which swaps the target's top and bottom rows while keeping the
        // same rectangle.
        p.translate(0, target.top() * 2 + target.height());
        p.scale(1, -1);
    }
    p.drawImage(target, f->image);
}

} // namespace video
