// What the smoke tests that type into the program viewer of the real IDE
// share: key and input-method events as a user's keyboard and input method
// send them, a settled event queue, F7 with its checked output, and the
// generated Java of the sample's start window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buildcheck.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "sampleide.h"

// Key and input-method events to the focused program viewer.
class CViewerKeyboard {
public:
    explicit CViewerKeyboard(QWidget* to) : to_(to) {}
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(to_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(to_, &release);
    }
    // Text as typed: Chinese characters committed by the input method, the
    // rest as key presses.
    void Type(const std::u16string& text) {
        std::u16string chinese;
        auto commit = [&] {
            if (chinese.empty()) return;
            QInputMethodEvent event;
            event.setCommitString(QString::fromStdU16String(chinese));
            QApplication::sendEvent(to_, &event);
            chinese.clear();
        };
        for (char16_t c : text) {
            if (c >= 0x80) {
                chinese += c;
                continue;
            }
            commit();
            Key(KeyOf(c), Qt::NoModifier, QString(QChar(c)));
        }
        commit();
    }

private:
    // Qt's key codes of printable ASCII are the characters' own codes, the
    // upper-case one for a letter.
    static int KeyOf(char16_t c) {
        if (c >= u'a' && c <= u'z') return Qt::Key_A + (c - u'a');
        return int(c);
    }
    QWidget* to_;
};

inline void gSettleViewerEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A user's edit in the sample's start window shown in `window`: Ctrl+Insert
// opens a new line at the first statement of the button's click handler,
// where a comment line is typed. Call through ASSERT_NO_FATAL_FAILURE.
inline void gTypeCommentInClickHandler(CTessorDoc* doc, QWidget* window, CPrgElementGroup& root) {
    CPrgElement* handler = FindNamed(&root, PRG_METHOD, u"按钮_被单击");
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(doc->GetViewer()->GoToPosition(handler->GetChildGroup(1)->GetElementAt(0)->GetSerialNumber()));
    CViewerKeyboard keys(window);
    keys.Key(Qt::Key_Insert, Qt::ControlModifier);
    keys.Type(u"// 改过");
    keys.Key(Qt::Key_Return);
    gSettleViewerEvents();
    ASSERT_TRUE(doc->IsModified());
}

// The program viewer's window of a document view, focused as a user's click
// leaves it; null when the view has none.
inline QWidget* gFocusViewerOf(CTessorView* view) {
    QWidget* window = view ? view->GetViewerWindow() : nullptr;
    if (window) {
        window->setFocus(Qt::OtherFocusReason);
        gSettleViewerEvents();
    }
    return window;
}

// A generated text file's text without its carriage returns.
inline std::string gReadGeneratedText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::erase(text, '\r');
    return text;
}

// F7 in the viewer builds the active project: every line of the general
// page free of errors, the last one the success line; the APK it names (""
// when none).
inline std::u16string gBuildWithF7(CMainFrame& frame, CViewerKeyboard& keyboard) {
    keyboard.Key(Qt::Key_F7);
    const std::vector<std::u16string> lines = GeneralOutputLines(frame).lines;
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_FALSE(IsErrorLine(line)) << U8(line);
    EXPECT_TRUE(!lines.empty() && U8(lines.back()).find("编译并连接成功. 编译过程中共遇到了 0 个警告.") != std::string::npos)
        << Joined(lines);
    const std::u16string apk = BuiltApk(lines);
    EXPECT_FALSE(apk.empty()) << Joined(lines);
    return apk;
}

// The Java of the sample's start window, from the project folder beside the
// built APK.
inline std::string gStartWindowJava(const std::u16string& apk) {
    const std::filesystem::path project = std::filesystem::path(U8(apk)).parent_path().parent_path() / "project";
    return gReadGeneratedText(project / "src/com/example/hello/rg_QiDongLei.java");
}
