// Layout texts read from program attributes: a window class and two member
// controls whose layout attributes (portrait and landscape) hold the input,
// split at 0x01 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../tests/designer/designertesting.h"
#include "../fuzzinput.h"
#include "android/designer/androidwincontrol.h"
#include "foundation/stream.h"

namespace {

// This attribute holds the portrait layout text of an element, and the next one holds the
// landscape text.
constexpr const char16_t* kLayout = u"@安卓.窗口.布局";
constexpr const char16_t* kLayoutLand = u"@安卓.窗口.布局.land";

// Built once and shared by every input. It holds three control settings: a frame and a list, both
// made as containers, and a button, which is not. All three are also added to all.
struct Settings {
    CWidgetHelperSet helpers;
    ElementPool pool;
    CAutoDestroyWinControlSettingArray all;
    CWinControlSetting* frame;
    CWinControlSetting* list;
    CWinControlSetting* button;
    Settings() {
        frame = MakeSetting(pool.Add(PRG_CLASS, u"框架布局"),
                            u"native_class = FrameLayout\nhelper = \"layout_helper.FrameLayout.1\"\n"
                            u"child { attr { name = \"@p_layout_horz_align\" shown_name = 水平 data_type = string } }",
                            true, helpers);
        list = MakeSetting(pool.Add(PRG_CLASS, u"线性布局"),
                           u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"\n"
                           u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string\n"
                           u"  detail_type = enum default_value = vertical\n"
                           u"  item { name = vertical shown_name = 纵向 } item { name = horizontal shown_name = 横向 } } }\n"
                           u"child { attr { name = \"@layout_weight\" shown_name = 权重 data_type = double } }",
                           true, helpers);
        button = MakeSetting(pool.Add(PRG_CLASS, u"按钮"),
                             u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                             u"self { attr { name = \"@text\" shown_name = 文本 data_type = string default_value = OK } }",
                             false, helpers);
        all.AddSetting(frame);
        all.AddSetting(list);
        all.AddSetting(button);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // There is no lower size limit; an empty input gives six empty texts.
    if (size > 16384) return 0;
    static Settings* settings = new Settings;
    // The input is split into six texts. The loop runs to i == size, so the bytes after the last
    // 0x01 also become a text. Once six texts are filled it stops, so bytes after a sixth 0x01 are
    // never read. For example, "a\x01b" gives parts[0] = "a", parts[1] = "b", and the other four
    // stay empty.
    std::vector<std::u16string> parts(6);
    size_t part = 0, from = 0;
    for (size_t i = 0; i <= size && part < parts.size(); ++i) {
        if (i == size || data[i] == 1) {
            // Each text is cut at its first 0 unit, so a 0 byte inside a part ends that part's
            // text early.
            parts[part++] = fuzz::UpToZero(fuzz::Text(data + from, i - from));
            from = i + 1;
        }
    }
    ElementPool pool;
    // Texts 0 to 2 are the portrait layouts, and texts 3 to 5 the landscape layouts, of the
    // window, the panel and the OK button in that order.
    CPrgElement* window = pool.Add(PRG_CLASS, u"主窗口", {{kLayout, parts[0].c_str()}, {kLayoutLand, parts[3].c_str()}});
    CPrgElement* panel = pool.Add(PRG_VARIABLE, u"面板", {{kLayout, parts[1].c_str()}, {kLayoutLand, parts[4].c_str()}});
    CPrgElement* ok = pool.Add(PRG_VARIABLE, u"确定", {{kLayout, parts[2].c_str()}, {kLayoutLand, parts[5].c_str()}});
    // The panel is laid out with the list setting and the OK button with the button setting.
    std::vector<LAYOUT_MEMBER> members{{panel, settings->list}, {ok, settings->button}};
    CAndroidWinLayoutGroup group;
    RecordingSink sink;
    // Ids are assigned and layouts written only when loading succeeds; otherwise the input ends
    // here, and any reports go to sink.
    if (group.LoadFromWindowClass(window, settings->list, settings->frame, members.data(), int64_t(members.size()),
                                  &sink)) {
        group.AssignControlIds();
        // Each layout is written to a fresh memory buffer. The bytes are thrown away, since only
        // the writing itself is exercised.
        for (int64_t i = 0; i < group.GetLayoutCount(); ++i) {
            CMemBuffer bytes;
            CMemoryOutputStream out(bytes);
            group.GetLayout(i)->WriteTo(out);
        }
    }
    return 0;
}
