// The generator's set-up, the class tests and the order of the steps.
#include "android/output/paoutputgen.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/designer/wincontrolsetting.h"
#include "android/precompile/messageouter.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Null-tolerant: a null element gives null data.
const CPrgElementCompilingData* DataOf(const CPrgElement* e) { return e ? e->GetCompilingData() : nullptr; }

// Compares length, then hash, then text, so most names are rejected before the full text
// comparison.
bool OutputNameIs(const CPrgElement* cls, const BUILTIN_NAME& name) {
    const CPrgElementCompilingData* data = DataOf(cls);
    if (!data) return false;
    const int64_t length = data->output_name.GetTextLength();
    if (length != name.length) return false;
    if (gNameHash(data->output_name.GetText(), length) != name.hash) return false;
    return std::u16string_view(data->output_name.GetText(), size_t(length)) ==
           std::u16string_view(name.name, size_t(name.length));
}

}  // namespace

// Indexed by kind minus 3. For example, kind 6 (which PrepareAppIcon uses) gives "drawable", and
// kind 12 gives the values folder "color".
const char16_t* gResourceFolderOfKind(int32_t kind) {
    static const char16_t* const folders[] = {u"animator", u"anim",   u"color", u"drawable", u"menu",
                                              u"raw",      u"xml",    u"string", u"bool",    u"color",
                                              u"dimen",    u"id",     u"integer", u"array"};
    if (kind < kFirstResourceKind || kind > kLastResourceKind) return nullptr;
    return folders[kind - kFirstResourceKind];
}

// Every folder gets a trailing separator, so subfolders and file names are appended by plain
// concatenation.
CPAOutputGenerator::CPAOutputGenerator(const PA_OUTPUT_INPUT& input) : input_(input) {
    project_ = gWithPathSeparator(input.project_folder);
    android_ = gWithPathSeparator(input.android_folder);
    if (input.set_aside_android_folder && input.set_aside_android_folder[0])
        set_aside_android_ = gWithPathSeparator(input.set_aside_android_folder);
    src_ = android_ + u"src/";
    res_ = android_ + u"res/";
    assets_ = android_ + u"assets/";
    libs_ = android_ + u"libs/";
    plugin_res_ = gWithPathSeparator(input.plugin_resource_folder);
    const CPrgElement* package = input.package;
    // Without an explicit package, the start class's package is used. Without both, app_package_
    // stays empty.
    if (!package && input.start_class) package = input.start_class->GetPackageElement();
    app_package_element_ = package;
    if (const CPrgElementCompilingData* data = DataOf(package)) app_package_ = data->output_name.GetText();
}

CPAOutputGenerator::~CPAOutputGenerator() {
    // settings_ owns its settings; each one is destroyed here.
    for (auto& [cls, setting] : settings_) gDestroy(setting);
}

void CPAOutputGenerator::ReportV(CPrgElement* element, int32_t number, int reason, va_list args) {
    // Without a sink, messages are dropped.
    if (!input_.sink || !*input_.sink) return;
    std::u16string text;
    const int result = gFormatWideV(text, gGetBuildMessageText(number), args);
    // When formatting fails, the message is still reported with its kind, but with an empty text.
    // A nonzero reason is appended as ": reason".
    if (result < 0) text.clear();
    else if (reason) text += u": " + gSystemErrorText(reason);
    (*input_.sink)->OutputMessage(element, gGetBuildMessageKind(number), text.c_str());
}

void CPAOutputGenerator::Report(CPrgElement* element, int32_t number, ...) {
    va_list args;
    va_start(args, number);
    ReportV(element, number, 0, args);
    va_end(args);
}

void CPAOutputGenerator::ReportWithReason(CPrgElement* element, int32_t number, int reason, ...) {
    va_list args;
    va_start(args, reason);
    ReportV(element, number, reason, args);
    va_end(args);
}

const char16_t* CPAOutputGenerator::Setting(const char16_t* key) const {
    if (!input_.settings) return u"";
    // Never returns null: a missing table or key gives "", so callers test value[0].
    const char16_t* value = input_.settings->GetText(key, u"");
    return value ? value : u"";
}

CWinControlSetting* CPAOutputGenerator::GetSettingOf(const CPrgElement* cls) const {
    auto it = settings_.find(cls);
    return it == settings_.end() ? nullptr : it->second;
}

// --- class tests ---

bool CPAOutputGenerator::IsAndroidClass(const CPrgElement* cls, int32_t index) {
    // An index outside the built-in table matches nothing.
    if (index < 0 || index >= PA_BUILTIN_CLASS_COUNT) return false;
    return OutputNameIs(cls, gGetAndroidBuiltinNames()[index]);
}

bool CPAOutputGenerator::DerivesFromAndroidClass(const CPrgElement* cls, int32_t index) {
    // Walks the base-class chain. It stops after 256 classes, so a chain that loops back on itself
    // still ends.
    for (int depth = 0; cls && depth < 256; ++depth) {
        if (IsAndroidClass(cls, index)) return true;
        const CPrgElementCompilingData* data = DataOf(cls);
        cls = data ? data->base_class : nullptr;
    }
    return false;
}

int32_t CPAOutputGenerator::GetAndroidClassIndex(const CPrgElement* cls) {
    // The nearest class in the chain that is any built-in class decides the result; at that class
    // the lowest index wins, and -1 means none.
    for (int depth = 0; cls && depth < 256; ++depth) {
        for (int32_t i = 0; i < PA_BUILTIN_CLASS_COUNT; ++i)
            if (IsAndroidClass(cls, i)) return i;
        const CPrgElementCompilingData* data = DataOf(cls);
        cls = data ? data->base_class : nullptr;
    }
    return -1;
}

bool CPAOutputGenerator::IsWindowClass(const CPrgElement* cls) {
    const CPrgElementCompilingData* data = DataOf(cls);
    // Same filter as AddComponent: classes without value variables are never windows.
    if (!data || (data->flags & PRG_CDATA_NO_VALUE_VARS)) return false;
    return DerivesFromAndroidClass(cls, PA_CLASS_ACTIVITY);
}

std::u16string CPAOutputGenerator::GetJavaClassName(const CPrgElement* cls) const {
    const CPrgElementCompilingData* data = DataOf(cls);
    std::u16string name = data ? data->output_name.GetText() : u"";
    const CPrgElement* package = cls ? cls->GetPackageElement() : nullptr;
    const CPrgElementCompilingData* pdata = DataOf(package);
    // Qualifies the name only when the package differs from the application's both as an element
    // and by name. For example, app "com.a" and class Win in "com.b" give "com.b.Win".
    if (package && package != app_package_element_ && pdata && !pdata->output_name.IsTextEmpty() &&
        app_package_ != pdata->output_name.GetText())
        name = std::u16string(pdata->output_name.GetText()) + u"." + name;
    return name;
}

// --- the steps ---

namespace {
bool IsInside(const std::u16string& inner, const std::u16string& outer);
std::u16string RealFolder(const std::u16string& path, CRealPathCache* real_paths = nullptr);
}  // namespace

// Reports go to the writer's holder while the steps run. The original sink is restored before
// Finish, which waits for the writes and then passes the queued messages on in order.
void CPAOutputGenerator::Run() {
    // The Java files are written beside the generation; what it reports
    // waits until they are.
    CGeneratedFileWriter writer(input_.sink, android_, set_aside_android_);
    IMessageOuter* const* sink = input_.sink;
    input_.sink = writer.GetSinkHolder();
    java_writer_ = &writer;
    RunSteps();
    java_writer_ = nullptr;
    input_.sink = sink;
    writer.Finish();
}

void CPAOutputGenerator::RunSteps() {
    // Every build generates the project afresh: the writers never replace a
    // file, so what an earlier build left is removed first. A folder that
    // holds the project or one of its documents is never emptied.
    CRealPathCache real_paths;
    // An empty android folder counts as holding sources and is refused.
    bool holds_sources = android_.empty();
    // Real paths are compared, and cached, so links and relative spellings cannot hide the project
    // or a document inside the folder that is about to be emptied.
    const std::u16string android_real = holds_sources ? std::u16string() : RealFolder(android_, &real_paths);
    holds_sources = holds_sources || IsInside(RealFolder(project_, &real_paths), android_real);
    for (int64_t i = 0; input_.documents && i < input_.documents->GetCount() && !holds_sources; ++i)
        holds_sources = IsInside(RealFolder(input_.documents->GetAt(i)->GetPath(), &real_paths), android_real);
    if (holds_sources) {
        Report(nullptr, 84, android_.c_str());
        return;
    }
    // errno is cleared so the reason reported comes from this emptying; 0 appends none.
    errno = 0;
    if (!gEmptyDirectory(android_.c_str())) {
        ReportWithReason(nullptr, 84, errno, android_.c_str());
        return;
    }
    // Failing folders are reported by MakeOutputFolders, and the steps go on.
    MakeOutputFolders();
    // a folder that cannot be copied is reported; the rest of the project
    // is still generated, so that its own problems show in the same build
    CopyConfiguredFolder(u"project.res_dir", res_);
    CopyConfiguredFolder(u"project.assets_dir", assets_);
    CopyConfiguredFolder(u"project.extern_libs_dir", libs_);
    PrepareAppIcon();
    PrepareResourceConstants();
    CheckAndroidAttributes();
    LinkControlSettingChains();
    PrepareDocumentJavaFiles();
    if (input_.documents)
        for (int64_t i = 0; i < input_.documents->GetCount(); ++i) GenerateDocumentJavaFiles(i);
    // The texts generated ahead are discarded once every document is done, before the manifest.
    texts_ahead_.clear();
    WriteManifest();
}

void CPAOutputGenerator::MakeOutputFolders() {
    // Cleared so that each run checks the folders afresh.
    made_folders_.clear();
    for (const std::u16string* folder : {&src_, &res_, &assets_, &libs_})
        if (!MakeOutputFolder(*folder)) ReportWithReason(nullptr, 84, errno, folder->c_str());
}

bool CPAOutputGenerator::MakeOutputFolder(const std::u16string& folder) {
    std::u16string path = folder;
    while (path.size() > 1 && gIsPathSeparator(path.back())) path.pop_back();
    if (path.empty()) return false;
    if (made_folders_.count(path)) return true;
    // The folders missing below the nearest one of this run, deepest first;
    // without one, the path is made as anywhere else.
    std::vector<std::u16string> missing{path};
    for (;;) {
        const size_t slash = missing.back().find_last_of(u"/\\");
        if (slash == std::u16string::npos || slash == 0) {
            // No ancestor was made in this run, so the whole path is made at once.
            if (!gCreateDirectoryPath(path.c_str())) return false;
            made_folders_.insert(path);
            return true;
        }
        std::u16string parent = missing.back().substr(0, slash);
        if (made_folders_.count(parent)) break;
        missing.push_back(std::move(parent));
    }
    // Reverse order makes each parent before its child.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string native = gNativePath(*it);
        struct stat st;
        // one there already counts when it is a folder; a folder of this
        // run that is gone is made again with its parents
        if (mkdir(native.c_str(), 0777) != 0 &&
            !(errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) &&
            (errno != ENOENT || !gCreateDirectoryPath(it->c_str())))
            return false;
        made_folders_.insert(*it);
    }
    return true;
}

namespace {

// `inner` is `outer` or lies below it (both with a trailing separator).
bool IsInside(const std::u16string& inner, const std::u16string& outer) {
    // Plain prefix test. The trailing separators keep "/a/bc/" from counting as inside "/a/b/".
    return inner.size() >= outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

std::u16string RealFolder(const std::u16string& path, CRealPathCache* real_paths) {
    const std::u16string real = real_paths ? real_paths->Get(path) : gRealPath(path.c_str());
    // A path that cannot be resolved is compared as given.
    return gWithPathSeparator(real.empty() ? path.c_str() : real.c_str());
}

}  // namespace

bool CPAOutputGenerator::CopyConfiguredFolder(const char16_t* key, const std::u16string& target) {
    const char16_t* value = Setting(key);
    // An empty setting means nothing to copy, which counts as success.
    if (!value[0]) return true;
    CMemBuffer combined;
    // A relative setting is taken from the project folder. If combining fails, the value is used
    // as it stands.
    std::u16string source = gWithPathSeparator(gCombineNativePath(project_.c_str(), value, true, combined) ? combined.GetText() : value);
    // The tree copy would recurse into its own output when the target (the
    // generated project) lies inside the source.
    if (IsInside(RealFolder(target), RealFolder(source)) || IsInside(RealFolder(android_), RealFolder(source))) {
        Report(nullptr, 85, source.c_str(), target.c_str());
        return false;
    }
    // Noted before the copy so the listener hears of the read before it happens.
    NoteRead(PA_READ_TREE, source);
    errno = 0;
    if (!gCopyDirectoryContents(source.c_str(), target.c_str())) {
        ReportWithReason(nullptr, 85, errno, source.c_str(), target.c_str());
        return false;
    }
    return true;
}

void CPAOutputGenerator::PrepareAppIcon() {
    const char16_t* icon = Setting(u"project.icon_file_name");
    std::u16string reference;
    if (icon[0]) {
        // The configured icon is prepared as kind 6, a drawable, whose @-form the manifest writes.
        PrepareResourceValue(nullptr, gGetBuildMessageText(2), icon, 6, &reference, &icon_at_form_);
        return;
    }
    // With neither a setting nor a usable plug-in icon, icon_at_form_ stays empty and the manifest
    // has no icon attribute.
    if (plugin_res_.empty()) return;
    const std::u16string fallback = plugin_res_ + u"icons/qinapp-hdpi.png";
    NoteRead(PA_READ_FILE, fallback);
    if (gPathExists(fallback.c_str()))
        PrepareResourceValue(nullptr, gGetBuildMessageText(2), fallback.c_str(), 6, &reference, &icon_at_form_);
}
