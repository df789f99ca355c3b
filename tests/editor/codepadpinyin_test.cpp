// Completion with the pinyin plug-in's name matcher: Chinese names offered
// for the initials of their readings, and not by the host's plain matcher.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "editor/core/necompletion.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "fakehostowner.h"
#include "foundation/pathutil.h"
#include "ide/core/inputmethodcomparator.h"
#include "android/names/panames.h"
#include "ide/core/pluginhost.h"
#include "platform/wtext.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

class CodepadPinyinTest : public ::testing::Test {
protected:
    CodepadPinyinTest() {
        char pattern[] = "/tmp/tessor-codepadpinyin-XXXXXX";
        folder_ = mkdtemp(pattern);
        const std::string target = folder_ + "/spellin.qmx";
        std::ifstream in(SPELLIN_MODULE, std::ios::binary);
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(target.c_str(), 0755);
        owner_.find = [this](const char16_t* id) { return host_.FindPluginById(id); };
        host_.SetHostObjects(nullptr, &owner_, nullptr);
        host_.SetFolders(gUtf8ToUtf16(folder_).c_str(), gUtf8ToUtf16(folder_ + "/settings").c_str());
        host_.LoadAllPlugins(text_, true);

        // Class 主窗口 with a method whose body holds one statement line.
        doc_ = new CNEPrgDocData(nullptr, nullptr, 0);
        CPrgElement* cls = doc_->GetRootGroup().GetElementAt(1);
        cls->SetText(u"主窗口");
        CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        method->SetText(u"初始化");
        line_ = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        docs_.Append(doc_, 0, u"");
    }
    ~CodepadPinyinTest() override {
        docs_.ReleaseAll();
        doc_->Release();
        host_.UnloadAllPlugins();
        gDeleteDirectoryTree(gUtf8ToUtf16(folder_).c_str(), 0);
    }
    std::vector<std::u16string> Offered(CInputMethodComparator* matcher, const std::u16string& typed) {
        line_->SetText(typed.c_str());
        NE_COMPLETION_REQUEST r;
        r.element = line_;
        r.row_kind = NE_ROW_STATEMENT;
        r.cell_kind = NE_CELL_TEXT;
        r.text = typed;
        r.caret = int64_t(typed.size());
        r.comparator = matcher;
        r.documents = &docs_;
        CNECandidateList list;
        gGatherCompletion(r, list);
        std::vector<std::u16string> names;
        for (int64_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i).text);
        return names;
    }
    static bool Has(const std::vector<std::u16string>& names, const char16_t* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::string folder_;
    CFakeHostOwner owner_;
    CPluginHost host_;
    CMemBuffer text_;
    CNEPrgDocData* doc_ = nullptr;
    CPrgElement* line_ = nullptr;
    CPrgDocList docs_;
};

TEST_F(CodepadPinyinTest, InitialsOfReadingsOfferStatementsAndClasses) {
    ASSERT_EQ(host_.GetInputMethods().size(), 1u) << gUtf16ToUtf8(text_.GetText());
    CInputMethodComparator* pinyin = nullptr;
    ASSERT_TRUE(host_.GetInputMethods()[0]->CreateComparator(&pinyin));
    ASSERT_NE(pinyin, nullptr);
    EXPECT_TRUE(Has(Offered(pinyin, u"fh"), u"返回"));
    EXPECT_TRUE(Has(Offered(pinyin, u"zck"), u"主窗口"));
    pinyin->Release();

    CDefaultInputMethodComparator plain;
    EXPECT_FALSE(Has(Offered(&plain, u"fh"), u"返回"));
    EXPECT_FALSE(Has(Offered(&plain, u"zck"), u"主窗口"));
    EXPECT_TRUE(Has(Offered(&plain, u"主"), u"主窗口"));
}

// "@" and pinyin in a class's attribute-name cell: the Android plug-in's
// dotted attribute names are found by the readings of their parts, the
// dots not typed (each syllable without an initial written whole, as the
// matcher wants it: "an" for 安).
TEST_F(CodepadPinyinTest, PinyinAfterAnAtFindsTheDottedAndroidAttributes) {
    CInputMethodComparator* pinyin = nullptr;
    ASSERT_TRUE(host_.GetInputMethods()[0]->CreateComparator(&pinyin));
    CPrgElement* cls = doc_->GetRootGroup().GetElementAt(1);
    auto offered = [&](const std::u16string& typed) {
        NE_COMPLETION_REQUEST r;
        r.element = cls;
        r.row_kind = NE_ROW_CLASS;
        r.cell_kind = NE_CELL_ATTR_NAME;
        r.line = cls->GetAttributeCount();
        r.text = u"@" + typed;
        r.caret = int64_t(r.text.size());
        r.comparator = pinyin;
        r.documents = &docs_;
        r.project_attributes = gGetAndroidAttributeDescriptors();
        CNECandidateList list;
        gGatherCompletion(r, list);
        std::vector<std::u16string> names;
        for (int64_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetAt(i).text);
        return names;
    };
    struct Case {
        const char16_t* typed;
        const char16_t* name;
        bool offered;
    };
    const Case cases[] = {
        {u"scm", u"输出名", true},          {u"anz", u"安卓.窗口.布局", true},
        {u"anz", u"安卓.系统需求", true},   {u"anzxt", u"安卓.系统需求", true},
        {u"anzhuoxitong", u"安卓.系统需求", true}, {u"anzckbj", u"安卓.窗口.布局", true},
        {u"安卓", u"安卓.系统需求", true},  {u"anzxt", u"安卓.窗口.布局", false},
        {u"az", u"安卓.系统需求", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.typed));
        EXPECT_EQ(Has(offered(c.typed), c.name), c.offered);
    }
    pinyin->Release();
}

}  // namespace
