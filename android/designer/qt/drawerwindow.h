// The control palette of the layout designer: a column of group header
// buttons with one list of widget classes between them, showing the classes
// of the open group. Pressing on a class in the list starts dragging a new
// control of it onto the design surface.
#pragma once

#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ide/ui/imagelistbox.h"

class CWinControlSetting;

class IDrawerNotify {
public:
    virtual void OnDrawerGroupOpened(int64_t index, const std::u16string& name) = 0;
    // A press on an item: its payload (the widget class setting, or null).
    virtual void OnDrawerItemDrag(CWinControlSetting* setting) = 0;

protected:
    ~IDrawerNotify() = default;
};

class CDrawerWindow;

// The palette list: the item value is the widget class setting.
class CDragableImageListBox : public CImageListBox {
public:
    explicit CDragableImageListBox(CDrawerWindow* drawer);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CDrawerWindow* drawer_;
};

class CDrawerWindow : public QWidget {
public:
    CDrawerWindow(IDrawerNotify* notify, QWidget* parent = nullptr);
    void SetGroups(const std::vector<std::u16string>& names);
    int64_t GetOpenGroup() const { return open_; }
    int64_t GetGroupCount() const { return int64_t(buttons_.size()); }
    QPushButton* GetButton(int64_t index) const { return buttons_[size_t(index)]; }
    CDragableImageListBox* GetList() const { return list_; }
    IDrawerNotify* GetNotify() const { return notify_; }
    // What a click on a header button does.
    void OnButtonClicked(int64_t index);
    void Arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    IDrawerNotify* notify_;
    CDragableImageListBox* list_;
    std::vector<QPushButton*> buttons_;
    int64_t open_ = 0;
};
