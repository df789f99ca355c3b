// The growable memory block of the whole system, and the text buffers and
// owning arrays built on it.
//
// A text buffer holds UTF-16 units followed by exactly one 0 unit, and the
// terminator is counted in the length.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/object.h"

class CBaseInputStream;
class CBaseOutputStream;

class CMemBuffer : public CCommonBase {
public:
    explicit CMemBuffer(int64_t grow_step = 0) : grow_step_(grow_step) {}
    CMemBuffer(const CMemBuffer& other);
    CMemBuffer& operator=(const CMemBuffer& other);
    CMemBuffer(CMemBuffer&& other) noexcept;
    CMemBuffer& operator=(CMemBuffer&& other) noexcept;
    ~CMemBuffer();

    // --- raw bytes ---
    uint8_t* GetData() const { return data_; }
    int64_t GetLength() const { return length_; }
    int64_t GetCapacity() const { return capacity_; }
    int64_t GetGrowStep() const { return grow_step_ <= 0 ? 64 : grow_step_; }
    void SetGrowStep(int64_t step) { grow_step_ = step; }
    bool IsEmpty() const { return length_ == 0; }

    uint8_t* Alloc(int64_t n);
    uint8_t* Resize(int64_t n);
    uint8_t* Append(const void* src, int64_t n) {
        // The common case, bytes from elsewhere into room already there, at once.
        const auto at = reinterpret_cast<uintptr_t>(src), block = reinterpret_cast<uintptr_t>(data_);
        if (n > 0 && src && n <= capacity_ - length_ && (at < block || at >= block + uint64_t(capacity_))) {
            std::memcpy(data_ + length_, src, size_t(n));
            length_ += n;
            return data_;
        }
        return AppendGrowing(src, n);
    }
    // Lengthens the buffer by n bytes (n >= 0) when they fit in its block and
    // answers where they start (they hold whatever the block held); null,
    // with nothing changed, when they do not fit.
    uint8_t* TakeRoom(int64_t n) {
        if (n > capacity_ - length_) return nullptr;
        uint8_t* at = data_ + length_;
        length_ += n;
        return at;
    }
    uint8_t* AppendRepeated(const void* item, int64_t size, int64_t n);
    uint8_t* Insert(int64_t offset, const void* src, int64_t n);
    uint8_t* ReplaceRange(int64_t offset, int64_t old_n, int64_t new_n);
    void Remove(int64_t offset, int64_t n);
    void Free();  // frees everything (Resize(0))
    // Length 0 with the block kept, for a buffer filled again and again.
    void ClearKeepingBlock() { length_ = 0; }
    void Swap(CMemBuffer& other) noexcept;
    // Takes over a block from the allocator layer (freeing the old memory).
    void Attach(void* block, int64_t length, int64_t capacity);
    // Answers the block and leaves the buffer empty; the caller frees it.
    void* Detach();

    // Whole-file read: byte count, 0 for an empty file, -1 when the file
    // cannot be opened or read (the buffer is emptied in both cases). Only a
    // regular file is read (a device, FIFO or folder gives -1 without
    // blocking), and one longer than max_bytes gives -1 without being read.
    static constexpr int64_t kDefaultMaxFileBytes = int64_t(256) << 20;
    int64_t LoadFile(const char16_t* path, int64_t max_bytes = kDefaultMaxFileBytes);

    // --- UTF-16 text ---
    const char16_t* GetText() const;
    char16_t* GetTextData() const { return reinterpret_cast<char16_t*>(data_); }
    int64_t GetTextLength() const;  // units without the terminator
    bool IsTextEmpty() const { return GetTextLength() == 0; }

    void SetText(const char16_t* t);
    void InitWithText(const char16_t* t) { SetText(t); }
    void SetTextN(const char16_t* t, int64_t n);
    void InitWithChar(char16_t c);
    void AppendText(const char16_t* t);
    CMemBuffer& AddText(const char16_t* t) {
        AppendText(t);
        return *this;
    }
    void AppendTextN(const char16_t* t, int64_t n);
    void AppendRawText(const char16_t* t);
    void AppendChar(char16_t c);
    void AppendRawChar(char16_t c);
    void AppendSpaces(int64_t n) { AppendChars(u' ', n); }
    void AppendChars(char16_t c, int64_t n);
    void AppendNewLine() { AppendText(u"\r\n"); }
    void AppendBackslash() { AppendChar(u'\\'); }
    void AppendInt(int32_t n);
    void AppendLong(int32_t n) { AppendInt(n); }
    void AppendInt64(int64_t n);
    void AppendTextLower(const char16_t* t);
    void AppendTextUpper(const char16_t* t);
    bool Format(const char16_t* fmt, ...);
    bool FormatV(const char16_t* fmt, va_list args);
    bool AppendFormat(const char16_t* fmt, ...);
    bool AppendFormatV(const char16_t* fmt, va_list args);
    bool AppendFormatLine(const char16_t* fmt, ...);
    bool TrimLeft();
    bool TrimRight();
    void RemoveBlankLines();
    // Keeps only the lines that contain none of the patterns of a 0-separated
    // list ended by an empty pattern.
    void RemoveLinesContaining(const char16_t* patterns);
    // Appends a token of generated source text (no terminator handling).
    void AppendCodeToken(const char16_t* t, int64_t n);
    // One character of generated source text, with the same spacing rule.
    void AppendCodeChar(char16_t c) { AppendCodeToken(&c, 1); }

    // --- arrays of 8-byte items (pointers, numbers) ---
    int64_t GetItemCount() const { return length_ / 8; }
    void* GetPointerAt(int64_t i) const { return reinterpret_cast<void* const*>(data_)[i]; }
    void SetPointerAt(int64_t i, void* p) { reinterpret_cast<void**>(data_)[i] = p; }
    void** GetPointers() const { return reinterpret_cast<void**>(data_); }
    void AppendPointer(const void* p);
    void InsertPointerAt(int64_t i, const void* p);
    void InsertItemAt(int64_t i, const void* item);  // 8 bytes at *item, 0 for null
    void RemoveItemsAt(int64_t i, int64_t n);

    // --- arrays of owned texts ---
    void InsertTextCopyAt(int64_t i, const char16_t* t);
    void AppendTextCopy(const char16_t* t) { InsertTextCopyAt(GetItemCount(), t); }
    const char16_t* GetTextAt(int64_t i) const;
    static void AppendTextCopies(CMemBuffer& dst, const CMemBuffer& src);
    void FreeTextArray();
    void RemoveTextsAt(int64_t i, int64_t n);
    int64_t FindText(const char16_t* t) const;
    int64_t FindLastText(const char16_t* t) const;

    // --- keyed save and load (the key runs from field to field) ---
    bool WriteXored(CBaseOutputStream& stream, uint32_t& key) const;
    int ReadXored(CBaseInputStream& stream, uint32_t& key);

    // Makes room for n bytes in all, so that appends up to them need no
    // new block.
    void Reserve(int64_t n);

private:
    uint8_t* AppendGrowing(const void* src, int64_t n);
    bool Holds(const void* p) const;  // p lies in this buffer's block
    uint8_t* data_ = nullptr;
    int64_t capacity_ = 0;
    int64_t length_ = 0;
    int64_t grow_step_ = 0;
};

// Copies a text into a new block (with terminator); null for a null or empty text.
char16_t* gDupText(const char16_t* t);
// Writes a whole file (atomically: a temporary file in the same folder, then
// rename); true when every byte was written.
bool gWriteWholeFile(const char16_t* path, const void* data, int64_t n);

CMemBuffer gConcatTexts(const CMemBuffer& a, const CMemBuffer& b);
CMemBuffer gTextWithDot(const CMemBuffer& a);
CMemBuffer gConcatTextAndString(const CMemBuffer& a, const char16_t* s);
CMemBuffer gConcatStringAndText(const char16_t* s, const CMemBuffer& a);

// XOR of a block's 32-bit little-endian words; the tail bytes go into the low bytes.
uint32_t gXorWords(const void* block, int64_t n);
// XORs every whole word with the key and tail byte i with byte i of the key.
void gXorWithKey(void* block, int64_t n, uint32_t key);

// Pooled texts on a keyed stream: int32 byte count, then the XORed units.
bool gWriteXoredPooledText(const char16_t* text, CBaseOutputStream& stream, uint32_t& key);
// With empty_as_null an empty text comes back as null and never enters the pool.
bool gReadXoredPooledText(const char16_t*& out, CBaseInputStream& stream, uint32_t& key,
                          bool empty_as_null = false);
// Trims units <= 32 at both ends of a pooled text, replacing it in the pool; 1 when it changed.
int gTrimPooledText(const char16_t*& ref);

// An owning array of texts.
class CMemBlockArray : public CMemBuffer {
public:
    CMemBlockArray() : CMemBuffer(0) {}
    CMemBlockArray(const CMemBlockArray&) = delete;
    CMemBlockArray& operator=(const CMemBlockArray&) = delete;
    ~CMemBlockArray() { FreeTextArray(); }
    int64_t GetCount() const { return GetItemCount(); }
};

// An owning array of objects. Objects with a Destroy operation are ended with
// it (DestroyAll); others are deleted (DeleteAll).
template <typename T = CCommonBaseWithDestroyer>
class CMemObjectArray : public CMemBuffer {
public:
    CMemObjectArray() = default;
    CMemObjectArray(const CMemObjectArray&) = delete;
    CMemObjectArray& operator=(const CMemObjectArray&) = delete;
    ~CMemObjectArray() {
        if constexpr (requires(T* t) { t->Destroy(); }) DestroyAll();
        else DeleteAll();
    }
    int64_t GetCount() const { return GetItemCount(); }
    T* GetAt(int64_t i) const { return static_cast<T*>(GetPointerAt(i)); }
    void Add(T* object) { AppendPointer(object); }
    void DestroyAll() {
        for (int64_t i = 0; i < GetItemCount(); ++i)
            if (T* t = GetAt(i)) t->Destroy();
        Free();
    }
    void DeleteAll() {
        for (int64_t i = 0; i < GetItemCount(); ++i) delete GetAt(i);
        Free();
    }
};

// A text with its name hash (0 when empty).
class CHashedText : public CMemBuffer {
public:
    CHashedText() = default;
    explicit CHashedText(const char16_t* t) { SetHashedText(t); }
    void SetHashedText(const char16_t* t) {
        SetText(t);
        Rehash();
    }
    void Rehash() { hash_ = gNameHash(GetText(), GetTextLength()); }
    uint32_t GetHash() const { return hash_; }
    void SetHash(uint32_t h) { hash_ = h; }
    bool IsSame(const CHashedText& other) const;

private:
    uint32_t hash_ = 0;
};

// Generated text with one tag record per line.
class CLineTaggedText : public CCommonBase {
public:
    explicit CLineTaggedText(int64_t tag_size) : tag_size_(tag_size) {}
    int64_t GetTagSize() const { return tag_size_; }
    int64_t GetLineCount() const { return line_count_; }
    const CMemBuffer& GetTextBuffer() const { return text_; }
    const CMemBuffer& GetTags() const { return tags_; }
    const void* GetTagAt(int64_t line) const { return tags_.GetData() + line * tag_size_; }
    // Appends the lines of a text (each non-empty line indented, every line
    // ended with "\r\n"), one tag copy per line; nothing when the sizes differ.
    void AppendLines(int64_t tag_size, const char16_t* text, int64_t indent, const void* tag);
    void TrimTrailingBlankLines();
    void AppendIndented(const CLineTaggedText& other, int64_t indent);
    // Formatted lines with zero tags.
    void AppendFormat(const char16_t* fmt, ...);

private:
    // Texts are built line by line: each buffer grows by a quarter of what
    // it holds (at least its step), so that building stays linear.
    void GrowInProportion();

    int64_t tag_size_;
    int64_t line_count_ = 0;
    CMemBuffer text_;
    CMemBuffer tags_;
};
