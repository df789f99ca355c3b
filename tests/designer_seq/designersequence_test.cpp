// Random sequences of the layout designer's operations over random windows
// (two or three variants, nested containers, controls placed differently
// per variant, variants the load refuses), run in the designer dialog
// (offscreen): the model's edits, the attribute grid's rows of every kind
// (text, number, dimension, colour, flags, image, a container's child
// attributes, values it refuses), drags on the surface and in the tree,
// palette groups opened by their headers and their classes dragged onto the
// surface, Esc in the middle of a drag, the variant buttons with qualifiers
// aapt reads alike, Cancel, and the mouse on 确定 and 取消 (a refused text
// the grid's editor still shows keeps the dialog open; otherwise they end
// it as they do, and the sequence with it); after every step:
// - no variant holds one identity twice;
// - the layouts written back give every control of every variant its
//   member, and read back they are the designer's trees, in every variant;
// at the end of a sequence:
// - undoing every step gives back the program as loaded (written back with
//   nothing changed), redoing every step the last state;
// - on a sample of the sequences, the generated project has no error the
//   loaded program did not have, and its layouts package with aapt.
// The first sequences replay the faults this test was made for, and the
// seeds that once failed (with the steps of their time). A failing
// sequence prints its seed; DESIGNER_SEQ_SEED=<seed> DESIGNER_SEQ_COUNT=1
// replays it. DESIGNER_SEQ_SECONDS runs sequences for that long instead of a
// count, DESIGNER_SEQ_AAPT_EVERY=n builds every n-th sequence (1: all).
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "android/designer/androidqualifier.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/drawerwindow.h"
#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/qt/layoutattrvalue.h"
#include "android/designer/qt/layoutcontenttree.h"
#include "android/designer/qt/layoutdesignerdialog.h"
#include "android/designer/qt/layouteditmodel.h"
#include "android/designer/qt/padesignerwindow.h"
#include "android/designer/qt/previewsizedialogs.h"
#include "android/designer/qt/qualifierfields.h"
#include "ide/ui/imagelistbox.h"
#include "platform/fakeuiservices.h"
#include "progdoc/literals.h"
#include "designertesting.h"
#include "fakemodifier.h"
#include "outputfixture.h"
#include "tooltest.h"

namespace {

using Lines = std::vector<std::u16string>;

// Sequences a run replays by default: fewer in the sanitizer build, where
// each (a dialog, its grid and surface, every step written back and read
// again) costs many times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kDefaultSequences = 40;
#else
constexpr int64_t kDefaultSequences = 300;
#endif

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// Qualifiers the dialog's picker can give, with spellings aapt reads as
// one folder (letter case, leading zeros, an implied version) and a
// one-digit network code.
const char16_t* const kQualifierPool[] = {u"land",    u"port",     u"sw600dp",     u"night",       u"en",
                                          u"land-night", u"en-rUS", u"en-rus",     u"EN",          u"sw0600dp",
                                          u"sw600dp-v13", u"v21",   u"v021",       u"mcc310-mnc0", u"mcc310-mnc00",
                                          u"sw65535dp",   u"w65535dp-h65535dp",      u"v65535",      u"v065535"};

// The base library with rows of every kind: the button's text, colour,
// font size, number, image and flags; the linear layout's padding and its
// children's weight and gravity; the frame layout's children's gravity
// (a control moved from one to the other loses the linear layout's). Names
// with '@' are the helpers' own; the others are written as they are.
std::u16string SequenceLibrary() {
    std::u16string text = kLibrary;
    auto replace = [&text](const std::u16string& from, const std::u16string& to) {
        const size_t at = text.find(from);
        if (at == std::u16string::npos) ADD_FAILURE() << "the library lacks " << gUtf16ToUtf8(from);
        else text.replace(at, from.size(), to);
    };
    replace(u"self { attr { name = \"@text\" shown_name = 文本 data_type = string } }\n",
            u"self { attr { name = \"@text\" shown_name = 文本 data_type = string }"
            u" attr { name = \"@textColor\" shown_name = 文字颜色 data_type = string detail_type = color }"
            u" attr { name = textSize shown_name = 字号 data_type = double detail_type = font_size min_value = 1 max_value = 200 }"
            u" attr { name = maxLines shown_name = 最多行数 data_type = int min_value = 1 max_value = 10 }"
            u" attr { name = background shown_name = 背景 data_type = string detail_type = drawable_res_file }"
            u" attr { name = gravity shown_name = 重力 data_type = string detail_type = flags"
            u" item { name = center shown_name = 居中 } item { name = left shown_name = 靠左 }"
            u" item { name = bottom shown_name = 靠下 } } }\n");
    replace(u"shown_name = 方向 data_type = string default_value = vertical } }\n",
            u"shown_name = 方向 data_type = string default_value = vertical }"
            u" attr { name = padding shown_name = 内边距 data_type = double detail_type = dim min_value = 0 max_value = 100 } }"
            u"\\nchild { attr { name = \"@layout_weight\" shown_name = 权重 data_type = double min_value = 0 max_value = 100 }"
            u" attr { name = layout_gravity shown_name = 布局重力 data_type = string detail_type = flags"
            u" item { name = center shown_name = 居中 } item { name = right shown_name = 靠右 } } }\n");
    replace(u"helper = \"layout_helper.FrameLayout.1\"\n",
            u"helper = \"layout_helper.FrameLayout.1\"\\nchild { attr { name = layout_gravity shown_name = 布局重力"
            u" data_type = string detail_type = flags item { name = center shown_name = 居中 }"
            u" item { name = bottom shown_name = 靠下 } } }\n");
    // a class of a palette group of its own
    text += u"class ImageBox : AndroidView\n"
            u"  attr @安卓.窗口组件.布局配置 = native_class = ImageView\\nhelper = \"layout_helper.View.1\"\\n"
            u"category = 图片组件\n";
    return text;
}

// A small picture for the image rows (made once).
const std::u16string& PicturePath() {
    static const std::u16string path = [] {
        const std::string file = ::testing::TempDir() + "seqpic.png";
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString(file));
        return gUtf8ToUtf16(file);
    }();
    return path;
}

// A random window program: the window's document as an outline. Members
// are named m1, m2, ...; buttons, linear and frame layouts; each variant
// nests them its own way; sometimes a member carries a variant the window
// lacks (kept, 69), the window a repeated qualifier (113) or one the
// designer does not know (112).
std::u16string RandomWindow(std::mt19937& rng) {
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    std::vector<std::u16string> variants{u""};
    std::vector<std::u16string> offered{u"land", u"sw600dp", u"night"};
    std::shuffle(offered.begin(), offered.end(), rng);
    const size_t extra = 1 + rng() % 2;
    for (size_t i = 0; i < extra; ++i) variants.push_back(offered[i]);
    const int count = 3 + int(rng() % 5);
    std::vector<int> kind(static_cast<size_t>(count));
    for (int& k : kind) k = chance(55) ? 0 : chance(70) ? 1 : 2;
    auto name_of = [](int i) { return u"m" + gUtf8ToUtf16(std::to_string(i + 1)); };
    auto id_of = [](int i) { return gUtf8ToUtf16(std::to_string(i + 1)); };
    // parent per variant: -1 the root, else an earlier container
    std::vector<std::vector<int>> parent(variants.size(), std::vector<int>(size_t(count), -1));
    for (size_t v = 0; v < variants.size(); ++v)
        for (int i = 0; i < count; ++i) {
            if (v > 0 && chance(65)) {
                parent[v][size_t(i)] = parent[0][size_t(i)];
                continue;
            }
            std::vector<int> containers;
            for (int j = 0; j < i; ++j)
                if (kind[size_t(j)] != 0) containers.push_back(j);
            if (!containers.empty() && chance(50)) parent[v][size_t(i)] = containers[rng() % containers.size()];
        }
    auto attribute = [](const std::u16string& qualifier) {
        return qualifier.empty() ? std::u16string(u"@安卓.窗口.布局") : u"@安卓.窗口.布局." + qualifier;
    };
    const char16_t* texts[] = {u"甲", u"OK", u"x1", u""};
    const char16_t* orientations[] = {u"vertical", u"horizontal", u""};
    std::u16string out = u"package com.example.demo\n  attr @安卓.系统需求 = 19\nclass 启动类 : AndroidActivity\n";
    for (const std::u16string& q : variants) {
        const std::u16string o = orientations[rng() % 3];
        out += u"  attr " + attribute(q) + u" = " + (o.empty() ? u"" : u"orientation = " + o) + u"\n";
    }
    const bool repeat = std::find(variants.begin(), variants.end(), u"sw600dp") != variants.end() && chance(10);
    const bool unknown = chance(8);
    if (repeat) out += u"  attr @安卓.窗口.布局.sw600 = orientation = horizontal\n";
    if (unknown) out += u"  attr @安卓.窗口.布局.xxxhdpi = orientation = horizontal\n";
    const bool kept = chance(30);
    for (int i = 0; i < count; ++i) {
        const int k = kind[size_t(i)];
        out += std::u16string(u"  var ") + (k == 0 ? u"按钮 " : k == 1 ? u"线性布局 " : u"框架布局 ") + name_of(i) + u"\n";
        for (size_t v = 0; v < variants.size(); ++v) {
            std::u16string text;
            auto add = [&](const std::u16string& key, const std::u16string& value) {
                if (value.empty()) return;
                if (!text.empty()) text += u" ";
                text += key + u" = " + value;
            };
            if (k == 0) add(u"text", texts[rng() % 4]);
            if (k == 1) add(u"orientation", orientations[rng() % 3]);
            if (k != 0) add(u"ctrl_id", id_of(i));
            if (parent[v][size_t(i)] >= 0) add(u"parent_id", id_of(parent[v][size_t(i)]));
            if (text.empty() && v > 0 && chance(40)) continue;
            out += u"    attr " + attribute(variants[v]) + u" = " + text + u"\n";
        }
        if (i == 0 && kept) out += u"    attr @安卓.窗口.布局.port = text = 竖\n";
        if (i == 0 && repeat) out += u"    attr @安卓.窗口.布局.sw600 = text = 宽\n";
        if (i == 0 && unknown) out += u"    attr @安卓.窗口.布局.xxxhdpi = text = 超\n";
    }
    return out;
}

// The window of the designer faults: [甲, 乙, 框, 丙], with 丙 inside 框 in
// land; 甲 carries a port variant the window lacks; the window stores its
// orientation equal to the default, and carries sw600 twice.
constexpr const char16_t* kFaultWindow =
    u"package com.example.demo\n"
    u"  attr @安卓.系统需求 = 19\n"
    u"class 启动类 : AndroidActivity\n"
    u"  attr @安卓.窗口.布局 = orientation = vertical\n"
    u"  attr @安卓.窗口.布局.land = orientation = horizontal\n"
    u"  var 按钮 jia\n"
    u"    attr @安卓.窗口.布局 = text = 甲\n"
    u"    attr @安卓.窗口.布局.land = text = 横向甲\n"
    u"    attr @安卓.窗口.布局.port = text = 竖\n"
    u"  var 按钮 yi\n"
    u"    attr @安卓.窗口.布局 = text = 乙\n"
    u"  var 线性布局 kuang\n"
    u"    attr @安卓.窗口.布局 = ctrl_id = 1\n"
    u"    attr @安卓.窗口.布局.land = ctrl_id = 1 orientation = horizontal\n"
    u"  var 按钮 bing\n"
    u"    attr @安卓.窗口.布局 = text = 丙\n"
    u"    attr @安卓.窗口.布局.land = parent_id = 1 text = 横向丙\n";

std::u16string FaultWindowWithRepeat() {
    std::u16string text = kFaultWindow;
    const std::u16string after = u"orientation = horizontal\n";
    text.insert(text.find(after) + after.size(), u"  attr @安卓.窗口.布局.sw600 = orientation = vertical\n"
                                                u"  attr @安卓.窗口.布局.sw600dp = orientation = horizontal\n");
    return text;
}

// One sequence's program: the library and the window document, the widget
// classes loaded from the library, and the generator's project folders.
class SequenceWorld : public OutputTest {
public:
    void TestBody() override {}
    using OutputTest::Generate;

    explicit SequenceWorld(const std::u16string& outline) : outline_(outline), services_(&helpers_.view, &helpers_.frame_layout) {
        AddDocument(SequenceLibrary(), "library.q");
        AddDocument(outline, "main.q");
        window_ = Find(u"启动类");
        CPrgElementGroup& library = documents_.GetAt(0)->doc->GetRootGroup();
        std::map<std::u16string, CWinControlSetting*> by_name;
        const std::map<std::u16string, std::u16string> bases = {
            {u"AndroidViewGroup", u"AndroidView"}, {u"线性布局", u"AndroidViewGroup"},
            {u"框架布局", u"AndroidViewGroup"},     {u"按钮", u"AndroidView"},
            {u"ImageBox", u"AndroidView"}};
        for (int64_t i = 0; i < library.GetCount(); ++i) {
            CPrgElement* cls = library.GetElementAt(i);
            const PRG_ELEMENT_ATTR* a = cls->FindAttribute(u"@安卓.窗口组件.布局配置");
            if (!a) continue;
            const std::u16string name = cls->GetText();
            CMemBuffer text;
            gUnquoteTextLiteral(a->GetValue(), text);
            const bool container = name != u"AndroidView" && name != u"按钮" && name != u"ImageBox";
            CWinControlSetting* s = MakeSetting(cls, text.GetText(), container, helpers_);
            settings_.AddSetting(s);
            by_name[name] = s;
        }
        for (auto& [name, setting] : by_name)
            if (bases.count(name)) setting->next = by_name[bases.at(name)];
        list_ = by_name[u"线性布局"];
        frame_ = by_name[u"框架布局"];
        for (auto& [name, setting] : by_name) classes_[name] = setting;
    }

    // The members of a window class with their settings (a type written
    // with its package counts as the plain class).
    std::vector<LAYOUT_MEMBER> Pairs(CPrgElement* window) const {
        std::vector<LAYOUT_MEMBER> pairs;
        CPrgElementGroup* members = window->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i) {
            CPrgElement* m = members->GetElementAt(i);
            if (m->GetType() != PRG_VARIABLE) continue;
            std::u16string type = m->GetTypeText();
            if (const size_t dot = type.rfind(u'.'); dot != std::u16string::npos) type = type.substr(dot + 1);
            auto found = classes_.find(type);
            if (found != classes_.end()) pairs.push_back({m, found->second});
        }
        return pairs;
    }
    bool Load(CAndroidWinLayoutGroup& group, CPrgElement* window) {
        const std::vector<LAYOUT_MEMBER> pairs = Pairs(window);
        return group.LoadFromWindowClass(window, list_, frame_, pairs.data(), int64_t(pairs.size()), &load_sink_);
    }

    // The window class as stored: its name and layout attributes, and each
    // member's type, name and attributes, in order.
    static std::u16string Dump(const CPrgElement* window) {
        std::u16string out = window->GetText();
        out += u"\n";
        auto attrs = [&](const CPrgElement* e) {
            for (int64_t i = 0; i < e->GetAttributeCount(); ++i)
                out += u"  " + std::u16string(e->GetAttributeAt(i)->GetName()) + u" = " +
                       e->GetAttributeAt(i)->GetValue() + u"\n";
        };
        attrs(window);
        const CPrgElementGroup* members = window->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i) {
            const CPrgElement* m = members->GetElementAt(i);
            out += u"var " + std::u16string(m->GetTypeText()) + u" " + m->GetText() + u"\n";
            attrs(m);
        }
        return out;
    }

    // Each variant's tree by qualifier: name, class and the attributes
    // (without the numbering that only the stored form has), indented.
    static std::map<std::u16string, Lines> Trees(const CAndroidWinLayoutGroup& group) {
        std::map<std::u16string, Lines> trees;
        for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
            const CAndroidWinLayout* root = group.GetLayout(l);
            Lines& lines = trees[root->qualifier.GetText() ? root->qualifier.GetText() : u""];
            auto walk = [&](auto&& self, const CAndroidWinControl* c, const std::u16string& indent) -> void {
                std::u16string line = indent + (c->name.GetText() ? c->name.GetText() : u"") + u" : " +
                                      (c->class_setting ? c->class_setting->GetClassName() : u"?");
                for (int64_t i = 0; i < c->attrs.GetCount(); ++i) {
                    const std::u16string key = c->attrs.GetKeyAt(i);
                    if (key != u"ctrl_id" && key != u"parent_id") line += u" " + key + u"=" + c->attrs.GetValueAt(i);
                }
                lines.push_back(line);
                for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i), indent + u"  ");
            };
            walk(walk, root, u"");
        }
        return trees;
    }

    // Writes the model's layouts back into a fresh copy of the window
    // document, as OK would; `stored` receives the copy's window as stored.
    // Answers what is wrong ("" when every invariant holds).
    std::string Check(CLayoutEditModel& model, std::u16string* stored) {
        const CAndroidWinLayoutGroup& group = model.GetGroup();
        for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
            std::set<uint64_t> seen;
            bool twice = false;
            auto walk = [&](auto&& self, const CAndroidWinControl* c) -> void {
                twice = twice || !seen.insert(c->identity).second;
                for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
            };
            walk(walk, group.GetLayout(l));
            if (twice) return "a variant holds one identity twice";
        }
        CPrgDocData* fresh = progbuilder::BuildDocument(outline_);
        CPrgDocList list;
        list.Append(documents_.GetAt(0)->doc, 0, documents_.GetAt(0)->GetPath());
        list.Append(fresh, 1, u"/p/fresh.q");
        fresh->Release();
        CPrgElement* window = progbuilder::FindPath(fresh->GetRootGroup(), u"启动类");
        // the same members in the copy, element for element
        std::map<const CPrgElement*, CPrgElement*> to_fresh{{window_, window}};
        for (int64_t i = 0; i < window_->GetChildCount(1); ++i)
            to_fresh[window_->GetChildGroup(1)->GetElementAt(i)] = window->GetChildGroup(1)->GetElementAt(i);
        CAndroidWinLayoutGroup copy;
        copy.loaded_qualifiers = group.loaded_qualifiers;
        for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
            const CAndroidWinLayout* from = group.GetLayout(l);
            auto* layout = new CAndroidWinLayout;
            from->CopyTo(layout, true, layout);
            layout->qualifier.SetHashedText(from->qualifier.GetText());
            layout->root_parent_class = from->root_parent_class;
            auto remap = [&](auto&& self, CAndroidWinControl* c) -> void {
                if (c->element) c->element = to_fresh.count(c->element) ? to_fresh[c->element] : nullptr;
                for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
            };
            remap(remap, layout);
            copy.layouts.Add(layout);
        }
        gNumberLayoutControls(copy);
        std::vector<LAYOUT_MEMBER> pairs = Pairs(window);
        FakeModifier modifier;
        RecordingSink sink;
        if (!gWriteBackLayouts(&list, copy, window, pairs.data(), int64_t(pairs.size()), &modifier, &sink))
            return "the write-back failed";
        if (stored) *stored = Dump(window);
        // every control of every variant has its member
        std::set<std::u16string> members;
        for (int64_t i = 0; i < window->GetChildCount(1); ++i) members.insert(window->GetChildGroup(1)->GetElementAt(i)->GetText());
        for (int64_t l = 0; l < group.GetLayoutCount(); ++l) {
            CMemBuffer all;
            group.GetLayout(l)->CollectDescendants(all);
            for (int64_t i = 0; i < all.GetItemCount(); ++i) {
                const auto* c = static_cast<const CAndroidWinControl*>(all.GetPointerAt(i));
                if (!members.count(c->name.GetText() ? c->name.GetText() : u""))
                    return "no member for " + gUtf16ToUtf8(c->name.GetText()) + " of variant " +
                           gUtf16ToUtf8(group.GetLayout(l)->qualifier.GetText());
            }
        }
        CAndroidWinLayoutGroup again;
        if (!Load(again, window)) return "the written program does not load";
        const auto want = Trees(group), got = Trees(again);
        if (want != got) {
            std::string text = "read back:\n";
            for (const auto& [q, lines] : got) {
                text += "[" + gUtf16ToUtf8(q) + "]\n";
                for (const auto& line : lines) text += gUtf16ToUtf8(line) + "\n";
            }
            text += "designed:\n";
            for (const auto& [q, lines] : want) {
                text += "[" + gUtf16ToUtf8(q) + "]\n";
                for (const auto& line : lines) text += gUtf16ToUtf8(line) + "\n";
            }
            return "the layouts read back differ from the designer's trees\n" + text + gUtf16ToUtf8(Dump(window));
        }
        return "";
    }

    // The generator's error texts.
    std::set<std::u16string> Errors() const {
        std::set<std::u16string> errors;
        for (const auto& m : sink_.messages)
            if (m.kind == MESSAGE_KIND_ERROR) errors.insert(m.text);
        return errors;
    }
    // Packages the generated project; "" or aapt's complaint.
    std::string Package() {
        std::string log;
        const int code = RunTool({kAapt, "package", "-f", "-M", android_ + "AndroidManifest.xml", "-S", android_ + "res",
                                  "-I", kFrameworkRes, "-F", root_ + "demo.apk"},
                                 log);
        return code == 0 ? "" : "aapt refused the layouts (" + std::to_string(code) + "): " + log;
    }
    // OK: the model's layouts written into this world's program.
    bool WriteBack(CLayoutEditModel& model) {
        model.NumberControls();
        std::vector<LAYOUT_MEMBER> pairs = Pairs(window_);
        FakeModifier modifier;
        RecordingSink sink;
        const bool ok = gWriteBackLayouts(&documents_, model.GetGroup(), window_, pairs.data(), int64_t(pairs.size()),
                                          &modifier, &sink);
        // The generator's fixture resolves plain class names only; a new
        // member's type names the library's package.
        for (int64_t i = 0; i < window_->GetChildCount(1); ++i) {
            CPrgElement* m = window_->GetChildGroup(1)->GetElementAt(i);
            const std::u16string type = m->GetTypeText();
            if (const size_t dot = type.rfind(u'.'); dot != std::u16string::npos) m->SetTypeText(type.substr(dot + 1).c_str());
        }
        return ok;
    }

    std::u16string outline_;
    CLayoutDesignerServices services_;
    CPrgElement* window_ = nullptr;
    CAutoDestroyWinControlSettingArray settings_;
    std::map<std::u16string, CWinControlSetting*> classes_;
    CWinControlSetting* list_ = nullptr;
    CWinControlSetting* frame_ = nullptr;
    RecordingSink load_sink_;
};

// Every control of the edited variant, depth first, the root first.
std::vector<CAndroidWinControl*> ControlsOf(CAndroidWinControl* root) {
    std::vector<CAndroidWinControl*> all;
    auto walk = [&](auto&& self, CAndroidWinControl* c) -> void {
        all.push_back(c);
        for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i));
    };
    if (root) walk(walk, root);
    return all;
}

// Whether a variant has the qualifier, or one aapt reads as the same folder
// (the dialog refuses both).
bool HasQualifier(CLayoutEditModel& model, const std::u16string& q) {
    for (int64_t i = 0; i < model.GetVariantCount(); ++i) {
        const char16_t* other = model.GetGroup().GetLayout(i)->qualifier.GetText();
        if (q == (other ? other : u"") || gIsSameQualifierFolder(q.c_str(), other)) return true;
    }
    return false;
}

// The edited variant's tree by identity and class: what a drag in the tree
// is checked against. An identity of 0 in an expected tree stands for a new
// control (one the tree did not hold before) of that class.
struct ShapeNode {
    uint64_t identity = 0;
    const CWinControlSetting* cls = nullptr;
    bool container = false;
    std::vector<ShapeNode> children;
    // (a copy: its children are those the copied control has in any
    // variant, which this tree of one variant does not tell)
    bool any_children = false;
};

ShapeNode ShapeOf(const CAndroidWinControl* c) {
    ShapeNode n{c->identity, c->class_setting, c->IsContainer(), {}};
    for (int64_t i = 0; i < c->GetChildCount(); ++i) n.children.push_back(ShapeOf(c->GetChild(i)));
    return n;
}

ShapeNode* FindShape(ShapeNode& n, uint64_t identity, ShapeNode** parent = nullptr) {
    for (ShapeNode& child : n.children) {
        if (child.identity == identity) {
            if (parent) *parent = &n;
            return &child;
        }
        if (ShapeNode* found = FindShape(child, identity, parent)) return found;
    }
    return nullptr;
}

bool Inside(const ShapeNode& n, uint64_t identity) {
    if (n.identity == identity) return true;
    for (const ShapeNode& c : n.children)
        if (Inside(c, identity)) return true;
    return false;
}

void CollectIdentities(const ShapeNode& n, std::set<uint64_t>& out) {
    out.insert(n.identity);
    for (const ShapeNode& c : n.children) CollectIdentities(c, out);
}

ShapeNode AsNew(const ShapeNode& n) { return ShapeNode{0, n.cls, n.container, {}, true}; }

// Whether the actual tree is the expected one: the same identities where
// the expected names one, a control the tree did not hold before where it
// names none, and the same classes and order throughout.
bool ShapeMatches(const ShapeNode& expected, const ShapeNode& actual, const std::set<uint64_t>& before) {
    if (expected.identity ? expected.identity != actual.identity : before.count(actual.identity) != 0) return false;
    if (expected.cls != actual.cls) return false;
    if (expected.any_children) return true;
    if (expected.children.size() != actual.children.size()) return false;
    for (size_t i = 0; i < expected.children.size(); ++i)
        if (!ShapeMatches(expected.children[i], actual.children[i], before)) return false;
    return true;
}

std::string ShapeText(const ShapeNode& n) {
    std::string text = std::to_string(n.identity);
    if (n.any_children) return text + "(...)";
    if (n.children.empty()) return text;
    text += "(";
    for (size_t i = 0; i < n.children.size(); ++i) text += (i ? " " : "") + ShapeText(n.children[i]);
    return text + ")";
}

// What a drag of the controls in the tree onto the target leaves, as the
// user expects it: nothing when the drop is refused (onto a dragged control,
// or for a move into one); else the top-most dragged controls (moved, or
// copies of them) in tree order in front of the target, behind it (Ctrl),
// or as the first children of a container (Ctrl) or of the root.
ShapeNode ExpectedAfterTreeDrag(const ShapeNode& before, const std::set<uint64_t>& dragged, uint64_t target,
                                bool copy, bool ctrl, CLayoutEditModel& model, bool& refused) {
    refused = true;
    ShapeNode after = before;
    std::vector<uint64_t> top;
    auto walk = [&](auto&& self, const ShapeNode& n) -> void {
        for (const ShapeNode& c : n.children) {
            if (dragged.count(c.identity)) top.push_back(c.identity);
            else self(self, c);
        }
    };
    walk(walk, before);
    if (top.empty() || dragged.count(target)) return after;
    const ShapeNode* target_node = target == before.identity ? &before : FindShape(after, target);
    if (!target_node) return after;
    if (!copy) {
        for (uint64_t id : top)
            if (Inside(*FindShape(after, id), target)) return after;
        // nor where another variant has the target inside a moved control
        for (int64_t v = 0; v < model.GetVariantCount(); ++v) {
            CAndroidWinLayout* layout = model.GetGroup().GetLayout(v);
            const CAndroidWinControl* there = layout->FindByIdentity(target);
            for (uint64_t id : top) {
                const CAndroidWinControl* moved = layout->FindByIdentity(id);
                for (const CAndroidWinControl* c = there; moved && moved != layout && c; c = c->parent)
                    if (c == moved) return after;
            }
        }
    }
    if (copy) {
        // copies stand in the order of members, which every variant shares
        // (another variant's arrangement may order them otherwise than
        // this tree); a control without a member keeps its place
        const std::vector<uint64_t> order = gMemberOrder(model.GetGroup());
        auto rank = [&](uint64_t id) {
            const auto at = std::find(order.begin(), order.end(), id);
            return at == order.end() ? INT64_MAX : int64_t(at - order.begin());
        };
        std::stable_sort(top.begin(), top.end(), [&](uint64_t a, uint64_t b) { return rank(a) < rank(b); });
    }
    const bool target_container = target_node->container;
    std::vector<ShapeNode> placed;
    for (uint64_t id : top) {
        ShapeNode* parent = nullptr;
        ShapeNode* node = FindShape(after, id, &parent);
        if (copy) {
            placed.push_back(AsNew(*node));
        } else {
            placed.push_back(*node);
            parent->children.erase(parent->children.begin() + (node - parent->children.data()));
        }
    }
    const bool into = target == before.identity || (ctrl && target_container);
    ShapeNode* parent = nullptr;
    size_t position = 0;
    if (into) {
        parent = target == before.identity ? &after : FindShape(after, target);
    } else {
        ShapeNode* node = FindShape(after, target, &parent);
        position = size_t(node - parent->children.data()) + (ctrl ? 1 : 0);
    }
    parent->children.insert(parent->children.begin() + position, placed.begin(), placed.end());
    refused = false;
    return after;
}

// Events posted while events are handled (an editor's commit, then the
// grid's reopening of a refused row) take a few rounds.
void SettleEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void SendMouse(QWidget* to, QEvent::Type type, const QPoint& local, Qt::MouseButtons held, Qt::KeyboardModifiers mods,
               Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held, mods);
    QApplication::sendEvent(to, &event);
}

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

// The designer dialog on a sequence's program, shown offscreen; its
// pickers answer from the sequence, its message boxes are recorded.
struct DialogRun {
    explicit DialogRun(SequenceWorld& w) : world(w) {}
    bool Open() {
        CAndroidWinLayoutGroup group;
        if (!world.Load(group, world.window_)) return false;
        LAYOUT_DESIGNER_CONTENT content;
        content.class_name = u"启动类";
        for (int64_t i = 0; i < world.settings_.GetCount(); ++i) content.settings.push_back(world.settings_.GetAt(i));
        content.services = &world.services_;
        // (the base classes are "@禁止创建对象" in the real library: no palette entry)
        content.not_creatable = {world.classes_[u"AndroidView"], world.classes_[u"AndroidViewGroup"]};
        if (!dialog.Load(content, group)) return false;
        dialog.GetModel().SetCurrentVariant(0);
        dialog.SetPickQualifier([this](QWidget*, std::u16string& q) {
            q = qualifier;
            return true;
        });
        dialog.GetGrid()->SetPickColour([this](QWidget*, uint32_t, uint32_t& c) {
            c = colour;
            return true;
        });
        dialog.GetGrid()->SetPickFile([](QWidget*, const std::u16string&) { return PicturePath(); });
        dialog.resize(1000, 800);
        dialog.show();
        SettleEvents();
        return true;
    }
    CLayoutEditModel& Model() { return dialog.GetModel(); }
    // Copies (or renames) the variant in the list's row under a qualifier
    // through the variant buttons.
    void VariantButton(bool copy, int row, const std::u16string& q) {
        qualifier = q;
        dialog.GetVariantList()->setCurrentRow(row);
        if (copy) dialog.CopyVariant();
        else dialog.RenameVariant();
    }

    // Gives a widget of the dialog the focus, as a click does; false when
    // it did not take it.
    bool Focus(QWidget* widget) {
        // the page of the tabs that holds it first (the grid's or the tree's)
        if (auto* tabs = dialog.findChild<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(widget)) tabs->setCurrentIndex(i);
        if (!dialog.isActiveWindow()) {
            dialog.activateWindow();
            SettleEvents();
        }
        widget->setFocus(Qt::MouseFocusReason);
        SettleEvents();
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    }
    // A button of the dialog by its text.
    QPushButton* Button(const char16_t* text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf16(text)) return b;
        return nullptr;
    }

    SequenceWorld& world;
    CFakeUiServices ui;
    CLayoutDesignerDialog dialog;
    std::u16string qualifier;
    uint32_t colour = 0x00336699;
    // A step ended the dialog as the rules say (确定, or 取消 without
    // changes or answered 是): the sequence takes no more steps.
    bool ended = false;
};

// A value for a row of the grid, by its label: valid and refused ones, the
// row's own choices; false when the sequence leaves the row alone.
bool RowValue(std::mt19937& rng, const QString& label, const std::vector<std::u16string>& choices,
              std::u16string& picked) {
    auto from = [&](std::initializer_list<const char16_t*> pool) {
        picked = *(pool.begin() + rng() % pool.size());
        return true;
    };
    const std::u16string l = label.toStdU16String();
    if (l == u"名称") return from({u"m1", u"新名", u"1bad", u"n7"});
    if (l == u"文本") return from({u"确定", u"a<b & \"c\"", u"", u"OK", u"\"\""});
    if (l == u"方向") return from({u"vertical", u"horizontal", u""});
    if (l == u"文字颜色") return from({u"#F00", u"#80ff0000", u"red", u"#GG00", u"不设置", u"其它...", u""});
    if (l == u"字号" || l == u"内边距" || l == u"权重") return from({u"12", u"0.5", u"-3", u"12abc", u"", u" 7 "});
    if (l == u"最多行数") return from({u"3", u"12", u"-3", u"12abc", u""});
    if (l == u"背景") return from({u"", u"<browse>"});
    if (choices.empty()) return false;
    picked = choices[rng() % choices.size()];
    return true;
}

// The rows of the grid that take a value (enabled, not a group).
std::vector<QTreeWidgetItem*> ValueRows(CLayoutAttrGrid* grid) {
    std::vector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(grid); *it; ++it)
        if (!(*it)->isDisabled() && (*it)->childCount() == 0) rows.push_back(*it);
    return rows;
}

// The variant list shows the variants, the edited one marked; when the
// step changed the edited variant, the list's selection went with it.
std::string VariantListFailure(DialogRun& run, int64_t edited_before) {
    CLayoutEditModel& model = run.Model();
    CImageListBox* list = run.dialog.GetVariantList();
    if (list->count() != model.GetVariantCount()) return "the variant list has another count of variants";
    for (int i = 0; i < list->count(); ++i) {
        const char16_t* q = model.GetGroup().GetLayout(i)->qualifier.GetText();
        const QString shown = q && *q ? QString::fromStdU16String(q) : QString::fromStdU16String(gDefaultLayoutLabel());
        if (list->item(i)->text() != shown) return "the variant list shows another variant at " + std::to_string(i);
        if (list->GetItemImage(i) != (i == model.GetCurrentIndex() ? 1 : 2))
            return "the variant list marks another variant as edited";
    }
    if (model.GetCurrentIndex() != edited_before && list->currentRow() != model.GetCurrentIndex())
        return "the variant list's selection stayed on variant " + std::to_string(list->currentRow()) +
               " when variant " + std::to_string(model.GetCurrentIndex()) + " became the edited one";
    return "";
}

// The steps a sequence draws from: those of the first runs (the seeds
// that failed then replay with them), and all.
enum class StepSet { First, All };

// The texts of RowValue that no row takes.
bool IsRefusedText(const QString& text) {
    return text == QStringLiteral("12abc") || text == QStringLiteral("red") || text == QStringLiteral("#GG00");
}

// The grid's open editor (null when none) and the text it shows.
QWidget* OpenGridEditor(CLayoutAttrGrid* grid, QString& text) {
    for (QTreeWidgetItemIterator it(grid); *it; ++it) {
        QWidget* editor = grid->indexWidget(grid->indexFromItem(*it, 1));
        if (!editor || !editor->isVisible()) continue;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text();
        else if (auto* inner = editor->findChild<QLineEdit*>()) text = inner->text();
        return editor;
    }
    return nullptr;
}

// A text the row refuses typed into a number or colour row's editor and
// Enter, as a user does: the grid says why and opens the editor on it
// again. Answers what it did ("" when the grid shows no such row).
std::string TypeRefusedText(std::mt19937& rng, DialogRun& run, std::string& failure) {
    CLayoutAttrGrid* grid = run.dialog.GetGrid();
    std::vector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItem* row : ValueRows(grid)) {
        const std::u16string l = row->text(0).toStdU16String();
        if (l == u"字号" || l == u"内边距" || l == u"权重" || l == u"最多行数" || l == u"文字颜色") rows.push_back(row);
    }
    if (rows.empty()) return "";
    QTreeWidgetItem* row = rows[rng() % rows.size()];
    const bool colour = row->text(0) == QString::fromUtf16(u"文字颜色");
    const QString text = colour ? (rng() % 2 ? QStringLiteral("red") : QStringLiteral("#GG00")) : QStringLiteral("12abc");
    const std::string what = "grid " + row->text(0).toStdString() + " editor: " + text.toStdString() + " typed, Enter";
    if (!run.Focus(grid)) failure = "the focus did not go to the grid";
    grid->setCurrentItem(row, 1);
    if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
    QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
    auto* combo = qobject_cast<QComboBox*>(editor);
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
    if (!line) {
        if (failure.empty()) failure = "the row " + row->text(0).toStdString() + " opened no text editor";
        return what;
    }
    const size_t boxes = run.ui.boxes.size();
    line->setFocus();
    line->setText(text);
    SendKey(line, Qt::Key_Return);
    SettleEvents();
    QString shown;
    if (failure.empty() && (run.ui.boxes.size() != boxes + 1 || !OpenGridEditor(grid, shown) || shown != text))
        failure = "the refused text was not refused once with the editor open on it again";
    return what;
}

// At the end of a sequence: a refused text the grid's editor still shows
// keeps the dialog open at 确定 or 取消 (one box), and Esc in the editor
// gives it up. Answers what went wrong ("" when nothing).
std::string GiveUpRefusedText(DialogRun& run, bool ok) {
    CLayoutAttrGrid* grid = run.dialog.GetGrid();
    QString shown;
    if (!OpenGridEditor(grid, shown) || !IsRefusedText(shown)) return "";
    run.ui.answers.clear();
    const size_t boxes = run.ui.boxes.size();
    if (ok) run.dialog.OnOk();
    else run.dialog.reject();
    SettleEvents();
    if (run.ui.boxes.size() != boxes + 1 || !run.dialog.isVisible())
        return std::string(ok ? "确定" : "取消") + " did not refuse the refused text " + shown.toStdString() + " again";
    QString again;
    QWidget* editor = OpenGridEditor(grid, again);
    if (!editor || again != shown) return "the editor did not open on the refused text again";
    QWidget* focus = QApplication::focusWidget();
    SendKey(focus && (focus == editor || editor->isAncestorOf(focus)) ? focus : editor, Qt::Key_Escape);
    SettleEvents();
    if (OpenGridEditor(grid, again) && IsRefusedText(again)) return "Esc did not give up the refused text";
    return "";
}

// A dialog's button clicked with the mouse through Qt (the press gives the
// button the focus, as a user's does).
void ClickButton(DialogRun& run, QPushButton* button) {
    if (!run.dialog.isActiveWindow()) {
        run.dialog.activateWindow();
        SettleEvents();
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

// One random operation of the dialog; answers what it did (`failure`: what
// went wrong in the dialog itself).
std::string RandomStep(std::mt19937& rng, DialogRun& run, std::string& failure, StepSet step_set) {
    CLayoutEditModel& model = run.Model();
    SequenceWorld& world = run.world;
    auto pick = [&](size_t n) { return size_t(rng() % std::max<size_t>(n, 1)); };
    std::vector<CAndroidWinControl*> all = ControlsOf(model.GetCurrent());
    auto any = [&] { return all[pick(all.size())]; };
    auto name = [](const CAndroidWinControl* c) { return gUtf16ToUtf8(c->name.GetText() ? c->name.GetText() : u""); };
    const int32_t mode = int32_t(rng() % 3);
    switch (rng() % (step_set == StepSet::First ? 44 : 52)) {
    case 0:
    case 1: {
        std::vector<CAndroidWinControl*> chosen{any()};
        std::string text = "select " + name(chosen[0]);
        for (size_t extra = rng() % 3; extra > 0; --extra) {
            chosen.push_back(any());
            text += "+" + name(chosen.back());
        }
        model.SetSelection(chosen);
        return text;
    }
    case 2: {
        CAndroidWinControl* to = any();
        model.MoveSelection(to, mode, false);
        return "move to " + name(to) + " mode " + std::to_string(mode);
    }
    case 3: {
        CAndroidWinControl* to = any();
        model.MoveSelection(to, mode, true);
        return "shift-drag copy to " + name(to) + " mode " + std::to_string(mode);
    }
    case 4:
    case 5: model.CopySelection(); return "copy";
    case 6: model.CutSelection(); return "cut";
    case 7:
    case 8: {
        const int32_t paste = int32_t(rng() % 3) - 1;
        model.Paste(paste);
        return "paste mode " + std::to_string(paste);
    }
    case 9: model.DeleteSelection(); return "delete";
    case 10:
    case 11: {
        // a grid edit on the selection: a text or the orientation, default
        // and empty values among them
        const char16_t* texts[] = {u"确定", u"a<b & \"c\"", u"", u"OK", u"\"\""};
        const char16_t* orientations[] = {u"vertical", u"horizontal", u""};
        // (the first selected control in tree order: the selection is kept
        // in address order, which differs from run to run)
        CAndroidWinControl* first = nullptr;
        for (CAndroidWinControl* c : all)
            if (!first && model.IsSelected(c)) first = c;
        if (!first) return "grid edit without selection";
        const bool text = rng() % 2 == 0;
        const CWinControlDesignAttr* attr = first->FindDesignAttr(text ? u"text" : u"orientation");
        if (!attr) return "grid edit without the row";
        const char16_t* value = text ? texts[pick(std::size(texts))] : orientations[pick(3)];
        model.SetControlAttribute(attr, -1, value);
        return std::string("grid ") + (text ? "text" : "orientation") + " = " + gUtf16ToUtf8(value);
    }
    case 12: {
        CAndroidWinControl* c = any();
        const char16_t* names[] = {u"m1", u"新名", u"1bad", u"n7"};
        const char16_t* to = names[pick(4)];
        model.RenameControl(c, to);
        return "rename " + name(c) + " to " + gUtf16ToUtf8(to);
    }
    case 13: {
        const char16_t* classes[] = {u"按钮", u"线性布局", u"框架布局"};
        CAndroidWinControl* at = any();
        model.InsertNewControl(world.classes_[classes[pick(3)]], at, mode);
        return "palette drop at " + name(at) + " mode " + std::to_string(mode);
    }
    case 14: {
        const std::u16string q = kQualifierPool[pick(std::size(kQualifierPool))];
        const int64_t from = int64_t(pick(size_t(model.GetVariantCount())));
        if (HasQualifier(model, q)) return "variant copy refused";
        model.AddVariantCopy(from, q.c_str());
        return "variant copy of " + std::to_string(from) + " as " + gUtf16ToUtf8(q);
    }
    case 15: {
        const std::u16string q = kQualifierPool[pick(std::size(kQualifierPool))];
        if (model.GetVariantCount() < 2 || HasQualifier(model, q)) return "variant rename refused";
        const int64_t index = 1 + int64_t(pick(size_t(model.GetVariantCount() - 1)));
        model.SetVariantQualifier(index, q.c_str());
        return "variant " + std::to_string(index) + " renamed " + gUtf16ToUtf8(q);
    }
    case 16: {
        if (model.GetVariantCount() < 2) return "variant delete refused";
        const int64_t index = 1 + int64_t(pick(size_t(model.GetVariantCount() - 1)));
        model.DeleteVariant(index);
        return "variant " + std::to_string(index) + " deleted";
    }
    case 17: {
        const int64_t index = int64_t(pick(size_t(model.GetVariantCount())));
        model.SetCurrentVariant(index);
        return "switch to variant " + std::to_string(index);
    }
    case 18: model.UndoStep(); return "undo";
    case 19: model.RedoStep(); return "redo";
    case 20:
    case 21:
    case 22:
    case 23: {
        // a row of the grid, typed (or picked, or browsed) as the grid takes it
        CLayoutAttrGrid* grid = run.dialog.GetGrid();
        const std::vector<QTreeWidgetItem*> rows = ValueRows(grid);
        if (rows.empty()) return "grid without rows";
        QTreeWidgetItem* row = rows[pick(rows.size())];
        const QString label = (row->parent() ? row->parent()->text(0) + "/" : QString()) + row->text(0);
        std::u16string value;
        if (!RowValue(rng, row->text(0), grid->GetRowChoices(row), value))
            return "grid row " + label.toStdString() + " left alone";
        const size_t boxes = run.ui.boxes.size();
        if (value == u"<browse>") grid->BrowseRowFile(row);
        else grid->CommitRowText(row, value);
        SettleEvents();
        return "grid " + label.toStdString() + " = " + gUtf16ToUtf8(value) +
               (run.ui.boxes.size() > boxes ? " (refused)" : "");
    }
    case 24:
    case 25: {
        // the selection dragged on the surface, with Shift (a copy) or Ctrl
        CPADesignerWindow* surface = run.dialog.GetSurface();
        surface->Relayout();
        CAndroidWinControl* held = nullptr;
        for (CAndroidWinControl* c : all)
            if (!held && c->parent && model.IsSelected(c)) held = c;
        if (!held) return "surface drag without a selected control";
        const UI_RECT from = surface->GetAbsoluteRect(held);
        const UI_RECT root = surface->GetAbsoluteRect(model.GetCurrent());
        const int width = std::max(1, int(root.right - root.left)), height = std::max(1, int(root.bottom - root.top));
        const QPoint to(int(root.left) + int(pick(size_t(width))), int(root.top) + int(pick(size_t(height))));
        const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                              Qt::ShiftModifier | Qt::ControlModifier};
        const Qt::KeyboardModifiers m = mods[pick(4)];
        QWidget* view = surface->viewport();
        const QPoint start(int(from.left + from.right) / 2, int(from.top + from.bottom) / 2);
        if (!surface->BeginDrag(nullptr, view->mapToGlobal(start))) return "surface drag of " + name(held) + " refused";
        surface->DragMouse(view->mapToGlobal(to), false, m);
        surface->DragMouse(view->mapToGlobal(to), true, m);
        SettleEvents();
        return "surface drag of " + name(held) + " to " + std::to_string(to.x()) + "," + std::to_string(to.y()) +
               " modifiers " + std::to_string(int(m));
    }
    case 26: {
        // an item of the content tree dragged onto another (Shift: a copy;
        // Ctrl: behind it, or into a container); what it did is checked
        CLayoutContentTreeCtrl* tree = run.dialog.GetTree();
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
        if (items.size() < 2) return "tree drag without items";
        QTreeWidgetItem* source = items[1 + pick(items.size() - 1)];
        QTreeWidgetItem* target = items[pick(items.size())];
        const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                              Qt::ShiftModifier | Qt::ControlModifier};
        const Qt::KeyboardModifiers m = mods[pick(4)];
        const std::string what = "tree drag of " + source->text(0).toStdString() + " onto " +
                                 target->text(0).toStdString() + " modifiers " + std::to_string(int(m));
        // what the press leaves selected is what is dragged: the selection
        // when the press is on a selected item, else the pressed item
        std::set<uint64_t> dragged;
        if (source->isSelected()) {
            for (QTreeWidgetItem* item : tree->selectedItems())
                if (CAndroidWinControl* c = tree->ControlOf(item)) dragged.insert(c->identity);
        } else if (CAndroidWinControl* c = tree->ControlOf(source)) {
            dragged.insert(c->identity);
        }
        const CAndroidWinControl* target_control = tree->ControlOf(target);
        const ShapeNode before = ShapeOf(model.GetCurrent());
        std::set<uint64_t> identities_before;
        CollectIdentities(before, identities_before);
        tree->scrollToItem(source);
        QWidget* view = tree->viewport();
        const QPoint start = tree->visualItemRect(source).center();
        SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
        SendMouse(view, QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton, m);
        const QPoint end = tree->visualItemRect(target).center();
        const bool drop_seen = view->rect().contains(end) && target_control;
        bool refused = true;
        const ShapeNode expected =
            drop_seen ? ExpectedAfterTreeDrag(before, dragged, target_control->identity, bool(m & Qt::ShiftModifier),
                                              bool(m & Qt::ControlModifier), model, refused)
                      : before;
        SendMouse(view, QEvent::MouseMove, end, Qt::LeftButton, m);
        SendMouse(view, QEvent::MouseButtonRelease, end, Qt::NoButton, m);
        SettleEvents();
        const ShapeNode after = ShapeOf(model.GetCurrent());
        if (!ShapeMatches(expected, after, identities_before))
            failure = "the tree drag left " + ShapeText(after) + " where " + ShapeText(expected) + " was expected (before " +
                      ShapeText(before) + ", dragged " + [&] {
                          std::string t;
                          for (uint64_t id : dragged) t += std::to_string(id) + " ";
                          return t;
                      }() + ")";
        return what + (refused ? " (refused)" : "");
    }
    case 27:
    case 28: {
        // the variant buttons: a copy or a rename under a qualifier of the pool
        const bool copy = rng() % 2 == 0;
        const std::u16string q = kQualifierPool[pick(std::size(kQualifierPool))];
        const int row = copy ? int(pick(size_t(model.GetVariantCount())))
                             : 1 + int(pick(size_t(std::max<int64_t>(1, model.GetVariantCount() - 1))));
        if (row >= model.GetVariantCount()) return "variant rename without a second variant";
        const int64_t before = model.GetVariantCount();
        const size_t boxes = run.ui.boxes.size();
        run.VariantButton(copy, row, q);
        const bool refused = run.ui.boxes.size() > boxes;
        if (model.GetVariantCount() != before + (copy && !refused ? 1 : 0)) failure = "the variant button went wrong";
        return std::string(copy ? "variant copy of " : "variant rename of ") + std::to_string(row) + " as " +
               gUtf16ToUtf8(q) + (refused ? " (refused)" : "");
    }
    case 30:
    case 31:
    case 32: {
        // a key command with the focus on the surface or in the tree
        const struct {
            const char* name;
            int key;
            Qt::KeyboardModifiers mods;
        } keys[] = {{"Del", Qt::Key_Delete, Qt::NoModifier},
                    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
                    {"Ctrl+Shift+V", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
                    {"Ctrl+Alt+V", Qt::Key_V, Qt::ControlModifier | Qt::AltModifier},
                    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
                    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
                    {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier}};
        const auto& k = keys[pick(std::size(keys))];
        const bool in_tree = rng() % 2 == 0;
        QWidget* target = in_tree ? static_cast<QWidget*>(run.dialog.GetTree()) : run.dialog.GetSurface();
        if (!run.Focus(target)) failure = "the focus did not go to the " + std::string(in_tree ? "tree" : "surface");
        const int64_t selectable = int64_t(all.size());
        SendKey(target, k.key, k.mods);
        SettleEvents();
        if (failure.empty() && std::string(k.name) == "Ctrl+A" && int64_t(model.GetSelection().size()) < selectable - 1)
            failure = "Ctrl+A left controls unselected";
        return std::string(k.name) + (in_tree ? " in the tree" : " on the surface");
    }
    case 33: {
        // F2 on a tree item, a name typed into its label, Enter
        CLayoutContentTreeCtrl* tree = run.dialog.GetTree();
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
        if (items.empty()) return "F2 without items";
        QTreeWidgetItem* item = items[pick(items.size())];
        const char16_t* names[] = {u"m1", u"新名", u"1bad", u"n7", u""};
        const char16_t* to = names[pick(std::size(names))];
        // now and then on the caret the tree keeps (the first selected
        // control's item, also after the tree was filled again)
        const bool on_caret = !model.GetSelection().empty() && rng() % 2 == 0;
        CAndroidWinControl* first_selected = nullptr;
        for (CAndroidWinControl* c : all)
            if (!first_selected && model.IsSelected(c)) first_selected = c;
        const std::string what = "F2 on " + (on_caret ? "the caret" : item->text(0).toStdString()) + ", typed " +
                                 gUtf16ToUtf8(to);
        if (!run.Focus(tree)) failure = "the focus did not go to the tree";
        if (!on_caret && step_set == StepSet::First) {
            tree->setCurrentItem(item);
        } else if (!on_caret) {
            // (a click, as a user puts the caret there: it selects the item)
            tree->scrollToItem(item);
            const QPoint at = tree->visualItemRect(item).center();
            SendMouse(tree->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
            SendMouse(tree->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
            SettleEvents();
        }
        SendKey(tree, Qt::Key_F2);
        SettleEvents();
        auto* label = tree->viewport()->findChild<QLineEdit*>();
        if (!label || !label->isVisible()) {
            failure = "F2 in the tree opened no label editor";
            return what;
        }
        if (on_caret && (!tree->currentItem() || !model.IsSelected(tree->ControlOf(tree->currentItem())) ||
                         (model.GetSelection().size() == 1 && tree->ControlOf(tree->currentItem()) != first_selected)))
            failure = "F2 edits an item that is not selected";
        label->setText(QString::fromStdU16String(to));
        SendKey(label, Qt::Key_Return);
        SettleEvents();
        return what;
    }
    case 34: {
        // Del in the variant list (the default layout is refused)
        CImageListBox* list = run.dialog.GetVariantList();
        const int row = int(pick(size_t(list->count())));
        const int64_t before = model.GetVariantCount();
        const size_t boxes = run.ui.boxes.size();
        if (!run.Focus(list)) failure = "the focus did not go to the variant list";
        list->setCurrentRow(row);
        SendKey(list, Qt::Key_Delete);
        SettleEvents();
        const bool refused = run.ui.boxes.size() > boxes;
        if (failure.empty() && refused != (row == 0 || before < 2)) failure = "Del in the variant list said nothing or refused";
        if (failure.empty() && model.GetVariantCount() != before - (refused ? 0 : 1))
            failure = "Del in the variant list deleted the wrong count";
        return "Del on variant " + std::to_string(row) + (refused ? " (refused)" : "");
    }
    case 35: {
        // a double click on a variant, or the row chosen and 切换
        CImageListBox* list = run.dialog.GetVariantList();
        const int row = int(pick(size_t(list->count())));
        const bool double_click = rng() % 2 == 0;
        if (double_click) {
            list->scrollToItem(list->item(row));
            const QPoint at = list->visualItemRect(list->item(row)).center();
            SendMouse(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
            SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
            SendMouse(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
            SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
        } else {
            list->setCurrentRow(row);
            if (QPushButton* button = run.Button(u"切换(&S)"); button && button->isEnabled()) button->click();
        }
        SettleEvents();
        if (model.GetCurrentIndex() != row) failure = "the variant was not switched to";
        return std::string(double_click ? "double click on variant " : "切换 to variant ") + std::to_string(row);
    }
    case 36: {
        // a preview size from the list, or its manager dialog: a size added
        // (and sometimes deleted again), then OK or Cancel
        QComboBox* sizes = run.dialog.GetPreviewCombo();
        const int index = rng() % 3 == 0 ? sizes->count() - 1 : int(pick(size_t(sizes->count())));
        const bool manager = sizes->itemData(index).toLongLong() == 0;
        const bool keep = rng() % 2 == 0, accept = rng() % 2 == 0;
        if (manager)
            QMetaObject::invokeMethod(
                qApp,
                [keep, accept] {
                    auto* dialog = dynamic_cast<CLayoutPreviewSizeManagerDialog*>(QApplication::activeModalWidget());
                    if (!dialog) return;
                    dialog->SetEditEntry([](QWidget*, LAYOUT_PREVIEW_SIZE& size, const CPreviewSizeList&, int64_t) {
                        size = gMakePreviewSize(u"序列", 400, 700);
                        return true;
                    });
                    dialog->Add();
                    if (!keep) dialog->Delete();
                    if (accept) dialog->accept();
                    else dialog->reject();
                },
                Qt::QueuedConnection);
        sizes->setCurrentIndex(index);
        emit sizes->activated(index);
        SettleEvents();
        const int64_t shown = sizes->currentData().toLongLong();
        if (shown != model.GetPreviewSize()) failure = "the preview size list does not show the preview size";
        return manager ? std::string("preview size manager, a size ") + (keep ? "added" : "added and deleted") +
                             (accept ? ", OK" : ", Cancel")
                       : "preview size " + sizes->itemText(index).toStdString();
    }
    case 37: {
        // the context menu by a right click on a control, an entry chosen
        CPADesignerWindow* surface = run.dialog.GetSurface();
        surface->Relayout();
        CAndroidWinControl* c = any();
        const std::string on = name(c);  // (the chosen entry may delete it)
        const UI_RECT r = surface->GetAbsoluteRect(c);
        const QPoint at(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
        const size_t choice = pick(8);
        std::string chosen = "nothing";
        QMetaObject::invokeMethod(
            qApp,
            [choice, &chosen] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                std::vector<QAction*> enabled;
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && a->isEnabled()) enabled.push_back(a);
                if (choice < enabled.size()) {
                    chosen = enabled[choice]->text().toStdString();
                    menu->setActiveAction(enabled[choice]);
                    SendKey(menu, Qt::Key_Return);
                } else {
                    SendKey(menu, Qt::Key_Escape);
                }
            },
            Qt::QueuedConnection);
        QWidget* view = surface->viewport();
        SendMouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::NoModifier, Qt::RightButton);
        SendMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier, Qt::RightButton);
        SettleEvents();
        if (QApplication::activePopupWidget()) failure = "the context menu stayed open";
        return "context menu on " + on + ": " + chosen;
    }
    case 38:
    case 39: {
        // a palette class dragged onto the surface through the drag loop
        const char16_t* classes[] = {u"按钮", u"线性布局", u"框架布局"};
        CWinControlSetting* setting = world.classes_[classes[pick(3)]];
        CPADesignerWindow* surface = run.dialog.GetSurface();
        surface->Relayout();
        CAndroidWinControl* at = any();
        const std::string onto = name(at);
        const UI_RECT r = surface->GetAbsoluteRect(at);
        const int width = std::max(1, int(r.right - r.left)), height = std::max(1, int(r.bottom - r.top));
        const QPoint to(int(r.left) + int(pick(size_t(width))), int(r.top) + int(pick(size_t(height))));
        const int64_t before = int64_t(ControlsOf(model.GetCurrent()).size());
        const QPoint start = run.dialog.GetDrawer()->mapToGlobal(QPoint(20, 40));
        if (!surface->BeginDrag(setting, start)) return "palette drag refused";
        surface->DragMouse(surface->viewport()->mapToGlobal(to), false, Qt::NoModifier);
        surface->DragMouse(surface->viewport()->mapToGlobal(to), true, Qt::NoModifier);
        SettleEvents();
        const int64_t after = int64_t(ControlsOf(model.GetCurrent()).size());
        if (after != before && after != before + 1) failure = "a palette drop made more than one control";
        return "palette drag onto " + onto + (after == before ? " (not dropped)" : "");
    }
    case 40:
    case 41: {
        // a grid editor with text typed and not committed, left open across
        // an undo (or a redo), then Enter or Esc
        CLayoutAttrGrid* grid = run.dialog.GetGrid();
        const std::vector<QTreeWidgetItem*> rows = ValueRows(grid);
        if (rows.empty()) return "grid without rows";
        QTreeWidgetItem* row = rows[pick(rows.size())];
        const std::string label = row->text(0).toStdString();
        if (!run.Focus(grid)) failure = "the focus did not go to the grid";
        grid->setCurrentItem(row, 1);
        if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
        QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
        if (!editor) return "grid row " + label + " without an editor";
        // a text the row may take (or refuse), as the grid steps type them
        std::u16string typed;
        auto* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        if (line && RowValue(rng, row->text(0), grid->GetRowChoices(row), typed) && typed != u"<browse>") {
            line->setFocus();
            line->setText(QString::fromStdU16String(typed));
        }
        const bool undo = rng() % 3 != 0;
        SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : editor, undo ? Qt::Key_Z : Qt::Key_Y,
                Qt::ControlModifier);
        SettleEvents();
        const bool enter = rng() % 2 == 0;
        if (QWidget* open = grid->indexWidget(grid->currentIndex())) {
            QWidget* focus = QApplication::focusWidget();
            SendKey(focus && (focus == open || open->isAncestorOf(focus)) ? focus : open,
                    enter ? Qt::Key_Return : Qt::Key_Escape);
            SettleEvents();
        }
        return "grid " + label + " editor with " + gUtf16ToUtf8(typed) + " open across " + (undo ? "Ctrl+Z" : "Ctrl+Y") +
               ", then " + (enter ? "Enter" : "Esc");
    }
    case 42: {
        // a qualifier with numbers at aapt's limits through the dialog's
        // fields: 65535 is taken, a larger number refused
        QUALIFIER_FIELDS fields;
        const char16_t* numbers[] = {u"65535", u"065535", u"65536", u"66136", u"65557", u"1", u"99999999999"};
        const char16_t* number = numbers[pick(std::size(numbers))];
        const int slot = int(pick(4));
        (slot == 0 ? fields.smallest_width : slot == 1 ? fields.width : slot == 2 ? fields.height : fields.api_level) =
            number;
        std::u16string built, error;
        int32_t field = 0;
        const bool taken = gBuildQualifierFields(fields, built, error, field);
        int64_t value = 0;
        for (const char16_t* p = number; *p; ++p) value = std::min<int64_t>(value * 10 + (*p - u'0'), 1 << 20);
        if (taken != (value <= 65535)) {
            failure = "the qualifier fields took " + gUtf16ToUtf8(number) + " wrongly";
            return "qualifier field " + gUtf16ToUtf8(number);
        }
        if (!taken) return "qualifier field " + gUtf16ToUtf8(number) + " refused";
        CAndroidQualifier parsed;
        CMemBuffer rejected;
        if (*parsed.Parse(built.c_str(), rejected)) failure = "the built qualifier does not parse: " + gUtf16ToUtf8(built);
        const int64_t before = model.GetVariantCount();
        const size_t boxes = run.ui.boxes.size();
        run.VariantButton(true, int(pick(size_t(before))), built);
        const bool refused = run.ui.boxes.size() > boxes;
        if (failure.empty() && model.GetVariantCount() != before + (refused ? 0 : 1))
            failure = "the variant copy went wrong";
        return "variant copy as " + gUtf16ToUtf8(built) + (refused ? " (refused)" : "");
    }
    case 44:
    case 45:
    case 46: {
        // the mouse on 确定 or 取消, now and then right after a text the grid
        // refuses typed into a row's editor: a refused text the editor still
        // shows is refused again (one box, the editor open on it again) and
        // the dialog stays; else 确定 ends it (accepted when anything
        // changed), 取消 when nothing changed or its question is answered 是
        const bool ok = rng() % 2 == 0;
        std::string what;
        if (rng() % 3 != 0) {
            what = TypeRefusedText(rng, run, failure);
            if (!failure.empty()) return what;
            if (!what.empty()) what += ", then ";
        }
        what += ok ? "the mouse on 确定" : "the mouse on 取消";
        const bool yes = rng() % 2 == 0;
        QString shown;
        const bool refused = OpenGridEditor(run.dialog.GetGrid(), shown) && IsRefusedText(shown);
        const bool modified = model.IsModified();
        QPushButton* button = run.Button(ok ? u"确定(&O)" : u"取消(&C)");
        if (!button) {
            failure = "no button";
            return what;
        }
        run.ui.answers.clear();
        if (!ok && !refused && modified) run.ui.answers.push_back(yes ? MESSAGE_BOX_YES : MESSAGE_BOX_NO);
        const size_t boxes = run.ui.boxes.size();
        ClickButton(run, button);
        SettleEvents();
        run.ui.answers.clear();
        const bool asked = !ok && !refused && modified;
        const bool stays = refused || (asked && !yes);
        if (refused) {
            what += " (refused again)";
            QString again;
            if (run.ui.boxes.size() != boxes + 1 || run.ui.boxes.back().kind != MessageBoxKind::Error ||
                run.ui.boxes.back().text.find(shown.toStdU16String()) == std::u16string::npos)
                failure = "the refused text " + shown.toStdString() + " was not refused once again";
            else if (!OpenGridEditor(run.dialog.GetGrid(), again) || again != shown)
                failure = "the editor did not open on the refused text again";
        } else if (run.ui.boxes.size() != boxes + (asked ? 1 : 0)) {
            failure = asked ? "取消 asked nothing before changes were dropped" : "a box showed";
        } else if (asked) {
            what += yes ? ", answered 是" : ", answered 否";
        }
        if (failure.empty() && run.dialog.isVisible() != stays)
            failure = stays ? "the dialog closed" : "the dialog stayed open";
        if (failure.empty() && !stays) {
            run.ended = true;
            const bool accepted = ok && modified;
            if ((run.dialog.result() == QDialog::Accepted) != accepted)
                failure = accepted ? "确定 after changes did not accept" : "the dialog ended accepted";
            what += accepted ? " (accepted)" : " (ended)";
        }
        return what;
    }
    case 47:
    case 48: {
        // Esc during a drag (the selection on the surface, a palette class,
        // items of the tree): nothing moves, nothing is made, no box, and
        // the dialog stays
        const int kind = int(pick(3));
        const auto before = SequenceWorld::Trees(model.GetGroup());
        const bool modified = model.IsModified();
        const size_t boxes = run.ui.boxes.size();
        CPADesignerWindow* surface = run.dialog.GetSurface();
        surface->Relayout();
        QWidget* view = surface->viewport();
        std::string what;
        bool dragging = false;
        if (kind == 0) {
            std::vector<CAndroidWinControl*> children;
            for (CAndroidWinControl* c : all)
                if (c->parent) children.push_back(c);
            if (children.empty()) return "Esc in a surface drag without a control";
            CAndroidWinControl* held = children[pick(children.size())];
            what = "Esc in a surface drag of " + name(held);
            const UI_RECT r = surface->GetAbsoluteRect(held);
            const QPoint start(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
            if (!run.Focus(surface)) failure = "the focus did not go to the surface";
            SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
            SendMouse(view, QEvent::MouseMove, start + QPoint(25, 25), Qt::LeftButton, Qt::NoModifier);
            dragging = surface->IsDragging();
            SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : surface, Qt::Key_Escape);
            SendMouse(view, QEvent::MouseButtonRelease, start + QPoint(25, 25), Qt::NoButton, Qt::NoModifier);
            if (failure.empty() && dragging && surface->IsDragging()) failure = "Esc did not end the surface drag";
        } else if (kind == 1) {
            CDragableImageListBox* list = run.dialog.GetDrawer()->GetList();
            if (list->count() == 0) return "Esc in a palette drag without classes";
            QListWidgetItem* item = list->item(int(pick(size_t(list->count()))));
            what = "Esc in a palette drag of " + item->text().toStdString();
            const QPoint at = list->visualItemRect(item).center();
            const CAndroidWinControl* onto = any();
            const UI_RECT r = surface->GetAbsoluteRect(onto);
            const QPoint to(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
            SendMouse(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
            SendMouse(view, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
            dragging = surface->IsDragging();
            SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Escape);
            SendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
            SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
            if (failure.empty() && surface->IsDragging()) failure = "Esc did not end the palette drag";
        } else {
            CLayoutContentTreeCtrl* tree = run.dialog.GetTree();
            std::vector<QTreeWidgetItem*> items;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
            if (items.size() < 2) return "Esc in a tree drag without items";
            QTreeWidgetItem* source = items[1 + pick(items.size() - 1)];
            QTreeWidgetItem* target = items[pick(items.size())];
            what = "Esc in a tree drag of " + source->text(0).toStdString() + " onto " + target->text(0).toStdString();
            if (!run.Focus(tree)) failure = "the focus did not go to the tree";
            tree->scrollToItem(source);
            QWidget* tree_view = tree->viewport();
            const QPoint start = tree->visualItemRect(source).center();
            SendMouse(tree_view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
            SendMouse(tree_view, QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton, Qt::NoModifier);
            const QPoint end = tree->visualItemRect(target).center();
            SendMouse(tree_view, QEvent::MouseMove, end, Qt::LeftButton, Qt::NoModifier);
            dragging = tree->IsDragging();
            SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : tree, Qt::Key_Escape);
            SendMouse(tree_view, QEvent::MouseButtonRelease, end, Qt::NoButton, Qt::NoModifier);
            if (failure.empty() && tree->IsDragging()) failure = "Esc did not end the tree drag";
        }
        SettleEvents();
        if (failure.empty() && SequenceWorld::Trees(model.GetGroup()) != before)
            failure = "a drag ended by Esc changed the layouts";
        if (failure.empty() && model.IsModified() != modified) failure = "a drag ended by Esc changed the designer";
        if (failure.empty() && run.ui.boxes.size() != boxes) failure = "a drag ended by Esc showed a box";
        return what + (dragging ? "" : " (no drag)");
    }
    case 49:
    case 50: {
        // a palette group opened by a click on its header (the list shows
        // its classes, by name), a class of it pressed and dragged onto a
        // control on the surface: one control of that class is made, or
        // none where the drop is refused
        CDrawerWindow* drawer = run.dialog.GetDrawer();
        if (drawer->GetGroupCount() == 0) return "palette without groups";
        const int64_t group = int64_t(pick(size_t(drawer->GetGroupCount())));
        QPushButton* header = drawer->GetButton(group);
        const std::u16string category = header->text().toStdU16String();
        QTest::mouseClick(header, Qt::LeftButton);
        SettleEvents();
        CDragableImageListBox* list = drawer->GetList();
        QStringList want, shown;
        for (const auto& [cls, setting] : world.classes_)
            if (cls != u"AndroidView" && cls != u"AndroidViewGroup" && setting->category.GetText() &&
                category == setting->category.GetText())
                want << QString::fromStdU16String(cls);
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        std::string what = "palette group " + gUtf16ToUtf8(category);
        if (drawer->GetOpenGroup() != group || shown != want) {
            failure = "the palette shows " + shown.join(",").toStdString() + " for the group " + gUtf16ToUtf8(category);
            return what;
        }
        if (list->count() == 0) return what;
        const int index = int(pick(size_t(list->count())));
        QListWidgetItem* item = list->item(index);
        const CWinControlSetting* setting = world.classes_[item->text().toStdU16String()];
        CPADesignerWindow* surface = run.dialog.GetSurface();
        surface->Relayout();
        CAndroidWinControl* at = any();
        what += ", " + item->text().toStdString() + " dragged onto " + name(at);
        const UI_RECT r = surface->GetAbsoluteRect(at);
        const int width = std::max(1, int(r.right - r.left)), height = std::max(1, int(r.bottom - r.top));
        const QPoint to(int(r.left) + int(pick(size_t(width))), int(r.top) + int(pick(size_t(height))));
        std::set<uint64_t> before;
        for (CAndroidWinControl* c : ControlsOf(model.GetCurrent())) before.insert(c->identity);
        list->scrollToItem(item);
        const QPoint press = list->visualItemRect(item).center();
        QCursor::setPos(list->viewport()->mapToGlobal(press));
        SendMouse(list->viewport(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::NoModifier);
        QWidget* view = surface->viewport();
        SendMouse(view, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier);
        SendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
        SendMouse(list->viewport(), QEvent::MouseButtonRelease, press, Qt::NoButton, Qt::NoModifier);
        SettleEvents();
        std::vector<CAndroidWinControl*> made;
        for (CAndroidWinControl* c : ControlsOf(model.GetCurrent()))
            if (!before.count(c->identity)) made.push_back(c);
        if (made.size() > 1 || (made.size() == 1 && made[0]->class_setting != setting))
            failure = "the palette drop made " + std::to_string(made.size()) + " controls, or one of another class";
        return what + (made.empty() ? " (not dropped)" : "");
    }
    default: {
        // Cancel, answered No: the dialog stays with every change
        if (!model.IsModified()) return "cancel without changes left out";
        run.ui.answers.push_back(MESSAGE_BOX_NO);
        run.dialog.reject();
        // (a text the grid refused is refused again first: its box and the
        // editor opened on it again come once the events are handled)
        SettleEvents();
        if (!run.dialog.isVisible()) failure = "cancel answered no closed the dialog";
        return "cancel, answered no";
    }
    }
}


// A scripted step: an edit of the model, or an operation of the dialog
// answering what went wrong ("" when nothing).
struct ScriptStep {
    ScriptStep(std::string n, std::function<void(CLayoutEditModel&)> f)
        : name(std::move(n)), on_dialog([f](DialogRun& run) {
              f(run.Model());
              return std::string();
          }) {}
    ScriptStep(std::string n, std::function<std::string(DialogRun&)> f) : name(std::move(n)), on_dialog(std::move(f)) {}
    std::string name;
    std::function<std::string(DialogRun&)> on_dialog;
};

struct Sequence {
    std::u16string outline;
    // Scripted steps (the faults); none: random steps.
    std::vector<ScriptStep> script;
    int steps = 0;
    bool package = false;
    // Ends with Cancel (answered yes) instead of OK: nothing is written.
    bool cancel = false;
    StepSet step_set = StepSet::All;
};

// What Qt warns of about its item views while a sequence runs (an editor
// handed to a view that does not hold it, and the like): a step's fault.
class ItemViewWarnings {
public:
    ItemViewWarnings() {
        caught_ = &warnings_;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (caught_ && text.startsWith(QStringLiteral("QAbstractItemView::"))) caught_->push_back(text.toStdString());
            else if (previous_) previous_(type, context, text);
        });
    }
    ~ItemViewWarnings() {
        qInstallMessageHandler(previous_);
        caught_ = nullptr;
    }
    // The first warning since the last call ("" when none).
    std::string Take() {
        const std::string first = warnings_.empty() ? std::string() : "Qt warned: " + warnings_.front();
        warnings_.clear();
        return first;
    }

private:
    std::vector<std::string> warnings_;
    static inline std::vector<std::string>* caught_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

std::string BuildAndPackage(const Sequence& seq, SequenceWorld& world, CLayoutEditModel& model, const std::string& log);

// Runs one sequence; answers "" or what failed, with the steps taken.
std::string RunSequence(const Sequence& seq, std::mt19937& rng) {
    ItemViewWarnings qt_warnings;
    SequenceWorld world(seq.outline);
    const std::u16string as_stored = SequenceWorld::Dump(world.window_);
    DialogRun run(world);
    if (!run.Open()) return "the program does not load";
    CLayoutEditModel& model = run.Model();
    std::string log = "program:\n" + gUtf16ToUtf8(seq.outline) + "steps:\n";
    std::u16string loaded, last;
    std::string failure = world.Check(model, &loaded);
    if (!failure.empty()) return log + "as loaded: " + failure;
    const size_t steps = seq.script.empty() ? size_t(seq.steps) : seq.script.size();
    for (size_t i = 0; i < steps; ++i) {
        const int64_t edited_before = model.GetCurrentIndex();
        if (seq.script.empty()) {
            log += RandomStep(rng, run, failure, seq.step_set) + "\n";
        } else {
            log += seq.script[i].name + "\n";
            failure = seq.script[i].on_dialog(run);
        }
        if (failure.empty() && !run.dialog.isVisible() && !run.ended) failure = "the dialog closed";
        QWidget* modal = QApplication::activeModalWidget();
        if (failure.empty() && modal && modal != &run.dialog) failure = "a window was left open";
        if (failure.empty()) failure = qt_warnings.Take();
        if (failure.empty()) failure = VariantListFailure(run, edited_before);
        if (failure.empty()) failure = world.Check(model, nullptr);
        if (!failure.empty()) return log + failure;
        if (run.ended) break;
    }
    // A sequence that 确定 ended goes on to the build (the controls it
    // numbered for the write-back stay so: no undo goes back past that).
    if (run.ended && run.dialog.result() == QDialog::Accepted)
        return seq.package ? BuildAndPackage(seq, world, model, log) : "";
    // The last state: the end of the undo log (steps undone at the end of
    // the sequence are redone first).
    while (model.RedoStep()) {
    }
    failure = world.Check(model, &last);
    if (!failure.empty()) return log + "after redoing the steps undone last: " + failure;
    int undone = 0;
    while (model.UndoStep()) ++undone;
    std::u16string back;
    failure = world.Check(model, &back);
    if (!failure.empty()) return log + "after undoing every step: " + failure;
    if (back != loaded)
        return log + "undoing every step (" + std::to_string(undone) + ") does not give the loaded program back:\n" +
               gUtf16ToUtf8(back) + "loaded:\n" + gUtf16ToUtf8(loaded);
    while (model.RedoStep()) {
    }
    failure = world.Check(model, &back);
    if (!failure.empty()) return log + "after redoing every step: " + failure;
    if (back != last)
        return log + "redoing every step does not give the last state:\n" + gUtf16ToUtf8(back) + "last:\n" +
               gUtf16ToUtf8(last);

    // (取消 ended it: nothing was written)
    if (run.ended) return "";
    // Cancel (answered yes) closes the dialog and writes nothing.
    if (seq.cancel) {
        failure = GiveUpRefusedText(run, false);
        if (!failure.empty()) return log + "at the end: " + failure;
        run.ui.answers.push_back(MESSAGE_BOX_YES);
        run.dialog.reject();
        if (run.dialog.isVisible()) return log + "cancel answered yes left the dialog open";
        if (SequenceWorld::Dump(world.window_) != as_stored) return log + "cancel changed the program";
        return "";
    }
    // The build (on a sample: generating a project writes many files): no
    // error the loaded program did not have; aapt takes the layouts.
    if (!seq.package) return "";
    failure = GiveUpRefusedText(run, true);
    if (!failure.empty()) return log + "at the end: " + failure;
    run.dialog.OnOk();
    return BuildAndPackage(seq, world, model, log);
}

// After 确定: the layouts written into the program; its build has no error
// the loaded program did not have, and aapt takes the layouts.
std::string BuildAndPackage(const Sequence& seq, SequenceWorld& world, CLayoutEditModel& model, const std::string& log) {
    std::string failure;
    SequenceWorld before(seq.outline);
    before.Generate();
    const std::set<std::u16string> had = before.Errors();
    if (!world.WriteBack(model)) return log + "the write-back into the program failed";
    world.Generate();
    for (const std::u16string& e : world.Errors())
        if (!had.count(e)) return log + "the build reports a new error: " + gUtf16ToUtf8(e) + "\n" + gUtf16ToUtf8(SequenceWorld::Dump(world.window_));
    if (world.Errors().empty() && access(kAapt, X_OK) == 0 && access(kFrameworkRes, R_OK) == 0) {
        failure = world.Package();
        if (!failure.empty()) return log + failure + "\n" + gUtf16ToUtf8(SequenceWorld::Dump(world.window_));
    }
    return "";
}

// The colour row's box of the selected control opened in the grid, with
// the focus, the picker entry typed into its text (not committed); the
// text, or null.
QLineEdit* TypePickerEntry(DialogRun& run) {
    CLayoutAttrGrid* grid = run.dialog.GetGrid();
    QTreeWidgetItem* row = grid->FindRow(u"textColor");
    if (!row || !run.Focus(grid)) return nullptr;
    grid->setCurrentItem(row, 1);
    if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(grid->indexFromItem(row, 1)));
    if (!combo || !combo->lineEdit()) return nullptr;
    combo->lineEdit()->setFocus();
    combo->lineEdit()->setText(QString::fromStdU16String(gLayoutOtherColourChoice()));
    return combo->lineEdit();
}

// The faults the test was made for, as scripted sequences on the fault
// window ([jia, yi, kuang, bing]; bing inside kuang in land).
std::vector<Sequence> FaultSequences() {
    auto child = [](CLayoutEditModel& m, int64_t variant, std::initializer_list<int64_t> path) {
        CAndroidWinControl* c = m.GetGroup().GetLayout(variant);
        for (int64_t i : path) c = c && i < c->GetChildCount() ? c->GetChild(i) : nullptr;
        return c;
    };
    std::vector<Sequence> out;
    // 1: kuang and bing copied where they are siblings, pasted behind yi;
    // then undone and redone.
    out.push_back({kFaultWindow,
                   {{"select kuang+bing in the default variant",
                     [=](CLayoutEditModel& m) { m.SetSelection({child(m, 0, {2}), child(m, 0, {3})}); }},
                    {"copy", [](CLayoutEditModel& m) { m.CopySelection(); }},
                    {"select yi", [=](CLayoutEditModel& m) { m.SetSelection({child(m, 0, {1})}); }},
                    {"paste after", [](CLayoutEditModel& m) { m.Paste(INSERT_AFTER); }},
                    {"undo", [](CLayoutEditModel& m) { m.UndoStep(); }},
                    {"redo", [](CLayoutEditModel& m) { m.RedoStep(); }},
                    {"select kuang+bing",
                     [=](CLayoutEditModel& m) { m.SetSelection({child(m, 0, {4}), child(m, 0, {5})}); }},
                    {"shift-drag copy behind jia",
                     [=](CLayoutEditModel& m) { m.MoveSelection(child(m, 0, {0}), INSERT_AFTER, true); }}},
                   0, true});
    // 2: kuang copied in land, where it holds bing, pasted behind yi.
    out.push_back({kFaultWindow,
                   {{"switch to land", [](CLayoutEditModel& m) { m.SetCurrentVariant(1); }},
                    {"select kuang", [=](CLayoutEditModel& m) { m.SetSelection({child(m, 1, {2})}); }},
                    {"copy", [](CLayoutEditModel& m) { m.CopySelection(); }},
                    {"select yi", [=](CLayoutEditModel& m) { m.SetSelection({child(m, 1, {1})}); }},
                    {"paste after", [](CLayoutEditModel& m) { m.Paste(INSERT_AFTER); }}},
                   0, true});
    // 3 and 4: the default variant copied as port (jia keeps a port variant
    // the window lacks); the repeated sw600dp variant deleted, land renamed
    // to port after an undo.
    out.push_back({FaultWindowWithRepeat(),
                   {{"variant copy of the default as port", [](CLayoutEditModel& m) { m.AddVariantCopy(0, u"port"); }},
                    {"delete variant sw600dp",
                     [](CLayoutEditModel& m) { m.DeleteVariant(m.GetGroup().FindLayout(u"sw600dp", gNameHash(u"sw600dp"))); }}},
                   0, true});
    out.push_back({FaultWindowWithRepeat(),
                   {{"rename land to port", [](CLayoutEditModel& m) { m.SetVariantQualifier(1, u"port"); }},
                    {"rename sw600dp to night",
                     [](CLayoutEditModel& m) { m.SetVariantQualifier(m.GetGroup().FindLayout(u"sw600dp", gNameHash(u"sw600dp")), u"night"); }}},
                   0, true});
    // 5: the stored orientation equal to the default set and undone.
    out.push_back({kFaultWindow,
                   {{"select the root", [](CLayoutEditModel& m) { m.SetSelection({m.GetGroup().GetLayout(0)}); }},
                    {"grid orientation = horizontal",
                     [](CLayoutEditModel& m) {
                         m.SetControlAttribute(m.GetGroup().GetLayout(0)->FindDesignAttr(u"orientation"), -1, u"horizontal");
                     }},
                    {"undo", [](CLayoutEditModel& m) { m.UndoStep(); }}},
                   0, true});
    // 6: variants aapt reads as one folder made through the variant
    // buttons (a region in either case, leading zeros, an implied version,
    // the language in upper case): the second of each pair is refused, a
    // variant renamed to another spelling of its own folder is taken; the
    // layouts package.
    auto copy_as = [](const char16_t* q) {
        return ScriptStep("variant copy of the default as " + gUtf16ToUtf8(q), [q](DialogRun& run) {
            run.VariantButton(true, 0, q);
            return std::string();
        });
    };
    Sequence alike{kFaultWindow, {}, 0, true};
    for (const char16_t* q : {u"en-rus", u"en-rUS", u"sw600dp", u"sw0600dp", u"sw600dp-v13", u"v21", u"v021", u"en", u"EN"})
        alike.script.push_back(copy_as(q));
    alike.script.push_back({"rename en-rus to en-rUS", [](DialogRun& run) {
                                run.VariantButton(false, 2, u"en-rUS");
                                return run.Model().GetGroup().GetLayout(2)->qualifier.GetText() == std::u16string(u"en-rUS")
                                           ? std::string()
                                           : std::string("the rename was refused");
                            }});
    out.push_back(alike);
    // 7: a variant with a one-digit network code builds.
    out.push_back({kFaultWindow, {copy_as(u"mcc310-mnc0")}, 0, true});
    // 8: a colour typed into jia's colour row and refused: the focus stays
    // in the value cell, Ctrl+A selects its text, not every control.
    out.push_back({kFaultWindow,
                   {{"select jia", [](CLayoutEditModel& m) { m.SetSelection({m.GetCurrent()->GetChild(0)}); }},
                    {"type red into the colour row, Enter, Ctrl+A", [](DialogRun& run) {
                         run.dialog.activateWindow();
                         CLayoutAttrGrid* grid = run.dialog.GetGrid();
                         QTreeWidgetItem* row = grid->FindRow(u"textColor");
                         if (!row) return std::string("no colour row");
                         grid->setFocus();
                         grid->setCurrentItem(row, 1);
                         if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
                         auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(grid->indexFromItem(row, 1)));
                         if (!combo || !combo->lineEdit()) return std::string("no colour box");
                         combo->lineEdit()->setFocus();
                         combo->lineEdit()->setText(QStringLiteral("red"));
                         SendKey(combo->lineEdit(), Qt::Key_Return);
                         SettleEvents();
                         QWidget* focus = QApplication::focusWidget();
                         QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
                         if (!focus || !editor || (focus != editor && !editor->isAncestorOf(focus)))
                             return std::string("the focus left the value cell");
                         SendKey(focus, Qt::Key_A, Qt::ControlModifier);
                         if (run.Model().GetSelection().size() != 1) return std::string("Ctrl+A selected every control");
                         return std::string();
                     }}},
                   0, false});
    // 9: changes cancelled: nothing is written.
    out.push_back({kFaultWindow,
                   {{"select jia", [](CLayoutEditModel& m) { m.SetSelection({m.GetCurrent()->GetChild(0)}); }},
                    {"grid text = 新", [](DialogRun& run) {
                         run.dialog.GetGrid()->CommitRowText(run.dialog.GetGrid()->FindRow(u"text"), u"新");
                         return std::string();
                     }}},
                   0, false, true});
    // 10: kuang deleted by Del on the surface in land, the default layout
    // chosen by the list and 切换, Ctrl+Z: land is edited again, and the
    // variant list shows it selected; Del on the default layout in the list
    // says why it stays.
    auto key_on = [](const char* what, bool surface, int key, Qt::KeyboardModifiers mods) {
        return ScriptStep(what, [=](DialogRun& run) {
            QWidget* target = surface ? static_cast<QWidget*>(run.dialog.GetSurface()) : run.dialog.GetVariantList();
            if (!run.Focus(target)) return std::string("no focus for the key");
            SendKey(target, key, mods);
            SettleEvents();
            return std::string();
        });
    };
    out.push_back({kFaultWindow,
                   {{"switch to land", [](CLayoutEditModel& m) { m.SetCurrentVariant(1); }},
                    {"select kuang", [=](CLayoutEditModel& m) { m.SetSelection({child(m, 1, {2})}); }},
                    key_on("Del on the surface", true, Qt::Key_Delete, Qt::NoModifier),
                    {"the default layout by the list and 切换",
                     [](DialogRun& run) {
                         run.dialog.GetVariantList()->setCurrentRow(0);
                         QPushButton* button = run.Button(u"切换(&S)");
                         if (!button || !button->isEnabled()) return std::string("切换 is off");
                         button->click();
                         return std::string();
                     }},
                    key_on("Ctrl+Z on the surface", true, Qt::Key_Z, Qt::ControlModifier),
                    {"the default layout chosen in the list", [](DialogRun& run) {
                         run.dialog.GetVariantList()->setCurrentRow(0);
                         return std::string();
                     }},
                    {"Del in the variant list", [](DialogRun& run) {
                         const size_t boxes = run.ui.boxes.size();
                         if (!run.Focus(run.dialog.GetVariantList())) return std::string("no focus for the key");
                         SendKey(run.dialog.GetVariantList(), Qt::Key_Delete);
                         SettleEvents();
                         return run.ui.boxes.size() == boxes + 1 ? std::string() : std::string("Del said nothing");
                     }}},
                   0, true});
    // 11: jia renamed in the tree by F2, a name typed and Enter (the tree
    // filled again only after its label editor closed: no warning of Qt's).
    out.push_back({kFaultWindow,
                   {{"F2 on jia in the tree, 新名 typed, Enter", [](DialogRun& run) {
                         CLayoutContentTreeCtrl* tree = run.dialog.GetTree();
                         if (!run.Focus(tree)) return std::string("no focus for the key");
                         QTreeWidgetItem* item = tree->ItemOf(run.Model().GetCurrent()->GetChild(0));
                         if (!item) return std::string("no item for jia");
                         tree->setCurrentItem(item);
                         SendKey(tree, Qt::Key_F2);
                         SettleEvents();
                         auto* label = tree->viewport()->findChild<QLineEdit*>();
                         if (!label || !label->isVisible()) return std::string("no label editor");
                         label->setText(QString::fromUtf16(u"新名"));
                         SendKey(label, Qt::Key_Return);
                         SettleEvents();
                         const char16_t* now = run.Model().GetCurrent()->GetChild(0)->name.GetText();
                         return std::u16string(now ? now : u"") == u"新名" ? std::string() : std::string("not renamed");
                     }}},
                   0, true});
    // 12: yi deleted, "其它..." typed into jia's colour box and left there
    // across Ctrl+Z: the undo selects yi again, the grid shows yi's rows and
    // jia's box finishes the text as the picker entry, which neither opens
    // the colour picker nor hands the grid the box again.
    out.push_back({kFaultWindow,
                   {{"select yi", [](CLayoutEditModel& m) { m.SetSelection({m.GetCurrent()->GetChild(1)}); }},
                    {"delete", [](CLayoutEditModel& m) { m.DeleteSelection(); }},
                    {"select jia", [](CLayoutEditModel& m) { m.SetSelection({m.GetCurrent()->GetChild(0)}); }},
                    {"其它... typed into the colour box, Ctrl+Z", [](DialogRun& run) {
                         QLineEdit* text = TypePickerEntry(run);
                         if (!text) return std::string("no colour box");
                         SendKey(text, Qt::Key_Z, Qt::ControlModifier);
                         SettleEvents();
                         for (CAndroidWinControl* c : ControlsOf(run.Model().GetCurrent()))
                             if (c->GetAttrValue(u"textColor"))
                                 return "the text left in the box went to " + gUtf16ToUtf8(c->name.GetText());
                         return std::string();
                     }}},
                   0, false});
    // 13: "其它..." typed into jia's colour box and Enter: the colour picker
    // opens once and jia takes its colour; the box is committed and closed
    // once (Qt warns of nothing).
    out.push_back({kFaultWindow,
                   {{"select jia", [](CLayoutEditModel& m) { m.SetSelection({m.GetCurrent()->GetChild(0)}); }},
                    {"其它... typed into the colour box, Enter", [](DialogRun& run) {
                         QLineEdit* text = TypePickerEntry(run);
                         if (!text) return std::string("no colour box");
                         SendKey(text, Qt::Key_Return);
                         SettleEvents();
                         const char16_t* colour = run.Model().GetCurrent()->GetChild(0)->GetAttrValue(u"textColor");
                         return colour && std::u16string(colour) == u"#996633" ? std::string()
                                                                               : std::string("jia has not the picked colour");
                     }}},
                   0, true});
    return out;
}

// The random sequence of a seed (every `aapt_every`-th one packaged).
Sequence SeededSequence(int64_t seed, int64_t aapt_every, StepSet step_set, std::mt19937& rng) {
    rng.seed(static_cast<uint32_t>(seed));
    Sequence seq;
    seq.outline = RandomWindow(rng);
    seq.steps = 10 + int(rng() % 30);
    seq.package = seed % aapt_every == 0;
    seq.cancel = !seq.package && seed % 4 == 1;
    seq.step_set = step_set;
    return seq;
}

// Seeds that once failed, with the steps of their time: (9000803, 9002474,
// 9004001) a text the grid refused through its editor, then 取消 answered
// 否 before the grid's box and the editor's reopening came: those came in
// the next step that gave a widget the focus, and took it. With all steps:
// (20002485, 21001913, 23000181, 23000941) a refused text the grid's editor
// still showed at the end, which the closing 取消 refused; (20001778) F2 on
// the caret that an earlier F2 had put on an item without selecting it, as
// no user can; (20001985, 23002462) copies dragged in the tree stand in the
// order of members, which another variant had made differ from the tree's.
TEST(DesignerSequenceTest, SequencesThatOnceFailedKeepTheRules) {
    const struct {
        StepSet steps;
        std::vector<int64_t> seeds;
    } failed[] = {{StepSet::First, {9000803, 9002474, 9004001}},
                  {StepSet::All, {20002485, 21001913, 23000181, 23000941, 20001778, 20001985, 23002462}}};
    for (const auto& [steps, seeds] : failed)
        for (const int64_t seed : seeds) {
            std::mt19937 rng;
            const Sequence seq = SeededSequence(seed, 50, steps, rng);
            const std::string failure = RunSequence(seq, rng);
            EXPECT_EQ(failure, "") << "seed " << seed;
        }
}

TEST(DesignerSequenceTest, EverySequenceKeepsTheLayoutsWholeAndUndoesExactly) {
    const int64_t first_seed = EnvNumber("DESIGNER_SEQ_SEED", 1);
    const int64_t count = EnvNumber("DESIGNER_SEQ_COUNT", kDefaultSequences);
    const int64_t seconds = EnvNumber("DESIGNER_SEQ_SECONDS", 0);
    const int64_t aapt_every = std::max<int64_t>(1, EnvNumber("DESIGNER_SEQ_AAPT_EVERY", 50));
    const bool replaying = std::getenv("DESIGNER_SEQ_SEED") != nullptr;
    if (!replaying) {
        for (const Sequence& seq : FaultSequences()) {
            std::mt19937 rng(0);
            const std::string failure = RunSequence(seq, rng);
            if (!failure.empty()) ADD_FAILURE() << "fault sequence\n" << failure;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t run = 0, failed = 0;
    std::string failed_seeds;
    for (int64_t seed = first_seed;; ++seed) {
        if (seconds > 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
        } else if (run >= count) {
            break;
        }
        std::mt19937 rng;
        const Sequence seq = SeededSequence(seed, aapt_every, StepSet::All, rng);
        const std::string failure = RunSequence(seq, rng);
        ++run;
        if (!failure.empty()) {
            ++failed;
            failed_seeds += " " + std::to_string(seed);
            // the first few in full; a long run goes on and lists the others
            if (failed <= 3)
                ADD_FAILURE() << "sequence with seed " << seed << " (replay: DESIGNER_SEQ_SEED=" << seed
                              << " DESIGNER_SEQ_COUNT=1)\n"
                              << failure;
            if (failed >= 3 && seconds == 0) break;
        }
    }
    std::printf("designer sequences run: %lld, failed: %lld%s%s\n", static_cast<long long>(run),
                static_cast<long long>(failed), failed ? ", seeds:" : "", failed_seeds.c_str());
    EXPECT_EQ(failed, 0) << "failing seeds:" << failed_seeds;
}

}  // namespace
