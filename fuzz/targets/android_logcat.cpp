// The debugger's reading of the device log: pieces of "logcat -v brief"
// output cut into lines, the lines of the watched process kept or shown, and
// the flush that maps Java stack frames onto the program elements of a small
// project through its debug information.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../tests/android/fakeowner.h"
#include "../fuzzinput.h"
#include "android/device/padebuger.h"
#include "android/plugin/paplugin.h"
#include "android/precompile/debuginfo.h"
#include "ide/core/targetlanguage.h"
#include "ide/core/projectinfocontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int64_t kProcess = 4567;

class CountingListener : public IDebugListener {
public:
    void DebugReserved(intptr_t) override {}
    void OnDebugOutput(int32_t kind, const char16_t* text) override { ++count; }
    int64_t count = 0;
};

// One program document whose class produced lines of pkg/rg_JiaLei.java.
class ProjectInfo : public CComObject, public IComProjectInstanceInfo, public IPrgDocumentSource {
public:
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComProjectInstanceInfo>(this, name);
    }
    const char16_t* GetProjectName() override { return u"demo"; }
    const PROJECT_TYPE* GetProjectType() override {
        type.project_data.data_format = kProjectDataFormatId;
        return &type;
    }
    IPrgDocumentSource* GetDocumentSource() override { return this; }
    int64_t GetDocumentCount() override { return 1; }
    CComDocData* GetDocData(int64_t, const char16_t*) override { return doc; }
    const char16_t* GetDocumentPath(int64_t) override { return u"/p/a.prg"; }

    CPrgDocData* doc = nullptr;
    PROJECT_TYPE type{};
};

class Owner : public CFakeOwner {
public:
    bool CreateProjectInstanceInfo(const char16_t*, CComObject** info) override {
        project->AddRef();
        *info = project;
        return true;
    }
    ProjectInfo* project = nullptr;
};

struct Watch {
    Owner owner;
    CountingListener listener;
    CPAComLibPlugin plugin;
    Watch() {
        owner.project = new ProjectInfo;
        owner.project->doc = new CPrgDocData;
        CPrgElement* cls = owner.project->doc->GetRootGroup().GetElementAt(1);
        cls->SetText(u"甲类");
        plugin.Initialize(u"/nowhere/", &owner);
        auto* debug = new CPrgGroupDebugInfoObject(u"/p/");
        debug->GetDocumentDebugInfo(u"/p/a.prg")->SetOutputName(cls->GetId(), u"rg_JiaLei");
        CResultSourceFileDebugInfo* file = debug->GetResultFileDebugInfo(u"pkg", u"rg_JiaLei.java", u"/p/a.prg");
        for (int i = 0; i < 20; ++i) file->AppendLine(i % 3 == 2 ? cls->GetId() : 0);
        CPADebuger& d = plugin.GetDebuger();
        d.SetMappingSource(u"demo", debug);
        debug->Release();
        d.SetDebugListener(&listener);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 32768) return 0;
    static Watch* watch = new Watch;
    CPADebuger& d = watch->plugin.GetDebuger();
    // the log arrives in two pieces, cut where the first byte says
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data + 1, size - 1));
    const size_t cut = text.size() * data[0] / 255;
    CMemBuffer buffer;
    buffer.SetTextN(text.data(), int64_t(cut));
    d.ConsumeLogLines(buffer, kProcess);
    buffer.AppendText(text.substr(cut).c_str());
    buffer.AppendText(u"\n");
    d.ConsumeLogLines(buffer, kProcess);
    d.ForceNextFlush();
    d.MapExceptionPosition();
    watch->owner.lines.clear();
    return 0;
}
