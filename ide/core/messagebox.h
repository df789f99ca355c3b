// The IDE's message boxes: question, error, warning and information boxes
// built from entries of the message table. They are shown through the
// installed user-interface services (platform/uiservices.h, which also
// define the kinds, buttons and answers), or through a service of their own
// that tests install to answer them without a window.
//
// Boxes are owned by the main window (gSetMessageBoxOwner), or by the
// desktop while there is none (owner null). A text that begins with the beep
// mark beeps and is shown without it.
#pragma once

#include <cstdint>

#include "platform/uiservices.h"

// Installs a service of the IDE's boxes (null: the user-interface services
// installed at the time of each box; without those, the headless stand-in
// writes the box to standard error and answers OK, No or Cancel without
// waiting). Answers the one installed before (null for none).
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
// The same with Cancel as the default button.
int gAskYesNoCancelDefaultCancel(int number, ...);
// Error box with OK; answers the button.
int gShowErrorMessage(int number, ...);
// Warning box with OK; answers the button.
int gShowWarningMessage(int number, ...);
// Error box with a ready text.
int gShowErrorText(const char16_t* text);
// Warning box with a ready text.
int gShowWarningText(const char16_t* text);
// True when the file does not exist, or when the user agreed to overwrite it
// (message 39, No by default).
bool gConfirmOverwrite(const char16_t* path);
