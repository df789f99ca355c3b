// The completion list window of plug-in viewers: a borderless pop-up with
// two list boxes (one of two looks, chosen per list), placed under its
// anchor, and the objects the viewer owners hand to viewers for completion
// lists and tip labels (ide/core/viewercontract.h).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/core/viewercontract.h"
#include "ide/ui/imagelistbox.h"

class CQDGlobalSetting;
class CTipWnd;

// A list box of the completion list: the item under the mouse is selected;
// Space, Enter and a click inside choose, a click outside cancels.
class CAutoListBox : public CImageListBox {
public:
    explicit CAutoListBox(QWidget* parent = nullptr);
    std::function<void()> on_ok;
    std::function<void()> on_cancel;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class CListDialog : public QWidget {
public:
    static constexpr int kListId0 = 1000;
    static constexpr int kListId1 = 1001;
    static constexpr int kMaxHeight = 200;

    explicit CListDialog(QWidget* parent);
    CAutoListBox* GetList(int choice) const { return lists_[choice ? 1 : 0]; }
    CAutoListBox* GetVisibleList() const { return lists_[choice_]; }
    void SetChoice(int choice);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CAutoListBox* lists_[2];
    int choice_ = 0;
};

// Where a list of a size goes for its anchor on a monitor: below the anchor
// (overlapping its bottom line), above it when it would pass the monitor's
// bottom; shifted left when it would pass the right edge.
QRect gPlaceListWindow(const QRect& anchor, int width, int height, const QRect& monitor);

class CTessorTipListWindow : public CComTipListWindow {
    DECLARE_CLASS_INFO(CTessorTipListWindow, CComTipListWindow)

public:
    static constexpr int64_t kMaxItems = 127;

    CTessorTipListWindow(QWidget* owner, const CQDGlobalSetting* settings);
    ~CTessorTipListWindow() override;

    bool ShowList(const TIP_RECT& anchor, void* image_list, const TIP_LIST_ITEM* items, int64_t count,
                  int32_t list_choice, bool require_items, ITipListSink* sink, void* sink_data) override;
    void HideList() override;
    void* GetListWindow() override { return dialog_.data(); }
    bool FilterMessage(void* event) override;
    // The list's answer to a key (the hot-key code of a key press): true
    // when the key was used up.
    bool FilterKey(uint32_t code);

    CListDialog* GetDialog() const { return dialog_.data(); }
    // Chooses the selected item (the dialog's OK).
    void ChooseSelected();

private:
    struct ITEM {
        std::u16string name;
        int64_t image;
        int64_t value;
    };
    void Fill();
    void MoveSelection(int step);

    QPointer<QWidget> owner_;
    const CQDGlobalSetting* settings_;
    QPointer<CListDialog> dialog_;
    std::vector<ITEM> items_;
    bool more_ = false;
    QRect anchor_;
    QPixmap images_;
    int choice_ = 0;
    ITipListSink* sink_ = nullptr;
    void* sink_data_ = nullptr;
    uint64_t shows_ = 0;  // counts the lists shown
};

class CTessorTipLabelWindow : public CComTipLabelWindow {
    DECLARE_CLASS_INFO(CTessorTipLabelWindow, CComTipLabelWindow)

public:
    CTessorTipLabelWindow(QWidget* owner, const CQDGlobalSetting* settings);
    ~CTessorTipLabelWindow() override;
    bool IsCreated() const;

    bool ShowTip(const char16_t* text, const TIP_POINT* point, int32_t offset, bool keep_position) override;
    void HideTip() override;
    bool IsTipVisible() override;
    CTipWnd* GetTipWnd() const;

private:
    QPointer<CTipWnd> tip_;
};

// The windows of viewers shown in dialogs: none.
class CEmptyTipListWindow : public CComTipListWindow {
    DECLARE_CLASS_INFO(CEmptyTipListWindow, CComTipListWindow)

public:
    bool ShowList(const TIP_RECT&, void*, const TIP_LIST_ITEM*, int64_t, int32_t, bool, ITipListSink* sink,
                  void*) override {
        if (sink) sink->Release(1);
        return false;
    }
    void HideList() override {}
    void* GetListWindow() override { return nullptr; }
    bool FilterMessage(void*) override { return false; }
};

class CEmptyTipLabelWindow : public CComTipLabelWindow {
    DECLARE_CLASS_INFO(CEmptyTipLabelWindow, CComTipLabelWindow)

public:
    bool ShowTip(const char16_t*, const TIP_POINT*, int32_t, bool) override { return false; }
    void HideTip() override {}
    bool IsTipVisible() override { return false; }
};
