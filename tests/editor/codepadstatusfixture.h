// The class document of CCodepadClassTest (class 甲 with member 成员 and
// method 计算 with parameter 参) with the plug-in on a recording status bar
// and the fake user-interface services: the test gives the method's body,
// then shows the document in a viewer.
#pragma once

#include <QWidget>

#include <string>

#include "codepadfixture.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"
#include "recordingstatebar.h"

class CCodepadStatusClassTest : public CCodepadClassTest {
protected:
    CCodepadStatusClassTest() : CCodepadClassTest(800, 600) { plugin_.LoadLib(&host_); }
    ~CCodepadStatusClassTest() override {
        if (viewer_) viewer_->Close(0);
        plugin_.UnloadLib();
    }

public:
    // A statement line of the body (or of `parent`), parsed when it has text.
    CPrgElement* Line(const std::u16string& text, CPrgElement* parent = nullptr) {
        CPrgElement* owner = parent ? parent : method_;
        CPrgElement* line = owner->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        line->SetText(text.c_str());
        if (!text.empty()) {
            EXPECT_EQ(Data().ReparseStatement(line), 0) << gUtf16ToUtf8(text);
        }
        return line;
    }

protected:
    // The rows laid out and the document's viewer made.
    void Show() {
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        window_->resize(800, 600);
    }
    // The caret to a place (extending the selection), as a click puts it.
    void CaretAt(int64_t row, int32_t cell, int64_t character, bool extend = false) {
        ASSERT_GE(row, 0);
        viewer_->SetCaret(NE_CARET{row, cell, character}, extend);
    }
    std::string Tree() { return gDumpNETree(Data().GetRootGroup(), true); }

    CStateBarHost host_;
    CFakeUiServices ui_;
    QWidget* window_ = nullptr;
};
