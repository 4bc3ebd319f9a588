/*
 * Works out where the output screen goes and how it looks, as plain data: each call edits a
 * TelaView in place, and the video window then applies it. The call also keeps the saved rectangle
 * (tela_*) and the full-screen flag in the shared state, and the chosen monitor in the settings.
 * FormDblClick is the toggle that the full-screen box and the monitor choice both go through. So
 * the tela_* rectangle is what leaving full screen returns to.
 */
#include "windows/TelaPlacement.h"

#include <algorithm>

#include "settings/Pgglobal.h"

namespace windows
{

int TelaPlacement::monitor(const Monitors &m) const
{
    // monitor_out counts from 1. With two monitors, 2 gives 2, while 0 or 3 gives 1.
    return cfg_.monitor_out >= 1 && cfg_.monitor_out <= m.geometry.size() ? cfg_.monitor_out : 1;
}

void TelaPlacement::FormShow(TelaView &v, const Monitors &m, const QRect &control) const
{
    // With no monitors there is no rectangle to index, so the view stays as it was.
    if (m.geometry.isEmpty())
        return;
    const int M = monitor(m);
    const QRect screen = m.geometry[M - 1];
    // The monitor's own top: a monitor stacked above or below another does not start at 0.
    QRect r(screen.left(), screen.top(), screen.width(), v.rect.height());
    // Original size takes a 320 x 240 box at the monitor's top-left corner. On a later monitor the
    // block below still makes it full height.
    if (v.originalSizeBox) {
        r.setSize(QSize(320, 240));
    } else if (M == 1) {
        if (v.fullScreenBox) {
            v.frameless = true;
            r.setHeight(screen.height());
        } else {
            // Above the video window: without a panel at the bottom the work area alone would
            // leave the window's times, seek bar and title under the output screen.
            r.setHeight(std::min(m.workArea1.height() - control.height(), control.top() - r.top()));
        }
    }
    // Any monitor after the first is full screen and borderless, whatever the boxes say. Setting
    // tela_cheia makes the next double click leave full screen.
    if (M > 1) {
        g_.tela_cheia = true;
        v.fullScreenBox = true;
        v.frameless = true;
        r.setHeight(screen.height());
    }
    v.rect = r;
    // FormDblClick restores from these values.
    g_.tela_left = r.left();
    g_.tela_top = r.top();
    g_.tela_width = r.width();
    g_.tela_height = r.height();
}

void TelaPlacement::FormClick(TelaView &v, const Monitors &m) const
{
    if (monitor(m) == 1)
        v.controlVisible = !v.controlVisible;
}

void TelaPlacement::FormDblClick(TelaView &v, const Monitors &m) const
{
    if (m.geometry.isEmpty())
        return;
    const int M = monitor(m);
    // Entering full screen first saves the current rectangle, so that leaving gives it back.
    g_.tela_cheia = !g_.tela_cheia;
    if (g_.tela_cheia) {
        g_.tela_left = v.rect.left();
        g_.tela_top = v.rect.top();
        g_.tela_width = v.rect.width();
        g_.tela_height = v.rect.height();
        v.fullScreenBox = true;
        v.originalSizeBox = false; // only the box: the original size is not given back here
        if (M == 1)
            v.controlVisible = false;
        v.frameless = true;
        v.rect = m.geometry[M - 1];
    } else {
        v.rect = QRect(g_.tela_left, g_.tela_top, g_.tela_width, g_.tela_height);
        v.frameless = false;
        v.fullScreenBox = false;
        if (M == 1)
            v.controlVisible = true;
    }
}

void TelaPlacement::cb_fullscreenMouseUp(TelaView &v, const Monitors &m) const
{
    FormDblClick(v, m);
    v.originalSizeBox = false;
}

void TelaPlacement::cb_monitorSelect(TelaView &v, const Monitors &m, int item) const
{
    cfg_.monitor_out = item + 1;
    if (m.geometry.isEmpty())
        return;
    v.rect = m.geometry[monitor(m) - 1];
    // Clearing the flag makes FormDblClick enter full screen. The monitor's rectangle, set just
    // above, is what it saves for leaving.
    g_.tela_cheia = false;
    FormDblClick(v, m);
}

void TelaPlacement::cb_originalsizeClick(TelaView &v, int videowidth, int videoheight)
{
    g_.tela_cheia = false;
    v.frameless = false;
    if (v.originalSizeBox) {
        v.fullScreenBox = false;
        oldWidth_ = v.rect.width();
        oldHeight_ = v.rect.height();
        // A video size of zero keeps the current size. The old size is restored only once one was
        // saved, as both start at -1.
        if (videowidth > 0 && videoheight > 0)
            v.rect.setSize(QSize(videowidth, videoheight));
    } else if (oldWidth_ >= 0 && oldHeight_ >= 0) {
        v.rect.setSize(QSize(oldWidth_, oldHeight_));
    }
}

} // namespace windows
