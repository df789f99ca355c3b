// The IDE opens a program document through the real codepad module in an
// MDI view.
#include <QMdiArea>

#include <filesystem>

#include "foundation/stream.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "uitest.h"

namespace ui_test {
namespace {

// Whether two element trees hold the same elements.
bool SameGroup(const CPrgElementGroup* a, const CPrgElementGroup* b);
// Two elements match only when type, id, subkind, both flag sets, the four texts and every
// attribute name and value agree in order; the comparison then recurses into child groups 0 and 1
// through SameGroup, which is declared above so the two functions can call each other.
bool SameElement(const CPrgElement* a, const CPrgElement* b) {
    if (a->GetType() != b->GetType() || a->GetId() != b->GetId() || a->GetSubkind() != b->GetSubkind() ||
        a->GetDeclFlags() != b->GetDeclFlags() || a->GetViewFlags() != b->GetViewFlags() ||
        gTextCmp(a->GetText(), b->GetText()) != 0 || gTextCmp(a->GetTypeText(), b->GetTypeText()) != 0 ||
        gTextCmp(a->GetRemarkText(), b->GetRemarkText()) != 0 ||
        gTextCmp(a->GetCommentText(), b->GetCommentText()) != 0 || a->GetAttributeCount() != b->GetAttributeCount())
        return false;
    for (int64_t i = 0; i < a->GetAttributeCount(); ++i)
        if (gTextCmp(a->GetAttributeAt(i)->GetName(), b->GetAttributeAt(i)->GetName()) != 0 ||
            gTextCmp(a->GetAttributeAt(i)->GetValue(), b->GetAttributeAt(i)->GetValue()) != 0)
            return false;
    return SameGroup(a->GetChildGroup(0), b->GetChildGroup(0)) && SameGroup(a->GetChildGroup(1), b->GetChildGroup(1));
}
bool SameGroup(const CPrgElementGroup* a, const CPrgElementGroup* b) {
    // A null group counts as zero elements, so a missing child group matches a present but empty
    // one.
    int64_t na = a ? a->GetCount() : 0, nb = b ? b->GetCount() : 0;
    if (na != nb) return false;
    for (int64_t i = 0; i < na; ++i)
        if (!SameElement(a->GetElementAt(i), b->GetElementAt(i))) return false;
    return true;
}

class CodepadMdiTest : public CUiIdeTest {};

TEST_F(CodepadMdiTest, TheSampleWindowOpensSavesAndReopens) {
    std::string target = program_ + "plugins/codepad.qmx";
    // The codepad module is copied into the plug-ins folder and made executable before Start, so
    // the check below expects exactly one loaded plug-in.
    std::filesystem::copy_file(CODEPAD_MODULE, target);
    chmod(target.c_str(), 0755);
    Start(false);
    ASSERT_EQ(app_->Core().GetPluginCount(), 1);

    std::string copy = work_ + "主窗口.q";
    // The sample is copied so that saving never writes over the shared test input.
    std::filesystem::copy_file(SAMPLE_DOCUMENT, copy);
    CTessorDoc* doc = frame_->Opener().OpenDocumentWithPlugin(nullptr, U16(copy).c_str(), false, nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(frame_->GetMdiArea()->subWindowList().size(), 1);
    ASSERT_NE(frame_->GetActiveViewer(), nullptr);
    QWidget* window = frame_->GetActiveView()->GetViewerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(frame_->GetActiveView()->isAncestorOf(window));

    CComQDocument* document = doc->GetDocument();
    ASSERT_NE(document, nullptr);
    // The program data must be found under the ".mem.1" key and not under ".2".
    CComObject* data = document->GetDocData(u"zerin.prg_doc_data.mem.1");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(document->GetDocData(u"zerin.prg_doc_data.mem.2"), nullptr);
    auto* prg = static_cast<CPrgDocData*>(data);
    EXPECT_GT(prg->GetRowCount(), 3);

    // Saved elsewhere and read back: the same element tree.
    std::u16string saved = U16(work_ + "saved.q");
    ASSERT_TRUE(document->SaveDocument(saved.c_str()));
    // Reading the saved file into a fresh CPrgDocData checks the saved bytes themselves rather
    // than the open document's memory.
    CPrgDocData* reread = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*reread, saved.c_str()));
    EXPECT_TRUE(SameGroup(&prg->GetRootGroup(), &reread->GetRootGroup()));
    // Matching next ids means that elements created after a reload cannot take an id already in
    // use.
    EXPECT_EQ(reread->GetNextId(), prg->GetNextId());
    reread->Release();

    // Closing the window ends the viewer and its window.
    QPointer<QWidget> watch(window);
    EXPECT_TRUE(doc->CloseWithSavePrompt(true));
    Settle();
    EXPECT_TRUE(watch.isNull());
}

}  // namespace
}  // namespace ui_test
