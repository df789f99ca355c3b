#include "android/compiler/pacompiler.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <system_error>
#include <vector>

#include "android/apk/paapksteps.h"
#include "ide/core/hostinterfaces.h"
#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/messages/paoutput.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/compilecontext.h"
#include "ide/core/targetlanguage.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "platform/cpus.h"
#include "platform/fileio.h"
#include "platform/heapkit.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

namespace {

constexpr int64_t kTooManyErrors = 100;

// Any non-null address switches the pre-processor to short generated names.
const char kShortNamesOn = 1;

bool SameText(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (!*a) return true;
    }
}

// The size (low 32 bits) and the last-write time (100-nanosecond ticks
// since 1601, the form the compile cache keeps) of a file; false when there
// is no directory entry.
bool StampOfFile(const char16_t* path, uint32_t& size, uint64_t& time) {
    struct stat st;
    if (stat(gNativePath(path).c_str(), &st) != 0) return false;
    size = uint32_t(uint64_t(st.st_size));
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    time = uint64_t(int64_t(st.st_mtim.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL +
           uint64_t(st.st_mtim.tv_nsec / 100);
    return true;
}

// One program file as the load found it: its stamp, and the document read
// from it (none when it could not be read).
struct LOADED_FILE {
    bool stamped = false;
    uint32_t size = 0;
    uint64_t time = 0;
    CPrgDocData* doc = nullptr;
};

// Below this many program files they are read one by one; else side by
// side (one by one on one processor).
constexpr size_t kSideBySideLoadFiles = 16;
// About what a loaded document takes in memory, for each byte of its file.
constexpr size_t kLoadedBytesPerFileByte = 4;

}  // namespace

CPACompiler::CPACompiler(CPAComLibPlugin* plugin, CProjectCompileInfoObject* info, const char16_t* preview_class,
                         CCompileResultInfoObject* result)
    : plugin_(plugin), owner_(plugin ? plugin->GetOwner() : nullptr), result_(result), sink_(this) {
    if (info) request_ = info->request;
    if (request_.solution_folder && request_.solution_folder[0]) {
        const std::string solution = gNativePath(request_.solution_folder);
        link_free_area_ = std::make_unique<CLinkFreeWriteArea>(solution, solution + "/_int/");
    }
    // What the last build loaded is freed before this one loads anew.
    if (plugin_) plugin_->GetDocumentReleaser().Wait();
    preview_class_.SetText(preview_class ? preview_class : u"");
    gCreateGroupDebugInfo(start_up_, request_.project_folder ? request_.project_folder : u"");
    if (result_) result_->Reset();
}

CPACompiler::~CPACompiler() {
    if (debug_save_thread_.joinable()) debug_save_thread_.join();
    if (plugin_) plugin_->GetDocumentReleaser().ReleaseBeside(documents_);
    else documents_.ReleaseAll();
    gReleaseGroupDebugInfo(start_up_);
}

// --- the message sink ---

intptr_t CPACompiler::OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) {
    ++message_count_;
    if (kind == MESSAGE_KIND_ERROR) ++error_count_;
    else if (kind == MESSAGE_KIND_WARNING) ++warning_count_;
    if (request_.quiet || !text) return 0;

    // The same text on the same element is shown once in a row.
    if (has_last_ && element == last_element_ && SameText(text, last_text_.GetText())) return 0;
    has_last_ = true;
    last_element_ = element;
    last_text_.SetText(text);

    if (element) {
        const int64_t index = documents_.IndexOf(element->GetDocument());
        if (index >= 0) {
            const int64_t file = documents_.GetAt(index)->index;
            const char16_t* path =
                file >= 0 && file < request_.file_count && request_.file_paths ? request_.file_paths[file] : u"";
            gOutputElementMessage(owner_, path, 0, kind, text, element);
            return 0;
        }
    }
    if (owner_) owner_->OutputMessage(nullptr, u"", 0, kind, text, -1, 0);
    return 0;
}

void CPACompiler::FlushMessages() {
    if (!request_.quiet && owner_) owner_->UpdateOutputWindow(0);
}

const char16_t* CPACompiler::MakeAsciiName(const char16_t* name, CMemBuffer& out) {
    if (plugin_) return plugin_->MakeAsciiName(name, out);
    out.SetText(name ? name : u"");
    return out.GetText();
}

// --- the build ---

bool CPACompiler::LoadDocuments() {
    documents_loaded_ = true;
    // The files' stamps before and after loading: equal, and no file
    // changed within the last two seconds, they vouch for what was loaded.
    constexpr int64_t kSettleNanoseconds = 2000000000;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t now_ns = file_clock_ ? file_clock_() : int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    const int64_t settled_before = now_ns - kSettleNanoseconds;
    const int64_t count = request_.file_paths ? request_.file_count : 0;
    CGenRecordBytes before, after;
    const bool settled = gStampGenSources(request_.file_paths, count, settled_before, before);
    source_stamps_.clear();
    // The files are read side by side; what is reported and kept is as if
    // they were read one by one: the first file in order that fails ends
    // the load, and the documents go into the list in the files' order.
    std::vector<LOADED_FILE> files(size_t(std::max<int64_t>(request_.file_count, 0)));
    const auto path_of = [this](size_t k) {
        return request_.file_paths && request_.file_paths[k] ? request_.file_paths[k] : u"";
    };
    std::atomic<size_t> first_failure{files.size()};
    const size_t workers = files.size() >= kSideBySideLoadFiles ? kBuildStepWorkers : 1;
    gForEachSideBySide(files.size(), workers, [&](size_t k, size_t) {
        if (k > first_failure.load(std::memory_order_relaxed)) return;  // never reached one by one
        LOADED_FILE& file = files[k];
        const char16_t* path = path_of(k);
        file.stamped = StampOfFile(path, file.size, file.time);
        if (file.stamped) {
            // A loaded document takes a few times its file's bytes.
            gReserveThreadHeap(size_t(file.size) * kLoadedBytesPerFileByte);
            file.doc = new CPrgDocData;
            if (!gLoadObjectFromFile(*file.doc, path)) {
                file.doc->Release();
                file.doc = nullptr;
            }
        }
        if (!file.doc) {
            size_t failure = first_failure.load(std::memory_order_relaxed);
            while (k < failure && !first_failure.compare_exchange_weak(failure, k, std::memory_order_relaxed)) {
            }
        }
    });
    bool loaded = true;
    for (size_t k = 0; k < files.size(); ++k) {
        LOADED_FILE& file = files[k];
        const char16_t* path = path_of(k);
        if (loaded && !file.doc) {
            // which way the file is no program document, and where
            if (file.stamped) {
                CPrgDocData* scratch = new CPrgDocData;
                const std::u16string why = gDescribeLoadFailure(path, *scratch, u"程序文档");
                scratch->Release();
                gReportBuildMessageWhy(&sink_, nullptr, PAMSG_FILE_LOAD_FAILED, why.c_str(), path);
            } else
                gReportBuildMessage(&sink_, nullptr, PAMSG_FILE_NOT_FOUND, path);
            loaded = false;
        }
        if (!file.doc) continue;
        if (loaded && file.doc->GetRootGroup().GetCount() > 0) {
            PRG_DOC_ENTRY* entry = documents_.Append(file.doc, int64_t(k), path);
            entry->file_size = file.size;
            entry->time_low = uint32_t(file.time);
            entry->time_high = uint32_t(file.time >> 32);
        }
        file.doc->Release();
    }
    if (!loaded) return false;
    if (settled && gStampGenSources(request_.file_paths, count, 0, after) && after.bytes == before.bytes)
        source_stamps_ = std::move(before.bytes);
    return true;
}

const CPrgDocList* CPACompiler::LoadDocumentsOnDemand(void* user) {
    auto* self = static_cast<CPACompiler*>(user);
    if (!self) return nullptr;
    if (!self->documents_loaded_) self->LoadDocuments();
    return &self->documents_;
}

void CPACompiler::FillPreprocessRequest(CCompilePreprocessor& preprocessor) {
    PREPROCESS_REQUEST& r = preprocessor.request;
    const PROJECT_TYPE* type = request_.project_type;
    auto text = [](const char16_t* t) { return t ? t : u""; };
    r.project_type_id = type ? text(type->id) : u"";
    r.target_language = type ? type->target_language : nullptr;
    r.message_sink = this;
    r.error_count = &error_count_;
    r.debug_build = request_.release == 0 ? 1 : 0;
    r.short_names = request_.short_names ? &kShortNamesOn : nullptr;
    r.start_class_name = preview_class_.GetText();
    if (project_data_) {
        r.project_data_reserved = project_data_->reserved;
        r.attribute_descriptors = project_data_->attributes;
        r.builtin_class_count = project_data_->builtin_class_count;
        r.builtin_classes = project_data_->builtin_classes;
    }
    r.project_folder = text(request_.project_folder);
    r.reserved_folder1 = text(request_.solution_folder);
    r.reserved_folder2 = text(request_.reserved_folder);
    r.plugin_data_folder = text(request_.plugin_data_folder);
    r.object_folder = text(request_.object_folder);
    r.library_object_folder = text(request_.library_object_folder);
    r.debug_info_folder = text(request_.debug_info_folder);
    r.target_project_folder = text(request_.target_project_folder);
    r.output_folder = text(request_.output_folder);
    r.defer_unchanged = MayReuseGeneratedOutput();
    r.ascii_name_source = ascii_name_source_.c_str();
}

void CPACompiler::StartJdkProbe() {
    if (!plugin_ || check_only_) return;
    const char16_t* jdk = plugin_->GetJdkRoot();
    if (!jdk || !jdk[0]) return;
    const CToolchainInputCopy& inputs = plugin_->GetToolchainInputs();
    if (plugin_->GetToolchain().valid && inputs.IsSet() && gTextCmp(inputs.Get().jdk_dir, jdk) == 0) return;
    jdk_probe_.Start(jdk);
}

int CPACompiler::CompileProject() {
    StartJdkProbe();
    // 1. The plug-in's default resources, when they are there.
    resource_folder_.SetText(request_.plugin_data_folder ? request_.plugin_data_folder : u"");
    resource_folder_.AppendText(u"res");
    if (gPathExists(resource_folder_.GetText())) resource_folder_.AppendChar(u'/');
    else resource_folder_.Free();

    // 2. The project type's project data.
    const PROJECT_TYPE* type = request_.project_type;
    project_data_ = gGetProjectDataTables(type);
    ascii_name_source_ = MakeAsciiNameSource();

    // 3. and 4. Load the documents, then check them. When every program
    // file still has the stamp it had at the last clean generation and
    // nothing else the generation depends on changed, the generated project
    // is still what this build would generate: nothing is loaded (the APK
    // step asks for the documents only to place a Java compiler error).
    if (!request_.rebuild && plugin_ && ReuseGeneratedOutput(nullptr)) {
        reused_output_ = true;
        BuildApk();
    } else if (LoadDocuments()) {
        if (documents_.GetCount() == 0) {
            gReportBuildMessage(&sink_, nullptr, PAMSG_NO_PROGRAM_DOCUMENT);
        } else {
            const void* short_names = request_.short_names ? &kShortNamesOn : nullptr;
            CCompilePreprocessor preprocessor(this, type ? type->target_language : nullptr, short_names);
            preprocessor.documents = &documents_;
            FillPreprocessRequest(preprocessor);
            if (preprocessor_hook_) preprocessor_hook_(preprocessor, preprocessor_hook_user_);
            const void* full_rebuild = request_.rebuild ? &kShortNamesOn : nullptr;
            if (preprocessor.Run(full_rebuild, &start_up_) && !check_only_) {
                // The control helpers, the tools and the signing settings
                // belong to the plug-in: without it no APK can be made, and
                // the build must not count as made.
                if (!plugin_) {
                    gReportBuildMessage(&sink_, nullptr, PAMSG_INTERNAL_ERROR, int32_t(2));
                } else {
                    // With every document unchanged the generated project
                    // may still be what this build would generate; else the
                    // documents are restored and generated as always.
                    reused_output_ = preprocessor.IsDeferred() && ReuseGeneratedOutput(&preprocessor);
                    if (!reused_output_ && preprocessor.RestoreDeferred()) {
                        BeginGenerationRecord(preprocessor);
                        const int64_t messages = message_count_;
                        GenerateOutput();
                        EndGenerationRecord(messages);
                        if (error_count_ == 0) StartDebugInfoSave();
                    }
                    if (error_count_ == 0) BuildApk();
                }
            }
        }
    }

    // 5. and 6.
    if (error_count_ >= kTooManyErrors) gReportBuildMessage(&sink_, nullptr, PAMSG_TOO_MANY_ERRORS);
    // a build that stopped before its check leaves no probe behind; one
    // that passed its time limit is named
    struct DROP {
        CJdkVersionProbe& probe;
        std::u16string timed_out;
    } drop{jdk_probe_, {}};
    // (a probe that is still running shows its wait as the toolchain check does)
    const bool waits = plugin_ && jdk_probe_.IsStarted();
    const JDK_WAIT_SHOW show{waits ? gQueryInterface<IComBusyWait>(plugin_->GetHost()) : nullptr,
                             waits ? gQueryInterface<IStateBar>(plugin_->GetHost()) : nullptr,
                             waits ? plugin_->GetJdkRoot() : nullptr,
                             [](const char16_t* line, void* user) {
                                 auto* compiler = static_cast<CPACompiler*>(user);
                                 compiler->OutputMessage(nullptr, MESSAGE_KIND_INFORMATION, line);
                                 compiler->FlushMessages();
                             },
                             this};
    gRunShowingJdkWait(
        show,
        [](void* data) {
            auto* d = static_cast<DROP*>(data);
            d->timed_out = d->probe.Drop();
        },
        &drop);
    const std::u16string& probe_timed_out = drop.timed_out;
    if (!probe_timed_out.empty()) {
        CMemBuffer text;
        gAppendToolTimedOut(text, probe_timed_out.c_str(), std::min(kJdkProbeTimeLimitMs, gConsoleToolTimeLimitMs()));
        OutputMessage(nullptr, MESSAGE_KIND_WARNING, text.GetText());
    }
    if (error_count_ > 0) {
        StoreApkRecord();  // drops what this build's step kept
        return 0;
    }
    // 7. and 8.
    // A build that left the generated project in place keeps the debug
    // information saved with it. The APK this build's step wrote is kept
    // when the generation record describes the project it came from.
    bool generation_recorded = reused_output_;
    if (request_.release) {
        if (!reused_output_) generation_recorded = StoreGenerationRecord();
    } else if (!reused_output_) {
        generation_recorded = SaveDebugInfo() && StoreGenerationRecord();
    }
    if (!generation_recorded) apk_generation_.clear();
    StoreApkRecord();
    return 1;
}

const char16_t* gGetDebugInfoFilePath(const COMPILE_REQUEST& request, CMemBuffer& out) {
    out.SetText(request.debug_info_folder ? request.debug_info_folder : u"");
    out.AppendText(request.project_name ? request.project_name : u"");
    out.AppendText(u".dbg");
    return out.GetText();
}

void CPACompiler::StartDebugInfoSave() {
    if (!start_up_.debug_info || debug_save_thread_.joinable()) return;
    // A debug build saves it beside its other debug data; a release build
    // keeps a copy beside its generation record, if it records one.
    CMemBuffer path;
    if (!request_.release) gGetDebugInfoFilePath(request_, path);
    else if (record_pending_) GetGenerationDebugInfoPath(path);
    else return;
    try {
        debug_save_thread_ = std::thread([this, target = gNativePath(path.GetText())] {
            CMemBuffer bytes(1 << 16);
            const bool serialized = gSaveObjectToMemory(*start_up_.debug_info, bytes);
            debug_save_prepared_ =
                serialized && debug_save_.Prepare(target, bytes.GetData(), size_t(bytes.GetLength()));
            debug_save_error_ = debug_save_prepared_ ? 0 : serialized ? errno : ENOMEM;
        });
    } catch (const std::system_error&) {
        // no thread to be had: SaveDebugInfo saves it all at the end
    }
}

bool CPACompiler::FinishDebugInfoSave(const char16_t* path) {
    if (debug_save_thread_.joinable()) {
        debug_save_thread_.join();
        if (debug_save_prepared_) return debug_save_.Commit();
        errno = debug_save_error_;
        return false;
    }
    gClearLastSaveError();
    if (!start_up_.debug_info) {
        errno = ENOMEM;
        return false;
    }
    if (start_up_.debug_info->SaveGroupDebugInfo(path)) return true;
    errno = gLastSaveError() ? gLastSaveError() : errno;
    return false;
}

bool CPACompiler::SaveDebugInfo() {
    CMemBuffer path;
    gGetDebugInfoFilePath(request_, path);
    errno = 0;
    if (FinishDebugInfoSave(path.GetText())) return true;
    gReportBuildMessageWithReason(&sink_, nullptr, PAMSG_DEBUG_INFO_SAVE_FAILED, errno, path.GetText());
    return false;
}
