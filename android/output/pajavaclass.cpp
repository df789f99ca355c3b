// The class text of one top-level class for the project output: the Java
// generator's context, filled with the document's import list, the native
// view classes of the control classes' settings and, for a window class,
// the layout binding section (the generator's section 5), which for the
// start-up window also lists the permissions to ask for at run time.
#include "android/javagen/javagen.h"
#include "android/output/paoutputgen.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/membuffer.h"
#include "progdoc/prgelement.h"

namespace {

// The native view class of a control class: its own setting's, else the
// nearest base class's that has one.
const char16_t* NativeViewClassOf(void* user, const CPrgElement* control_class) {
    const auto* generator = static_cast<const CPAOutputGenerator*>(user);
    const CPrgElement* cls = control_class;
    for (int depth = 0; cls && depth < 256; ++depth) {
        if (const CWinControlSetting* setting = generator->GetSettingOf(cls))
            if (!setting->native_class.IsTextEmpty()) return setting->native_class.GetText();
        const CPrgElementCompilingData* data = cls->GetCompilingData();
        cls = data ? data->base_class : nullptr;
    }
    return nullptr;
}

void WriteLayoutBinding(void* user, JAVA_CLASS_GEN_CONTEXT& context) {
    auto* generator = static_cast<CPAOutputGenerator*>(user);
    // each bound control gets the listeners of the window's handlers
    // and the settings the program gives it; the member's declaration then
    // leaves it to the binding (it is made once, from the layout)
    auto listeners = [&context](CPrgElement* member, std::u16string& code) {
        const CPrgElementCompilingData* data = member ? member->GetCompilingData() : nullptr;
        if (!data || !data->class_type || data->dimension_count) return;
        context.layout_bound_members.push_back(member);
        CMemBuffer text;
        if (gGenerateListenerInstallation(context, data->class_type, data->output_name.GetText(), text))
            code = text.GetText();
        CJavaText settings;
        gGeneratePropertyAssignments(member, settings, 0);
        if (!settings.IsEmpty()) {
            if (!code.empty() && code.compare(code.size() - 2, 2, u"\r\n") != 0) code += u"\r\n";
            code += settings.GetText();
        }
    };
    generator->GenerateActivityLayoutCode(context.class_element, context.sections[JAVA_SECTION_LAYOUT_BINDING],
                                          listeners);
    generator->GenerateRuntimePermissionCode(context.class_element, context.sections[JAVA_SECTION_LAYOUT_BINDING]);
}

bool WriteLayoutPreview(void* user, JAVA_CLASS_GEN_CONTEXT& context, CJavaText& target) {
    return static_cast<CPAOutputGenerator*>(user)->GenerateLayoutPreviewActivity(context, target);
}

}  // namespace

namespace {

bool GenerateClassText(CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                       const std::vector<std::u16string>& imports, IMessageOuter* const* sink, int64_t* counter,
                       bool window_writers, CLineTaggedText& text) {
    if (!cls || !cls->GetCompilingData() || text.GetTagSize() != kJavaTagSize) return false;
    JAVA_GEN_SERVICES services;
    services.sink_holder = sink;
    services.temporary_counter = counter;
    services.native_view_class = NativeViewClassOf;
    if (window_writers) {
        services.layout_binding = WriteLayoutBinding;
        services.layout_preview = WriteLayoutPreview;
    }
    services.user = &generator;
    JAVA_CLASS_GEN_CONTEXT context(services, cls);
    if (!context.root_package && package) {
        context.root_package = package;
        if (const CPrgElementCompilingData* data = package->GetCompilingData())
            context.package_name.SetText(data->output_name.GetText());
    }
    for (const std::u16string& name : imports) context.AddImport(name.c_str());
    CJavaText out;
    gGenerateJavaClass(context, out);
    text.AppendIndented(out, 0);
    return true;
}

}  // namespace

bool gGenerateJavaClassText(CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                            const std::vector<std::u16string>& imports, CLineTaggedText& text) {
    // event temporaries and the layout's root members share one numbering
    return GenerateClassText(generator, cls, package, imports, generator.GetInput().sink, &generator.name_counter,
                             true, text);
}

bool gGenerateJavaClassTextAside(const CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                                 const std::vector<std::u16string>& imports, IMessageOuter* const* sink,
                                 int64_t* counter, CLineTaggedText& text) {
    // Without the window writers nothing but the control settings is read
    // of the generator, and nothing of it is changed.
    return GenerateClassText(const_cast<CPAOutputGenerator&>(generator), cls, package, imports, sink, counter, false,
                             text);
}
