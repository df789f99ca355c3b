// The debugger's log lines and the flush of kept error lines onto program
// elements; the last case runs the whole road with the stand-in adb.
#include "android/device/padebuger.h"
#include "android/precompile/debuginfo.h"
#include "ide/core/targetlanguage.h"
#include "ide/core/projectinfocontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "simdevice.h"

namespace {

using DebugLogTest = SimulatedDeviceTest;

TEST_F(DebugLogTest, LinesOfTheWatchedProcess) {
    CPADebuger& d = plugin_.GetDebuger();
    // Spaces after the colon are trimmed but trailing ones kept, the tag is case-sensitive, the
    // pid must match exactly (456 is not 4567), and an empty message shows nothing.
    struct Case {
        const char16_t* line;
        int32_t kind;  // 0: nothing shown
        const char16_t* text;
    } cases[] = {
        {u"D/Tessor( 4567): hi", 1, u"hi"},
        {u"D/Tessor   (4567):   spaced  ", 1, u"spaced  "},
        {u"D/Tessor( 4567):", 0, nullptr},
        {u"D/tessor( 4567): other case", 0, nullptr},
        {u"D/Other( 4567): other tag", 0, nullptr},
        {u"D/Tessor( 4568): other process", 0, nullptr},
        {u"D/Tessor( 456): shorter number", 0, nullptr},
        {u"D/Tessor 4567: no parentheses", 0, nullptr},
        {u"D/Tessor( 4567) no colon", 0, nullptr},
        {u"V/Tessor( 4567): verbose", 0, nullptr},
        {u"W/Tessor( 4567): warning", 0, nullptr},
        {u"int logctl_get(): open '/dev/hwlog_switch' fail -1, 13. Permission denied", 2,
         u"无权限访问设备日志,将可能无法获取来自程序的运行时输出信息及出错记录,请尝试使用设备拨号\"*#*#5190362#*#*\"进入工程菜单,在其中启用日志开关."},
        {u"Unable to open log device '/dev/log/main': No such file or directory", 2,
         u"打开设备日志文件失败,将可能无法获取来自程序的运行时输出信息及出错记录."},
        {u"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.line));
        listener_.entries.clear();
        // The second argument is the pid being watched.
        d.ParseLogcatLine(c.line, 4567);
        std::vector<RecordingListener::Entry> entries = listener_.Entries();
        if (!c.kind) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, c.kind);
        EXPECT_EQ(entries[0].text, c.text);
    }
    // None of these lines is an E or F line of the watched pid, so nothing was kept.
    EXPECT_EQ(d.GetKeptLineCount(), 0u);
}

TEST_F(DebugLogTest, ErrorLinesAreKeptForTheFlush) {
    CPADebuger& d = plugin_.GetDebuger();
    // A leading "at " in any letter case gets the frame prefix, while "atom" stays as it is; the
    // line of pid 1 is not kept, leaving 3.
    d.ParseLogcatLine(u"E/AndroidRuntime( 4567): at pkg.Cls.f(Cls.java:12)", 4567);
    d.ParseLogcatLine(u"F/libc( 4567): AT the end", 4567);
    d.ParseLogcatLine(u"E/AndroidRuntime( 4567): atom", 4567);
    d.ParseLogcatLine(u"E/AndroidRuntime( 1): at other.Cls.f(Cls.java:1)", 4567);
    EXPECT_TRUE(listener_.Entries().empty());
    EXPECT_EQ(d.GetKeptLineCount(), 3u);

    // without a debug run nothing maps: the kept lines go out unchanged
    d.ForceNextFlush();
    d.MapExceptionPosition();
    EXPECT_EQ(OwnerTexts(3), (std::vector<std::u16string>{u"位于 pkg.Cls.f(Cls.java:12)", u"位于 the end", u"atom"}));
    EXPECT_EQ(d.GetKeptLineCount(), 0u);
    for (const CFakeOwner::Line& l : owner_.lines) EXPECT_EQ(l.page, 1);
}

TEST_F(DebugLogTest, WithoutTranslationErrorLinesAreShownAtOnce) {
    // With translation off, kept lines are not held back but shown to the listener at once as kind
    // 3.
    plugin_.GetGlobalSetting().translate_java_error = false;
    std::filesystem::create_directories(root_ + "/out");
    std::ofstream(root_ + "/out/app.apk") << "apk";
    Answer("devices.out", "List of devices attached\nSER1 device\n");
    Answer("ps.out", "u0_a55 4567 300 com.example.app\n");
    // A tab and a capitalised "At" still get the frame prefix.
    Answer("logcat.out", "E/AndroidRuntime( 4567): \tAt pkg.Cls.f(Cls.java:12)\n");
    Answer("logcat.hang", "");
    auto* result = new CCompileResultInfoObject;
    std::u16string apk = gUtf8ToUtf16(root_ + "/out/app.apk");
    std::copy(apk.begin(), apk.end(), result->result.result_path);
    std::u16string component = u"com.example.app/com.example.app.Main", package = u"com.example.app";
    std::copy(component.begin(), component.end(), result->result.launch_component);
    std::copy(package.begin(), package.end(), result->result.main_package);
    // A null request is accepted when starting.
    ASSERT_TRUE(plugin_.GetDebuger().StartDebug(nullptr, result));
    EXPECT_TRUE(WaitUntil([&] { return listener_.Has(3, u"位于 pkg.Cls.f(Cls.java:12)"); }));
    EXPECT_EQ(plugin_.GetDebuger().GetKeptLineCount(), 0u);
    plugin_.GetDebuger().StopDebug();
    result->Release();
}

TEST_F(DebugLogTest, TheHundredAndFirstKeptLineDropsTheOldest) {
    CPADebuger& d = plugin_.GetDebuger();
    for (int i = 1; i <= 101; ++i) {
        std::u16string line = u"E/X( 7): line " + gUtf8ToUtf16(std::to_string(i));
        d.ParseLogcatLine(line, 7);
    }
    EXPECT_EQ(d.GetKeptLineCount(), 100u);
    d.ForceNextFlush();
    d.MapExceptionPosition();
    std::vector<std::u16string> shown = OwnerTexts(3);
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown.front(), u"line 2");
    EXPECT_EQ(shown.back(), u"line 101");
}

TEST_F(DebugLogTest, WholeLinesAreConsumedAndTheRestStays) {
    CPADebuger& d = plugin_.GetDebuger();
    CMemBuffer buffer;
    // The CRLF line is complete and consumed; the text after it has no line end yet and stays in
    // the buffer.
    buffer.SetText(u"D/Tessor( 9): one\r\nD/Tessor( 9): tw");
    d.ConsumeLogLines(buffer, 9);
    EXPECT_EQ(std::u16string(buffer.GetText()), u"D/Tessor( 9): tw");
    // Completing the line lets the next call consume it and empty the buffer.
    buffer.AppendText(u"o\n");
    d.ConsumeLogLines(buffer, 9);
    EXPECT_EQ(std::u16string(buffer.GetText()), u"");
    ASSERT_EQ(listener_.Entries().size(), 2u);
    EXPECT_EQ(listener_.Entries()[1].text, u"two");

    // without a listener the text is dropped
    d.SetDebugListener(nullptr);
    // Without a listener the whole buffer is emptied, the unfinished tail included, and nothing is
    // shown.
    buffer.SetText(u"D/Tessor( 9): three\nD/Tes");
    d.ConsumeLogLines(buffer, 9);
    EXPECT_EQ(std::u16string(buffer.GetText()), u"");
    EXPECT_EQ(listener_.Entries().size(), 2u);
}

// A project with one program document whose class element produced line 12
// of pkg/rg_JiaLei.java.
class ProjectInfo : public CComObject, public IComProjectInstanceInfo, public IPrgDocumentSource {
public:
    // Answers only for IComProjectInstanceInfo, through gAnswerInterface.
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComProjectInstanceInfo>(this, name);
    }
    const char16_t* GetProjectName() override { return u"demo"; }
    // The format pointer is taken from data_id on each call, so a later change to data_id is seen
    // by the next flush.
    const PROJECT_TYPE* GetProjectType() override {
        type.project_data.data_format = data_id.c_str();
        return &type;
    }
    IPrgDocumentSource* GetDocumentSource() override { return this; }
    int64_t GetDocumentCount() override { return 1; }
    // Index and path are ignored: the one document is returned for any request.
    CComDocData* GetDocData(int64_t, const char16_t*) override { return doc; }
    const char16_t* GetDocumentPath(int64_t) override { return path.c_str(); }

    CPrgDocData* doc = nullptr;
    std::u16string path;
    // The default format id is the one mapping accepts; the test later changes it to a different
    // one.
    std::u16string data_id = kProjectDataFormatId;
    PROJECT_TYPE type{};
};

TEST_F(DebugLogTest, StackFramesAreShownAtTheirElements) {
    const std::u16string folder = gUtf8ToUtf16(root_ + "/proj/");
    auto* doc = new CPrgDocData;
    // Element 1 of the root group is used as the class; its text becomes the name shown in mapped
    // lines.
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    cls->SetText(u"甲类");
    auto* info = new ProjectInfo;
    info->doc = doc;
    info->path = folder + u"a.prg";
    int asked = 0;
    // Counts how often the debugger asks for the project, and hands out an added reference each
    // time.
    owner_.instance_info = [&](const char16_t* name) -> CComObject* {
        ++asked;
        EXPECT_EQ(std::u16string(name), u"demo");
        info->AddRef();
        return info;
    };

    auto* debug = new CPrgGroupDebugInfoObject(folder.c_str());
    // The class's generated name is rg_JiaLei, the name the log lines use.
    debug->GetDocumentDebugInfo(info->path.c_str())->SetOutputName(cls->GetId(), u"rg_JiaLei");
    CResultSourceFileDebugInfo* file = debug->GetResultFileDebugInfo(u"pkg", u"rg_JiaLei.java", info->path.c_str());
    for (int i = 0; i < 20; ++i) file->AppendLine(i == 11 ? cls->GetId() : 0);

    std::filesystem::create_directories(root_ + "/out");
    std::ofstream(root_ + "/out/app.apk") << "apk";
    Answer("devices.out", "List of devices attached\nSER1 device\n");
    Answer("ps.out", "u0_a55 4567 300 com.example.app\n");
    // Seven E lines are kept; the flush shows only the exception line and the two rg_JiaLei
    // frames, leaving out the FATAL, Process, Other.java and native frames.
    Answer("logcat.out",
           "E/AndroidRuntime( 4567): FATAL EXCEPTION: main\n"
           "E/AndroidRuntime( 4567): Process: com.example.app, PID: 4567\n"
           "E/AndroidRuntime( 4567): java.lang.RuntimeException: rg_JiaLei broke\n"
           "E/AndroidRuntime( 4567): \tat pkg.rg_JiaLei.rg_f(rg_JiaLei.java:12)\n"
           "E/AndroidRuntime( 4567): \tat pkg.rg_JiaLei$1.run(rg_JiaLei.java:1)\n"
           "E/AndroidRuntime( 4567): \tat pkg.Other.g(Other.java:3)\n"
           "E/AndroidRuntime( 4567): \tat dalvik.system.NativeStart.main(Native Method)\n"
           "D/Tessor( 4567): done\n");
    Answer("logcat.hang", "");

    auto* result = new CCompileResultInfoObject;
    std::u16string apk = gUtf8ToUtf16(root_ + "/out/app.apk");
    std::copy(apk.begin(), apk.end(), result->result.result_path);
    std::u16string component = u"com.example.app/com.example.app.Main", package = u"com.example.app";
    std::copy(component.begin(), component.end(), result->result.launch_component);
    std::copy(package.begin(), package.end(), result->result.main_package);
    // The result owns this reference, so debug is never released by the test itself.
    result->result.held_object = debug;  // the result holds the build's reference
    auto* request = new CProjectCompileInfoObject;
    request->request.project_name = u"demo";

    CPADebuger& d = plugin_.GetDebuger();
    ASSERT_TRUE(d.StartDebug(request, result));
    ASSERT_TRUE(WaitUntil([&] { return listener_.Has(1, u"done"); }));
    EXPECT_EQ(d.GetDebugState(), PA_DEBUG_WATCHING);
    // All seven error lines wait for the flush; nothing has reached the owner yet.
    EXPECT_EQ(d.GetKeptLineCount(), 7u);
    EXPECT_TRUE(OwnerTexts(3).empty());

    // The project is asked for once per flush.
    plugin_.OnIdle();  // the idle step flushes while watching
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.GetKeptLineCount(), 0u);
    std::vector<CFakeOwner::Line> errors;
    for (const CFakeOwner::Line& l : owner_.lines)
        if (l.kind == 3) errors.push_back(l);
    ASSERT_EQ(errors.size(), 3u);
    // The generated name inside the exception message is replaced by the element's text.
    EXPECT_EQ(errors[0].text, u"java.lang.RuntimeException: 甲类 broke");
    EXPECT_EQ(errors[0].location, u"");
    // A mapped frame loses its file-and-line part and points to the document path.
    EXPECT_EQ(errors[1].text, u"位于 pkg.甲类.rg_f");
    EXPECT_EQ(errors[1].location, info->path);
    // line 1 maps to no element: the whole line, without a position
    EXPECT_EQ(errors[2].text, u"位于 pkg.甲类$1.run(甲类.java:1)");
    EXPECT_EQ(errors[2].location, u"");
    for (const CFakeOwner::Line& l : errors) EXPECT_EQ(l.page, 1);

    // a project of another type is not mapped
    owner_.lines.clear();
    // The next GetProjectType reports another format, so the line below is shown with the frame
    // prefix only, unmapped.
    info->data_id = u"zerin.qproject.other.1";
    d.ParseLogcatLine(u"E/AndroidRuntime( 4567): at pkg.rg_JiaLei.rg_f(rg_JiaLei.java:12)", 4567);
    d.ForceNextFlush();
    plugin_.OnIdle();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(OwnerTexts(3), std::vector<std::u16string>{u"位于 pkg.rg_JiaLei.rg_f(rg_JiaLei.java:12)"});

    // the debugger held its own reference: the result may go first
    result->Release();
    request->Release();
    d.StopDebug();
    info->Release();
    doc->Release();
}

// The mapping source set directly, as the log's fuzz target does: frames map
// without a device, and StopDebug lets the debug information go.
TEST_F(DebugLogTest, AMappingSourceSetDirectlyMapsFrames) {
    auto* doc = new CPrgDocData;
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    cls->SetText(u"甲类");
    auto* info = new ProjectInfo;
    info->doc = doc;
    info->path = u"/p/a.prg";
    owner_.instance_info = [&](const char16_t*) -> CComObject* {
        info->AddRef();
        return info;
    };
    auto* debug = new CPrgGroupDebugInfoObject(u"/p/");
    debug->GetDocumentDebugInfo(info->path.c_str())->SetOutputName(cls->GetId(), u"rg_JiaLei");
    CResultSourceFileDebugInfo* file = debug->GetResultFileDebugInfo(u"pkg", u"rg_JiaLei.java", info->path.c_str());
    for (int i = 0; i < 3; ++i) file->AppendLine(cls->GetId());

    CPADebuger& d = plugin_.GetDebuger();
    // Gives the debugger the project name and debug information without a device session.
    d.SetMappingSource(u"demo", debug);
    debug->Release();  // the debugger holds its own reference
    d.ParseLogcatLine(u"E/AndroidRuntime( 7): at pkg.rg_JiaLei.rg_f(rg_JiaLei.java:2)", 7);
    // No result file was made for rg_YiLei.java, so this frame yields no line.
    d.ParseLogcatLine(u"E/AndroidRuntime( 7): at pkg.rg_YiLei.rg_f(rg_YiLei.java:2)", 7);
    d.ForceNextFlush();
    d.MapExceptionPosition();
    std::vector<CFakeOwner::Line> errors;
    for (const CFakeOwner::Line& l : owner_.lines)
        if (l.kind == 3) errors.push_back(l);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].text, u"位于 pkg.甲类.rg_f");
    EXPECT_EQ(errors[0].location, info->path);
    // a file the build did not make: the frame is skipped
    EXPECT_EQ(errors.size(), 1u);
    // StopDebug lets go of the debugger's reference to the debug information.
    d.StopDebug();
    info->Release();
    doc->Release();
}

}  // namespace
