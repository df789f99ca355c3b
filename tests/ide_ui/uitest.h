// The IDE started headless for the user-interface tests: a temporary HOME
// and program folder (with the test document plug-in when asked for), and
// message boxes, pickers, the desktop and the clock answered by the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ide/core/messagebox.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessorqtapp.h"
#include "platform/wtext.h"
#include "uiprobe.h"

namespace ui_test {

inline std::u16string U16(const std::string& s) { return gUtf8ToUtf16(s); }

// Message boxes answered from a queue (then the headless answer: OK, No or
// Cancel); every box and beep is kept.
class CFakeBoxes : public IMessageBoxService {
public:
    struct Box {
        MessageBoxKind kind;
        MessageBoxButtons buttons;
        std::u16string text;
    };
    CFakeBoxes() { previous_ = gSetMessageBoxService(this); }
    ~CFakeBoxes() { gSetMessageBoxService(previous_); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override {
        boxes.push_back({request.kind, request.buttons, request.text ? request.text : u""});
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (request.buttons) {
            case MessageBoxButtons::Ok: return MESSAGE_BOX_OK;
            case MessageBoxButtons::YesNo: return MESSAGE_BOX_NO;
            default: return MESSAGE_BOX_CANCEL;
        }
    }
    void Beep(MessageBoxKind kind) override { beeps.push_back(kind); }

    std::deque<int> answers;
    std::vector<Box> boxes;
    std::vector<MessageBoxKind> beeps;

private:
    IMessageBoxService* previous_;
};

// The desktop: a clock the test sets, links recorded, a save picker with a
// prepared answer.
class CFakeDesktop : public IDesktopServices {
public:
    CFakeDesktop() { previous_ = gSetDesktopServices(this); }
    ~CFakeDesktop() { gSetDesktopServices(previous_); }
    bool PickSaveFile(void*, const std::u16string& filter, std::u16string& path, int& filter_index) override {
        save_filters.push_back(filter);
        save_proposals.push_back({path, filter_index});
        if (save_answer.empty()) return false;
        path = save_answer;
        if (save_filter_index >= 0) filter_index = save_filter_index;
        return true;
    }
    bool OpenUrl(const std::u16string& url) override {
        urls.push_back(url);
        return open_result && gIsOpenableUrl(url);
    }
    int64_t GetTickCount() override { return tick; }

    int64_t tick = 1000;
    bool open_result = true;
    std::u16string save_answer;
    int save_filter_index = -1;  // the filter entry chosen; -1 keeps the one shown first
    std::vector<std::u16string> save_filters;
    std::vector<std::pair<std::u16string, int>> save_proposals;  // the proposed path and filter entry
    std::vector<std::u16string> urls;

private:
    IDesktopServices* previous_;
};

// The open-file picker with prepared answers.
class CFakePicker : public IPickerService {
public:
    CFakePicker() { previous_ = gSetPickerService(this); }
    ~CFakePicker() { gSetPickerService(previous_); }
    bool PickOpenFiles(QWidget*, const std::u16string&, const std::u16string& filter, const std::u16string&,
                       bool multiple, std::vector<std::u16string>& paths) override {
        filters.push_back(filter);
        paths = files;
        return !files.empty();
    }
    bool PickFolder(QWidget*, const std::u16string&, std::u16string& folder) override { return false; }
    bool PickColor(QWidget*, uint32_t, uint32_t&) override { return false; }
    bool PickFont(QWidget*, const std::u16string&, bool, std::u16string&) override { return false; }

    std::vector<std::u16string> files;
    std::vector<std::u16string> filters;

private:
    IPickerService* previous_;
};

// The Qt application with its program folder in the temporary folder.
class CUiTestApp : public CTessorQtApp {
public:
    CUiTestApp(int& argc, char** argv, std::u16string program) : CTessorQtApp(argc, argv), program_(program) {}
    std::u16string GetProgramFolder() override { return program_; }

private:
    std::u16string program_;
};

class CUiIdeTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessor-ui-XXXXXX";
        root_ = mkdtemp(pattern);
        chmod(root_.c_str(), 0755);
        home_ = root_ + "/home";
        program_ = root_ + "/program/";
        work_ = root_ + "/work/";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(program_ + "plugins");
        std::filesystem::create_directories(work_);
        chmod((program_ + "plugins").c_str(), 0755);
        const char* old = std::getenv("HOME");
        had_home_ = old != nullptr;
        if (old) old_home_ = old;
        setenv("HOME", home_.c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void TearDown() override {
        app_.reset();
        unsetenv("UIDOC_PANES");
        if (had_home_) setenv("HOME", old_home_.c_str(), 1);
        else unsetenv("HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Starts the IDE (without its event loop); `plugin` copies the test
    // document plug-in in first; `panes` is its UIDOC_PANES mode.
    void Start(bool plugin, const char* panes = nullptr) {
        if (plugin) {
            std::string target = program_ + "plugins/uidoc.qmx";
            std::filesystem::copy_file(std::string(UI_PLUGIN_DIR) + "uidoc.qmx", target,
                                       std::filesystem::copy_options::overwrite_existing);
            chmod(target.c_str(), 0755);
        }
        if (panes) setenv("UIDOC_PANES", panes, 1);
        else unsetenv("UIDOC_PANES");
        app_ = std::make_unique<CUiTestApp>(argc_, argv_, U16(program_));
        ASSERT_TRUE(app_->Core().InitInstance({}));
        frame_ = app_->GetFrame();
        ASSERT_NE(frame_, nullptr);
        if (plugin) {
            ASSERT_EQ(app_->Core().GetPluginCount(), 1);
            probe_ = gQueryInterface<ITestUiProbe>(app_->Core().GetPlugin(0));
            ASSERT_NE(probe_, nullptr);
        }
    }

    // A file in the work folder.
    std::u16string WorkFile(const std::string& name, const std::string& content = "text") {
        std::string path = work_ + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(content.c_str(), f);
        std::fclose(f);
        return U16(path);
    }
    static std::string ReadFile(const std::u16string& path) {
        std::string out;
        FILE* f = std::fopen(gUtf16ToUtf8(path).c_str(), "rb");
        if (!f) return out;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }
    // Lets deferred deletions and queued calls run.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    CFakeBoxes boxes_;
    CFakeDesktop desktop_;
    CFakePicker picker_;
    std::unique_ptr<CUiTestApp> app_;
    CMainFrame* frame_ = nullptr;
    ITestUiProbe* probe_ = nullptr;
    std::string root_, home_, program_, work_;

private:
    char arg0_[8] = "tessor";
    char* argv_[2] = {arg0_, nullptr};
    int argc_ = 1;
    std::string old_home_;
    bool had_home_ = false;
};

}  // namespace ui_test
