// Attribute checks: every attribute of a declaration is checked, its value
// normalised and given its compiling data, or the record is removed; the
// switches among them become compiling-data flags, and a later walk keeps
// the class restrictions those switches express.
#include <algorithm>
#include <string>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"


namespace {

// Descriptor ids that CheckValue and CheckSwitch compare with the matched descriptor's id; each of
// them is also the id of a row in the built-in descriptor table.
enum : uint32_t {
    kIdNoStatic = 0x80000005u,
    kIdOutputName = 0x80000007u,
    kIdVirtual = 0x80000008u,
    kIdExternalBase = 0xC0000001u,
    kIdNoObjects = 0x80000009u,
    kIdNoFlowCheck = 0x8000000Au,
    kIdDependsOn = 0x8000000Bu,
};

// What one record turned out to be while it is checked.
struct AttrValue {
    // Stays 0xFFFFFFFF for property attributes, so no descriptor case of CheckSwitch or the
    // output-name branch of CheckValue can match them.
    uint32_t descriptor_id = 0xFFFFFFFFu;
    // Basic type number used to check the literal; stays -1 until FindProperty or FindDescriptor
    // sets it.
    int32_t value_type = -1;
    CPrgElement* value_class = nullptr;  // the constant class of a class-typed value
    CPrgElement* property = nullptr;
    CPrgElement* constant = nullptr;
    // Newline-separated choices; when non-empty, CheckValue accepts only one of them and stores
    // its index instead of the text.
    const char16_t* choices = u"";
    // Lets CheckValue take a dotted value that is not a bool literal as the name of a constant.
    bool may_name_constant = false;
    // Set when an output name was replaced by a conventional name, so CheckSwitch does not reject
    // it as clashing with one.
    bool from_conventional_name = false;
};

// Checks the attribute records of one element, turning each kept record into a CAttrCompilingData
// and setting switch flags on the element's compiling data.
class AttributeChecker {
public:
    // The element's compiling data is created here if absent, because CheckSwitch and
    // CheckDependencies write flags and references into it.
    AttributeChecker(CCompilePreprocessor& context, CPrgElement* element)
        : context_(context), element_(element), data_(gEnsureCompilingData(element)) {}

    void Run() {
        std::vector<std::u16string> seen;
        // Walks the records from last to first, so removing record i never shifts a record that is
        // still to be visited; for duplicates the last record is therefore the one kept, e.g.
        // names [a, b, a] keep index 2 and remove index 0 with message 82.
        for (int64_t i = element_->GetAttributeCount() - 1; i >= 0; --i) {
            PRG_ELEMENT_ATTR* record = element_->GetAttributeAt(i);
            const std::u16string name = record->GetName();
            bool keep = true;
            // Empty names and names starting with "//" are dropped without any message.
            if (name.empty() || name.compare(0, 2, u"//") == 0) {
                keep = false;
            } else if (!gIsValidAttributeName(name.c_str())) {
                Report(83, name);
                keep = false;
            } else if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
                Report(82, name);
                keep = false;
            } else {
                seen.push_back(name);
                // A record that already carries compile data is kept as it is and not checked
                // again, though its name still counts for duplicates.
                if (!record->compile_data) keep = Check(record, name);
            }
            // Every rejected record is removed here, whichever check failed, so later stages see
            // only records with compile data.
            if (!keep) element_->RemoveAttributes(i, 1);
        }
    }

private:
    void Report(int32_t number, const std::u16string& name) {
        gReportPreprocessMessage(&context_, element_, number, element_->GetText(), name.c_str());
    }

    bool Check(PRG_ELEMENT_ATTR* record, const std::u16string& name) {
        const int32_t role = element_->GetRole();
        // References and parameters may carry no attribute at all, whatever its name.
        if ((element_->GetDeclFlags() & PRG_DECL_REFERENCE) || role == PRG_ROLE_PARAMETER) {
            gReportPreprocessMessage(&context_, element_, 87, element_->GetText());
            return false;
        }
        const bool variable = role == PRG_ROLE_MEMBER_VARIABLE || role == PRG_ROLE_LOCAL_VARIABLE;
        // Array variables (dimension_count above zero) are refused before the name is looked at.
        if (variable && data_.dimension_count > 0) {
            Report(88, name);
            return false;
        }
        AttrValue value;
        // A leading '@' selects a language or project descriptor; any other name must be a
        // property of the variable's class.
        if (name[0] != u'@' ? !FindProperty(name, value) : !FindDescriptor(record, name, value)) return false;
        if (!CheckValue(record, name, value)) return false;
        // Switch handling runs only after the value was checked and normalised, so it sees the
        // final value text.
        if (name[0] == u'@' && !CheckSwitch(record, name, value)) return false;
        // The record owns the result through compile_data from here on; only records that passed
        // every step get one.
        auto* attribute = new CAttrCompilingData;
        attribute->descriptor_id = value.descriptor_id;
        attribute->value_type = value.value_type;
        attribute->property_member = value.property;
        attribute->value_class = value.value_class;
        attribute->value_constant = value.constant;
        record->compile_data = attribute;
        return true;
    }

    // A property of the variable's class (or of one of its bases).
    bool FindProperty(const std::u16string& name, AttrValue& value) {
        const int32_t role = element_->GetRole();
        if (role != PRG_ROLE_MEMBER_VARIABLE && role != PRG_ROLE_LOCAL_VARIABLE) {
            Report(80, name);
            return false;
        }
        int steps = 0;
        // Searches the variable's class and then its bases, stopping at the first match, so a
        // property of a derived class hides one of the same name in a base; the 4096 bound ends
        // the walk on a cyclic base chain.
        for (CPrgElement* c = data_.class_type; c && steps < 4096 && !value.property; ++steps) {
            const CPrgElementGroup* members = c->GetChildGroup(1);
            for (int64_t i = 0; members && i < members->GetCount() && !value.property; ++i) {
                CPrgElement* m = members->GetElementAt(i);
                const CPrgElementCompilingData* md = m->GetCompilingData();
                // Only members flagged as property members count, and the name must equal the
                // member's text exactly.
                if (!md || !(md->flags & PRG_CDATA_PROPERTY_MEMBER) || name != m->GetText()) continue;
                // A method with exactly one child in group 0 takes its value type from that child;
                // any other member is typed by itself.
                const CPrgElement* typed = m->GetType() == PRG_METHOD && m->GetChildCount(0) == 1
                                               ? m->GetChildGroup(0)->GetElementAt(0)
                                               : m;
                const CPrgElementCompilingData* td = typed->GetCompilingData();
                // Array-typed properties are skipped and the search goes on with the next member.
                if (!td || td->dimension_count > 0) continue;
                // A plain basic type is used as it is; a class type is accepted only if it is a
                // constant class, and its constant type becomes the value type.
                if (!td->class_type && td->basic_type >= 0) {
                    value.value_type = td->basic_type;
                } else if (td->class_type && td->class_type->GetCompilingData() &&
                           td->class_type->GetCompilingData()->const_class_type >= 0) {
                    value.value_type = td->class_type->GetCompilingData()->const_class_type;
                    value.value_class = td->class_type;
                } else {
                    continue;
                }
                value.property = m;
            }
            c = c->GetCompilingData() ? c->GetCompilingData()->base_class : nullptr;
        }
        if (!value.property) {
            Report(81, name);
            return false;
        }
        // Choices are used only for a short-typed, non-class property whose value detail type is
        // 0.
        const char16_t* choices = u"";
        if (value.property->GetValueDetailType(&choices, value.property->FindEnclosingClass()) == 0 &&
            value.value_type == kBuiltinShort && !value.value_class)
            value.choices = choices;
        // Property values may always name a constant, unlike descriptors, where a flag decides.
        value.may_name_constant = true;
        return true;
    }

    bool FindDescriptor(PRG_ELEMENT_ATTR* record, const std::u16string& name, AttrValue& value) {
        const PREPROCESS_REQUEST& request = context_.request;
        // The built-in table is searched first, so a project descriptor can never take over a
        // built-in name.
        const ATTR_DESCRIPTOR* d = gFindAttributeDescriptor(gGetBuiltinAttributeDescriptors(), name.c_str(),
                                                            record->name_hash, false);
        if (!d) d = gFindAttributeDescriptor(request.attribute_descriptors, name.c_str(), record->name_hash, true);
        if (!d) {
            gReportPreprocessMessage(&context_, element_, 170, name.c_str());
            return false;
        }
        if (!gAttributeAppliesToElement(*d, *element_, request.builtin_classes, request.builtin_class_count)) {
            gReportPreprocessMessage(&context_, element_, 96, name.c_str(), element_->GetText());
            return false;
        }
        value.descriptor_id = d->id;
        value.may_name_constant = (d->flags & kAttrDescMayNameConstant) != 0;
        // A non-zero value_kind means a literal value; only integer descriptors take a choice list
        // from the descriptor.
        if (d->value_kind != 0) {
            value.value_type = gBasicTypeOfLiteralClass(d->value_kind);
            if (d->value_kind == kLiteralInteger && d->choice_list) value.choices = d->choice_list;
            return true;
        }
        // Otherwise the descriptor names a class type, which must resolve to a constant class.
        CPrgElement* named = gResolveClassTypeName(context_, element_, d->class_type_name, element_);
        if (!named) return false;
        const CPrgElementCompilingData* nd = named->GetCompilingData();
        if (!nd || nd->const_class_type < 0) {
            gReportPreprocessMessage(&context_, element_, 169, named->GetText());
            return false;
        }
        value.value_type = nd->const_class_type;
        value.value_class = named;
        return true;
    }

    bool CheckValue(PRG_ELEMENT_ATTR* record, const std::u16string& name, AttrValue& value) {
        std::u16string text = record->GetValue();
        // An empty value is an error for every attribute, before any type is considered.
        if (text.empty()) {
            Report(5, name);
            return false;
        }
        // A matching choice is replaced by its index as decimal digits; an unknown choice is
        // refused with message 95.
        if (value.choices && value.choices[0]) {
            const int32_t index = gFindChoiceIndex(text.c_str(), value.choices);
            if (index < 0) {
                gReportPreprocessMessage(&context_, element_, 95, element_->GetText(), name.c_str(), text.c_str());
                return false;
            }
            SetValue(record, std::to_string(index));
            return true;
        }
        // An output name written as '@' plus a conventional name is replaced by that name as a
        // quoted text literal and skips the literal checks.
        if (value.descriptor_id == kIdOutputName && text[0] == u'@') {
            const char16_t* conventional = gFindConventionalName(context_, text.c_str() + 1);
            if (!conventional) {
                gReportPreprocessMessage(&context_, element_, 167, text.c_str() + 1);
                return false;
            }
            CMemBuffer quoted;
            element_->SetAttributeValue(record, gQuoteTextLiteral(conventional, quoted, true));
            value.from_conventional_name = true;
            return true;
        }
        // Constant names are tried only inside a class, because gResolveConstantReference needs an
        // enclosing class.
        if (value.may_name_constant && gIsDottedName(text.c_str()) && gParseBoolLiteral(text.c_str()) < 0 &&
            element_->FindEnclosingClass())
            return CheckConstantName(record, name, text, value);

        // For a class-typed value the literal is checked against the constant class's
        // const_class_value, otherwise against the value type.
        const int32_t literal_type = value.value_class ? value.value_class->GetCompilingData()->const_class_value
                                                       : value.value_type;
        bool loss = false;
        // a floating literal without a double of its own (1e400, 1e-400)
        // fits no number type
        if (!gLiteralFitsBasicType(literal_type, text.c_str(), &loss) ||
            (literal_type >= kBuiltinByte && literal_type <= kBuiltinDouble &&
             gClassifyLiteral(text.c_str(), false) == kLiteralFloat && !gIsDoubleInRange(text.c_str()))) {
            gReportPreprocessMessage(&context_, element_, 97, element_->GetText(), name.c_str(),
                                     gBasicTypeName(literal_type));
            return false;
        }
        // Precision loss only warns with message 179; the value is still accepted.
        if (loss) Report(179, name);
        // Unquoted text for a text-typed attribute is stored quoted, so later stages see a text
        // literal either way.
        if (literal_type == kBuiltinText && text[0] != u'"') {
            CMemBuffer quoted;
            element_->SetAttributeValue(record, gQuoteTextLiteral(text.c_str(), quoted, true));
        }
        return true;
    }

    bool CheckConstantName(PRG_ELEMENT_ATTR* record, const std::u16string& name, const std::u16string& text,
                           AttrValue& value) {
        // The found element must be a constant and convertible to the attribute's type; the
        // conversion check reports its own messages.
        CPrgElement* found = gResolveConstantReference(context_, element_, text.c_str());
        CPrgElementCompilingData target;
        if (value.value_class) {
            // For class-typed values an element that is not a constant gives message 90 and a name
            // that resolves to nothing gives 91.
            if (!found || found->GetType() != PRG_CONSTANT) {
                gReportPreprocessMessage(&context_, element_, found ? 90 : 91, element_->GetText(), name.c_str(),
                                         text.c_str());
                return false;
            }
            target.class_type = value.value_class;
            if (!gCheckTypeConversion(context_, target, gEnsureCompilingData(found), true, element_)) return false;
            value.constant = found;
            return true;
        }
        if (!found || found->GetType() != PRG_CONSTANT) {
            gReportPreprocessMessage(&context_, element_, 89, element_->GetText(), name.c_str(), text.c_str());
            return false;
        }
        target.basic_type = value.value_type;
        if (!gCheckTypeConversion(context_, target, gEnsureCompilingData(found), true, element_)) return false;
        value.constant = found;
        // For basic types the record's value becomes the constant's remark text; a class-typed
        // value keeps its name and is reached through value.constant.
        element_->SetAttributeValue(record, found->GetRemarkText());
        return true;
    }

    bool CheckSwitch(PRG_ELEMENT_ATTR* record, const std::u16string& name, const AttrValue& value) {
        // A switch is on only when its value parses as the bool literal for true (result 1); any
        // other value leaves the flag unset.
        const bool on = gParseBoolLiteral(record->GetValue()) == 1;
        const int32_t type = element_->GetType();
        CMemBuffer unquoted;
        // Text-valued switches read the unquoted value, since CheckValue may have quoted it.
        const char16_t* text = gUnquoteTextLiteral(record->GetValue(), unquoted);
        switch (value.descriptor_id) {
        case kIdNoStatic:
            if (on) data_.flags |= PRG_CDATA_NO_STATIC_VARS;
            return true;
        case kIdNoObjects:
            if (on) data_.flags |= PRG_CDATA_NO_VALUE_VARS;
            return true;
        case kIdNoFlowCheck:
            if (on) data_.flags |= PRG_CDATA_NO_FLOW_CHECK;
            return true;
        case kIdVirtual:
            if (!on) return true;
            // A static method cannot be virtual; a non-public virtual method is made public with
            // message 8 instead of being refused.
            if (element_->GetDeclFlags() & PRG_DECL_STATIC) {
                gReportPreprocessMessage(&context_, element_, 166);
                return false;
            }
            data_.flags |= PRG_CDATA_VIRTUAL;
            if (!(element_->GetDeclFlags() & PRG_DECL_PUBLIC)) {
                gReportPreprocessMessage(&context_, element_, 8);
                element_->SetDeclFlags(element_->GetDeclFlags() | PRG_DECL_PUBLIC);
            }
            return true;
        case kIdOutputName:
            // The output name must be an ASCII dotted name, must not start with a reserved prefix,
            // must not be a conventional name unless it came from one, and for a package must be a
            // full dotted name.
            if (!gIsAsciiDottedName(text)) {
                gReportPreprocessMessage(&context_, element_, 156, text);
                return false;
            }
            if (gHasReservedNamePrefix(text)) {
                gReportPreprocessMessage(&context_, element_, 52, text);
                return false;
            }
            if (!value.from_conventional_name && gFindConventionalName(context_, text)) {
                gReportPreprocessMessage(&context_, element_, 158, text);
                return false;
            }
            if (type == PRG_PACKAGE && !gIsFullDottedName(text)) {
                gReportPreprocessMessage(&context_, element_, 157, text);
                return false;
            }
            return true;
        case kIdDependsOn:
            return CheckDependencies(text);
        // An external base is refused if any class in the element's base chain has content in its
        // body.
        case kIdExternalBase: {
            if (!gIsDottedName(text)) {
                gReportPreprocessMessage(&context_, element_, 164, text);
                return false;
            }
            int steps = 0;
            for (CPrgElement* base = data_.base_class; base && steps < 4096; ++steps) {
                if (base->HasContentInBody()) {
                    gReportPreprocessMessage(&context_, element_, 165, text, base->GetText());
                    return false;
                }
                base = base->GetCompilingData() ? base->GetCompilingData()->base_class : nullptr;
            }
            return true;
        }
        default:
            (void)name;
            return true;
        }
    }

    bool CheckDependencies(const char16_t* text) {
        bool ok = true;
        std::u16string list = text;
        // Splits on commas and newlines, trims characters up to space, and skips empty items; e.g.
        // "A, B" yields "A" then "B", and a trailing comma yields an empty item that is skipped.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find_first_of(u",\n", start);
            if (end == std::u16string::npos) end = list.size();
            std::u16string item = list.substr(start, end - start);
            while (!item.empty() && item.back() <= u' ') item.pop_back();
            while (!item.empty() && item.front() <= u' ') item.erase(0, 1);
            start = end + 1;
            if (item.empty()) continue;
            // Each failed item makes the result false, but the loop goes on so every item is
            // checked and reported.
            CPrgElement* named = gResolveClassTypeName(context_, element_, item.c_str(), element_);
            if (!named) {
                ok = false;
            } else if (named == element_) {
                gReportPreprocessMessage(&context_, element_, 181);
                ok = false;
            } else {
                bool listed = false;
                // Adds each named class to the referenced list at most once.
                for (int64_t i = 0; i < data_.referenced.GetItemCount(); ++i)
                    listed = listed || data_.referenced.GetPointerAt(i) == named;
                if (!listed) data_.referenced.AppendPointer(named);
            }
        }
        return ok;
    }

    void SetValue(PRG_ELEMENT_ATTR* record, const std::string& digits) {
        // The digits are ASCII, so widening each char gives the same text in UTF-16.
        std::u16string text(digits.begin(), digits.end());
        element_->SetAttributeValue(record, text.c_str());
    }

    CCompilePreprocessor& context_;
    CPrgElement* element_;
    CPrgElementCompilingData& data_;
};

// The class of a member's type: the declared type, or for a property-setter
// method the type of its parameter.
CPrgElement* TypeClassOf(CPrgElement* element) {
    const CPrgElement* typed = element;
    if (element->GetType() == PRG_METHOD) {
        // A method without exactly one child in group 0 has no type class here.
        if (element->GetChildCount(0) != 1) return nullptr;
        typed = element->GetChildGroup(0)->GetElementAt(0);
    }
    const CPrgElementCompilingData* data = typed->GetCompilingData();
    return data ? data->class_type : nullptr;
}

}  // namespace

// Walk callback: checks attributes of elements typed from PRG_PACKAGE to PRG_METHOD that have any,
// and always lets the walk continue.
int gCheckMemberAttributes(void* context_pointer, CPrgElement* element, CPrgElementCompilingData*, intptr_t,
                           intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    if (element->GetType() >= PRG_PACKAGE && element->GetType() <= PRG_METHOD && element->GetAttributeCount() > 0)
        AttributeChecker(context, element).Run();
    return PRG_WALK_CONTINUE;
}

// Walk callback that relies on the switch flags set during the attribute checks, so it must run
// after gCheckMemberAttributes has visited the classes.
int gCheckObjectRestrictions(void* context_pointer, CPrgElement* element, CPrgElementCompilingData* data, intptr_t,
                             intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    if (!data) return PRG_WALK_CONTINUE;
    const int32_t role = element->GetRole();
    const bool variable = element->GetType() == PRG_VARIABLE && role != PRG_ROLE_PARAMETER;
    if (variable && (element->GetDeclFlags() & PRG_DECL_STATIC)) {
        int steps = 0;
        // A static variable whose class type or any of its bases forbids static variables gets
        // message 99 once, naming the first such class.
        for (CPrgElement* c = data->class_type; c && steps < 4096; ++steps) {
            const CPrgElementCompilingData* cd = c->GetCompilingData();
            if (cd && (cd->flags & PRG_CDATA_NO_STATIC_VARS)) {
                gReportPreprocessMessage(&context, element, 99, c->GetText());
                break;
            }
            c = cd ? cd->base_class : nullptr;
        }
    }
    const bool property_setter = element->GetType() == PRG_METHOD && (data->flags & PRG_CDATA_PROPERTY_MEMBER);
    // Non-reference variables, constants and property setters are refused with message 100 when
    // their type class forbids value variables; only that class is checked, not its bases.
    if ((variable && !(element->GetDeclFlags() & PRG_DECL_REFERENCE)) || element->GetType() == PRG_CONSTANT ||
        property_setter) {
        CPrgElement* c = TypeClassOf(element);
        const CPrgElementCompilingData* cd = c ? c->GetCompilingData() : nullptr;
        if (cd && (cd->flags & PRG_CDATA_NO_VALUE_VARS)) gReportPreprocessMessage(&context, element, 100, c->GetText());
    }
    if (data->flags & PRG_CDATA_PROPERTY_MEMBER) {
        CPrgElement* c = TypeClassOf(element);
        const CPrgElementCompilingData* cd = c ? c->GetCompilingData() : nullptr;
        // A property member typed by a class must use a constant class.
        if (c && (!cd || cd->const_class_type < 0)) gReportPreprocessMessage(&context, element, 169, c->GetText());
    }
    return PRG_WALK_CONTINUE;
}
