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

    void showInfinity(bool visible) override;
    void habilita_log(bool on) override;
    void grava_log(const QString &line) override;
    void setClockFormat(bool h24) override;
    void bt_mudacorfundo() override;
    void bt_mudacorfonte() override;
    void applyLanguage() override;
    void applyAgc() override;

private:
    TMainForm &form_;
};

} // namespace mainwindow
