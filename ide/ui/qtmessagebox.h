// Message boxes of the IDE shown as Qt message boxes.
#pragma once

#include "ide/core/messagebox.h"

class CQtMessageBoxService : public IMessageBoxService {
public:
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override;
    void Beep(MessageBoxKind kind) override;
};
