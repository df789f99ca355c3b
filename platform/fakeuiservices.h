// User-interface services for tests: everything is recorded, message boxes
// are answered from a queue, and no window ever opens.
//
//   CFakeUiServices ui;               // installs itself, restores on destruction
//   ui.answers.push_back(MESSAGE_BOX_YES);
//   ... code under test ...
//   EXPECT_EQ(ui.boxes[0].caption, u"询问: ");
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/uiservices.h"

class CFakeUiServices : public IUiServices {
public:
    struct Box {
        void* owner;
        std::u16string text;
        std::u16string caption;
        MessageBoxKind kind;
        MessageBoxButtons buttons;
        int default_answer;
    };
    struct Move {
        void* window;
        UI_RECT rect;
    };

    CFakeUiServices() { previous_ = gSetUiServices(this); }
    ~CFakeUiServices() override { gSetUiServices(previous_ == this ? nullptr : previous_); }
    CFakeUiServices(const CFakeUiServices&) = delete;
    CFakeUiServices& operator=(const CFakeUiServices&) = delete;

    bool SetClipboardText(const std::u16string& text) override {
        if (clipboard_fails) return false;
        clipboard = text;
        clipboard_data_type.clear();
        clipboard_data.clear();
        return true;
    }
    bool GetClipboardText(std::u16string& text) override {
        ++clipboard_reads;
        if (clipboard_fails) return false;
        text = clipboard;
        return true;
    }
    bool SetClipboardData(const std::string& mime_type, const std::string& bytes,
                          const std::u16string& text) override {
        if (clipboard_fails) return false;
        clipboard = text;
        clipboard_data_type = mime_type;
        clipboard_data = bytes;
        return true;
    }
    bool GetClipboardData(const std::string& mime_type, std::string& bytes) override {
        ++clipboard_reads;
        if (clipboard_fails || clipboard_data_type.empty() || clipboard_data_type != mime_type) return false;
        bytes = clipboard_data;
        return true;
    }
    // Tests set the clipboard's fields directly: the serial follows what
    // they hold (read here without counting as a read).
    uint64_t GetClipboardSerial() override {
        uint64_t serial = std::hash<std::u16string>()(clipboard);
        serial = serial * 31 + std::hash<std::string>()(clipboard_data_type);
        serial = serial * 31 + std::hash<std::string>()(clipboard_data);
        return serial * 2 + (clipboard_fails ? 1 : 0);
    }
    // The formats, from the fields (asking is no read).
    bool HasClipboardText() override {
        ++clipboard_format_asks;
        return !clipboard_fails && !clipboard.empty();
    }
    bool HasClipboardData(const std::string& mime_type) override {
        ++clipboard_format_asks;
        return !clipboard_fails && !clipboard_data_type.empty() && clipboard_data_type == mime_type;
    }
    bool GetMonitorRect(void* window, UI_RECT& rect) override {
        auto it = monitors.find(window);
        if (it == monitors.end()) return false;
        rect = it->second;
        return true;
    }
    UI_RECT GetPrimaryScreenRect() override { return primary; }
    void* GetParentWindow(void* window) override {
        auto it = parents.find(window);
        return it == parents.end() ? nullptr : it->second;
    }
    void MoveWindow(void* window, const UI_RECT& rect) override { moves.push_back({window, rect}); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        boxes.push_back({r.owner, r.text ? r.text : u"", r.caption ? r.caption : u"", r.kind, r.buttons,
                         r.default_answer});
        if (answers.empty()) return gUnattendedMessageBoxAnswer(r.buttons);
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void Beep(MessageBoxKind kind) override { beeps.push_back(kind); }
    bool IsKeyDown(int32_t virtual_key) override { return keys_down.count(virtual_key) != 0; }
    IOffscreenBuffer* CreateOffscreenBuffer() override { return gCreateMemoryOffscreenBuffer(); }

    // What the code under test did, and what the fake answers.
    bool clipboard_fails = false;
    // The calls that read the clipboard's content.
    int64_t clipboard_reads = 0;
    // The calls that asked only which formats it offers.
    int64_t clipboard_format_asks = 0;
    std::u16string clipboard;
    std::string clipboard_data_type;  // empty: no bytes on the clipboard
    std::string clipboard_data;
    std::map<void*, UI_RECT> monitors;
    std::map<void*, void*> parents;
    UI_RECT primary{0, 0, 1280, 800};
    std::vector<Move> moves;
    std::vector<Box> boxes;
    std::deque<int> answers;  // MESSAGE_BOX_*; then OK, No or Cancel by the buttons
    std::vector<MessageBoxKind> beeps;
    std::set<int32_t> keys_down;

private:
    IUiServices* previous_;
};

// A log text control that keeps its text as one string.
class CFakeLogEditControl : public ILogEditControl {
public:
    void AppendAtEnd(const std::u16string& t) override { text += t; }
    void RemoveLeadingLines(int64_t n) override {
        size_t pos = 0;
        for (; n > 0 && pos < text.size(); --n) {
            size_t lf = text.find(u'\n', pos);
            pos = lf == std::u16string::npos ? text.size() : lf + 1;
        }
        text.erase(0, pos);
    }
    std::u16string text;
};
