// The stored form of element groups and elements: the full group form (with
// its own magic), element lists, element records, the content section with
// its lightly scrambled text fields, and attribute records. The program
// document stores its root group in this form; the editor's clipboard and
// undo records store single elements and element lists in the record form.
//
// Text fields are XORed with a rolling 32-bit key per element content (and
// one per attribute); each field's plain bytes feed the key for the next, so
// fields must be read strictly in order. When the stream carries an RC4
// state, the keystream also skips a key-dependent number of bytes.
#pragma once

#include <cstdint>

class CBaseInputStream;
class CBaseOutputStream;
class CPrgElement;
class CPrgElementGroup;
class CPrgRowCounter;
struct PRG_ELEMENT_ATTR;

inline constexpr uint32_t ELEMENT_GROUP_MAGIC = 0x01337B47;
inline constexpr int32_t ELEMENT_GROUP_VERSION1 = 1;
inline constexpr int32_t ELEMENT_GROUP_VERSION2 = 2;
inline constexpr int32_t PRG_LANGUAGE_ID = 2052;
// Deepest nesting of element lists that is written or read (a method in a
// class is 2 levels below the root list, each statement block and parse
// tree one more).
inline constexpr int PRG_MAX_LIST_DEPTH = 1000;

// Read flags.
enum : uint32_t {
    // Every element read into a document's group gets a new id from the
    // document instead of its stored one (copies beside their originals).
    PRG_READ_FRESH_IDS = 0x1,
};

// What a document reader finds besides the elements: every element counted,
// the largest id, and the rows (the elements numbered as they come in, as
// the counter's walk numbers them).
struct PRG_READ_TALLY {
    CPrgRowCounter* rows = nullptr;
    int64_t count = 0;
    uint64_t largest = 0;
};

// Full group form: magic, versions, language, chunk block, flag word, list.
bool gWriteElementGroup(CBaseOutputStream& stream, CPrgElementGroup& group);
// Empties the group first; on failure the group is left empty.
bool gReadElementGroup(CBaseInputStream& stream, CPrgElementGroup& group, void* context);
// gReadElementGroup for a document: also checks that every element stands
// where it may (a misplaced element fails the read without a stream error),
// counts the elements, finds the largest id and numbers the rows.
bool gReadElementGroupNumbered(CBaseInputStream& stream, CPrgElementGroup& group, void* context,
                               PRG_READ_TALLY& tally);

// Element list of `count` elements from `start` (count -1: to the end).
bool gWriteElementList(CBaseOutputStream& stream, const CPrgElementGroup& group, int64_t start = 0,
                       int64_t count = -1, int depth = 0);
// Reads a list and inserts its elements at `index` (appends past the end).
// On failure nothing is inserted.
bool gReadElementList(CBaseInputStream& stream, CPrgElementGroup& group, int64_t index, void* context,
                      int depth = 0, uint32_t flags = 0);

bool gWriteElementRecord(CBaseOutputStream& stream, CPrgElement& element, int depth = 0);
bool gReadElementRecord(CBaseInputStream& stream, CPrgElement& element, void* context, int depth = 0,
                        uint32_t flags = 0);

bool gWriteElementContent(CBaseOutputStream& stream, CPrgElement& element, int depth = 0);
// Clears the element's content first.
bool gReadElementContent(CBaseInputStream& stream, CPrgElement& element, void* context, int depth = 0,
                         uint32_t flags = 0);

// The fewest bytes an attribute record takes (hash, two empty texts).
inline constexpr int64_t PRG_MIN_ATTRIBUTE_BYTES = 4 + 4 + 4;
// One attribute record (name hash, name, value under the attribute's own key),
// as the content section holds them.
bool gWriteAttributeRecord(CBaseOutputStream& stream, const PRG_ELEMENT_ATTR& attribute);
// Reads one record into a zeroed attribute record of an element (whose
// element frees what was read when it fails).
bool gReadAttributeRecord(CBaseInputStream& stream, PRG_ELEMENT_ATTR& attribute);
