/*
 * Shows the IDE's message boxes through a single service: the one installed with
 * gSetMessageBoxService, otherwise the user-interface services fetched again for each box. Every
 * box formats its text from a message-table number and printf arguments, or takes a ready text. It
 * then strips a leading beep mark and beeps, and fills a MESSAGE_BOX_REQUEST with the current
 * owner and the kind's caption. The service's answer is returned unchanged. The installed service
 * and owner are file-level state shared by all boxes.
 */
#include "ide/core/messagebox.h"

#include <sys/stat.h>

#include <cstdarg>
#include <string>

#include "ide/core/messagetable.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

IMessageBoxService* g_service = nullptr;
void* g_owner = nullptr;

// The fallback is looked up on each call, so services installed after startup are picked up.
IMessageBoxService* Service() { return g_service ? g_service : gGetUiServices(); }

int Show(MessageBoxKind kind, MessageBoxButtons buttons, int default_answer, std::u16string text) {
    IMessageBoxService* service = Service();
    // The beep comes before the box, and the text passed on no longer holds the mark.
    if (gTakeBeepMark(text)) service->Beep(kind);
    // The request keeps a pointer into text, which stays alive until ShowMessageBox returns.
    MESSAGE_BOX_REQUEST request{g_owner, kind, buttons, default_answer, gMessageBoxCaption(kind), text.c_str()};
    return service->ShowMessageBox(request);
}

// The va_list is used once; each public caller brackets exactly one ShowV with va_start and
// va_end.
int ShowV(MessageBoxKind kind, MessageBoxButtons buttons, int default_answer, int number, va_list args) {
    return Show(kind, buttons, default_answer, gFormatIdeMessageV(number, args));
}

}  // namespace

IMessageBoxService* gSetMessageBoxService(IMessageBoxService* service) {
    IMessageBoxService* old = g_service;
    g_service = service;
    return old;
}

IMessageBoxService* gGetMessageBoxService() { return Service(); }
void gSetMessageBoxOwner(void* main_window) { g_owner = main_window; }
void* gGetMessageBoxOwner() { return g_owner; }

const char16_t* gMessageBoxCaption(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::Question: return gGetIdeMessage(kMsgCaptionQuestion);
    case MessageBoxKind::Error: return gGetIdeMessage(kMsgCaptionError);
    case MessageBoxKind::Warning: return gGetIdeMessage(kMsgCaptionWarning);
    // Any kind other than the three above gets the information caption.
    default: return gGetIdeMessage(kMsgCaptionInformation);
    }
}

void gMessageBeep(MessageBoxKind kind) { Service()->Beep(kind); }

bool gAskYesNo(int number, ...) {
    va_list args;
    va_start(args, number);
    // Yes is the default button, and only the answer MESSAGE_BOX_YES gives true.
    int answer = ShowV(MessageBoxKind::Question, MessageBoxButtons::YesNo, MESSAGE_BOX_YES, number, args);
    va_end(args);
    return answer == MESSAGE_BOX_YES;
}

bool gAskYesNoDefaultNo(int number, ...) {
    va_list args;
    va_start(args, number);
    int answer = ShowV(MessageBoxKind::Question, MessageBoxButtons::YesNo, MESSAGE_BOX_NO, number, args);
    va_end(args);
    return answer == MESSAGE_BOX_YES;
}

int gAskYesNoCancel(int number, ...) {
    va_list args;
    va_start(args, number);
    // The raw answer is returned so callers can tell No from Cancel.
    int answer = ShowV(MessageBoxKind::Question, MessageBoxButtons::YesNoCancel, MESSAGE_BOX_YES, number, args);
    va_end(args);
    return answer;
}

int gAskYesNoCancelDefaultCancel(int number, ...) {
    va_list args;
    va_start(args, number);
    int answer = ShowV(MessageBoxKind::Question, MessageBoxButtons::YesNoCancel, MESSAGE_BOX_CANCEL, number, args);
    va_end(args);
    return answer;
}

int gShowErrorMessage(int number, ...) {
    va_list args;
    va_start(args, number);
    int answer = ShowV(MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK, number, args);
    va_end(args);
    return answer;
}

int gShowWarningMessage(int number, ...) {
    va_list args;
    va_start(args, number);
    int answer = ShowV(MessageBoxKind::Warning, MessageBoxButtons::Ok, MESSAGE_BOX_OK, number, args);
    va_end(args);
    return answer;
}

int gShowErrorText(const char16_t* text) {
    // A null text is shown as an empty box text.
    return Show(MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK, text ? text : u"");
}

int gShowWarningText(const char16_t* text) {
    return Show(MessageBoxKind::Warning, MessageBoxButtons::Ok, MESSAGE_BOX_OK, text ? text : u"");
}

bool gConfirmOverwrite(const char16_t* path) {
    struct stat st;
    // A null or empty path, or any stat failure, answers true without asking. Only a path that
    // stat finds is offered to the user, as the %s of message 39.
    if (!path || !*path || ::stat(gNativePath(path).c_str(), &st) != 0) return true;
    return gAskYesNoDefaultNo(kMsgConfirmOverwrite, path);
}
