#include "mainwindow/MainConfigHost.h"

#include <QLabel>
#include <QToolButton>

#include "components/TVrLedClock.h"
#include "mainwindow/TMainForm.h"
#include "platform/Clock.h"

namespace mainwindow
{

void MainConfigHost::mostra_infinito(bool visible)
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

void MainConfigHost::formato_relogio(bool h24)
{
    MainFormLayout &ui = form_.ui();
    ui.VrLedClock1->setHourFormat(h24 ? components::TVrHourFormat::hfmt24h
                                      : components::TVrHourFormat::hfmt12h);
    if (h24) {
        ui.lb_ampm->hide();
        ui.lb_ampm2->hide();
        return;
    }
    // Both labels, so the text clock's is right as soon as it is shown, not at the next hour.
    const QString ampm = form_.clock().now().time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    const bool led = !ui.VrLedClock1->isHidden();
    ui.lb_ampm->setText(ampm);
    ui.lb_ampm->setVisible(led);
    if (ui.lb_ampm2) {
        ui.lb_ampm2->setText(ampm);
        ui.lb_ampm2->setVisible(!led);
    }
}

void MainConfigHost::bt_mudacorfundo()
{
    form_.channels().picks().bt_mudacorfundo();
}

void MainConfigHost::bt_mudacorfonte()
{
    form_.channels().picks().bt_mudacorfonte();
}

void MainConfigHost::aplica_linguagem()
{
    const QString file = form_.global().cfg_language;
    form_.LoadLanguage(&form_, file);
    if (form_.windows().FM_config)
        form_.LoadLanguage(form_.windows().FM_config, file);
    if (form_.windows().fm_msg)
        form_.LoadLanguage(form_.windows().fm_msg, file);
}

void MainConfigHost::aplica_agc()
{
    form_.channels().engine().aplica_agc();
}

} // namespace mainwindow
