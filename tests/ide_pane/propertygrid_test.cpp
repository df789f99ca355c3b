// The property grid: the class of each item record, groups by category,
// shown values and their conversions, editing, writing back through the
// setters, and the browse buttons.
#include "ide/ui/propertygrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>
#include <typeinfo>
#include <vector>

#include "panetest.h"

namespace {

using pane_test::CFakePickers;
using pane_test::EnsureApp;

// A group with one member per kind of property.
class CTestGroup : public CEditingPropTable {
public:
    // Clone returns a group with the default values, not a copy of this one.
    CTestGroup() : CEditingPropTable(u"test", u"测试") {}
    CEditingPropTable* Clone() const override { return new CTestGroup; }
    void GetItemTable(CMemBuffer& tables) const override;

    int32_t count = 7;
    // Red sits in the low byte: this value is shown as RGB(255, 0, 0).
    int32_t color = 0x0000FF;  // red
    double ratio = 1.0 / 3;
    bool flag = true;
    std::u16string text = u"文本";
    int32_t pick = 0;
    double intensity = 0.5;
    std::u16string choice = u"乙";
    std::u16string file = u"sub/x.qpg {tail}";
    std::u16string folder = u"/tmp";
    std::u16string font = u"Sans, 9, 0, 0";
    int32_t readonly = 3;
    int32_t disabled = 4;
    // Counted by the int, real and text setters only; the flag's setter does not count.
    int setter_calls = 0;
    bool empty_values = false;  // every getter answers an empty value
};

// Getter and setter pair for an int member. With empty_values the getter leaves v as it came in,
// which the grid shows as an empty value.
#define INT_ITEM(member)                                                                  \
    [](CEditingPropTable* g, PROPERTY_VALUE& v) {                                         \
        auto* t = static_cast<CTestGroup*>(g);                                            \
        if (!t->empty_values) v.SetInt(t->member);                                        \
    },                                                                                    \
        [](CEditingPropTable* g, const PROPERTY_VALUE& v) {                               \
            auto* t = static_cast<CTestGroup*>(g);                                        \
            t->member = gPropertyValueToInt(v);                                           \
            ++t->setter_calls;                                                            \
        }
#define REAL_ITEM(member)                                                                 \
    [](CEditingPropTable* g, PROPERTY_VALUE& v) {                                         \
        auto* t = static_cast<CTestGroup*>(g);                                            \
        if (!t->empty_values) v.SetDouble(t->member);                                     \
    },                                                                                    \
        [](CEditingPropTable* g, const PROPERTY_VALUE& v) {                               \
            auto* t = static_cast<CTestGroup*>(g);                                        \
            t->member = gPropertyValueToDouble(v);                                        \
            ++t->setter_calls;                                                            \
        }
// The setter reads the text into a kPropertyTextUnits buffer and assigns the result to the member.
#define TEXT_ITEM(member)                                                                 \
    [](CEditingPropTable* g, PROPERTY_VALUE& v) {                                         \
        auto* t = static_cast<CTestGroup*>(g);                                            \
        if (!t->empty_values) gPropertyValueSetTextCopy(v, t->member.c_str());            \
    },                                                                                    \
        [](CEditingPropTable* g, const PROPERTY_VALUE& v) {                               \
            auto* t = static_cast<CTestGroup*>(g);                                        \
            char16_t buf[kPropertyTextUnits];                                             \
            t->member = gPropertyValueToText(v, buf);                                     \
            ++t->setter_calls;                                                            \
        }

// Fills key, hash, captions, kinds, accessors and category. Flags, list_text, enabler and the
// other callbacks stay zero from the value initialisation.
SETTING_ITEM Item(const char16_t* key, const char16_t* caption, int32_t kind, int32_t editor, const char16_t* category,
                  SettingGetter get, SettingSetter set) {
    SETTING_ITEM item{};
    item.key = key;
    item.key_hash = gNameHash(key);
    item.caption = caption;
    item.description = u"说明";
    item.value_kind = kind;
    item.editor_kind = editor;
    item.getter = get;
    item.setter = set;
    item.category = category;
    return item;
}

const SETTING_ITEM* FirstTable() {
    // Static so the pointer handed to GetItemTable stays valid; the value-initialised item at the
    // end closes the table.
    static const SETTING_ITEM table[] = {
        Item(u"a.count", u"数目", SETTING_KIND_INT, 0, u"显示", INT_ITEM(count)),
        Item(u"a.color", u"颜色", SETTING_KIND_INT, SETTING_EDITOR_COLOUR, u"显示", INT_ITEM(color)),
        Item(u"a.ratio", u"比例", SETTING_KIND_REAL, 0, u"显示", REAL_ITEM(ratio)),
        Item(u"a.flag", u"开关", SETTING_KIND_BOOL, 0, u"编译",
             [](CEditingPropTable* g, PROPERTY_VALUE& v) {
                 auto* t = static_cast<CTestGroup*>(g);
                 if (!t->empty_values) v.SetBool(t->flag);
             },
             [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                 static_cast<CTestGroup*>(g)->flag = gPropertyValueToBool(v);
             }),
        [] {
            // A null category keeps the row in the group opened before it, here 编译.
            SETTING_ITEM item = Item(u"a.text", u"文字", SETTING_KIND_TEXT, 0, nullptr, TEXT_ITEM(text));
            // The item's own button handler: RunPropertyButton calls it, and it appends a plus
            // sign to the text.
            item.text_editor = [](CEditingPropTable*, CMemBuffer& text, void*) {
                text.AppendText(u"+");
                return true;
            };
            return item;
        }(),
        [] {
            SETTING_ITEM item = Item(u"a.hidden", u"隐藏", SETTING_KIND_INT, 0, u"其它", INT_ITEM(count));
            // A hidden item gets no row, and its 其它 group, left empty, is dropped.
            item.flags = SETTING_FLAG_HIDDEN;
            return item;
        }(),
        SETTING_ITEM{},
    };
    return table;
}

const SETTING_ITEM* SecondTable() {
    static const SETTING_ITEM table[] = {
        [] {
            // list_text holds null-separated options with an extra null at the end. With the
            // minus-1 flag the first option is numbered -1, so 零 is -1 and 一 is 0.
            SETTING_ITEM item = Item(u"b.pick", u"选择", SETTING_KIND_INT, PROP_EDITOR_PICK_INT, nullptr, INT_ITEM(pick));
            item.flags = SETTING_FLAG_PICK_FROM_MINUS_1;
            item.list_text = u"零\0一\0";
            return item;
        }(),
        Item(u"b.intensity", u"强度", SETTING_KIND_REAL, PROP_EDITOR_INTENSITY, u"显示", REAL_ITEM(intensity)),
        [] {
            SETTING_ITEM item =
                Item(u"b.choice", u"选项", SETTING_KIND_TEXT, PROP_EDITOR_PICK_TEXT_FIXED, nullptr, TEXT_ITEM(choice));
            // Freed first, so repeated calls refill rather than pile up entries; returns the
            // count.
            item.choice_list = [](CEditingPropTable*, CMemBlockArray& list) {
                list.FreeTextArray();
                list.AppendTextCopy(u"甲");
                list.AppendTextCopy(u"乙");
                return list.GetCount();
            };
            return item;
        }(),
        [] {
            SETTING_ITEM item =
                Item(u"b.file", u"文件", SETTING_KIND_TEXT, PROP_EDITOR_FILE_RELATIVE, nullptr, TEXT_ITEM(file));
            // The grid appends the all-files pair and a closing bar to this filter before asking
            // the picker.
            item.list_text = u"程序 (*.qpg)|*.qpg|";
            return item;
        }(),
        Item(u"b.folder", u"目录", SETTING_KIND_TEXT, PROP_EDITOR_FOLDER, nullptr, TEXT_ITEM(folder)),
        [] {
            SETTING_ITEM item = Item(u"b.font", u"字体", SETTING_KIND_TEXT, PROP_EDITOR_FONT, nullptr, TEXT_ITEM(font));
            item.flags = SETTING_FLAG_FIXED_PITCH_FONT;
            return item;
        }(),
        [] {
            SETTING_ITEM item = Item(u"b.readonly", u"只读", SETTING_KIND_INT, 0, nullptr, INT_ITEM(readonly));
            // Shown disabled and never written back.
            item.flags = SETTING_FLAG_READ_ONLY;
            return item;
        }(),
        [] {
            SETTING_ITEM item = Item(u"b.disabled", u"禁用", SETTING_KIND_INT, 0, nullptr, INT_ITEM(disabled));
            // An enabler returning false disables a row that could otherwise be written.
            item.enabler = [](CEditingPropTable*) { return false; };
            return item;
        }(),
        Item(u"b.unknown", u"未知", 9, 0, nullptr, INT_ITEM(count)),
        SETTING_ITEM{},
    };
    return table;
}

#undef INT_ITEM
#undef REAL_ITEM
#undef TEXT_ITEM

// The first table, then the second, then the base class's; this order sets the order of rows and
// groups.
void CTestGroup::GetItemTable(CMemBuffer& tables) const {
    tables.AppendPointer(FirstTable());
    tables.AppendPointer(SecondTable());
    CEditingPropTable::GetItemTable(tables);
}

// Records, in order, each key the data object reports to its listener.
class CListener : public IPropGridDataListener {
public:
    void OnPropGridDataChanged(CPropGridData*, const char16_t* key) override { keys.push_back(key); }
    std::vector<std::u16string> keys;
};

class CCountingData : public CSimplePropGridData {
public:
    using CSimplePropGridData::CSimplePropGridData;
    // Records the data object's own change hook, so tests can compare it with what the listener
    // heard.
    void OnPropertyChanged(const char16_t* key) override { changed.push_back(key); }
    std::vector<std::u16string> changed;
};

class PropGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApp(); }
    void SetUp() override {
        // The data object is reference counted. After SetData, Release leaves the grid as its only
        // holder.
        data = new CCountingData(&group, false);
        data->SetListener(&listener);
        grid.SetData(data);
        data->Release();  // the grid holds it
    }
    CGridProperty* Prop(const char16_t* key) {
        CGridProperty* p = grid.FindProperty(key);
        // EXPECT rather than ASSERT, so a missing key is reported with its name and null is
        // returned.
        EXPECT_NE(p, nullptr) << std::string(QString::fromUtf16(key).toUtf8());
        return p;
    }
    std::u16string Shown(const char16_t* key) { return Prop(key)->text(1).toStdU16String(); }
    // Types the text into the property's editor and ends the edit.
    void Type(const char16_t* key, const QString& text) {
        CGridProperty* p = Prop(key);
        // Created in the tree's viewport as the grid itself would create it; SetEditorData then
        // loads the current value.
        CPropEditorWidget* editor = p->CreateEditor(grid.GetTree()->viewport(), &grid);
        ASSERT_NE(editor, nullptr);
        p->SetEditorData(editor);
        // A fixed list cannot take typed text, so the matching entry is selected instead.
        if (editor->combo && !editor->combo->isEditable())
            editor->combo->setCurrentIndex(editor->combo->findText(text));
        else
            editor->SetText(text);
        // True only when the value changed; only then does the grid write back and notify, as a
        // real edit would.
        if (p->TakeEditorData(editor)) grid.OnPropertyChanged(p);
        delete editor;
    }

    // Declared before data and grid, so it is destroyed after them; the grid reaches the group
    // through data until its end.
    CTestGroup group;
    CListener listener;
    CCountingData* data = nullptr;
    CColorPropGrid grid{nullptr, u"测试", 0.5};
};

TEST_F(PropGridTest, EachRecordGetsItsClassAndGroupsOpenWhereTheCaptionChanges) {
    struct Case {
        const char16_t* key;
        const std::type_info& type;
    };
    const Case cases[] = {
        {u"a.count", typeid(CIntProp)},       {u"a.color", typeid(CColorProp)},     {u"a.ratio", typeid(CDoubleProp)},
        {u"a.flag", typeid(CBoolProp)},       {u"a.text", typeid(CTextProp)},       {u"b.pick", typeid(CPickIntProp)},
        {u"b.intensity", typeid(CIntensityProp)}, {u"b.choice", typeid(CPickTextProp)}, {u"b.file", typeid(CFileNameProp)},
        {u"b.folder", typeid(CPathNameProp)}, {u"b.font", typeid(CFontProp)},       {u"b.readonly", typeid(CIntProp)},
    };
    for (const Case& c : cases) {
        CGridProperty* p = Prop(c.key);
        ASSERT_NE(p, nullptr);
        // typeid of the dereferenced pointer yields the row's dynamic class.
        EXPECT_EQ(typeid(*p), c.type) << std::string(QString::fromUtf16(c.key).toUtf8());
    }
    EXPECT_EQ(grid.FindProperty(u"a.hidden"), nullptr);
    EXPECT_EQ(grid.FindProperty(u"b.unknown"), nullptr);

    // Three "显示" items share one group; a list ends its group, so the
    // second list starts with "属性"; a group without rows is dropped.
    std::vector<CGridGroup*> groups = grid.GetGroups();
    std::vector<std::pair<QString, int>> shape;
    for (CGridGroup* g : groups) shape.push_back({g->text(0), g->childCount()});
    // 显示 holds count, color and ratio. flag and the null-category text make 编译. The second table
    // opens 属性 for pick, then 显示 for intensity through disabled; the hidden and unknown items give
    // no rows.
    std::vector<std::pair<QString, int>> expected = {{"显示", 3}, {"编译", 2}, {"属性", 1}, {"显示", 7}};
    EXPECT_EQ(shape, expected);
    QTreeWidgetItem* header = grid.GetTree()->headerItem();
    EXPECT_EQ(header->text(0), "属性名称");
    EXPECT_EQ(header->text(1), "属性值");
    EXPECT_EQ(Prop(u"a.count")->text(0), "数目");
}

TEST_F(PropGridTest, ShownValuesAndEmptyValues) {
    EXPECT_EQ(Shown(u"a.count"), u"7");
    EXPECT_EQ(Shown(u"a.color"), u"RGB(255, 0, 0)");
    // 1/3 shown with 13 significant digits.
    EXPECT_EQ(Shown(u"a.ratio"), u"0.3333333333333") << "13 significant digits";
    EXPECT_EQ(Shown(u"a.flag"), u"真");
    EXPECT_EQ(Shown(u"b.pick"), u"0. 一") << "options numbered from -1";
    EXPECT_EQ(static_cast<CPickIntProp*>(Prop(u"b.pick"))->GetOptions(),
              (std::vector<std::u16string>{u"-1. 零", u"0. 一"}));
    EXPECT_EQ(static_cast<CPickTextProp*>(Prop(u"b.choice"))->GetChoices(), (std::vector<std::u16string>{u"甲", u"乙"}));
    EXPECT_EQ(Shown(u"b.intensity"), u"0.5");
    EXPECT_FALSE(Prop(u"b.readonly")->IsPropertyEnabled());
    EXPECT_FALSE(Prop(u"b.disabled")->IsPropertyEnabled());
    EXPECT_TRUE(Prop(u"a.count")->IsPropertyEnabled());

    group.ratio = 1e20;
    group.flag = false;
    grid.RefreshValues();
    // Large values switch to exponent form.
    EXPECT_EQ(Shown(u"a.ratio"), u"1E+20");
    EXPECT_EQ(Shown(u"a.flag"), u"假");

    // An empty value shows an empty text in every class.
    group.empty_values = true;
    grid.RefreshValues();
    // Every row, whatever its class, must show an empty text for an empty value.
    for (CGridProperty* p : grid.GetProperties()) {
        EXPECT_TRUE(p->text(1).isEmpty()) << p->text(0).toStdString();
        EXPECT_TRUE(p->IsEmptyValue());
    }
}

TEST_F(PropGridTest, ValueConversionsOfTheClasses) {
    CGridProperty* text = Prop(u"a.text");
    PROPERTY_VALUE v = gEmptyPropertyValue();
    v.SetInt(12);
    EXPECT_TRUE(text->SetValue(v));
    EXPECT_EQ(text->text(1), "12");
    v.SetDouble(2.5);
    CGridProperty* count = Prop(u"a.count");
    count->SetValue(v);
    // The double 2.5 is shown as 2 by an int row.
    EXPECT_EQ(count->text(1), "2");
    gPropertyValueSetTextCopy(v, u"0.25");
    CGridProperty* ratio = Prop(u"a.ratio");
    ratio->SetValue(v);
    EXPECT_EQ(ratio->text(1), "0.25");
    v.Free();
    // A freed value is empty: SetValue reports false and the row shows nothing.
    EXPECT_FALSE(ratio->SetValue(v));
    EXPECT_TRUE(ratio->text(1).isEmpty());

    PROPERTY_VALUE out = gEmptyPropertyValue();
    Prop(u"a.flag")->GetValue(out);
    EXPECT_EQ(out.type, PROPERTY_TYPE_BOOL);
    Prop(u"b.intensity")->GetValue(out);
    EXPECT_EQ(out.type, PROPERTY_TYPE_DOUBLE);
    Prop(u"a.text")->GetValue(out);
    EXPECT_EQ(out.type, PROPERTY_TYPE_WTEXT);
    out.Free();
}

TEST_F(PropGridTest, EditingWritesBackAndTellsTheListeners) {
    Type(u"a.count", "42");
    EXPECT_EQ(group.count, 42);
    EXPECT_EQ(listener.keys, (std::vector<std::u16string>{u"a.count"}));
    EXPECT_EQ(data->changed, (std::vector<std::u16string>{u"a.count"}));
    EXPECT_TRUE(grid.IsModified());
    // Unchanged text and unreadable numbers change nothing.
    Type(u"a.count", "42");
    // The same number again and an unreadable number both leave the listener's count at one.
    Type(u"a.count", "forty");
    EXPECT_EQ(listener.keys.size(), 1u);

    // Intensities are clamped to 0..1.
    Type(u"b.intensity", "1.5");
    // Intensities are clamped to 0..1: 1.5 gives 1.0 and -0.2 gives 0.0.
    EXPECT_EQ(group.intensity, 1.0);
    Type(u"b.intensity", "-0.2");
    EXPECT_EQ(group.intensity, 0.0);

    Type(u"a.flag", "假");
    EXPECT_FALSE(group.flag);
    Type(u"b.pick", "-1. 零");
    EXPECT_EQ(group.pick, -1);
    Type(u"b.choice", "甲");
    EXPECT_EQ(group.choice, u"甲");
    Type(u"a.color", "#00FF00");
    EXPECT_EQ(group.color, 0x00FF00);
    Type(u"a.color", "RGB(1, 2, 3)");
    // RGB(1, 2, 3) gives 0x030201, with red in the low byte and blue in the high byte.
    EXPECT_EQ(group.color, 0x030201);

    // A change reads every row again from the group.
    group.text = u"外部";
    Type(u"a.count", "5");
    // Writing one row reads every row back, so the outside change to text shows up.
    EXPECT_EQ(Shown(u"a.text"), u"外部");

    // Read-only items are never written back.
    int calls = group.setter_calls;
    // Calling the change handler on a read-only row still reaches no setter.
    grid.OnPropertyChanged(Prop(u"b.readonly"));
    EXPECT_EQ(group.setter_calls, calls);
}

// In a 真/假 row's list the arrow keys move the choice without taking it:
// Esc takes it back, Enter takes it; a pick with the mouse takes it at once.
TEST_F(PropGridTest, ArrowKeysInAListChooseOnlyOnEnter) {
    QTreeWidget* tree = grid.GetTree();
    grid.resize(400, 500);
    // The grid must be shown before editItem will open an editor widget in the viewport.
    grid.show();
    QApplication::processEvents();
    auto open_list = [&]() -> QComboBox* {
        tree->setCurrentItem(Prop(u"a.flag"), 1);
        tree->editItem(Prop(u"a.flag"), 1);
        QApplication::processEvents();
        // Null when no editor opened.
        return tree->viewport()->findChild<QComboBox*>();
    };
    auto key = [](QWidget* to, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
        // Flushes pending deletes so a closed editor is gone before open_list searches the
        // viewport; otherwise the old combo could be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    ASSERT_TRUE(group.flag);
    QComboBox* combo = open_list();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentText(), QStringLiteral("真"));
    key(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("假"));
    // Down changes only the combo's current text; the group and the listener are untouched.
    EXPECT_TRUE(group.flag);
    EXPECT_TRUE(listener.keys.empty());
    key(combo, Qt::Key_Escape);
    EXPECT_TRUE(group.flag);
    // Escape drops the moved choice and the row shows the old value.
    EXPECT_EQ(Shown(u"a.flag"), u"真");
    EXPECT_TRUE(listener.keys.empty());

    combo = open_list();
    ASSERT_NE(combo, nullptr);
    key(combo, Qt::Key_Down);
    // Return takes the moved choice: the flag is written and reported once.
    key(combo, Qt::Key_Return);
    EXPECT_FALSE(group.flag);
    EXPECT_EQ(listener.keys, (std::vector<std::u16string>{u"a.flag"}));

    // A pick from the list (its activation without a key) takes it at once.
    combo = open_list();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(0);
    // Emitting activated directly plays a mouse pick, which is taken at once without Enter.
    emit combo->activated(0);
    QApplication::processEvents();
    EXPECT_TRUE(group.flag);
}

// A grid of its own colours (the options and the project's properties):
// its section bands stay readable under a look whose text is light.
TEST_F(PropGridTest, SectionBandsAreReadableUnderALightTextLook) {
    // The application palette is saved and set back at the end.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    CColorPropGrid plain{nullptr, u"测试", 0.5};
    auto* data = new CCountingData(&group, false);
    plain.SetData(data);
    data->Release();
    const std::vector<CGridGroup*> groups = plain.GetGroups();
    ASSERT_FALSE(groups.empty());
    for (CGridGroup* band : groups) {
        const QColor back = band->background(0).color();
        const QVariant fore = band->data(0, Qt::ForegroundRole);
        // The band's text colour comes from its foreground role when set, and otherwise from the
        // tree palette's text, white here.
        const QColor text = fore.isValid() ? fore.value<QColor>() : plain.GetTree()->palette().color(QPalette::Text);
        // Qt lightness runs from 0 to 255; the band and its text must differ by more than 120.
        EXPECT_GT(std::abs(back.lightness() - text.lightness()), 120)
            << back.name().toStdString() << " " << text.name().toStdString();
    }
    QApplication::setPalette(before);
}

TEST_F(PropGridTest, ButtonsRunThePickersAndKeepPathTails) {
    CFakePickers pickers;
    grid.SetBaseFolder(u"/base/dir");
    pickers.files = {u"/base/dir/other/y.qpg"};
    grid.RunPropertyButton(Prop(u"b.file"), nullptr);
    // The start folder is the current file's folder resolved against the base: sub under
    // /base/dir.
    EXPECT_EQ(pickers.last_start, u"/base/dir/sub/");
    EXPECT_EQ(pickers.last_filter, u"程序 (*.qpg)|*.qpg|所有文件 (*.*)|*.*||");
    // The picked path is made relative to the base, and the current value's {tail} is kept.
    EXPECT_EQ(group.file, u"other/y.qpg {tail}");

    pickers.folder = u"/data/new";
    grid.RunPropertyButton(Prop(u"b.folder"), nullptr);
    // From /base/dir to /data/new takes two steps up.
    EXPECT_EQ(group.folder, u"../../data/new");
    grid.SetBaseFolder(u"");
    grid.RunPropertyButton(Prop(u"b.folder"), nullptr);
    // With no base folder the picked path stays absolute.
    EXPECT_EQ(group.folder, u"/data/new");

    pickers.font = u"Mono, 10, 1, 0";
    grid.RunPropertyButton(Prop(u"b.font"), nullptr);
    // The fixed-pitch flag reaches the picker, and the current font text is its start.
    EXPECT_TRUE(pickers.last_fixed);
    EXPECT_EQ(pickers.last_start, u"Sans, 9, 0, 0");
    EXPECT_EQ(group.font, u"Mono, 10, 1, 0");

    pickers.has_color = true;
    pickers.color = 0x123456;
    grid.RunPropertyButton(Prop(u"a.color"), nullptr);
    EXPECT_EQ(group.color, 0x123456);
    // A colour from the picker marks the row as changed from its original value.
    EXPECT_TRUE(static_cast<CColorProp*>(Prop(u"a.color"))->IsChangedFromOriginal());

    // The text item's own edit callback.
    grid.RunPropertyButton(Prop(u"a.text"), nullptr);
    EXPECT_EQ(group.text, u"文本+");

    // A cancelled dialog changes nothing.
    pickers.files.clear();
    std::u16string before = group.file;
    // With no files the picker reports a cancel, and the file value stays as it was.
    grid.RunPropertyButton(Prop(u"b.file"), nullptr);
    EXPECT_EQ(group.file, before);
}

TEST_F(PropGridTest, DataWithoutGroupEmptiesTheGridAndColours) {
    auto* none = new CSimplePropGridData(nullptr, false);
    grid.SetData(none);
    none->Release();
    EXPECT_EQ(grid.GetTree()->topLevelItemCount(), 0);
    // The band colour before SetColors is called.
    EXPECT_EQ(grid.GetGroupBackColor(), 0xD7D7D7u);
    grid.SetColors(0xC8C8C8, 0x000000);
    // SetColors with 0xC8C8C8 gives bands of 0x969696, each channel going from 200 to 150.
    EXPECT_EQ(grid.GetGroupBackColor(), 0x969696u);
    // Each channel is halved and the fraction dropped: FF to 7F, 80 to 40, 40 to 20.
    EXPECT_EQ(gScaleColor(0xFF8040, 0.5), 0x7F4020u);

    std::u16string path, tail;
    // A tail is the braced text after a space; the split drops the space and both braces.
    gSplitPathTail(u"a/b.c {x y}", path, tail);
    EXPECT_EQ(path, u"a/b.c");
    EXPECT_EQ(tail, u"x y");
    gSplitPathTail(u"a/b.c", path, tail);
    EXPECT_EQ(path, u"a/b.c");
    EXPECT_TRUE(tail.empty());
    // Joining an empty tail leaves the path unchanged.
    EXPECT_EQ(gJoinPathTail(u"p", u""), u"p");
}

}  // namespace
