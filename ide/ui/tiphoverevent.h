// A hover request of the IDE's tip window, sent to the window under a
// resting mouse with the event type that IComPluginOwner::GetTipWindowMessage
// answers. A window that has a tip writes its text (tip mark-up) into the
// request's buffer, may change the offset, and sets the answer to 1.
#pragma once

#include <QEvent>

#include <cstdint>

#include "ide/core/viewercontract.h"

class CTipHoverEvent : public QEvent {
public:
    CTipHoverEvent(int type, TIP_HOVER_REQUEST* request) : QEvent(QEvent::Type(type)), request_(request) {}
    TIP_HOVER_REQUEST* GetRequest() const { return request_; }
    int64_t GetAnswer() const { return answer_; }
    void SetAnswer(int64_t answer) { answer_ = answer; }

private:
    TIP_HOVER_REQUEST* request_;
    int64_t answer_ = 0;
};
