// A QPlainTextEdit as the text control of a log (foundation/logedit.h).
#pragma once

#include "platform/uiservices.h"

class QPlainTextEdit;

class CQtLogEditControl : public ILogEditControl {
public:
    explicit CQtLogEditControl(QPlainTextEdit* edit) : edit_(edit) {}
    // Lines end in "\r\n" in the log text and are blocks in the control.
    void AppendAtEnd(const std::u16string& text) override;
    void RemoveLeadingLines(int64_t n) override;

private:
    QPlainTextEdit* edit_;
};
