// The IDE's Qt application: the desktop side of the application object.
//
// It owns the core application object (CTessorApp), answers what the core
// asks of the desktop (documents folder, Shift key, plug-in bitmaps, message
// boxes), gives the core its idle passes whenever the event loop is about to
// wait, and runs start-up, the event loop and exit in that order.
#pragma once

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "ide/core/tessorapp.h"

class CConsoleOutputSink : public IOutputSink {
public:
    void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position, intptr_t extra) override;
    void Beep() override;
};

class CTessorQtApp : public QApplication, public IAppShell {
public:
    // The switch that ends the IDE as soon as it has started.
    static constexpr char kExitAfterStartSwitch[] = "--exit-after-start";

    CTessorQtApp(int& argc, char** argv);
    ~CTessorQtApp() override;

    // Start-up, the event loop, exit; answers the exit code.
    int Run();
    CTessorApp& Core() { return core_; }
    // The command-line arguments handed to the core (without the program
    // name, Qt's own options and our switch).
    const std::vector<std::u16string>& GetArguments() const { return args_; }

    // IAppShell
    bool IsShiftHeld() override;
    std::u16string GetProgramFolder() override;
    bool GetDocumentsFolder(std::u16string& folder) override;
    bool MeasurePluginBitmap(const CComFileLoader& module, int64_t bitmap_id, int32_t& width,
                             int32_t& height) override;
    int32_t GetDefaultFont(HOST_FONT* font) override;

private:
    void OnAboutToBlock();

    CConsoleOutputSink console_sink_;
    CTessorApp core_;
    std::vector<std::u16string> args_;
    bool exit_after_start_ = false;
    bool running_ = false;
    QTimer wake_timer_;
};
