// The "@安卓" attributes that feed the generated project: permissions, the
// minimum API level, external libraries, window-control settings and their
// chains, import lists and extra manifest entries; and resource values of
// other attributes.
#include <algorithm>

#include "android/output/paoutputgen.h"
#include "android/names/panames.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/namecheck.h"
#include "foundation/numutil.h"
#include "foundation/pathutil.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Splits at ',' and line breaks; parts trimmed, empty parts kept as "".
std::vector<std::u16string> SplitList(const char16_t* text) {
    // Each ',' or line break ends a part, so "a,,b" gives "a", "", "b". A null or empty text still
    // gives one empty part, because of the final flush.
    std::vector<std::u16string> parts;
    std::u16string current;
    auto flush = [&]() {
        // Trimming drops every character at or below the space, tabs and control characters
        // included, from both ends of the part.
        size_t b = 0, e = current.size();
        while (b < e && current[b] <= u' ') ++b;
        while (e > b && current[e - 1] <= u' ') --e;
        parts.push_back(current.substr(b, e - b));
        current.clear();
    };
    // A "\r\n" break counts as two separators, so "a\r\nb" gives "a", "", "b". Callers that must
    // not see such empty parts pass the result through NonEmpty.
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p == u',' || *p == u'\n' || *p == u'\r') flush();
        else current += *p;
    }
    flush();
    return parts;
}

// An import list as one comma-separated line: a line break separates like
// a comma, a comma at a line's end and the break are one separator, and
// blank lines are layout. Empty parts left (",,", a comma at the list's end)
// are empty names.
std::u16string ImportListText(const char16_t* text) {
    // Lines are trimmed and joined with single commas. For example, "a,\n  b\n\nc" has the lines
    // "a,", "b", "" and "c". The blank line is skipped, "b" follows "a," with no extra comma, and
    // the result is "a,b,c".
    std::u16string joined, line;
    bool any = false;
    auto take_line = [&]() {
        size_t b = 0, e = line.size();
        while (b < e && line[b] <= u' ') ++b;
        while (e > b && line[e - 1] <= u' ') --e;
        // A comma is added only when the text so far does not already end in one, so a comma at a
        // line's end and the break after it make one separator. Inner runs such as "a,,b" are kept
        // as they are.
        if (b < e) {
            if (any && joined.back() != u',') joined += u',';
            joined += line.substr(b, e - b);
            any = true;
        }
        line.clear();
    };
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p == u'\n' || *p == u'\r') take_line();
        else line += *p;
    }
    take_line();
    return joined;
}

// Removes every empty string and keeps the order of the rest.
std::vector<std::u16string> NonEmpty(std::vector<std::u16string> parts) {
    parts.erase(std::remove(parts.begin(), parts.end(), std::u16string()), parts.end());
    return parts;
}

// Gives 0 for a missing attribute or one without compiled data. In CheckElementAttributes kind 0
// falls to the default case, and PrepareResourceAttribute then returns early when there is no
// compiled data.
uint32_t KindOf(const PRG_ELEMENT_ATTR* attribute) {
    return attribute && attribute->compile_data ? attribute->compile_data->descriptor_id : 0;
}

bool IsPackageOrClass(const CPrgElement* e) { return e->GetType() == PRG_PACKAGE || e->GetType() == PRG_CLASS; }

// Gives the document's path up to and including its last path separator, so "C:/p/main.x" gives
// "C:/p/". The result is empty when the element's document is not in the input list or the path
// has no separator.
std::u16string DocumentFolder(const CPAOutputGenerator& g, const CPrgElement* e) {
    const CPrgDocList* list = g.GetInput().documents;
    const int64_t index = list ? list->IndexOf(e->GetDocument()) : -1;
    if (index < 0) return u"";
    std::u16string path = list->GetAt(index)->GetPath();
    size_t at = path.size();
    while (at > 0 && !gIsPathSeparator(path[at - 1])) --at;
    return path.substr(0, at);
}

template <typename F>
void ForEachElement(CPrgElementGroup* group, int depth, F&& f) {
    if (!group || depth > 64) return;
    for (int64_t i = 0; i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        f(e);
        if (e->GetType() != PRG_STATEMENT) ForEachElement(e->GetChildGroup(0), depth + 1, f);
        ForEachElement(e->GetChildGroup(1), depth + 1, f);
    }
}

}  // namespace

// Runs CheckElementAttributes once on every element of every input document, down to the depth
// limit of ForEachElement.
void CPAOutputGenerator::CheckAndroidAttributes() {
    if (!input_.documents) return;
    for (int64_t d = 0; d < input_.documents->GetCount(); ++d)
        ForEachElement(&input_.documents->GetAt(d)->doc->GetRootGroup(), 0,
                       [this](CPrgElement* e) { CheckElementAttributes(e); });
}

void CPAOutputGenerator::CheckElementAttributes(CPrgElement* element) {
    // Attributes are checked from the last one to the first.
    for (int64_t i = element->GetAttributeCount() - 1; i >= 0; --i) {
        PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(i);
        if (!attribute || !attribute->name) continue;
        const uint32_t kind = KindOf(attribute);
        CMemBuffer unquoted;
        // The unquoted value is used by the permission, minimum-API and library cases. The other
        // cases read the attribute itself.
        const char16_t* value = gUnquoteTextLiteral(attribute->GetValue(), unquoted);
        switch (kind) {
            // Only the import attribute's placement is checked here. Its names are read later by
            // ReadImportList.
            case PA_ATTR_IMPORT:
                if (!IsPackageOrClass(element)) Report(element, 114);
                continue;
            case PA_ATTR_PERMISSION:
            case PA_ATTR_MIN_SDK:
            case PA_ATTR_EXTERN_LIB:
                // These three kinds are taken only on a package or a class. Anywhere else they are
                // reported with the attribute's name and otherwise ignored.
                if (!IsPackageOrClass(element)) {
                    Report(element, 99, attribute->GetName());
                    continue;
                }
                if (kind == PA_ATTR_PERMISSION) {
                    AddPermissions(element, value);
                } else if (kind == PA_ATTR_MIN_SDK) {
                    int64_t level = 0;
                    // The value must be all decimal digits with nothing after them, and at most 9
                    // digits. "21" gives 21, while "21a" or a 10-digit value is reported. The
                    // highest level found over all elements is kept.
                    const char16_t* end = gParseDecimalDigits(value, &level);
                    if (!end || *end || end - value > 9) Report(element, 86, attribute->GetName(), value);
                    else min_api_level_ = std::max(min_api_level_, level);
                } else {
                    CollectLibraries(element, attribute->GetName(), value);
                }
                continue;
            case PA_ATTR_WINDOW_LAYOUT: {
                // The attribute is valid on a window class itself, or on a member variable that is
                // not an array, whose class derives from View and whose enclosing class is a
                // window class.
                bool valid = element->GetType() == PRG_CLASS && IsWindowClass(element);
                if (!valid && element->IsMemberVariable()) {
                    const CPrgElementCompilingData* data = element->GetCompilingData();
                    valid = data && data->dimension_count == 0 && DerivesFromAndroidClass(data->class_type, PA_CLASS_VIEW) &&
                            IsWindowClass(element->FindEnclosingClass());
                }
                if (!valid) Report(element, 146);
                continue;
            }
            // The attribute is taken only on a class or a method.
            case PA_ATTR_SUFFIX_TEXT:
                if (element->GetType() != PRG_CLASS && element->GetType() != PRG_METHOD) Report(element, 115);
                continue;
            // A control setting is parsed only on a class. On any other element it is ignored
            // without a report.
            case PA_ATTR_CONTROL_SETTING:
                if (element->GetType() == PRG_CLASS) CheckClassControlSetting(element, attribute);
                continue;
            // Neither kind is checked here. Extra manifest entries are read by
            // CollectExtraManifestEntries.
            case PA_ATTR_SYNCHRONIZED:
            case PA_ATTR_EXTRA_MANIFEST:
                continue;
            // Every other kind, 0 included, is handed on as a possible resource value.
            default:
                PrepareResourceAttribute(element, attribute);
        }
    }
}

// Each non-empty part must be a dotted name. A part without a dot gets the "android.permission."
// prefix, so "CAMERA" becomes "android.permission.CAMERA". A name already collected from any
// element is kept only once, in the order it was first seen.
void CPAOutputGenerator::AddPermissions(CPrgElement* element, const char16_t* text) {
    for (const std::u16string& part : NonEmpty(SplitList(text))) {
        if (!gIsDottedName(part.c_str())) {
            Report(element, 100, part.c_str());
            continue;
        }
        const std::u16string name = part.find(u'.') != std::u16string::npos ? part : u"android.permission." + part;
        if (std::find(permissions_.begin(), permissions_.end(), name) == permissions_.end())
            permissions_.push_back(name);
    }
}

void CPAOutputGenerator::CollectLibraries(CPrgElement* element, const char16_t* display_name, const char16_t* text) {
    for (const std::u16string& part : NonEmpty(SplitList(text))) {
        // The three characters after the extension's first one must be j, a and r in either case,
        // with nothing after them. Or-ing with 32 lowercases ASCII letters, so "x.JAR" matches.
        // The kind passed on is 2 for such a file and 1 for any other.
        const char16_t* dot = gGetFileExtension(part.c_str());
        const bool jar = dot && dot[0] && (dot[1] | 32) == u'j' && (dot[2] | 32) == u'a' && dot[3] &&
                         (dot[3] | 32) == u'r' && !dot[4];
        std::u16string reference;
        CollectResources(element, display_name, part.c_str(), jar ? 2 : 1, -1, reference);
    }
}

void CPAOutputGenerator::CheckClassControlSetting(CPrgElement* cls, PRG_ELEMENT_ATTR* attribute) {
    // The class is recorded before its definition is parsed, so it is recorded even when the parse
    // fails.
    if (IsAndroidClass(cls, PA_CLASS_VIEW_GROUP)) view_group_class_ = cls;
    CWinControlSetting parsed;
    CMemBuffer error;
    const std::u16string folder = DocumentFolder(*this, cls);
    const bool container = DerivesFromAndroidClass(cls, PA_CLASS_VIEW_GROUP);
    // the definition may be written as a text literal ("...\n...")
    CMemBuffer definition;
    gUnquoteTextLiteral(attribute->GetValue(), definition);
    // The parse fills a temporary setting. On failure the method returns before settings_ is
    // touched, so any earlier setting of the class stays.
    if (!CWinControlSetting::ParseDefinition(parsed, folder.c_str(), definition.GetText(), cls, container,
                                             input_.helpers, input_.helper_count, error)) {
        Report(cls, 145, cls->GetText(), error.GetText());
        return;
    }
    auto* setting = new CWinControlSetting;
    setting->SwapWith(parsed);
    CWinControlSetting*& slot = settings_[cls];
    // Before a class's old setting is destroyed, the list and frame pointers are cleared if they
    // hold it, so that neither points at freed memory. The new setting's native class sets them
    // again below.
    if (slot) {
        if (list_setting_ == slot) list_setting_ = nullptr;
        if (frame_setting_ == slot) frame_setting_ = nullptr;
        gDestroy(slot);
    }
    slot = setting;
    const std::u16string native = setting->native_class.GetText();
    // The last LinearLayout and FrameLayout settings seen are kept. GenerateDocumentJavaFiles
    // needs both before it gives any window class a file, and reports 151 otherwise.
    if (native == u"LinearLayout") list_setting_ = setting;
    else if (native == u"FrameLayout") frame_setting_ = setting;
}

void CPAOutputGenerator::PrepareResourceAttribute(CPrgElement* element, PRG_ELEMENT_ATTR* attribute) {
    const CAttrCompilingData* data = attribute->compile_data;
    // Only attributes whose value class maps to a resource kind between kFirstResourceKind and
    // kLastResourceKind are prepared.
    if (!data || !data->value_class) return;
    const int32_t kind = GetAndroidClassIndex(data->value_class);
    if (kind < kFirstResourceKind || kind > kLastResourceKind) return;
    // A constant value takes the constant's remark text, but only once the constant is prepared.
    // Until then the attribute is left unchanged and is not recorded in prepared_attrs_.
    if (data->value_constant) {
        if (!IsElementPrepared(data->value_constant)) return;
        std::u16string text = data->value_constant->GetRemarkText();
        element->SetAttributeValue(attribute, text.c_str());
        prepared_attrs_.insert(attribute);
        return;
    }
    CMemBuffer unquoted;
    std::u16string reference;
    // Any other value is prepared from its unquoted text. Only on success is the attribute's value
    // replaced by the resource reference and the attribute recorded.
    if (PrepareResourceValue(element, attribute->GetName(), gUnquoteTextLiteral(attribute->GetValue(), unquoted), kind,
                             &reference, nullptr)) {
        element->SetAttributeValue(attribute, reference.c_str());
        prepared_attrs_.insert(attribute);
    }
}

// Only the top-level classes of each document are linked. Each setting's next becomes the setting
// of the nearest base class that has one: when C derives from B, B from A, and only A and C have
// settings, C's next is A. A View-derived class without a setting is reported 148.
void CPAOutputGenerator::LinkControlSettingChains() {
    if (!input_.documents) return;
    for (int64_t d = 0; d < input_.documents->GetCount(); ++d) {
        CPrgElementGroup& root = input_.documents->GetAt(d)->doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            CPrgElement* cls = root.GetElementAt(i);
            if (cls->GetType() != PRG_CLASS) continue;
            CWinControlSetting* setting = GetSettingOf(cls);
            if (!setting) {
                if (DerivesFromAndroidClass(cls, PA_CLASS_VIEW)) Report(cls, 148, cls->GetText());
                continue;
            }
            const CPrgElementCompilingData* data = cls->GetCompilingData();
            const CPrgElement* base = data ? data->base_class : nullptr;
            // The walk up the base classes stops after 256 steps.
            for (int depth = 0; base && depth < 256; ++depth) {
                if (CWinControlSetting* next = GetSettingOf(base)) {
                    setting->next = next;
                    break;
                }
                base = base->GetCompilingData() ? base->GetCompilingData()->base_class : nullptr;
            }
        }
    }
}

// Appends to the list, keeps what it already holds and skips duplicates. A trailing ".*" is
// removed only for the name check, so "java.util.*" is checked as "java.util" but stored as
// "java.util.*". An empty part, as in "a,,b", is reported 105.
void CPAOutputGenerator::ReadImportList(CPrgElement* element, std::vector<std::u16string>& list) {
    if (!element) return;
    for (int64_t i = 0; i < element->GetAttributeCount(); ++i) {
        PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(i);
        if (KindOf(attribute) != PA_ATTR_IMPORT) continue;
        CMemBuffer unquoted;
        const std::u16string names = ImportListText(gUnquoteTextLiteral(attribute->GetValue(), unquoted));
        if (names.empty()) continue;  // an empty value imports nothing
        for (const std::u16string& part : SplitList(names.c_str())) {
            std::u16string name = part;
            // The size must be over 2, so ".*" alone is not shortened and then fails the
            // dotted-name check.
            if (name.size() > 2 && name.compare(name.size() - 2, 2, u".*") == 0) name.resize(name.size() - 2);
            if (part.empty() || !gIsDottedName(name.c_str())) {
                Report(element, 105, part.c_str());
                continue;
            }
            if (std::find(list.begin(), list.end(), part) == list.end()) list.push_back(part);
        }
    }
}

// Walks from the class up through at most 256 base classes and reads only the first extra-manifest
// attribute of each. Entries go to a std::map keyed by name, so the output is sorted by name and a
// name that matches the excluded one is left out. The return value is the number of entries
// written.
int64_t CPAOutputGenerator::CollectExtraManifestEntries(CPrgElement* cls, const char16_t* excluded,
                                                        std::vector<std::u16string>& out) {
    std::map<std::u16string, std::u16string> entries;
    for (int depth = 0; cls && depth < 256; ++depth) {
        PRG_ELEMENT_ATTR* attribute = nullptr;
        for (int64_t i = 0; i < cls->GetAttributeCount() && !attribute; ++i)
            if (KindOf(cls->GetAttributeAt(i)) == PA_ATTR_EXTRA_MANIFEST) attribute = cls->GetAttributeAt(i);
        if (attribute) {
            CMemBuffer unquoted;
            std::vector<std::u16string> lines;
            std::u16string line;
            // Lines end at '\n' only. A '\r' before it falls to the trimming, which drops
            // characters at or below the space, and blank lines are left out.
            for (const char16_t* p = gUnquoteTextLiteral(attribute->GetValue(), unquoted);; ++p) {
                if (!*p || *p == u'\n') {
                    while (!line.empty() && line.back() <= u' ') line.pop_back();
                    size_t b = 0;
                    while (b < line.size() && line[b] <= u' ') ++b;
                    if (b < line.size()) lines.push_back(line.substr(b));
                    line.clear();
                    if (!*p) break;
                } else {
                    line += *p;
                }
            }
            // Lines are taken last to first, and emplace keeps the first entry for a name. So
            // within one attribute the later line wins, and a derived class wins over its bases: a
            // base's "x=1" and a derived "x=2" give android:x="2".
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                const std::u16string& text = *it;
                size_t at = 0;
                auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
                auto alnum = [&](char16_t c) { return letter(c) || (c >= u'0' && c <= u'9') || c == u'_'; };
                // A line must start with an ASCII letter. The name then takes letters, digits and
                // '_', and takes '.' or ':' only when a letter follows. So "tools:replace = a"
                // gives the name "tools:replace", while "a:1=b" stops at "a" and is reported 201.
                if (text.empty() || !letter(text[0])) {
                    Report(cls, 200, attribute->GetName(), text.c_str());
                    continue;
                }
                while (at < text.size() &&
                       (alnum(text[at]) ||
                        ((text[at] == u'.' || text[at] == u':') && at + 1 < text.size() && letter(text[at + 1]))))
                    ++at;
                std::u16string name = text.substr(0, at);
                while (at < text.size() && text[at] <= u' ') ++at;
                if (at >= text.size() || text[at] != u'=') {
                    Report(cls, 201, attribute->GetName(), text.c_str());
                    continue;
                }
                ++at;
                while (at < text.size() && text[at] <= u' ') ++at;
                std::u16string value = text.substr(at);
                // Enclosing double quotes are removed only when both are there. The value is
                // XML-escaped only on output.
                if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
                    value = value.substr(1, value.size() - 2);
                // A name without ':' gets the "android:" prefix, so "theme" becomes
                // "android:theme". The excluded name is compared with this prefixed form.
                if (name.find(u':') == std::u16string::npos) name = u"android:" + name;
                entries.emplace(name, value);  // the first one collected stays
            }
        }
        const CPrgElementCompilingData* data = cls->GetCompilingData();
        cls = data ? data->base_class : nullptr;
    }
    int64_t count = 0;
    for (const auto& [name, value] : entries) {
        if (excluded && name == excluded) continue;
        out.push_back(name + u"=\"" + gEscapeXmlAttribute(value.c_str()) + u"\"");
        ++count;
    }
    return count;
}
