// The built codepad module in the IDE's plug-in host, beside the other
// plug-ins.
#include <gtest/gtest.h>

#include <string>

#include "editor/neplugin.h"
#include "fakehostowner.h"
#include "ide/core/pluginhost.h"
#include "platform/wtext.h"
#include "tests/common/pluginfoldertest.h"

namespace {

class CodepadHostTest : public PluginFolderTest {
protected:
    CodepadHostTest() : PluginFolderTest("/tmp/tessor-codepadhost-XXXXXX") {}

    void Load(CPluginHost& host) {
        owner_.find = [&host](const char16_t* id) { return host.FindPluginById(id); };
        LoadFolder(host, &owner_, nullptr);
    }

    CFakeHostOwner owner_;
};

TEST_F(CodepadHostTest, LoadedBesideTheOtherPlugins) {
    Install(CODEPAD_MODULE, "codepad.qmx");
    Install(DROIDKIT_MODULE, "droidkit.qmx");
    Install(SPELLIN_MODULE, "spellin.qmx");
    CPluginHost host;
    Load(host);
    ASSERT_EQ(host.GetPluginCount(), 3) << gUtf16ToUtf8(text_.GetText());
    CComObject* object = host.FindPluginById(u"zerin.plugin.ne.1");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(CNEComLibPlugin::ClassName()));
    auto* editor = static_cast<CNEComLibPlugin*>(object);

    // The Android plug-in's two functions follow one separator after the
    // editor's 18 items, owned by the Android plug-in's processor.
    ASSERT_EQ(editor->GetViewerCommandCount(), 22);
    const NE_VIEWER_COMMAND* menu = editor->GetViewerCommands();
    int separators = 0;
    for (int i = 0; i < 18; ++i) separators += menu[i].command == kNEViewerCommandSeparator;
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(menu[18].command, kNEViewerCommandSeparator);
    EXPECT_EQ(menu[19].command, 2);
    EXPECT_EQ(menu[20].command, 3);
    EXPECT_EQ(menu[21].command, 0);
    auto* droidkit = gQueryInterface<IComFunctionProcessor>(host.FindPluginById(u"zerin.plugin.mobile.android.1"));
    ASSERT_NE(droidkit, nullptr);
    EXPECT_EQ(menu[19].owner, droidkit);
    EXPECT_EQ(menu[20].owner, droidkit);

    // The host found the document manager; it makes program documents.
    ASSERT_EQ(host.GetDocManagers().size(), 1u);
    IComQDocManager* manager = host.GetDocManagers()[0];
    CComObject* document = nullptr;
    EXPECT_EQ(manager->CreateDocument(u"qq", &document), 1);
    EXPECT_EQ(manager->CreateDocument(u"", &document), 1);
    ASSERT_EQ(manager->CreateDocument(u"Q", &document), 0);
    ASSERT_NE(document, nullptr);
    auto* doc = static_cast<CComQDocument*>(document);
    EXPECT_NE(doc->GetDocData(u"zerin.prg_doc_data.mem.1"), nullptr);
    document->Release();

    // Unloading gives the editor its own menu back.
    host.UnloadAllPlugins();
}

}  // namespace
