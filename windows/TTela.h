#pragma once
// The output screen: a black, always-on-top window on the monitor chosen for video, showing the
// player's picture. Its clicks go to the video window, which decides what they do.
#include <QWidget>

namespace video
{
class Player;
class VideoView;
} // namespace video

namespace windows
{

class TTela : public QWidget
{
    Q_OBJECT
public:
    explicit TTela(video::Player &player, QWidget *parent = nullptr);

    // Puts the screen on monitor `screenIndex` (from 0) at `rect`, with or without a border, and shows it.
    void place(int screenIndex, const QRect &rect, bool frameless);

    video::VideoView *view = nullptr;

signals:
    void FormClick();
    void FormDblClick();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool afterDouble_ = false; // the release that ends a double click is no click
};

} // namespace windows
