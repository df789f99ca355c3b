// Hooks that the compile pre-processor hangs on program elements and on
// their attributes. The element owns its record and ends it with Destroy when
// a new record is attached, when the element's content is reset and when the
// element is destroyed; an attribute's record is ended with the attribute.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/object.h"

class CPrgElement;

// Flags of CPrgElementCompilingData::flags.
enum : uint32_t {
    PRG_CDATA_NO_ASSIGN_CHECK = 0x2,      // a generated loop variable: no use-before-assignment check
    PRG_CDATA_NAMES_TYPE = 0x4,           // the element names a data type
    PRG_CDATA_CONSTANT = 0x8,             // a compile-time constant
    PRG_CDATA_REFERENCED = 0x10,          // referenced by another element or by code
    PRG_CDATA_NO_STATIC_VARS = 0x20,      // a class of which no static variables may exist
    PRG_CDATA_VIRTUAL = 0x40,             // a virtual method
    PRG_CDATA_NO_VALUE_VARS = 0x80,       // a class of which only reference variables may exist
    PRG_CDATA_NO_FLOW_CHECK = 0x100,      // a method without return-path and flow checks
    PRG_CDATA_LIBRARY_CLASS = 0x200,
    PRG_CDATA_LIBRARY_CLASS_USED = 0x400,
    PRG_CDATA_MAY_READ_UNASSIGNED = 0x800,  // a reference variable that may be read before assignment
};

inline constexpr int kPrgMaxResolvedDimensions = 8;

// Per-element record of the compile pre-processor: what it learnt about the
// element (resolved type, referenced elements, output name, ...). The code
// generator reads it and the compile cache stores it. The document model
// itself reads only the base class of a class element.
class CPrgElementCompilingData : public CCommonBaseWithDestroyer {
public:
    CPrgElementCompilingData() { Reset(); }
    ~CPrgElementCompilingData() override { gDestroy(owned_object); }
    CPrgElementCompilingData(const CPrgElementCompilingData&) = delete;
    CPrgElementCompilingData& operator=(const CPrgElementCompilingData&) = delete;

    // Back to the state of a new record: flags 0, no type, every pointer
    // null, constant-class values and statement kind -1, both lists and the
    // output name emptied, counters 0, the owned object destroyed.
    void Reset();

    // The flags and every element this record refers to come first, in as
    // few cache lines as they fit: the reference marking and the library
    // pruning read them of every element.
    uint32_t flags = 0;
    // Resolved data type.
    int32_t basic_type = -1;            // 0..7 = a basic type of the keyword table, -1 none
    CPrgElement* class_type = nullptr;  // the class of a class-typed element
    // The constant class the basic type was taken from.
    CPrgElement* constant_class = nullptr;
    // For a class: its base class (the chain of these is the inheritance
    // chain), its class initialisation and its class clean-up method.
    CPrgElement* base_class = nullptr;
    CPrgElement* class_init = nullptr;
    CPrgElement* class_cleanup = nullptr;
    // For an event receiver: the event definition method it answers.
    CPrgElement* event_definition = nullptr;
    CPrgElement* assigned_variable = nullptr;
    CPrgElement* referenced_element = nullptr;
    CPrgElement* output_name_class = nullptr;  // the class of a class-output-name expression
    // Elements this one refers to (CPrgElement*).
    CMemBuffer referenced{256 * 8};
    // One element per inline-code placeholder left in the element's text.
    CMemBuffer inline_references{256 * 8};
    int64_t dimension_count = 0;
    int32_t dimensions[kPrgMaxResolvedDimensions] = {};  // 0 = size not given
    // For a constant class: its basic type (-1 = not a constant class) and
    // its second value.
    int32_t const_class_type = -1;
    int32_t const_class_value = -1;
    // For a statement: the keyword-table id of its statement word, -1 none.
    int32_t statement_kind = -1;
    // UTF-16 output name, empty until one is assigned.
    CMemBuffer output_name{128};
    uint32_t value32 = 0;
    uint64_t flow_stamp = 0;  // stamp of the last control-flow walk that visited it
    uint64_t value64 = 0;
    CCommonBaseWithDestroyer* owned_object = nullptr;
};

// Per-attribute record of the compile pre-processor (attribute checks).
class CAttrCompilingData : public CCommonBaseWithDestroyer {
public:
    // The id of the attribute's descriptor; -1 (all bits set) for a property
    // of a class. Built-in compile-time attributes have the two top bits 10.
    uint32_t descriptor_id = 0xFFFFFFFFu;
    // The value's basic type (-1 for a class type).
    int32_t value_type = -1;
    // What the accepted value refers to (null when nothing): the property
    // member a property attribute sets, the class of a class-typed value and
    // the constant the value names.
    CPrgElement* property_member = nullptr;
    CPrgElement* value_class = nullptr;
    CPrgElement* value_constant = nullptr;
};

inline void CPrgElementCompilingData::Reset() {
    flags = 0;
    basic_type = -1;
    class_type = nullptr;
    dimension_count = 0;
    for (int32_t& size : dimensions) size = 0;
    constant_class = nullptr;
    base_class = nullptr;
    class_init = nullptr;
    class_cleanup = nullptr;
    const_class_type = -1;
    const_class_value = -1;
    referenced.Free();
    event_definition = nullptr;
    statement_kind = -1;
    assigned_variable = nullptr;
    referenced_element = nullptr;
    output_name_class = nullptr;
    inline_references.Free();
    output_name.Free();
    value32 = 0;
    flow_stamp = 0;
    value64 = 0;
    gDestroy(owned_object);
    owned_object = nullptr;
}
