#pragma once
// Where the output screen goes and how it looks: its placement when a video starts, the full-screen
// toggle, the monitor choice and "Original size". Widget-free: the video window applies the
// resulting TelaView to the output screen, its check boxes and itself.
#include <QList>
#include <QRect>

struct PgSettings;
struct PgState;

namespace windows
{

// The monitors in their order (monitor 1 first) and the work area of monitor 1.
struct Monitors {
    QList<QRect> geometry;
    QRect workArea1;
};

struct TelaView {
    QRect rect; // the output screen
    bool frameless = false;
    bool fullScreenBox = false;   // "Full Screen"
    bool originalSizeBox = false; // "Original size"
    bool controlVisible = true;   // the video window itself
};

class TelaPlacement
{
public:
    TelaPlacement(PgSettings &settings, PgState &state) : cfg_(settings), g_(state) {}

    // The monitor in use: monitor_out while it exists, else monitor 1 (the stored number stays).
    int monitor(const Monitors &m) const;

    // The output screen is shown: placed on the monitor, its rectangle saved. `control` is the
    // video window's frame, already in its place at the bottom of monitor 1.
    void FormShow(TelaView &v, const Monitors &m, const QRect &control) const;
    // A click on the output screen: on monitor 1 the video window hides or shows.
    void FormClick(TelaView &v, const Monitors &m) const;
    // Double click, and the video window's full-screen box: in or out of full screen.
    void FormDblClick(TelaView &v, const Monitors &m) const;
    void cb_fullscreenMouseUp(TelaView &v, const Monitors &m) const;
    // A monitor chosen in the list (item 0 is monitor 1): full screen on it at once.
    void cb_monitorSelect(TelaView &v, const Monitors &m, int item) const;
    // "Original size" clicked (the box already holds its new state): the picture's own size, or back.
    void cb_originalsizeClick(TelaView &v, int videowidth, int videoheight);

private:
    PgSettings &cfg_; // writable for the output screen's monitor (monitor_out) only
    PgState &g_;
    int oldWidth_ = -1; // the output screen's size before "Original size"
    int oldHeight_ = -1;
};

} // namespace windows
