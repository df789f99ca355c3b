/*
 * Copies the built pinyin module, whose path comes from SPELLIN_MODULE, into a fresh temporary
 * folder and lets a CPluginHost load that folder. It checks that exactly one plug-in is kept,
 * under the id given, and that it is filed as the only input method. A comparator from that method
 * must match "取整" for the pattern "qz". The start-up text is read after the host is gone, so it
 * must outlive the host.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ide/core/inputmethodcomparator.h"
#include "ide/core/pluginhost.h"
#include "platform/wtext.h"

namespace {

// The IDE's plug-in host loads the built pinyin module from a private
// plug-ins folder, keeps it and files it as an input method.
TEST(SpellinModule, AcceptedByTheHostAsInputMethod) {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a string
    // literal.
    char pattern[] = "/tmp/tessor-spellin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string module = folder + "/spellin.qmx";
    {
        std::ifstream in(SPELLIN_MODULE, std::ios::binary);
        ASSERT_TRUE(in);
        std::ofstream out(module, std::ios::binary);
        out << in.rdbuf();
    }
    // Mode 0755 leaves the module writable only by its owner; the host refuses modules that others
    // can write.
    chmod(module.c_str(), 0755);

    int owner_stand_in = 0;
    CMemBuffer text;
    {
        CPluginHost host;
        host.SetHostObjects(nullptr, reinterpret_cast<IComPluginOwner*>(&owner_stand_in), nullptr);
        host.SetFolders(gUtf8ToUtf16(folder).c_str(), gUtf8ToUtf16(folder + "/settings").c_str());
        host.LoadAllPlugins(text, true);
        ASSERT_EQ(host.GetPluginCount(), 1) << gUtf16ToUtf8(text.GetText());
        EXPECT_EQ(std::u16string(host.GetPluginRecord(0)->GetLibInfo()->id), u"zerin.plugin.im.cn.pinyin.1");
        EXPECT_EQ(host.FindPluginById(u"zerin.plugin.im.cn.pinyin.1"), host.GetPlugin(0));
        ASSERT_EQ(host.GetInputMethods().size(), 1u);
        CInputMethodComparator* comparator = nullptr;
        ASSERT_TRUE(host.GetInputMethods()[0]->CreateComparator(&comparator));
        EXPECT_TRUE(comparator->SetPattern(u"qz"));
        EXPECT_TRUE(comparator->IsMatch(u"取整", false));
        // Released before UnloadAllPlugins, while the module that created the comparator is still
        // loaded.
        comparator->Release();
        host.UnloadAllPlugins();
    }
    EXPECT_NE(gUtf16ToUtf8(text.GetText()).find("首全拼输入法"), std::string::npos);
    unlink(module.c_str());
    rmdir(folder.c_str());
}

}  // namespace
