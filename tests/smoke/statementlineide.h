// The real IDE with its real plug-ins on a copy of the bundled sample, the
// start window's document open in the program editor with the focus in its
// viewer, keys typed into it as a user types them; the Java and Android
// tools may be the recording stand-ins (no device and no real tool needed).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "buildcheck.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "sampleide.h"
#include "tests/apkbuild/toolfarm.h"
#include "viewerkeyboard.h"

// The text cell of a row as the viewer lays it out.
inline std::u16string RowText(const RowInfo& info) {
    RowCell cells[kNEMaxRowCells];
    if (gBuildRowCells(info, cells, false, -1, nullptr) <= 0) return u"<no cells>";
    return cells[0].text;
}

// The IDE on a copy of the sample, the start window's document open in the
// program editor with the focus in its viewer.
class StatementLineIdeTest : public SampleIdeTest {
protected:
    void Open(const std::string& document) {
        const std::string solution_file = CopySample();
        document_ = document.empty() ? root_ + "/示例/" + U8(kSampleDocumentFile) : document;
        ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
        ASSERT_EQ(app_->Core().GetPluginCount(), 3);
        frame_->show();
        frame_->activateWindow();
        gSettleViewerEvents();
        doc_ = frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(), U16(document_).c_str(),
                                                       false, nullptr, true, false);
        ASSERT_NE(doc_, nullptr);
        window_ = frame_->GetActiveView()->GetViewerWindow();
        ASSERT_NE(window_, nullptr);
        window_->setFocus();
        gSettleViewerEvents();
        ASSERT_TRUE(window_->hasFocus());
        data_ = static_cast<CNEPrgDocData*>(doc_->GetDocument()->GetDocData(nullptr));
        ASSERT_NE(data_, nullptr);
        viewer_ = frame_->GetActiveViewer();
        ASSERT_NE(viewer_, nullptr);
        keyboard_ = std::make_unique<CViewerKeyboard>(window_);
    }
    // Opens the sample's document with the recording stand-in tools set as
    // the Java and Android SDKs; they record into `tools.record`. Call
    // through ASSERT_NO_FATAL_FAILURE.
    void OpenWithRecordingTools(const CToolFarm& tools) {
        setenv("TESSOR_RECORD_FILE", tools.record.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(Open(""));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(tools.jdk)));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"android_sdk_path", U16(tools.sdk)));
    }
    // Down or Up a row at a time until the caret's row is one `wanted`
    // accepts; its row information in info_.
    bool MoveTo(int key, const std::function<bool(const RowInfo&)>& wanted) {
        for (int i = 0; i < 200; ++i) {
            if (!data_->GetRowInfo(viewer_->GetCurrentLine() - 1, info_)) return false;
            if (wanted(info_)) return true;
            keyboard_->Key(key);
        }
        return false;
    }
    static std::function<bool(const RowInfo&)> At(const CPrgElement* e) {
        return [e](const RowInfo& row) { return row.element == e; };
    }
    CPrgElement* Argument(CPrgElement* e, int64_t i) { return e->GetChildGroup(0)->GetElementAt(i); }

    std::string document_;
    CTessorDoc* doc_ = nullptr;
    QWidget* window_ = nullptr;
    CNEPrgDocData* data_ = nullptr;
    CComQDocViewer* viewer_ = nullptr;
    std::unique_ptr<CViewerKeyboard> keyboard_;
    RowInfo info_;
};

