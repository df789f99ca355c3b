/*
 * Defines the editor plug-in's fixed tables (library information, the one program document type,
 * the command table and the default context menu) and implements the plug-in object and its
 * document manager. The host reaches the plug-in object through QueryInterface. LoadLib picks up
 * the host's services, Initialize arranges how the document settings measure the font, and
 * ProcessFunction hands every command to the active program viewer. The viewer context menu lives
 * in a byte buffer of NE_VIEWER_COMMAND entries ended by command 0, which ResetViewerCommands
 * refills and AddViewerCommands extends. ShowRefusal and EndRefusal share one refusal state: the
 * viewer, its text and the status text shown before it.
 */
#include "editor/neplugin.h"
#include "editor/neviewer.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include "editor/nedocument.h"
#include "editor/qtmeasurer.h"
#include "foundation/hostuiservices.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

const LIB_INFO kLibInfo = {
    kNEPluginId, u"1.0", 0, 0x0804, 1, u"青岚程序管理器", u"处理青岚程序的编辑等工作", u"", 0, 0,
};

// CreateDocument always hands out the first entry; the second entry, with every field empty or
// zero, follows it.
const DOC_TYPE kDocTypes[] = {
    {kNEDocTypeId, u"1.0", 1, u"程序/青岚程序", u"q", 2, 1000, u"青岚平台源程序",
     u"结构化/适合本地化/具有可延展性和适应性的源程序格式", 0},
    {u"", u"", 0, u"", u"", 0, 0, u"", u"", 0},
};

// These sub-menu captions are shared by several entries of kFunctions, so the entries of one
// sub-menu carry identical text.
constexpr const char16_t* kIndent = u"缩进/折叠(&C)";
constexpr const char16_t* kInsert = u"插入(&I)";
constexpr const char16_t* kOther = u"其它(&O)";

// {id, flags, caption, description, menu, sub-menu, icon, hot key}.
const FUNCTION_ENTRY kFunctions[] = {
    {20, 9, u"删除当前行(&L)", u"删除当前选择区域或者当前光标所处成员行/属性行", 1, u"", -1, 0x0079},
    {1, 9, u"向外缩进(&O)", u"将当前选择区域内所包含的所有语句行或者当前光标位置所处语句行向外缩进一格", 1, kIndent, -1,
     0x20BE},
    {2, 9, u"向内缩进(&I)", u"将当前选择区域内所包含的所有语句行或者当前光标位置所处语句行向内缩进一格", 1, kIndent, -1,
     0x20BC},
    {3, 9, u"换行内缩(&N)",
     u"将当前语句行从光标位置处换行,然后将所产生的新行及其后面所有同一缩进位置的兄弟行向内缩进一格.", 1, kIndent, -1,
     0x200D},
    {4, 13, u"展开(&E)", u"展开当前选择区域内所包含的所有行或者当前光标位置所处行", 1, kIndent, -1, 0},
    {5, 9, u"折叠(&C)", u"折叠当前选择区域内所包含的所有行或者当前光标位置所处行", 1, kIndent, -1, 0},
    {11, 9, u"向前插入对应行(&N)", u"根据所处成员类型,在当前文档行位置前插入一个对应类型的新行.", 1, kInsert, -1, 0x002D},
    {13, 13, u"向前插入空行(&F)", u"在当前文档行位置前插入一个空白行", 1, kInsert, -1, 0x202D},
    {14, 9, u"向后插入空行(&B)", u"在当前文档行位置后插入一个空白行", 1, kInsert, -1, 0x802D},
    {15, 13, u"向后插入新类(&C)", u"在当前文档行位置后插入一个新类定义", 1, kInsert, -1, 0},
    {18, 9, u"插入新方法(&M)", u"在当前文档行位置后插入一个新方法", 1, kInsert, -1, 0x204D},
    {16, 9, u"插入新常量(&T)", u"在当前文档行位置处插入一个新常量", 1, kInsert, -1, 0x2042},
    {17, 9, u"插入新成员/局部变量(&L)", u"根据所处位置,在当前文档行位置处插入一个新成员/局部变量.", 1, kInsert, -1,
     0x204C},
    {19, 9, u"插入新参数(&P)", u"在当前方法中插入一个新参数", 1, kInsert, -1, 0x2052},
    {7, 9, u"编译全部语句(&A)", u"对本文档中的所有草稿语句行进行语法编译", 1, kOther, -1, 0x800D},
    {6, 9, u"编译当前语句(&M)", u"对当前光标所处或者当前选择区域内包含的所有草稿语句行进行语法编译", 1, kOther, -1,
     0xA00D},
    {8, 9, u"值编辑器(&A)", u"如果当前光标位于初始值列或有效的属性值列上,则打开值编辑器以对其进行修改.", 1, kOther, -1,
     0x20BF},
    {9, 9, u"到匹配括号处(&B)", u"如果当前光标位于左/右大中小括号处,则将光标移动到对应的回括号位置.", 1, kOther, -1,
     0x20DD},
    {22, 9, u"添加虚拟方法(&V)", u"在当前类中添加定义在其基础类中的虚拟方法", 1, kOther, -1, 0},
    {23, 9, u"添加事件接收方法(&E)", u"在当前类中添加对于当前指定对象的事件接收处理方法", 1, kOther, -1, 0},
    {10, 8, u"选择到匹配括号处(&S)", u"如果当前光标位于左/右大中小括号处,则将光标选择移动到对应的回括号位置.", -1, u"", -1,
     0xA0DD},
    {21, 8, u"转到定义(&G)", u"跳到当前光标所处成员的定义位置", -1, u"", -1, 0x2047},
    {0, 0, u"", u"", 0, u"", -1, 0},
};

const FUNCTION_SET kFunctionSet = {kFunctions, 0, u"", 0};

// The length is fixed by kNEDefaultViewerCommands, so an item added here means changing that
// count. AddViewerCommands also uses the count to tell whether the menu still holds only these
// items. The closing 0 ends the menu.
const int64_t kDefaultMenu[kNEDefaultViewerCommands] = {
    -4, -5, -6, 20, 1, 2, kNEViewerCommandSeparator, 15, 18, 16, 17, 19, 14, kNEViewerCommandSeparator,
    22, 23, 21, 8, 0,
};

}  // namespace

const FUNCTION_ENTRY* gGetNEFunctions() { return kFunctions; }

// --- document manager ---

CComObject* CComNEDocManager::GetPluginObject() { return plugin_; }

const DOC_TYPE* CComNEDocManager::GetDocumentTypes() { return kDocTypes; }

int32_t CComNEDocManager::CreateDocument(const char16_t* extension, CComObject** document) {
    // The extension is compared with "q" ignoring case. A null, empty or different extension
    // returns 1 and leaves *document alone. A null out pointer still returns 0, but nothing is
    // created.
    if (!extension || !*extension || gTextICmp(extension, u"q") != 0) return 1;
    if (document) *document = new CComNEDocument(&kDocTypes[0], this);
    return 0;
}

// --- plug-in object ---

CNEComLibPlugin::CNEComLibPlugin()
    : setting_groups_{{kSettingGroupGlobal, &global_},
                      {kSettingGroupGlobal, &doc_setting_},
                      {kSettingGroupHistory, &history_},
                      {0, nullptr}} {
    // Fills the context menu with the defaults, so GetViewerCommands has its end entry from the
    // start. In setting_groups_, both global_ and doc_setting_ are filed under the global group,
    // and the null entry closes the list.
    ResetViewerCommands();
}

CNEComLibPlugin::~CNEComLibPlugin() = default;

// The document manager interface is answered by the manager_ member, not by this object. Every
// other interface listed is answered by the plug-in itself, and any other name yields null.
void* CNEComLibPlugin::QueryInterface(const HASHED_NAME& name) {
    if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
    if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
    if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
    if (void* p = gAnswerInterface<IComQDocManager>(&manager_, name)) return p;
    if (void* p = gAnswerInterface<IComFunctionProcessor>(this, name)) return p;
    if (void* p = gAnswerInterface<IComNEPluginPublic>(this, name)) return p;
    return nullptr;
}

void CNEComLibPlugin::ShowRefusal(const void* viewer, const char16_t* reason) {
    // Without a status bar or a reason there is nothing to show or restore later, so only a beep
    // sounds and the refusal state stays as it was.
    if (!state_bar_ || !reason) {
        if (IUiServices* ui = gGetUiServices()) ui->Beep(MessageBoxKind::Information);
        return;
    }
    // A refusal over another keeps the text from before the first.
    if (!refusal_viewer_) {
        CMemBuffer shown;
        const char16_t* text = state_bar_->GetStatusText(&shown);
        before_refusal_ = text ? text : u"";
    }
    // Only one refusal is tracked: a later viewer's refusal replaces the earlier owner and text,
    // but before_refusal_ keeps the text from before the first one.
    refusal_viewer_ = viewer;
    refusal_text_ = reason;
    // The leading beep mark beeps and is not shown.
    state_bar_->SetStatusText((u"\a" + refusal_text_).c_str());
}

void CNEComLibPlugin::EndRefusal(const void* viewer) {
    if (!IsRefusalShown(viewer)) return;
    // The state is cleared before the status-bar check, so a host without a bar still ends the
    // refusal.
    refusal_viewer_ = nullptr;
    if (!state_bar_) return;
    CMemBuffer shown;
    const char16_t* text = state_bar_->GetStatusText(&shown);
    // The status bar is restored only while it still shows exactly the refusal text (the beep mark
    // is not part of what it shows). Anything shown since the refusal stays.
    if (text && refusal_text_ == text) state_bar_->SetStatusText(before_refusal_.c_str());
}

// Each service pointer is null when the host is null or lacks that interface, and the getters in
// the header pass that null on. Loading never fails.
bool CNEComLibPlugin::LoadLib(IInterfaceQuerier* host) {
    gUseHostUiServices(host);
    pickers_ = host ? static_cast<IComPickerService*>(host->QueryInterface(IComPickerService::InterfaceName())) : nullptr;
    navigator_ =
        host ? static_cast<IComDocumentNavigator*>(host->QueryInterface(IComDocumentNavigator::InterfaceName())) : nullptr;
    state_bar_ = gQueryInterface<IStateBar>(host);
    busy_wait_ = gQueryInterface<IComBusyWait>(host);
    return true;
}

bool CNEComLibPlugin::CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) {
    return version <= kHostVersion && language_id == kHostLanguageId && kind == kHostKind;
}

// With a Qt application, measuring waits until a document first needs a size, but the font is
// captured now, so later font setting changes do not reach this measurement. Without one, the
// fixed measurer sizes the font at once.
bool CNEComLibPlugin::Initialize(const char16_t* folder, IComPluginOwner* owner) {
    owner_ = owner;
    doc_setting_.SetEditorDefaults(owner);
    // Without a screen (a host that runs no Qt application) a fixed width stands in.
    if (QGuiApplication::instance()) {
        // with the font as it is now, when a document first needs a size
        doc_setting_.MeasureFontLater([font = gMakeNEFont(doc_setting_.GetFont())](CNEDocSetting& setting) {
            CNEQtMeasurer measurer(font);
            setting.MeasureFont(measurer);
        });
    } else {
        CNEFixedMeasurer measurer;
        doc_setting_.MeasureFont(measurer);
    }
    tip_message_ = owner ? owner->GetTipWindowMessage() : 0;
    return true;
}

const LIB_INFO* CNEComLibPlugin::GetLibInfo() { return &kLibInfo; }

const FUNCTION_SET* CNEComLibPlugin::GetFunctionSet() { return &kFunctionSet; }

void CNEComLibPlugin::ResetViewerCommands() {
    // Freeing the buffer first drops every entry added by other plug-ins. The default entries are
    // then appended one by one, their end entry included.
    viewer_commands_.Free();
    for (int64_t command : kDefaultMenu) {
        NE_VIEWER_COMMAND entry{nullptr, command, u""};
        viewer_commands_.Append(&entry, sizeof(entry));
    }
}

void CNEComLibPlugin::AddViewerCommands(const NE_VIEWER_COMMAND* commands, IComFunctionProcessor* default_owner) {
    // Example: on the 19 default entries, adding two commands drops the end entry (18 left), adds
    // a separator (19), the two commands (21) and a new end entry (22). A later call adding one
    // command finds 21 entries after the drop, so no separator is added and the menu ends with 23.
    // Each text pointer is stored as given, not its characters.
    if (!commands || commands[0].command == 0 || !default_owner) return;
    const int64_t entry = int64_t(sizeof(NE_VIEWER_COMMAND));
    // Drop the end entry.
    if (GetViewerCommandCount() > 0 && GetViewerCommands()[GetViewerCommandCount() - 1].command == 0)
        viewer_commands_.Resize(viewer_commands_.GetLength() - entry);
    if (GetViewerCommandCount() == kNEDefaultViewerCommands - 1) {
        NE_VIEWER_COMMAND separator{nullptr, kNEViewerCommandSeparator, u""};
        viewer_commands_.Append(&separator, entry);
    }
    for (const NE_VIEWER_COMMAND* c = commands; c->command != 0; ++c) {
        NE_VIEWER_COMMAND added{c->owner ? c->owner : default_owner, c->command, c->text ? c->text : u""};
        viewer_commands_.Append(&added, entry);
    }
    NE_VIEWER_COMMAND end{nullptr, 0, u""};
    viewer_commands_.Append(&end, entry);
}

INEDocViewer* CNEComLibPlugin::GetActiveDocViewer() { return gGetActiveNEViewer(); }

bool CNEComLibPlugin::ProcessFunction(int64_t id, FUNCTION_STATE* state) {
    // Negative ids are not handled here and return false. Every other id is answered, disabled
    // when no program viewer is active.
    if (id < 0) return false;
    CComNEDocViewer* viewer = gGetActiveNEViewer();
    if (!viewer) {
        if (state) state->flags = kFunctionStateDisabled;
        return true;
    }
    return viewer->RunFunctionCommand(id, state);
}

void CNEComLibPlugin::ReportElement(int32_t kind, const char16_t* text, const CPrgElement* element) {
    ReportElementOnPage(0, kind, text, element);
}

void CNEComLibPlugin::ReportFindResult(const char16_t* text, const CPrgElement* element) {
    ReportElementOnPage(2, 0, text, element);
}

void CNEComLibPlugin::ReportElementOnPage(int32_t page, int32_t kind, const char16_t* text,
                                          const CPrgElement* element) {
    // The message goes to the page given: 0 for ReportElement, and 2 with kind 0 for find results.
    if (!owner_) return;
    const CPrgElement* at = element;
    // The outermost statement of an argument.
    while (at && at->GetType() == PRG_STATEMENT && at->GetParentGroupIndex() == 0) {
        const CPrgElement* parent = at->GetParentElement();
        if (!parent || parent->GetType() != PRG_STATEMENT) break;
        at = parent;
    }
    while (at && at->GetSerialNumber() <= 0) at = at->GetParentElement();
    void* document = nullptr;
    if (element) {
        CPrgDocData* data = element->GetDocument();
        if (data && data->IsKindOf(CNEPrgDocData::ClassName()))
            document = static_cast<CNEPrgDocData*>(data)->GetDocument();
    }
    // The message is filed under the element's program document when its data is program document
    // data, and under the plug-in object otherwise (also for a null element).
    owner_->OutputMessage(document ? document : static_cast<CComObject*>(this), u"", page, kind, text,
                          at ? at->GetSerialNumber() : 0, at ? intptr_t(at->GetId()) : 0);
}
