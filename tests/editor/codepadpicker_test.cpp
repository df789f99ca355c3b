// Value pickers of a program viewer, answered by a test picker service the
// plug-in receives from its host, and the value editor dialog.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QWidget>

#include <string>
#include <vector>

#include "editor/core/nevaluepick.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/nevalueeditor.h"
#include "editor/neviewer.h"
#include "fakeviewerowner.h"
#include "platform/fakeuiservices.h"
#include "ide/core/projectinfocontract.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "qtapp.h"

namespace {

// Answers each picker with what the test set, and records what it was asked.
class CTestPickers : public IComPickerService {
public:
    bool PickOpenFiles(QWidget*, const std::u16string&, const std::u16string& filter, const std::u16string& start,
                       bool, std::vector<std::u16string>& paths) override {
        ++calls;
        asked_filter = filter;
        asked_start = start;
        if (!ok) return false;
        paths = {file};
        return true;
    }
    bool PickFolder(QWidget*, const std::u16string&, std::u16string&) override { return false; }
    bool PickColor(QWidget*, uint32_t initial, uint32_t& out) override {
        ++calls;
        asked_colour = initial;
        out = colour;
        return ok;
    }
    bool PickFont(QWidget*, const std::u16string& text, bool fixed, std::u16string& chosen) override {
        ++calls;
        asked_font = text;
        asked_fixed = fixed;
        chosen = font.empty() ? text : font;
        return ok;
    }
    bool ok = true;
    int calls = 0;
    uint32_t colour = 0;
    uint32_t asked_colour = 0;
    std::u16string file, font, asked_filter, asked_start, asked_font;
    bool asked_fixed = false;
};

// The host's querier: only the pickers.
class CPickerHost : public IInterfaceQuerier {
public:
    explicit CPickerHost(CTestPickers* pickers) : pickers_(pickers) {}
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IComPickerService>(pickers_, name); }

private:
    CTestPickers* pickers_;
};

// The project: the viewer's document at a path.
class CTestProjectInfo : public CComObject, public IComProjectInstanceInfo, public IPrgDocumentSource {
public:
    CTestProjectInfo(CComObject* data, std::u16string path) : data_(data), path_(std::move(path)) {}
    void* QueryInterface(const HASHED_NAME& name) override {
        return gAnswerInterface<IComProjectInstanceInfo>(this, name);
    }
    const char16_t* GetProjectName() override { return u""; }
    const PROJECT_TYPE* GetProjectType() override { return nullptr; }
    IPrgDocumentSource* GetDocumentSource() override { return this; }
    int64_t GetDocumentCount() override { return 1; }
    CComDocData* GetDocData(int64_t, const char16_t*) override { return static_cast<CComDocData*>(data_); }
    const char16_t* GetDocumentPath(int64_t) override { return path_.c_str(); }

private:
    CComObject* data_;
    std::u16string path_;
};

class CProjectOwner : public CFakeViewerOwner {
public:
    bool CreateProjectInstanceInfo(CComObject** info) override {
        *info = data ? new CTestProjectInfo(data, path) : nullptr;
        return data != nullptr;
    }
    CComObject* data = nullptr;
    std::u16string path;
};

CPrgElement* Member(CPrgElement* cls, int32_t type, const char16_t* name, const char16_t* data_type) {
    CPrgElement* e = cls->GetOrCreateChildGroup(1)->InsertNewElement(type, -1);
    e->SetText(name);
    e->SetTypeText(data_type);
    return e;
}

void SetAttribute(CPrgElement* e, const char16_t* name, const char16_t* value) {
    const int64_t i = e->GetAttributeCount();
    e->InsertAttribute(i);
    e->SetAttributeName(e->GetAttributeAt(i), name);
    e->SetAttributeValue(e->GetAttributeAt(i), value);
}

// Class 控件 with property variables 背景色 (a colour), 图片 (a file with a
// filter of odd "|" count) and 字体 (a font); class 甲 holds 按钮, a 控件
// whose attributes name those properties.
class CodepadPickerTest : public ::testing::Test {
protected:
    CodepadPickerTest() : host_(&pickers_) {
        App();
        plugin_.LoadLib(&host_);
        plugin_.Initialize(u"/", nullptr);
        CComObject* created = nullptr;
        plugin_.GetDocManager().CreateDocument(u"q", &created);
        doc_ = static_cast<CComNEDocument*>(created);
        parent_ = new QWidget;
        parent_->resize(800, 400);

        CPrgElementGroup& root = Data().GetRootGroup();
        root.GetElementAt(0)->SetText(u"com.example");
        CPrgElement* control = root.GetElementAt(1);
        control->SetText(u"控件");
        CPrgElement* colour = Member(control, PRG_VARIABLE, u"背景色", u"整数");
        SetAttribute(colour, u"@属性变量", u"真");
        SetAttribute(colour, u"@值细节类型", u"颜色");
        CPrgElement* image = Member(control, PRG_VARIABLE, u"图片", u"文本型");
        SetAttribute(image, u"@属性变量", u"真");
        SetAttribute(image, u"@值细节类型", u"文件名");
        SetAttribute(image, u"@附加文本", u"\"图片|*.png\"");
        CPrgElement* font = Member(control, PRG_VARIABLE, u"字体", u"文本型");
        SetAttribute(font, u"@属性变量", u"真");
        SetAttribute(font, u"@值细节类型", u"字体");
        CPrgElement* owner = root.InsertNewElement(PRG_CLASS, -1);
        owner->SetText(u"甲");
        button_ = Member(owner, PRG_VARIABLE, u"按钮", u"控件");
        SetAttribute(button_, u"背景色", u"0xFFFFFF");
        SetAttribute(button_, u"图片", u"");
        SetAttribute(button_, u"字体", u"\"宋体, 9, 1, 0\"");
        Data().LayoutRows(true);
        owner_.data = &Data();
        owner_.path = u"/w/p/主窗口.q";
        viewer_ = static_cast<CComNEDocViewer*>(doc_->CreateViewer(parent_, &owner_));
    }
    ~CodepadPickerTest() override {
        CValueEditorDialog::Runner() = nullptr;
        doc_->Release();
        delete parent_;
    }
    CNEPrgDocData& Data() { return doc_->GetData(); }
    std::u16string Value(int64_t attribute) { return button_->GetAttributeAt(attribute)->GetValue(); }
    int64_t Steps() { return Data().GetUndoLog().GetPosition(); }
    bool Pick(int64_t attribute, int32_t kind = NE_BUTTON_DIALOG) {
        return viewer_->OpenValuePicker(kNEPickerAttribute + kind, button_->GetId(), attribute, QRect(0, 0, 10, 10));
    }

    CTestPickers pickers_;
    CPickerHost host_;
    CNEComLibPlugin plugin_;
    CComNEDocument* doc_ = nullptr;
    QWidget* parent_ = nullptr;
    CProjectOwner owner_;
    CComNEDocViewer* viewer_ = nullptr;
    CPrgElement* button_ = nullptr;
};

TEST_F(CodepadPickerTest, ColoursAreWrittenInHexadecimalAsOneUndoStep) {
    ASSERT_NE(plugin_.GetPickerService(), nullptr);
    const int64_t start = Steps();
    pickers_.colour = 0;
    ASSERT_TRUE(Pick(0));
    EXPECT_EQ(pickers_.asked_colour, 0xFFFFFFu);
    EXPECT_EQ(Value(0), u"0x0");
    const int64_t first = Steps();
    EXPECT_GT(first, start);
    pickers_.colour = 0xFF8000;
    ASSERT_TRUE(Pick(0));
    EXPECT_EQ(Value(0), u"0xFF8000");
    const int64_t second = Steps();
    EXPECT_GT(second, first);
    // The same colour again, or a cancelled dialog: no change, no step.
    ASSERT_TRUE(Pick(0));
    pickers_.ok = false;
    pickers_.colour = 0x123;
    ASSERT_TRUE(Pick(0));
    EXPECT_EQ(Value(0), u"0xFF8000");
    EXPECT_EQ(Steps(), second);
    // One undo step each.
    ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(Value(0), u"0x0");
    EXPECT_EQ(Steps(), first);
    ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(Value(0), u"0xFFFFFF");
    EXPECT_EQ(Steps(), start);
}

TEST_F(CodepadPickerTest, FilesAreStoredRelativeAndQuotedWithTheFilterChecked) {
    pickers_.file = u"/w/p/res/图.png";
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(pickers_.asked_filter, u"所有文件 (*.*)|*.*||");
    EXPECT_EQ(pickers_.asked_start, u"/w/p/");
    EXPECT_EQ(Value(1), u"\"res/图.png\"");
    // Without a file (a document never saved) the path stays absolute.
    owner_.path = u"";
    pickers_.file = u"/w/q/b.png";
    ASSERT_TRUE(Pick(1));
    EXPECT_EQ(Value(1), u"\"/w/q/b.png\"");
}

TEST_F(CodepadPickerTest, AFontTextReadAndWrittenBackIsUnchanged) {
    const int64_t before = Steps();
    ASSERT_TRUE(Pick(2));
    EXPECT_EQ(pickers_.asked_font, u"宋体, 9, 1, 0");
    EXPECT_FALSE(pickers_.asked_fixed);
    EXPECT_EQ(Value(2), u"\"宋体, 9, 1, 0\"");
    EXPECT_EQ(Steps(), before);
    pickers_.font = u"宋体, 12, 0, 1";
    ASSERT_TRUE(Pick(2));
    EXPECT_EQ(Value(2), u"\"宋体, 12, 0, 1\"");
    EXPECT_GT(Steps(), before);
}

TEST_F(CodepadPickerTest, ChoicesEqualToTheValueAddNoStepAndGoneElementsNothing) {
    const int64_t before = Steps();
    EXPECT_FALSE(viewer_->ApplyPickedValue(button_->GetId(), 0, u"0xFFFFFF"));
    EXPECT_EQ(Steps(), before);
    EXPECT_FALSE(viewer_->ApplyPickedValue(button_->GetId(), 7, u"x"));
    EXPECT_FALSE(viewer_->ApplyPickedValue(987654, 0, u"x"));
    EXPECT_TRUE(viewer_->ApplyPickedValue(button_->GetId(), 0, u"0x1"));
    EXPECT_GT(Steps(), before);
    Data().SetReadOnly(true);
    EXPECT_FALSE(viewer_->ApplyPickedValue(button_->GetId(), 0, u"0x2"));
    Data().SetReadOnly(false);
    // Without a list window the choice list does not open.
    EXPECT_FALSE(Pick(0, NE_BUTTON_CHOICES));
}

TEST_F(CodepadPickerTest, TheValueEditorWritesItsResult) {
    CValueEditorDialog::Runner() = [](CValueEditorDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("属性值编辑器"));
        EXPECT_EQ(dialog.GetEdit()->toPlainText(), QStringLiteral("0xFFFFFF"));
        dialog.GetEdit()->setPlainText(QStringLiteral("abc\ndef"));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(Pick(0, NE_BUTTON_EDITOR));
    EXPECT_EQ(Value(0), u"\"abc\\ndef\"");
    // A quoted value stays quoted as one plain word.
    CValueEditorDialog::Runner() = [](CValueEditorDialog& dialog) {
        EXPECT_FALSE(dialog.IsPlainValue());
        dialog.GetEdit()->setPlainText(QStringLiteral("word"));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(Pick(0, NE_BUTTON_EDITOR));
    EXPECT_EQ(Value(0), u"\"word\"");
}

TEST_F(CodepadPickerTest, TheValueEditorRemembersItsSize) {
    CNEHistorySetting& sizes = plugin_.GetHistorySetting();
    sizes.value_editor_width = 200;
    sizes.value_editor_height = 100;
    {
        CValueEditorDialog dialog(button_, -1, &sizes, parent_);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("初始值编辑器"));
        EXPECT_EQ(dialog.width(), 300);
        EXPECT_EQ(dialog.height(), 200);
        dialog.setWindowState(Qt::WindowMaximized);
        dialog.show();
        dialog.reject();
    }
    EXPECT_EQ(sizes.value_editor_width, 0);
    EXPECT_EQ(sizes.value_editor_height, 0);
    {
        CValueEditorDialog dialog(button_, -1, &sizes, parent_);
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(420, 260);
        dialog.reject();
    }
    EXPECT_EQ(sizes.value_editor_width, 420);
    EXPECT_EQ(sizes.value_editor_height, 260);
}

TEST_F(CodepadPickerTest, TheValueEditorCopiesAllAndPastesOverIt) {
    CFakeUiServices ui;
    CValueEditorDialog dialog(button_, 0, nullptr, parent_);
    dialog.GetEdit()->setPlainText(QStringLiteral("a\nb"));
    dialog.CopyAll();
    EXPECT_EQ(ui.clipboard, u"a\nb");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"将当前内容复制到剪贴板成功");
    ui.clipboard_fails = true;
    dialog.CopyAll();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, u"将当前内容复制到剪贴板失败");
    ui.clipboard_fails = false;
    ui.clipboard = u"新值";
    dialog.PasteReplace();
    EXPECT_EQ(dialog.GetEdit()->toPlainText(), QStringLiteral("新值"));
    dialog.accept();
    EXPECT_EQ(dialog.GetResult(), u"新值");
}

}  // namespace
