// Layouts of window classes: one Android layout file per layout variant of
// the window (folder "layout" or "layout-<qualifier>"), and the binding code
// of the window's Java class that loads the default layout and binds every
// member control with findViewById.
#include <cerrno>

#include "android/output/paoutputgen.h"
#include "android/messages/pamessages.h"
#include "android/javagen/javagen.h"
#include "android/names/panames.h"
#include "android/designer/androidwincontrol.h"
#include "android/designer/designerentry.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/membuffer.h"
#include "foundation/pathutil.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Namespace URI that the root element declares as xmlns:app, but only when NeedsAppNamespace finds
// a qualifying descendant.
constexpr const char16_t* kAppNamespace = u"http://schemas.android.com/apk/res-auto";

// Returns the element's compiled output name, or an empty string when the element or its compiling
// data is null; layout ids, layout file names and Java member names all derive from it.
std::u16string OutputName(const CPrgElement* e) {
    const CPrgElementCompilingData* data = e ? e->GetCompilingData() : nullptr;
    return data ? data->output_name.GetText() : u"";
}

// Lowercasing is ASCII-only: only A–Z shift by 32, and every other character, including non-ASCII
// letters, passes through unchanged, e.g. "MainWin" becomes "mainwin".
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return text;
}

// Walks every descendant depth-first, but not the control itself, and answers true at the first
// whose native class contains a dot but does not start with "android.", e.g. "com.x.MyView";
// "TextView" and "android.widget.X" do not count.
bool NeedsAppNamespace(const CAndroidWinControl* control) {
    for (int64_t i = 0; i < control->GetChildCount(); ++i) {
        const CAndroidWinControl* child = control->GetChild(i);
        const std::u16string native = child->class_setting ? child->class_setting->native_class.GetText() : u"";
        // compare(0, 8, ...) on a string shorter than eight characters compares the whole string,
        // so a short name just fails the prefix test.
        if (native.compare(0, 8, u"android.") != 0 && native.find(u'.') != std::u16string::npos) return true;
        if (NeedsAppNamespace(child)) return true;
    }
    return false;
}

// Linear search over each document's root group for a class whose text equals name exactly;
// returns the first match in document order, or null when the list is null or nothing matches.
CPrgElement* FindClassNamed(const CPrgDocList* documents, const char16_t* name) {
    if (!documents) return nullptr;
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        CPrgElementGroup& root = documents->GetAt(d)->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            CPrgElement* e = root.GetElementAt(i);
            if (e->GetType() == PRG_CLASS && std::u16string_view(e->GetText()) == name) return e;
        }
    }
    return nullptr;
}

// Flags the element of every control in the tree as referenced except the root's, which stands for
// the window class itself rather than for a member.
void MarkUsed(CAndroidWinControl* control, bool is_root) {
    if (!is_root && control->element && control->element->GetCompilingData())
        control->element->GetCompilingData()->flags |= PRG_CDATA_REFERENCED;
    for (int64_t i = 0; i < control->GetChildCount(); ++i) MarkUsed(control->GetChild(i), false);
}

}  // namespace

// A restricted XML-name rule: the first character must be an ASCII letter or underscore, and the
// rest letters, digits, underscore, hyphen, dot or colon; empty fails, e.g. "android:text" passes
// and "1x" fails.
bool gIsXmlName(const std::u16string& name) {
    if (name.empty()) return false;
    auto start = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!start(name[0])) return false;
    for (char16_t c : name)
        if (!start(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.' && c != u':') return false;
    return true;
}

// Appends the control and its subtree to out, four spaces of indent per depth with attributes one
// level deeper; on a bad attribute or child it keeps writing so every problem is reported, then
// returns false. A control without a native class writes nothing and returns false.
bool CPAOutputGenerator::WriteLayoutElement(CAndroidWinControl* control, std::u16string& out, int64_t depth,
                                            bool is_root) {
    const CWinControlSetting* setting = control->class_setting;
    const std::u16string tag = setting ? setting->native_class.GetText() : u"";
    if (tag.empty()) return false;
    bool ok = true;
    const std::u16string indent(size_t(depth * 4), u' ');
    const std::u16string attr_indent(size_t(depth * 4 + 4), u' ');
    out += indent + u"<" + tag;
    // Only the root carries namespace declarations; children inherit them.
    if (is_root) {
        out += std::u16string(u" xmlns:android=\"") + kAndroidXmlNamespace + u"\"";
        if (NeedsAppNamespace(control)) out += u"\r\n" + attr_indent + u"xmlns:app = \"" + kAppNamespace + u"\"";
    }
    out += u"\r\n";
    // The id is the lowercased output name, the same form LoadWindowLayouts checks for clashes.
    out += attr_indent + u"android:id=\"@+id/" + Lower(OutputName(control->element)) + u"\"";
    bool has_width = false, has_height = false;
    for (int64_t i = 0; i < control->attrs.GetCount(); ++i) {
        std::u16string key = control->attrs.GetKeyAt(i);
        const char16_t* value_text = control->attrs.GetValueAt(i);
        const CWinControlDesignAttr* definition = nullptr;
        // A key starting with '@' is written without the '@' and without a design-attribute
        // definition, so it gets no detail-type handling; any other key must match a known design
        // attribute, or the element is marked failed though the attribute is still written.
        if (!key.empty() && key[0] == u'@') {
            key.erase(0, 1);
        } else {
            definition = control->FindDesignAttr(key.c_str());
            if (!definition) ok = false;
        }
        std::u16string name = key;
        // Dotted keys become prefixed names by turning each dot into a colon, e.g. "app.tint"
        // becomes "app:tint"; plain keys get the android prefix, e.g. "text" becomes
        // "android:text".
        if (name.find(u'.') != std::u16string::npos) {
            for (char16_t& c : name)
                if (c == u'.') c = u':';
        } else {
            name = u"android:" + name;
        }
        // Names that fail the XML-name check are reported and skipped, so they never reach the
        // output.
        if (!gIsXmlName(name)) {
            Report(control->element, 153, key.c_str());
            ok = false;
            continue;
        }
        // Explicit sizes are tracked so that the defaults below are added only when missing.
        if (name == u"android:layout_width") has_width = true;
        if (name == u"android:layout_height") has_height = true;
        std::u16string value = value_text ? value_text : u"";
        const int32_t detail = definition ? definition->detail_type : DESIGN_DETAIL_NONE;
        // A value of two double quotes stands for an explicit empty string.
        if (value == u"\"\"") {
            value.clear();
        } else if (detail == DESIGN_DETAIL_DRAWABLE_RES_FILE) {
            std::u16string at_form;
            if (PrepareResourceValue(control->element, key.c_str(), value.c_str(), 6, nullptr, &at_form)) value = at_form;
            else ok = false;
        } else {
            value = gEscapeCText(value.c_str());
        }
        // Every value, whichever branch produced it, is XML-escaped, and unit suffixes go after
        // escaping: a DIM "16" becomes "16dp", a FONT_SIZE "12" becomes "12sp", a FRAC "50"
        // becomes "50%".
        value = gEscapeXmlAttribute(value.c_str());
        if (detail == DESIGN_DETAIL_DIM) value += u"dp";
        else if (detail == DESIGN_DETAIL_FONT_SIZE) value += u"sp";
        else if (detail == DESIGN_DETAIL_FRAC) value += u"%";
        out += u"\r\n" + attr_indent + name + u"=\"" + value + u"\"";
    }
    // A missing size defaults to match_parent on the root and wrap_content on children.
    if (!has_width)
        out += u"\r\n" + attr_indent +
               (is_root ? u"android:layout_width=\"match_parent\"" : u"android:layout_width=\"wrap_content\"");
    if (!has_height)
        out += u"\r\n" + attr_indent +
               (is_root ? u"android:layout_height=\"match_parent\"" : u"android:layout_height=\"wrap_content\"");
    // Controls with children get an opening and a closing tag; leaf controls are self-closed.
    if (control->GetChildCount() > 0) {
        out += u">\r\n";
        for (int64_t i = 0; i < control->GetChildCount(); ++i)
            if (!WriteLayoutElement(control->GetChild(i), out, depth + 1, false)) ok = false;
        out += u"\r\n" + indent + u"</" + tag + u">\r\n";
    } else {
        out += u" />\r\n";
    }
    return ok;
}

// Writes the XML declaration and generated-comment line, then the element tree, into res_ +
// "layout" or "layout-<qualifier>" under the lowercased class output name plus ".xml"; as_default
// forces the plain layout folder whatever the variant's qualifier. If element generation fails, no
// file is written.
bool CPAOutputGenerator::WriteLayoutXml(CAndroidWinLayout* root, CPrgElement* cls, bool as_default) {
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    text += kGeneratedCommentLine;
    text += u"\r\n";
    if (!WriteLayoutElement(root, text, 0, true)) return false;
    std::u16string folder = res_ + u"layout";
    const std::u16string qualifier = as_default ? u"" : root->qualifier.GetText();
    if (!qualifier.empty()) folder += u"-" + qualifier;
    // errno is read for the report straight after the folder creation fails, before any other call
    // can change it.
    if (!MakeOutputFolder(folder)) {
        ReportWithReason(cls, 84, errno, folder.c_str());
        return false;
    }
    const std::u16string path = folder + u"/" + Lower(OutputName(cls)) + u".xml";
    return gWriteUtf8File(text.c_str(), path.c_str(), input_.sink, cls);
}

// Collects eligible members, rejects id clashes, loads the layout variants into group, prepares
// each control's output attributes and finally marks members as referenced; it stops at the first
// failing stage, which can leave group partly loaded.
bool CPAOutputGenerator::LoadWindowLayouts(CPrgElement* cls, CAndroidWinLayoutGroup& group) {
    // The member controls of the window and their class settings.
    std::vector<LAYOUT_MEMBER> members;
    if (CPrgElementGroup* member_group = cls->GetChildGroup(1)) {
        for (int64_t i = 0; i < member_group->GetCount(); ++i) {
            CPrgElement* member = member_group->GetElementAt(i);
            // Only non-static, non-constant, non-array member variables whose class derives from
            // the view class and has a control setting take part in layouts.
            if (member->GetType() != PRG_VARIABLE || !member->IsMemberVariable()) continue;
            if (member->GetDeclFlags() & PRG_DECL_STATIC) continue;
            const CPrgElementCompilingData* mdata = member->GetCompilingData();
            if (!mdata || (mdata->flags & PRG_CDATA_CONSTANT) || mdata->dimension_count != 0) continue;
            if (!DerivesFromAndroidClass(mdata->class_type, PA_CLASS_VIEW)) continue;
            if (CWinControlSetting* setting = GetSettingOf(mdata->class_type)) members.push_back({member, setting});
        }
    }
    // Layout ids are the members' output names in lower case: two members
    // whose names differ only in case would share one id (and one view).
    bool distinct = true;
    // Each pair is compared once (j < i); with three members sharing one name, the second is
    // reported against the first, and the third against both.
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (Lower(OutputName(members[i].element)) == Lower(OutputName(members[j].element))) {
                Report(members[i].element, PAMSG_LAYOUT_ID_CLASH, cls->GetText(), members[j].element->GetText(),
                       members[i].element->GetText());
                distinct = false;
            }
    // The root view's id is the window class's output name in lower case:
    // a member of that id would be bound to the root (of another class).
    const std::u16string root_id = Lower(OutputName(cls));
    for (const LAYOUT_MEMBER& member : members)
        if (Lower(OutputName(member.element)) == root_id) {
            Report(member.element, PAMSG_LAYOUT_ROOT_ID_CLASH, cls->GetText(), member.element->GetText(),
                   root_id.c_str());
            distinct = false;
        }
    // All clashes are reported before giving up, so one run shows every one of them.
    if (!distinct) return false;
    // input_.sink points to a pointer; a null outer pointer gives a null sink.
    IMessageOuter* sink = input_.sink ? *input_.sink : nullptr;
    if (!group.LoadFromWindowClass(cls, list_setting_, frame_setting_, members.data(), int64_t(members.size()), sink))
        return false;
    bool prepared = true;
    // Prepares a control and then its subtree; a failing control stops its own children from being
    // visited, but its siblings are still prepared because the recursive call runs before the &&
    // with ok.
    struct Preparer {
        CPAOutputGenerator* self;
        bool Prepare(CAndroidWinControl* control) {
            CMemBuffer error;  // a helper that refuses may say why
            if (!control->PrepareOutputAttrs(&error)) {
                // When the refusing helper left reason text in the buffer, the report includes it;
                // otherwise the report without a reason is used.
                if (error.GetTextLength() > 1)
                    self->Report(control->element, 183, control->name.GetText(), control->GetLayoutLabel(),
                                 error.GetText());
                else
                    self->Report(control->element, 182, control->name.GetText(), control->GetLayoutLabel());
                return false;
            }
            bool ok = true;
            for (int64_t i = 0; i < control->GetChildCount(); ++i) ok = Prepare(control->GetChild(i)) && ok;
            return ok;
        }
    } preparer{this};
    // Prepare is evaluated before && prepared, so every layout is prepared and reported even after
    // an earlier one fails.
    for (int64_t i = 0; i < group.GetLayoutCount(); ++i) prepared = preparer.Prepare(group.GetLayout(i)) && prepared;
    if (!prepared) return false;
    // Members are marked as referenced only once every layout has prepared.
    for (int64_t i = 0; i < group.GetLayoutCount(); ++i) MarkUsed(group.GetLayout(i), true);
    return true;
}

// Reserves the layout file name, loads and writes the layout variants, finds the container class,
// then appends Java code to section that overrides the container getter and the layout-init
// method; any failing stage returns false with no code appended.
bool CPAOutputGenerator::GenerateActivityLayoutCode(CPrgElement* cls, CLineTaggedText& section,
                                                    const MemberCodeWriter& member_code) {
    const CPrgElementCompilingData* data = cls->GetCompilingData();
    // A window class deriving from another window class is reported, but generation goes on.
    if (data && data->base_class && IsWindowClass(data->base_class))
        Report(cls, 147, data->base_class->GetText());
    if (!IsWindowClass(cls) || !list_setting_ || !frame_setting_) return false;
    // One layout file per window class, named by the class's output name in
    // lower case: two classes whose names give one file are refused by name.
    const std::u16string layout_file = Lower(OutputName(cls));
    // layout_files_ keeps the first class for each lowercased name across calls, and a repeat call
    // for the same class is accepted; e.g. "Main" and "MAIN" both map to "main", so the second is
    // refused.
    const auto [taken, added] = layout_files_.emplace(layout_file, cls);
    if (!added && taken->second != cls) {
        Report(cls, PAMSG_LAYOUT_FILE_CLASH, taken->second->GetText(), cls->GetText(), (layout_file + u".xml").c_str());
        return false;
    }
    CAndroidWinLayoutGroup group;
    if (!LoadWindowLayouts(cls, group)) return false;
    // Each variant is written into its own qualifier folder; write failures do not stop code
    // generation.
    for (int64_t i = 0; i < group.GetLayoutCount(); ++i) WriteLayoutXml(group.GetLayout(i), cls);

    // The container class is looked up by its fixed name across all documents; if it is absent, no
    // code is produced, though the layout files are already written.
    CPrgElement* container = FindClassNamed(input_.documents, u"窗口容器组件");
    if (!container) {
        Report(cls, 174);
        return false;
    }
    const std::u16string list_java = GetJavaClassName(list_setting_->class_element);
    // name_counter grows on each generated window, so the root members get distinct names such as
    // "rp_0", then "rp_1".
    const std::u16string root_member = u"rp_" + gUtf8ToUtf16(std::to_string(name_counter++));
    const std::u16string class_name = OutputName(cls);
    const std::u16string id_reference = MakeResourceReference(cls, u"id", class_name.c_str());
    const std::u16string layout_reference = MakeResourceReference(cls, u"layout", class_name.c_str());
    // Only the start class sets the main-activity-loaded flag, placed before the super call.
    const std::u16string main_line = cls == input_.start_class ? u"    ms_blMainActivityLoaded = true;\r\n" : u"";
    std::u16string code;
    // The generated init method calls the super method first and returns false if it fails, then
    // sets the content view to the class's layout and binds the root member to the view of the
    // class's id, wrapped in the list class.
    gFormatWide(code,
                u"protected %s %s;\r\n@Override\r\npublic %s %s () {\r\n    return %s;\r\n}\r\n@Override\r\n"
                u"protected boolean %s () {\r\n%s    if (super.%s () == false)\r\n        return false;\r\n"
                u"    %s (%s);\r\n    %s = new %s ((%s)%s (%s));\r\n",
                list_java.c_str(), root_member.c_str(), GetJavaClassName(container).c_str(),
                kJavaWindowContainerMethod, root_member.c_str(), kJavaLayoutInitMethod, main_line.c_str(),
                kJavaLayoutInitMethod, kJavaSetContentViewMethod, layout_reference.c_str(), root_member.c_str(),
                list_java.c_str(), list_setting_->native_class.GetText(), kJavaFindViewMethod, id_reference.c_str());
    // Only the variant without a qualifier is bound, so members that appear only in qualified
    // variants get no findViewById line.
    CAndroidWinLayout* main_layout = nullptr;
    for (int64_t i = 0; i < group.GetLayoutCount() && !main_layout; ++i)
        if (group.GetLayout(i)->qualifier.IsTextEmpty()) main_layout = group.GetLayout(i);
    if (main_layout) {
        CMemBuffer descendants;
        main_layout->CollectDescendants(descendants);
        for (int64_t i = 0; i < descendants.GetItemCount(); ++i) {
            auto* control = static_cast<CAndroidWinControl*>(descendants.GetPointerAt(i));
            // Controls without a program element or class setting have no member to bind.
            if (!control->element || !control->class_setting) continue;
            const CPrgElementCompilingData* mdata = control->element->GetCompilingData();
            const std::u16string member = OutputName(control->element);
            std::u16string line;
            gFormatWide(line, u"    %s = new %s ((%s)%s (%s));\r\n", member.c_str(),
                        GetJavaClassName(mdata ? mdata->class_type : nullptr).c_str(),
                        control->class_setting->native_class.GetText(), kJavaFindViewMethod,
                        MakeResourceReference(cls, u"id", member.c_str()).c_str());
            code += line;
            // the bound object answers the window's handlers too
            std::u16string extra;
            if (member_code) member_code(control->element, extra);
            // Splits the extra code at CRLF and indents each line by four spaces; a trailing CRLF
            // ends the loop without adding an empty line, e.g. "a\r\nb" and "a\r\nb\r\n" both give
            // two lines.
            for (size_t begin = 0; begin < extra.size();) {
                size_t end = extra.find(u"\r\n", begin);
                if (end == std::u16string::npos) end = extra.size();
                code += u"    " + extra.substr(begin, end - begin) + u"\r\n";
                begin = end + 2;
            }
        }
    }
    code += u"    return true;\r\n}";
    const uint64_t tag = cls->GetId();
    // The lines are tagged with the class's id.
    section.AppendLines(8, code.c_str(), 0, &tag);
    return true;
}

// Emits a standalone preview Activity only when a preview request names the start class and that
// class is a window with both settings present; otherwise it returns false and adds nothing to
// target.
bool CPAOutputGenerator::GenerateLayoutPreviewActivity(JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target) {
    const LAYOUT_PREVIEW_REQUEST* request = input_.preview;
    CPrgElement* cls = context.class_element;
    if (!request || request->class_name.empty() || !cls || cls != input_.start_class) return false;
    if (request->class_name != (cls->GetText() ? cls->GetText() : u"") || !IsWindowClass(cls) || !list_setting_ ||
        !frame_setting_)
        return false;

    // The variant to show: all of them for the device to choose from, or
    // the chosen one as the default layout, so that the device shows it
    // whatever its configuration.
    CAndroidWinLayoutGroup group;
    CAndroidWinLayout* first = nullptr;
    // If loading fails, the activity is still generated, but with no layout written here and no
    // property assignments.
    if (LoadWindowLayouts(cls, group)) {
        CAndroidWinLayout* chosen = nullptr;
        // Unless the device chooses, the variant whose qualifier equals the requested one is
        // picked, an empty request matching the unqualified layout; if none matches, this is
        // reported and every variant is written as if the device chose.
        if (!request->device_chooses) {
            for (int64_t i = 0; i < group.GetLayoutCount() && !chosen; ++i) {
                const char16_t* qualifier = group.GetLayout(i)->qualifier.GetText();
                if (request->qualifier == (qualifier ? qualifier : u"")) chosen = group.GetLayout(i);
            }
            if (!chosen) Report(cls, 70, cls->GetText(), request->qualifier.c_str());
        }
        if (chosen) {
            WriteLayoutXml(chosen, cls, true);
        } else {
            for (int64_t i = 0; i < group.GetLayoutCount(); ++i) WriteLayoutXml(group.GetLayout(i), cls);
        }
        // first is the chosen variant or else the first loaded one; only its controls get property
        // assignments below.
        first = chosen ? chosen : (group.GetLayoutCount() > 0 ? group.GetLayout(0) : nullptr);
    }

    const std::u16string class_name = OutputName(cls);
    std::u16string text;
    gFormatWide(text,
                u"\r\npackage %s;\r\n\r\nimport android.app.Activity;\r\nimport android.view.View;\r\n"
                u"import android.view.ViewGroup;\r\nimport android.widget.*;\r\n\r\n"
                u"public class %s extends Activity  {\r\n    public %s ()  { }\r\n\r\n    @Override\r\n"
                u"    protected void %s (android.os.Bundle savedInstanceState) {\r\n"
                u"        super.%s (savedInstanceState);\r\n        %s (%s);\r\n",
                context.package_name.GetText() ? context.package_name.GetText() : u"", class_name.c_str(),
                class_name.c_str(), kJavaActivityCreateMethod, kJavaActivityCreateMethod, kJavaSetContentViewMethod,
                MakeResourceReference(cls, u"layout", class_name.c_str()).c_str());
    target.AddLines(text.c_str(), cls, 0);

    // The properties the program gives the member controls, set on the
    // shown views.
    if (request->dynamic_attributes && first) {
        CMemBuffer descendants;
        first->CollectDescendants(descendants);
        for (int64_t i = 0; i < descendants.GetItemCount(); ++i) {
            auto* control = static_cast<CAndroidWinControl*>(descendants.GetPointerAt(i));
            if (!control->element || !control->class_setting) continue;
            const std::u16string member = OutputName(control->element);
            CJavaText assignments;
            gGeneratePropertyAssignments(control->element, assignments, 8, member.c_str());
            if (assignments.IsEmpty()) continue;
            const CPrgElementCompilingData* mdata = control->element->GetCompilingData();
            const std::u16string java_class = GetJavaClassName(mdata ? mdata->class_type : nullptr);
            std::u16string line;
            gFormatWide(line, u"%s %s = new %s ((%s)%s (%s));", java_class.c_str(), member.c_str(),
                        java_class.c_str(), control->class_setting->native_class.GetText(), kJavaFindViewMethod,
                        MakeResourceReference(cls, u"id", member.c_str()).c_str());
            target.AddLines(line.c_str(), cls, 8);
            // The assignments follow the local declaration, so they act on the view just found.
            target.AppendIndented(assignments, 0);
        }
    }
    // Closes the onCreate method and the class that the header text opened.
    target.AddLines(u"    }\r\n}", cls, 0);
    return true;
}
