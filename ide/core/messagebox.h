// The IDE's message boxes: question, error, warning and information boxes
// built from entries of the message table, shown through a replaceable
// service so that tests answer them and never wait on a window.
//
// Boxes are owned by the main window (gSetMessageBoxOwner), or by the
// desktop while there is none (owner null). A text that begins with the beep
// mark beeps and is shown without it.
#pragma once

#include <cstdint>

enum class MessageBoxKind : int { Question, Error, Warning, Information };
enum class MessageBoxButtons : int { Ok, YesNo, YesNoCancel };
// Answers, numbered as the desktop's message boxes number them.
enum : int { MESSAGE_BOX_OK = 1, MESSAGE_BOX_CANCEL = 2, MESSAGE_BOX_YES = 6, MESSAGE_BOX_NO = 7 };

struct MESSAGE_BOX_REQUEST {
    void* owner;                 // the main window (QWidget*), or null for the desktop
    MessageBoxKind kind;         // icon and caption
    MessageBoxButtons buttons;
    int default_answer;          // the default button's answer
    const char16_t* caption;
    const char16_t* text;
};

class IMessageBoxService {
public:
    // Shows a modal box and answers the button chosen.
    virtual int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) = 0;
    // The beep of a kind of message.
    virtual void Beep(MessageBoxKind kind) = 0;

protected:
    ~IMessageBoxService() = default;
};

// Installs the service (null: the headless default, which writes the box to
// standard error and answers OK, No or Cancel without waiting). Answers the
// one installed before.
IMessageBoxService* gSetMessageBoxService(IMessageBoxService* service);
IMessageBoxService* gGetMessageBoxService();
// The window that owns the boxes; null while there is no main window.
void gSetMessageBoxOwner(void* main_window);
void* gGetMessageBoxOwner();

// The caption of a kind: "询问: ", "错误: ", "警告: ", "信息: ".
const char16_t* gMessageBoxCaption(MessageBoxKind kind);
void gMessageBeep(MessageBoxKind kind);

// Boxes built from message-table entries (printf arguments follow).
// Question, Yes/No; true on Yes.
bool gAskYesNo(int number, ...);
// The same with No as the default button.
bool gAskYesNoDefaultNo(int number, ...);
// Question, Yes/No/Cancel; answers MESSAGE_BOX_YES, _NO or _CANCEL.
int gAskYesNoCancel(int number, ...);
// Error box with OK; answers the button.
int gShowErrorMessage(int number, ...);
// Warning box with OK; answers the button.
int gShowWarningMessage(int number, ...);
// Error box with a ready text.
int gShowErrorText(const char16_t* text);
// True when the file does not exist, or when the user agreed to overwrite it
// (message 39, No by default).
bool gConfirmOverwrite(const char16_t* path);
