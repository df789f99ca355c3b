// The completion list and tip label windows that viewer owners hand to
// viewers: what a list holds, its keys, its place, and its sinks.
#include <QKeyEvent>

#include "ide/ui/documentopener.h"
#include "ide/ui/listdialog.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "ide/ui/dialogviewerowner.h"
#include "ide/ui/tipwnd.h"
#include "uitest.h"

namespace ui_test {
namespace {

// A sink on the heap that counts its calls in a record that outlives it and
// goes when it is released.
struct SinkLog {
    int released = 0;
    std::vector<std::u16string> chosen;
    std::vector<int64_t> values;
};

class CHeapSink final : public ITipListSink {
public:
    explicit CHeapSink(SinkLog* log) : log_(log) {}
    void Release(intptr_t flag) override {
        EXPECT_EQ(flag, 1);
        ++log_->released;
        delete this;
    }
    void OnChoose(const char16_t* name, int64_t value, void* data) override {
        log_->chosen.push_back(name);
        log_->values.push_back(value);
        if (then) then();
    }
    std::function<void()> then;

private:
    SinkLog* log_;
};

class ListWindowTest : public CUiIdeTest {
protected:
    void SetUp() override {
        CUiIdeTest::SetUp();
        Start(true);
        std::u16string path = WorkFile("a.udoc");
        ASSERT_NE(frame_->Opener().OpenDocumentWithPlugin(nullptr, path.c_str(), false, nullptr, true, false),
                  nullptr);
        view_ = frame_->GetActiveView();
        ASSERT_NE(view_, nullptr);
        CComTipListWindow* window = nullptr;
        ASSERT_TRUE(view_->CreateTipListWindow(nullptr, &window));
        list_ = static_cast<CTessorTipListWindow*>(window);
        EXPECT_TRUE(list_->IsKindOf(CComTipListWindow::ClassName()));
        EXPECT_EQ(list_->GetListWindow(), nullptr);
    }
    void TearDown() override {
        if (list_) list_->Release();
        CUiIdeTest::TearDown();
    }
    bool Show(const std::vector<std::u16string>& names, ITipListSink* sink, bool require = true, int choice = 0) {
        std::vector<TIP_LIST_ITEM> items;
        for (size_t i = 0; i < names.size(); ++i) items.push_back({names[i].c_str(), -1, int64_t(100 + i)});
        TIP_RECT anchor{100, 100, 160, 116};
        return list_->ShowList(anchor, nullptr, items.data(), int64_t(items.size()), choice, require, sink, &data_);
    }
    CAutoListBox* List() { return list_->GetDialog()->GetVisibleList(); }
    bool Key(uint32_t code) { return list_->FilterKey(code); }

    CTessorView* view_ = nullptr;
    CTessorTipListWindow* list_ = nullptr;
    int data_ = 0;
};

TEST_F(ListWindowTest, AtMost127ItemsThenMore) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 200; ++i) names.push_back(u"n" + U16(std::to_string(i)));
    SinkLog log;
    ASSERT_TRUE(Show(names, new CHeapSink(&log)));
    ASSERT_NE(list_->GetListWindow(), nullptr);
    EXPECT_EQ(List()->objectName(), QStringLiteral("list1000"));
    ASSERT_EQ(List()->count(), 128);
    EXPECT_EQ(List()->item(126)->text(), QStringLiteral("n126"));
    EXPECT_EQ(List()->item(127)->text(), QStringLiteral("..."));
    EXPECT_EQ(List()->GetItemValue(127), -1);
    EXPECT_LE(list_->GetDialog()->height(), CListDialog::kMaxHeight);
    // Choosing "..." only hides.
    List()->setCurrentRow(127);
    list_->ChooseSelected();
    EXPECT_TRUE(log.chosen.empty());
    EXPECT_EQ(log.released, 1);
    EXPECT_EQ(list_->GetListWindow(), nullptr);

    // A chosen item gives its name, value and the caller's data.
    SinkLog second;
    ASSERT_TRUE(Show({u"alpha", u"", u"beta"}, new CHeapSink(&second), true, 1));  // the empty name goes
    EXPECT_EQ(List()->objectName(), QStringLiteral("list1001"));
    List()->setCurrentRow(1);
    list_->ChooseSelected();
    EXPECT_EQ(second.chosen, std::vector<std::u16string>{u"beta"});
    EXPECT_EQ(second.values, std::vector<int64_t>{102});
    EXPECT_EQ(second.released, 1);
}

TEST_F(ListWindowTest, RefusedListsReleaseTheirSink) {
    SinkLog log;
    EXPECT_FALSE(Show({}, new CHeapSink(&log)));
    EXPECT_FALSE(Show({u"", u""}, new CHeapSink(&log)));
    EXPECT_EQ(log.released, 2);
    EXPECT_EQ(list_->GetListWindow(), nullptr);
    // Without the require flag an empty list shows.
    EXPECT_TRUE(Show({}, new CHeapSink(&log), false));
    EXPECT_EQ(List()->count(), 0);
    // A new list releases the sink of the one before.
    EXPECT_TRUE(Show({u"a"}, new CHeapSink(&log)));
    EXPECT_EQ(log.released, 3);
    list_->HideList();
    EXPECT_EQ(log.released, 4);
    list_->HideList();
    EXPECT_EQ(log.released, 4);
}

TEST_F(ListWindowTest, Keys) {
    SinkLog log;
    ASSERT_TRUE(Show({u"a", u"b", u"c"}, new CHeapSink(&log)));
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_TRUE(Key(38));  // Up on the first: the last
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_TRUE(Key(40));  // Down on the last: the first
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_TRUE(Key(40));
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(Key(9));
    // Keys that keep the list and go on to the viewer.
    for (uint32_t code : {0x41u, 0x8000u + 0x5A, 0x30u, 0x39u, 8u, 16u, 17u, 18u, 20u, 144u, 145u, 189u, 190u, 229u}) {
        EXPECT_FALSE(Key(code)) << code;
        EXPECT_NE(list_->GetListWindow(), nullptr) << code;
    }
    // Space chooses.
    EXPECT_TRUE(Key(32));
    EXPECT_EQ(log.chosen, std::vector<std::u16string>{u"b"});
    EXPECT_EQ(list_->GetListWindow(), nullptr);
    // Esc hides; Enter, Left and Ctrl combinations hide and go on.
    EXPECT_TRUE(Show({u"a"}, new CHeapSink(&log)));
    EXPECT_TRUE(Key(27));
    EXPECT_EQ(list_->GetListWindow(), nullptr);
    for (uint32_t code : {13u, 37u, 0x2000u + 0x41, 0x4000u + 0x30, 0xBAu}) {
        ASSERT_TRUE(Show({u"a"}, new CHeapSink(&log)));
        EXPECT_FALSE(Key(code)) << code;
        EXPECT_EQ(list_->GetListWindow(), nullptr) << code;
    }
    EXPECT_FALSE(Key(40));  // no list: nothing is used up
    // Key events reach the table too.
    ASSERT_TRUE(Show({u"a", u"b"}, new CHeapSink(&log)));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(list_->FilterMessage(&down));
    EXPECT_EQ(List()->currentRow(), 1);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(list_->FilterMessage(&release));
    EXPECT_NE(list_->GetListWindow(), nullptr);
    list_->HideList();  // the sink's log ends with this test
}

TEST(ListPlacement, BelowAboveAndShifted) {
    const QRect monitor(0, 0, 800, 600);
    const struct {
        QRect anchor;
        int width, height;
        QRect want;
    } cases[] = {
        {QRect(100, 100, 60, 16), 120, 150, QRect(98, 114, 120, 150)},  // below, over its bottom line
        {QRect(100, 500, 60, 16), 120, 150, QRect(98, 351, 120, 150)},  // near the bottom: above
        {QRect(750, 100, 40, 16), 120, 150, QRect(680, 114, 120, 150)},  // at the right edge: shifted left
    };
    for (const auto& c : cases) EXPECT_EQ(gPlaceListWindow(c.anchor, c.width, c.height, monitor), c.want);
}

TEST_F(ListWindowTest, SinkShowingANewListFromItsChoice) {
    SinkLog first, second;
    auto* sink = new CHeapSink(&first);
    sink->then = [&] {
        // The chosen name stays readable while the list changes under it.
        EXPECT_TRUE(Show({u"x", u"y"}, new CHeapSink(&second)));
    };
    ASSERT_TRUE(Show({u"a"}, sink));
    list_->ChooseSelected();
    EXPECT_EQ(first.chosen, std::vector<std::u16string>{u"a"});
    EXPECT_EQ(first.released, 1);
    EXPECT_EQ(second.released, 0);
    ASSERT_NE(list_->GetListWindow(), nullptr);  // the new list stays
    EXPECT_EQ(List()->count(), 2);
    // A sink that hides the list and drops the last reference to it.
    SinkLog third;
    auto* dropping = new CHeapSink(&third);
    dropping->then = [&] {
        list_->HideList();
        list_->Release();
        list_ = nullptr;
    };
    ASSERT_TRUE(Show({u"b"}, dropping));
    EXPECT_EQ(second.released, 1);
    CTessorTipListWindow* window = list_;
    window->ChooseSelected();
    EXPECT_EQ(list_, nullptr);
    EXPECT_EQ(third.released, 1);
}

TEST_F(ListWindowTest, TipLabelsAndDialogOwners) {
    CComTipLabelWindow* label = nullptr;
    ASSERT_TRUE(view_->CreateTipLabelWindow(nullptr, &label));
    EXPECT_FALSE(label->IsTipVisible());
    TIP_POINT at{200, 200};
    EXPECT_TRUE(label->ShowTip(u"<@i@>斜体<@/i@>", &at, 10, false));
    EXPECT_TRUE(label->IsTipVisible());
    label->HideTip();
    EXPECT_FALSE(label->IsTipVisible());
    EXPECT_FALSE(label->ShowTip(u"", &at, 10, false));
    label->Release();

    // Viewers shown as dialogs get windows that do nothing.
    CComDialogViewerOwner owner(nullptr, nullptr);
    CComTipListWindow* list = nullptr;
    CComTipLabelWindow* empty_label = nullptr;
    ASSERT_TRUE(owner.CreateTipListWindow(nullptr, &list));
    ASSERT_TRUE(owner.CreateTipLabelWindow(nullptr, &empty_label));
    SinkLog log;
    TIP_LIST_ITEM item{u"a", -1, 0};
    EXPECT_FALSE(list->ShowList(TIP_RECT{0, 0, 10, 10}, nullptr, &item, 1, 0, false, new CHeapSink(&log), nullptr));
    EXPECT_EQ(log.released, 1);
    EXPECT_EQ(list->GetListWindow(), nullptr);
    EXPECT_FALSE(empty_label->ShowTip(u"a", nullptr, 0, false));
    list->Release();
    empty_label->Release();
}

}  // namespace
}  // namespace ui_test
