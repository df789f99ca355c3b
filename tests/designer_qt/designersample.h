// A small widget-class library and a window layout for the designer dialog
// tests and its screenshot: LinearLayout and FrameLayout containers, a
// TextView and a Button with a text, a text colour and a size.
#pragma once

#include "android/designer/qt/layoutdesignerdialog.h"
#include "surfacetesting.h"

class DesignerSample : public DesignTreeFixture {
public:
    DesignerSample() {
        linear_->category.SetText(u"基本容器组件");
        frame_->category.SetText(u"基本容器组件");
        text_->category.SetText(u"基本组件");
        button_ = Setting(u"Button", u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                                     u"self { attr { name = \"@text\" shown_name = 文本 data_type = string }\n"
                                     u"  attr { name = \"@textColor\" shown_name = 文字颜色 data_type = string detail_type = color }\n"
                                     u"  attr { name = size shown_name = 大小 data_type = int max_value = 100 } }",
                          false, text_);
        button_->category.SetText(u"基本组件");
        check_ = Setting(u"CheckBox", u"native_class = CheckBox\nhelper = \"layout_helper.TextView.1\"", false, text_);
        check_->category.SetText(u"按钮类");
        view_->flags |= CONTROL_CLASS_HIDDEN;
        group_->flags |= CONTROL_CLASS_HIDDEN;
    }

    // One default variant whose root is a vertical LinearLayout.
    void MakeWindow(CAndroidWinLayoutGroup& group) {
        auto* root = new CAndroidWinLayout;
        root->class_setting = linear_;
        root->root_parent_class = frame_;
        root->name.SetHashedText(u"主窗口");
        root->identity = group.NewIdentity();
        root->attrs.SetValue(u"p_layout_width_type", u"match_parent");
        root->attrs.SetValue(u"p_layout_height_type", u"match_parent");
        root->attrs.SetValue(u"orientation", u"vertical");
        group.layouts.Add(root);
    }

    LAYOUT_DESIGNER_CONTENT Content() {
        LAYOUT_DESIGNER_CONTENT c;
        c.class_name = u"主窗口";
        for (int64_t i = 0; i < settings_.GetCount(); ++i) c.settings.push_back(settings_.GetAt(i));
        c.services = &services_;
        return c;
    }

    CWinControlSetting* button_;
    CWinControlSetting* check_;
};
