// The editor's plug-in object, document manager, document and viewer
// objects, used directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "fakehostowner.h"
#include "foundation/pathutil.h"
#include "ide/core/plugincommands.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

// Copies the command id of each of the plug-in's context-menu entries, up to the count it reports.
std::vector<int64_t> MenuCommands(const CNEComLibPlugin& plugin) {
    std::vector<int64_t> commands;
    for (int64_t i = 0; i < plugin.GetViewerCommandCount(); ++i) commands.push_back(plugin.GetViewerCommands()[i].command);
    return commands;
}

// The plug-in's own context-menu commands. The value 0x7FFFFFFF appears twice inside the list and
// once more ahead of any commands other plug-ins add. The trailing 0 stays last when the list is
// extended.
const std::vector<int64_t> kDefaultMenu = {-4, -5, -6, 20, 1, 2, 0x7FFFFFFF, 15, 18, 16, 17, 19, 14, 0x7FFFFFFF,
                                           22, 23, 21, 8, 0};

// A processor with no plug-in object and no functions that declines every call. The tests compare
// only its address as an entry's owner.
class CDummyProcessor : public IComFunctionProcessor {
public:
    CComObject* GetPluginObject() override { return nullptr; }
    const FUNCTION_SET* GetFunctionSet() override { return nullptr; }
    bool ProcessFunction(int64_t, FUNCTION_STATE*) override { return false; }
};

TEST(CodepadPluginTest, AnswersItsInterfacesAndDescribesItself) {
    CNEComLibPlugin plugin;
    EXPECT_NE(gQueryInterface<IComLibLoadAndUnLoad>(&plugin), nullptr);
    EXPECT_NE(gQueryInterface<IComVersion>(&plugin), nullptr);
    EXPECT_NE(gQueryInterface<IComLibInfo>(&plugin), nullptr);
    // Asked for the document-manager interface, the plug-in answers with its manager member, while
    // the manager itself does not answer that interface.
    EXPECT_EQ(gQueryInterface<IComQDocManager>(&plugin), static_cast<IComQDocManager*>(&plugin.GetDocManager()));
    EXPECT_NE(gQueryInterface<IComFunctionProcessor>(&plugin), nullptr);
    EXPECT_NE(gQueryInterface<IComNEPluginPublic>(&plugin), nullptr);
    EXPECT_EQ(gQueryInterface<IComProjectManager>(&plugin), nullptr);
    EXPECT_EQ(gQueryInterface<IComQDocManager>(&plugin.GetDocManager()), nullptr);

    struct {
        int32_t version, language, kind;
        bool accepted;
    } versions[] = {{1, 2052, 1, true}, {2, 2052, 1, true}, {3, 2052, 1, false}, {2, 1033, 1, false},
                    {2, 2052, 0, false}};
    // Versions 1 and 2 with language 2052 and kind 1 are accepted. Version 3, language 1033 and
    // kind 0 are each refused.
    for (auto v : versions) EXPECT_EQ(plugin.CheckHostVersion(v.version, v.language, v.kind), v.accepted);

    const LIB_INFO* info = plugin.GetLibInfo();
    EXPECT_EQ(std::u16string(info->id), u"zerin.plugin.ne.1");
    EXPECT_EQ(std::u16string(info->display_name), u"青岚程序管理器");
    EXPECT_EQ(info->language_id, 0x0804);
    const DOC_TYPE* types = plugin.GetDocManager().GetDocumentTypes();
    EXPECT_EQ(std::u16string(types[0].extension), u"q");
    EXPECT_EQ(types[0].kind, 2);
    EXPECT_EQ(types[0].icon_id, 1000);
    // The document-type array ends with an entry whose id is empty, and the setting groups end
    // with a null group.
    EXPECT_EQ(std::u16string(types[1].id), u"");

    const SETTING_GROUP_ENTRY* groups = plugin.GetSettingGroups();
    EXPECT_EQ(std::u16string(groups[0].group->GetGroupId()), u"global");
    EXPECT_EQ(std::u16string(groups[1].group->GetGroupId()), u"ne_doc");
    EXPECT_EQ(groups[2].kind, kSettingGroupHistory);
    EXPECT_EQ(std::u16string(groups[2].group->GetGroupId()), u"history");
    EXPECT_EQ(groups[3].group, nullptr);
}

TEST(CodepadPluginTest, CommandTable) {
    const FUNCTION_ENTRY* f = gGetNEFunctions();
    // The function table ends at the first entry with id 0, and all 22 entries before it carry the
    // document flag.
    int n = 0;
    while (f[n].id != 0) ++n;
    EXPECT_EQ(n, 22);
    for (int i = 0; i < n; ++i) EXPECT_EQ(f[i].flags & kFunctionDocument, kFunctionDocument) << i;
    struct {
        int index;
        int64_t id, flags, menu, hot_key;
    } rows[] = {{0, 20, 9, 1, 0x79},   {3, 3, 9, 1, 0x200D},  {4, 4, 13, 1, 0},       {8, 14, 9, 1, 0x802D},
                {15, 6, 9, 1, 0xA00D}, {20, 10, 8, -1, 0xA0DD}, {21, 21, 8, -1, 0x2047}};
    for (auto r : rows) {
        EXPECT_EQ(f[r.index].id, r.id);
        EXPECT_EQ(f[r.index].flags, r.flags);
        EXPECT_EQ(f[r.index].menu_index, r.menu);
        EXPECT_EQ(f[r.index].hot_key, r.hot_key);
    }
    EXPECT_EQ(std::u16string(f[1].submenu), u"缩进/折叠(&C)");
    CNEComLibPlugin plugin;
    EXPECT_TRUE(plugin.ProcessFunction(5, nullptr));
    EXPECT_FALSE(plugin.ProcessFunction(-2, nullptr));
}

TEST(CodepadPluginTest, OtherPluginsExtendTheContextMenu) {
    CNEComLibPlugin plugin;
    EXPECT_EQ(MenuCommands(plugin), kDefaultMenu);
    CDummyProcessor first, second, own;
    const NE_VIEWER_COMMAND a[] = {{nullptr, 2, u""}, {&own, 3, u"子菜单"}, {nullptr, 0, u""}};
    const NE_VIEWER_COMMAND b[] = {{nullptr, 7, u""}, {nullptr, 0, u""}};
    const NE_VIEWER_COMMAND none[] = {{nullptr, 0, u""}};
    // A list with only its closing entry, or a list with no processor, is not added.
    plugin.AddViewerCommands(none, &first);
    plugin.AddViewerCommands(a, nullptr);
    EXPECT_EQ(MenuCommands(plugin), kDefaultMenu);

    // Added entries go after the plug-in's own ones, before the final 0, behind one 0x7FFFFFFF.
    // With 18 defaults before that value, index 19 is the first added entry. Entries without an
    // owner take the processor passed with their list, while an entry naming its own owner keeps
    // it and its text.
    plugin.AddViewerCommands(a, &first);
    plugin.AddViewerCommands(b, &second);
    std::vector<int64_t> expected(kDefaultMenu.begin(), kDefaultMenu.end() - 1);
    expected.insert(expected.end(), {0x7FFFFFFF, 2, 3, 7, 0});
    EXPECT_EQ(MenuCommands(plugin), expected);
    const NE_VIEWER_COMMAND* menu = plugin.GetViewerCommands();
    EXPECT_EQ(menu[19].owner, &first);
    EXPECT_EQ(menu[20].owner, &own);
    EXPECT_EQ(std::u16string(menu[20].text), u"子菜单");
    EXPECT_EQ(menu[21].owner, &second);

    // Unloading drops every added entry and restores the default list.
    plugin.UnloadLib();
    EXPECT_EQ(MenuCommands(plugin), kDefaultMenu);
}

TEST(CodepadPluginTest, CreatesDocumentsOfItsExtensionOnly) {
    CNEComLibPlugin plugin;
    IComQDocManager& manager = plugin.GetDocManager();
    EXPECT_EQ(manager.GetPluginObject(), &plugin);
    CComObject* document = nullptr;
    // Any other extension, the empty one, or a null one makes CreateDocument return 1 with no
    // document. "Q" is accepted, so the extension is matched regardless of case, and success
    // returns 0.
    for (const char16_t* other : {u"qq", u"", u"qsln"}) {
        EXPECT_EQ(manager.CreateDocument(other, &document), 1);
        EXPECT_EQ(document, nullptr);
    }
    EXPECT_EQ(manager.CreateDocument(nullptr, &document), 1);
    ASSERT_EQ(manager.CreateDocument(u"Q", &document), 0);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->IsKindOf(CComNEDocument::ClassName()));
    ASSERT_TRUE(document->IsKindOf(CComQDocument::ClassName()));
    auto* doc = static_cast<CComNEDocument*>(document);
    EXPECT_EQ(doc->GetViewerKind(), kViewerKindSplitView);
    EXPECT_EQ(doc->GetDocManager(), &manager);

    // The data is looked up by id. A null id returns the same default data, and an unknown id
    // returns null.
    CComObject* data = doc->GetDocData(u"zerin.prg_doc_data.mem.1");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsKindOf(CNEPrgDocData::ClassName()));
    EXPECT_TRUE(data->IsKindOf(CPrgDocData::ClassName()));
    EXPECT_EQ(doc->GetDocData(u"zerin.prg_doc_data.mem.2"), nullptr);
    EXPECT_EQ(doc->GetDocData(nullptr), data);
    // Read-only set on the document also reaches its data.
    doc->SetReadOnly(true);
    EXPECT_TRUE(doc->IsReadOnly());
    EXPECT_TRUE(doc->GetData().IsReadOnly());
    document->Release();
}

class CodepadDocumentTest : public CCodepadDocTest<> {
protected:
    // Each test gets its own temporary folder for saved files. The destructor closes the document
    // before the folder is removed.
    CodepadDocumentTest() : CCodepadDocTest(400, 300) {
        char pattern[] = "/tmp/tessor-codepad-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~CodepadDocumentTest() override {
        CloseDocument();
        std::filesystem::remove_all(folder_);
    }
    CComNEDocViewer* NewViewer(CFakeViewerOwner& owner) {
        // Creates a viewer under the fixture's parent widget, reporting to the given owner.
        return static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &owner));
    }

    std::string folder_;
};

TEST_F(CodepadDocumentTest, ViewersComeAndGo) {
    CFakeViewerOwner owner1, owner2;
    CComNEDocViewer* v1 = NewViewer(owner1);
    CComNEDocViewer* v2 = NewViewer(owner2);
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v1->IsKindOf(CComQDocViewer::ClassName()));
    EXPECT_EQ(doc_->GetData().GetViewerCount(), 2);
    EXPECT_EQ(v1->GetDocument(), doc_);
    EXPECT_EQ(v1->GetViewerOwner(), &owner1);
    EXPECT_EQ(owner1.range_max[1], 3);  // a new document: package and class, four rows
    auto* window = static_cast<QWidget*>(v1->GetWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), parent_);

    // The caret row's element is the position the output pane keeps.
    EXPECT_EQ(v1->GetCurrentLine(), 2);  // the package's entry
    // The current position is the serial number of the caret row's element: 1 for the package and
    // 2 for the class. GoToPosition accepts only such serials, so 0 and 99 fail.
    EXPECT_EQ(v1->GetCurrentPosition(), 1);
    CPrgElement* cls = doc_->GetData().GetRootGroup().GetElementAt(1);
    EXPECT_TRUE(v1->GoToPosition(cls->GetSerialNumber()));
    EXPECT_EQ(v1->GetCaret().row, 3);
    EXPECT_EQ(v1->GetCurrentPosition(), 2);
    EXPECT_FALSE(v1->GoToPosition(0));
    EXPECT_FALSE(v1->GoToPosition(99));
    EXPECT_FALSE(v1->HasSelection());

    // Closing one leaves the other in the list and working.
    v1->Close(0);
    EXPECT_EQ(doc_->GetData().GetViewerCount(), 1);
    EXPECT_EQ(doc_->GetData().GetViewer(0), v2);
    EXPECT_EQ(parent_->findChildren<CNEPrgViewerWnd*>().size(), 1);
    // A refresh keeps the remaining viewer's caret on its row.
    doc_->RefreshViewers();
    EXPECT_EQ(v2->GetCurrentLine(), 2);

    // The document's end closes the viewers still open, windows too.
    doc_->Release();
    // The document has been released here, so doc_ is cleared.
    doc_ = nullptr;
    EXPECT_TRUE(parent_->findChildren<CNEPrgViewerWnd*>().isEmpty());
}

TEST_F(CodepadDocumentTest, SavedAndLoadedWithUndoAndViewers) {
    CNEPrgDocData& data = doc_->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"主窗口");
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    method->SetText(u"启动");
    data.LayoutRows(true);
    std::u16string path = gUtf8ToUtf16(folder_ + "/a.q");
    // Saving clears the modified state. The extra class name and method make the viewer's scroll
    // range reach 6, which is seven rows.
    ASSERT_TRUE(doc_->SaveDocument(path.c_str()));
    EXPECT_FALSE(doc_->IsModified());

    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(owner.range_max[1], 6);

    // An edit that can be undone through the viewer's standard commands.
    int32_t caret = 0;
    // One recorded edit takes these steps in order: a pending snapshot of the caret, the change
    // begun on the element, the text set, the change committed, then CommitEdit, which returns
    // true because something changed.
    data.SetPendingSnapshot(&caret, 4);
    data.BeginContentChange(method);
    method->SetText(u"开始");
    data.CommitContentChange(false);
    ASSERT_TRUE(data.CommitEdit(&caret, 4, false));
    EXPECT_TRUE(doc_->IsModified());
    FUNCTION_STATE state{};
    // With a state block the call reports the command's state: flags 0 while an edit can be
    // undone, and the disabled flag once none is left.
    EXPECT_TRUE(viewer->RunCommand(kEditUndo, &state));
    EXPECT_EQ(state.flags, 0u);
    // Undoing the only recorded edit restores the saved text, and with it the unmodified state.
    EXPECT_TRUE(viewer->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(std::u16string(method->GetText()), u"启动");
    EXPECT_FALSE(doc_->IsModified());
    state = FUNCTION_STATE{};
    EXPECT_TRUE(viewer->RunCommand(kEditUndo, &state));
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));

    // Another document loads the file: an equal tree.
    CComObject* created = nullptr;
    plugin_.GetDocManager().CreateDocument(u"q", &created);
    auto* other = static_cast<CComNEDocument*>(created);
    ASSERT_TRUE(other->LoadDocument(path.c_str()));
    CPrgElementGroup& root = other->GetData().GetRootGroup();
    ASSERT_EQ(root.GetCount(), 2);
    EXPECT_EQ(std::u16string(root.GetElementAt(1)->GetText()), u"主窗口");
    EXPECT_EQ(std::u16string(root.GetElementAt(1)->GetChildGroup(1)->GetElementAt(0)->GetText()), u"启动");
    // The loaded tree has the same two root elements and seven rows. A clone keeps as many id map
    // entries as its source.
    EXPECT_EQ(other->GetData().GetRowCount(), 7);
    CComNEDocument* copy = other->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetData().GetIdMapCount(), other->GetData().GetIdMapCount());
    copy->Release();
    other->Release();

    // A file that is no program document changes nothing, viewers included.
    std::u16string bad = gUtf8ToUtf16(folder_ + "/bad.q");
    gWriteWholeFile(bad.c_str(), "not a document", 14);
    viewer->SetCaret(NE_CARET{5, 0, 0}, false);
    // A file that fails to load leaves the rows and the viewer's caret as they were.
    EXPECT_FALSE(doc_->LoadDocument(bad.c_str()));
    EXPECT_EQ(viewer->GetCaret().row, 5);
    EXPECT_EQ(data.GetRowCount(), 7);
    // A good load refreshes the viewer.
    ASSERT_TRUE(doc_->LoadDocument(path.c_str()));
    EXPECT_EQ(owner.range_max[1], 6);
    viewer->Close(0);
}

TEST_F(CodepadDocumentTest, TextAtCaretAndScrolling) {
    CNEPrgDocData& data = doc_->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"主窗口");
    CPrgElementGroup* body = cls->GetOrCreateChildGroup(1);
    CPrgElement* method = body->InsertNewElement(PRG_METHOD, -1);
    method->SetText(u"启动");
    CPrgElementGroup* statements = method->GetOrCreateChildGroup(1);
    // One hundred statements make the document far taller than the window, and the vertical range
    // is the row count minus one.
    for (int i = 0; i < 100; ++i) statements->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"数目 = 1");
    data.LayoutRows(true);
    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(owner.range_max[1], int32_t(data.GetRowCount() - 1));

    viewer->SetCaret(NE_CARET{3, 0, 1}, false);
    CMemBuffer text;
    // The caret is given as row, cell and character. Row 3 is the class line, and on row 7
    // character 1 lies inside "数目", the word before the blank.
    ASSERT_TRUE(viewer->GetTextAtCaret(text));
    EXPECT_EQ(std::u16string(text.GetText()), u"主窗口");
    viewer->SetCaret(NE_CARET{7, 0, 1}, false);
    ASSERT_TRUE(viewer->GetTextAtCaret(text));
    EXPECT_EQ(std::u16string(text.GetText()), u"数目");
    // The caret is clamped to the cell's text.
    viewer->SetCaret(NE_CARET{7, 3, 99}, false);
    EXPECT_EQ(viewer->GetCaret().cell, 0);
    EXPECT_EQ(viewer->GetCaret().character, 6);
    EXPECT_EQ(viewer->GetCurrentColumn(), 7);

    // The caret stays in view: the window is one row high.
    static_cast<QWidget*>(viewer->GetWindowHandle())->resize(400, 20);
    // Moving the caret to row 7 scrolls so that it becomes the top row.
    viewer->SetCaret(NE_CARET{0, 0, 0}, false);
    EXPECT_EQ(viewer->GetTopRow(), 0);
    viewer->SetCaret(NE_CARET{7, 0, 0}, false);
    EXPECT_EQ(viewer->GetTopRow(), 7);
    // One line down gives top row 8 and is reported to the owner's vertical position. The bottom
    // leaves the last row on top, and a thumb position of -5 is clamped to 0.
    viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_LINE_DOWN, 0);
    EXPECT_EQ(viewer->GetTopRow(), 8);
    EXPECT_EQ(owner.position[1], 8);
    viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_BOTTOM, 0);
    EXPECT_EQ(viewer->GetTopRow(), data.GetRowCount() - 1);
    viewer->OnOwnerScroll(SCROLL_BAR_VERT, SCROLL_THUMB_TRACK, -5);
    EXPECT_EQ(viewer->GetTopRow(), 0);
    EXPECT_TRUE(viewer->RunCommand(kEditSelectAll, nullptr));
    EXPECT_TRUE(viewer->HasSelection());
    // An unknown command returns false.
    EXPECT_FALSE(viewer->RunCommand(-9, nullptr));
    viewer->Close(0);
}

TEST(CodepadPluginTest, InitializeTakesTheHostsColoursAndReportsParseErrors) {
    // App() makes sure the application object exists before the plug-in builds its settings.
    App();
    CNEComLibPlugin plugin;
    CFakeHostOwner owner;
    owner.background = 0x102030;
    ASSERT_TRUE(plugin.Initialize(u"/", &owner));
    EXPECT_EQ(plugin.GetOwner(), &owner);
    EXPECT_EQ(plugin.GetTipWindowMessage(), 0x1234u);
    // The host's background colour becomes document colour 0, and the font height and label widths
    // are measured at initialisation.
    EXPECT_EQ(plugin.GetDocSetting().GetColour(0), 0x102030u);
    EXPECT_GT(plugin.GetDocSetting().GetFontHeight(), 0);
    EXPECT_GT(plugin.GetDocSetting().GetLabelWidth(NE_LABEL_RETURN_TYPE), 0);

    CComObject* created = nullptr;
    ASSERT_EQ(plugin.GetDocManager().CreateDocument(u"q", &created), 0);
    auto* doc = static_cast<CComNEDocument*>(created);
    CNEPrgDocData& data = doc->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    CPrgElement* statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    statement->SetText(u"数目 = = (");
    data.LayoutRows(true);
    int32_t caret = 0;
    data.SetPendingSnapshot(&caret, 4);
    // The bad statement text makes ReparseStatement return non-zero. Its message goes to the owner
    // as one kind-3 line whose position is the statement's serial number.
    EXPECT_NE(data.ReparseStatement(statement), 0);
    // CommitEdit returns false because no content change was recorded.
    EXPECT_FALSE(data.CommitEdit(&caret, 4, false));  // nothing changed
    ASSERT_EQ(owner.lines.size(), 1u);
    EXPECT_EQ(owner.lines[0].kind, 3);
    EXPECT_FALSE(owner.lines[0].text.empty());
    EXPECT_EQ(owner.lines[0].position, statement->GetSerialNumber());

    // A changed document lays its rows out again once.
    data.SetPendingSnapshot(&caret, 4);
    data.BeginContentChange(method);
    method->SetText(u"新");
    data.CommitContentChange(false);
    data.CommitEdit(&caret, 4, false);
    // After a real change the first lazy layout does the work and returns true. A second call has
    // nothing left to do and returns false.
    EXPECT_TRUE(data.LayoutRows(false));
    EXPECT_FALSE(data.LayoutRows(false));
    created->Release();
}

TEST_F(CodepadDocumentTest, RowsArePainted) {
    CNEPrgDocData& data = doc_->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"主窗口");
    CPrgElementGroup* body = cls->GetOrCreateChildGroup(1);
    CPrgElement* constant = body->InsertNewElement(PRG_CONSTANT, -1);
    constant->SetText(u"最大数目");
    constant->SetTypeText(u"整数");
    constant->SetValueText(u"100");
    constant->SetDeclFlags(PRG_DECL_PUBLIC);
    CPrgElement* method = body->InsertNewElement(PRG_METHOD, -1);
    method->SetText(u"启动");
    method->SetCommentText(u"程序从这里开始");
    CPrgElement* parameter = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
    parameter->SetText(u"参数");
    parameter->SetTypeText(u"文本型");
    CPrgElementGroup* statements = method->GetOrCreateChildGroup(1);
    statements->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"如果 (最大数目 > 10)");
    CPrgElement* assign = statements->InsertNewElement(PRG_STATEMENT, -1);
    assign->SetText(u"参数 = \"你好\"");
    assign->SetCommentText(u" 说明");
    data.LayoutRows(true);

    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    auto* window = static_cast<QWidget*>(viewer->GetWindowHandle());
    window->resize(900, 600);
    QImage image = window->grab().toImage();
    // Setting CODEPAD_SNAPSHOT saves the painted image to that path for inspection.
    if (const char* out = std::getenv("CODEPAD_SNAPSHOT")) image.save(out);
    CNEDocSetting& settings = plugin_.GetDocSetting();
    // Background below the rows, the line-number band and the fold band.
    EXPECT_EQ(image.pixelColor(880, 590), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(20 + settings.GetLineNumberWidth() / 2, 590), QColor(0xEC, 0xEC, 0xEC));
    // The package header row's name cell takes the header colour (brush 4).
    const int32_t x = settings.GetLineNumberWidth() + 48 + 2;
    const int32_t y = 15 + 2;  // below the space above the first row
    EXPECT_EQ(image.pixelColor(x, y), QColor(0x80, 0x80, 0x80));
    viewer->Close(0);
}

// The viewer reads time from this clock in milliseconds. A Home press 500 ms after the previous
// one counts as a repeat, and one 1500 ms later does not.
int64_t g_test_clock = 0;
int64_t TestClock() { return g_test_clock; }

TEST_F(CodepadDocumentTest, NavigationKeysWheelAndClicks) {
    CNEPrgDocData& data = doc_->GetData();
    CPrgElement* cls = data.GetRootGroup().GetElementAt(1);
    cls->SetText(u"主窗口");
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    method->SetText(u"启动");
    method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"数目 = 1");
    data.LayoutRows(true);  // rows: 0..3 package and class, 4..6 method, 7 statement
    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    auto* window = static_cast<QWidget*>(viewer->GetWindowHandle());
    window->resize(800, 600);
    // Replacing the clock lets the tests set the time of each key press.
    viewer->SetClock(TestClock);

    // Home twice within a second: the cell's start, then cell 0.
    viewer->SetCaret(NE_CARET{3, 1, 0}, false);
    viewer->SetCaret(NE_CARET{3, 0, 2}, false);
    g_test_clock = 5000;
    // The first Home moves from character 2 to the start of the cell.
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x24));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{3, 0, 0}));
    viewer->SetCaret(NE_CARET{3, 2, 0}, false);
    g_test_clock = 5500;
    // Pressed again within a second from cell 2, Home goes to cell 0.
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x24));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{3, 0, 0}));
    // Not a repeat after a second.
    viewer->SetCaret(NE_CARET{3, 2, 0}, false);
    g_test_clock = 7000;
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x24));
    // After 1.5 s the caret, already at its cell's start, does not move.
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{3, 2, 0}));

    // Tab walks the cells and on to the next row; Shift+Tab back.
    viewer->SetCaret(NE_CARET{3, 5, 0}, false);
    // From cell 5 of row 3, Tab continues to the first cell of row 4, and Shift+Tab returns there
    // without selecting.
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x09));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{4, 0, 0}));
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x8009));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{3, 5, 0}));
    EXPECT_FALSE(viewer->HasSelection());
    // In a text line Tab inserts the tab width's blanks as one edit.
    viewer->SetCaret(NE_CARET{7, 0, 0}, false);
    const int64_t undo_position = doc_->GetData().GetUndoLog().GetPosition();
    EXPECT_TRUE(viewer->ExecuteKeyCommand(0x09));
    // The four blanks form a single edit, so one undo brings the undo log back to its earlier
    // position.
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{7, 0, 4}));
    ASSERT_TRUE(viewer->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(doc_->GetData().GetUndoLog().GetPosition(), undo_position);

    // Right at the end of the last row stays; Shift+Left selects.
    viewer->SetCaret(NE_CARET{7, 0, 6}, false);
    // Character 6 is the end of "数目 = 1" on the last row, so Right cannot move on.
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x27));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{7, 0, 6}));
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x8025));
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{7, 0, 5}));
    EXPECT_TRUE(viewer->HasSelection());
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x2024));  // Ctrl+Home
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{0, 0, 0}));
    EXPECT_FALSE(viewer->HasSelection());
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x2023));  // Ctrl+End
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{7, 0, 6}));
    // Up from character 0 of a text line stays at character 0.
    viewer->SetCaret(NE_CARET{7, 0, 0}, false);
    ASSERT_TRUE(viewer->ExecuteKeyCommand(0x26));
    EXPECT_EQ(viewer->GetCaret().row, 6);
    EXPECT_EQ(viewer->GetCaret().character, 0);
    EXPECT_FALSE(viewer->ExecuteKeyCommand(0x41));  // a letter is no navigation

    // One wheel event of three notches scrolls one line through the owner.
    QWheelEvent wheel(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &wheel);
    ASSERT_EQ(owner.scrolls.size(), 1u);
    EXPECT_EQ(owner.scrolls[0], std::make_pair(int32_t(SCROLL_BAR_VERT), int32_t(SCROLL_LINE_DOWN)));

    // A click puts the caret where it lands.
    viewer->SetCaret(NE_CARET{3, 0, 1}, false);
    int32_t x = 0, top = 0, line = 0;
    // Gives the caret's x, the top of its line and the line height. A click just right of x at
    // mid-height must land back on the same caret.
    ASSERT_TRUE(viewer->GetCaretPixel(&x, &top, &line));
    viewer->SetCaret(NE_CARET{7, 0, 0}, false);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x + 1, top + line / 2), window->mapToGlobal(QPointF(x + 1, top + line / 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_EQ(viewer->GetCaret(), (NE_CARET{3, 0, 1}));
    NE_CARET hit;
    // y 599 is the window's bottom pixel row, below the last row, so nothing is hit.
    EXPECT_FALSE(viewer->HitTest(10, 599, hit));  // below the last row
    viewer->Close(0);
}

// Qt's context-menu event over a row hands the plug-in's context-menu list
// (its own entries and those other plug-ins added) to the owner, 2 pixels
// right of and below the click; below the last row there is no menu.
TEST_F(CodepadDocumentTest, TheContextMenuEventOpensTheMenuThroughTheOwner) {
    // Records each popup the viewer asks for: its global position, the item ids up to the closing
    // id 0, each item's processor, the plug-in it came from, and a count.
    class CMenuOwner : public CFakeViewerOwner {
    public:
        void PopupPluginFunctionMenu(int32_t x, int32_t y, const PLUGIN_POPUP_ITEM* items, CComObject* plugin) override {
            at = {x, y};
            ids.clear();
            for (const PLUGIN_POPUP_ITEM* i = items; i->id != 0; ++i) ids.push_back(i->id);
            owners.clear();
            for (const PLUGIN_POPUP_ITEM* i = items; i->id != 0; ++i) owners.push_back(i->processor);
            from = plugin;
            ++menus;
        }
        std::pair<int32_t, int32_t> at;
        std::vector<int64_t> ids;
        std::vector<IComFunctionProcessor*> owners;
        CComObject* from = nullptr;
        int menus = 0;
    } owner;
    CDummyProcessor android;
    const NE_VIEWER_COMMAND added[] = {{nullptr, 2, u""}, {nullptr, 0, u""}};
    // Adds one command owned by another processor, so the menu also shows an entry from outside
    // the plug-in.
    plugin_.AddViewerCommands(added, &android);
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    auto* window = static_cast<QWidget*>(viewer->GetWindowHandle());
    window->resize(400, 300);
    auto menu_at = [&](int y) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(60, y), window->mapToGlobal(QPoint(60, y)));
        QApplication::sendEvent(window, &event);
        EXPECT_TRUE(event.isAccepted());
    };
    menu_at(5);
    ASSERT_EQ(owner.menus, 1);
    // The request is placed at the global point 2 px right of and below the click at (60, 5).
    const QPoint expected = window->mapToGlobal(QPoint(62, 7));
    EXPECT_EQ(owner.at, std::make_pair(int32_t(expected.x()), int32_t(expected.y())));
    EXPECT_EQ(owner.from, static_cast<CComObject*>(&plugin_));
    std::vector<int64_t> ids(kDefaultMenu.begin(), kDefaultMenu.end() - 1);
    ids.insert(ids.end(), {0x7FFFFFFF, 2});
    EXPECT_EQ(owner.ids, ids);
    EXPECT_EQ(owner.owners.back(), &android);
    // The plug-in's own entries carry no processor, and the added entry carries the processor it
    // was added with.
    EXPECT_EQ(owner.owners.front(), nullptr);
    // A click at the window's bottom pixel row is still accepted, but it is below the last row and
    // opens no menu, so the count stays 1.
    menu_at(299);
    EXPECT_EQ(owner.menus, 1);
    viewer->Close(0);
}

TEST_F(CodepadDocumentTest, AnEmptyDocumentShowsOnlyMarginAndBackground) {
    CFakeViewerOwner owner;
    CComNEDocViewer* viewer = NewViewer(owner);
    ASSERT_NE(viewer, nullptr);
    // Resetting the content and laying it out again leaves no rows, so the scroll range is 0.
    doc_->GetData().ResetContent();
    doc_->GetData().LayoutRows(true);
    doc_->RefreshViewers();
    EXPECT_EQ(owner.range_max[1], 0);
    auto* window = static_cast<QWidget*>(viewer->GetWindowHandle());
    window->resize(300, 200);
    QImage image = window->grab().toImage();
    EXPECT_EQ(image.pixelColor(290, 10), QColor(255, 255, 255));
    // With no rows, every caret-based call fails: key commands, hit tests, the caret pixel and the
    // text at the caret, and the current position is 0.
    EXPECT_FALSE(viewer->ExecuteKeyCommand(0x28));
    NE_CARET hit;
    EXPECT_FALSE(viewer->HitTest(100, 10, hit));
    int32_t x = 0, top = 0, line = 0;
    EXPECT_FALSE(viewer->GetCaretPixel(&x, &top, &line));
    EXPECT_EQ(viewer->GetCurrentPosition(), 0);
    CMemBuffer text;
    EXPECT_FALSE(viewer->GetTextAtCaret(text));
    viewer->Close(0);
}

}  // namespace
