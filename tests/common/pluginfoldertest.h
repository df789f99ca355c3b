// A test fixture with a private plug-ins folder under /tmp, into which the
// built modules are copied and from which the IDE's host loads them. The
// folder is removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/pathutil.h"
#include "ide/core/pluginhost.h"
#include "platform/wtext.h"

class PluginFolderTest : public ::testing::Test {
protected:
    // `pattern` is a mkdtemp pattern, ending in "XXXXXX".
    explicit PluginFolderTest(std::string pattern) { folder_ = mkdtemp(pattern.data()); }
    ~PluginFolderTest() override { gDeleteDirectoryTree(gUtf8ToUtf16(folder_).c_str(), 0); }

    void Install(const char* module, const char* name) {
        std::string target = folder_ + "/" + name;
        std::ifstream in(module, std::ios::binary);
        ASSERT_TRUE(in) << module;
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(target.c_str(), 0755);
    }

    // Loads the installed modules, reporting into `text_`; settings are kept
    // in "settings" below the folder.
    void LoadFolder(CPluginHost& host, IComPluginOwner* owner, IInterfaceQuerier* querier) {
        host.SetHostObjects(querier, owner, nullptr);
        host.SetFolders(gUtf8ToUtf16(folder_).c_str(), gUtf8ToUtf16(folder_ + "/settings").c_str());
        host.LoadAllPlugins(text_, true);
    }

    std::string folder_;
    CMemBuffer text_;
};
