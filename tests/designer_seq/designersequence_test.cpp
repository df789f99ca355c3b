// Random sequences of the layout designer's operations over random windows
// (two or three variants, nested containers, controls placed differently
// per variant, variants the load refuses), and after every step:
// - no variant holds one identity twice;
// - the layouts written back give every control of every variant its
//   member, and read back they are the designer's trees, in every variant;
// at the end of a sequence:
// - undoing every step gives back the program as loaded (written back with
//   nothing changed), redoing every step the last state;
// - on a sample of the sequences, the generated project has no error the
//   loaded program did not have, and its layouts package with aapt.
// The first sequences replay the faults this test was made for. A failing
// sequence prints its seed; DESIGNER_SEQ_SEED=<seed> DESIGNER_SEQ_COUNT=1
// replays it. DESIGNER_SEQ_SECONDS runs sequences for that long instead of a
// count, DESIGNER_SEQ_AAPT_EVERY=n builds every n-th sequence (1: all).
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "android/designer/layoutdesigner.h"
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/layouteditmodel.h"
#include "progdoc/literals.h"
#include "designertesting.h"
#include "fakemodifier.h"
#include "outputfixture.h"
#include "tooltest.h"

namespace {

using Lines = std::vector<std::u16string>;

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// Qualifiers the dialog's picker can give (normalised).
const char16_t* const kQualifierPool[] = {u"land", u"port", u"sw600dp", u"night", u"en", u"land-night"};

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
        AddLibrary();
        AddDocument(outline, "main.q");
        window_ = Find(u"启动类");
        CPrgElementGroup& library = documents_.GetAt(0)->doc->GetRootGroup();
        std::map<std::u16string, CWinControlSetting*> by_name;
        const std::map<std::u16string, std::u16string> bases = {
            {u"AndroidViewGroup", u"AndroidView"}, {u"线性布局", u"AndroidViewGroup"},
            {u"框架布局", u"AndroidViewGroup"},     {u"按钮", u"AndroidView"}};
        for (int64_t i = 0; i < library.GetCount(); ++i) {
            CPrgElement* cls = library.GetElementAt(i);
            const PRG_ELEMENT_ATTR* a = cls->FindAttribute(u"@安卓.窗口组件.布局配置");
            if (!a) continue;
            const std::u16string name = cls->GetText();
            CMemBuffer text;
            gUnquoteTextLiteral(a->GetValue(), text);
            const bool container = name != u"AndroidView" && name != u"按钮";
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

bool HasQualifier(CLayoutEditModel& model, const std::u16string& q) {
    for (int64_t i = 0; i < model.GetVariantCount(); ++i)
        if (q == (model.GetGroup().GetLayout(i)->qualifier.GetText() ? model.GetGroup().GetLayout(i)->qualifier.GetText()
                                                                     : u""))
            return true;
    return false;
}

// One random operation of the dialog; answers what it did.
std::string RandomStep(std::mt19937& rng, CLayoutEditModel& model, SequenceWorld& world) {
    auto pick = [&](size_t n) { return size_t(rng() % std::max<size_t>(n, 1)); };
    std::vector<CAndroidWinControl*> all = ControlsOf(model.GetCurrent());
    auto any = [&] { return all[pick(all.size())]; };
    auto name = [](const CAndroidWinControl* c) { return gUtf16ToUtf8(c->name.GetText() ? c->name.GetText() : u""); };
    const int32_t mode = int32_t(rng() % 3);
    switch (rng() % 20) {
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
        const char16_t* texts[] = {u"确定", u"a<b & \"c\"", u"", u"OK"};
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
        const char16_t* value = text ? texts[pick(4)] : orientations[pick(3)];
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
    default: model.RedoStep(); return "redo";
    }
}

struct Sequence {
    std::u16string outline;
    // Scripted steps (the faults); none: random steps.
    std::vector<std::pair<std::string, std::function<void(CLayoutEditModel&)>>> script;
    int steps = 0;
    bool package = false;
};

// Runs one sequence; answers "" or what failed, with the steps taken.
std::string RunSequence(const Sequence& seq, std::mt19937& rng) {
    SequenceWorld world(seq.outline);
    CLayoutEditModel model;
    model.SetServices(&world.services_);
    if (!world.Load(model.GetGroup(), world.window_)) return "the program does not load";
    model.SetCurrentVariant(0);
    std::string log = "program:\n" + gUtf16ToUtf8(seq.outline) + "steps:\n";
    std::u16string loaded, last;
    std::string failure = world.Check(model, &loaded);
    if (!failure.empty()) return log + "as loaded: " + failure;
    const size_t steps = seq.script.empty() ? size_t(seq.steps) : seq.script.size();
    for (size_t i = 0; i < steps; ++i) {
        if (seq.script.empty()) {
            log += RandomStep(rng, model, world) + "\n";
        } else {
            log += seq.script[i].first + "\n";
            seq.script[i].second(model);
        }
        failure = world.Check(model, nullptr);
        if (!failure.empty()) return log + failure;
    }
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

    // The build (on a sample: generating a project writes many files): no
    // error the loaded program did not have; aapt takes the layouts.
    if (!seq.package) return "";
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
    return out;
}

TEST(DesignerSequenceTest, EverySequenceKeepsTheLayoutsWholeAndUndoesExactly) {
    const int64_t first_seed = EnvNumber("DESIGNER_SEQ_SEED", 1);
    const int64_t count = EnvNumber("DESIGNER_SEQ_COUNT", 300);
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
        std::mt19937 rng(static_cast<uint32_t>(seed));
        Sequence seq;
        seq.outline = RandomWindow(rng);
        seq.steps = 10 + int(rng() % 30);
        seq.package = seed % aapt_every == 0;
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
