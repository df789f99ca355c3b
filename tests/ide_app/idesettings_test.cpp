#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/textproptable.h"
#include "ide/core/idesettings.h"
#include "ide/core/settingsfile.h"
#include "ide/core/workspacestate.h"
#include "testhome.h"
#include "tests/common/writefault.h"

namespace {

std::u16string Text(const char16_t* t) { return t ? t : u""; }

// An input-method plug-in as the global group sees it: the plug-in object
// answers its library record.
class CFakeInputMethodPlugin : public CComObject, public IComLibInfo, public IComInputMethod {
public:
    CFakeInputMethodPlugin(const char16_t* name, const char16_t* version) {
        info_ = LIB_INFO{u"test.im.1", version, 0, 0x804, 1, name, u"", u"", 0, 0};
    }
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IComLibInfo>(this, name); }
    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return nullptr; }
    void OnBeforeSaveSettings() override {}
    bool Initialize(const char16_t*, IComPluginOwner*) override { return true; }
    void OnAllPluginsLoaded() override {}
    int32_t CreatePluginPanes(void*, PLUGIN_PANE_ENTRY*) override { return 0; }
    void OnIdle() override {}
    const LIB_INFO* GetLibInfo() override { return &info_; }
    void Reserved() override {}
    CComObject* GetPluginObject() override { return this; }
    bool CreateComparator(CInputMethodComparator** comparator) override {
        *comparator = nullptr;
        return false;
    }

private:
    LIB_INFO info_;
};

TEST(IdeSettings, GroupsIdentityAndDefaults) {
    CQDGlobalSetting global;
    CQDHistorySetting history;
    EXPECT_EQ(Text(global.GetGroupId()), u"global");
    EXPECT_EQ(Text(global.GetDisplayName()), u"全局");
    EXPECT_EQ(Text(history.GetGroupId()), u"history");
    EXPECT_EQ(Text(history.GetDisplayName()), u"历史");
    EXPECT_TRUE(global.IsKindOf(CQDGlobalSetting::ClassName()));
    EXPECT_TRUE(global.IsKindOf(CEditingPropTable::ClassName()));
    EXPECT_FALSE(global.IsKindOf(CQDHistorySetting::ClassName()));
    EXPECT_TRUE(gIsSameName(history.GetClassInfo(), gMakeHashedName("CQDHistorySetting")));

    // With only_changed, defaults write nothing; without it, every item.
    CUniqueTextPropertyTable all;
    global.SaveToTable(u"", all, false);
    history.SaveToTable(u"", all, false);
    EXPECT_EQ(all.GetCount(), 9 + 15);
    struct Row {
        const char16_t* key;
        const char16_t* value;
    };
    const Row rows[] = {
        {u"global.color.text", u"#000000"},      {u"global.color.back", u"#FFFFFF"},
        {u"global.color.tip_back", u"#E1FFFF"},  {u"global.color.tip_border", u"#B4B4B4"},
        {u"global.color.tip_high_light", u"#008000"}, {u"global.color.tip_low_light", u"#606060"},
        {u"global.normal.input_method", u""},    {u"global.compile.name_confuse", u"false"},
        {u"history.app_look", u"215"},           {u"history.find.case_match", u"true"},
        {u"history.find.word_match", u"true"},   {u"history.find.output_result_wnd2", u"false"},
        {u"history.setting_window.width", u"900"}, {u"history.setting_window.height", u"640"},
        {u"history.setting_window.prop_grid_left_col_width", u"40"}, {u"history.last_new_project_dir", u""},
    };
    for (const Row& r : rows) EXPECT_EQ(Text(all.GetText(r.key, u"?")), r.value) << (const char*)r.key;

    CUniqueTextPropertyTable changed;
    global.SaveToTable(u"", changed, true);
    history.SaveToTable(u"", changed, true);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(IdeSettings, ColourChangesRefreshOnlyWhenTheValueChanges) {
    CQDGlobalSetting global;
    std::vector<bool> refreshes;
    global.SetColorsChangedHandler([&](bool background) { refreshes.push_back(background); });
    CUniqueTextPropertyTable table;
    table.Add(u"global.color.text", u"#000000");  // the current value
    table.Add(u"global.color.tip_back", u"#123456");
    global.LoadFromTable(u"", table);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(global.GetTipBackColor(), 0x123456u);

    table.SetValue(u"global.color.text", u"#102030");
    table.Add(u"global.color.back", u"eeeeee");
    global.LoadFromTable(u"", table);
    EXPECT_EQ(refreshes, (std::vector<bool>{false, true}));
    EXPECT_EQ(global.GetTextColor(), 0x102030u);
    EXPECT_EQ(global.GetBackColor(), 0xEEEEEEu);

    // A clone holds the defaults and tells no one about its changes.
    CEditingPropTable* clone = global.Clone();
    EXPECT_EQ(static_cast<CQDGlobalSetting*>(clone)->GetTextColor(), 0u);
    static_cast<CQDGlobalSetting*>(clone)->SetColor(1, 0x10);
    EXPECT_EQ(refreshes.size(), 2u);
    clone->Destroy();
}

TEST(IdeSettings, InputMethodChoicesAndResolution) {
    CFakeInputMethodPlugin pinyin(u"首全拼输入法", u"1.0");
    CFakeInputMethodPlugin other(u"Other", u"2.1");
    std::vector<IComInputMethod*> loaded = {&pinyin, &other};
    CQDGlobalSetting global;
    global.SetInputMethods(&loaded);

    CMemBlockArray choices;
    EXPECT_EQ(global.FillInputMethodChoices(choices), 2);
    EXPECT_EQ(Text(choices.GetTextAt(0)), u"首全拼输入法 1.0");
    EXPECT_EQ(Text(choices.GetTextAt(1)), u"Other 2.1");

    struct Case {
        const char16_t* name;
        IComInputMethod* resolved;
    };
    const Case cases[] = {
        {u"Other 2.1", &other},
        {u"首全拼输入法 1.0", &pinyin},
        {u"Other 2.2", nullptr},  // no such plug-in: the first one will be used
        {u"O", nullptr},          // shorter than two characters
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        global.SetInputMethodName(c.name);
        EXPECT_EQ(global.GetResolvedInputMethod(), c.resolved) << (const char*)c.name;
    }

    // Through a settings row as well.
    CUniqueTextPropertyTable table;
    table.Add(u"global.normal.input_method", u"Other 2.1");
    global.LoadFromTable(u"", table);
    EXPECT_EQ(global.GetResolvedInputMethod(), &other);
    // A clone offers the same choices but starts unresolved.
    CEditingPropTable* clone = global.Clone();
    EXPECT_EQ(static_cast<CQDGlobalSetting*>(clone)->FillInputMethodChoices(choices), 2);
    EXPECT_EQ(static_cast<CQDGlobalSetting*>(clone)->GetResolvedInputMethod(), nullptr);
    clone->Destroy();
}

TEST(SettingsFile, WritesChangedValuesAtomicallyAndRemovesAnEmptyFile) {
    CTestHome home;
    std::u16string path = gUtf8ToUtf16(home.Home() + "/x.cfg_w");
    CQDGlobalSetting global;
    CQDHistorySetting history;
    SETTING_GROUP_ENTRY groups[] = {{0, &global}, {1, &history}, {0, nullptr}};

    EXPECT_FALSE(gLoadSettingsFile(path.c_str(), groups));  // missing: defaults stay
    history.find_history_dirs.SetText(u"/a;\"/b\"");
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), groups));

    CQDHistorySetting read_back;
    SETTING_GROUP_ENTRY read_groups[] = {{1, &read_back}, {0, nullptr}};
    ASSERT_TRUE(gLoadSettingsFile(path.c_str(), read_groups));
    EXPECT_EQ(Text(read_back.find_history_dirs.GetText()), u"/a;\"/b\"");
    // No temporary file is left beside it.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.Home())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    history.find_history_dirs.Free();
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), groups));
    EXPECT_FALSE(std::filesystem::exists(gUtf16ToUtf8(path)));
    EXPECT_TRUE(gSaveSettingsFile(path.c_str(), groups));  // nothing to remove is fine
}

// A settings file with damaged rows (a reference to nothing in the middle,
// a last row without its closing quote): every other row is read, the
// first damaged line is named once with the file, and the save that
// follows keeps the damaged file's bytes beside it before it writes; a file
// read whole is never copied.
TEST(SettingsFile, ADamagedRowLosesOnlyItselfAndTheFileIsKept) {
    CTestHome home;
    const std::string native = home.Home() + "/bad.cfg_w";
    const std::u16string path = gUtf8ToUtf16(native);
    // history.app_look = 207, a damaged row, the case setting, then an
    // unterminated quote
    const std::u16string text = u"\uFEFFhistory.app_look = 207\r\nhistory.find.history.dirs = #nothing.here\r\n"
                                u"history.find.case_match = false\r\nhistory.last_doc_file_open_dir = \"/open";
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    {
        FILE* f = std::fopen(native.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const auto read_file = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    CQDHistorySetting history;
    history.find_case_match = true;
    SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
    std::u16string damage;
    EXPECT_TRUE(gLoadSettingsFile(path.c_str(), groups, &damage));
    EXPECT_EQ(history.app_look, 207);
    EXPECT_FALSE(history.find_case_match);  // the row after the damaged one
    EXPECT_EQ(Text(history.find_history_dirs.GetText()), u"");
    EXPECT_EQ(damage, u"文件\"" + path + u"\"第2行格式错误,文件可能已损坏. 能读出的设置已经读入; 保存设置之前原文件将另存为\"" +
                          path + u".damaged\".");

    // Saved: the rows read are written, the damaged file stays beside it.
    history.app_look = 210;
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), groups));
    EXPECT_EQ(read_file(native + ".damaged"), bytes);
    CQDHistorySetting again;
    SETTING_GROUP_ENTRY again_groups[] = {{1, &again}, {0, nullptr}};
    EXPECT_TRUE(gLoadSettingsFile(path.c_str(), again_groups, &damage));
    EXPECT_TRUE(damage.empty());
    EXPECT_EQ(again.app_look, 210);
    EXPECT_FALSE(again.find_case_match);
    // read whole: saved without a copy, and so is a save with nothing to write
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), again_groups));
    EXPECT_FALSE(std::filesystem::exists(native + ".damaged2"));

    // A second damaged file (a copy named so already) is kept under the next
    // name, also when the save only removes the file.
    {
        FILE* f = std::fopen(native.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    CQDHistorySetting defaults;
    SETTING_GROUP_ENTRY default_groups[] = {{1, &defaults}, {0, nullptr}};
    EXPECT_TRUE(gLoadSettingsFile(path.c_str(), default_groups, &damage));
    EXPECT_NE(damage.find(path + u".damaged2"), std::u16string::npos);
    CQDHistorySetting nothing_changed;
    SETTING_GROUP_ENTRY nothing_groups[] = {{1, &nothing_changed}, {0, nullptr}};
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), nothing_groups));
    EXPECT_FALSE(std::filesystem::exists(native));
    EXPECT_EQ(read_file(native + ".damaged2"), bytes);
    EXPECT_EQ(read_file(native + ".damaged"), bytes);
}

// A file of damaged lines only is read in bounded time: its first line is
// named, and no setting changes.
TEST(SettingsFile, AFileOfDamagedLinesIsReadInBoundedTime) {
    CTestHome home;
    const std::string native = home.Home() + "/bad.cfg_w";
    std::u16string text = u"\uFEFF";
    for (int i = 0; i < 5000; ++i) text += u"history.app_look = #nothing\r\n";
    {
        FILE* f = std::fopen(native.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 2, text.size(), f);
        std::fclose(f);
    }
    CQDHistorySetting history;
    SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
    std::u16string damage;
    EXPECT_TRUE(gLoadSettingsFile(gUtf8ToUtf16(native).c_str(), groups, &damage));
    EXPECT_NE(damage.find(u"第1行格式错误"), std::u16string::npos) << gUtf16ToUtf8(damage);
    EXPECT_EQ(history.app_look, 215);
}

// Read row by row, a damaged row ends at its line's end: a value written
// over several lines (a text with line breaks) still reads as its row, the
// rows of a block after a damaged one are read in their block, and rows of
// a block whose own row is damaged are left out.
TEST(SettingsFile, ARowByRowReadingKeepsValuesOverSeveralLines) {
    CTestHome home;
    const std::string native = home.Home() + "/rows.cfg_w";
    const std::u16string text = u"\uFEFFhistory\r\n{\r\n    last_new_doc_file_dir = \"/some/folder\r\n"
                                u"    find.history.finding = \"一\r\n二\"\r\n    app_look = 207\r\n}\r\n"
                                u"= {\r\n{\r\n    history.find.case_match = false\r\n}\r\n";
    {
        FILE* f = std::fopen(native.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 2, text.size(), f);
        std::fclose(f);
    }
    CQDHistorySetting history;
    history.find_case_match = true;
    SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
    std::u16string damage;
    EXPECT_TRUE(gLoadSettingsFile(gUtf8ToUtf16(native).c_str(), groups, &damage));
    EXPECT_NE(damage.find(u"第3行格式错误"), std::u16string::npos) << gUtf16ToUtf8(damage);
    EXPECT_EQ(history.app_look, 207);
    EXPECT_EQ(Text(history.find_history_finding.GetText()), u"一\r\n二");
    EXPECT_EQ(Text(history.last_new_doc_file_dir.GetText()), u"");
    EXPECT_TRUE(history.find_case_match);  // in a block whose row is damaged
}

namespace {

std::string Utf16Bytes(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::string BigEndianBytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) bytes += {char(c >> 8), char(c & 0xFF)};
    return bytes;
}

std::string FileBytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytesTo(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

// Damaged forms a settings file meets: cut to an odd length (with and
// without its byte-order mark), rows that end with CR alone (as an old
// editor saves them), a block whose row has a comment behind it, and
// nothing readable at all; another editor's forms: GBK with a row of
// Chinese text, UTF-8 with a Latin-1 byte in its last row, UTF-16 with
// its bytes the other way round (FE FF first); a 0 unit inside a row
// (which would otherwise read as another row); forms that change inside
// the file (rows another editor added in its own form: UTF-8 before or
// after UTF-16 rows, with and without a byte-order mark, of odd length,
// with a damaged row among them; UTF-16 with its bytes the other way round
// and no FE FF). Every row that reads whole is read, the line says what is
// wrong, at which line where a row is damaged (and names no line where
// none is), and whether anything was read, and the save that follows
// keeps the bytes beside the file and writes what was read.
TEST(SettingsFile, DamagedFormsKeepEveryRowThatReadsWhole) {
    using namespace std::string_literals;
    const std::u16string blocks = u"history\r\n{\r\n    app_look = 207\r\n    find.case_match = false\r\n}\r\n";
    const std::u16string rows = u"history.app_look = 207\r\nhistory.x = #nothing\r\nhistory.find.case_match = false\r\n";
    const std::string marked = Utf16Bytes(u"\uFEFF" + blocks);
    const std::u16string mixed = u"中各行的编码格式不一致(混有UTF-8与UTF-16的行),不是设置文件的格式.";
    struct Case {
        const char* name;
        std::string bytes;
        bool rows_read;  // app_look 207 and find.case_match false
        std::vector<std::u16string> named;  // what the line says after the file's name
    };
    const Case cases[] = {
        {"LastByteCutOff", marked.substr(0, marked.size() - 1), true, {u"的长度不是偶数(末尾多出一个字节)"}},
        {"OddWithADamagedRow", Utf16Bytes(u"\uFEFF" + rows) + "\x01", true,
         {u"的长度不是偶数(末尾多出一个字节)", u"第2行格式错误"}},
        {"OddWithoutItsMark", Utf16Bytes(rows) + "\x01", true, {u"不是UTF-16格式的设置文件", u"第2行格式错误"}},
        {"RowsEndingWithCR", Utf16Bytes(u"\uFEFFhistory.app_look = 207\rhistory.x = #nothing\r"
                                        u"history.find.case_match = false\r"),
         true, {u"第2行格式错误"}},
        {"BlockWithCR", Utf16Bytes(u"\uFEFFhistory\r{\r    app_look = 207\r    x = \"cut\r"
                                   u"    find.case_match = false\r}\r"),
         true, {u"第4行格式错误"}},
        {"CommentAfterABlocksRow", Utf16Bytes(u"\uFEFFhistory;历史\r\n{\r\n    app_look = 207\r\n    x = \"cut\r\n"
                                              u"    find.case_match = false\r\n}\r\n"),
         true, {u"第4行格式错误"}},
        {"NothingReadable", Utf16Bytes(u"\uFEFF= = =\r\n"), false, {u"第1行格式错误"}},
        {"Gbk",
         "history.app_look = 207\r\nhistory.last_new_project_dir = \"/home/\xD3\xC3\xBB\xA7/\xCF\xEE\xC4\xBF\"\r\n"
         "history.find.case_match = false\r\n",
         true, {u"不是UTF-16格式的设置文件", u"第2行格式错误"}},
        {"Utf8WithALatin1Byte",
         "\xEF\xBB\xBFhistory.app_look = 207\nhistory.find.case_match = false\n"
         "history.last_new_doc_file_dir = \"/home/caf\xE9\"",
         true, {u"不是UTF-16格式的设置文件", u"第3行格式错误"}},
        {"Utf16BigEndian", BigEndianBytes(u"\uFEFF" + blocks), true,
         {u"是高位字节在前的UTF-16文本,不是设置文件的格式(低位字节在前)."}},
        {"ZeroUnitInARow", Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\nhistory.app"s + u'\0' +
                                      u"_look = 209\r\nhistory.find.case_match = false\r\n"),
         true, {u"第2行格式错误"}},
        {"Utf8RowBeforeUtf16Rows",
         "history.app_look = 207\r\n" + Utf16Bytes(u"history.find.case_match = false\r\nhistory.lines = 3\r\n"),
         true, {mixed}},
        {"Utf8RowBeforeMarkedUtf16Rows",
         "history.app_look = 207\r\n" + Utf16Bytes(u"\uFEFFhistory.find.case_match = false\r\n"), true, {mixed}},
        {"Utf8RowOfOddLengthBeforeUtf16Rows",
         "history.app_look = 207\n" + Utf16Bytes(u"history.find.case_match = false\r\nhistory.lines = 3\r\n"), true,
         {mixed}},
        {"Utf16RowsBeforeUtf8Rows",
         Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\nhistory.lines = 3\r\n") + "history.find.case_match = false\r\n",
         true, {mixed}},
        {"Utf16RowsBeforeAUtf8CommentAndRows",
         Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\n") + "; added\r\n\r\nhistory.find.case_match = false\r\n", true,
         {mixed}},
        {"Utf16RowsBeforeAnOddUtf8Row",
         Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\n") + "history.find.case_match = false\n", true, {mixed}},
        {"BigEndianRowsBeforeUtf8Rows",
         BigEndianBytes(u"history.app_look = 207\r\n") + "history.find.case_match = false\r\n", true, {mixed}},
        {"MixedWithADamagedRow",
         "history.app_look = 207\r\n" + Utf16Bytes(u"history.x = #nothing\r\nhistory.find.case_match = false\r\n"),
         true, {mixed, u"第2行格式错误"}},
        {"MixedWithADamagedUtf8Row",
         Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\n") + "history.x = \"caf\xE9\"\r\nhistory.find.case_match = false\r\n",
         true, {mixed, u"第2行格式错误"}},
        {"Utf16BigEndianWithoutItsMark", BigEndianBytes(blocks), true,
         {u"是高位字节在前的UTF-16文本,不是设置文件的格式(低位字节在前)."}},
        {"Utf16BigEndianRowsWithoutItsMark", BigEndianBytes(rows), true,
         {u"是高位字节在前的UTF-16文本", u"第2行格式错误"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestHome home;
        const std::string native = home.Home() + "/tessor.cfg_w";
        const std::u16string path = gUtf8ToUtf16(native);
        WriteBytesTo(native, c.bytes);
        CQDHistorySetting history;
        SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
        std::u16string damage;
        ASSERT_TRUE(gLoadSettingsFile(path.c_str(), groups, &damage));
        EXPECT_EQ(history.app_look, c.rows_read ? 207 : 215);
        EXPECT_EQ(history.find_case_match, !c.rows_read);
        bool line_named = false;
        for (const std::u16string& named : c.named) {
            EXPECT_NE(damage.find(u"文件\"" + path + u"\"" + named), std::u16string::npos) << gUtf16ToUtf8(damage);
            line_named = line_named || named.ends_with(u"行格式错误");
        }
        if (!line_named) {
            EXPECT_EQ(damage.find(u"行格式错误"), std::u16string::npos) << gUtf16ToUtf8(damage);
        }
        const std::u16string kept = u"; 保存设置之前原文件将另存为\"" + path + u".damaged\".";
        EXPECT_TRUE(damage.ends_with((c.rows_read ? u" 能读出的设置已经读入" : u" 文件中没有能读出的设置") + kept))
            << gUtf16ToUtf8(damage);

        ASSERT_TRUE(gSaveSettingsFile(path.c_str(), groups));
        EXPECT_EQ(FileBytesOf(native + ".damaged"), c.bytes);
        if (!c.rows_read) {
            EXPECT_FALSE(std::filesystem::exists(native));  // nothing to write
            continue;
        }
        CQDHistorySetting again;
        SETTING_GROUP_ENTRY again_groups[] = {{1, &again}, {0, nullptr}};
        ASSERT_TRUE(gLoadSettingsFile(path.c_str(), again_groups, &damage));
        EXPECT_TRUE(damage.empty()) << gUtf16ToUtf8(damage);
        EXPECT_EQ(again.app_look, 207);
        EXPECT_FALSE(again.find_case_match);
    }
}

// A write that fails (a full disk; a damaged file whose bytes cannot be
// kept beside it) answers false with a line that names the file and says
// why, and the old file stays whole.
TEST(SettingsFile, AFailedWriteNamesTheFileAndLeavesItWhole) {
    CTestHome home;
    const std::string native = home.Home() + "/tessor.cfg_w";
    const std::u16string path = gUtf8ToUtf16(native);
    CQDHistorySetting history;
    SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
    history.app_look = 207;
    ASSERT_TRUE(gSaveSettingsFile(path.c_str(), groups));
    const std::string old_bytes = FileBytesOf(native);

    history.app_look = 217;
    std::u16string failure = u"stale";
    {
        CWriteFaultGuard full_disk(AtomicWriteFault::kShortWrite);
        EXPECT_FALSE(gSaveSettingsFile(path.c_str(), groups, &failure));
    }
    EXPECT_TRUE(failure.starts_with(u"保存设置文件\"" + path + u"\"失败: ")) << gUtf16ToUtf8(failure);
    EXPECT_GT(failure.size(), (u"保存设置文件\"" + path + u"\"失败: ").size());  // and why
    EXPECT_EQ(FileBytesOf(native), old_bytes);

    // every name its copy could take is taken
    const std::string damaged = Utf16Bytes(u"\uFEFFhistory.app_look = 207\r\nhistory.x = \"cut");
    WriteBytesTo(native, damaged);
    WriteBytesTo(native + ".damaged", "kept before");
    for (int n = 2; n <= 100; ++n) WriteBytesTo(native + ".damaged" + std::to_string(n), "kept before");
    EXPECT_FALSE(gSaveSettingsFile(path.c_str(), groups, &failure));
    EXPECT_TRUE(failure.starts_with(u"保存设置文件\"" + path + u"\"失败(无法将原文件另存为\"" + path + u".damaged\""))
        << gUtf16ToUtf8(failure);
    EXPECT_EQ(FileBytesOf(native), damaged);

    std::filesystem::remove(native + ".damaged");
    EXPECT_TRUE(gSaveSettingsFile(path.c_str(), groups, &failure));
    EXPECT_TRUE(failure.empty());
    EXPECT_EQ(FileBytesOf(native + ".damaged"), damaged);
}

// A file that cannot be read at all changes nothing and names nothing.
TEST(SettingsFile, AMissingFileChangesNothing) {
    CTestHome home;
    CQDHistorySetting history;
    SETTING_GROUP_ENTRY groups[] = {{1, &history}, {0, nullptr}};
    std::u16string damage = u"stale";
    EXPECT_FALSE(gLoadSettingsFile(gUtf8ToUtf16(home.Home() + "/none.cfg_w").c_str(), groups, &damage));
    EXPECT_TRUE(damage.empty());
    EXPECT_EQ(history.app_look, 215);
}

// --- workspace state ---

class CRecordingOpener : public IWorkspaceOpener {
public:
    void* OpenWorkspaceDocument(const char16_t* path, const char16_t* project) override {
        std::u16string p = path;
        opened.push_back(p + u"|" + (project ? project : u"-"));
        if (p.find(u"missing") != p.npos) return nullptr;
        handles.push_back(p);
        return &handles.back();
    }
    void MoveWorkspaceDocument(void* document, int64_t position) override {
        moves.push_back(*static_cast<std::u16string*>(document) + u"@" + gUtf8ToUtf16(std::to_string(position)));
    }
    void ActivateWorkspaceDocument(void* document) override { active = *static_cast<std::u16string*>(document); }
    bool GetProjectDocumentPaths(const char16_t* project, std::vector<std::u16string>& paths) override {
        if (!project || project_name != project) return false;
        paths = project_documents;
        return true;
    }
    void ReportWorkspaceDocumentLeftOut(const char16_t* path, const char16_t* project) override {
        left_out.push_back(std::u16string(path) + u"|" + (project ? project : u"-"));
    }

    std::u16string project_name;  // the solution's one project
    std::vector<std::u16string> project_documents;
    std::vector<std::u16string> left_out;
    std::vector<std::u16string> opened;
    std::vector<std::u16string> moves;
    std::deque<std::u16string> handles;
    std::u16string active;
};

TEST(WorkspaceState, WrittenRowsAndRestore) {
    CUniqueTextPropertyTable table;
    gWriteWorkspaceState(table, {{u"/p/a.q", 12, false, u"项目一"}, {u"/p/b.q", 0, true, u""}}, u"/s/S.qsln");
    struct Row {
        const char16_t* key;
        const char16_t* value;
    };
    const Row rows[] = {
        {u"opened_files.num_files", u"2"},          {u"opened_files.file1.name", u"/p/a.q"},
        {u"opened_files.file1.pos", u"12"},         {u"opened_files.file1.inside_project", u"项目一"},
        {u"opened_files.file2.name", u"/p/b.q"},    {u"opened_files.file2.pos", u"0"},
        {u"opened_files.file2.active", u"true"},
    };
    for (const Row& r : rows) EXPECT_EQ(Text(table.GetText(r.key, u"?")), r.value) << (const char*)r.key;
    EXPECT_EQ(table.GetCount(), 7);
    EXPECT_LT(table.FindKey(u"opened_files.file1.active"), 0);
    EXPECT_LT(table.FindKey(u"opened_files.file2.inside_project"), 0);

    CUniqueTextPropertyTable empty;
    gWriteWorkspaceState(empty, {}, u"/s/S.qsln");
    EXPECT_EQ(empty.GetCount(), 0);

    CRecordingOpener opener;
    EXPECT_EQ(gRestoreWorkspaceState(table, u"/s/S.qsln", opener), 2);
    EXPECT_EQ(opener.opened, (std::vector<std::u16string>{u"/p/a.q|项目一", u"/p/b.q|-"}));
    EXPECT_EQ(opener.moves, (std::vector<std::u16string>{u"/p/a.q@12", u"/p/b.q@0"}));
    EXPECT_EQ(opener.active, u"/p/b.q");
}

TEST(WorkspaceState, RestoreSkipsEmptyAndFailedEntriesAndActivatesTheLastMarked) {
    CUniqueTextPropertyTable table;
    std::u16string text = u"opened_files { num_files = 4\n"
                          " file1 { name = \"/x/1.q\" active = true }\n"
                          " file2 { name = \"\" active = true }\n"
                          " file3 { name = \"/x/3.q\" active = true pos = 5 }\n"
                          " file4 { name = \"/x/missing.q\" active = true } }";
    ASSERT_EQ(table.LoadFromText(text.data(), text.data() + text.size()), 1);
    CRecordingOpener opener;
    EXPECT_EQ(gRestoreWorkspaceState(table, u"/s/S.qsln", opener), 2);
    EXPECT_EQ(opener.opened, (std::vector<std::u16string>{u"/x/1.q|-", u"/x/3.q|-", u"/x/missing.q|-"}));
    EXPECT_EQ(opener.moves, (std::vector<std::u16string>{u"/x/3.q@5"}));
    EXPECT_EQ(opener.active, u"/x/3.q");

    // A damaged count cannot run past the rows of the table.
    CUniqueTextPropertyTable huge;
    huge.Add(u"opened_files.num_files", u"2000000000");
    huge.Add(u"opened_files.file1.name", u"/x/1.q");
    CRecordingOpener opener2;
    EXPECT_EQ(gRestoreWorkspaceState(huge, u"/s/S.qsln", opener2), 1);
}

// A session's documents below the solution's folder are written relative to
// it; those outside keep their full paths.
TEST(WorkspaceState, NamesBelowTheSolutionsFolderAreWrittenRelative) {
    CUniqueTextPropertyTable table;
    gWriteWorkspaceState(table,
                         {{u"/s/甲/项目/a.q", 0, false, u"项目"},
                          {u"/s/甲/b.q", 0, false, u""},
                          {u"/s/甲乙/c.q", 0, false, u""},
                          {u"/elsewhere/d.q", 0, false, u""}},
                         u"/s/甲/示例.qsln");
    EXPECT_EQ(Text(table.GetText(u"opened_files.file1.name", u"?")), u"项目\\a.q");
    EXPECT_EQ(Text(table.GetText(u"opened_files.file2.name", u"?")), u"b.q");
    EXPECT_EQ(Text(table.GetText(u"opened_files.file3.name", u"?")), u"/s/甲乙/c.q");
    EXPECT_EQ(Text(table.GetText(u"opened_files.file4.name", u"?")), u"/elsewhere/d.q");
}

// A copied solution (副本, beside its original 原) restores its own files
// from rows the original wrote with full paths, and never opens one of the
// original's: a row of one of its projects opens that project's document at
// the same place, and one the project lacks is left out and reported; a row
// without a project below the original's folder is taken at the same place
// in the copy. Relative rows stay below the solution's folder.
TEST(WorkspaceState, ACopiedSolutionNeverOpensTheOriginalsDocuments) {
    CTestHome home;
    const std::string root = home.Home() + "/";
    for (const char* file : {"原/示例.qsln", "原/P/a.q", "原/P/gone.q", "原/b.q", "原/c.q", "副本/示例.qsln",
                             "副本/P/a.q", "副本/b.q", "外/x.q", "外/y.q"}) {
        std::filesystem::create_directories(std::filesystem::path(root + file).parent_path());
        std::ofstream(root + file) << "x";
    }
    const std::u16string r = gUtf8ToUtf16(root);
    struct Case {
        std::u16string name;
        const char16_t* project;
        std::u16string opened;  // "" for none
        bool left_out;
    };
    const Case cases[] = {
        {u"P\\a.q", u"P", r + u"副本/P/a.q", false},
        {u"P/a.q", nullptr, r + u"副本/P/a.q", false},
        {u"..\\外\\x.q", nullptr, u"", true},
        {r + u"副本/b.q", nullptr, r + u"副本/b.q", false},
        {r + u"原/P/a.q", u"P", r + u"副本/P/a.q", false},
        {r + u"原/P/gone.q", u"P", u"", true},
        {r + u"外/y.q", u"P", r + u"外/y.q", false},
        {r + u"原/b.q", nullptr, r + u"副本/b.q", false},
        {r + u"原/c.q", nullptr, u"", true},
        {r + u"原/P/a.q", u"其它项目", r + u"副本/P/a.q", false},
        {r + u"外/x.q", nullptr, r + u"外/x.q", false},
    };
    for (const Case& c : cases) {
        CUniqueTextPropertyTable table;
        table.Add(u"opened_files.num_files", u"1");
        table.Add(u"opened_files.file1.name", c.name.c_str());
        if (c.project) table.Add(u"opened_files.file1.inside_project", c.project);
        CRecordingOpener opener;
        opener.project_name = u"P";
        opener.project_documents = {r + u"副本/P/a.q", r + u"外/y.q"};
        gRestoreWorkspaceState(table, r + u"副本/示例.qsln", opener);
        const std::string label = gUtf16ToUtf8(c.name);
        const std::u16string project = c.project ? c.project : u"-";
        EXPECT_EQ(opener.opened, c.opened.empty() ? std::vector<std::u16string>{}
                                                  : std::vector<std::u16string>{c.opened + u"|" + project})
            << label;
        EXPECT_EQ(opener.left_out, c.left_out ? std::vector<std::u16string>{c.name + u"|" + project}
                                              : std::vector<std::u16string>{})
            << label;
    }
}

}  // namespace
