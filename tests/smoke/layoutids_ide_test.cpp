// The ids of a window's layout through F7 in the real IDE with its real
// plug-ins and Android's own tools: the root view's id is the window
// class's output name in lower case, and so is its layout file's name. A
// member of the root's id, or two window classes of one layout file, are
// refused by name before anything is packaged; otherwise every view of the
// layout has an id of its own as aapt reads the built APK.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "android/library/outlinereader.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "statementlineide.h"

namespace {

// The sample's start window with one more member, and the classes after it.
std::u16string WindowProgram(const char16_t* member, const char16_t* more_classes) {
    std::u16string outline = u"package com.example.hello\n  attr @输出名 = \"com.example.hello\"\n"
                             u"class public 启动类 : 窗口\n"
                             u"  attr @安卓.系统需求 = 19\n"
                             u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
                             u"  var 按钮 确定\n"
                             u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n";
    if (member) {
        outline += u"  var 按钮 ";
        outline += member;
        outline += u"\n    attr @安卓.窗口.布局 = ctrl_id = 3 text = 二\n";
    }
    return outline + more_classes;
}

// A start window with one more member and the classes after it; F7 must
// refuse it with `message` (one error line that holds it, no APK) or,
// without a message, build it.
struct WindowCase {
    const char* what;
    const char16_t* member;        // of the start window
    const char16_t* more_classes;  // after it
    const char16_t* message;       // the refusal, nothing when the build succeeds
};

class LayoutIdsIdeTest : public StatementLineIdeTest {
protected:
    // The case's program as the sample solution in a folder of its own,
    // opened in a new IDE and built with F7: the APK built, "" when the
    // case was refused as it must be (or failed).
    std::u16string BuildCase(const WindowCase& c, const std::string& folder) {
        CMemBuffer error;
        if (!gWriteSampleSolution(U16(folder), error)) {
            ADD_FAILURE() << c.what << ": " << U8(error.GetText());
            return u"";
        }
        std::string reason;
        CPrgDocData* program = gReadProgramOutline(WindowProgram(c.member, c.more_classes), reason);
        if (!program) {
            ADD_FAILURE() << c.what << ": " << reason;
            return u"";
        }
        program->NumberRows();
        const bool saved = gSaveObjectToFile(*program, U16(folder + U8(kSampleDocumentFile)).c_str());
        program->Release();
        if (!saved) {
            ADD_FAILURE() << c.what << ": not saved";
            return u"";
        }
        StopIde();
        OpenSolution(folder + U8(kSampleSolutionFile), folder + U8(kSampleDocumentFile));
        if (HasFatalFailure()) return u"";
        if (!c.message) {
            const std::u16string apk = gBuildWithF7(*frame_, *keyboard_);
            EXPECT_FALSE(apk.empty()) << c.what;
            return apk;
        }
        keyboard_->Key(Qt::Key_F7);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        int refusals = 0;
        for (const auto& line : lines)
            if (IsErrorLine(line) && line.find(c.message) != std::u16string::npos) ++refusals;
        EXPECT_EQ(refusals, 1) << c.what << "\n" << Joined(lines);
        EXPECT_TRUE(BuiltApk(lines).empty()) << c.what << "\n" << Joined(lines);
        return u"";
    }
};

// The android:id values of a layout in the APK as aapt dumps its tree.
std::vector<std::string> LayoutIds(const std::u16string& apk, const std::string& layout, std::string& dump) {
    std::vector<std::string> ids;
    if (RunTool({Tool("aapt"), u"dump", u"xmltree", apk, U16(layout)}, dump) != 0) return ids;
    for (size_t at = dump.find("A: android:id("); at != std::string::npos; at = dump.find("A: android:id(", at + 1)) {
        const size_t value = dump.find('@', at), end = dump.find('\n', at);
        if (value != std::string::npos && value < end) ids.push_back(dump.substr(value, end - value));
    }
    return ids;
}

TEST_F(LayoutIdsIdeTest, F7RefusesALayoutIdTakenTwiceAndAaptReadsEveryIdApart) {
    CFakeUiServices ui;
    const WindowCase cases[] = {
        {"a member of the start window's id", u"qidonglei", u"",
         u"窗口类\"启动类\"的组件成员\"qidonglei\"在布局文件中的组件标识符\"rg_qidonglei\"与该窗口类布局根组件的相同"},
        {"a member of its window's id, in upper case", nullptr,
         u"class public Login : 窗口\n"
         u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
         u"  var 按钮 LOGIN\n"
         u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 登录\n",
         u"窗口类\"Login\"的组件成员\"LOGIN\"在布局文件中的组件标识符\"rg_login\"与该窗口类布局根组件的相同"},
        {"two windows of one layout file", nullptr,
         u"class public Win : 窗口\n"
         u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
         u"class public win : 窗口\n"
         u"  attr @安卓.窗口.布局 = ctrl_id = 1\n",
         u"窗口类\"Win\"与\"win\"的布局文件名称同为\"rg_win.xml\""},
        {"ids apart", u"qidong",
         u"class public Login : 窗口\n"
         u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
         u"  var 按钮 denglu\n"
         u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 登录\n",
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string apk = BuildCase(c, root_ + "/ids" + std::to_string(n++) + "/");
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        if (c.message || apk.empty()) continue;
        for (const auto& [layout, views] : {std::pair{"res/layout/rg_qidonglei.xml", 3}, {"res/layout/rg_login.xml", 2}}) {
            std::string dump;
            const std::vector<std::string> ids = LayoutIds(apk, layout, dump);
            EXPECT_EQ(int(ids.size()), views) << c.what << " " << layout << "\n" << dump;
            EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size())
                << c.what << " " << layout << "\n" << dump;
        }
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// Output names that Java or aapt would refuse: F7 refuses each at its
// element with the pre-processor's message, before any tool runs; a
// window class whose name has Latin-1 letters gets an ASCII layout file
// that aapt packages (and ids it reads).
TEST_F(LayoutIdsIdeTest, F7RefusesOutputNamesJavaOrAaptRefuseAndBuildsLatinLetters) {
    CFakeUiServices ui;
    const WindowCase cases[] = {
        {"a member named R", u"二\n    attr @输出名 = R", u"", u"所指定的输出名称\"R\"被禁止使用"},
        {"a window class named R", nullptr,
         u"class public 次窗口 : 窗口\n  attr @输出名 = R\n  attr @安卓.窗口.布局 = ctrl_id = 1\n",
         u"所指定的输出名称\"R\"被禁止使用"},
        {"a member named as the package's first segment", u"二\n    attr @输出名 = com", u"",
         u"所指定的输出名称\"com\"被禁止使用"},
        {"a member whose id would be int", u"二\n    attr @输出名 = Int", u"", u"所指定的输出名称\"Int\"被禁止使用"},
        {"a window class of Latin-1 letters", nullptr,
         u"class public Äx : 窗口\n  attr @安卓.窗口.布局 = ctrl_id = 1\n  var 按钮 Ölknopf\n"
         u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = Ö\n",
         nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string apk = BuildCase(c, root_ + "/names" + std::to_string(n++) + "/");
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        if (c.message || apk.empty()) continue;
        std::string dump;
        const std::vector<std::string> ids = LayoutIds(apk, "res/layout/rg_ax.xml", dump);
        EXPECT_EQ(ids.size(), 2u) << c.what << "\n" << dump;
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

}  // namespace
