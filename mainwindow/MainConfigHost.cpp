#include "mainwindow/MainConfigHost.h"

#include <QLabel>

#include "mainwindow/MainChannels.h"
#include "mainwindow/StudioClockArea.h"
#include "mainwindow/TMainForm.h"

namespace mainwindow
{

void MainConfigHost::showInfinity(bool visible)
{
    form_.ui().img_infinito->setVisible(visible);
}

void MainConfigHost::habilita_log(bool on)
{
    form_.habilita_log(on);
}

void MainConfigHost::grava_log(const QString &line)
{
    log_(line);
}

// The clock area sets the LED clock and both AM/PM labels from cfg_clock_fmt, which the dialog
// has just set.
void MainConfigHost::setClockFormat(bool)
{
    clock_.applyClockFormat();
}

void MainConfigHost::bt_mudacorfundo()
{
    channels_.picks().bt_mudacorfundo();
}

void MainConfigHost::bt_mudacorfonte()
{
    channels_.picks().bt_mudacorfonte();
}

void MainConfigHost::applyLanguage()
{
    form_.applyLanguage();
}

void MainConfigHost::applyAgc()
{
    channels_.engine().applyAgc();
}

} // namespace mainwindow
