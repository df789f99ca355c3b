/*
 * Builds the designer's widget class library and the member list of a window class from the
 * program's documents. gLoadControlClassSettings parses a setting for each root class that has a
 * widget definition and derives from the built-in View class. It then picks the LinearLayout and
 * FrameLayout defaults and links each setting through next to the nearest loaded base class. Base
 * classes are found by the name in a class's remark text, and visited sets stop base-class cycles.
 * The host registers its designer, qualifier and preview runners here.
 */
#include "android/designer/designerentry.h"

#include <set>

#include "android/messages/pamessages.h"
#include "android/names/panames.h"
#include "android/designer/dsgmessages.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

enum : uint32_t { kWidgetDefinitionDescriptorId = 8 };

// Scans the descriptor table linearly up to the entry whose id is 0, and answers null when no
// entry has this id.
const ATTR_DESCRIPTOR* Descriptor(uint32_t id) {
    for (const ATTR_DESCRIPTOR* d = gGetAndroidAttributeDescriptors(); d->id; ++d)
        if (d->id == id) return d;
    return nullptr;
}

// The unquoted value of the element's attribute of that exact name; empty
// when it has none.
std::u16string AttrText(const CPrgElement* element, const char16_t* name) {
    const PRG_ELEMENT_ATTR* a = element->FindAttribute(name);
    if (!a) return u"";
    CMemBuffer out;
    const char16_t* v = gUnquoteTextLiteral(a->GetValue(), out);
    return v ? v : u"";
}

// The folder of the element's document in the list ("" when it has none),
// with its last separator.
std::u16string DocumentFolder(const CPrgDocList& documents, const CPrgElement* element) {
    // Keeps everything through the last slash or backslash, so "proj/ui\\main.x" gives "proj/ui\\"
    // and a bare file name gives "".
    const int64_t at = documents.IndexOf(element->GetDocument());
    if (at < 0) return u"";
    const std::u16string path = documents.GetAt(at)->GetPath();
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
}

CPrgElement* BaseClass(const CPrgDocList& documents, CPrgElement* cls) {
    const char16_t* base = cls->GetRemarkText();  // a class keeps its base-class name there
    if (!base || !*base) return nullptr;
    return gFindClassByName(documents, cls, base, nullptr);
}

// These stay null until the host calls the setters below.
LayoutDesignerRunner g_designer_runner = nullptr;
QualifierBuilderRunner g_qualifier_runner = nullptr;
PreviewLayoutChooserRunner g_preview_chooser = nullptr;

}  // namespace

void gSetLayoutDesignerRunners(LayoutDesignerRunner designer, QualifierBuilderRunner qualifiers) {
    g_designer_runner = designer;
    g_qualifier_runner = qualifiers;
}
LayoutDesignerRunner gGetLayoutDesignerRunner() { return g_designer_runner; }
QualifierBuilderRunner gGetQualifierBuilderRunner() { return g_qualifier_runner; }
void gSetPreviewLayoutChooser(PreviewLayoutChooserRunner chooser) { g_preview_chooser = chooser; }
PreviewLayoutChooserRunner gGetPreviewLayoutChooser() { return g_preview_chooser; }

// A class is built-in for a row only when its "@输出名" value is "@" followed by exactly that row's
// name; a lone "@" or a row outside the table answers false.
bool gIsBuiltinClass(const CPrgElement* element, int32_t row) {
    if (!element || row < 0 || row >= PA_BUILTIN_NAME_COUNT) return false;
    const std::u16string value = AttrText(element, u"@输出名");
    return value.size() > 1 && value[0] == u'@' && value.compare(1, std::u16string::npos, gGetAndroidBuiltinNames()[row].name) == 0;
}

bool gDerivesFromBuiltinClass(const CPrgDocList& documents, CPrgElement* element, int32_t row) {
    if (!element || element->GetType() != PRG_CLASS) return false;
    // A class reached twice means the base-class chain loops, and the walk then answers false
    // rather than running forever.
    std::set<const CPrgElement*> visited;
    while (element) {
        if (!visited.insert(element).second) return false;
        if (gIsBuiltinClass(element, row)) return true;
        element = BaseClass(documents, element);
    }
    return false;
}

void gLoadControlClassSettings(const CPrgDocList& documents, IComWinControlHelper* const* helpers,
                               int64_t helper_count, WIDGET_CLASS_LIBRARY& library, IMessageOuter* sink) {
    const ATTR_DESCRIPTOR* descriptor = Descriptor(kWidgetDefinitionDescriptorId);
    // Without the widget-definition descriptor no class can be recognised, so the library stays as
    // it was.
    if (!descriptor) return;
    IMessageOuter* holder = sink;
    for (int64_t d = 0; d < documents.GetCount(); ++d) {
        CPrgDocData* doc = documents.GetAt(d)->doc;
        if (!doc) continue;
        const CPrgElementGroup& roots = doc->GetRootGroup();
        for (int64_t i = 0; i < roots.GetCount(); ++i) {
            CPrgElement* cls = roots.GetElementAt(i);
            if (cls->GetType() != PRG_CLASS) continue;
            const std::u16string text = AttrText(cls, descriptor->name.name);
            // Only classes that carry a non-empty definition and derive from View become settings.
            if (text.empty() || !gDerivesFromBuiltinClass(documents, cls, PA_CLASS_VIEW)) continue;
            CWinControlSetting parsed;
            CMemBuffer error;
            const std::u16string folder = DocumentFolder(documents, cls);
            // The last flag tells the parser whether the class also derives from ViewGroup. On
            // failure the parser's error text is reported with message 145 and the class is
            // skipped.
            if (!CWinControlSetting::ParseDefinition(parsed, folder.c_str(), text.c_str(), cls,
                                                     gDerivesFromBuiltinClass(documents, cls, PA_CLASS_VIEW_GROUP),
                                                     helpers, helper_count, error)) {
                gReportBuildMessage(&holder, cls, 145, cls->GetText(), error.GetText());
                continue;
            }
            // The parsed setting is swapped into a heap object before it goes into the library. A
            // later class with the same name replaces an earlier default.
            auto* setting = new CWinControlSetting;
            setting->SwapWith(parsed);
            library.settings.AddSetting(setting);
            if (gTextCmp(cls->GetText(), u"LinearLayout") == 0) library.linear_layout = setting;
            if (gTextCmp(cls->GetText(), u"FrameLayout") == 0) library.frame_layout = setting;
        }
    }
    // The base class library names its classes in Chinese: without a class
    // of that name, the first class that wraps the native view is the default.
    for (int64_t i = 0; i < library.settings.GetCount(); ++i) {
        // Native-class matching is only a fallback, used when no class carries the exact name.
        CWinControlSetting* s = library.settings.GetAt(i);
        if (!library.linear_layout && gTextCmp(s->native_class.GetText(), u"LinearLayout") == 0)
            library.linear_layout = s;
        if (!library.frame_layout && gTextCmp(s->native_class.GetText(), u"FrameLayout") == 0)
            library.frame_layout = s;
    }
    // Base settings: the first loaded class along each base-class chain.
    for (int64_t i = 0; i < library.settings.GetCount(); ++i) {
        CWinControlSetting* s = library.settings.GetAt(i);
        // The class itself is seeded as visited so that a chain looping back to it stops. When no
        // base along the chain is loaded, next keeps its earlier value.
        std::set<const CPrgElement*> visited{s->class_element};
        for (CPrgElement* base = BaseClass(documents, s->class_element); base && visited.insert(base).second;
             base = BaseClass(documents, base)) {
            if (CWinControlSetting* found = library.settings.FindByClass(base)) {
                s->next = found;
                break;
            }
        }
    }
}

std::vector<LAYOUT_MEMBER> gCollectLayoutMembers(const CPrgDocList& documents, CPrgElement* window_class,
                                                 const WIDGET_CLASS_LIBRARY& library, IMessageOuter* sink) {
    std::vector<LAYOUT_MEMBER> pairs;
    // Member variables sit in child group 1 of the window class. A null window class gives an
    // empty list.
    CPrgElementGroup* members = window_class ? window_class->GetChildGroup(1) : nullptr;
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* member = members->GetElementAt(i);
        // static and reference members are no controls of the window's layout
        if (member->GetDeclFlags() & (PRG_DECL_STATIC | PRG_DECL_REFERENCE)) continue;
        if (member->GetRole() != PRG_ROLE_MEMBER_VARIABLE) continue;
        CPrgElement* cls = gFindClassByName(documents, member, member->GetTypeText(), nullptr);
        // Members whose type is missing or is no View are quietly skipped. A View type without a
        // loaded setting is reported with message 148.
        if (!cls || !gDerivesFromBuiltinClass(documents, cls, PA_CLASS_VIEW)) continue;
        if (CWinControlSetting* s = library.settings.FindByClass(cls)) pairs.push_back({member, s});
        else gReportDesignerMessage(sink, member, 148, cls->GetText());
    }
    return pairs;
}
