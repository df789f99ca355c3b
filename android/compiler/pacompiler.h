// The compiler of one Android project build, and the message sink of the
// whole build.
//
// CompileProject of the plug-in makes one CPACompiler on its stack for each
// build. It loads the project's program documents in the order of the
// request, runs the compile pre-processor over them and, when that found no
// error, hands them on to generation and the APK steps. Every diagnostic of
// the build passes through its OutputMessage, which counts warnings and
// errors (the build fails exactly when an error was counted) and shows each
// message in the host's output pane at its element's document and row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "android/apk/toolchain.h"
#include "android/compiler/pagenrecord.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/messageouter.h"
#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"
#include "platform/fileio.h"
#include "progdoc/prgdoclist.h"

class CCompilePreprocessor;
struct APK_STEP_CONTEXT;
class CPAComLibPlugin;
class IComPluginOwner;
struct PROJECT_DATA_TABLES;

// The debug-information file of a build: the debug-information folder +
// the project's default APK name (the project file's pure name) + ".dbg".
const char16_t* gGetDebugInfoFilePath(const COMPILE_REQUEST& request, CMemBuffer& out);

class CPACompiler : public CCommonBase, public ICompileHelper {
public:
    // info: the host's request (not owned); preview_class: the window class
    // to build for a layout preview, null otherwise; result: the host's
    // result record (may be null), cleared here.
    CPACompiler(CPAComLibPlugin* plugin, CProjectCompileInfoObject* info, const char16_t* preview_class,
                CCompileResultInfoObject* result);
    ~CPACompiler();
    CPACompiler(const CPACompiler&) = delete;
    CPACompiler& operator=(const CPACompiler&) = delete;

    // The whole build: 1 built, 0 failed.
    int CompileProject();

    // IMessageOuter: kinds 1 information, 2 warning, 3 error.
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override;
    // ICompileHelper
    void FlushMessages() override;
    const char16_t* MakeAsciiName(const char16_t* name, CMemBuffer& out) override;

    // The holder of this build's message sink, for gReportBuildMessage.
    IMessageOuter* const* GetSinkHolder() const { return &sink_; }
    int64_t GetWarningCount() const { return warning_count_; }
    int64_t GetErrorCount() const { return error_count_; }
    CPrgDocList& GetDocuments() { return documents_; }
    const COMPILE_REQUEST& GetRequest() const { return request_; }
    const START_UP_HOLDER& GetStartUp() const { return start_up_; }
    // The plug-in's resource folder ("<plug-in folder>res/"), "" when absent.
    const char16_t* GetPluginResourceFolder() const { return resource_folder_.GetText(); }
    // The project type's project data; null when the type has none.
    const PROJECT_DATA_TABLES* GetProjectData() const { return project_data_; }

    // Check-only: the program is loaded, pre-processed and checked, and
    // nothing is generated or built; success then means that the program
    // holds no error, and the result record stays empty. Otherwise (the
    // default) the build makes an APK from the request's Android project
    // folder and fails without such a folder.
    void SetCheckOnly(bool on) { check_only_ = on; }
    bool IsCheckOnly() const { return check_only_; }

    // Called with the pre-processor just before it runs (tests replace
    // passes there).
    using PreprocessorHook = void (*)(CCompilePreprocessor& preprocessor, void* user);
    void SetPreprocessorHook(PreprocessorHook hook, void* user) {
        preprocessor_hook_ = hook;
        preprocessor_hook_user_ = user;
    }

    // The clock the generation takes the debug version code from (null: the
    // system clock), so that tests can compare generated projects.
    void SetGenerationClock(int64_t (*clock)()) { generation_clock_ = clock; }
    // The real-time clock (nanoseconds since 1970) that tells whether the
    // program files held still long enough for their stamps to vouch for
    // their content (null: the system's), so that tests need not wait.
    void SetFileClock(int64_t (*clock)()) { file_clock_ = clock; }

    // After CompileProject: true when the documents were unchanged and the
    // generated project of the last build was left in place (no tree
    // restored, nothing generated, no debug information saved).
    bool ReusedGeneratedOutput() const { return reused_output_; }
    // Of those, true when the Android project folder was empty and the
    // project came back from the copy kept in the object folder.
    bool RestoredGeneratedCopy() const { return restored_copy_; }
    // After CompileProject: true when the APK came back from the copy kept
    // in the object folder (pagenrecord.h) and no tool ran.
    bool RestoredKeptApk() const { return restored_apk_; }
    // After CompileProject: true when the toolchain check took the JDK's
    // version from the probe started at the beginning of the build.
    bool TookEarlyJdkProbe() const { return jdk_probe_.WasTaken(); }

private:
    // A build for an APK whose toolchain does not already hold for the
    // plug-in's JDK (the first after a start, or after the JDK changed)
    // probes the JDK's version beside the loading and checking: the probe
    // does not depend on the program.
    void StartJdkProbe();
    // Loads every file of the request, in order, into the document list;
    // false when a file is missing or cannot be loaded (reported). Keeps
    // the files' stamps for the generation record when they held still
    // while loaded and none changed just before.
    bool LoadDocuments();
    // The document list, loaded when first asked (APK_STEP_CONTEXT).
    static const CPrgDocList* LoadDocumentsOnDemand(void* user);
    void FillPreprocessRequest(CCompilePreprocessor& preprocessor);
    // The steps after a pre-processor run without errors: the Android
    // project's generation, then the APK build.
    void GenerateOutput();
    void BuildApk();
    // Saves the debug information of a debug build beside the project's
    // other debug data; a failure is a warning (false). What
    // StartDebugInfoSave prepared takes the file's name here.
    bool SaveDebugInfo();
    // Once generation is over the debug information no longer changes: it
    // is written beside the APK step, into a file that takes its name only
    // if the build succeeds.
    void StartDebugInfoSave();
    // The save at `path`: what StartDebugInfoSave prepared takes the name,
    // else it is saved now; false with errno telling why when it failed.
    bool FinishDebugInfoSave(const char16_t* path);

    // The generation record (pagenrecord.h). Only a build for an APK (no
    // preview) with an object folder may leave its generated project in
    // place.
    bool MayReuseGeneratedOutput() const;
    // The debug information saved with the generated project: a debug
    // build's own file, or for a release build "compile.qgen.dbg" beside the
    // record.
    const char16_t* GetGenerationDebugInfoPath(CMemBuffer& out) const;
    // The record's inputs part for this build (everything but the
    // documents); false when there can be none (no run record of the
    // pre-processor).
    bool MakeGenerationInputs(std::string& out) const;
    // The record's documents part: every loaded document's path, real path
    // and object file with its stamp; false when there can be none.
    bool MakeGenerationDocuments(const CCompilePreprocessor& preprocessor, std::string& out) const;
    std::string MakeGenerationResults() const;
    // The pinyin helper's module and its stamp as text ("" without one,
    // "?" when its module cannot be named): the ASCII output names come
    // from it.
    std::u16string MakeAsciiNameSource() const;
    // True, with the results and the saved debug information taken over,
    // when the stored record matches this build in every part. Without a
    // pre-processor (nothing loaded yet) the program files must have the
    // stamps the record keeps and the documents part is stamped again from
    // the record's own list; with one, its run deferred.
    bool ReuseGeneratedOutput(const CCompilePreprocessor* preprocessor);
    // Around a generation: the stored record goes first; what the
    // generation read and left is kept for StoreGenerationRecord.
    void BeginGenerationRecord(const CCompilePreprocessor& preprocessor);
    void EndGenerationRecord(int64_t messages_before);
    // After a build that ended without any message: stores the record when
    // the generated project is still as the generation left it; true when
    // stored.
    bool StoreGenerationRecord();

    // The kept APK (pagenrecord.h). The step's inputs as they stand now:
    // `base` everything but the toolchain, `tools` the toolchain's tools,
    // empty when the step would check the toolchain again; false when the
    // step would stop before its tools.
    bool MakeApkInputs(const APK_STEP_CONTEXT& c, std::string& base, std::string& tools) const;
    // A build that reused the generated project: the kept APK restored into
    // the linker output, the result record filled as the step fills it;
    // false when anything differs, and the step runs.
    bool RestoreKeptApk(const APK_STEP_CONTEXT& c);
    // After a step that wrote the APK without any warning: the kept copy,
    // recorded at the build's end (StoreApkRecord) when the generation
    // record describes the generated project it was built from.
    void KeepBuiltApk(const APK_STEP_CONTEXT& c, const std::string& base_before, const std::string& tools_before,
                      const std::string& password_file_before);
    void StoreApkRecord();
    // Removes the kept APK and its record.
    void DropKeptApk();

    CPAComLibPlugin* plugin_;
    IComPluginOwner* owner_;
    COMPILE_REQUEST request_{};
    // While the build runs, nothing it writes below the solution's "_int/"
    // is written through a link.
    std::unique_ptr<CLinkFreeWriteArea> link_free_area_;
    CCompileResultInfoObject* result_;
    CMemBuffer preview_class_;
    IMessageOuter* sink_;
    CPrgDocList documents_;
    const PROJECT_DATA_TABLES* project_data_ = nullptr;
    CMemBuffer resource_folder_;
    int64_t warning_count_ = 0;
    int64_t error_count_ = 0;
    // Duplicate suppression: the last element and text shown.
    CPrgElement* last_element_ = nullptr;
    CMemBuffer last_text_;
    bool has_last_ = false;
    START_UP_HOLDER start_up_{};
    // The debug information's save that runs beside the APK step.
    std::thread debug_save_thread_;
    CPreparedSave debug_save_;
    bool debug_save_prepared_ = false;
    int debug_save_error_ = 0;  // why it was not prepared (an errno value)
    // The JDK probe this build started, taken by its toolchain check.
    CJdkVersionProbe jdk_probe_;
    // What generation found, for the APK steps.
    bool generated_ = false;
    int64_t min_api_level_ = 1;
    int64_t target_api_level_ = 0;
    CMemBuffer app_package_;
    CMemBuffer start_class_name_;
    bool check_only_ = false;
    // Every message passed to OutputMessage, of any kind.
    int64_t message_count_ = 0;
    int64_t (*generation_clock_)() = nullptr;
    int64_t (*file_clock_)() = nullptr;
    bool reused_output_ = false;
    // The record of this build's generation, while it may still be stored.
    bool record_pending_ = false;
    std::u16string record_path_;
    std::u16string copy_path_;
    std::u16string ascii_name_source_;
    // The program files' stamps as loaded (gStampGenSources); empty when
    // they cannot vouch for the content.
    std::string source_stamps_;
    bool documents_loaded_ = false;
    // This build brought the generated project back from the kept copy.
    bool restored_copy_ = false;
    GEN_RECORD_PARTS record_parts_;
    // What of the generation record a kept APK is tied to: set when the
    // generated project was reused, or once the new record is stored.
    std::string apk_generation_;
    // The kept APK of this build's step, until its record is stored.
    bool apk_pending_ = false;
    std::string apk_inputs_;
    std::string apk_kept_stamp_;
    bool restored_apk_ = false;
    CGenerationReads generation_reads_;
    PreprocessorHook preprocessor_hook_ = nullptr;
    void* preprocessor_hook_user_ = nullptr;
};
