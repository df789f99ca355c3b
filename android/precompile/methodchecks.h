// The checks of the pre-processor that look at whole classes and methods
// and at what is written around statements: attributes, method overrides
// and name scopes, inline target code, reference marking, unused locals,
// return paths, reads before assignment and event receivers.
#pragma once

#include <cstdint>
#include <vector>

class CCompilePreprocessor;
class CPrgElement;
class CPrgElementCompilingData;
struct ATTR_DESCRIPTOR;

// --- attributes ---

// Walk callback over declarations: every attribute checked, normalised and
// given its compiling data, or removed; the switches become flags.
int gCheckMemberAttributes(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                           intptr_t arg2);
// Walk callback over declarations: the class restrictions of the switches.
int gCheckObjectRestrictions(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                             intptr_t arg2);
// Descriptor flag of a switch whose value may name a constant.
inline constexpr uint32_t kAttrDescMayNameConstant = 0x2;
// The language's own attribute descriptors, ended by id 0.
const ATTR_DESCRIPTOR* gGetBuiltinAttributeDescriptors();
// The descriptor of an "@" attribute name in a table ended by id 0; in a
// project table only names with a '.' count. Null when none.
const ATTR_DESCRIPTOR* gFindAttributeDescriptor(const ATTR_DESCRIPTOR* table, const char16_t* name, uint32_t hash,
                                                bool project_table);
// The constant or variable a value text names, seen from the element.
CPrgElement* gResolveConstantReference(CCompilePreprocessor& context, CPrgElement* element, const char16_t* name);
// The stored text of a global or project conventional name; null when none.
const char16_t* gFindConventionalName(const CCompilePreprocessor& context, const char16_t* name);

// --- overrides ---

// Walk callback over classes.
int gCheckMethodOverrides(void* context, CPrgElement* class_element, CPrgElementCompilingData* data, intptr_t arg1,
                          intptr_t arg2);
// Index of the first element of the list with the same name; -1 when none.
int64_t gFindMemberInList(const std::vector<CPrgElement*>& scope, const CPrgElement* element);

// --- inline target code ---

// Expands the embedded names of an inline line into placeholders ("@%%",
// ".@%%") and records their elements; false (text unchanged) on failure.
bool gExpandEmbeddedNames(CCompilePreprocessor& context, CPrgElement* element, CPrgElementCompilingData& data);
// Walk callback over top-level lines (removal allowed): 2 for an inline
// line whose expansion failed.
int gCheckTopLevelInlineCode(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                             intptr_t arg2);

// --- methods ---

// The same resolved data type (basic type, class, dimensions); two missing
// records count as the same.
bool gIsSameResolvedType(const CPrgElementCompilingData* a, const CPrgElementCompilingData* b);

// Walk callback over every element (operands included): marks what its
// compiling data points to as referenced.
int gMarkReferences(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1, intptr_t arg2);
// Walk callback over methods: unused locals, event definition bodies,
// return paths, reads before assignment and event receivers.
int gCheckEventReceiver(void* context, CPrgElement* method, CPrgElementCompilingData* data, intptr_t arg1,
                        intptr_t arg2);
// Deletes the unused local constants and variables of a body (nested
// blocks first); 6 for each deleted variable.
void gRemoveUnusedLocals(CCompilePreprocessor& context, CPrgElement* owner);
