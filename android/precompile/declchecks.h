// The declaration checks of the compile pre-processor: package names,
// member declarations, class definitions, member types and base classes,
// and the class look-ups that the later checks share.
//
// Every entry is a pass of the pass table (prepasses.h); each reports what it
// finds through gReportPreprocessMessage and repairs locally (element
// removed, emptied or renamed, document dropped), so the run goes on.
#pragma once

#include <cstdint>

#include "progdoc/literals.h"

class CCompilePreprocessor;
class CMemBuffer;
class CPrgElement;
class CPrgElementCompilingData;
class CUniqueStringArray;

// Compiling-data flag of a property member: a class member variable with
// "@属性变量" 真, or a property-setter method whose one parameter passed.
inline constexpr uint32_t PRG_CDATA_PROPERTY_MEMBER = 0x1;

// The package every document without a package name compiles under.
inline constexpr const char16_t* kDefaultPackageName = u"青岚.用户.默认";

// --- passes ---

// Over the document list, last entry first: every document must have a
// usable package; a document without one leaves the list.
void gCheckPackageNames(CCompilePreprocessor& context);
// Walk callback over every element (removal allowed, parse trees included):
// names, places and property members; every element it keeps gets a fresh
// compiling data record. 0 keep, 2 remove.
int gCheckMemberDeclarations(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                             intptr_t arg2);
// One root class: unique full name across the run, constant classes empty,
// class initialisation and clean-up methods recorded. 0 keep, 2 remove.
int gCheckClassDefinition(CCompilePreprocessor& context, CPrgElement* class_element, CPrgElementCompilingData* data,
                          CUniqueStringArray& class_names, CMemBuffer& class_elements);
// Walk callback over the declarations: data types resolved and recorded,
// initial values checked and normalised, event methods and base classes.
int gCheckMemberTypes(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                      intptr_t arg2);
// The base class named in a class's value text, resolved and checked (part
// of the member types).
void gCheckBaseClassName(CCompilePreprocessor& context, CPrgElement* class_element, CPrgElementCompilingData& data);
// Walk callback over classes: a cycle of base classes is reported and cut.
int gCheckBaseClassCycle(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                         intptr_t arg2);
// Walk callback over classes (first part of the output names): the recorded
// class initialisation and clean-up methods are renamed class name, "_",
// old name.
int gRenameClassInitCleanup(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                            intptr_t arg2);

// --- shared look-ups ---

// Diagnostic 61 on the element, then 62 on the earlier one.
void gReportDuplicateName(CCompilePreprocessor& context, CPrgElement* element, CPrgElement* earlier);
// The class of a parsed class type, seen from `where` (its package first).
// Several matches: 66 on report_on and one 68 per match; none: 111. Null then.
CPrgElement* gFindClassForType(CCompilePreprocessor& context, const CPrgElement* where, const DATA_TYPE_REF& type,
                               CPrgElement* report_on);
// Parses a type name (a failure is reported with the parser's number) and
// finds its class as above.
CPrgElement* gResolveClassTypeName(CCompilePreprocessor& context, const CPrgElement* where, const char16_t* type_text,
                                   CPrgElement* report_on);
// Index of a value in a newline-separated choice list (items trimmed); when
// no item equals it, a 32-bit integer literal 0..count-1; else -1 (also for
// an empty text or list).
int32_t gFindChoiceIndex(const char16_t* text, const char16_t* choice_list);
// The basic types the project supports (a type whose target name is empty is
// not), for gParseDataTypeName; null when every type is.
const bool* gGetBasicTypeSupport(const CCompilePreprocessor& context, bool (&buffer)[8]);
// The basic type of a literal class (kLiteral*): integer 整数, floating 小数,
// logical 逻辑型, anything else 文本型.
int32_t gBasicTypeOfLiteralClass(int32_t literal_class);
// The language's name of a basic type ("" outside 0..7).
const char16_t* gBasicTypeName(int32_t basic_type);
