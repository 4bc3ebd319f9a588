#pragma once
// What the main window does for the settings dialog.
#include "windows/ConfigController.h"

class TMainForm;

namespace mainwindow
{

class MainConfigHost final : public windows::ConfigHost
{
public:
    explicit MainConfigHost(TMainForm &form) : form_(form) {}

    void mostra_infinito(bool visible) override;
    void habilita_log(bool on) override;
    void grava_log(const QString &line) override;
    void formato_relogio(bool h24) override;
    void bt_mudacorfundo() override;
    void bt_mudacorfonte() override;
    void aplica_linguagem() override;
    void aplica_agc() override;

private:
    TMainForm &form_;
};

} // namespace mainwindow
