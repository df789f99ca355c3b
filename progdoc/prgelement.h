// Program elements: the typed nodes of a program tree (package line, classes,
// constants, variables, methods, statements and comment lines).
//
// Every element is reference counted and lives in an element group; its
// children live in up to two child groups of its own. Group 0 holds the
// parameters of a method or the parse tree of a statement, group 1 the
// members of a class or the body of a method or statement.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/membuffer.h"
#include "foundation/textutil.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/compilingdata.h"
#include "progdoc/prgelementgroup.h"

class CPrgDocData;
struct BUILTIN_KEYWORD;

// Element types, fixed at creation.
enum : int32_t {
    PRG_COMMENT = 0,    // comment line outside methods
    PRG_STATEMENT = 1,  // statement line
    PRG_PACKAGE = 2,
    PRG_CLASS = 3,
    PRG_CONSTANT = 4,
    PRG_VARIABLE = 5,
    PRG_METHOD = 6,
    PRG_TYPE_COUNT = 7,
};

// Subkinds: 0..2 only on methods, 3..4 only on statements.
enum : int32_t {
    PRG_SUBKIND_NONE = -1,
    PRG_SUBKIND_RAW = 3,      // a raw target-language line, or a leaf of a parse tree
    PRG_SUBKIND_REPARSE = 4,  // the statement needs re-parsing
};

// View flags.
enum : int32_t {
    PRG_VIEW_FOLDED = 0x1,           // children of group 1 (a statement's parse tree) hidden
    PRG_VIEW_ATTRS_COLLAPSED = 0x2,  // attribute list collapsed
};

// Declaration flags.
enum : int32_t {
    PRG_DECL_PUBLIC = 0x1,
    PRG_DECL_STATIC = 0x4,     // methods and non-parameter variables only
    PRG_DECL_REFERENCE = 0x8,  // variables only
    PRG_DECL_REPARSE = 0x10,   // a statement marked for re-parsing
};

// Fine roles (GetRole).
enum : int32_t {
    PRG_ROLE_COMMENT = 0,
    PRG_ROLE_STATEMENT = 1,
    PRG_ROLE_PACKAGE = 2,
    PRG_ROLE_CLASS = 3,
    PRG_ROLE_MEMBER_CONSTANT = 4,
    PRG_ROLE_LOCAL_CONSTANT = 5,
    PRG_ROLE_MEMBER_VARIABLE = 6,
    PRG_ROLE_LOCAL_VARIABLE = 7,
    PRG_ROLE_PARAMETER = 8,
    PRG_ROLE_METHOD = 9,
    PRG_ROLE_STATIC_METHOD = 10,
    PRG_ROLE_METHOD_SUBKIND0 = 11,
    PRG_ROLE_METHOD_SUBKIND1 = 12,
    PRG_ROLE_METHOD_SUBKIND2 = 13,
};

// The 31-bit text hash of the document model: h = h * 5 + c over the UTF-16
// units (32-bit wrap), stored as (h | 1) & 0x7FFFFFFF; 0 for the empty text.
inline uint32_t gPrgTextHash(const char16_t* text, int64_t length) { return gNameHash(text, length); }
uint32_t gPrgTextHash(const char16_t* text);

// One attribute of an element. Records live in the element's attribute
// buffer; a zeroed record is an empty attribute.
struct PRG_ELEMENT_ATTR {
    const char16_t* name;  // pooled "@" name, null when empty
    uint32_t name_hash;
    CMemBuffer value;  // UTF-16 value text with its terminator, empty when none
    CAttrCompilingData* compile_data;  // owned

    const char16_t* GetName() const { return name ? name : u""; }
    const char16_t* GetValue() const { return value.GetText(); }
};

class CPrgElement : public CComObjectS {
    DECLARE_CLASS_INFO(CPrgElement, CComObjectS)
public:
    // Elements are made by their groups (InsertNewElement) or by readers;
    // the reference the creator holds is the group's.
    CPrgElement(int32_t type, uint64_t id, CPrgElementGroup* parent_group);
    ~CPrgElement() override;

    // --- fields ---
    int32_t GetType() const { return type_; }
    uint64_t GetId() const { return id_; }
    void SetId(uint64_t id) { id_ = id; }
    CPrgElementGroup* GetParentGroup() const { return parent_group_; }
    void SetParentGroup(CPrgElementGroup* group) { parent_group_ = group; }
    // The element that holds the parent group; null at the root.
    CPrgElement* GetParentElement() const;
    // The document of the parent group; null for an element of a free group.
    CPrgDocData* GetDocument() const;
    CPrgElementGroup* GetChildGroup(int index) const { return child_groups_[index]; }
    // Number of elements in child group i (0 when absent).
    int64_t GetChildCount(int index) const;
    // Replaces child group i (the element takes over the reference; the old one is released).
    void SetChildGroup(int index, CPrgElementGroup* group);

    int32_t GetViewFlags() const { return view_flags_; }
    void SetViewFlags(int32_t flags) { view_flags_ = flags; }
    uint8_t* GetViewBytes() { return view_bytes_; }
    const uint8_t* GetViewBytes() const { return view_bytes_; }
    int32_t GetSubkind() const { return subkind_; }
    void SetSubkind(int32_t subkind) { subkind_ = subkind; }
    int32_t GetDeclFlags() const { return decl_flags_; }
    void SetDeclFlags(int32_t flags) { decl_flags_ = flags; }

    const char16_t* GetTypeText() const { return type_text_ ? type_text_ : u""; }
    uint32_t GetTypeTextHash() const { return type_hash_; }
    const char16_t* GetText() const { return text_ ? text_ : u""; }
    uint32_t GetTextHash() const { return text_hash_; }
    int64_t GetTextLength() const;

    CMemBuffer& GetRemark() { return remark_; }
    const CMemBuffer& GetRemark() const { return remark_; }
    CMemBuffer& GetComment() { return comment_; }
    const CMemBuffer& GetComment() const { return comment_; }
    const char16_t* GetCommentText() const { return comment_.GetText(); }

    int64_t GetAttributeCount() const;
    PRG_ELEMENT_ATTR* GetAttributeAt(int64_t index) const;

    int64_t GetSerialNumber() const { return serial_; }
    void SetSerialNumber(int64_t serial) { serial_ = serial; }
    int64_t GetFirstRow() const { return first_row_; }
    void SetFirstRow(int64_t row) { first_row_ = row; }

    CPrgElementCompilingData* GetCompilingData() const { return compile_data_; }
    // Ends the old record and keeps the new one (owned).
    void SetCompilingData(CPrgElementCompilingData* data);

    // --- texts ---
    // Constants, variables and methods only (others ignore it).
    void SetTypeText(const char16_t* text);
    void SetText(const char16_t* text);
    void SetTextN(const char16_t* text, int64_t length);
    // The type text of types 4..6, "" otherwise.
    const char16_t* GetDataTypeText() const;
    bool IsTextEqual(const CPrgElement& other) const;
    // Types 4..6: the type text is empty; true for all other types.
    bool IsTypeTextEmpty() const;
    const char16_t* GetRemarkText() const { return remark_.GetText(); }
    // The remark buffer also holds the value text of a constant or variable
    // (and the base class name of a class).
    void SetValueText(const char16_t* text) { SetRemarkText(text); }
    void SetRemarkText(const char16_t* text);
    void SetCommentText(const char16_t* text);
    // Statements only: the line the statement reads as (its parse tree
    // printed back, or a draft's main text as typed), then " // " and the
    // comment when one is held; "" for other elements.
    CMemBuffer GetStatementLineText() const;
    // The same line as a string (no copy through a buffer: a long line is
    // printed once).
    std::u16string GetStatementLine() const;
    bool IsTextEmptyOrComment() const;
    bool IsBlank() const;
    bool HasContentInBody() const;
    // Comment lines (type 0): the line's text, kept in the comment field
    // ("" for other elements). The document reader moves the text of a line
    // saved by an earlier editor (main text, empty comment) there.
    const char16_t* GetCommentLineText() const;
    // Comment lines: keeps the text in the comment field and empties the
    // main text; false (and nothing changed) for other elements.
    bool SetCommentLineText(const char16_t* text);
    bool IsRawTextLine() const;
    // The raw line after the "@" (and after one blank when skip_blank).
    const char16_t* GetRawText(bool skip_blank) const;
    bool SetRawText(const char16_t* text);
    bool NeedsReparse() const;
    // For types 2..6: the main text is empty or a "//" comment.
    bool IsDeclarationNameEmpty() const;
    // Not empty, no "//" comment, at most 64 units, and a name throughout.
    bool IsNameText() const;
    // Trims units <= 32 at both ends of the texts (see the source).
    void TrimTexts();

    // --- structure ---
    int32_t GetRole() const;
    bool IsPlacementValid() const;
    CPrgElementGroup* GetOrCreateChildGroup(int index);
    void ReleaseChildGroupIfEmpty(int index);
    // 0 or 1 = which group of the parent element holds this one; -1 at the root.
    int GetParentGroupIndex() const;
    bool IsFirstInGroup() const;
    int64_t GetArgumentCount() const { return GetChildCount(0); }
    bool IsStatementArgument() const;
    bool IsMemberVariable() const;
    bool IsInBody() const;
    bool IsPropertyVariable() const;
    bool IsMethodOfSubkind0() const { return type_ == PRG_METHOD && subkind_ == 0; }
    CPrgElement* FindEnclosingClass() const;
    CPrgElement* FindEnclosingMethod() const;
    CPrgElement* GetPackageElement() const;
    const char16_t* GetPackageName() const;
    // The root-level element that contains this one (itself at the root).
    CPrgElement* GetTopElement() const;
    // Removes the element from its group (releasing it) and releases the
    // group when it became empty. The element may be gone afterwards.
    void RemoveFromParent();

    // --- attributes ---
    PRG_ELEMENT_ATTR* InsertAttribute(int64_t index);
    void AppendAttributes(int64_t count);
    PRG_ELEMENT_ATTR* FindAttribute(const char16_t* name, uint32_t hash, int64_t* index = nullptr) const;
    PRG_ELEMENT_ATTR* FindAttribute(const char16_t* name, int64_t* index = nullptr) const;
    void RemoveAttributes(int64_t start, int64_t count);
    void SetAttributeName(PRG_ELEMENT_ATTR* attribute, const char16_t* text);
    void SetAttributeValue(PRG_ELEMENT_ATTR* attribute, const char16_t* text);
    // 0 while the attribute list is collapsed, else the attribute count.
    int64_t GetShownAttributeCount() const;
    // The named attribute's trimmed value read as a logical literal: true only for "真".
    bool GetBoolAttribute(const char16_t* name) const;
    // For a class: "@常量类" read as the constant class's value type and
    // literal type; -1 and -1 when absent or invalid.
    void GetConstantClassKind(int32_t* value_type, int32_t* literal_type) const;
    // The value-detail number of "@值细节类型" and the choice-list text of
    // "@列表选择项", taken from this element, else from `fallback` (may be null).
    int32_t GetValueDetailType(const char16_t** choice_list, const CPrgElement* fallback = nullptr) const;

    // --- content ---
    // Subkind -1, declaration flags 0, texts, remark, attributes and comment
    // cleared; a statement also releases its group 0.
    void ClearContent();
    // ClearContent and release of both child groups.
    void Clear();
    // Same type required: copies the other element's content (content form).
    bool CopyFrom(const CPrgElement& other);

    // Readers: take over a pooled text (null = empty) as the type text or
    // the main text, whatever the element type; the hash is computed here.
    void TakePooledTypeText(const char16_t* pooled);
    void TakePooledText(const char16_t* pooled);

    // Re-parses a statement from its line text; 0 or the parser's result
    // code (statement-line parser).
    int ParseStatementText(const char16_t* text);
    // The built-in word whose name equals the main text (hash, then
    // units); null when none.
    const BUILTIN_KEYWORD* GetBuiltinKeyword() const;

private:
    void SetPooled(const char16_t*& slot, uint32_t& hash, const char16_t* text, int64_t length);
    void FreeAttribute(PRG_ELEMENT_ATTR& attribute);

    // What walks and checks read of every element comes first, so that it
    // shares one or two cache lines: the type, the place in the tree, the
    // compiling data and the text.
    int32_t type_;
    int32_t subkind_ = PRG_SUBKIND_NONE;
    CPrgElementGroup* parent_group_;
    CPrgElementGroup* child_groups_[2] = {nullptr, nullptr};
    CPrgElementCompilingData* compile_data_ = nullptr;
    const char16_t* text_ = nullptr;  // pooled
    uint32_t text_hash_ = 0;
    int32_t decl_flags_ = 0;
    CMemBuffer attrs_;
    uint64_t id_;
    int32_t view_flags_;
    uint8_t view_bytes_[16] = {};
    const char16_t* type_text_ = nullptr;  // pooled
    uint32_t type_hash_ = 0;
    CMemBuffer remark_;
    CMemBuffer comment_;
    int64_t serial_ = 0;
    int64_t first_row_ = 0;
};

// Name characters: ASCII letters, digits, '_' and every unit of code 128 or above.
inline bool gIsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c >= 128;
}
// A name of 1..max_length units: gIsLetterOrHighUnit (foundation/textutil.h)
// first, then name characters.
bool gIsValidNameText(const char16_t* text, int64_t length, int64_t max_length = 64);
// An attribute name: an optional "@", then the part before the last "." a
// name of at most 64 units (a non-empty part after the "." is allowed).
bool gIsValidAttributeName(const char16_t* text);

// Calls `visit` with every element that the compiling data of `element`
// and of its attributes refer to (null references left out). Whatever
// follows references (marking, dependencies) goes through here, so that a
// reference is never missed by one of them.
template <typename Visit>
void gForEachCompilingReference(const CPrgElement& element, Visit&& visit) {
    auto one = [&visit](CPrgElement* target) {
        if (target) visit(target);
    };
    auto list = [&one](const CMemBuffer& targets) {
        for (int64_t i = 0; i < targets.GetItemCount(); ++i) one(static_cast<CPrgElement*>(targets.GetPointerAt(i)));
    };
    if (const CPrgElementCompilingData* data = element.GetCompilingData()) {
        for (CPrgElement* target : {data->class_type, data->constant_class, data->base_class, data->class_init,
                                    data->class_cleanup, data->event_definition, data->assigned_variable,
                                    data->referenced_element, data->output_name_class})
            one(target);
        list(data->referenced);
        list(data->inline_references);
    }
    for (int64_t i = 0; i < element.GetAttributeCount(); ++i) {
        const CAttrCompilingData* attribute = element.GetAttributeAt(i)->compile_data;
        if (!attribute) continue;
        one(attribute->property_member);
        one(attribute->value_class);
        one(attribute->value_constant);
    }
}
