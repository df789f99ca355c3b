// A document plug-in for the user-interface tests: documents of the
// extension "udoc" (plain text files), a viewer window that records the
// commands and scroll moves it receives, two functions (one for the tool
// bar, one for documents) and, as the environment variable UIDOC_PANES asks,
// windows for the main frame ("mixed" or "eleven").
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ide/core/hostinterfaces.h"
#include "ide/core/viewercontract.h"
#include "platform/wtext.h"
#include "uiprobe.h"

namespace {

// Probe state shared by every viewer, document and the plug-in object; GetState hands its address
// to the test, which reads the recorded commands, scroll moves, find calls and live counts from
// it.
UI_PROBE_STATE g_state;
// Pane windows made by CreatePluginPanes, held as QPointer so that a window the host has already
// destroyed reads as null when UnloadLib and GetLivePaneWindows count the survivors.
std::vector<QPointer<QWidget>> g_panes;

const LIB_INFO kLibInfo = {u"test.ui.doc.1", u"1.0", 0, 0x804, 1, u"UiDoc", u"界面测试插件", u"", 0, 0};

// The two extensions listed here, udoc and 9.png, are the only ones CreateDocument accepts.
const DOC_TYPE kDocTypes[] = {
    {u"test.ui.doc.type.1", u"1.0", 1, u"测试", u"udoc", 0, 1, u"测试文档", u"", 0},
    {u"test.ui.image.type.1", u"1.0", 1, u"测试", u"9.png", 0, 1, u"测试图片", u"", 0},
    {u"", u"", 0, u"", u"", 0, 0, u"", u"", 0},
};

// Two project types: one with a 32x32 bitmap and an initial file beside the
// module, one with a 16x16 bitmap.
const PROJECT_TYPE kProjectTypes[] = {
    {u"test.ui.project.1", u"1.0", 0, u"测试/界面项目", u"界面测试项目", u"udoc", 3, nullptr, u"init.udoc\0", nullptr,
     {u"", nullptr}},
    {u"test.ui.small.1", u"1.0", 0, u"测试/小图项目", u"", u"udoc", 2, nullptr, u"", nullptr, {u"", nullptr}},
    {u"", u"", 0, u"", u"", u"", 0, nullptr, u"", nullptr, {u"", nullptr}},
};

// Function 11 is answered by CUiPlugin::ProcessFunction, and function 12 by a viewer's RunCommand.
const FUNCTION_ENTRY kFunctions[] = {
    {11, kFunctionInMainMenu | kFunctionToolBarButton, u"测试命令", u"测试命令的说明", 7, u"", 0, 0},
    {12, kFunctionInMainMenu | kFunctionDocument, u"文档命令", u"", 1, u"", 1, 0},
    {0, 0, u"", u"", 0, u"", -1, 0},
};
const FUNCTION_SET kFunctionSet = {kFunctions, 1, u"测试工具条", 0};

class CUiDocument;

// Viewer of a CUiDocument: it owns one QWidget under the host's parent window and opens the
// owner's vertical scroll bar at range 0..100, position 10, which OnOwnerScroll then moves.
class CUiViewer : public CComQDocViewer {
public:
    CUiViewer(CUiDocument* document, QWidget* parent, IComViewerOwner* owner)
        : document_(document), window_(new QWidget(parent)), owner_(owner) {
        ++g_state.viewers_alive;
        window_->setObjectName(QStringLiteral("uidocViewer"));
        owner_->SetScrollRange(SCROLL_BAR_VERT, 0, 100, true);
        owner_->SetScrollPos(SCROLL_BAR_VERT, 10, true);
    }
    // If the parent already destroyed the widget, the QPointer gives null and the delete does
    // nothing, so the window is never freed twice.
    ~CUiViewer() override {
        delete window_.data();
        --g_state.viewers_alive;
    }
    void Close(intptr_t) override { Release(); }
    void* GetWindowHandle() override { return window_.data(); }
    CComQDocument* GetDocument() override;
    bool HasSelection() override { return false; }
    IComViewerOwner* GetViewerOwner() override { return owner_; }
    int64_t GetCurrentLine() override { return 3; }
    // Every position is stored, even zero or a negative one, but only a positive one reports
    // success.
    bool GoToPosition(int64_t position) override {
        position_ = position;
        return position > 0;
    }
    int64_t GetCurrentPosition() override { return position_; }
    bool GetTextAtCaret(CMemBuffer& text) override {
        text.SetText(u"甲乙");
        return true;
    }
    bool RunCommand(int64_t id, FUNCTION_STATE* state) override;
    int64_t GetCurrentColumn() override { return 0; }
    // Every move is recorded before anything else, including page moves that leave the bar alone;
    // for example, from position 10 a line-down sets 11, and SCROLL_BOTTOM sets 100, the top of
    // the range opened in the constructor.
    void OnOwnerScroll(int32_t bar, int32_t code, int32_t position) override {
        g_state.scrolls.push_back({bar, code, position});
        // Lines and thumb moves are followed; pages are not.
        int32_t now = owner_->GetScrollPos(bar);
        if (code == SCROLL_LINE_DOWN) owner_->SetScrollPos(bar, now + 1, true);
        if (code == SCROLL_LINE_UP) owner_->SetScrollPos(bar, now - 1, true);
        if (code == SCROLL_THUMB_TRACK || code == SCROLL_THUMB_POSITION) owner_->SetScrollPos(bar, position, true);
        if (code == SCROLL_BOTTOM) owner_->SetScrollPos(bar, 100, true);
    }

private:
    // Not owned: GetDocument returns it, and RunCommand sets its modified flag on a paste.
    CUiDocument* document_;
    QPointer<QWidget> window_;
    IComViewerOwner* owner_;
    int64_t position_ = 0;
};

// Every live CUiDocument in creation order: the constructor adds each one once, the destructor
// removes it, and SetDocumentsModified walks the list.
std::vector<CUiDocument*> g_documents;

// Documents of either type hold their file's text (UTF-8) and search it.
class CUiDocument : public CComQDocument, public IComDocFindReplace {
public:
    CUiDocument() {
        ++g_state.documents_alive;
        g_documents.push_back(this);
    }
    // Each document is pushed only once, so removing the single match keeps the list exact.
    ~CUiDocument() override {
        --g_state.documents_alive;
        for (size_t i = 0; i < g_documents.size(); ++i)
            if (g_documents[i] == this) g_documents.erase(g_documents.begin() + long(i));
    }
    // Only the find-and-replace interface is answered on the document itself.
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComDocFindReplace>(this, name);
    }
    CComObject* GetDocData(const char16_t*) override { return this; }
    bool HasViewer() override { return true; }
    // Reads the whole file in 256-byte pieces and converts it from UTF-8. If the open fails, the
    // previous content and path stay and false is returned.
    bool LoadDocument(const char16_t* path) override {
        FILE* f = std::fopen(gUtf16ToUtf8(path).c_str(), "rb");
        if (!f) return false;
        std::string bytes;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        content = gUtf8ToUtf16(bytes);
        path_ = path;
        modified = false;
        return true;
    }

    // IComDocFindReplace
    const char16_t* GetFindText() override { return find_text_.c_str(); }
    int32_t GetFindOptions() override { return find_options_; }
    int32_t GetFindScope() override { return find_scope_; }
    const char16_t* GetScopeNames() override { return u"甲|乙"; }
    // Records the call first, so update-mode and empty-text calls are seen too. It then remembers
    // the text, options and scope for the GetFind getters.
    int64_t FindNext(const char16_t* text, const char16_t* replacement, int32_t mode, int32_t options, int32_t scope,
                     CComQDocViewer* viewer, int32_t* edge) override {
        if (edge) *edge = 0;
        g_state.find_calls.push_back({path_, text ? text : u"", replacement != nullptr,
                                      replacement ? replacement : u"", mode, options, scope, viewer != nullptr});
        find_text_ = text ? text : u"";
        find_options_ = options;
        find_scope_ = scope;
        if (mode == kFindModeUpdate || find_text_.empty()) return 0;
        // A replace on a read-only document changes nothing and finds nothing.
        if (replacement && read_only) return 0;
        int64_t count = Count(find_text_, options);
        if (replacement && count > 0) {
            // Each step moves past the inserted replacement, so a replacement that contains the
            // text is not matched again; for example, replacing "a" with "aa" in "a" gives "aa"
            // and stops.
            for (size_t at = 0; (at = content.find(find_text_, at)) != std::u16string::npos;
                 at += std::char_traits<char16_t>::length(replacement))
                content.replace(at, find_text_.size(), replacement);
            modified = true;
        }
        // With a viewer, outside find-all mode, the answer is only found (1) or not (0). A set
        // find_edge is reported once and then cleared, even when no edge pointer was given.
        if (viewer && mode != kFindModeAll) {
            if (edge && g_state.find_edge) *edge = 1;
            g_state.find_edge = 0;
            return count > 0 ? 1 : 0;
        }
        return count;
    }
    // A null or empty text finds nothing; the scope argument is ignored.
    bool FindAll(const char16_t* text, int32_t options, int32_t) override {
        return text && text[0] && Count(text, options) > 0;
    }
    void EndFind() override { ++ended_finds; }

    // Unless kFindMatchCase is set, only ASCII A-Z are folded to lower case. Matches do not
    // overlap: "aa" counts once in "aaa", because the search moves on by the needle's length. An
    // empty needle counts 0.
    int64_t Count(const std::u16string& what, int32_t options) const {
        std::u16string hay = content, needle = what;
        if (!(options & kFindMatchCase))
            for (std::u16string* s : {&hay, &needle})
                for (char16_t& c : *s)
                    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        int64_t count = 0;
        for (size_t at = 0; !needle.empty() && (at = hay.find(needle, at)) != std::u16string::npos; at += needle.size())
            ++count;
        return count;
    }
    // Writes the fixed word "saved" rather than the content. The test can check the file and the
    // saves counter.
    bool SaveDocument(const char16_t* path) override {
        FILE* f = std::fopen(gUtf16ToUtf8(path).c_str(), "wb");
        if (!f) return false;
        std::fputs("saved", f);
        std::fclose(f);
        modified = false;
        ++g_state.saves;
        return true;
    }
    bool IsModified() override { return modified; }
    CComQDocViewer* CreateViewer(void* parent, IComViewerOwner* owner) override {
        return new CUiViewer(this, static_cast<QWidget*>(parent), owner);
    }
    bool IsReadOnly() override { return read_only; }
    void SetReadOnly(bool value) override { read_only = value; }

    // Public, so that RunCommand and the probe's SetDocumentsModified can set the flag from
    // outside.
    bool modified = false;
    bool read_only = false;
    std::u16string content;
    int ended_finds = 0;

private:
    std::u16string path_;
    std::u16string find_text_;
    int32_t find_options_ = 0;
    // Stays -1 until the first FindNext stores a scope.
    int32_t find_scope_ = -1;
};

CComQDocument* CUiViewer::GetDocument() { return document_; }

// Records (id, 1 for a state query, 0 for a run). Negative ids and 12 are claimed and all others
// are refused; a paste marks the document modified only when it runs, never when its state is
// queried.
bool CUiViewer::RunCommand(int64_t id, FUNCTION_STATE* state) {
    g_state.commands.push_back({id, state ? 1 : 0});
    if (id < 0 || id == 12) {
        if (!state && id == kEditPaste) document_->modified = true;
        return true;
    }
    return false;
}

// Reached only through CUiPlugin::QueryInterface, which hands out this member object; its own
// QueryInterface answers nothing.
class CUiProjects : public IComProjectManager {
public:
    explicit CUiProjects(CComObject* plugin) : plugin_(plugin) {}
    void* QueryInterface(const HASHED_NAME&) override { return nullptr; }
    CComObject* GetPluginObject() override { return plugin_; }
    const PROJECT_TYPE* GetProjectTypes() override { return kProjectTypes; }

private:
    CComObject* plugin_;
};

class CUiPlugin : public CComObject,
                  public IComLibLoadAndUnLoad,
                  public IComVersion,
                  public IComLibInfo,
                  public IComQDocManager,
                  public IComFunctionProcessor,
                  public ITestUiProbe {
public:
    void* QueryInterface(const HASHED_NAME& name) override {
        if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
        if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
        if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
        if (void* p = gAnswerInterface<IComQDocManager>(this, name)) return p;
        if (void* p = gAnswerInterface<IComFunctionProcessor>(this, name)) return p;
        if (void* p = gAnswerInterface<ITestUiProbe>(this, name)) return p;
        // The project-manager interface points at projects_, not at the plug-in object itself.
        if (void* p = gAnswerInterface<IComProjectManager>(&projects_, name)) return p;
        return nullptr;
    }
    CUiProjects projects_{this};

    bool LoadLib(IInterfaceQuerier*) override { return true; }
    // The host owns every window it was handed: none may be left at unload.
    // The count goes into the environment, where the test reads it after the
    // module is gone.
    void UnloadLib() override {
        int alive = 0;
        for (const QPointer<QWidget>& w : g_panes) alive += w ? 1 : 0;
        setenv("UIDOC_LIVE_AT_UNLOAD", std::to_string(alive).c_str(), 1);
        // Once counted, the list is emptied, so GetLivePaneWindows reads 0 until CreatePluginPanes
        // runs again.
        g_panes.clear();
    }
    void BeforeFreeLib() override {}

    // Only this one version, language and kind combination is accepted; any other value refuses
    // the host.
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override {
        return version == 2 && language_id == 2052 && kind == 1;
    }

    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return nullptr; }
    void OnBeforeSaveSettings() override {}
    // Initialization fails without an owner.
    bool Initialize(const char16_t*, IComPluginOwner* owner) override { return owner != nullptr; }
    void OnAllPluginsLoaded() override {}
    // With UIDOC_PANES unset or of an unknown value, no pane is made. "eleven" fills
    // kMaxPluginPanes entries yet returns one more than it filled. "mixed" gives five panes, among
    // them kind 5 and an empty caption.
    int32_t CreatePluginPanes(void* frame, PLUGIN_PANE_ENTRY* entries) override {
        const char* mode = std::getenv("UIDOC_PANES");
        if (!mode) return 0;
        auto* parent = static_cast<QWidget*>(frame);
        // Each window is parented to the frame and recorded in g_panes before its entry is
        // returned, so every pane made is counted.
        auto make = [&](int64_t kind, int64_t icon, const char16_t* caption) {
            auto* w = new QWidget(parent);
            g_panes.emplace_back(w);
            return PLUGIN_PANE_ENTRY{kind, icon, caption, w};
        };
        if (std::strcmp(mode, "eleven") == 0) {
            for (int i = 0; i < kMaxPluginPanes; ++i) entries[i] = make(0, 2, u"多余窗口");
            return kMaxPluginPanes + 1;
        }
        if (std::strcmp(mode, "mixed") == 0) {
            entries[0] = make(0, 2, u"测试窗口");
            entries[1] = make(0, 0, u"无图标窗口");
            entries[2] = make(1, 0, u"测试页");
            entries[3] = make(5, 2, u"未知种类");
            entries[4] = make(0, 2, u"");
            return 5;
        }
        return 0;
    }
    void OnIdle() override {}
    const LIB_INFO* GetLibInfo() override { return &kLibInfo; }
    void Reserved() override {}

    CComObject* GetPluginObject() override { return this; }
    const DOC_TYPE* GetDocumentTypes() override { return kDocTypes; }
    // Answers 1 and leaves *document untouched for any other extension; otherwise 0 with a new
    // document.
    int32_t CreateDocument(const char16_t* extension, CComObject** document) override {
        if (gTextICmp(extension, u"udoc") != 0 && gTextICmp(extension, u"9.png") != 0) return 1;
        *document = new CUiDocument;
        return 0;
    }

    const FUNCTION_SET* GetFunctionSet() override { return &kFunctionSet; }
    // Only function 11 is claimed, and it is counted only when run (state null), not when its
    // state is queried.
    bool ProcessFunction(int64_t id, FUNCTION_STATE* state) override {
        if (id != 11) return false;
        if (!state) ++g_state.functions_run;
        return true;
    }

    UI_PROBE_STATE* GetState() override { return &g_state; }
    int GetLivePaneWindows() override {
        int alive = 0;
        for (const QPointer<QWidget>& w : g_panes) alive += w ? 1 : 0;
        return alive;
    }
    void SetDocumentsModified(bool modified) override {
        for (CUiDocument* d : g_documents) d->modified = modified;
    }
};

// The single plug-in object. It lives for the whole module, and GetComObject returns it on every
// call.
CUiPlugin g_plugin;

}  // namespace

// Always sets *result to 1 and returns the same static object.
TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
    *result = 1;
    return &g_plugin;
}
