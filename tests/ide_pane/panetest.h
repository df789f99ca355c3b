// Shared pieces of the pane tests: the offscreen application, a message box
// service that records and answers, and a picker service that answers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <deque>
#include <string>
#include <vector>

#include "ide/core/messagebox.h"
#include "ide/ui/pickerservice.h"

namespace pane_test {

// QApplication holds on to argc and argv, hence statics that live as long as the process. A second
// call finds the instance and creates nothing.
inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "ide_pane_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The application made by EnsureApp goes at the end of the run.
class CQtAppEnvironment : public ::testing::Environment {
public:
    // Runs after every test, so the application made by EnsureApp is deleted exactly once.
    void TearDown() override { delete QApplication::instance(); }
};
// As an inline variable it exists once across every test file that includes this header, so the
// environment is registered once during static initialisation.
inline ::testing::Environment* const g_qt_app_environment = ::testing::AddGlobalTestEnvironment(new CQtAppEnvironment);

// Records every box; answers from a queue, then OK, No or Cancel.
class CRecordingMessageBoxes : public IMessageBoxService {
public:
    struct Box {
        MessageBoxKind kind;
        std::u16string caption;
        std::u16string text;
    };
    // The previous service is kept and the destructor puts it back, so nested instances must end
    // in reverse order of creation.
    CRecordingMessageBoxes() { previous_ = gSetMessageBoxService(this); }
    ~CRecordingMessageBoxes() { gSetMessageBoxService(previous_); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        // A null caption or text is recorded as empty.
        boxes.push_back({r.kind, r.caption ? r.caption : u"", r.text ? r.text : u""});
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        // Once the queue is empty, a box with only an OK button gets OK and every other box gets
        // No.
        return r.buttons == MessageBoxButtons::Ok ? MESSAGE_BOX_OK : MESSAGE_BOX_NO;
    }
    // Beeps are neither recorded nor counted.
    void Beep(MessageBoxKind) override {}

    std::vector<Box> boxes;
    std::deque<int> answers;

private:
    IMessageBoxService* previous_;
};

// Answers every picker from its fields; counts the calls.
class CFakePickers : public IPickerService {
public:
    // Installs itself like the message boxes and restores the previous picker service at its end.
    CFakePickers() { previous_ = gSetPickerService(this); }
    ~CFakePickers() { gSetPickerService(previous_); }
    bool PickOpenFiles(QWidget*, const std::u16string& title, const std::u16string& filter,
                       const std::u16string& start, bool multiple, std::vector<std::u16string>& paths) override {
        ++calls;
        last_title = title;
        last_filter = filter;
        last_start = start;
        // An empty files list plays a cancelled dialog; multiple is ignored.
        paths = files;
        return !files.empty();
    }
    bool PickFolder(QWidget*, const std::u16string& start, std::u16string& chosen) override {
        ++calls;
        last_start = start;
        chosen = folder;
        return !folder.empty();
    }
    bool PickColor(QWidget*, uint32_t initial, uint32_t& chosen) override {
        ++calls;
        // initial is ignored. Without has_color the call reports a cancel and leaves chosen
        // untouched.
        if (!has_color) return false;
        chosen = color;
        return true;
    }
    bool PickFont(QWidget*, const std::u16string& text, bool fixed, std::u16string& chosen) override {
        ++calls;
        // last_start is shared by the pickers that take a starting value; for fonts it holds the
        // current font text.
        last_start = text;
        last_fixed = fixed;
        chosen = font;
        return !font.empty();
    }

    int calls = 0;
    std::vector<std::u16string> files;
    std::u16string folder, font;
    bool has_color = false;
    uint32_t color = 0;
    std::u16string last_title, last_filter, last_start;
    bool last_fixed = false;

private:
    IPickerService* previous_;
};

}  // namespace pane_test
