/*
 * Implements the program-tree node CPrgElement and the name checks used for its texts. The type
 * text, main text and attribute names are pooled constant strings, each with a cached hash; they
 * are swapped through SetPooled or taken over ready-pooled by the Take* methods. Remark, comment
 * and attribute values live in memory buffers instead. Children sit in two reference-counted
 * groups, and every structural query climbs through parent_group_->GetParentElement(). Attributes
 * are fixed-size records packed into attrs_, and each one must go through FreeAttribute before its
 * bytes are removed. GetRole and IsPlacementValid derive the fine role and the placement rules
 * from the type, the parent's type and the group index.
 */
#include "progdoc/prgelement.h"

#include <cstring>

#include "platform/heapkit.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/stmtparser.h"

namespace {

// True once every unit of prefix has matched; an empty prefix always matches, and a shorter text
// fails at its terminator because that unit differs from the non-zero prefix unit.
bool StartsWith(const char16_t* text, const char16_t* prefix) {
    while (*prefix) {
        if (*text != *prefix) return false;
        ++text;
        ++prefix;
    }
    return true;
}

// Blank means every unit is 32 or below, so spaces and control units; the empty text counts as
// blank.
bool IsBlankText(const char16_t* text) {
    for (; *text; ++text)
        if (*text > 32) return false;
    return true;
}

// Replaces a buffer's content by a text with its terminator; null or empty empties it.
void SetBufferText(CMemBuffer& buffer, const char16_t* text) {
    if (text && *text) buffer.SetText(text);
    else buffer.Free();
}

}  // namespace

// Measures the length and hashes the same way as the two-argument form, so hashes stored through
// either path compare equal.
uint32_t gPrgTextHash(const char16_t* text) { return gNameHash(text, static_cast<int64_t>(gTextLen(text))); }

// Example: "a1" with length 2 passes, "1a" fails on its first unit, and a 65-unit name fails
// against the default maximum of 64.
bool gIsValidNameText(const char16_t* text, int64_t length, int64_t max_length) {
    if (!text || length < 1 || length > max_length) return false;
    if (!gIsLetterOrHighUnit(text[0])) return false;
    for (int64_t i = 1; i < length; ++i)
        if (!gIsNameChar(text[i])) return false;
    return true;
}

// Trace of "@x.y.z": the "@" is skipped, leaving "x.y.z" with last_dot 3. The loop checks "x"
// (units 0..0) and then "y" (units 2..2). The part after the last dot is not checked.
bool gIsValidAttributeName(const char16_t* text) {
    if (!text) return false;
    if (*text == u'@') ++text;
    int64_t length = static_cast<int64_t>(gTextLen(text));
    int64_t last_dot = -1;
    for (int64_t i = 0; i < length; ++i)
        if (text[i] == u'.') last_dot = i;
    // With no dot, the whole text must be a single name of 1..64 units.
    if (last_dot < 0) return gIsValidNameText(text, length);
    // A dotted name before the last dot ("安卓.窗口.布局" in "@安卓.窗口.布局.x").
    if (last_dot > 64) return false;
    int64_t start = 0;
    for (int64_t i = 0; i <= last_dot; ++i) {
        // Only dots end a segment, so "x..y" or ".x" yields an empty segment, which
        // gIsValidNameText rejects because its length is below 1.
        if (text[i] != u'.' && i != last_dot) continue;
        if (!gIsValidNameText(text + start, i - start)) return false;
        start = i + 1;
    }
    return true;
}

// --- construction ---

CPrgElement::CPrgElement(int32_t type, uint64_t id, CPrgElementGroup* parent_group)
    : type_(type),
      parent_group_(parent_group),
      attrs_(16 * static_cast<int64_t>(sizeof(PRG_ELEMENT_ATTR))),
      id_(id),
      view_flags_(type == PRG_STATEMENT ? PRG_VIEW_FOLDED : 0),
      first_row_(-1) {}

// Each child group is released. Its parent pointer is cleared only when the group outlives this
// release and still points here.
CPrgElement::~CPrgElement() {
    for (CPrgElementGroup*& group : child_groups_) {
        if (group) {
            // A group that someone else still holds must not point at this element.
            if (group->RefCount() > 1 && group->GetParentElement() == this) group->SetParentElement(nullptr);
            group->Release();
        }
        group = nullptr;
    }
    // Each record's pooled name, value buffer and compiling data are released through
    // FreeAttribute before the records' bytes are dropped.
    RemoveAttributes(0, GetAttributeCount());
    attrs_.Free();
    gRemoveFromConstTextPool(type_text_);
    gRemoveFromConstTextPool(text_);
    // Destroys any compiling record that is still held.
    SetCompilingData(nullptr);
}

CPrgElement* CPrgElement::GetParentElement() const {
    return parent_group_ ? parent_group_->GetParentElement() : nullptr;
}

CPrgDocData* CPrgElement::GetDocument() const {
    return parent_group_ ? parent_group_->GetOwnerDocument() : nullptr;
}

// index must be 0 or 1; it is not range-checked.
int64_t CPrgElement::GetChildCount(int index) const {
    return child_groups_[index] ? child_groups_[index]->GetCount() : 0;
}

// Takes over the caller's reference to group. Passing the group already held releases nothing. A
// replaced group is detached from the document before it is released.
void CPrgElement::SetChildGroup(int index, CPrgElementGroup* group) {
    CPrgElementGroup* old = child_groups_[index];
    child_groups_[index] = group;
    if (old && old != group) {
        old->ForgetDocument();
        old->Release();
    }
}

// Handing in the record already held keeps it rather than destroying it.
void CPrgElement::SetCompilingData(CPrgElementCompilingData* data) {
    if (compile_data_ && compile_data_ != data) compile_data_->Destroy();
    compile_data_ = data;
}

// --- texts ---

void CPrgElement::SetPooled(const char16_t*& slot, uint32_t& hash, const char16_t* text, int64_t length) {
    // The old text is removed only after the new one is pooled, so a text that points into the old
    // pooled string is still readable while it is added.
    const char16_t* old = slot;
    // Null or a length of zero or below empties the slot; hash 0 matches the hash of the empty
    // text.
    if (!text || length <= 0) {
        slot = nullptr;
        hash = 0;
    } else {
        slot = gAddIntoConstTextPool(text, length);
        hash = gPrgTextHash(slot, length);
    }
    gRemoveFromConstTextPool(old);
}

void CPrgElement::SetTypeText(const char16_t* text) {
    // Only constants, variables and methods (types 4..6) keep a type text; other types ignore the
    // call.
    if (type_ < PRG_CONSTANT || type_ > PRG_METHOD) return;
    SetPooled(type_text_, type_hash_, text, static_cast<int64_t>(gTextLen(text)));
}

void CPrgElement::SetText(const char16_t* text) { SetTextN(text, static_cast<int64_t>(gTextLen(text))); }

void CPrgElement::SetTextN(const char16_t* text, int64_t length) { SetPooled(text_, text_hash_, text, length); }

// Takes over the pooled reference as is, without adding it again; the element releases it when the
// text changes or the element is destroyed.
void CPrgElement::TakePooledTypeText(const char16_t* pooled) {
    gRemoveFromConstTextPool(type_text_);
    type_text_ = pooled;
    type_hash_ = gPrgTextHash(pooled);
}

void CPrgElement::TakePooledText(const char16_t* pooled) {
    gRemoveFromConstTextPool(text_);
    text_ = pooled;
    text_hash_ = gPrgTextHash(pooled);
}

int64_t CPrgElement::GetTextLength() const { return static_cast<int64_t>(gTextLen(text_)); }

const char16_t* CPrgElement::GetDataTypeText() const {
    return (type_ >= PRG_CONSTANT && type_ <= PRG_METHOD) ? GetTypeText() : u"";
}

// Unequal hashes reject cheaply; equal hashes are confirmed by a full comparison.
bool CPrgElement::IsTextEqual(const CPrgElement& other) const {
    return text_hash_ == other.text_hash_ && gTextCmp(GetText(), other.GetText()) == 0;
}

bool CPrgElement::IsTypeTextEmpty() const {
    if (type_ < PRG_CONSTANT || type_ > PRG_METHOD) return true;
    return GetTypeText()[0] == 0;
}

void CPrgElement::SetRemarkText(const char16_t* text) { SetBufferText(remark_, text); }

void CPrgElement::SetCommentText(const char16_t* text) { SetBufferText(comment_, text); }

// Every element that is not a statement gets an empty buffer.
CMemBuffer CPrgElement::GetStatementLineText() const {
    CMemBuffer line;
    if (type_ != PRG_STATEMENT) return line;
    line.SetText(GetStatementLine().c_str());
    return line;
}

std::u16string CPrgElement::GetStatementLine() const {
    if (type_ != PRG_STATEMENT) return {};
    // Example: a tree that prints "a = 1" with comment "x" gives "a = 1 // x"; an empty tree with
    // the same comment gives "// x".
    std::u16string text = gPrintStatementTree(*this);
    if (!comment_.IsTextEmpty()) {
        // The parser takes one blank after "//" as part of the mark, so the
        // line reads back with the same comment.
        text += text.empty() ? u"// " : u" // ";
        text += comment_.GetText();
    }
    return text;
}

bool CPrgElement::IsTextEmptyOrComment() const {
    const char16_t* text = GetText();
    // GetText never returns null, so an element with no text reads as empty here.
    return text[0] == 0 || StartsWith(text, u"//");
}

bool CPrgElement::IsBlank() const {
    // Blank means an empty or "//" text with no elements in either child group.
    return IsTextEmptyOrComment() && GetChildCount(0) == 0 && GetChildCount(1) == 0;
}

// Any body element with flags, a type text, a remark, a comment, attributes or non-blank text
// counts as content. A main text of only blanks does not count.
bool CPrgElement::HasContentInBody() const {
    const CPrgElementGroup* body = child_groups_[1];
    if (!body) return false;
    for (int64_t i = 0; i < body->GetCount(); ++i) {
        const CPrgElement* e = body->GetElementAt(i);
        if (e->decl_flags_ != 0 || e->GetTypeText()[0] != 0 || !e->remark_.IsTextEmpty() ||
            !e->comment_.IsTextEmpty() || e->GetAttributeCount() > 0 || !IsBlankText(e->GetText()))
            return true;
    }
    return false;
}

const char16_t* CPrgElement::GetCommentLineText() const { return type_ == PRG_COMMENT ? comment_.GetText() : u""; }

// The line's text lives only in the comment field; the main text is emptied so the two cannot
// disagree.
bool CPrgElement::SetCommentLineText(const char16_t* text) {
    if (type_ != PRG_COMMENT) return false;
    SetCommentText(text);
    SetTextN(nullptr, 0);
    return true;
}

// A statement is a raw line only outside group 0, since group 0 holds a parse tree whose leaves
// also use the raw subkind. A root statement has group index -1 and qualifies.
bool CPrgElement::IsRawTextLine() const {
    if (type_ == PRG_COMMENT) return GetCommentLineText()[0] == u'@';
    if (type_ == PRG_STATEMENT)
        return subkind_ == PRG_SUBKIND_RAW && GetParentGroupIndex() != 0 && GetText()[0] == u'@';
    return false;
}

const char16_t* CPrgElement::GetRawText(bool skip_blank) const {
    if (!IsRawTextLine()) return u"";
    // The "+ 1" skips the "@". Example: "@ foo" with skip_blank gives "foo"; only one blank is
    // skipped.
    const char16_t* raw = (type_ == PRG_COMMENT ? GetCommentLineText() : GetText()) + 1;
    if (skip_blank && *raw == u' ') ++raw;
    return raw;
}

// Builds "@" plus the text. A statement in group 0 is refused and left unchanged. A comment line
// stores the built text in its comment field.
bool CPrgElement::SetRawText(const char16_t* text) {
    CMemBuffer line;
    line.SetText(u"@");
    line.AppendText(text);
    if (type_ == PRG_COMMENT) return SetCommentLineText(line.GetText());
    if (type_ == PRG_STATEMENT && GetParentGroupIndex() != 0) {
        subkind_ = PRG_SUBKIND_RAW;
        SetText(line.GetText());
        return true;
    }
    return false;
}

// Searches group 0 (the parse tree) recursively; the body in group 1 is not searched.
bool CPrgElement::NeedsReparse() const {
    if (type_ != PRG_STATEMENT) return false;
    if (subkind_ == PRG_SUBKIND_REPARSE || (decl_flags_ & PRG_DECL_REPARSE)) return true;
    const CPrgElementGroup* tree = child_groups_[0];
    if (!tree) return false;
    for (int64_t i = 0; i < tree->GetCount(); ++i)
        if (tree->GetElementAt(i)->NeedsReparse()) return true;
    return false;
}

// Only types 2..6 have a declaration name; comments and statements always give false.
bool CPrgElement::IsDeclarationNameEmpty() const {
    if (type_ < PRG_PACKAGE || type_ > PRG_METHOD) return false;
    return IsTextEmptyOrComment();
}

bool CPrgElement::IsNameText() const {
    if (IsTextEmptyOrComment()) return false;
    return gIsValidNameText(GetText(), GetTextLength());
}

// A pooled text trimmed to nothing is removed from the pool and set to null, and its hash is
// recomputed either way.
void CPrgElement::TrimTexts() {
    if (type_text_ && gTrimPooledText(type_text_)) {
        if (!*type_text_) {
            gRemoveFromConstTextPool(type_text_);
            type_text_ = nullptr;
        }
        type_hash_ = gPrgTextHash(type_text_);
    }
    if (text_ && gTrimPooledText(text_)) {
        if (!*text_) {
            gRemoveFromConstTextPool(text_);
            text_ = nullptr;
        }
        text_hash_ = gPrgTextHash(text_);
    }
    int32_t role = GetRole();
    // Roles 4..7 cover member and local constants and variables; parameters (role 8) keep their
    // remark untrimmed.
    if ((role >= PRG_ROLE_MEMBER_CONSTANT && role <= PRG_ROLE_LOCAL_VARIABLE) || type_ == PRG_CLASS) {
        remark_.TrimLeft();
        remark_.TrimRight();
        if (remark_.IsTextEmpty()) remark_.Free();
    }
    // Attribute names and values are trimmed like the element texts; a value left empty has its
    // buffer freed.
    for (int64_t i = 0; i < GetAttributeCount(); ++i) {
        PRG_ELEMENT_ATTR* a = GetAttributeAt(i);
        if (a->name && gTrimPooledText(a->name)) {
            if (!*a->name) {
                gRemoveFromConstTextPool(a->name);
                a->name = nullptr;
            }
            a->name_hash = gPrgTextHash(a->name);
        }
        a->value.TrimLeft();
        a->value.TrimRight();
        if (a->value.IsTextEmpty()) a->value.Free();
    }
}

// --- structure ---

int CPrgElement::GetParentGroupIndex() const { return parent_group_ ? parent_group_->GetIndexInParent() : -1; }

// Example: a variable in a method's group 0 is a parameter (8), in the method's group 1 a local
// (7), at the root or in a class a member (6). Types 0..3 return their own value, which equals
// their role constant.
int32_t CPrgElement::GetRole() const {
    switch (type_) {
    case PRG_COMMENT:
    case PRG_STATEMENT:
    case PRG_PACKAGE:
    case PRG_CLASS:
        return type_;
    case PRG_CONSTANT: {
        const CPrgElement* parent = GetParentElement();
        return (!parent || parent->type_ == PRG_CLASS) ? PRG_ROLE_MEMBER_CONSTANT : PRG_ROLE_LOCAL_CONSTANT;
    }
    case PRG_VARIABLE: {
        const CPrgElement* parent = GetParentElement();
        if (!parent || parent->type_ == PRG_CLASS) return PRG_ROLE_MEMBER_VARIABLE;
        if (parent->type_ == PRG_METHOD && GetParentGroupIndex() == 0) return PRG_ROLE_PARAMETER;
        return PRG_ROLE_LOCAL_VARIABLE;
    }
    case PRG_METHOD:
        // Subkinds 0..2 map to roles 11..13; any other subkind picks 10 or 9 by the static flag.
        if (subkind_ >= 0 && subkind_ <= 2) return PRG_ROLE_METHOD_SUBKIND0 + subkind_;
        return (decl_flags_ & PRG_DECL_STATIC) ? PRG_ROLE_STATIC_METHOD : PRG_ROLE_METHOD;
    default:
        return -1;
    }
}

// Runs its checks in order and fails on the first broken rule.
bool CPrgElement::IsPlacementValid() const {
    const CPrgElement* parent = GetParentElement();
    int32_t parent_type = parent ? parent->type_ : -1;
    int group = GetParentGroupIndex();
    bool at_root = parent == nullptr;

    // 1. where the type may stand
    bool place_ok = false;
    switch (type_) {
    case PRG_COMMENT:
        place_ok = at_root || (parent_type == PRG_CLASS && group == 1);
        break;
    case PRG_STATEMENT:
        // A statement may stand in a method body or in either group of another statement.
        place_ok = (parent_type == PRG_METHOD && group == 1) || parent_type == PRG_STATEMENT;
        break;
    case PRG_PACKAGE:
        // The package line must be the first element of the root group.
        place_ok = at_root && parent_group_ && parent_group_->IndexOfElement(this) == 0;
        break;
    case PRG_CLASS:
        place_ok = at_root;
        break;
    case PRG_CONSTANT:
        place_ok = group == 1 &&
                   (parent_type == PRG_CLASS || parent_type == PRG_METHOD || parent_type == PRG_STATEMENT);
        break;
    case PRG_VARIABLE:
        // A variable is accepted in either group of a method, as a parameter or as a local.
        place_ok = ((parent_type == PRG_CLASS || parent_type == PRG_STATEMENT) && group == 1) ||
                   parent_type == PRG_METHOD;
        break;
    case PRG_METHOD:
        place_ok = parent_type == PRG_CLASS && group == 1;
        break;
    default:
        return false;
    }
    if (!place_ok) return false;

    // 2. child groups
    if (GetChildCount(0) > 0 &&
        !(type_ == PRG_METHOD || (type_ == PRG_STATEMENT && subkind_ == PRG_SUBKIND_NONE)))
        return false;
    // Only statements, classes and methods may hold a group 1 with elements.
    if (GetChildCount(1) > 0 && !(type_ == PRG_STATEMENT || type_ == PRG_CLASS || type_ == PRG_METHOD))
        return false;

    // 3. subkinds
    if (subkind_ < -1 || subkind_ > 4) return false;
    // Subkinds 0..2 belong to methods, 3..4 to statements.
    if (subkind_ >= 0 && subkind_ <= 2 && type_ != PRG_METHOD) return false;
    if (subkind_ >= 3 && type_ != PRG_STATEMENT) return false;

    // 4. declaration flags
    int32_t role = GetRole();
    // The static flag is limited to methods and non-parameter variables.
    if ((decl_flags_ & PRG_DECL_STATIC) &&
        !(type_ == PRG_METHOD || (type_ == PRG_VARIABLE && role != PRG_ROLE_PARAMETER)))
        return false;
    if ((decl_flags_ & PRG_DECL_REFERENCE) && type_ != PRG_VARIABLE) return false;

    // 5. type text
    if (type_text_ && *type_text_ && (type_ < PRG_CONSTANT || type_ > PRG_METHOD)) return false;

    // 6. remark
    if (!remark_.IsTextEmpty()) {
        // A remark is allowed on re-parse statements, on roles 4..7, and on methods and classes.
        bool remark_ok = (type_ == PRG_STATEMENT && subkind_ == PRG_SUBKIND_REPARSE) ||
                         (role >= PRG_ROLE_MEMBER_CONSTANT && role <= PRG_ROLE_LOCAL_VARIABLE) ||
                         type_ == PRG_METHOD || type_ == PRG_CLASS;
        if (!remark_ok) return false;
    }
    return true;
}

// The new group gets this element's document and this element as its parent; the element keeps the
// creation reference.
CPrgElementGroup* CPrgElement::GetOrCreateChildGroup(int index) {
    if (!child_groups_[index]) child_groups_[index] = new CPrgElementGroup(GetDocument(), this);
    return child_groups_[index];
}

// The slot is cleared before Release, so it never holds a released group.
void CPrgElement::ReleaseChildGroupIfEmpty(int index) {
    CPrgElementGroup* group = child_groups_[index];
    if (group && group->IsEmpty()) {
        child_groups_[index] = nullptr;
        group->Release();
    }
}

bool CPrgElement::IsFirstInGroup() const { return parent_group_ && parent_group_->IndexOfElement(this) == 0; }

bool CPrgElement::IsStatementArgument() const { return type_ == PRG_STATEMENT && GetParentGroupIndex() == 0; }

bool CPrgElement::IsMemberVariable() const { return type_ == PRG_VARIABLE && GetParentGroupIndex() != 0; }

// Root elements and elements in class groups are never in a body.
bool CPrgElement::IsInBody() const {
    const CPrgElement* parent = GetParentElement();
    return parent && parent->type_ != PRG_CLASS && GetParentGroupIndex() == 1;
}

// The search starts with the element itself.
CPrgElement* CPrgElement::FindEnclosingClass() const {
    for (const CPrgElement* e = this; e; e = e->GetParentElement())
        if (e->type_ == PRG_CLASS) return const_cast<CPrgElement*>(e);
    return nullptr;
}

CPrgElement* CPrgElement::FindEnclosingMethod() const {
    for (const CPrgElement* e = this; e; e = e->GetParentElement())
        if (e->type_ == PRG_METHOD) return const_cast<CPrgElement*>(e);
    return nullptr;
}

CPrgElement* CPrgElement::GetTopElement() const {
    const CPrgElement* e = this;
    while (CPrgElement* parent = e->GetParentElement()) e = parent;
    return const_cast<CPrgElement*>(e);
}

CPrgElement* CPrgElement::GetPackageElement() const {
    CPrgDocData* doc = GetDocument();
    return doc ? doc->GetPackageElement() : nullptr;
}

const char16_t* CPrgElement::GetPackageName() const {
    CPrgElement* package = GetPackageElement();
    return package ? package->GetText() : u"";
}

// The parent and group index are read before removal because RemoveElements may destroy this
// element; after that point nothing of this may be touched.
void CPrgElement::RemoveFromParent() {
    CPrgElementGroup* group = parent_group_;
    if (!group) return;
    int64_t index = group->IndexOfElement(this);
    // An element its group does not list is left alone.
    if (index < 0) return;
    CPrgElement* parent = group->GetParentElement();
    int group_index = group->GetIndexInParent();
    group->RemoveElements(index, 1);  // may destroy this element
    if (parent && group_index >= 0) parent->ReleaseChildGroupIfEmpty(group_index);
}

// --- attributes ---

int64_t CPrgElement::GetAttributeCount() const {
    // The count is the buffer length divided by the record size.
    return attrs_.GetLength() / static_cast<int64_t>(sizeof(PRG_ELEMENT_ATTR));
}

// index must be below GetAttributeCount(); it is not range-checked.
PRG_ELEMENT_ATTR* CPrgElement::GetAttributeAt(int64_t index) const {
    return reinterpret_cast<PRG_ELEMENT_ATTR*>(attrs_.GetData()) + index;
}

PRG_ELEMENT_ATTR* CPrgElement::InsertAttribute(int64_t index) {
    int64_t count = GetAttributeCount();
    // An index out of range appends at the end.
    if (index < 0 || index > count) index = count;
    // A zeroed record is an empty attribute (its value buffer included).
    attrs_.Insert(index * static_cast<int64_t>(sizeof(PRG_ELEMENT_ATTR)), nullptr, sizeof(PRG_ELEMENT_ATTR));
    return GetAttributeAt(index);
}

// Appended records are zeroed as in InsertAttribute, so each one starts as an empty attribute.
void CPrgElement::AppendAttributes(int64_t count) {
    if (count > 0) attrs_.Append(nullptr, count * static_cast<int64_t>(sizeof(PRG_ELEMENT_ATTR)));
}

// Linear search comparing hashes first. When nothing matches, *index is set to -1.
PRG_ELEMENT_ATTR* CPrgElement::FindAttribute(const char16_t* name, uint32_t hash, int64_t* index) const {
    for (int64_t i = 0; i < GetAttributeCount(); ++i) {
        PRG_ELEMENT_ATTR* a = GetAttributeAt(i);
        if (a->name_hash == hash && gTextCmp(a->GetName(), name) == 0) {
            if (index) *index = i;
            return a;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

PRG_ELEMENT_ATTR* CPrgElement::FindAttribute(const char16_t* name, int64_t* index) const {
    return FindAttribute(name, gPrgTextHash(name), index);
}

// The record's fields are reset after release so that it reads as an empty attribute.
void CPrgElement::FreeAttribute(PRG_ELEMENT_ATTR& attribute) {
    gRemoveFromConstTextPool(attribute.name);
    attribute.name = nullptr;
    attribute.name_hash = 0;
    attribute.value.Free();
    if (attribute.compile_data) attribute.compile_data->Destroy();
    attribute.compile_data = nullptr;
}

// The range is clamped. Example: with 5 records, start 3 and count 10, count becomes 2 and records
// 3 and 4 are removed. A start out of range or a count of zero or below does nothing.
void CPrgElement::RemoveAttributes(int64_t start, int64_t count) {
    int64_t total = GetAttributeCount();
    if (start < 0 || start >= total || count <= 0) return;
    if (count > total - start) count = total - start;
    for (int64_t i = start; i < start + count; ++i) FreeAttribute(*GetAttributeAt(i));
    int64_t size = static_cast<int64_t>(sizeof(PRG_ELEMENT_ATTR));
    attrs_.Remove(start * size, count * size);
}

void CPrgElement::SetAttributeName(PRG_ELEMENT_ATTR* attribute, const char16_t* text) {
    SetPooled(attribute->name, attribute->name_hash, text, static_cast<int64_t>(gTextLen(text)));
}

void CPrgElement::SetAttributeValue(PRG_ELEMENT_ATTR* attribute, const char16_t* text) {
    SetBufferText(attribute->value, text);
}

int64_t CPrgElement::GetShownAttributeCount() const {
    return (view_flags_ & PRG_VIEW_ATTRS_COLLAPSED) ? 0 : GetAttributeCount();
}

// --- content ---

void CPrgElement::ClearContent() {
    // The element type, id, view state and child groups other than a statement's group 0 are kept.
    subkind_ = PRG_SUBKIND_NONE;
    decl_flags_ = 0;
    SetPooled(type_text_, type_hash_, nullptr, 0);
    SetPooled(text_, text_hash_, nullptr, 0);
    remark_.Free();
    RemoveAttributes(0, GetAttributeCount());
    // The records were already freed one by one by RemoveAttributes, so dropping the buffer loses
    // no owned data.
    attrs_.Free();
    comment_.Free();
    // A statement's group 0 is its parse tree, which goes with the cleared text.
    if (type_ == PRG_STATEMENT) SetChildGroup(0, nullptr);
}

// For a statement, group 0 is already gone after ClearContent, so the first SetChildGroup call
// does nothing.
void CPrgElement::Clear() {
    ClearContent();
    SetChildGroup(0, nullptr);
    SetChildGroup(1, nullptr);
}
