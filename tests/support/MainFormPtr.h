#pragma once
// The main window as the program block builds it (app::Program), held like a unique_ptr to the
// window: reset() takes the whole program down in the Exit order. Tests that use it link zv_app.
#include <memory>

#include "app/Program.h"

namespace zvtest
{

class MainFormPtr
{
public:
    MainFormPtr() = default;
    MainFormPtr(Pgglobal &g, platform::MessageService &messages, const platform::Clock &clock)
        : program_(std::make_unique<app::Program>(g, messages, clock))
    {
    }
    TMainForm *get() const { return program_ ? &program_->form() : nullptr; }
    TMainForm *operator->() const { return get(); }
    TMainForm &operator*() const { return *get(); }
    explicit operator bool() const { return program_ != nullptr; }
    app::Program &program() const { return *program_; }
    // Returns once the log's writer thread has written every line queued so far.
    void flushLog() const { program_->playLog().flush(); }
    void reset() { program_.reset(); }

private:
    std::unique_ptr<app::Program> program_;
};

} // namespace zvtest
