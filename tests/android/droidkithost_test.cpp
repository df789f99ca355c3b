/*
 * Loads the built Android module and the pinyin module from a private plug-ins folder through the
 * IDE's plug-in host. It checks what the Android plug-in registers, its binding to the pinyin
 * helper, message boxes sent to the host's user-interface services, and refusal when the pinyin
 * plug-in is missing. Each test installs modules, loads the folder through the shared owner,
 * checks the result and unloads all plug-ins before the host goes away.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "android/plugin/paplugin.h"
#include "fakeowner.h"
#include "foundation/hostuiservices.h"
#include "foundation/pathutil.h"
#include "ide/core/pluginhost.h"
#include "platform/fakeuiservices.h"
#include "platform/wtext.h"
#include "pinyin/pyhelper.h"
#include "tests/common/pluginfoldertest.h"

namespace {

// The built modules in a private plug-ins folder, loaded by the IDE's host.
class DroidkitHostTest : public PluginFolderTest {
protected:
    DroidkitHostTest() : PluginFolderTest("/tmp/tessor-droidkit-XXXXXX") {}

    void Load(CPluginHost& host, IInterfaceQuerier* querier = nullptr) {
        // Lookups by id go to the host rather than the owner's own list, so modules find each
        // other among those the host loaded. The lambda holds the host by reference, so the host
        // must outlive the load.
        owner_.find = [&host](const char16_t* id) { return host.FindPluginById(id); };
        LoadFolder(host, &owner_, querier);
    }

    CFakeOwner owner_;
};

TEST_F(DroidkitHostTest, AcceptedAndBoundToThePinyinPlugin) {
    Install(DROIDKIT_MODULE, "droidkit.qmx");
    Install(SPELLIN_MODULE, "spellin.qmx");
    CPluginHost host;
    Load(host);
    ASSERT_EQ(host.GetPluginCount(), 2) << gUtf16ToUtf8(text_.GetText());
    CComObject* droidkit = host.FindPluginById(u"zerin.plugin.mobile.android.1");
    ASSERT_NE(droidkit, nullptr);
    // Exactly one project type, carrying both a compiler and a debugger.
    ASSERT_EQ(host.GetProjectTypes().size(), 1u);
    EXPECT_EQ(std::u16string(host.GetProjectTypes()[0].type->id), u"zerin.qproject.mobile.android.1");
    EXPECT_NE(host.GetProjectTypes()[0].compiler, nullptr);
    EXPECT_NE(host.GetProjectTypes()[0].debugger, nullptr);
    EXPECT_EQ(host.GetFunctionProcessors().size(), 1u);

    // The module's main object is the Android plug-in object (same class,
    // same build), bound to the pinyin module's helper.
    ASSERT_TRUE(droidkit->IsKindOf(CPAComLibPlugin::ClassName()));
    // The static cast relies on the IsKindOf assertion just above.
    auto* plugin = static_cast<CPAComLibPlugin*>(droidkit);
    auto* pinyin = gQueryInterface<IComPYHelper>(host.FindPluginById(u"zerin.plugin.im.cn.pinyin.1"));
    ASSERT_NE(pinyin, nullptr);
    EXPECT_EQ(plugin->GetPinyinHelper(), pinyin);
    CMemBuffer name;
    // The name is written into the buffer and its text returned. Chinese characters become
    // capitalised pinyin syllables, and other characters such as "_2" are kept.
    EXPECT_EQ(std::u16string(plugin->MakeAsciiName(u"中文", name)), u"ZhongWen");
    EXPECT_EQ(std::u16string(plugin->MakeAsciiName(u"窗口_2", name)), u"ChuangKou_2");
    host.UnloadAllPlugins();
}

// The host's querier as the IDE's answers the user-interface services.
class CUiServicesQuerier : public IInterfaceQuerier {
public:
    // Answers only the UI-services interface, with the services the host hands to plug-ins.
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComUIServices>(gGetUiServicesForPlugins(), name);
    }
};

// A message box raised inside the module reaches the host's services: the
// device monitor beside the plug-in cannot be started (not executable).
TEST_F(DroidkitHostTest, MessageBoxesReachTheHostsServices) {
    Install(DROIDKIT_MODULE, "droidkit.qmx");
    Install(SPELLIN_MODULE, "spellin.qmx");
    // A fake SDK in the plug-ins folder: an empty adb, and a monitor that holds plain text with
    // mode 0644, with no execute bits, so starting it fails.
    std::string sdk = folder_ + "/sdk/android/";
    std::filesystem::create_directories(sdk + "platform-tools");
    std::filesystem::create_directories(sdk + "tools");
    std::ofstream(sdk + "platform-tools/adb") << "";
    std::ofstream(sdk + "tools/monitor") << "not a program";
    chmod((sdk + "tools/monitor").c_str(), 0644);

    CFakeUiServices ui;
    CUiServicesQuerier querier;
    CPluginHost host;
    Load(host, &querier);
    ASSERT_EQ(host.GetPluginCount(), 2) << gUtf16ToUtf8(text_.GetText());
    IComFunctionProcessor* processor = host.GetFunctionProcessors()[0];
    // The call reports the function as handled even though the tool cannot start; the failure
    // arrives as one error box instead.
    EXPECT_TRUE(processor->ProcessFunction(PA_FUNCTION_DEVICE_MONITOR, nullptr));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(gUtf16ToUtf8(ui.boxes[0].text), "执行工具软件\"" + sdk + "tools/monitor\"失败");
    host.UnloadAllPlugins();
}

TEST_F(DroidkitHostTest, RefusedWithoutThePinyinPlugin) {
    Install(DROIDKIT_MODULE, "droidkit.qmx");
    CPluginHost host;
    Load(host);
    // Without the pinyin plug-in nothing loads, and the collected output names the missing id.
    EXPECT_EQ(host.GetPluginCount(), 0);
    EXPECT_NE(gUtf16ToUtf8(text_.GetText()).find("zerin.plugin.im.cn.pinyin.1"), std::string::npos);
    host.UnloadAllPlugins();
}

}  // namespace
