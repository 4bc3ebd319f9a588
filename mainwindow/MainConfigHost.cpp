#include "mainwindow/MainConfigHost.h"

#include <QLabel>
#include <QToolButton>

#include "mainwindow/TMainForm.h"

namespace mainwindow
{

void MainConfigHost::showInfinity(bool visible)
{
    form_.ui().img_infinito->setVisible(visible);
}

void MainConfigHost::habilita_log(bool on)
{
    // Without a log viewer the button would open nothing.
    form_.ui().bt_log->setEnabled(on && form_.windows().fm_log);
}

void MainConfigHost::grava_log(const QString &line)
{
    form_.grava_log(line);
}

// The clock area sets the LED clock and both AM/PM labels from cfg_clock_fmt, which the dialog
// has just set.
void MainConfigHost::setClockFormat(bool)
{
    form_.clockArea().applyClockFormat();
}

void MainConfigHost::bt_mudacorfundo()
{
    form_.channels().picks().bt_mudacorfundo();
}

void MainConfigHost::bt_mudacorfonte()
{
    form_.channels().picks().bt_mudacorfonte();
}

void MainConfigHost::applyLanguage()
{
    const QString file = form_.global().cfg_language;
    form_.LoadLanguage(&form_, file);
    if (form_.windows().FM_config)
        form_.LoadLanguage(form_.windows().FM_config, file);
    if (form_.windows().fm_msg)
        form_.LoadLanguage(form_.windows().fm_msg, file);
}

void MainConfigHost::applyAgc()
{
    form_.channels().engine().applyAgc();
}

} // namespace mainwindow
