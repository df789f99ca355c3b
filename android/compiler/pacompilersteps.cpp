// The steps of a build after the pre-processor: generation of the Android
// project (Java classes, resources, manifest) into the request's Android
// project folder, and the APK build with the Java and Android tools.
#include <string>

#include "android/compiler/pacompiler.h"
#include "android/apk/keypasswords.h"
#include "android/apk/paapksteps.h"
#include "android/messages/pamessages.h"
#include "android/output/paoutputgen.h"
#include "android/names/panames.h"
#include "android/plugin/paplugin.h"
#include "android/plugin/pasettings.h"
#include "ide/core/hostinterfaces.h"
#include "progdoc/prgdocdata.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

const char16_t* TextOr(const char16_t* t) { return t ? t : u""; }

// A class of that name in a group or below it.
bool HoldsClassNamed(const CPrgElementGroup* group, const BUILTIN_NAME& name) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_CLASS && gTextCmp(e->GetText(), name.name) == 0) return true;
        for (int k = 0; k < 2; ++k)
            if (HoldsClassNamed(e->GetChildGroup(k), name)) return true;
    }
    return false;
}

// The first of the project's documents set not to be compiled that holds a
// class named as the start class; "" when none does (or none can be read).
std::u16string LeftOutDocumentWithStartClass(const COMPILE_REQUEST& request) {
    const BUILTIN_NAME& start = gGetFixedNames().entry_class;
    for (int64_t i = 0; request.left_out_paths && i < request.left_out_count; ++i) {
        const char16_t* path = request.left_out_paths[i];
        if (!path || !path[0]) continue;
        CPrgDocData* doc = new CPrgDocData;
        const bool holds = gLoadObjectFromFile(*doc, path) && HoldsClassNamed(&doc->GetRootGroup(), start);
        doc->Release();
        if (holds) return path;
    }
    return u"";
}

}  // namespace

void CPACompiler::GenerateOutput() {
    CPrgElement* start = start_up_.start_class;
    if (!start) {
        gReportBuildMessage(&sink_, nullptr, 81);
        // the user's likely reason: the document that holds it is left out of the build
        const std::u16string left_out = preview_class_.IsTextEmpty() ? LeftOutDocumentWithStartClass(request_) : u"";
        if (!left_out.empty()) {
            std::u16string text;
            gFormatWide(text, kStartClassLeftOutError, left_out.c_str());
            OutputMessage(nullptr, MESSAGE_KIND_ERROR, text.c_str());
        }
    } else if (!CPAOutputGenerator::IsWindowClass(start)) gReportBuildMessage(&sink_, start, 82);

    CPrgDocData* doc = start ? start->GetDocument() : (documents_.GetCount() > 0 ? documents_.GetAt(0)->doc : nullptr);
    CPrgElement* package = doc && doc->GetRootGroup().GetCount() > 0 ? doc->GetRootGroup().GetElementAt(0) : nullptr;
    if (!package || package->GetType() != PRG_PACKAGE) {
        // Without a start class there may be no program file of the project
        // at all (each set not to be compiled): the missing class is the
        // user's reason, already reported, not a fault of ours.
        if (start) gReportBuildMessage(&sink_, nullptr, PAMSG_INTERNAL_ERROR, int32_t(1));
        return;
    }

    PA_OUTPUT_INPUT input;
    input.sink = &sink_;
    input.documents = &documents_;
    input.settings = request_.settings;
    input.release = request_.release != 0;
    input.project_folder = TextOr(request_.project_folder);
    // Without an Android project folder the generator reports the empty
    // path (84) and generates nothing.
    input.android_folder = TextOr(request_.target_project_folder);
    input.set_aside_android_folder = TextOr(request_.set_aside_project_folder);
    input.plugin_resource_folder = TextOr(resource_folder_.GetText());
    input.start_class = start;
    input.package = package;
    input.debug_info = start_up_.debug_info;
    input.preview_class = TextOr(preview_class_.GetText());
    if (plugin_) {
        if (input.preview_class[0]) input.preview = &plugin_->GetLayoutPreviewRequest();
        input.helpers = plugin_->GetControlHelpers(input.helper_count);
    }
    input.clock = generation_clock_;
    if (record_pending_) {
        input.note_read = &CGenerationReads::Note;
        input.note_read_user = &generation_reads_;
    }
    CPAOutputGenerator generator(input);
    generator.Run();
    generated_ = true;
    min_api_level_ = generator.GetMinApiLevel();
    target_api_level_ = generator.GetTargetApiLevel();
    app_package_.SetText(generator.GetAppPackage().c_str());
    const CPrgElementCompilingData* data = start ? start->GetCompilingData() : nullptr;
    if (data && CPAOutputGenerator::DerivesFromAndroidClass(start, PA_CLASS_ACTIVITY))
        start_class_name_.SetText(data->output_name.GetText());
}

void CPACompiler::BuildApk() {
    if (!generated_ || !plugin_) return;
    CPAGlobalSetting& global = plugin_->GetGlobalSetting();
    // The password file as it stood before the password was read from it.
    CGenRecordBytes password_stamp;
    gStampGenFile(gUtf8ToUtf16(gKeyPasswordFile()), password_stamp);
    const std::string password_file = std::move(password_stamp.bytes);
    std::u16string password;
    APK_STEP_CONTEXT c{};
    c.sink = &sink_;
    c.helper = this;
    c.request = &request_;
    c.result = result_ ? &result_->result : nullptr;
    c.jdk_root = plugin_->GetJdkRoot();
    c.sdk_root = plugin_->GetAndroidSdkRoot();
    c.java_sdk_setting = global.GetJavaSdkPath();
    c.android_sdk_setting = global.GetAndroidSdkPath();
    c.detail = global.out_compiling_detail_msg;
    c.translate_java_error = global.translate_java_error;
    c.signing = gSigningSettingsOf(global, request_.release != 0, password);
    c.toolchain = &plugin_->GetToolchain();
    c.toolchain_inputs = &plugin_->GetToolchainInputs();
    c.min_api_level = min_api_level_;
    c.target_api_level = target_api_level_;
    c.package_name = app_package_.GetText();
    c.start_class_name = start_class_name_.IsTextEmpty() ? nullptr : start_class_name_.GetText();
    c.debug_info = start_up_.debug_info;
    c.documents = documents_loaded_ ? &documents_ : nullptr;
    c.load_documents = &CPACompiler::LoadDocumentsOnDemand;
    c.load_documents_user = this;
    c.project_data = project_data_;
    c.jdk_probe = &jdk_probe_;
    c.busy_wait = gQueryInterface<IComBusyWait>(plugin_->GetHost());
    c.state_bar = gQueryInterface<IStateBar>(plugin_->GetHost());
    // An APK built from this very generated project with the same inputs
    // comes back from the kept copy; otherwise the tools run, and whatever
    // was kept describes another build.
    if (reused_output_ && RestoreKeptApk(c)) return;
    DropKeptApk();
    std::string base_before, tools_before;
    const bool stamped = MayReuseGeneratedOutput() && MakeApkInputs(c, base_before, tools_before);
    const int64_t warnings = warning_count_, errors = error_count_;
    const bool built = gBuildApkStep(c);
    // A step that said anything (a warning) says it again next time.
    if (built && stamped && warnings == warning_count_ && errors == error_count_)
        KeepBuiltApk(c, base_before, tools_before, password_file);
}
