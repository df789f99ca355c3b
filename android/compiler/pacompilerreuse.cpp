// The compiler driver's side of the generation record (pagenrecord.h): what
// this build would generate from, compared with what the last generation
// read and left, and the record written after a build without any message;
// and of the kept APK: what the APK step would build from, compared with
// what the last step that wrote the kept APK built from.
#include <dlfcn.h>
#include <unistd.h>


#include <set>
#include <string>

#include "android/apk/keypasswords.h"
#include "android/apk/paapksteps.h"
#include "android/compiler/pacompiler.h"
#include "android/designer/controlhelper.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "progdoc/prgdoclist.h"

namespace {

constexpr int kGenSettingsMaxDepth = 64;

const char16_t* GenText(const char16_t* t) { return t ? t : u""; }

// The module file that holds an address, with its stamp; false when the
// address lies in no module that can be named. Real paths through
// `real_paths` where one is given.
bool StampGenModuleOf(const void* address, CGenRecordBytes& out, CRealPathCache* real_paths = nullptr) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !info.dli_fname[0]) return false;
    const std::u16string name = gUtf8ToUtf16(info.dli_fname);
    const std::u16string module = real_paths ? real_paths->Get(name) : gRealPath(name.c_str());
    if (module.empty()) return false;
    out.Text(module);
    gStampGenFile(module, out);
    return true;
}

void GenModuleAnchor() {}

// Every effective setting of a table and its parents, in key order, each
// as GetText finds it; false for a chain too deep to follow.
bool StampGenSettings(const CTextPropertyTable* settings, CGenRecordBytes& b) {
    std::set<std::u16string> keys;
    int depth = 0;
    for (const CTextPropertyTable* t = settings; t && depth < kGenSettingsMaxDepth; t = t->GetParent(), ++depth)
        for (int64_t i = 0; i < t->GetCount(); ++i) keys.insert(GenText(t->GetKeyAt(i)));
    if (depth >= kGenSettingsMaxDepth) return false;
    b.U32(settings ? 1 : 0);
    b.U64(keys.size());
    for (const std::u16string& key : keys) {
        const char16_t* value = settings->GetText(key.c_str(), nullptr);
        b.Text(key);
        b.U32(value ? 1 : 0);
        b.Text(GenText(value));
    }
    return true;
}

// The step's context without a message sink or helper, for the step's own
// texts found without a message.
class CQuietApkContext {
public:
    explicit CQuietApkContext(const APK_STEP_CONTEXT& c) : context(c) {
        context.sink = &no_sink_;
        context.helper = nullptr;
    }
    CQuietApkContext(const CQuietApkContext&) = delete;
    CQuietApkContext& operator=(const CQuietApkContext&) = delete;
    APK_STEP_CONTEXT context;

private:
    IMessageOuter* no_sink_ = nullptr;
};

// What of a generation record a kept APK is tied to: everything the
// generated project came from and its kept copy, not where it stands.
std::string GenApkGenerationPart(const GEN_RECORD_PARTS& parts) {
    if (parts.kept.empty()) return "";
    CGenRecordBytes b;
    for (const std::string* part : {&parts.inputs, &parts.documents, &parts.results, &parts.kept, &parts.debug_info})
        b.Bytes(*part);
    return std::move(b.bytes);
}

}  // namespace

std::u16string CPACompiler::MakeAsciiNameSource() const {
    IComPYHelper* pinyin = plugin_ ? plugin_->GetPinyinHelper() : nullptr;
    if (!pinyin) return u"";
    CGenRecordBytes stamp;
    // the helper's code lies where its table of virtual functions does
    if (!StampGenModuleOf(*reinterpret_cast<void* const*>(pinyin), stamp)) return u"?";
    std::u16string out = u"pinyin:";
    static const char16_t kHexDigits[] = u"0123456789abcdef";
    for (unsigned char byte : stamp.bytes) {
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15];
    }
    return out;
}

bool CPACompiler::MayReuseGeneratedOutput() const {
    return plugin_ && !check_only_ && preview_class_.IsTextEmpty() &&
           request_.object_folder && request_.object_folder[0] && request_.target_project_folder &&
           request_.target_project_folder[0];
}

bool CPACompiler::MakeGenerationInputs(std::string& out) const {
    out.clear();
    CGenRecordBytes b;
    // The documents as the pre-processor's last run without a message saw
    // them (names, stamps, the build signature and flags).
    if (GenText(request_.object_folder)[0] == 0) return false;
    const std::u16string run_record_path = gWithPathSeparator(request_.object_folder) + kRunRecordFileName;
    std::string run_record;
    if (!gLoadGenerationRecord(run_record_path, run_record) || run_record.empty()) return false;
    b.Bytes(run_record);

    // The code that generates: this module and the compiler version.
    if (!StampGenModuleOf(reinterpret_cast<const void*>(&GenModuleAnchor), b)) return false;
    b.U32(kCompilerCacheVersion);

    // The request.
    const PROJECT_TYPE* type = request_.project_type;
    b.Text(type ? type->id : u"");
    b.I64(request_.release);
    b.I64(request_.short_names);
    b.Text(request_.project_name);
    for (const char16_t* folder :
         {request_.project_folder, request_.solution_folder, request_.reserved_folder, request_.plugin_data_folder,
          request_.object_folder, request_.library_object_folder, request_.debug_info_folder,
          request_.target_project_folder, request_.output_folder})
        b.Text(GenText(folder));
    b.I64(request_.file_count);
    for (int64_t i = 0; i < request_.file_count; ++i)
        b.Text(request_.file_paths ? GenText(request_.file_paths[i]) : u"");
    b.Text(GenText(resource_folder_.GetText()));
    b.Text(GenText(preview_class_.GetText()));

    // Every project setting as the generator would read it.
    if (!StampGenSettings(request_.settings, b)) return false;

    // What makes the ASCII output names; a helper whose module cannot be
    // named could change unseen.
    if (ascii_name_source_ == u"?") return false;
    b.Text(ascii_name_source_);

    // The control helpers: each one's name, handle and module.
    int64_t helper_count = 0;
    IComWinControlHelper* const* helpers = plugin_ ? plugin_->GetControlHelpers(helper_count) : nullptr;
    CRealPathCache real_paths;
    b.I64(helpers ? helper_count : 0);
    for (int64_t i = 0; helpers && i < helper_count; ++i) {
        IComWinControlHelper* helper = helpers[i];
        const HELPER_INFO* info = helper ? helper->GetHelperInfo() : nullptr;
        b.Text(info ? GenText(info->name) : u"");
        b.U32(helper ? helper->GetHelperId() : 0);
        // the class's code lies where its table of virtual functions does
        if (helper && !StampGenModuleOf(*reinterpret_cast<void* const*>(helper), b, &real_paths)) return false;
    }

    // Where the folders really are (the generator refuses a project folder
    // that holds its sources).
    b.Text(gRealPath(request_.project_folder));
    b.Text(gRealPath(request_.target_project_folder));
    out = std::move(b.bytes);
    return true;
}

bool CPACompiler::MakeGenerationDocuments(const CCompilePreprocessor& preprocessor, std::string& out) const {
    out.clear();
    const CPrgDocList* documents = preprocessor.documents;
    if (!documents) return false;
    CGenRecordBytes b;
    b.U64(uint64_t(documents->GetCount()));
    CRealPathCache real_paths;
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        const PRG_DOC_ENTRY* entry = documents->GetAt(d);
        CMemBuffer object_file;
        if (!gBuildObjectFilePath(preprocessor, *entry, object_file, false)) return false;
        gStampGenDocument(entry->GetPath(), object_file.GetText(), b, &real_paths);
    }
    out = std::move(b.bytes);
    return true;
}

const char16_t* CPACompiler::GetGenerationDebugInfoPath(CMemBuffer& out) const {
    if (!request_.release) return gGetDebugInfoFilePath(request_, out);
    std::u16string path;
    gGenerationRecordPath(request_.object_folder, path);
    out.SetText((path + u".dbg").c_str());
    return out.GetText();
}

std::string CPACompiler::MakeGenerationResults() const {
    CGenRecordBytes b;
    b.I64(min_api_level_);
    b.I64(target_api_level_);
    b.Text(GenText(app_package_.GetText()));
    b.Text(GenText(start_class_name_.GetText()));
    return std::move(b.bytes);
}

bool CPACompiler::ReuseGeneratedOutput(const CCompilePreprocessor* preprocessor) {
    std::u16string path;
    std::string bytes;
    GEN_RECORD_PARTS stored;
    if (!MayReuseGeneratedOutput() || !start_up_.debug_info ||
        !gGenerationRecordPath(request_.object_folder, path) || !gLoadGenerationRecord(path, bytes) ||
        !gParseGenerationRecord(bytes, stored))
        return false;

    // The documents: loaded and found unchanged by the pre-processor, or
    // not loaded and every program file still with the stamp it had when
    // the documents that the record describes were loaded.
    std::string documents;
    if (preprocessor) {
        if (!MakeGenerationDocuments(*preprocessor, documents)) return false;
    } else {
        CGenRecordBytes sources, again;
        if (stored.sources.empty() ||
            !gStampGenSources(request_.file_paths, request_.file_paths ? request_.file_count : 0, 0, sources) ||
            sources.bytes != stored.sources || !gStampGenDocumentsAgain(stored.documents, again))
            return false;
        documents = std::move(again.bytes);
    }
    if (documents != stored.documents) return false;

    // Everything else the generation depended on and everything it left,
    // as it was.
    std::string inputs;
    if (!MakeGenerationInputs(inputs) || inputs != stored.inputs) return false;
    CGenRecordBytes reads;
    if (!CGenerationReads::StampListAgain(stored.read_list, reads) || reads.bytes != stored.read_stamps) return false;
    // The generated project in place, as the generation left it, or an
    // empty Android project folder (the IDE's build empties it) and the
    // kept copy as it was made.
    CGenRecordBytes tree;
    gStampGenTree(request_.target_project_folder, tree);
    std::u16string copy;
    const bool from_copy = tree.bytes != stored.tree;
    if (from_copy && (stored.kept.empty() || !gIsDirectoryEmpty(request_.target_project_folder) ||
                      !gPathExists(request_.target_project_folder) ||
                      !gGeneratedCopyPath(request_.object_folder, copy)))
        return false;
    CMemBuffer debug_path;
    GetGenerationDebugInfoPath(debug_path);
    CGenRecordBytes debug_stamp;
    gStampGenFile(debug_path.GetText(), debug_stamp);
    if (debug_stamp.bytes != stored.debug_info) return false;

    // What the driver kept from the generation.
    CGenRecordReader results(stored.results);
    int64_t min_level = 0, target_level = 0;
    std::u16string package, start_name;
    if (!results.I64(min_level) || !results.I64(target_level) || !results.Text(package) ||
        !results.Text(start_name) || !results.AtEnd())
        return false;

    // The debug information saved with the generated project, for the APK
    // step's messages and the result record; taken only when the file is
    // still the one stamped.
    auto* loaded = new CPrgGroupDebugInfoObject(GenText(request_.project_folder));
    CGenRecordBytes stamp_after;
    const bool loaded_ok = loaded->LoadGroupDebugInfo(debug_path.GetText());
    gStampGenFile(debug_path.GetText(), stamp_after);
    if (!loaded_ok || stamp_after.bytes != stored.debug_info) {
        loaded->Release();
        return false;
    }
    // The project comes back from the kept copy, which must be, file by
    // file as copied, the one stamped; anything less leaves the folder
    // empty again for the generation. The record then describes the
    // restored project.
    if (from_copy) {
        CGenRecordBytes kept, restored;
        const bool copied = gCopyGeneratedTree(copy, request_.target_project_folder, kept, restored);
        if (!copied || kept.bytes != stored.kept) {
            gEmptyDirectory(request_.target_project_folder);
            loaded->Release();
            return false;
        }
        stored.tree = std::move(restored.bytes);
        restored_copy_ = true;
    }
    // The record describes the project as it now stands, and the program
    // files as this build loaded them when they can vouch for the content.
    const bool newer_sources = preprocessor && !source_stamps_.empty() && source_stamps_ != stored.sources;
    if (newer_sources) stored.sources = source_stamps_;
    if (from_copy || newer_sources) gStoreGenerationRecord(path, gFormatGenerationRecord(stored));
    apk_generation_ = GenApkGenerationPart(stored);
    start_up_.debug_info->Release();
    start_up_.debug_info = loaded;

    generated_ = true;
    min_api_level_ = min_level;
    target_api_level_ = target_level;
    app_package_.SetText(package.c_str());
    start_class_name_.SetText(start_name.c_str());
    return true;
}

void CPACompiler::BeginGenerationRecord(const CCompilePreprocessor& preprocessor) {
    record_pending_ = false;
    record_parts_ = GEN_RECORD_PARTS{};
    generation_reads_ = CGenerationReads{};
    // The stored record describes the project this generation replaces;
    // without it the kept copy vouches for nothing, and it stays only for
    // the files the new generation leaves as they were.
    if (!gGenerationRecordPath(request_.object_folder, record_path_) || !gRemoveGenerationRecord(record_path_) ||
        !gGeneratedCopyPath(request_.object_folder, copy_path_))
        return;
    record_pending_ = MayReuseGeneratedOutput() && MakeGenerationInputs(record_parts_.inputs) &&
                      MakeGenerationDocuments(preprocessor, record_parts_.documents);
    record_parts_.sources = source_stamps_;
}

void CPACompiler::EndGenerationRecord(int64_t messages_before) {
    if (!record_pending_) return;
    // A generation that said anything says it again next time.
    if (!generated_ || message_count_ != messages_before || error_count_ != 0 || warning_count_ != 0) {
        record_pending_ = false;
        return;
    }
    record_parts_.read_list = generation_reads_.GetList().bytes;
    record_parts_.read_stamps = generation_reads_.GetStamps().bytes;
    record_parts_.results = MakeGenerationResults();

    // The kept copy, brought up to date before the APK step adds anything
    // (the files that stayed the same keep their place, so a build makes
    // and deletes only what changed): no file of the generated project may
    // change while it is copied. The source's stamp, file by file as
    // copied, is the generated tree's stamp (as gStampGenTree gives it):
    // the record describes exactly what the kept copy holds, and the APK
    // step is checked against it.
    CGenRecordBytes copied_from, kept;
    const bool copied = gRefreshGeneratedCopy(request_.target_project_folder, copy_path_, copied_from, kept);
    if (!copied) {
        gDeleteDirectoryTree(copy_path_.c_str(), 0);
        record_pending_ = false;
        return;
    }
    record_parts_.tree = std::move(copied_from.bytes);
    record_parts_.kept = std::move(kept.bytes);
}

bool CPACompiler::StoreGenerationRecord() {
    if (!record_pending_ || error_count_ != 0) return false;
    record_pending_ = false;
    // The APK step must have left the generated project as it was.
    CGenRecordBytes tree;
    gStampGenTree(request_.target_project_folder, tree);
    if (tree.bytes != record_parts_.tree) return false;
    // A debug build saved its debug information already; a release build
    // keeps a copy beside the record.
    CMemBuffer debug_path;
    GetGenerationDebugInfoPath(debug_path);
    if (request_.release && !FinishDebugInfoSave(debug_path.GetText())) return false;
    CGenRecordBytes debug_stamp;
    gStampGenFile(debug_path.GetText(), debug_stamp);
    record_parts_.debug_info = std::move(debug_stamp.bytes);
    if (!gStoreGenerationRecord(record_path_, gFormatGenerationRecord(record_parts_))) return false;
    apk_generation_ = GenApkGenerationPart(record_parts_);
    return true;
}

// --- the kept APK ---

bool CPACompiler::MakeApkInputs(const APK_STEP_CONTEXT& c, std::string& base, std::string& tools) const {
    base.clear();
    tools.clear();
    if (!c.request || !c.toolchain || !c.toolchain_inputs) return false;
    // The step's own texts, found without a message.
    const CQuietApkContext quiet_context(c);
    const APK_STEP_CONTEXT& quiet = quiet_context.context;
    std::u16string apk;
    CMemBuffer android_jar;
    if (GenText(c.jdk_root)[0] == 0 || GenText(c.sdk_root)[0] == 0 || !gApkOutputPath(quiet, apk) ||
        !gSelectAndroidJar(quiet, android_jar))
        return false;

    CGenRecordBytes b;
    // The code that builds, the request and every project setting.
    if (!StampGenModuleOf(reinterpret_cast<const void*>(&GenModuleAnchor), b)) return false;
    b.U32(kCompilerCacheVersion);
    const COMPILE_REQUEST& r = *c.request;
    b.I64(r.release);
    b.Text(GenText(r.project_name));
    for (const char16_t* folder : {r.project_folder, r.plugin_data_folder, r.target_project_folder, r.output_folder})
        b.Text(GenText(folder));
    if (!StampGenSettings(r.settings, b)) return false;
    b.Text(apk);
    // The roots and what they came from, the tools' messages.
    for (const char16_t* text : {c.jdk_root, c.sdk_root, c.java_sdk_setting, c.android_sdk_setting}) b.Text(GenText(text));
    b.U32(c.detail ? 1 : 0);
    b.U32(c.translate_java_error ? 1 : 0);
    // The platform library and the platforms it was chosen from.
    b.Text(GenText(android_jar.GetText()));
    gStampGenFile(GenText(android_jar.GetText()), b);
    gStampGenNames(gWithPathSeparator(c.sdk_root) + u"platforms", b);
    // Signing: the settings, the keystore and where the passwords come
    // from (the password file; without an entry, the plug-in's built-in
    // password, which the module's stamp covers). No password is kept.
    const APK_SIGNING_SETTINGS& s = c.signing;
    for (const char16_t* text : {s.debug_keystore, s.debug_alias, s.release_keystore, s.release_alias,
                                 s.digest_algorithm, s.signature_algorithm})
        b.Text(GenText(text));
    const std::u16string keystore = gApkKeystorePath(c);
    b.Text(keystore);
    gStampGenFile(keystore, b);
    const std::u16string password_file = gUtf8ToUtf16(gKeyPasswordFile());
    b.Text(password_file);
    gStampGenFile(password_file, b);
    // What generation found.
    b.I64(c.min_api_level);
    b.I64(c.target_api_level);
    b.Text(GenText(c.package_name));
    b.U32(c.start_class_name ? 1 : 0);
    b.Text(GenText(c.start_class_name));
    base = std::move(b.bytes);

    // The toolchain the step runs as it stands: every tool and jar.
    const std::u16string work = gApkWorkFolder(quiet);
    if (!gApkToolchainHolds(quiet, gApkToolchainInput(quiet, android_jar.GetText(), work))) return true;
    const TOOLCHAIN& t = *c.toolchain;
    CGenRecordBytes k;
    k.I64(t.api_level);
    for (const CMemBuffer* text : {&t.sdk_root, &t.android_jar, &t.target_version, &t.work_dir})
        k.Text(GenText(text->GetText()));
    gStampGenFile(GenText(t.android_jar.GetText()), k);
    k.U32(TOOL_COUNT);
    for (const CMemBuffer& tool : t.tools) {
        k.Text(GenText(tool.GetText()));
        gStampGenFile(GenText(tool.GetText()), k);
    }
    tools = std::move(k.bytes);
    return true;
}

bool CPACompiler::RestoreKeptApk(const APK_STEP_CONTEXT& c) {
    std::u16string record_path, kept_path;
    std::string bytes, base, tools;
    APK_RECORD_PARTS stored;
    if (!MayReuseGeneratedOutput() || apk_generation_.empty() || !gApkRecordPath(request_.object_folder, record_path) ||
        !gKeptApkPath(request_.object_folder, kept_path) || !gLoadGenerationRecord(record_path, bytes) ||
        !gParseApkRecord(bytes, stored) || stored.generation != apk_generation_ ||
        !MakeApkInputs(c, base, tools) || stored.inputs.compare(0, base.size(), base) != 0)
        return false;
    const CQuietApkContext quiet_context(c);
    const APK_STEP_CONTEXT& quiet = quiet_context.context;
    // A toolchain not yet checked in this run (the first build after a
    // start) is checked as the step would check it, and then stamped.
    if (tools.empty()) {
        CMemBuffer android_jar;
        const std::u16string work = gApkWorkFolder(quiet);
        if (!gSelectAndroidJar(quiet, android_jar) || !gCreateDirectoryPath(work.c_str()) ||
            !gEnsureApkToolchain(quiet, gApkToolchainInput(quiet, android_jar.GetText(), work), nullptr) ||
            !MakeApkInputs(c, base, tools) || tools.empty())
            return false;
    }
    if (stored.inputs != base + tools) return false;
    CGenRecordBytes kept_now;
    gStampGenFile(kept_path, kept_now);
    if (kept_now.bytes != stored.kept) return false;

    // The kept APK, as a real copy under the name the step writes. Like the
    // step's, the copy is made under a temporary name beside the APK and
    // takes the APK's name only when whole, so that a build that stops
    // midway leaves the previous APK or none, never a part of one; a copy
    // that is not exactly the kept file is removed, and the step runs.
    std::u16string apk;
    if (!gApkOutputPath(quiet, apk) || !gCreateDirectoryPath(GenText(request_.output_folder))) return false;
    const std::string native_apk = gNativePath(apk);
    std::string temporary;
    if (!gMakeTempFileBeside(native_apk, temporary)) return false;
    // the copy makes its file itself
    unlink(temporary.c_str());
    CGenRecordBytes copied_from, copy;
    if (!gCopyKeptFile(kept_path, gUtf8ToUtf16(temporary), copied_from, copy) || copied_from.bytes != stored.kept ||
        rename(temporary.c_str(), native_apk.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    restored_apk_ = true;
    gReportApkBuilt(c, apk);
    gFillApkResult(c, apk);
    return true;
}

void CPACompiler::KeepBuiltApk(const APK_STEP_CONTEXT& c, const std::string& base_before,
                               const std::string& tools_before, const std::string& password_file_before) {
    apk_pending_ = false;
    // Everything the step read as it was before it ran (the toolchain as
    // the step left it when it checked it first), and the password file as
    // it was before the password was read.
    std::string base, tools;
    CGenRecordBytes password_file;
    gStampGenFile(gUtf8ToUtf16(gKeyPasswordFile()), password_file);
    if (!MakeApkInputs(c, base, tools) || tools.empty() || base != base_before ||
        (!tools_before.empty() && tools != tools_before) || password_file.bytes != password_file_before)
        return;
    std::u16string kept_path, apk;
    const CQuietApkContext quiet_context(c);
    const APK_STEP_CONTEXT& quiet = quiet_context.context;
    if (!gKeptApkPath(request_.object_folder, kept_path) || !gApkOutputPath(quiet, apk)) return;
    CGenRecordBytes copied_from, kept;
    if (!gCopyKeptFile(apk, kept_path, copied_from, kept)) {
        unlink(gNativePath(kept_path).c_str());
        return;
    }
    apk_inputs_ = base + tools;
    apk_kept_stamp_ = std::move(kept.bytes);
    apk_pending_ = true;
}

void CPACompiler::StoreApkRecord() {
    if (!apk_pending_) return;
    apk_pending_ = false;
    std::u16string record_path;
    if (error_count_ == 0 && !apk_generation_.empty() && gApkRecordPath(request_.object_folder, record_path) &&
        gStoreGenerationRecord(record_path,
                               gFormatApkRecord(APK_RECORD_PARTS{apk_generation_, apk_inputs_, apk_kept_stamp_})))
        return;
    DropKeptApk();
}

void CPACompiler::DropKeptApk() {
    std::u16string record_path, kept_path;
    if (gApkRecordPath(request_.object_folder, record_path)) gRemoveGenerationRecord(record_path);
    if (gKeptApkPath(request_.object_folder, kept_path)) unlink(gNativePath(kept_path).c_str());
}
