// The real IDE with the real editor plug-in, for the editor's tests of the
// main window: plug-ins copied into the program folder, key and input-method
// events, and a copy of the sample document opened in a program editor.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <filesystem>
#include <string>

#include "editor/core/nedocdata.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/prgelement.h"
#include "keyevents.h"
#include "uitest.h"

namespace ui_test {

class CCodepadIdeTest : public CUiIdeTest {
protected:
    // Copies the plug-in module `module` into the program's plug-in folder as `name`.
    void Install(const char* module, const char* name) {
        std::string target = program_ + "plugins/" + name;
        std::filesystem::copy_file(module, target);
        chmod(target.c_str(), 0755);
    }
    // Starts the IDE with codepad (and droidkit and spellin when `all`), its
    // main window shown and active. Call through ASSERT_NO_FATAL_FAILURE.
    void StartIde(bool all = true) {
        Install(CODEPAD_MODULE, "codepad.qmx");
        if (all) {
            Install(DROIDKIT_MODULE, "droidkit.qmx");
            Install(SPELLIN_MODULE, "spellin.qmx");
        }
        Start(false);
        ASSERT_EQ(app_->Core().GetPluginCount(), all ? 3 : 1);
        frame_->show();
        frame_->activateWindow();
        Settle();
    }
    struct OpenedSample {
        std::string path;  // the copy's
        CTessorDoc* doc = nullptr;
        QWidget* window = nullptr;  // the viewer's, with the focus
        CNEPrgDocData* data = nullptr;
    };
    // Starts the IDE with the three plug-ins and opens a copy of the sample's
    // main window document, the focus in its viewer. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartWithSample(OpenedSample& out) {
        ASSERT_NO_FATAL_FAILURE(StartIde());
        out.path = CopySample();
        out.doc = OpenDocument(out.path);
        ASSERT_NE(out.doc, nullptr);
        out.window = FocusViewer();
        ASSERT_NE(out.window, nullptr);
        out.data = DocData(out.doc);
        ASSERT_NE(out.data, nullptr);
    }
    // Copies the sample's main window document into the work folder; the copy's path.
    std::string CopySample() {
        std::string copy = work_ + "主窗口.q";
        std::filesystem::copy_file(SAMPLE_DOCUMENT, copy);
        return copy;
    }
    // Opens `path` with its plug-in; nullptr when it does not open.
    CTessorDoc* OpenDocument(const std::string& path) {
        return frame_->Opener().OpenDocumentWithPlugin(nullptr, U16(path).c_str(), false, nullptr, true, false);
    }
    // The active view's viewer window, given the focus; nullptr when there is none.
    QWidget* FocusViewer() {
        QWidget* window = frame_->GetActiveView()->GetViewerWindow();
        if (window) window->setFocus();
        Settle();
        return window;
    }
    // Presses Down in `window` until the caret row of `viewer` (the active
    // viewer when null) is of `row_kind`, at most `tries` times; the last
    // caret row read in `info`.
    void DownToRowKind(QWidget* window, CNEPrgDocData* data, int32_t row_kind, int tries, RowInfo& info,
                       CComQDocViewer* viewer = nullptr) {
        for (int i = 0; i < tries &&
                        data->GetRowInfo((viewer ? viewer : frame_->GetActiveViewer())->GetCurrentLine() - 1, info) &&
                        info.row_kind != row_kind;
             ++i)
            Key(window, Qt::Key_Down);
    }
    // Starts with the sample as StartWithSample does and presses Down until
    // the caret row is of `row_kind`, at most `tries` times; that row read in
    // `info`. Call through ASSERT_NO_FATAL_FAILURE.
    void StartDownToRowKind(OpenedSample& sample, int32_t row_kind, int tries, RowInfo& info) {
        ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
        DownToRowKind(sample.window, sample.data, row_kind, tries, info);
        ASSERT_EQ(info.row_kind, row_kind);
    }
    // The caret's row of the active viewer (its line is the row + 1); an
    // empty row (NE_ROW_NONE) when there is none.
    RowInfo CaretRow(CNEPrgDocData* data) {
        RowInfo info;
        data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info);
        return info;
    }
    // Appends `count` output statements to the method of a statement row and
    // lays the rows out anew in every viewer. Call through
    // ASSERT_NO_FATAL_FAILURE.
    static void AppendOutputLines(CNEPrgDocData* data, const RowInfo& statement, int count) {
        CPrgElement* method = statement.element->FindEnclosingMethod();
        ASSERT_NE(method, nullptr);
        for (int i = 0; i < count; ++i)
            method->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"输出(\"一行\")");
        data->LayoutRows(true);
        data->UpdateAllViewers(nullptr, false);
    }
    static CNEPrgDocData* DocData(CTessorDoc* doc) {
        return static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr));
    }
    static void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = QString()) {
        gSendKey(to, key, mods, text);
    }
    static void Commit(QWidget* to, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(to, &event);
    }
    // The first statement line (in document order) whose text is `text`.
    static CPrgElement* FindStatement(CPrgElementGroup* group, const std::u16string& text) {
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() == PRG_STATEMENT && std::u16string(e->GetStatementLineText().GetText()) == text)
                return e;
            if (CPrgElement* found = FindStatement(e->GetChildGroup(1), text)) return found;
        }
        return nullptr;
    }
};

}  // namespace ui_test
