// Settings the real IDE cannot write (a full disk): a plug-in's option
// changed in 工具 > 选项 and confirmed with 确定, a look chosen in 视图 >
// 界面风格, then 文件 > 退出. Each failed write is named with why, the
// old files stay as they were, and the exit still ends.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ide/core/idecommandids.h"
#include "ide/core/idesettings.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/propertygrid.h"
#include "ide/ui/qtext.h"
#include "ide/ui/settingdialog.h"
#include "platform/fakeuiservices.h"
#include "menuactions.h"
#include "sampleide.h"
#include "tests/common/modalanswer.h"
#include "tests/common/writefault.h"

namespace {

// In the options dialog: shows the page that has the property, sets it to
// true and presses 确定; false when no page has it.
bool SetOptionAndConfirm(CSettingDialog& dialog, const char16_t* property) {
    for (QTreeWidgetItemIterator it(dialog.GetTree()); *it; ++it) {
        dialog.GetTree()->setCurrentItem(*it);
        CGridProperty* found = dialog.GetGrid()->FindProperty(property);
        if (!found) continue;
        PROPERTY_VALUE v = gEmptyPropertyValue();
        v.SetBool(true);
        found->SetValue(v);
        dialog.GetGrid()->OnPropertyChanged(found);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定(&O)")) {
                button->click();
                return true;
            }
    }
    return false;
}

class SettingsWriteIdeTest : public SampleIdeTest {
protected:
    std::string SettingsFolder() const { return home_ + "/Documents/Tessor/2/简体中文/测试版/"; }
    // The settings folders' entries, sub-folders' with their folder's name.
    std::vector<std::string> SettingsEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(SettingsFolder()))
            names.push_back(entry.path().lexically_relative(SettingsFolder()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // 文件 > 退出, and the IDE's end.
    void ExitThroughTheMenu() {
        QAction* exit = MenuAction(*frame_, u"退出");
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        Settle();
        StopIde();
    }

    CFakeUiServices ui_;
};

TEST_F(SettingsWriteIdeTest, FailedWritesAtOkAndAtExitAreNamedAndTheExitEnds) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));  // a solution, for the layout's recent list
    ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    const std::string droidkit = SettingsFolder() + "Plugins/droidkit.cfg_w";
    const std::string config = SettingsFolder() + "tessor.cfg_w";
    const std::string layout = SettingsFolder() + "tessor.layout_w";
    StopIde();  // the layout as it is before the disk is full
    ASSERT_TRUE(std::filesystem::exists(layout));
    const std::string layout_bytes = FileBytes(layout);
    const std::string droidkit_bytes = FileBytes(droidkit);
    ASSERT_EQ(droidkit_bytes.find(std::string("c\0l\0i\0p\0", 8)), std::string::npos);
    const std::vector<std::string> entries = SettingsEntries();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
    ui_.boxes.clear();

    CWriteFaultGuard full_disk(AtomicWriteFault::kShortWrite);
    // 工具 > 选项, 安卓项目管理器 > 剪切预览子组件 set to 真, 确定
    bool confirmed = false;
    {
        CModalAnswer answer([&confirmed](QDialog& dialog) {
            confirmed = SetOptionAndConfirm(static_cast<CSettingDialog&>(dialog), u"clip_child_control");
            return dialog.result();
        });
        QAction* options = MenuAction(*frame_, u"选项");
        ASSERT_NE(options, nullptr);
        options->trigger();
        ASSERT_EQ(answer.runs, 1);
    }
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, u"错误: ");
    EXPECT_NE(ui_.boxes[0].text.find(u"保存设置文件\"" + U16(droidkit) + u"\"失败: "), std::u16string::npos)
        << U8(ui_.boxes[0].text);
    EXPECT_EQ(ui_.boxes[0].text.find(u"tessor.cfg_w"), std::u16string::npos) << U8(ui_.boxes[0].text);
    EXPECT_EQ(FileBytes(droidkit), droidkit_bytes);
    ui_.boxes.clear();

    // 视图 > 界面风格 > 银色, then 文件 > 退出
    QAction* silver = MenuAction(*frame_, u"银色");
    ASSERT_NE(silver, nullptr);
    silver->trigger();
    EXPECT_EQ(app_->Core().GetHistorySetting().app_look, 217);
    QAction* exit = MenuAction(*frame_, u"退出");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    Settle();
    StopIde();
    std::u16string named;
    for (const auto& box : ui_.boxes)
        if (box.text.find(u"保存设置文件") != std::u16string::npos) named += box.text;
    for (const std::string& file : {config, layout, droidkit})
        EXPECT_NE(named.find(u"保存设置文件\"" + U16(file) + u"\"失败: "), std::u16string::npos) << U8(named);
    EXPECT_FALSE(std::filesystem::exists(config));
    EXPECT_EQ(FileBytes(droidkit), droidkit_bytes);
    EXPECT_EQ(FileBytes(layout), layout_bytes);
    EXPECT_EQ(SettingsEntries(), entries);  // and no temporary file is left
}

// The settings folder on a read-only file system (a bind mount of it made
// read-only), then 视图 > 界面风格 > 银色 and 文件 > 退出: the box names
// the files the IDE had to write, never the settings files of plug-ins
// that had nothing to write (whose files a start on a writable folder
// leaves away: removing a file that is not there is no failed write).
TEST_F(SettingsWriteIdeTest, AReadOnlySettingsFolderNamesOnlyTheWritesThatFailed) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    ASSERT_NO_FATAL_FAILURE(ExitThroughTheMenu());
    const std::string folder = SettingsFolder();
    // the plug-ins' files that an exit on a writable folder leaves away
    std::vector<std::string> left_away;
    for (const char* name : {"Plugins/codepad.cfg_w", "Plugins/droidkit.cfg_w", "Plugins/spellin.cfg_w"})
        if (!std::filesystem::exists(folder + name)) left_away.push_back(folder + name);
    ASSERT_FALSE(left_away.empty()) << "every plug-in had settings to write";
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
    ui_.boxes.clear();

    const std::string mount_point = folder.substr(0, folder.size() - 1);
    if (mount(mount_point.c_str(), mount_point.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here (needs the right to mount)";
    if (mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        umount2(mount_point.c_str(), MNT_DETACH);
        GTEST_SKIP() << "no read-only remount here";
    }
    struct Unmount {
        std::string point;
        ~Unmount() { umount2(point.c_str(), MNT_DETACH); }
    } unmount{mount_point};

    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
    ui_.boxes.clear();
    QAction* silver = MenuAction(*frame_, u"银色");
    ASSERT_NE(silver, nullptr);
    silver->trigger();
    ASSERT_NO_FATAL_FAILURE(ExitThroughTheMenu());
    std::u16string named;
    for (const auto& box : ui_.boxes)
        if (box.text.find(u"保存设置文件") != std::u16string::npos) named += box.text;
    EXPECT_NE(named.find(u"保存设置文件\"" + U16(folder) + u"tessor.cfg_w\"失败: 文件系统为只读"), std::u16string::npos)
        << U8(named);
    for (const std::string& file : left_away)
        EXPECT_EQ(named.find(U16(file)), std::u16string::npos) << file << " was never to be written:\n" << U8(named);
}

}  // namespace
