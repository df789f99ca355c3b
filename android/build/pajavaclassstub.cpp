// Stand-in for the Java class generator until it lands: a class with its
// package line, imports, base class and, for a window class, the layout
// binding section, so that the project around it can be generated, packaged
// and tested. Every line is tagged with the class element.
#include "android/build/paoutputgen.h"
#include "foundation/membuffer.h"
#include "progdoc/prgelement.h"

bool gGenerateJavaClassText(CPAOutputGenerator& generator, CPrgElement* cls, CPrgElement* package,
                            const std::vector<std::u16string>& imports, CLineTaggedText& text) {
    const CPrgElementCompilingData* data = cls ? cls->GetCompilingData() : nullptr;
    const CPrgElementCompilingData* pdata = package ? package->GetCompilingData() : nullptr;
    if (!data || !pdata || text.GetTagSize() != 8) return false;
    const uint64_t tag = cls->GetId();
    std::u16string head = u"package " + std::u16string(pdata->output_name.GetText()) + u";\r\n\r\n";
    for (const std::u16string& name : imports) head += u"import " + name + u";\r\n";
    if (!imports.empty()) head += u"\r\n";
    head += u"public class " + std::u16string(data->output_name.GetText());
    if (data->base_class) head += u" extends " + generator.GetJavaClassName(data->base_class);
    head += u" {";
    text.AppendLines(8, head.c_str(), 0, &tag);
    CLineTaggedText section(8);
    if (generator.GenerateActivityLayoutCode(cls, section)) text.AppendIndented(section, 4);
    text.AppendLines(8, u"}", 0, &tag);
    return true;
}
