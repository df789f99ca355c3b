// The preview-size dialogs: entry checks, export and import files, and the
// manager's list operations with the modify dialog and the file pickers
// replaced.
#include "android/designer/qt/previewsizedialogs.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fakeuiservices.h"
#include "platform/wtext.h"

namespace {

// Appends each size in the order given, so a test can write a whole list inline and its row
// indices follow that order.
CPreviewSizeList Sizes(std::initializer_list<LAYOUT_PREVIEW_SIZE> sizes) {
    CPreviewSizeList list;
    for (const LAYOUT_PREVIEW_SIZE& s : sizes) list.Append(s);
    return list;
}

// Each case gives the outcome and the field to focus. The order of checks shows in the last call,
// whose name and sizes are all bad but whose error names the name.
TEST(PreviewSizeEntry, ChecksNameRangeAndDuplicatesInOrder) {
    // 1280 + 8 is 1288, so the list holds 800 x 1288 and, at row 1, 240 x 300.
    const CPreviewSizeList list = Sizes({gMakePreviewSize(u"Pad", 800, 1280 + 8), gMakePreviewSize(u"Tiny", 240, 300)});
    // 名 is one char16_t, so these names are 64 and 65 units long: 64 is accepted and 65 refused.
    const std::u16string n64(64, u'名'), n65(65, u'名');
    struct Case {
        std::u16string name, width, height;
        int64_t edited;
        PreviewSizeField field;  // None: accepted
        const char16_t* error;
    };
    // 480 x 800 is in neither list entry yet is refused as existing, so the check also compares
    // against sizes outside the list. 800 x 480 passes, so width and height are not swapped when
    // comparing. 240 x 300 duplicates row 1 unless row 1 is the one being edited.
    const Case cases[] = {
        {n64, u"100", u"200", -1, PreviewSizeField::None, nullptr},
        {n65, u"100", u"200", -1, PreviewSizeField::Name, nullptr},
        {u"", u"100", u"200", -1, PreviewSizeField::Name, nullptr},
        {u"a|b", u"100", u"200", -1, PreviewSizeField::Name, nullptr},
        {u"x", u"31", u"200", -1, PreviewSizeField::Width, u"所指定的布局预览尺寸值\"31\"无效或者小于32/大于20000."},
        {u"x", u"100", u"20001", -1, PreviewSizeField::Height, nullptr},
        {u"x", u"0x100", u"200", -1, PreviewSizeField::None, nullptr},
        {u"x", u"480", u"800", -1, PreviewSizeField::Width, u"所指定的布局预览尺寸\"480 x 800\"已经存在"},
        {u"x", u"800", u"480", -1, PreviewSizeField::None, nullptr},
        {u"x", u"240", u"300", -1, PreviewSizeField::Width, nullptr},
        {u"x", u"240", u"300", 1, PreviewSizeField::None, nullptr},  // the edited entry itself
    };
    for (const Case& c : cases) {
        LAYOUT_PREVIEW_SIZE out{};
        std::u16string error;
        PreviewSizeField field = PreviewSizeField::None;
        // `field` names the input to refocus when the check refuses; it is None when the entry is
        // accepted.
        const bool ok = gCheckPreviewSizeEntry(c.name, c.width, c.height, list, c.edited, out, error, field);
        // The width text is streamed so that a failing case can be told apart from the others.
        EXPECT_EQ(ok, c.field == PreviewSizeField::None) << gUtf16ToUtf8(c.width.c_str());
        EXPECT_EQ(field, c.field) << gUtf16ToUtf8(c.width.c_str());
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        // "0x100" is read as hexadecimal: 0x100 = 256, which lies in the 32..20000 range.
        if (ok && c.width == u"0x100") {
            EXPECT_EQ(out.width, 256);
        }
    }
    LAYOUT_PREVIEW_SIZE out{};
    std::u16string error;
    PreviewSizeField field;
    // Width and height of "1" are both below 32, yet the expected text is the name's error: the
    // name is checked before the range.
    gCheckPreviewSizeEntry(n65, u"1", u"1", list, -1, out, error, field);
    EXPECT_EQ(error, u"所指定的布局预览尺寸名称\"" + n65 + u"\"无效,必须不为空文本且长度小于64个字符,而且中间不能存在\"|\"字符.");
}

class PreviewSizeFileTest : public ::testing::Test {
protected:
    // The directory joins the run's random seed and the test's name, so separate runs and separate
    // tests never share files.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("dsg_sizes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Removes the whole directory with every file a test wrote.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Widens each byte of the narrow path to one char16_t.
    std::u16string Path(const char* name) const {
        const std::string p = (dir_ / name).string();
        return std::u16string(p.begin(), p.end());
    }
    std::filesystem::path dir_;
};

// Export writes UTF-16LE, starting with the FF FE byte-order mark, and joins the name, width and
// height of every entry with '|'.
TEST_F(PreviewSizeFileTest, ExportWritesABomAndImportGivesTheSameList) {
    const CPreviewSizeList list = Sizes({gMakePreviewSize(u"平板", 800, 1288), gMakePreviewSize(u"Tiny", 240, 300)});
    const std::u16string path = Path("sizes.txt");
    ASSERT_TRUE(gExportPreviewSizes(list, path.c_str()));
    std::ifstream in(dir_ / "sizes.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    // Length in UTF-16 units is half the byte count less one for the mark: 2 + 2n bytes give n
    // units.
    std::u16string text(bytes.size() / 2 - 1, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    EXPECT_EQ(text, u"平板|800|1288|Tiny|240|300");

    CPreviewSizeList back;
    ASSERT_TRUE(gImportPreviewSizes(path.c_str(), back));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(std::u16string(back.GetAt(0).name), u"平板");
    EXPECT_EQ(back.GetAt(1).height, 300);

    // Without a byte-order mark, and with a built-in size that is dropped.
    const std::u16string plain = u"A|100|200|B|320|480";
    {
        // Raw UTF-16 units are written in host order with no mark, to check that import still
        // reads them.
        std::ofstream out(dir_ / "plain.txt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size() * 2));
    }
    // `back` held two entries before and holds one after, so import replaces the list rather than
    // appending. B's 320 x 480 is dropped.
    ASSERT_TRUE(gImportPreviewSizes(Path("plain.txt").c_str(), back));
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(std::u16string(back.GetAt(0).name), u"A");
    // A missing file fails and leaves the list as it was (still one entry).
    EXPECT_FALSE(gImportPreviewSizes(Path("missing.txt").c_str(), back));
    EXPECT_EQ(back.GetCount(), 1);
}

// The manager edits its own copy: `committed` changes only through CommitTo.
TEST_F(PreviewSizeFileTest, ManagerEditsACopyThatOkHandsBack) {
    CFakeUiServices ui;
    CPreviewSizeList committed = Sizes({gMakePreviewSize(u"A", 100, 200)});
    CLayoutPreviewSizeManagerDialog manager(committed);
    // The modify dialog is replaced: `edited` below zero means an add, otherwise the row being
    // changed.
    manager.SetEditEntry([](QWidget*, LAYOUT_PREVIEW_SIZE& size, const CPreviewSizeList&, int64_t edited) {
        size = gMakePreviewSize(edited < 0 ? u"New" : u"Changed", 300, 400);
        return true;
    });
    std::u16string picked = Path("out.txt");
    // The file picker is replaced, so Export and Import both use the same path.
    manager.SetPickFile([&](QWidget*, bool) { return picked; });
    // Add appends after A, shows the row as "name (w x h)" and selects it.
    manager.Add();
    ASSERT_EQ(manager.GetListBox()->count(), 2);
    EXPECT_EQ(manager.GetListBox()->item(1)->text(), QStringLiteral("New (300 x 400)"));
    EXPECT_EQ(manager.GetListBox()->currentRow(), 1);
    manager.Export();
    // CFakeUiServices records each message box; Export reports its success in exactly one.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"输出所有用户自定义预览尺寸信息到文件\"" + picked + u"\"中成功");
    // Delete asks; "no" keeps the entry.
    ui.answers.push_back(MESSAGE_BOX_NO);
    manager.Delete();
    EXPECT_EQ(manager.GetList().GetCount(), 2);
    ui.answers.push_back(MESSAGE_BOX_YES);
    manager.DeleteAll();
    EXPECT_EQ(manager.GetList().GetCount(), 0);
    // `committed` still holds one entry after DeleteAll, which shows the edits stayed in the copy.
    EXPECT_EQ(committed.GetCount(), 1);
    // Import the exported file into the empty list (no question).
    manager.Import();
    EXPECT_EQ(manager.GetList().GetCount(), 2);
    // Copies the manager's list into `committed`, keeping New at row 1.
    manager.CommitTo(committed);
    ASSERT_EQ(committed.GetCount(), 2);
    EXPECT_EQ(std::u16string(committed.GetAt(1).name), u"New");
}

}  // namespace
