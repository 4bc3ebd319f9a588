#pragma once
// Paints a player's newest picture: black around it, its aspect ratio kept or replaced, upside
// down when the player's vertical flip is on. Repaints whenever the player has a new picture.
#include <QRect>
#include <QSize>
#include <QWidget>

namespace video
{

class Player;

// Where a picture of `picture` pixels (each pixelAspect wide) goes in an area of `area`:
// aspect 0 keeps the picture's own ratio, -1 fills the area, any other value is width / height;
// the result is centred and as large as fits.
QRect displayRect(QSize area, QSize picture, double pixelAspect, double aspect);

class VideoView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoView(Player &player, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    Player &player_;
};

} // namespace video
