// The editor's clipboard form of program elements ("QinNEPrgClipFormat"):
// whole elements with their parent links, then at most one partial piece
// (a run of one element's attribute records, or the selected part of one
// row's text). Data read from the clipboard may
// come from another process and is checked throughout: any fault reads as
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CPrgDocData;
class CPrgElement;
class CPrgElementGroup;

inline constexpr uint32_t kNEClipVersion = 2;
inline constexpr uint32_t kNEClipLanguage = 0x804;
// Partial piece kinds.
enum : uint32_t { NE_CLIP_PARTIAL_NONE = 0, NE_CLIP_PARTIAL_ATTRIBUTES = 1, NE_CLIP_PARTIAL_TEXT = 2 };
// How deep pasted element records may nest through their parent ids.
inline constexpr int kNEClipMaxDepth = 256;

// The partial piece to write: records [first, first + count) of an
// element's attribute list, or a text.
struct NE_CLIP_PARTIAL {
    uint32_t kind = NE_CLIP_PARTIAL_NONE;
    const CPrgElement* element = nullptr;
    int64_t first = 0;
    int64_t count = 0;
    std::u16string text;
};

// What a selection covers: whole elements in row order and at most one
// partial piece, either a run of one element's attribute records or a
// character range of one row's cell text.
struct NE_SELECTION_PIECES {
    std::vector<CPrgElement*> whole;
    // The partial piece comes before the whole elements (it is the tail of
    // the selection's first row), rather than after them.
    bool partial_first = false;
    uint32_t partial_kind = 0;  // NE_CLIP_PARTIAL_*
    CPrgElement* element = nullptr;
    int32_t row_kind = -1;
    int64_t line = 0;
    int32_t cell = 0;
    int32_t cell_kind = 0;
    // Attribute records [from, to), or characters [from, to) of the cell text.
    int64_t from = 0;
    int64_t to = 0;
    bool IsEmpty() const { return whole.empty() && partial_kind == 0; }
    // Takes an element whole.
    void Take(CPrgElement* e);
    // Whether an element goes with a taken one: itself or one below it; a
    // statement line below a taken statement line is a record of its own
    // (a statement's argument always goes inside its line).
    bool Covers(const CPrgElement* e) const;
    // Whether the element itself is taken whole.
    bool Holds(const CPrgElement* e) const { return taken_.count(e) != 0; }

private:
    std::unordered_set<const CPrgElement*> taken_;
};

// Writes the form: `whole` in row order (a statement line goes without its
// child statements; those selected follow as records of their own), then
// the partial piece. False when an element could not be written or the
// attribute run lies outside its element's list.
bool gWriteNEClipForm(const std::vector<CPrgElement*>& whole, bool partial_first, const NE_CLIP_PARTIAL& partial,
                      std::string& out);
// The same with a text piece when `text` is not null.
bool gWriteNEClipForm(const std::vector<CPrgElement*>& whole, bool partial_first, const std::u16string* text,
                      std::string& out);

// What a clipboard form holds once read: the pasted top-level elements (free
// elements, not yet in any document, nested as their parent ids said) and
// the partial piece (attribute records or a text).
class CNEClipContent {
public:
    CNEClipContent();
    ~CNEClipContent();
    CNEClipContent(const CNEClipContent&) = delete;
    CNEClipContent& operator=(const CNEClipContent&) = delete;

    // The pasted elements whose parent was not pasted with them, in order.
    CPrgElementGroup& GetElements() { return *scratch_; }
    // The pasted attribute records, held in a free element's list.
    CPrgElement& GetAttributes() { return *attributes_; }
    bool partial_first = false;
    bool has_text = false;
    std::u16string text;
    bool has_attributes = false;

    // Drops everything read.
    void Clear();

private:
    CPrgElementGroup* scratch_;
    CPrgElement* attributes_;
};

// Reads a form into `out` (emptied first). Only version 2 and language
// 2052 are taken; every element's kind and its place under its parent, and
// every count against the bytes left, are checked. False, with `out`
// empty, on any fault.
bool gReadNEClipForm(const std::string& bytes, CNEClipContent& out);

// Gives an element and everything below it new ids from the document.
void gRenewElementIds(CPrgElement* element, CPrgDocData& doc);

// The lines of a copy as plain text for other programs, so that pasting the
// text gives the same lines again: each line after as many TABs as there
// are copied lines that hold it (a line in the body of a copied line is one
// TAB deeper than that line, comment lines as the statements around them),
// its own leading blanks left out so that they never read as indentation.
// An empty line shows its level with its TABs; when an empty line of the
// outermost level holds copied lines, every line is one TAB further in, so
// that its TAB shows its place too, and an empty last line of the outermost
// level is followed by a line feed, which a paste takes as its end.
class CNEPlainTextLines {
public:
    // Adds the line of `element` (a comment or statement line, after the
    // lines that hold it; null: a table cell's text) with its text.
    void Append(const CPrgElement* element, std::u16string_view text);
    // The lines, one each.
    std::u16string Text() const;

private:
    struct LINE {
        int64_t depth;
        std::u16string text;
    };
    std::vector<LINE> lines_;
    // The depth of each line's element, and where it lies in `lines_`.
    std::unordered_map<const CPrgElement*, size_t> lines_of_;
    bool empty_holds_lines_ = false;
};
