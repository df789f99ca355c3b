// The editor's clipboard form of program elements ("QinNEPrgClipFormat"):
// whole elements with their parent links, then at most one partial piece
// (the selected part of one cell's text). Data read from the clipboard may
// come from another process and is checked throughout: any fault reads as
// nothing.
#pragma once

#include <cstdint>
#include <string>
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

// Writes the form: `whole` in row order (a statement line goes without its
// child statements; those selected follow as records of their own), then
// the text piece when `text` is not null. False when an element could not
// be written.
bool gWriteNEClipForm(const std::vector<CPrgElement*>& whole, bool partial_first, const std::u16string* text,
                      std::string& out);

// What a clipboard form holds once read: the pasted top-level elements (free
// elements, not yet in any document, nested as their parent ids said) and
// the text piece.
class CNEClipContent {
public:
    CNEClipContent();
    ~CNEClipContent();
    CNEClipContent(const CNEClipContent&) = delete;
    CNEClipContent& operator=(const CNEClipContent&) = delete;

    // The pasted elements whose parent was not pasted with them, in order.
    CPrgElementGroup& GetElements() { return *scratch_; }
    bool partial_first = false;
    bool has_text = false;
    std::u16string text;

private:
    CPrgElementGroup* scratch_;
};

// Reads a form into `out` (emptied first). Only version 2 and language
// 2052 are taken; every element's kind and its place under its parent are
// checked. False, with `out` empty, on any fault.
bool gReadNEClipForm(const std::string& bytes, CNEClipContent& out);

// Gives an element and everything below it new ids from the document.
void gRenewElementIds(CPrgElement* element, CPrgDocData& doc);
