// Modal dialogs answered by a test: while a CModalAnswer lives, every modal
// dialog the IDE runs is given to the test's function instead of waiting
// for a user.
#pragma once

#include <functional>
#include <utility>

#include "ide/ui/basedialog.h"

// Answers every modal dialog with a test's function while it lives; `runs`
// counts the dialogs it answered.
class CModalAnswer {
public:
    explicit CModalAnswer(std::function<int(QDialog&)> answer) {
        previous_ = gSetModalDialogRunner([this, answer](QDialog& dialog) {
            ++runs;
            return answer(dialog);
        });
    }
    ~CModalAnswer() { gSetModalDialogRunner(std::move(previous_)); }
    CModalAnswer(const CModalAnswer&) = delete;
    CModalAnswer& operator=(const CModalAnswer&) = delete;
    int runs = 0;

private:
    ModalDialogRunner previous_;
};
