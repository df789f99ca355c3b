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
    void Open(const std::string& document) { OpenSolution(CopySample(), document); }
    // Opens a solution and one of its documents ("": the sample's program
    // document). Call through ASSERT_NO_FATAL_FAILURE.
    void OpenSolution(const std::string& solution_file, const std::string& document) {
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
    // The start window's text, on its own row below the click handler's
    // call (unfolded first where it is folded), gets a "很" in front; the
    // line is compiled again ("编译全部语句", Shift+Enter) and saved
    // (Ctrl+S), as a user does before F7. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void EditTheStartWindowText() {
        const auto is_text = [](const RowInfo& row) {
            const CPrgElement* parent = row.element ? row.element->GetParentElement() : nullptr;
            return row.element && std::u16string(row.element->GetText()).rfind(u"\"", 0) == 0 && parent &&
                   std::u16string(parent->GetText()) == u"置文本";
        };
        const auto is_call = [](const RowInfo& row) {
            const CPrgElement* parent = row.element ? row.element->GetParentElement() : nullptr;
            return row.row_kind == NE_ROW_STATEMENT && parent && std::u16string(parent->GetText()) == u"按钮_被单击";
        };
        if (!MoveTo(Qt::Key_Up, is_text) && !MoveTo(Qt::Key_Down, is_text)) {
            // the handler's first statement, from the class row down
            const auto is_class = [](const RowInfo& row) { return row.row_kind == NE_ROW_CLASS; };
            ASSERT_TRUE(MoveTo(Qt::Key_Up, is_class) || MoveTo(Qt::Key_Down, is_class));
            ASSERT_TRUE(MoveTo(Qt::Key_Down, is_call));
            CPrgElement* call = info_.element;
            ASSERT_TRUE(viewer_->RunCommand(4, nullptr));  // 展开
            CPrgElement* method_call = Argument(call, 1);
            ASSERT_TRUE(MoveTo(Qt::Key_Down, At(method_call)));
            if (method_call->GetViewFlags() & PRG_VIEW_FOLDED) {
                ASSERT_TRUE(viewer_->RunCommand(4, nullptr));
            }
            ASSERT_TRUE(MoveTo(Qt::Key_Down, At(Argument(method_call, 0))));
        }
        CPrgElement* call = info_.element->GetParentElement()->GetParentElement();
        keyboard_->Key(Qt::Key_Home);
        keyboard_->Key(Qt::Key_Right);
        keyboard_->Type(u"很");
        keyboard_->Key(Qt::Key_Return, Qt::ShiftModifier, "\r");
        ASSERT_FALSE(call->NeedsReparse());
        keyboard_->Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(doc_->GetDocument()->IsModified());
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

