// The plug-in's design function on the program viewer: which caret places
// offer it, its menu caption, and what it hands to the designer's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../editor/fakeviewerowner.h"
#include "android/names/panames.h"
#include "android/plugin/paplugin.h"
#include "android/designer/designerentry.h"
#include "android/designer/wincontrolsetting.h"
#include "android/library/outlinereader.h"
#include "android/precompile/messageouter.h"
#include "fakeowner.h"
#include "ide/core/projectinfocontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "platform/wtext.h"

namespace {

// The project of the viewer: one program document.
class CStubProjectInfo : public CComObject, public IComProjectInstanceInfo, public IPrgDocumentSource {
public:
    // Stores the document pointer as it is given and takes no reference of its own, so the test's
    // reference count stays the only one.
    explicit CStubProjectInfo(CPrgDocData* doc) : doc_(doc) {}
    // Only IComProjectInstanceInfo is answered. The document source is reached instead through
    // GetDocumentSource, which returns this same object.
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComProjectInstanceInfo>(this, name);
    }
    const char16_t* GetProjectName() override { return u"P"; }
    const PROJECT_TYPE* GetProjectType() override { return nullptr; }
    IPrgDocumentSource* GetDocumentSource() override { return this; }
    // The project holds one document. GetDocData ignores its index and id and always returns the
    // test's document, at a fixed path.
    int64_t GetDocumentCount() override { return 1; }
    CComDocData* GetDocData(int64_t, const char16_t*) override { return doc_; }
    const char16_t* GetDocumentPath(int64_t) override { return u"/p/主窗口.q"; }

private:
    CPrgDocData* doc_;
};

class CStubViewerOwner : public CFakeViewerOwner {
public:
    explicit CStubViewerOwner(CPrgDocData* doc) : doc_(doc) {}
    // Counts each project information created, so tests can see how many times the plug-in asked
    // for one. The new object is handed over through info.
    bool CreateProjectInstanceInfo(CComObject** info) override {
        ++infos;
        *info = new CStubProjectInfo(doc_);
        return true;
    }
    int infos = 0;

private:
    CPrgDocData* doc_;
};

// The viewer object that holds the program viewer; it knows the owner.
class CStubDocViewer : public CComQDocViewer {
public:
    // GetViewerOwner is the only member here that returns anything: it leads from the program
    // viewer to the owner that creates project information. Every other member does nothing.
    explicit CStubDocViewer(IComViewerOwner* owner) : owner_(owner) {}
    void Close(intptr_t) override {}
    void* GetWindowHandle() override { return nullptr; }
    CComQDocument* GetDocument() override { return nullptr; }
    bool HasSelection() override { return false; }
    IComViewerOwner* GetViewerOwner() override { return owner_; }
    int64_t GetCurrentLine() override { return 0; }
    bool GoToPosition(int64_t) override { return false; }
    int64_t GetCurrentPosition() override { return 0; }
    bool GetTextAtCaret(CMemBuffer&) override { return false; }
    bool RunCommand(int64_t, FUNCTION_STATE*) override { return false; }
    int64_t GetCurrentColumn() override { return 0; }
    void OnOwnerScroll(int32_t, int32_t, int32_t) override {}

private:
    IComViewerOwner* owner_;
};

// A program viewer with its caret on an element; its modifier only counts.
class CStubViewer : public INEDocViewer, public IComNEDocModifier {
public:
    CStubViewer(CPrgDocData* doc, IComViewerOwner* owner) : doc_(doc), doc_viewer_(owner) {}
    // The modifier is answered only while has_modifier is set, which lets tests act as a viewer
    // that cannot edit. Any other name gets null.
    void* QueryInterface(const HASHED_NAME& name) override {
        return has_modifier && gIsSameName(name, IComNEDocModifier::InterfaceName())
                   ? static_cast<IComNEDocModifier*>(this)
                   : nullptr;
    }
    int64_t GetCaretRow() override { return 0; }
    int64_t GetCaretColumn() override { return 0; }
    // Only the program document id yields the document; any other id gets null.
    CComObject* GetDocData(const char16_t* id) override {
        return std::u16string(id) == PRG_DOC_DATA_ID ? doc_ : nullptr;
    }
    CComQDocViewer* GetOwnerViewer() override { return &doc_viewer_; }
    // With no caret element it reports no cell (0), which the tests use as "no caret cell".
    // Otherwise it reports one cell naming the caret element, with zero in the other fields.
    int32_t GetCaretCell(NE_CARET_CELL* out) override {
        if (!caret) return 0;
        *out = NE_CARET_CELL{caret, 0, 0, 0};
        return 1;
    }
    CPrgElement* GetElementById(uint64_t) override { return nullptr; }
    int32_t SaveViewState(CMemBuffer*) override { return 0; }
    void RestoreViewState(CMemBuffer*) override {}
    CPrgElement* InsertNewElement(CPrgElement*, int32_t) override { return nullptr; }
    int32_t RemoveElement(CPrgElement*) override { return 0; }
    int32_t MoveElement(CPrgElement*, CPrgElement*, int64_t) override { return 0; }
    void BeginElementChange(CPrgElement*, CMemBuffer*) override {}
    void EndElementChange(CPrgElement*, CMemBuffer*) override {}

    // The element the caret is on; Caption and the run tests set it before each call.
    CPrgElement* caret = nullptr;
    bool has_modifier = true;

private:
    CPrgDocData* doc_;
    CStubDocViewer doc_viewer_;
};

class CDesignEntryStubEditor : public CComObject, public IComNEPluginPublic {
public:
    // The editor plug-in as the design entry sees it. Setting viewer to null acts as having no
    // active program viewer.
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IComNEPluginPublic>(this, name); }
    void AddViewerCommands(const NE_VIEWER_COMMAND*, IComFunctionProcessor*) override {}
    void ResetViewerCommands() override {}
    INEDocViewer* GetActiveDocViewer() override { return viewer; }
    INEDocViewer* viewer = nullptr;
};

// The host's build-and-run service: what the preview request held when the
// host was asked to build and run.
class CStubIdeMisc : public IInterfaceQuerier, public IComIDEMisc {
public:
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IComIDEMisc>(this, name); }
    // Active only while the flag is set, the type is non-null, and the type's id is the Android
    // project type id.
    bool IsActiveProject(const PROJECT_TYPE* type) override {
        return active && type && std::u16string(type->id) == kAndroidProjectTypeId;
    }
    // Records the build arguments together with the plug-in's preview request and pending flag at
    // the moment of the build, then answers build_answer. This is what lets tests see the request
    // before the plug-in clears it.
    bool BuildAndRunProject(const PROJECT_TYPE* type, int32_t mode, CCompileResultInfoObject* result) override {
        built.push_back({type, mode, result, plugin->GetLayoutPreviewRequest(), plugin->IsLayoutPreviewPending()});
        return build_answer;
    }
    struct Build {
        const PROJECT_TYPE* type;
        int32_t mode;
        CCompileResultInfoObject* result;
        LAYOUT_PREVIEW_REQUEST request;
        bool pending;
    };
    // Set in SetUp after LoadLib, and needed only when a build is recorded.
    CPAComLibPlugin* plugin = nullptr;
    bool active = true;
    bool build_answer = true;
    std::vector<Build> built;
};

// The preview chooser, answered by the test.
struct ChooserScript {
    bool ok = true;
    LAYOUT_PREVIEW_REQUEST answer;
    std::vector<CPrgElement*> asked;
};
ChooserScript g_chooser;
// Records the window class it is asked about. When ok is false it cancels. Otherwise it copies the
// scripted answer but keeps the class_name the plug-in filled in.
bool AnswerChooser(QWidget*, CPrgElement* window_class, LAYOUT_PREVIEW_REQUEST& choice) {
    g_chooser.asked.push_back(window_class);
    if (!g_chooser.ok) return false;
    const std::u16string untouched = choice.class_name;
    choice = g_chooser.answer;
    choice.class_name = untouched;
    return true;
}

// What the designer's windows were handed.
std::vector<LAYOUT_DESIGNER_RUN> g_runs;
std::vector<int64_t> g_listed;  // documents listed at each run
// Records each run, along with how many documents it listed, or -1 when it was given no document
// list.
bool RecordRun(const LAYOUT_DESIGNER_RUN& run) {
    g_runs.push_back(run);
    g_listed.push_back(run.documents ? run.documents->GetCount() : -1);
    return true;
}

class DesignEntryTest : public ::testing::Test {
protected:
    // The outline has 启动类 deriving from 窗口 through 中间窗口, 工具 as a class that is no window, 禁止类
    // marked so it may not be created, and 甲类 and 乙类 forming a base cycle.
    void SetUp() override {
        std::string error;
        doc_ = gReadProgramOutline(
            u"package com.example.hello\n"
            u"class public 窗口\n"
            u"  attr @输出名 = @AndroidActivity\n"
            u"class public 中间窗口 : 窗口\n"
            u"class public 启动类 : 中间窗口\n"
            u"  var 整数 甲\n"
            u"class public 工具\n"
            u"  var 整数 乙\n"
            u"class public 禁止类 : 窗口\n"
            u"  attr @禁止创建对象 = 真\n"
            u"class public 甲类 : 乙类\n"
            u"class public 乙类 : 甲类\n",
            error);
        ASSERT_NE(doc_, nullptr) << error;
        owner_ = std::make_unique<CStubViewerOwner>(doc_);
        viewer_ = std::make_unique<CStubViewer>(doc_, owner_.get());
        editor_.viewer = viewer_.get();
        // The fake host lists the editor stub under this id before the plug-in is initialised and
        // told that all plug-ins are loaded.
        host_.plugins = {{u"zerin.plugin.ne.1", &editor_}};
        plugin_.LoadLib(&misc_);
        misc_.plugin = &plugin_;
        // misc_.plugin is set before Initialize, so the build recorder can read the plug-in's
        // preview state on any later build.
        plugin_.Initialize(u"/nowhere/", &host_);
        plugin_.OnAllPluginsLoaded();
        // The runner and chooser hooks are globals. TearDown resets them to null, and the records
        // are cleared here because they are shared by all tests.
        gSetLayoutDesignerRunners(&RecordRun, nullptr);
        gSetPreviewLayoutChooser(&AnswerChooser);
        g_runs.clear();
        g_listed.clear();
        g_chooser = ChooserScript();
    }
    // The hooks are cleared before the plug-in unloads. doc_ is released only when SetUp managed
    // to read it.
    void TearDown() override {
        gSetLayoutDesignerRunners(nullptr, nullptr);
        gSetPreviewLayoutChooser(nullptr);
        plugin_.UnloadLib();
        if (doc_) doc_->Release();
    }
    // Scans the top-level elements of the root group by text and returns null when none matches.
    // Element 0 of that group is the package line, as the cases below use it.
    CPrgElement* Class(const char16_t* name) {
        for (int64_t i = 0; i < doc_->GetRootGroup().GetCount(); ++i)
            if (std::u16string(doc_->GetRootGroup().GetElementAt(i)->GetText()) == name)
                return doc_->GetRootGroup().GetElementAt(i);
        return nullptr;
    }
    // The caption offered with the caret on `element` ("<disabled>" when
    // the function is not offered).
    std::u16string Caption(CPrgElement* element, int64_t function = PA_FUNCTION_LAYOUT_DESIGNER) {
        // A non-null state asks only for the function's state. Every caption check therefore runs
        // nothing, which the empty records at the end of the tests confirm.
        viewer_->caret = element;
        FUNCTION_STATE state{};
        EXPECT_TRUE(plugin_.ProcessFunction(function, &state));
        if (state.flags == kFunctionStateDisabled) return u"<disabled>";
        return state.text;
    }

    CPrgDocData* doc_ = nullptr;
    std::unique_ptr<CStubViewerOwner> owner_;
    std::unique_ptr<CStubViewer> viewer_;
    CDesignEntryStubEditor editor_;
    CStubIdeMisc misc_;
    CFakeOwner host_;
    CPAComLibPlugin plugin_;
};

TEST_F(DesignEntryTest, OfferedOnlyInsideADesignableWindowClass) {
    CPrgElement* window = Class(u"启动类");
    ASSERT_NE(window, nullptr);
    const std::u16string caption = u"设计\"启动类\"的界面布局(&U)";
    // the class row and a member row of a class that derives from the
    // window class through another document class
    EXPECT_EQ(Caption(window), caption);
    // Child group 1 holds a class's members, so this is the caret on 甲, a member of the window
    // class.
    EXPECT_EQ(Caption(window->GetChildGroup(1)->GetElementAt(0)), caption);
    struct Case {
        const char* what;
        CPrgElement* caret;
    } cases[] = {
        {"the package", doc_->GetRootGroup().GetElementAt(0)},
        {"a member of a class that is no window", Class(u"工具")->GetChildGroup(1)->GetElementAt(0)},
        {"a window class that may not be created", Class(u"禁止类")},
        {"a base-class cycle", Class(u"甲类")},
        {"no caret cell", nullptr},
    };
    // Each caret place listed in cases is expected to leave the function disabled.
    for (const Case& c : cases) EXPECT_EQ(Caption(c.caret), u"<disabled>") << c.what;

    // A read-only document, a viewer without the modifier, no viewer at all.
    doc_->SetReadOnly(true);
    // A read-only document disables the design function even on the window class.
    EXPECT_EQ(Caption(window), u"<disabled>");
    doc_->SetReadOnly(false);
    viewer_->has_modifier = false;
    // Without the modifier the viewer cannot edit, so the design function is not offered.
    EXPECT_EQ(Caption(window), u"<disabled>");
    viewer_->has_modifier = true;
    editor_.viewer = nullptr;
    EXPECT_EQ(Caption(window), u"<disabled>");
    editor_.viewer = viewer_.get();
    // Without the designer's windows (a build without them) it is not offered.
    gSetLayoutDesignerRunners(nullptr, nullptr);
    // With no designer runners registered the function is disabled, and none of the queries above
    // ran the designer.
    EXPECT_EQ(Caption(window), u"<disabled>");
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(DesignEntryTest, ALongClassNameIsCutAt255Characters) {
    CPrgElement* window = Class(u"启动类");
    // A 300-character class name gives a caption cut to 255 characters. Its fixed beginning is
    // still intact, so the cut falls in the name or after it.
    window->SetText(std::u16string(300, u'长').c_str());
    const std::u16string caption = Caption(window);
    ASSERT_EQ(caption.size(), 255u);
    EXPECT_EQ(caption.substr(0, 3), u"设计\"");
}

TEST_F(DesignEntryTest, RunningHandsTheClassTheDocumentsAndTheViewersModifierToTheDesigner) {
    CPrgElement* window = Class(u"启动类");
    viewer_->caret = window->GetChildGroup(1)->GetElementAt(0);
    // A null state runs the function instead of asking for its state.
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_DESIGNER, nullptr));
    ASSERT_EQ(g_runs.size(), 1u);
    // The designer gets the class that holds the caret member, not the member itself.
    EXPECT_EQ(g_runs[0].window_class, window);
    EXPECT_EQ(g_runs[0].modifier, static_cast<IComNEDocModifier*>(viewer_.get()));
    // One document is listed, as many as the project stub reports.
    EXPECT_EQ(g_listed[0], 1);
    EXPECT_NE(g_runs[0].view_helper, nullptr);
    EXPECT_NE(g_runs[0].frame_helper, nullptr);
    EXPECT_NE(g_runs[0].sink, nullptr);
    // the five widget helpers of the plug-in are registered
    EXPECT_EQ(g_runs[0].helper_count, 5);
    // every project information asked for was released: the document is
    // held by this test alone again
    EXPECT_EQ(doc_->RefCount(), 1);
    // One run made exactly one project information.
    EXPECT_EQ(owner_->infos, 1);

    // Nothing runs where the function is not offered.
    viewer_->caret = Class(u"工具");
    // With the caret on 工具 the call still succeeds, but nothing runs.
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_DESIGNER, nullptr));
    EXPECT_EQ(g_runs.size(), 1u);
}

TEST_F(DesignEntryTest, PreviewIsOfferedOnAWindowClassOfTheActiveProject) {
    CPrgElement* window = Class(u"启动类");
    const std::u16string caption = u"运行预览\"启动类\"界面布局...(&P)";
    // Same as Caption, but for the preview function instead of the design function.
    auto preview = [&](CPrgElement* caret) { return Caption(caret, PA_FUNCTION_LAYOUT_PREVIEW); };
    EXPECT_EQ(preview(window), caption);
    EXPECT_EQ(preview(window->GetChildGroup(1)->GetElementAt(0)), caption);
    // It builds rather than edits: a viewer without the element modifier
    // still offers it.
    viewer_->has_modifier = false;
    EXPECT_EQ(preview(window), caption);
    viewer_->has_modifier = true;

    struct Case {
        const char* what;
        CPrgElement* caret;
    } cases[] = {
        {"the package", doc_->GetRootGroup().GetElementAt(0)},
        {"a class that is no window", Class(u"工具")},
        {"a window class that may not be created", Class(u"禁止类")},
        {"a base-class cycle", Class(u"甲类")},
        {"no caret cell", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(preview(c.caret), u"<disabled>") << c.what;

    // The active project is another plug-in's (or none).
    misc_.active = false;
    // Preview needs the Android project to be the active one; the design function does not check
    // this.
    EXPECT_EQ(preview(window), u"<disabled>");
    misc_.active = true;
    doc_->SetReadOnly(true);
    // A read-only document disables the preview as well.
    EXPECT_EQ(preview(window), u"<disabled>");
    doc_->SetReadOnly(false);
    // Without the chooser's window (a build without the designer's windows).
    gSetPreviewLayoutChooser(nullptr);
    EXPECT_EQ(preview(window), u"<disabled>");
    gSetPreviewLayoutChooser(&AnswerChooser);
    // A host without the build-and-run service.
    CPAComLibPlugin bare;
    // This plug-in was never loaded with misc_, so it has no build-and-run service. The function
    // is still processed, but it is disabled.
    bare.Initialize(u"/nowhere/", &host_);
    bare.OnAllPluginsLoaded();
    FUNCTION_STATE state{};
    viewer_->caret = window;
    EXPECT_TRUE(bare.ProcessFunction(PA_FUNCTION_LAYOUT_PREVIEW, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);
    bare.UnloadLib();
    // Asking for the state runs nothing.
    EXPECT_TRUE(g_chooser.asked.empty());
    EXPECT_TRUE(misc_.built.empty());
}

TEST_F(DesignEntryTest, RunningThePreviewBuildsWithTheChosenVariantAndClearsTheClassAfterwards) {
    CPrgElement* window = Class(u"启动类");
    viewer_->caret = window->GetChildGroup(1)->GetElementAt(0);
    // The scripted choice: a fixed variant "land", no device choice, no dynamic attributes.
    g_chooser.answer.device_chooses = false;
    g_chooser.answer.qualifier = u"land";
    g_chooser.answer.dynamic_attributes = false;
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_PREVIEW, nullptr));
    ASSERT_EQ(g_chooser.asked.size(), 1u);
    EXPECT_EQ(g_chooser.asked[0], window);
    ASSERT_EQ(misc_.built.size(), 1u);
    const CStubIdeMisc::Build& b = misc_.built[0];
    // It builds with the plug-in's project types, in mode 0, with no result object.
    EXPECT_EQ(b.type, plugin_.GetProjectTypes());
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.result, nullptr);
    // At build time the preview was pending and the request held the class name and the chosen
    // variant. After the call returns, the pending flag is cleared.
    EXPECT_TRUE(b.pending);
    EXPECT_EQ(b.request.class_name, u"启动类");
    EXPECT_FALSE(b.request.device_chooses);
    EXPECT_EQ(b.request.qualifier, u"land");
    EXPECT_FALSE(b.request.dynamic_attributes);
    EXPECT_FALSE(plugin_.IsLayoutPreviewPending());
    // The history settings keep the choice.
    EXPECT_FALSE(plugin_.GetHistorySetting().layout_preview_device_auto_choose);
    EXPECT_EQ(std::u16string(plugin_.GetHistorySetting().layout_preview_qualifier.GetText()), u"land");
    EXPECT_FALSE(plugin_.GetHistorySetting().layout_preview_preview_dynamic_attribute);
    // As with the design run, every project information asked for was released.
    EXPECT_EQ(doc_->RefCount(), 1);

    // A failed build clears the class too.
    misc_.build_answer = false;
    // A default request gives device_chooses true and an empty qualifier, as built[1] then shows.
    g_chooser.answer = LAYOUT_PREVIEW_REQUEST();
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_PREVIEW, nullptr));
    ASSERT_EQ(misc_.built.size(), 2u);
    EXPECT_TRUE(misc_.built[1].request.device_chooses);
    EXPECT_TRUE(misc_.built[1].request.qualifier.empty());
    EXPECT_FALSE(plugin_.IsLayoutPreviewPending());

    // Cancelled: nothing is built and nothing is pending.
    g_chooser.ok = false;
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_PREVIEW, nullptr));
    // When cancelled, the chooser was asked a third time, but no build was added.
    EXPECT_EQ(g_chooser.asked.size(), 3u);
    EXPECT_EQ(misc_.built.size(), 2u);
    EXPECT_FALSE(plugin_.IsLayoutPreviewPending());

    // Nothing runs where the function is not offered.
    g_chooser.ok = true;
    viewer_->caret = Class(u"工具");
    EXPECT_TRUE(plugin_.ProcessFunction(PA_FUNCTION_LAYOUT_PREVIEW, nullptr));
    EXPECT_EQ(g_chooser.asked.size(), 3u);
    // Four calls made four project informations. Even the call on 工具, which runs nothing and asks
    // no chooser, made one.
    EXPECT_EQ(owner_->infos, 4);
}

class CMessageOuterRecorder : public IMessageOuter {
public:
    // Keeps each message text, or an empty text when given null.
    intptr_t OutputMessage(CPrgElement*, int32_t, const char16_t* text) override {
        texts.push_back(text ? text : u"");
        return 0;
    }
    std::vector<std::u16string> texts;
};

// The base class library read from its outline, with more documents after
// it, and its widget classes loaded as the designer loads them.
class DesignerLibraryTest : public ::testing::Test {
protected:
    // Reads the library and the further outlines; false (with a failure)
    // when one does not read.
    bool Load(const std::vector<std::u16string>& more = {}) {
        // LIBRARY_OUTLINE is read whole as bytes and converted from UTF-8. The library becomes
        // document 0, and any further outlines follow it in order.
        std::ifstream in(LIBRARY_OUTLINE, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::vector<std::u16string> outlines{gUtf8ToUtf16(bytes.str())};
        outlines.insert(outlines.end(), more.begin(), more.end());
        for (size_t i = 0; i < outlines.size(); ++i) {
            std::string error;
            CPrgDocData* doc = gReadProgramOutline(outlines[i], error);
            EXPECT_NE(doc, nullptr) << error;
            if (!doc) return false;
            documents_.Append(doc, int64_t(i), i == 0 ? u"/lib/安卓基本类.q" : u"/app/主窗口.q");
            // The reference from reading is given up once the document has been appended.
            doc->Release();
        }
        // No host is given, since loading the widget settings only needs the plug-in's helper
        // registry. Messages from loading go to sink_.
        plugin_.Initialize(u"/nowhere/", nullptr);
        plugin_.OnAllPluginsLoaded();
        const CControlHelperRegistry& helpers = plugin_.GetControlHelperRegistry();
        gLoadControlClassSettings(documents_, helpers.GetHelpers(), helpers.GetCount(), library_, &sink_);
        return true;
    }
    // A linear search by the text of each setting's class element; returns null when no setting
    // matches.
    CWinControlSetting* SettingOf(const std::u16string& name) {
        for (int64_t i = 0; i < library_.settings.GetCount(); ++i)
            if (library_.settings.GetAt(i)->class_element->GetText() == name) return library_.settings.GetAt(i);
        return nullptr;
    }

    CPrgDocList documents_;
    CPAComLibPlugin plugin_;
    WIDGET_CLASS_LIBRARY library_;
    CMessageOuterRecorder sink_;
};

// The widget classes of the base class library as the designer loads them:
// the library names its classes in Chinese, so the default containers are
// found by the native view they wrap.
TEST_F(DesignerLibraryTest, TheBaseClassLibraryGivesTheWidgetClassesAndTheDefaultContainers) {
    ASSERT_TRUE(Load());
    // The ternary keeps texts[0] from being read when the list is empty.
    EXPECT_TRUE(sink_.texts.empty()) << (sink_.texts.empty() ? "" : gUtf16ToUtf8(sink_.texts[0]));
    std::vector<std::u16string> names;
    for (int64_t i = 0; i < library_.settings.GetCount(); ++i)
        names.push_back(library_.settings.GetAt(i)->class_element->GetText());
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> expected = {u"视图", u"视图组", u"文本框", u"按钮", u"编辑框", u"图片框",
                                            u"窗口容器组件", u"线性布局", u"帧布局"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The default containers are found among the settings.
    ASSERT_NE(library_.linear_layout, nullptr);
    EXPECT_EQ(std::u16string(library_.linear_layout->class_element->GetText()), u"线性布局");
    ASSERT_NE(library_.frame_layout, nullptr);
    EXPECT_EQ(std::u16string(library_.frame_layout->class_element->GetText()), u"帧布局");
    // the button's base setting is the text view's
    for (int64_t i = 0; i < library_.settings.GetCount(); ++i) {
        CWinControlSetting* s = library_.settings.GetAt(i);
        if (std::u16string(s->class_element->GetText()) != u"按钮") continue;
        // next chains a setting to its base class's setting, so the button's setting leads on to
        // the text view's.
        ASSERT_NE(s->next, nullptr);
        EXPECT_EQ(std::u16string(s->next->class_element->GetText()), u"文本框");
    }
}

// What the grid offers for each widget class of the library: every
// attribute its design helper handles (and its bases' helpers), as a self
// attribute of its controls or a child attribute of the controls it holds,
// with the data type the helper reads.
TEST_F(DesignerLibraryTest, EachWidgetClassDeclaresTheAttributesItsHelpersHandle) {
    ASSERT_TRUE(Load());
    // The streamed message is built only when the assertion fails, that is when texts is not
    // empty, so texts[0] exists whenever it is read.
    ASSERT_TRUE(sink_.texts.empty()) << gUtf16ToUtf8(sink_.texts[0]);
    struct Case {
        const char16_t* cls;
        uint64_t mask;
        const char16_t* name;
        int32_t data_type, detail_type;
        std::vector<std::u16string> items;
    };
    // Item lists shared by several cases: horizontal alignment, vertical alignment and size kind.
    const std::vector<std::u16string> h = {u"left", u"right", u"center_horizontal"};
    const std::vector<std::u16string> v = {u"top", u"bottom", u"center_vertical"};
    const std::vector<std::u16string> size = {u"wrap_content", u"match_parent", u"p_specified"};
    const Case cases[] = {
        {u"按钮", DESIGN_ATTR_SELF, u"visibility", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, {u"visible", u"invisible", u"gone"}},
        {u"按钮", DESIGN_ATTR_SELF, u"paddingLeft", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"按钮", DESIGN_ATTR_SELF, u"paddingBottom", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"按钮", DESIGN_ATTR_SELF, u"minWidth", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"按钮", DESIGN_ATTR_SELF, u"minHeight", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"按钮", DESIGN_ATTR_SELF, u"text", DESIGN_DATA_STRING, DESIGN_DETAIL_NONE, {}},
        {u"按钮", DESIGN_ATTR_SELF, u"textColor", DESIGN_DATA_STRING, DESIGN_DETAIL_COLOR, {}},
        {u"编辑框", DESIGN_ATTR_SELF, u"p_horz_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, h},
        {u"编辑框", DESIGN_ATTR_SELF, u"p_vert_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, v},
        {u"图片框", DESIGN_ATTR_SELF, u"src", DESIGN_DATA_STRING, DESIGN_DETAIL_DRAWABLE_RES_FILE, {}},
        {u"线性布局", DESIGN_ATTR_SELF, u"orientation", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, {u"horizontal", u"vertical"}},
        {u"线性布局", DESIGN_ATTR_SELF, u"p_horz_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, h},
        {u"线性布局", DESIGN_ATTR_SELF, u"p_vert_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, v},
        {u"线性布局", DESIGN_ATTR_SELF, u"weightSum", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_NONE, {}},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_horz_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, h},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_vert_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, v},
        {u"线性布局", DESIGN_ATTR_CHILD, u"layout_weight", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_NONE, {}},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_width_type", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, size},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_width_value", DESIGN_DATA_INT, DESIGN_DETAIL_NONE, {}},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_height_type", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, size},
        {u"线性布局", DESIGN_ATTR_CHILD, u"p_layout_height_value", DESIGN_DATA_INT, DESIGN_DETAIL_NONE, {}},
        {u"线性布局", DESIGN_ATTR_CHILD, u"layout_marginTop", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"线性布局", DESIGN_ATTR_CHILD, u"layout_marginRight", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"帧布局", DESIGN_ATTR_CHILD, u"p_layout_horz_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, h},
        {u"帧布局", DESIGN_ATTR_CHILD, u"p_layout_vert_align", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, v},
        {u"帧布局", DESIGN_ATTR_CHILD, u"layout_marginLeft", DESIGN_DATA_DOUBLE, DESIGN_DETAIL_DIM, {}},
        {u"帧布局", DESIGN_ATTR_SELF, u"visibility", DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, {u"visible", u"invisible", u"gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(std::u16string(c.cls) + u"." + c.name));
        CWinControlSetting* s = SettingOf(c.cls);
        ASSERT_NE(s, nullptr);
        // Looks up the attribute by name and hash within the self or child mask, and then compares
        // its types and items in order.
        const CWinControlDesignAttr* a = CWinControlSetting::FindDesignAttr(s, c.name, gNameHash(c.name), c.mask);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(gIsEmptyText(a->names.shown_name.GetText()));
        EXPECT_EQ(a->data_type, c.data_type);
        EXPECT_EQ(a->detail_type, c.detail_type);
        std::vector<std::u16string> items;
        for (int64_t i = 0; i < a->GetItemCount(); ++i) items.push_back(a->GetItem(i)->name.GetText());
        EXPECT_EQ(items, c.items);
    }
    // the text attributes are the text view's own, not a frame's
    EXPECT_EQ(CWinControlSetting::FindDesignAttr(SettingOf(u"帧布局"), u"text", gNameHash(u"text"), DESIGN_ATTR_SELF), nullptr);
    // layout_weight is a child attribute of the linear layout, and it is not one of a button's
    // child attributes.
    EXPECT_EQ(CWinControlSetting::FindDesignAttr(SettingOf(u"按钮"), u"layout_weight", gNameHash(u"layout_weight"),
                                                 DESIGN_ATTR_CHILD), nullptr);
}

// Static and reference members of a window class are no controls of its
// layout: only the plain widget member is designed.
TEST_F(DesignerLibraryTest, StaticAndReferenceMembersAreNotDesigned) {
    ASSERT_TRUE(Load({u"package 测试包\n"
                      u"class public 主窗口 : 窗口\n"
                      u"  var 按钮 确定\n"
                      u"  var static 按钮 静态按钮\n"
                      u"  var ref 按钮 引用按钮\n"
                      u"  var 文本框 说明\n"}));
    // Document 1 is the added outline. Element 0 of its root group is the package line, so element
    // 1 is 主窗口.
    CPrgElement* window = documents_.GetAt(1)->doc->GetRootGroup().GetElementAt(1);
    ASSERT_EQ(std::u16string(window->GetText()), u"主窗口");
    std::vector<std::u16string> names;
    // Only 确定 and 说明 are collected, in declaration order. The static and reference buttons are
    // left out, and no message is given for them.
    for (const LAYOUT_MEMBER& pair : gCollectLayoutMembers(documents_, window, library_, &sink_))
        names.push_back(pair.element->GetText());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"确定", u"说明"}));
    EXPECT_TRUE(sink_.texts.empty()) << gUtf16ToUtf8(sink_.texts[0]);
}

}  // namespace
