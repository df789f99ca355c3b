/*
 * Implements the Android plug-in object: it answers the host's interface queries, describes the
 * plug-in and its four functions, contributes one project type, and runs the compiler, the device
 * monitor, the layout designer and the layout preview. The lifecycle runs in order: LoadLib stores
 * the host, Initialize stores the owner and folder, and OnAllPluginsLoaded marks the plug-in
 * started, finds tool paths, binds the optional editor and pinyin plug-ins and fills the
 * control-helper registry; UnloadLib undoes this. RunLayoutPreview fills preview_request_ around
 * the host's build so that CompileProject picks the start-up class, then clears it. A changed SDK
 * path in the global settings calls back into FindToolPaths.
 */
#include "android/plugin/paplugin.h"

#include "android/compiler/pacompiler.h"
#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/messages/paoutput.h"
#include "android/apk/toolpaths.h"
#include "android/designer/designerentry.h"
#include "android/precompile/messageouter.h"
#include "ide/core/busywait.h"
#include "ide/core/projectinfocontract.h"
#include "ide/core/viewercontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "foundation/consolerunner.h"
#include "foundation/hostuiservices.h"
#include "foundation/pathutil.h"
#include "foundation/uiutil.h"
#include "platform/wtext.h"

namespace {

// The record GetLibInfo hands to the host; the plug-in's own id comes first, and the pinyin
// plug-in's id also appears among its fields.
const LIB_INFO kLibInfo = {
    kAndroidPluginId,
    u"1.0",
    0,
    0x804,
    1,
    u"安卓项目管理器",
    u"处理安卓项目的创建/编译/连接/调试等工作",
    kPinyinPluginId,
    0,
    0,
};

// {id, flags, caption, description, menu, sub-menu, icon, hot key}.
const FUNCTION_ENTRY kFunctions[] = {
    {PA_FUNCTION_QUALIFIER_BUILDER, 5, u"安卓修饰符建立器(&Q)",
     u"打开安卓修饰符建立器以获取符合指定要求的安卓修饰符文本", 7, u"", -1, 0},
    {PA_FUNCTION_DEVICE_MONITOR, 1, u"安卓设备监视器(&W)", u"启动安卓设备监视器以获得安卓设备的当前状态", 7, u"",
     -1, 0},
    {PA_FUNCTION_LAYOUT_DESIGNER, 0, u"安卓界面布局设计器(&U)",
     u"打开安卓布局设计器设计当前安卓窗口类的用户界面布局", 1, u"", -1, 0},
    {PA_FUNCTION_LAYOUT_PREVIEW, 0, u"运行预览当前界面布局...(&P)",
     u"编译并运行当前项目,以在设备上预览当前安卓窗口类的用户界面布局实际效果.", 1, u"", -1, 0},
    {0, 0, u"", u"", 0, u"", -1, 0},
};

// Wraps the function table, which ends at its all-zero entry; ProcessFunction answers exactly the
// four ids listed before that terminator.
const FUNCTION_SET kFunctionSet = {kFunctions, 0, u"", 0};


// Messages of a write-back that fails, shown in the output pane at their
// element.
class CDesignerOutput : public IMessageOuter {
public:
    // Keeps a reference to the document list, so the object must not outlive it; EditWindowLayout
    // makes both in the same scope.
    CDesignerOutput(IComPluginOwner* owner, const CPrgDocList& documents) : owner_(owner), documents_(documents) {}
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        if (!owner_ || !text) return 0;
        // The index is -1 when there is no element or the element's document is not in the list,
        // and the message then goes out as a plain line with no position. The method always
        // returns 0.
        const int64_t at = element ? documents_.IndexOf(element->GetDocument()) : -1;
        if (at >= 0) gOutputElementMessage(owner_, documents_.GetAt(at)->GetPath(), 0, kind, text, element);
        else owner_->OutputMessage(nullptr, u"", 0, kind, text, -1, 0);
        return 0;
    }

private:
    IComPluginOwner* owner_;
    const CPrgDocList& documents_;
};

// root + tool when that file exists, else "".
void ToolPath(const CMemBuffer& root, const char16_t* tool, CMemBuffer& out) {
    // The tool path is appended directly with no separator added; when the joined path does not
    // exist, out is freed so callers can test it with IsTextEmpty.
    out.SetText(root.GetText());
    out.AppendText(tool);
    if (!gPathExists(out.GetText())) out.Free();
}

}  // namespace

// The settings-group table ends with a {0, nullptr} entry, and the project-type list ends with the
// empty entry set just below; the host reads both lists up to those ends.
CPAComLibPlugin::CPAComLibPlugin()
    : setting_groups_{{kSettingGroupGlobal, &global_}, {kSettingGroupHistory, &history_}, {0, nullptr}} {
    project_types_[0] = PROJECT_TYPE{
        kAndroidProjectTypeId,
        u"1.0",
        0,
        u"移动平台/安卓平台/空白安卓项目",
        u"建立默认的空白安卓项目",
        u"q",
        2002,
        &project_,
        // A list of names ended by an empty name.
        u"安卓基本类.qgrp\0",
        &gGetAndroidTargetLanguage(),
        PROJECT_DATA_RECORD{kProjectDataFormatId, &gGetAndroidProjectData()},
    };
    project_types_[1] = PROJECT_TYPE{u"", u"", 0, u"", u"", u"", 0, nullptr, u"", nullptr, {u"", nullptr}};
    // Every change of an SDK path in the global settings now re-runs FindToolPaths; the destructor
    // removes the listener before the settings go away.
    global_.SetToolPathListener(&CPAComLibPlugin::OnToolPathChanged, this);
}

CPAComLibPlugin::~CPAComLibPlugin() { global_.SetToolPathListener(nullptr, nullptr); }

// The first matching interface wins; the debugger interface is answered by the debuger_ member,
// not by this object.
void* CPAComLibPlugin::QueryInterface(const HASHED_NAME& name) {
    if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
    if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
    if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
    if (void* p = gAnswerInterface<IComProjectCompiler>(this, name)) return p;
    if (void* p = gAnswerInterface<IComProjectDebuger>(&debuger_, name)) return p;
    if (void* p = gAnswerInterface<IComProjectManager>(this, name)) return p;
    if (void* p = gAnswerInterface<IComFunctionProcessor>(this, name)) return p;
    if (void* p = gAnswerInterface<IComWinControlHelperGroup>(this, name)) return p;
    return nullptr;
}

bool CPAComLibPlugin::CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) {
    return version <= kHostVersion && language_id == kHostLanguageId && kind == kHostKind;
}

bool CPAComLibPlugin::LoadLib(IInterfaceQuerier* host) {
    host_ = host;
    gUseHostUiServices(host);
    return true;
}

bool CPAComLibPlugin::Initialize(const char16_t* folder, IComPluginOwner* owner) {
    owner_ = owner;
    folder_.SetText(folder);
    return true;
}

// started_ must be set before FindToolPaths, which does nothing until it is. Without an owner,
// only this plug-in's own helpers are registered.
void CPAComLibPlugin::OnAllPluginsLoaded() {
    started_ = true;
    FindToolPaths();
    if (!owner_) {
        CollectControlHelpers();
        return;
    }

    if (CComObject* editor = owner_->FindPluginById(kEditorPluginId)) {
        editor_ = gQueryInterface<IComNEPluginPublic>(editor);
        if (editor_) {
            // Registers the designer and preview commands with the editor's viewers; the zero-id
            // entry ends the list, and the editor routes the commands back through
            // ProcessFunction.
            const NE_VIEWER_COMMAND commands[] = {
                {nullptr, PA_FUNCTION_LAYOUT_DESIGNER, u""},
                {nullptr, PA_FUNCTION_LAYOUT_PREVIEW, u""},
                {nullptr, 0, u""},
            };
            editor_->AddViewerCommands(commands, static_cast<IComFunctionProcessor*>(this));
        }
    }
    if (CComObject* pinyin = owner_->FindPluginById(kPinyinPluginId)) pinyin_ = gQueryInterface<IComPYHelper>(pinyin);
    CollectControlHelpers();
}

// This plug-in is collected first, and it is skipped in the owner's list so that its helpers are
// not registered twice.
void CPAComLibPlugin::CollectControlHelpers() {
    auto collect = [this](IInterfaceQuerier* plugin) {
        registry_.RegisterControlHelperGroup(gQueryInterface<IComWinControlHelperGroup>(plugin));
        registry_.RegisterControlHelper(gQueryInterface<IComWinControlHelper>(plugin));
    };
    collect(static_cast<CComObject*>(this));
    if (!owner_) return;
    const int64_t count = owner_->GetPluginCount();
    for (int64_t i = 0; i < count; ++i) {
        CComObject* plugin = owner_->GetPlugin(i);
        if (plugin && plugin != this) collect(plugin);
    }
}

// The debugger is stopped and the releaser drained before pointers are dropped. The editor's
// viewer commands are reset while editor_ is still valid. started_ is cleared so that a later
// listener call to FindToolPaths does nothing.
void CPAComLibPlugin::UnloadLib() {
    debuger_.StopDebug();
    releaser_.Wait();  // its code goes with the module
    host_ = nullptr;
    if (editor_) editor_->ResetViewerCommands();
    editor_ = nullptr;
    pinyin_ = nullptr;
    registry_.Clear();  // other plug-ins' helpers may go before this module
    started_ = false;
    jdk_root_.Free();
    sdk_root_.Free();
    adb_path_.Free();
    monitor_path_.Free();
}

// Polled on idle: a watching debugger maps exception positions, and a failed one is stopped here.
void CPAComLibPlugin::OnIdle() {
    switch (debuger_.GetDebugState()) {
    case PA_DEBUG_WATCHING:
        debuger_.MapExceptionPosition();
        break;
    case PA_DEBUG_FAILED:
        debuger_.StopDebug();
        break;
    default:
        break;
    }
}

const LIB_INFO* CPAComLibPlugin::GetLibInfo() { return &kLibInfo; }

const FUNCTION_SET* CPAComLibPlugin::GetFunctionSet() { return &kFunctionSet; }

bool CPAComLibPlugin::CompileProject(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) {
    if (!info) return false;
    // A layout preview run builds its window class as the start-up class.
    const char16_t* preview_class = IsLayoutPreviewPending() ? preview_request_.class_name.c_str() : nullptr;
    CPACompiler compiler(this, info, preview_class, result);
    // The hook sees the constructed compiler before it runs. Only a result of 1 counts as success.
    if (compiler_hook_) compiler_hook_(compiler, compiler_hook_user_);
    return compiler.CompileProject() == 1;
}

// With a state record this only reports availability in state->flags; with none it runs the
// function. An unknown id returns false and leaves the state untouched.
bool CPAComLibPlugin::ProcessFunction(int64_t id, FUNCTION_STATE* state) {
    bool available = false;
    switch (id) {
    case PA_FUNCTION_QUALIFIER_BUILDER:
        // The qualifier builder always shows as available, even when no runner is installed; it
        // then does nothing.
        available = true;
        if (!state && gGetQualifierBuilderRunner())
            gGetQualifierBuilderRunner()(owner_ ? static_cast<QWidget*>(owner_->GetMainWindow()) : nullptr);
        break;
    case PA_FUNCTION_LAYOUT_DESIGNER:
        available = EditWindowLayout(state, 0);
        break;
    case PA_FUNCTION_LAYOUT_PREVIEW:
        available = EditWindowLayout(state, 1);
        break;
    case PA_FUNCTION_DEVICE_MONITOR:
        // Available only when FindToolPaths found the monitor under the SDK root.
        available = !monitor_path_.IsTextEmpty();
        if (!state && available) RunDeviceMonitor();
        break;
    default:
        return false;
    }
    if (state) state->flags = available ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
    return true;
}

bool CPAComLibPlugin::EditWindowLayout(FUNCTION_STATE* state, int32_t mode) {
    if ((mode != 0 && mode != 1) || !editor_) return false;
    // Each early return comes before the project info is created, so nothing needs releasing. The
    // designer (mode 0) needs a document modifier; the preview needs the active project to be of
    // this plug-in's type.
    if (mode == 0 ? !gGetLayoutDesignerRunner() : !gGetPreviewLayoutChooser()) return false;
    INEDocViewer* viewer = editor_->GetActiveDocViewer();
    if (!viewer) return false;
    // The design writes through the viewer; the preview builds the active
    // project, which must be one of this plug-in's.
    IComNEDocModifier* modifier = nullptr;
    IComIDEMisc* misc = nullptr;
    if (mode == 0) {
        modifier = static_cast<IComNEDocModifier*>(viewer->QueryInterface(IComNEDocModifier::InterfaceName()));
        if (!modifier) return false;
    } else {
        misc = host_ ? gQueryInterface<IComIDEMisc>(host_) : nullptr;
        if (!misc || !misc->IsActiveProject(&project_types_[0])) return false;
    }
    auto* data = static_cast<CPrgDocData*>(viewer->GetDocData(PRG_DOC_DATA_ID));
    if (!data || data->IsReadOnly()) return false;
    NE_CARET_CELL cell{};
    if (!viewer->GetCaretCell(&cell) || !cell.element) return false;
    CPrgElement* window_class = cell.element->FindEnclosingClass();
    // Rejects a class that is empty or a comment, or that carries the boolean attribute named
    // here.
    if (!window_class || window_class->IsTextEmptyOrComment() || window_class->GetBoolAttribute(u"@禁止创建对象"))
        return false;

    CComQDocViewer* owner_viewer = viewer->GetOwnerViewer();
    IComViewerOwner* owner = owner_viewer ? owner_viewer->GetViewerOwner() : nullptr;
    CComObject* info = nullptr;
    // From here on, info must be released; every path below reaches the Release at the end.
    if (!owner || !owner->CreateProjectInstanceInfo(&info) || !info) return false;
    CPrgDocList documents;
    bool available = false;
    IComProjectInstanceInfo* project = gQueryInterface<IComProjectInstanceInfo>(info);
    if (project && project->GetDocumentSource()) {
        gCollectOpenProgramDocuments(*project->GetDocumentSource(), documents);
        // Available only when the class's document is among the project's open program documents
        // and the class derives from the built-in activity class.
        available = documents.IndexOf(window_class->GetDocument()) >= 0 &&
                    gDerivesFromBuiltinClass(documents, window_class, PA_CLASS_ACTIVITY);
    }
    QWidget* parent = owner_ ? static_cast<QWidget*>(owner_->GetMainWindow()) : nullptr;
    if (available && state) {
        CMemBuffer caption;
        caption.Format(gGetBuildMessageText(mode == 0 ? 17 : 16),
                       window_class->GetText() ? window_class->GetText() : u"");
        const char16_t* text = caption.GetText() ? caption.GetText() : u"";
        int64_t n = 0;
        // Copies at most 255 units and then the terminator at index n, so state->text must hold
        // 256. A 300-character caption keeps its first 255 characters.
        for (; text[n] && n < 255; ++n) state->text[n] = text[n];  // at most 255 characters
        state->text[n] = 0;
    } else if (available && mode == 0 && !MayChangeNow()) {
        // the designer writes into the document: not while the host waits
    } else if (available && mode == 0) {
        // The output sink and the documents it looks into both live until the designer call
        // returns.
        CDesignerOutput output(owner_, documents);
        LAYOUT_DESIGNER_RUN run;
        run.parent = parent;
        run.documents = &documents;
        run.window_class = window_class;
        run.helpers = GetControlHelpers(run.helper_count);
        run.view_helper = &helpers_.view;
        run.frame_helper = &helpers_.frame_layout;
        run.modifier = modifier;
        run.sink = &output;
        run.global = &global_;
        run.history = &history_;
        gGetLayoutDesignerRunner()(run);
    } else if (available) {
        RunLayoutPreview(misc, parent, window_class);
    }
    // The collected documents are released on every path, after the designer or the preview has
    // finished with them.
    documents.ReleaseAll();
    info->Release();
    return available;
}

// Without a busy-wait interface on the host, changes are always allowed.
bool CPAComLibPlugin::MayChangeNow() const {
    IComBusyWait* wait = host_ ? gQueryInterface<IComBusyWait>(host_) : nullptr;
    return !wait || wait->MayChangeNow();
}

void CPAComLibPlugin::RunLayoutPreview(IComIDEMisc* misc, QWidget* parent, CPrgElement* window_class) {
    LAYOUT_PREVIEW_REQUEST choice;
    if (gGetPreviewLayoutChooser()(parent, window_class, choice)) {
        // the history settings keep what the chooser left
        history_.layout_preview_device_auto_choose = choice.device_chooses;
        history_.layout_preview_qualifier.SetText(choice.qualifier.c_str());
        history_.layout_preview_preview_dynamic_attribute = choice.dynamic_attributes;
        choice.class_name = window_class->GetText() ? window_class->GetText() : u"";
        SetLayoutPreviewRequest(choice);
        misc->BuildAndRunProject(&project_types_[0], 0, nullptr);
    }
    // whatever the build did, no preview is pending any more
    preview_request_.class_name.clear();
}

void CPAComLibPlugin::RunDeviceMonitor() {
    CMemBuffer command;
    // The monitor is started with an empty argument list; a failed start shows an error box naming
    // the tool path.
    gBuildCommandLine(monitor_path_.GetText(), u"", command);
    if (!gStartProgram(command.GetText()))
        gErrorBox(owner_ ? owner_->GetMainWindow() : nullptr, gGetBuildMessageText(PAMSG_TOOL_START_FAILED),
                  monitor_path_.GetText());
}

namespace {

// The ASCII letters a Latin-1 letter is written with (its base letter, "ss"
// for sharp s, "AE" and "ae", "TH" and "th"); "" for a sign that is no letter.
const char16_t* Latin1Letters(char16_t c) {
    static const char16_t* const kUpper[] = {
        u"A", u"A", u"A", u"A", u"A", u"A", u"AE", u"C", u"E", u"E", u"E", u"E", u"I", u"I", u"I", u"I",  // C0-CF
        u"D", u"N", u"O", u"O", u"O", u"O", u"O", u"",   u"O", u"U", u"U", u"U", u"U", u"Y", u"TH", u"ss"};  // D0-DF
    // Uppercase block, indexed from 0xC0; for example, 0xC6 is index 6, giving "AE". The lowercase
    // block below works the same way from 0xE0.
    if (c >= 0xC0 && c <= 0xDF) return kUpper[c - 0xC0];
    if (c >= 0xE0 && c <= 0xFF) {
        static const char16_t* const kLower[] = {
            u"a", u"a", u"a", u"a", u"a", u"a", u"ae", u"c", u"e", u"e", u"e", u"e", u"i", u"i", u"i", u"i",  // E0-EF
            u"d", u"n", u"o", u"o", u"o", u"o", u"o", u"",   u"o", u"u", u"u", u"u", u"u", u"y", u"th", u"y"};  // F0-FF
        return kLower[c - 0xE0];
    }
    return u"";
}

}  // namespace

// Generated names become Java names and, for windows and their controls,
// resource names (layout files, view ids) that aapt takes only in ASCII: a
// character without a pinyin reading is written with the ASCII letters of
// its Latin-1 form, or dropped. Without the pinyin plug-in a name stays as
// it is, but for its Latin-1 letters.
const char16_t* CPAComLibPlugin::MakeAsciiName(const char16_t* name, CMemBuffer& out) const {
    // A null name is treated as empty. out is cleared first, so the result holds only this name.
    if (!name) name = u"";
    out.Free();
    // The pinyin mode depends on length: a name of 20 or more characters passes 3, a shorter one
    // passes 2.
    const int32_t mode = gTextLen(name) > 19 ? 3 : 2;
    for (const char16_t* p = name; *p; ++p) {
        if (*p < 128) out.AppendChar(*p);
        else if (*p <= 255) out.AppendText(Latin1Letters(*p));
        else if (!pinyin_) out.AppendChar(*p);
        else pinyin_->GetCharPinyin(*p, &out, mode);
    }
    // An empty result, for example from an empty name or one whose characters all map to nothing,
    // becomes "UnknownName". The returned pointer stays valid only while out is unchanged.
    if (out.IsTextEmpty()) out.SetText(u"UnknownName");
    return out.GetText();
}

void CPAComLibPlugin::FindToolPaths() {
    if (!started_) return;
    TOOL_ROOT_QUERY jdk = gJdkRootQuery();
    jdk.configured = global_.GetJavaSdkPath();
    jdk.plugin_folder = folder_.GetText();
    gFindToolRoot(jdk, jdk_root_);
    // The JDK root is also handed to the settings, so that the Java level choices are read from
    // this JDK.
    gSetJavaLevelJdkRoot(jdk_root_.GetText());

    TOOL_ROOT_QUERY sdk = gAndroidSdkRootQuery();
    sdk.configured = global_.GetAndroidSdkPath();
    sdk.plugin_folder = folder_.GetText();
    gFindToolRoot(sdk, sdk_root_);

    // Both tool paths are freed first, so with no SDK root they stay empty and the device monitor
    // function shows as disabled.
    adb_path_.Free();
    monitor_path_.Free();
    // new roots: the next build checks its toolchain again
    ResetToolchain(toolchain_);
    toolchain_inputs_.Clear();
    if (!sdk_root_.IsTextEmpty()) {
        ToolPath(sdk_root_, kAdbToolPath, adb_path_);
        ToolPath(sdk_root_, kDeviceMonitorToolPath, monitor_path_);
    }
}

// self is the this pointer registered in the constructor.
void CPAComLibPlugin::OnToolPathChanged(void* self) { static_cast<CPAComLibPlugin*>(self)->FindToolPaths(); }

void CPAComLibPlugin::ReportError(const char16_t* text) const {
    // Without an owner the text is dropped.
    if (owner_) owner_->OutputMessage(nullptr, u"", 0, 3, text, -1, 0);
}
