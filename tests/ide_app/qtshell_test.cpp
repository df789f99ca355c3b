#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/textproptable.h"
#include "ide/ui/tessorqtapp.h"
#include "outputsink_recorder.h"
#include "testhome.h"

namespace {

std::u16string U16(const std::string& s) { return gUtf8ToUtf16(s); }

// The Qt application, started and ended headless with a temporary HOME. Its
// program folder is this test's folder, whose plugins/ holds the two test
// plug-ins.
TEST(QtShell, StartsHeadlessAndLeavesWithOnlyChangedSettings) {
    CTestHome home;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(home.UserData());
    {
        CUniqueTextPropertyTable table;
        table.Add(u"history.setting_window.width", u"0");
        table.Add(u"global.compile.name_confuse", u"false");  // the default: not written back
        ASSERT_TRUE(table.SaveToFile(U16(home.ConfigPath()).c_str()));
    }

    char arg0[] = "tessor";
    char arg1[] = "--exit-after-start";
    char arg2[] = "-x";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    int argc = 3;
    COutputRecorder sink;
    {
        CTessorQtApp app(argc, argv);
        app.Core().GetOutput().SetSink(&sink);
        EXPECT_EQ(app.GetArguments(), std::vector<std::u16string>{u"-x"});
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.Core().GetUserDataFolder(), U16(home.UserData()));
        EXPECT_EQ(app.Core().GetHistorySetting().setting_window_width, 0);
        EXPECT_EQ(app.Core().GetPluginCount(), 0);  // unloaded at exit
    }
    EXPECT_TRUE(std::filesystem::is_directory(home.UserData() + "Plugins"));

    std::vector<std::u16string> lines = sink.Texts(OUTPUT_PAGE_GENERAL);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], u"载入插件成功:");
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"        名称及版本: SecondTool 1.0"), lines.end());

    CUniqueTextPropertyTable written;
    ASSERT_TRUE(written.LoadFromFile(U16(home.ConfigPath()).c_str()));
    EXPECT_STREQ(reinterpret_cast<const char*>(written.GetText(u"history.setting_window.width", u"?")),
                 reinterpret_cast<const char*>(u"0"));
    EXPECT_LT(written.FindKey(u"global.compile.name_confuse"), 0);
}

}  // namespace
