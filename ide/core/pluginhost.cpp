/*
 * Loads plug-in modules from one folder and gives each accepted plug-in its roles in the IDE.
 * CPluginFolderOpening checks an absolute folder, either at once or on a worker thread. It refuses
 * a folder or module that users other than the owner can write, opens each ".qmx" file in name
 * order ignoring case and resolves its GetComObject export. CPluginHost::LoadAllPlugins starts
 * each opened module into a CComFileLoader and lets AcceptPlugin approve it, drops plug-ins whose
 * required plug-ins are absent, collects function processors and sorts out document managers,
 * project types, wizards and input methods, then loads settings and writes a report into the
 * start-up text. A CComFileLoader owns a module handle and its main object; its Release calls
 * UnloadLib at most once, then BeforeFreeLib, then closes the module.
 */
#include "ide/core/pluginhost.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "foundation/textutil.h"
#include "ide/core/messagetable.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/pluginid.h"
#include "platform/wformat.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"

namespace {

// Refusals of the folder check; they go into the start-up text.
const char16_t kUnsafeFolderMessage[] =
    u"插件目录\"%s\"可以被其所有者以外的用户修改,出于安全考虑,其中的插件均未被载入.";
const char16_t kUnsafeModuleMessage[] =
    u"插件模块\"%s\"不是普通文件或者可以被其所有者以外的用户修改,出于安全考虑,该插件未被载入.";

const char16_t* const kLevelTexts[] = {u"A", u"B", u"C", u"S"};
const char16_t* const kCategoryTexts[] = {u"免费版", u"测试版", u"个人版", u"企业版", u"专用版"};

// Clamps the value into the table instead of indexing out of range: with the four level texts, -2
// gives the first text and 9 gives the last.
template <size_t N>
const char16_t* PickText(const char16_t* const (&texts)[N], int64_t value) {
    if (value < 0) return texts[0];
    if (value >= int64_t(N)) return texts[N - 1];
    return texts[value];
}


// Only the group and other write bits count, so the owner may write: mode 0755 passes, while 0775
// or 0757 is refused.
bool WritableByOthers(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string ToNative(const std::u16string& path) { return gUtf16ToUtf8(path); }

void AppendLine(CMemBuffer& text, const std::u16string& line) {
    text.AppendText(line.c_str());
    text.AppendNewLine();
}

// The variadic arguments go unchanged to the message's format, so callers must pass them in the
// order and types that message number expects.
void AppendMessageLine(CMemBuffer& text, int number, ...) {
    va_list args;
    va_start(args, number);
    AppendLine(text, gFormatIdeMessageV(number, args));
    va_end(args);
}

// Every line of `block` with four spaces in front.
std::u16string IndentLines(const std::u16string& block) {
    std::u16string out;
    bool line_start = true;
    for (char16_t c : block) {
        if (line_start) out += u"    ";
        out += c;
        // A new line's indent is written only when another character follows, so u"a\nb\n" becomes
        // u"    a\n    b\n" with no indent dangling after the final newline.
        line_start = c == u'\n';
    }
    return out;
}

// The suffix test ignores case, so "Tool.QMX" counts; a bare ".qmx" also passes, and its settings
// name is then empty, so it gets no settings file.
bool IsFileName(const std::u16string& name) {
    return name.size() >= 4 && gTextICmp(name.c_str() + name.size() - 4, u".qmx") == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CComFileLoader

void CComFileLoader::CallUnloadLib() {
    // The flag keeps UnloadLib to one call per loaded module, even though UnloadAllPlugins calls
    // this and Release calls it again.
    if (!object_ || (flags_ & kUnloadLibCalled)) return;
    flags_ |= kUnloadLibCalled;
    if (auto* lib = gQueryInterface<IComLibLoadAndUnLoad>(object_)) lib->UnloadLib();
}

// The order matters: UnloadLib (unless already called), then BeforeFreeLib, then dlclose; the main
// object's code lives in the module, so it must not be touched after dlclose. Every field is then
// cleared, so the record can be started again.
void CComFileLoader::Release() {
    if (!module_) return;
    CallUnloadLib();
    if (object_)
        if (auto* lib = gQueryInterface<IComLibLoadAndUnLoad>(object_)) lib->BeforeFreeLib();
    dlclose(module_);
    module_ = nullptr;
    object_ = nullptr;
    flags_ = 0;
    path_.clear();
}

// Releases this record's own module first, then leaves `other` empty, so releasing `other` later
// does nothing; ScanPluginFolder reuses its scratch record this way.
void CComFileLoader::TakeFrom(CComFileLoader& other) {
    Release();
    flags_ = other.flags_;
    module_ = other.module_;
    object_ = other.object_;
    path_ = std::move(other.path_);
    other.flags_ = 0;
    other.module_ = nullptr;
    other.object_ = nullptr;
    other.path_.clear();
}

// Keeps the trailing slash: "/opt/ide/plugins/a.qmx" gives "/opt/ide/plugins/"; a path with no
// slash gives an empty folder, which AcceptPlugin refuses.
std::u16string CComFileLoader::GetFolder() const {
    size_t slash = path_.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path_.substr(0, slash + 1);
}

// Takes the file name up to its first dot: "/p/foo.bar.qmx" gives "foo"; a name starting with a
// dot gives an empty name.
std::u16string CComFileLoader::GetSettingsName() const {
    size_t slash = path_.rfind(u'/');
    std::u16string name = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
    size_t dot = name.find(u'.');
    if (dot == 0) return std::u16string();
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

const LIB_INFO* CComFileLoader::GetLibInfo() const {
    auto* info = gQueryInterface<IComLibInfo>(object_);
    return info ? info->GetLibInfo() : nullptr;
}

// For the settings name "foo" and resource id 12, this answers ":/foo/12.png".
std::string gPluginResourcePath(const CComFileLoader& module, int64_t resource_id) {
    return ":/" + gUtf16ToUtf8(module.GetSettingsName()) + "/" + std::to_string(resource_id) + ".png";
}

// ---------------------------------------------------------------------------
// CPluginFolderOpening

CPluginFolderOpening::~CPluginFolderOpening() {
    // Joining first keeps a running scan from filling modules_ while the handles are closed.
    Wait();
    CloseModules();
}

// Only handles still held here are closed; StartPluginModule nulls the handle of each module it
// takes, so no handle is closed twice.
void CPluginFolderOpening::CloseModules() {
    for (MODULE& module : modules_)
        if (module.handle) dlclose(module.handle);
    modules_.clear();
}

// Adds a '/' unless the text is empty or already ends with one; an empty folder stays empty and
// OpenNow then opens nothing.
std::u16string CPluginFolderOpening::FolderText(const std::u16string& folder) {
    return folder.empty() || folder.back() == u'/' ? folder : folder + u'/';
}

void CPluginFolderOpening::Open(const std::u16string& folder) {
    Wait();
    folder_ = FolderText(folder);
    OpenNow();
}

// Scans on a worker thread and falls back to scanning inline when no thread can be created;
// results may be read only after Wait, as ScanPluginFolder does.
void CPluginFolderOpening::Start(const std::u16string& folder) {
    Wait();
    folder_ = FolderText(folder);
    try {
        thread_ = std::thread([this] { OpenNow(); });
    } catch (const std::system_error&) {
        OpenNow();
    }
}

void CPluginFolderOpening::Wait() {
    if (thread_.joinable()) thread_.join();
}

// Each scan starts clean: the unsafe flag is reset and modules left from an earlier scan are
// closed.
void CPluginFolderOpening::OpenNow() {
    folder_unsafe_ = false;
    CloseModules();
    if (folder_.empty() || folder_[0] != u'/') return;  // only an absolute folder

    struct stat st;
    // A missing path or one that is not a directory yields no modules and no unsafe flag, so
    // nothing is reported for it.
    if (::stat(ToNative(folder_).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (WritableByOthers(st)) {
        folder_unsafe_ = true;
        return;
    }

    // Names whose extension is ".qmx" in any case, sorted ignoring case.
    std::vector<std::u16string> names;
    if (DIR* dir = ::opendir(ToNative(folder_).c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::u16string name = gUtf8ToUtf16(entry->d_name);
            // A name that does not convert back to the same bytes is skipped, because the module
            // path is rebuilt from the UTF-16 text.
            if (!IsFileName(name) || gUtf16ToUtf8(name) != entry->d_name) continue;
            // upper_bound inserts after equal names, so names equal apart from case keep their
            // read order; this order becomes the load order of the plug-ins.
            auto place = std::upper_bound(names.begin(), names.end(), name,
                                          [](const std::u16string& a, const std::u16string& b) {
                                              return gTextICmp(a.c_str(), b.c_str()) < 0;
                                          });
            names.insert(place, std::move(name));
        }
        ::closedir(dir);
    }

    for (const std::u16string& name : names) {
        // An entry is kept even when refused or failed, so unsafe modules can be reported later;
        // an entry with no handle is skipped by StartPluginModule.
        MODULE& module = modules_.emplace_back();
        module.path = folder_ + name;
        const std::string native = ToNative(module.path);
        // lstat does not follow links, so a symbolic link is not a regular file and is refused.
        if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || WritableByOthers(st)) {
            module.unsafe = true;
            continue;
        }
        // RTLD_NOW resolves every symbol at open, so a module with unresolved symbols fails here;
        // RTLD_LOCAL keeps one module's symbols from resolving another's.
        void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        // The path the loader reports for the module.
        link_map* map = nullptr;
        // The loader's path becomes the record's path, from which the plug-in's folder and
        // settings name are derived.
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            module.loaded_path = gUtf8ToUtf16(map->l_name);
        module.get_object = reinterpret_cast<PFN_GetComObject>(dlsym(handle, kGetComObjectExport));
        if (module.loaded_path.empty() || !module.get_object) {
            dlclose(handle);
            continue;
        }
        module.handle = handle;
    }
}

// ---------------------------------------------------------------------------
// CPluginHost: set-up

CPluginHost::CPluginHost() = default;

// The plug-ins are unloaded while the approval listener still exists.
CPluginHost::~CPluginHost() {
    UnloadAllPlugins();
    delete approval_;
}

void CPluginHost::SetHostObjects(IInterfaceQuerier* querier, IComPluginOwner* owner,
                                 IDebugListener* debug_listener) {
    host_querier_ = querier;
    owner_ = owner;
    debug_listener_ = debug_listener;
}

// A null folder becomes empty; an empty settings folder turns off settings loading and saving.
void CPluginHost::SetFolders(const char16_t* plugins_folder, const char16_t* settings_folder) {
    plugins_folder_ = CPluginFolderOpening::FolderText(plugins_folder ? plugins_folder : u"");
    settings_folder_ = CPluginFolderOpening::FolderText(settings_folder ? settings_folder : u"");
}

// ---------------------------------------------------------------------------
// Start-up

void CPluginHost::LoadAllPlugins(CMemBuffer& text, bool skip_settings) {
    // The order below matters: dependencies are checked before processors and roles are collected,
    // so removed plug-ins contribute nothing; loaded_ is set before settings load, and
    // FindPluginById answers nothing until then.
    delete approval_;
    approval_ = new CMethodEventListener2<CPluginHost, CComFileLoader*, int64_t*>(
        this, &CPluginHost::AcceptPlugin, reinterpret_cast<intptr_t>(&text));
    ScanPluginFolder(plugins_folder_.c_str(), text);
    CheckPluginDependencies(text);
    CollectFunctionProcessors();
    ClassifyPlugins(text);
    loaded_ = true;
    if (!skip_settings) LoadOrSavePluginSettings(true);
    ReportLoadedPlugins(text);
}

// Reuses a scan already started for the same folder, otherwise scans now; the scan object is
// destroyed on return, closing any module not taken. Answers the number of plug-ins kept.
int64_t CPluginHost::ScanPluginFolder(const char16_t* folder_text, CMemBuffer& text) {
    std::unique_ptr<CPluginFolderOpening> opening = std::move(opening_);
    if (opening) opening->Wait();
    const std::u16string folder = CPluginFolderOpening::FolderText(folder_text ? folder_text : u"");
    if (!opening || opening->GetFolder() != folder) {
        opening = std::make_unique<CPluginFolderOpening>();  // modules of another folder are closed
        opening->Open(folder);
    }
    if (opening->IsFolderUnsafe()) {
        AppendLine(text, gFormatWideText(kUnsafeFolderMessage, folder.c_str()));
        return 0;
    }

    int64_t kept = 0;
    // One scratch record serves every candidate; each accepted one is moved into a new heap record
    // owned by plugins_.
    CComFileLoader scratch;
    for (CPluginFolderOpening::MODULE& module : opening->GetModules()) {
        if (module.unsafe) {
            AppendLine(text, gFormatWideText(kUnsafeModuleMessage, module.path.c_str()));
            continue;
        }
        if (!StartPluginModule(scratch, module)) continue;
        // AcceptPlugin sets this to 1 first and clears it only when every check passes; without an
        // approval listener every started module is kept.
        int64_t refused = 0;
        if (approval_) approval_->Invoke(&scratch, &refused);
        if (refused) {
            // LoadLib has already succeeded, so a refused plug-in still gets UnloadLib and
            // BeforeFreeLib before its module closes.
            scratch.Release();
            continue;
        }
        auto* record = new CComFileLoader;
        record->TakeFrom(scratch);
        plugins_.push_back(record);
        ++kept;
    }
    return kept;
}

CComObject* CPluginHost::StartPluginModule(CComFileLoader& record, CPluginFolderOpening::MODULE& module) {
    record.Release();
    void* handle = module.handle;
    module.handle = nullptr;  // ours now: kept in the record or closed here
    if (!handle) return nullptr;
    // The module counts as started only when it answers a non-null object and writes 1 over the -1
    // preset; otherwise the module is closed at once.
    int32_t result = -1;
    CComObject* object = module.get_object(&result);
    if (!object || result != 1) {
        dlclose(handle);
        return nullptr;
    }
    // LoadLib is asked only of plug-ins offering IComLibLoadAndUnLoad; one without it is started
    // without that call.
    if (auto* lib = gQueryInterface<IComLibLoadAndUnLoad>(object)) {
        if (!lib->LoadLib(host_querier_)) {
            dlclose(handle);
            return nullptr;
        }
    }
    record.flags_ = 0;
    record.module_ = handle;
    record.object_ = object;
    record.path_ = module.loaded_path;
    return object;
}

// Checks run in order: host version, library record, id and version, display name, folder;
// Initialize comes last, so only a plug-in that passed everything else is initialized. The return
// value is always 0; the verdict is *result.
intptr_t CPluginHost::AcceptPlugin(CComFileLoader* candidate, int64_t* result, intptr_t) {
    *result = 1;
    CComObject* object = candidate->GetObject();
    auto* version = gQueryInterface<IComVersion>(object);
    if (!version || !version->CheckHostVersion(kHostVersion, kHostLanguageId, kHostKind)) return 0;
    auto* lib_info = gQueryInterface<IComLibInfo>(object);
    const LIB_INFO* info = lib_info ? lib_info->GetLibInfo() : nullptr;
    if (!info) return 0;
    if (!gIsWellFormedVersionedId(info->id) || gIsEmptyText(info->version)) return 0;
    if (!gIsValidName(info->display_name)) return 0;
    std::u16string folder = candidate->GetFolder();
    if (folder.empty()) return 0;
    if (!lib_info->Initialize(folder.c_str(), owner_)) return 0;
    *result = 0;
    return 0;
}

bool CPluginHost::HasRequiredPlugins(size_t index) const {
    const LIB_INFO* info = plugins_[index]->GetLibInfo();
    if (!info || gIsEmptyText(info->required_plugins)) return true;
    // Splits the list at commas and trims characters up to 0x20 from each piece, skipping empty
    // pieces: u" a.1 ,,b.2" asks for "a.1" and "b.2". Each must be satisfied by a plug-in other
    // than this one.
    for (const char16_t* p = info->required_plugins; *p;) {
        const char16_t* end = p;
        while (*end && *end != u',') ++end;
        const char16_t* first = p;
        const char16_t* last = end;
        while (first < last && *first <= 0x20) ++first;
        while (last > first && last[-1] <= 0x20) --last;
        if (first < last) {
            std::u16string wanted(first, last);
            bool found = false;
            for (size_t k = 0; k < plugins_.size() && !found; ++k) {
                if (k == index) continue;
                const LIB_INFO* other = plugins_[k]->GetLibInfo();
                found = other && gVersionedNameSatisfies(other->id, wanted.c_str());
            }
            if (!found) return false;
        }
        p = *end ? end + 1 : end;
    }
    return true;
}

void CPluginHost::CheckPluginDependencies(CMemBuffer& text) {
    // A removal can break plug-ins checked before, so every removal starts
    // the pass again from the first plug-in.
    for (size_t i = 0; i < plugins_.size();) {
        if (HasRequiredPlugins(i)) {
            ++i;
            continue;
        }
        const LIB_INFO* info = plugins_[i]->GetLibInfo();
        // info is not null here, because HasRequiredPlugins answers true for a plug-in without a
        // record.
        AppendMessageLine(text, kMsgRequiredPluginMissing, info->display_name, info->required_plugins);
        RemovePlugin(i);
        // Example: A needs B and B needs a missing X. A passes, B is removed, and the restart then
        // removes A too.
        i = 0;
    }
}

void CPluginHost::CollectFunctionProcessors() {
    processors_.clear();
    for (CComFileLoader* plugin : plugins_) {
        // Processors keep the load order of their plug-ins, and collection stops at
        // MAX_FUNCTION_PROCESSORS.
        if (processors_.size() >= MAX_FUNCTION_PROCESSORS) break;
        auto* processor = gQueryInterface<IComFunctionProcessor>(plugin->GetObject());
        if (!processor) continue;
        const FUNCTION_SET* set = processor->GetFunctionSet();
        if (!set || !set->entries || gIsEmptyText(set->entries[0].caption)) continue;
        int64_t icon_count = 0;
        if (set->bitmap_id) {
            const CComFileLoader* record = FindPluginRecord(processor->GetPluginObject());
            int32_t width = 0, height = 0;
            // Without a measurer or a matching plug-in record, a set that names a bitmap is
            // dropped entirely.
            if (!record || !bitmap_measurer_ || !bitmap_measurer_(*record, set->bitmap_id, width, height)) continue;
            // The strip must be 16 pixels high and a multiple of 16 wide: a width of 48 gives
            // three icons, indices 0 to 2.
            if (height != 16 || width < 0 || width % 16 != 0) continue;
            icon_count = width / 16;
        }
        bool icons_ok = true;
        // Any bad icon index drops the whole processor; a set without a bitmap has no icons, so
        // only -1 is accepted there.
        for (int i = 0; i < int(MAX_FUNCTIONS_PER_PROCESSOR) && !gIsEmptyText(set->entries[i].caption); ++i) {
            int64_t icon = set->entries[i].icon_index;
            if (icon != -1 && (icon < 0 || icon >= icon_count)) {
                icons_ok = false;
                break;
            }
        }
        if (icons_ok) processors_.push_back(processor);
    }
}

void CPluginHost::ClassifyPlugins(CMemBuffer& text) {
    doc_managers_.clear();
    project_types_.clear();
    input_methods_.clear();
    for (CComFileLoader* plugin : plugins_) {
        CComObject* object = plugin->GetObject();
        const LIB_INFO* info = plugin->GetLibInfo();
        // A plug-in without a display name gets no role; one plug-in may take several roles.
        if (!info || gIsEmptyText(info->display_name)) continue;
        const char16_t* name = info->display_name;

        if (auto* manager = gQueryInterface<IComQDocManager>(object)) {
            int64_t entries = 0;
            bool valid = false;
            // Valid only when at least one complete entry is followed by an all-empty entry. A
            // partly filled entry, a kind above 3 or an icon id of 0 rejects the whole manager.
            for (const DOC_TYPE* type = manager->GetDocumentTypes(); type; ++type) {
                int filled = !gIsEmptyText(type->id) + !gIsEmptyText(type->version) + !gIsEmptyText(type->category) +
                             !gIsEmptyText(type->extension);
                if (filled == 0) {
                    valid = entries > 0;
                    break;
                }
                if (filled != 4 || type->kind > 3 || type->icon_id == 0) break;
                ++entries;
            }
            if (valid) doc_managers_.push_back(manager);
        }

        if (auto* manager = gQueryInterface<IComProjectManager>(object)) {
            auto* compiler = gQueryInterface<IComProjectCompiler>(manager);
            auto* debugger = gQueryInterface<IComProjectDebuger>(manager);
            // Duplicate ids are compared exactly, and the first plug-in in load order keeps the
            // type.
            for (const PROJECT_TYPE* type = manager->GetProjectTypes(); type && !gIsEmptyText(type->id); ++type) {
                bool valid = gIsWellFormedVersionedId(type->id) && !gIsEmptyText(type->version) &&
                             !gIsEmptyText(type->template_path) && !gIsEmptyText(type->doc_extension) && type->bitmap_id != 0;
                if (!valid) {
                    AppendMessageLine(text, kMsgProjectSupportInvalid, name);
                    continue;
                }
                bool taken = std::any_of(project_types_.begin(), project_types_.end(),
                                         [&](const PROJECT_TYPE_SUPPORTER& s) {
                                             return gTextCmp(s.type->id, type->id) == 0;
                                         });
                if (taken) {
                    AppendMessageLine(text, kMsgProjectTypeTaken, type->id, name);
                    continue;
                }
                PROJECT_TYPE_SUPPORTER supporter;
                supporter.type = type;
                supporter.plugin = object;
                supporter.manager = manager;
                supporter.compiler = compiler;
                supporter.debugger = debugger;
                project_types_.push_back(supporter);
                if (debugger) debugger->SetDebugListener(debug_listener_);
            }
        }

        if (auto* wizard = gQueryInterface<IComProjectWizard>(object)) {
            const PROJECT_WIZARD_INFO* wizard_info = wizard->GetWizardInfo();
            if (wizard_info && gIsWellFormedVersionedId(wizard_info->project_type_id) &&
                !gIsEmptyText(wizard_info->title) && wizard_info->details) {
                const char16_t* type_id = wizard_info->project_type_id;
                // A wizard matches the first registered type its id satisfies; plug-ins are
                // classified in load order, so a wizard loaded before its project type's plug-in
                // finds no type.
                auto supporter = std::find_if(project_types_.begin(), project_types_.end(),
                                              [&](const PROJECT_TYPE_SUPPORTER& s) {
                                                  return gVersionedNameSatisfies(s.type->id, type_id);
                                              });
                if (supporter == project_types_.end())
                    AppendMessageLine(text, kMsgWizardTypeMissing, name, type_id);
                else if (supporter->wizard_count >= PROJECT_TYPE_SUPPORTER::kMaxWizards)
                    AppendMessageLine(text, kMsgTooManyWizards, type_id, PROJECT_TYPE_SUPPORTER::kMaxWizards, name);
                else
                    supporter->wizards[supporter->wizard_count++] = wizard;
            } else {
                AppendMessageLine(text, kMsgWizardInvalid, name);
            }
        }

        // Requires a non-null plug-in object before the input method is kept.
        if (auto* input = gQueryInterface<IComInputMethod>(object))
            if (input->GetPluginObject()) input_methods_.push_back(input);
    }
}

void CPluginHost::ReportLoadedPlugins(CMemBuffer& text) {
    for (CComFileLoader* plugin : plugins_) {
        auto* lib_info = gQueryInterface<IComLibInfo>(plugin->GetObject());
        if (!lib_info) continue;
        // OnAllPluginsLoaded is called after settings load, even for a plug-in whose record is
        // missing.
        lib_info->OnAllPluginsLoaded();
        const LIB_INFO* info = lib_info->GetLibInfo();
        if (!info) continue;
        AppendLine(text, gFormatIdeMessage(kMsgPluginLoaded));
        std::u16string summary = gFormatIdeMessage(kMsgPluginSummary, info->display_name, info->version, info->id,
                                                   PickText(kLevelTexts, info->commercial_level),
                                                   PickText(kCategoryTexts, info->platform_category));
        text.AppendText(IndentLines(summary).c_str());
        if (!gIsEmptyText(info->description)) {
            text.AppendText(u"    ");
            text.AppendText(gFormatIdeMessage(kMsgPluginDescription, info->description).c_str());
            // The description is non-empty here, so its last character exists; a newline is added
            // only when it does not already end with one.
            if (info->description[gTextLen(info->description) - 1] != u'\n') text.AppendNewLine();
        }
        text.AppendNewLine();
    }
}

void CPluginHost::LoadOrSavePluginSettings(bool load) {
    if (settings_folder_.empty() || !settings_handler_) return;
    for (CComFileLoader* plugin : plugins_) {
        auto* lib_info = gQueryInterface<IComLibInfo>(plugin->GetObject());
        const SETTING_GROUP_ENTRY* groups = lib_info ? lib_info->GetSettingGroups() : nullptr;
        if (!groups) continue;
        // With settings folder "/home/u/cfg/" and settings name "foo", the file is
        // "/home/u/cfg/foo.cfg_w"; OnBeforeSaveSettings runs before the handler, and only when
        // saving.
        std::u16string name = plugin->GetSettingsName();
        if (name.empty()) continue;
        if (!load) lib_info->OnBeforeSaveSettings();
        settings_handler_(load, settings_folder_ + name + u".cfg_w", groups);
    }
}

// ---------------------------------------------------------------------------
// Exit

void CPluginHost::UnloadAllPlugins() {
    // Roles are cleared first, so no interface pointer outlives its module, and every UnloadLib
    // runs before any module is freed.
    ClearRoles();
    loaded_ = false;
    for (CComFileLoader* plugin : plugins_) plugin->CallUnloadLib();
    for (CComFileLoader* plugin : plugins_) delete plugin;  // BeforeFreeLib, then the module is closed
    plugins_.clear();
}

// Touches no role list; in this file it runs only from CheckPluginDependencies, before the roles
// are collected.
void CPluginHost::RemovePlugin(size_t index) {
    CComFileLoader* plugin = plugins_[index];
    plugins_.erase(plugins_.begin() + ptrdiff_t(index));
    delete plugin;
}

void CPluginHost::ClearRoles() {
    processors_.clear();
    doc_managers_.clear();
    project_types_.clear();
    input_methods_.clear();
}

// ---------------------------------------------------------------------------
// Queries

CComObject* CPluginHost::GetPlugin(int64_t index) const {
    const CComFileLoader* record = GetPluginRecord(index);
    return record ? record->GetObject() : nullptr;
}

const CComFileLoader* CPluginHost::GetPluginRecord(int64_t index) const {
    // A negative index or one past the end answers null.
    return index >= 0 && index < GetPluginCount() ? plugins_[size_t(index)] : nullptr;
}

const CComFileLoader* CPluginHost::FindPluginRecord(const CComObject* object) const {
    // Plug-ins are matched by the identity of their main object.
    if (!object) return nullptr;
    for (const CComFileLoader* plugin : plugins_)
        if (plugin->GetObject() == object) return plugin;
    return nullptr;
}

CComObject* CPluginHost::FindPluginById(const char16_t* id) const {
    // Answers the first plug-in in load order whose id satisfies `id`.
    if (!loaded_ || gIsEmptyText(id)) return nullptr;
    for (const CComFileLoader* plugin : plugins_) {
        const LIB_INFO* info = plugin->GetLibInfo();
        if (info && gVersionedNameSatisfies(info->id, id)) return plugin->GetObject();
    }
    return nullptr;
}

std::u16string CPluginHost::GetPluginModuleFolder(const CComObject* object) const {
    // Answers an empty folder when the object is not a loaded plug-in's main object.
    const CComFileLoader* record = FindPluginRecord(object);
    return record ? record->GetFolder() : std::u16string();
}
