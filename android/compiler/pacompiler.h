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

#include "android/precompile/debuginfo.h"
#include "android/precompile/messageouter.h"
#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"
#include "progdoc/prgdoclist.h"

class CCompilePreprocessor;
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

private:
    // Loads every file of the request, in order, into the document list;
    // false when a file is missing or cannot be loaded (reported).
    bool LoadDocuments();
    void FillPreprocessRequest(CCompilePreprocessor& preprocessor);
    // The steps after a pre-processor run without errors: the Android
    // project's generation, then the APK build.
    void GenerateOutput();
    void BuildApk();
    // Saves the debug information of a debug build beside the project's
    // other debug data; a failure is a warning.
    void SaveDebugInfo();

    CPAComLibPlugin* plugin_;
    IComPluginOwner* owner_;
    COMPILE_REQUEST request_{};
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
    // What generation found, for the APK steps.
    bool generated_ = false;
    int64_t min_api_level_ = 1;
    int64_t target_api_level_ = 0;
    CMemBuffer app_package_;
    CMemBuffer start_class_name_;
    bool check_only_ = false;
    PreprocessorHook preprocessor_hook_ = nullptr;
    void* preprocessor_hook_user_ = nullptr;
};
