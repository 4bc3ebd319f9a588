#pragma once
// What the settings dialog asks of the main window and its areas.
#include <functional>

#include "windows/ConfigController.h"

class TMainForm;

namespace mainwindow
{

class MainChannels;
class StudioClockArea;

class MainConfigHost final : public windows::ConfigHost
{
public:
    // log: a line into the day's play log.
    MainConfigHost(TMainForm &form, StudioClockArea &clock, MainChannels &channels,
                   std::function<void(const QString &)> log)
        : form_(form), clock_(clock), channels_(channels), log_(std::move(log))
    {
    }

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
    StudioClockArea &clock_;
    MainChannels &channels_;
    std::function<void(const QString &)> log_;
};

} // namespace mainwindow
