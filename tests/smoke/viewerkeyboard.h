// What the smoke tests that type into the program viewer of the real IDE
// share: key and input-method events as a user's keyboard and input method
// send them, a settled event queue, and a generated file's text.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// A generated text file's text without its carriage returns.
inline std::string gReadGeneratedText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::erase(text, '\r');
    return text;
}
