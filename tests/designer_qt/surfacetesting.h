// A designer tree on a design surface with a recording owner.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "../designer/designertesting.h"
#include "android/designer/androidwincontrol.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/padesignerwindow.h"

// A tree as lines, depth first: each control's name and its attributes
// ("key=value"), indented by two blanks per level below the first control.
inline std::vector<std::u16string> DescribeTree(const CAndroidWinControl* top) {
    std::vector<std::u16string> lines;
    // A generic lambda cannot name itself, so it receives itself as `self`. A null name prints as
    // empty.
    auto walk = [&](auto&& self, const CAndroidWinControl* c, const std::u16string& indent) -> void {
        std::u16string line = indent + (c->name.GetText() ? c->name.GetText() : u"");
        for (int64_t i = 0; i < c->attrs.GetCount(); ++i)
            line += std::u16string(u" ") + c->attrs.GetKeyAt(i) + u"=" + c->attrs.GetValueAt(i);
        lines.push_back(line);
        for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i), indent + u"  ");
    };
    walk(walk, top, u"");
    return lines;
}

// Stands in for the surface's owner: the selection lives in a vector, insert and move requests are
// appended as Drop records, and context menus are counted. `clip` and `palette` are set by the
// test.
class RecordingSurfaceOwner : public IDesignSurfaceOwner {
public:
    explicit RecordingSurfaceOwner(CLayoutDesignerServices* services) : services_(services) {}
    CLayoutDesignerServices* GetDesignServices() override { return services_; }
    bool IsClipChildControl() override { return clip; }
    int64_t GetSelectionCount() override { return int64_t(selection.size()); }
    // No range check: `i` must be below GetSelectionCount().
    CAndroidWinControl* GetSelected(int64_t i) override { return selection[size_t(i)]; }
    bool IsSelected(CAndroidWinControl* c) override {
        for (CAndroidWinControl* s : selection)
            if (s == c) return true;
        return false;
    }
    // A null control only clears the selection.
    void SelectOnly(CAndroidWinControl* c) override {
        selection.clear();
        if (c) selection.push_back(c);
    }
    void AddToSelection(CAndroidWinControl* c) override {
        // Each control is kept at most once, in the order it was added.
        if (!IsSelected(c)) selection.push_back(c);
    }
    // std::erase removes every occurrence of the control.
    void RemoveFromSelection(CAndroidWinControl* c) override { std::erase(selection, c); }
    void ShowContextMenu(const QPoint&) override { ++context_menus; }
    void InsertNewControl(CWinControlSetting* s, CAndroidWinControl* anchor, int32_t mode) override {
        inserts.push_back({s, anchor, mode, false});
    }
    void MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy) override {
        // Moves carry no setting, so `setting` is null in every move record.
        moves.push_back({nullptr, anchor, mode, copy});
    }
    QWidget* GetPaletteWindow() override { return palette; }
    // Always answers false to a palette drag-over.
    bool OnPaletteDragOver(const QPoint&, bool) override { return false; }

    // One request: `setting` is null for moves, and `copy` is false for inserts.
    struct Drop {
        CWinControlSetting* setting;
        CAndroidWinControl* anchor;
        int32_t mode;
        bool copy;
    };
    bool clip = false;
    std::vector<CAndroidWinControl*> selection;
    std::vector<Drop> inserts, moves;
    int context_menus = 0;
    QWidget* palette = nullptr;

private:
    CLayoutDesignerServices* services_;
};

// A vertical LinearLayout root with control settings for views, text views
// and frame layouts.
class DesignTreeFixture {
public:
    // Control settings chain through `next` to their base: text view to view, and linear and frame
    // layouts to view group, then view. The root is a vertical LinearLayout filling its parent,
    // with FrameLayout as the root's parent class.
    DesignTreeFixture() : services_(&helpers_.view, &helpers_.frame_layout) {
        view_ = Setting(u"视图", u"native_class = View\nhelper = \"layout_helper.View.1\"", false, nullptr);
        group_ = Setting(u"视图组", u"native_class = ViewGroup\nhelper = \"layout_helper.ViewGroup.1\"", true, view_);
        linear_ = Setting(u"线性布局", u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"", true,
                          group_);
        frame_ = Setting(u"框架布局", u"native_class = FrameLayout\nhelper = \"layout_helper.FrameLayout.1\"", true,
                         group_);
        text_ = Setting(u"文本视图", u"native_class = TextView\nhelper = \"layout_helper.TextView.1\"", false, view_);
        root_.class_setting = linear_;
        root_.root_parent_class = frame_;
        root_.attrs.SetValue(u"p_layout_width_type", u"match_parent");
        root_.attrs.SetValue(u"p_layout_height_type", u"match_parent");
        root_.attrs.SetValue(u"orientation", u"vertical");
        helpers_.linear_layout.SetHelperId(4 << 16);
    }
    CWinControlSetting* Setting(const char16_t* name, const char16_t* text, bool container, CWinControlSetting* base) {
        // Each setting gets a class element from the pool and is registered in `settings_`.
        CWinControlSetting* s = MakeSetting(pool_.Add(PRG_CLASS, name), text, container, helpers_);
        s->next = base;
        settings_.AddSetting(s);
        return s;
    }
    CAndroidWinControl* Add(CAndroidWinControl* parent, CWinControlSetting* setting, int height,
                            const char16_t* name = u"") {
        auto* c = new CAndroidWinControl;
        c->class_setting = setting;
        c->name.SetHashedText(name);
        c->layout = &root_;
        c->attrs.SetValue(u"p_layout_width_type", u"match_parent");
        c->attrs.SetValue(u"p_layout_height_type", u"p_specified");
        // The height's decimal digits are widened to UTF-16, so 48 is stored as "48".
        const std::string digits = std::to_string(height);
        const std::u16string n(digits.begin(), digits.end());
        c->attrs.SetValue(u"p_layout_height_value", n.c_str());
        parent->AddChild(c);
        return c;
    }

    ElementPool pool_;
    // `helpers_` is declared before `services_`, so it is constructed before the constructor hands
    // `services_` its members' addresses.
    CWidgetHelperSet helpers_;
    CAutoDestroyWinControlSettingArray settings_;
    CWinControlSetting *view_, *group_, *linear_, *frame_, *text_;
    CAndroidWinLayout root_;
    CLayoutDesignerServices services_;
};
