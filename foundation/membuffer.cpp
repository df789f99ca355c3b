/*
 * A growable byte block (data_, length_, capacity_, grow_step_) from the MAllocMemory family
 * serves three uses. It holds raw bytes (append, insert, replace, remove, file load),
 * NUL-terminated UTF-16 text whose length_ counts the 2-byte terminator, and arrays of 8-byte
 * items or owned text pointers. Growth goes through CapacityFor, so capacity lands on a multiple
 * of the grow step above the need, and emptying frees the block. Keyed XOR helpers follow.
 * CLineTaggedText keeps a text buffer and a parallel tag buffer holding one record per line.
 */
#include "foundation/membuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {
// Rounds n down to a multiple of step and adds a whole step, so the result is strictly above n:
// n=100, step=64 gives 128, and n=128 gives 192.
int64_t CapacityFor(int64_t n, int64_t step) { return n - n % step + step; }
}  // namespace

// Only the length_ bytes of other are copied, so the copy's capacity comes from its own growth
// rule rather than other's.
CMemBuffer::CMemBuffer(const CMemBuffer& other) : grow_step_(other.grow_step_) {
    if (other.length_) Append(other.data_, other.length_);
}

CMemBuffer& CMemBuffer::operator=(const CMemBuffer& other) {
    if (this != &other) {
        Free();
        grow_step_ = other.grow_step_;
        if (other.length_) Append(other.data_, other.length_);
    }
    return *this;
}

// Takes other's block by swapping, so other is left holding this object's freshly initialised
// fields.
CMemBuffer::CMemBuffer(CMemBuffer&& other) noexcept { Swap(other); }

// The own block is freed first, so other ends up empty rather than holding it.
CMemBuffer& CMemBuffer::operator=(CMemBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        Swap(other);
    }
    return *this;
}

CMemBuffer::~CMemBuffer() { Free(); }

// The grow step is kept, so a buffer emptied and refilled grows the same way.
void CMemBuffer::Free() {
    if (data_) MFreeMemory(data_);
    data_ = nullptr;
    capacity_ = length_ = 0;
}

void CMemBuffer::Swap(CMemBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
    std::swap(grow_step_, other.grow_step_);
}

// Takes over the block, which Free later passes to MFreeMemory. A null block leaves length and
// capacity at zero whatever is passed.
void CMemBuffer::Attach(void* block, int64_t length, int64_t capacity) {
    Free();
    data_ = static_cast<uint8_t*>(block);
    length_ = block ? length : 0;
    capacity_ = block ? capacity : 0;
}

// The caller now owns the block. The grow step stays, and the buffer is empty afterwards.
void* CMemBuffer::Detach() {
    void* p = data_;
    data_ = nullptr;
    capacity_ = length_ = 0;
    return p;
}

// Only grows and never shrinks. The contents up to length_ are kept through MReallocMemory.
void CMemBuffer::Reserve(int64_t n) {
    if (n <= capacity_) return;
    int64_t cap = CapacityFor(n, GetGrowStep());
    data_ = static_cast<uint8_t*>(data_ ? MReallocMemory(data_, size_t(cap)) : _MAllocMemory(size_t(cap)));
    capacity_ = cap;
}

// On an empty buffer with no block, this allocates fresh without any realloc. Otherwise it behaves
// as Resize. New bytes are not cleared.
uint8_t* CMemBuffer::Alloc(int64_t n) {
    if (length_ != 0 || data_) return Resize(n);
    if (n <= 0) return data_;
    capacity_ = CapacityFor(n, GetGrowStep());
    data_ = static_cast<uint8_t*>(_MAllocMemory(size_t(capacity_)));
    length_ = n;
    return data_;
}

// An unchanged length returns at once, except length 0 with a block still held, which falls
// through to Free. A shrink reallocates only when more than a step of slack would remain: capacity
// 192, step 64 and n=100 leave slack 92 and move to 128, but n=150 leaves slack 42 and keeps 192.
uint8_t* CMemBuffer::Resize(int64_t n) {
    if (n == length_ && (n != 0 || !data_)) return data_;
    if (n <= 0) {
        Free();
        return nullptr;
    }
    int64_t step = GetGrowStep();
    if (capacity_ < n || capacity_ - n > step) {
        int64_t cap = CapacityFor(n, step);
        data_ = static_cast<uint8_t*>(data_ ? MReallocMemory(data_, size_t(cap)) : _MAllocMemory(size_t(cap)));
        capacity_ = cap;
    }
    length_ = n;
    return data_;
}

// Checks against capacity, not length, since a source just past the used bytes would move with the
// block too.
bool CMemBuffer::Holds(const void* p) const {
    auto* b = static_cast<const uint8_t*>(p);
    return data_ && b >= data_ && b < data_ + capacity_;
}

// A null src appends n zero bytes.
uint8_t* CMemBuffer::AppendGrowing(const void* src, int64_t n) {
    if (n <= 0) return data_;
    if (Holds(src)) {  // the block may move: copy the bytes out first
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + n);
        return AppendGrowing(copy.data(), n);
    }
    Reserve(length_ + n);
    uint8_t* dst = data_ + length_;
    if (src) std::memcpy(dst, src, size_t(n));
    else std::memset(dst, 0, size_t(n));
    length_ += n;
    return data_;
}

// Appends size*n bytes; a null item gives zeros instead of copies.
uint8_t* CMemBuffer::AppendRepeated(const void* item, int64_t size, int64_t n) {
    if (size <= 0 || n <= 0) return data_;
    Reserve(length_ + size * n);
    uint8_t* dst = data_ + length_;
    if (!item) {
        std::memset(dst, 0, size_t(size * n));
    } else {
        for (int64_t i = 0; i < n; ++i) std::memcpy(dst + i * size, item, size_t(size));
    }
    length_ += size * n;
    return data_;
}

// An offset at or past the end, or negative, appends instead; offset == length_ is also handled by
// Append.
uint8_t* CMemBuffer::Insert(int64_t offset, const void* src, int64_t n) {
    if (n <= 0) return data_;
    if (offset < 0 || offset >= length_) return Append(src, n);
    if (Holds(src)) {  // the block may move and the tail moves: copy the bytes out first
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + n);
        return Insert(offset, copy.data(), n);
    }
    Reserve(length_ + n);
    std::memmove(data_ + offset + n, data_ + offset, size_t(length_ - offset));
    if (src) std::memcpy(data_ + offset, src, size_t(n));
    else std::memset(data_ + offset, 0, size_t(n));
    length_ += n;
    return data_;
}

// Clamps the range into the buffer, then makes the replaced span new_n zero bytes. Length 10,
// offset 2, old_n 3, new_n 5: the tail of 5 bytes moves from 5 to 7, bytes 2..6 become zero, and
// length becomes 12.
uint8_t* CMemBuffer::ReplaceRange(int64_t offset, int64_t old_n, int64_t new_n) {
    if (offset < 0) offset = 0;
    if (offset > length_) offset = length_;
    if (old_n < 0) old_n = 0;
    if (old_n > length_ - offset) old_n = length_ - offset;
    if (new_n <= 0) {
        Remove(offset, old_n);
        return data_;
    }
    if (old_n <= 0) return Insert(offset, nullptr, new_n);
    int64_t tail = length_ - offset - old_n;
    if (new_n > old_n) Reserve(length_ + new_n - old_n);
    std::memmove(data_ + offset + new_n, data_ + offset + old_n, size_t(tail));
    std::memset(data_ + offset, 0, size_t(new_n));
    length_ += new_n - old_n;
    return data_;
}

// An offset of -1 removes the last n bytes. A removal that empties the buffer frees the block.
void CMemBuffer::Remove(int64_t offset, int64_t n) {
    if (n <= 0 || length_ == 0) return;
    if (offset == -1) {
        if (n > length_) n = length_;
        offset = length_ - n;
    }
    if (offset < 0 || offset >= length_) return;
    if (n > length_ - offset) n = length_ - offset;
    std::memmove(data_ + offset, data_ + offset + n, size_t(length_ - offset - n));
    length_ -= n;
    if (length_ == 0) Free();
}

// Returns the bytes read, 0 for an empty file or -1 on failure. In both of those cases the buffer
// is left empty with no block.
int64_t CMemBuffer::LoadFile(const char16_t* path, int64_t max_bytes) {
    Free();
    if (!path || max_bytes < 0) return -1;
    // What is no regular file is refused before it is opened, so that a
    // writer waiting on a FIFO is never let go by this reader; O_NONBLOCK
    // keeps the open from waiting on a file replaced meanwhile, and fstat
    // then refuses it.
    const std::string native = gNativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes) {
        ::close(fd);
        return -1;
    }
    // Read in place into one block of the file's size with a little room,
    // so that the read that finds the end needs no second block; only a file
    // that grows while being read grows the block.
    int64_t total = 0;
    bool bad = false;
    Reserve(int64_t(st.st_size) + 1);
    for (;;) {
        if (total == capacity_) Reserve(total + 65536);
        ssize_t got = ::read(fd, data_ + total, size_t(capacity_ - total));
        if (got < 0) {
            if (errno == EINTR) continue;
            bad = true;
            break;
        }
        if (got == 0) break;
        // max_bytes bounds what was read, not only the size seen by fstat.
        if (total + got > max_bytes) {  // the file grew while being read
            bad = true;
            break;
        }
        total += int64_t(got);
    }
    ::close(fd);
    if (bad || total == 0) {
        Free();
        return bad ? -1 : 0;
    }
    length_ = total;
    return total;
}

// A negative size is refused before any path is touched.
bool gWriteWholeFile(const char16_t* path, const void* data, int64_t n) {
    if (n < 0) return false;
    return gWriteFileAtomic(gNativePath(path), data, size_t(n));
}

// ---------------------------------------------------------------------------
// Texts

const char16_t* CMemBuffer::GetText() const { return length_ ? reinterpret_cast<const char16_t*>(data_) : u""; }

// length_ is in bytes and includes the terminator: 10 bytes give 4 units, and a buffer under 2
// bytes gives 0.
int64_t CMemBuffer::GetTextLength() const { return length_ >= 2 ? length_ / 2 - 1 : 0; }

void CMemBuffer::SetText(const char16_t* t) { SetTextN(t, int64_t(gTextLen(t))); }

// An empty or null text leaves no block at all rather than a lone terminator. A source inside this
// buffer is first built into a copy, then swapped in, because Resize(0) frees the block it points
// into.
void CMemBuffer::SetTextN(const char16_t* t, int64_t n) {
    if (!t || n <= 0) {
        Free();
        return;
    }
    if (t >= reinterpret_cast<const char16_t*>(data_) &&
        t < reinterpret_cast<const char16_t*>(data_ + length_)) {
        CMemBuffer copy(grow_step_);
        copy.SetTextN(t, n);
        Swap(copy);
        return;
    }
    Resize(0);
    Alloc((n + 1) * 2);
    std::memcpy(data_, t, size_t(n) * 2);
    reinterpret_cast<char16_t*>(data_)[n] = 0;
}

// 4 bytes hold the unit and its terminator.
void CMemBuffer::InitWithChar(char16_t c) {
    char16_t t[2] = {c, 0};
    Free();
    if (c) Append(t, 4);  // a 0 unit would leave two terminators
}

// A trailing 0 unit is dropped before the new units go on, so repeated calls join texts. The
// Reserve covers the new terminator as well, so the closing Append needs no further growth.
void CMemBuffer::AppendTextN(const char16_t* t, int64_t n) {
    if (!t || n <= 0) return;
    if (data_ && reinterpret_cast<const uint8_t*>(t) >= data_ && reinterpret_cast<const uint8_t*>(t) < data_ + capacity_) {
        std::u16string copy(t, size_t(n));  // t lies in this buffer, which may move
        AppendTextN(copy.data(), n);
        return;
    }
    if (length_ >= 2 && reinterpret_cast<char16_t*>(data_)[length_ / 2 - 1] == 0) length_ -= 2;
    Reserve(length_ + (n + 1) * 2);
    std::memcpy(data_ + length_, t, size_t(n) * 2);
    length_ += n * 2;
    char16_t zero = 0;
    Append(&zero, 2);
}

void CMemBuffer::AppendText(const char16_t* t) { AppendTextN(t, int64_t(gTextLen(t))); }

// Keeps any terminator already there, so successive calls build 0-separated texts like the pattern
// list RemoveLinesContaining walks. An empty t adds only a 0, which ends such a list.
void CMemBuffer::AppendRawText(const char16_t* t) {
    int64_t n = int64_t(gTextLen(t));
    if (n) Append(t, n * 2);
    char16_t zero = 0;
    Append(&zero, 2);
}

// A 0 unit is ignored, since it would end the text early.
void CMemBuffer::AppendChar(char16_t c) {
    if (c) AppendTextN(&c, 1);
}

// Appends the 2 bytes as they are, with no terminator handling.
void CMemBuffer::AppendRawChar(char16_t c) { Append(&c, 2); }

void CMemBuffer::AppendChars(char16_t c, int64_t n) {
    if (n <= 0 || c == 0) return;
    std::u16string s(size_t(n), c);
    AppendTextN(s.data(), n);
}

void CMemBuffer::AppendInt(int32_t n) { AppendInt64(n); }

void CMemBuffer::AppendInt64(int64_t n) {
    // Written out here: the generated names take a number each, too many
    // for the formatter.
    char16_t tmp[24];
    char16_t* p = tmp + 24;
    *--p = 0;
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude has no int64 value;
    // its 19 digits, the sign and the terminator fit in 24 units.
    uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (n < 0) *--p = u'-';
    AppendText(p);
}

void CMemBuffer::AppendTextLower(const char16_t* t) {
    // The start is taken before appending, so only the new part changes case.
    int64_t start = GetTextLength();
    AppendText(t);
    char16_t* p = GetTextData();
    for (int64_t i = start; i < GetTextLength(); ++i) p[i] = gAsciiLower(p[i]);
}

void CMemBuffer::AppendTextUpper(const char16_t* t) {
    int64_t start = GetTextLength();
    AppendText(t);
    char16_t* p = GetTextData();
    for (int64_t i = start; i < GetTextLength(); ++i) p[i] = gAsciiUpper(p[i]);
}

// Replaces the contents. A formatter failure (n < 0) returns false and an empty result returns
// true; both leave the buffer freed.
bool CMemBuffer::FormatV(const char16_t* fmt, va_list args) {
    std::u16string out;
    int n = gFormatWideV(out, fmt, args);
    if (n <= 0) {
        Free();
        return n == 0;
    }
    SetTextN(out.data(), n);
    return true;
}

bool CMemBuffer::Format(const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool ok = FormatV(fmt, ap);
    va_end(ap);
    return ok;
}

// On failure the buffer is left unchanged; an empty result appends nothing.
bool CMemBuffer::AppendFormatV(const char16_t* fmt, va_list args) {
    std::u16string out;
    int n = gFormatWideV(out, fmt, args);
    if (n < 0) return false;
    AppendTextN(out.data(), n);
    return true;
}

bool CMemBuffer::AppendFormat(const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool ok = AppendFormatV(fmt, ap);
    va_end(ap);
    return ok;
}

bool CMemBuffer::AppendFormatLine(const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool ok = AppendFormatV(fmt, ap);
    va_end(ap);
    // The line end is appended even when formatting failed.
    AppendNewLine();
    return ok;
}

bool CMemBuffer::TrimLeft() {
    int64_t n = GetTextLength();
    const char16_t* p = GetText();
    int64_t k = 0;
    while (k < n && p[k] <= 32) ++k;
    if (k == 0) return false;
    if (k == n) Free();
    else Remove(0, k * 2);
    return true;
}

bool CMemBuffer::TrimRight() {
    int64_t n = GetTextLength();
    const char16_t* p = GetText();
    int64_t k = n;
    while (k > 0 && p[k - 1] <= 32) --k;
    if (k == n) return false;
    if (k == 0) {
        Free();
    } else {
        // Shrinks to k units plus a terminator, then rewrites the terminator over the first blank
        // kept in the block.
        Resize((k + 1) * 2);
        GetTextData()[k] = 0;
    }
    return true;
}

// Lines are split at LF and kept with their ends. A line is blank when every unit, CR and LF
// included, is 32 or below; a last line without LF is judged the same way. If every line is blank,
// the result frees the block.
void CMemBuffer::RemoveBlankLines() {
    int64_t n = GetTextLength();
    if (n == 0) return;
    std::u16string src(GetText(), size_t(n)), out;
    size_t pos = 0;
    while (pos < src.size()) {
        size_t lf = src.find(u'\n', pos);
        size_t end = lf == std::u16string::npos ? src.size() : lf + 1;
        bool blank = true;
        for (size_t i = pos; i < end; ++i)
            if (src[i] > 32) blank = false;
        if (!blank) out.append(src, pos, end - pos);
        pos = end;
    }
    SetTextN(out.data(), int64_t(out.size()));
}

// patterns is a list of 0-terminated texts ended by an empty one. Each line is matched without its
// CR LF but kept with it, and a line holding any pattern is dropped.
void CMemBuffer::RemoveLinesContaining(const char16_t* patterns) {
    int64_t n = GetTextLength();
    if (n == 0 || !patterns || !*patterns) return;
    std::u16string src(GetText(), size_t(n)), out;
    size_t pos = 0;
    while (pos < src.size()) {
        size_t lf = src.find(u'\n', pos);
        size_t end = lf == std::u16string::npos ? src.size() : lf + 1;
        size_t body_end = end;
        if (body_end > pos && src[body_end - 1] == u'\n') --body_end;
        if (body_end > pos && src[body_end - 1] == u'\r') --body_end;
        std::u16string_view line(src.data() + pos, body_end - pos);
        bool hit = false;
        for (const char16_t* p = patterns; *p; p += gTextLen(p) + 1) {
            if (line.find(p) != std::u16string_view::npos) {
                hit = true;
                break;
            }
        }
        if (!hit) out.append(src, pos, end - pos);
        pos = end;
    }
    SetTextN(out.data(), int64_t(out.size()));
}

// Treats the buffer as raw units with no terminator. The last unit and the token's first unit
// choose whether a space goes between them: "a", "," and "b" give "a, b", and "f" then "(" gives
// "f (".
void CMemBuffer::AppendCodeToken(const char16_t* t, int64_t n) {
    if (!t || n <= 0) return;
    int64_t units = length_ / 2;
    bool blank = false;
    if (units > 0) {
        char16_t prev = reinterpret_cast<char16_t*>(data_)[units - 1];
        char16_t first = t[0];
        if (prev == u',' || prev == u'{') blank = true;
        else if (prev == u' ' || prev == u'(' || prev == u'.' || prev == u'[') blank = false;
        else if (first == u')' || first == u',' || first == u'.' || first == u']') blank = false;
        else if (first == u'[' && prev == u']') blank = false;
        else blank = true;
    }
    if (blank) AppendRawChar(u' ');
    Append(t, n * 2);
}

// ---------------------------------------------------------------------------
// Item and text arrays

void CMemBuffer::AppendPointer(const void* p) { Append(&p, 8); }

// Items are 8 bytes wide, so index i starts at byte i*8. An index at or past the count appends.
void CMemBuffer::InsertPointerAt(int64_t i, const void* p) { Insert(i * 8, &p, 8); }

void CMemBuffer::InsertItemAt(int64_t i, const void* item) { Insert(i * 8, item, 8); }

void CMemBuffer::RemoveItemsAt(int64_t i, int64_t n) {
    if (i < 0 || n <= 0 || i >= GetItemCount()) return;
    // Remove clamps a count that runs past the end.
    Remove(i * 8, n * 8);
}

// An empty text is stored as a null pointer, which GetTextAt reads back as "".
void CMemBuffer::InsertTextCopyAt(int64_t i, const char16_t* t) { InsertPointerAt(i, gDupText(t)); }

const char16_t* CMemBuffer::GetTextAt(int64_t i) const {
    if (i < 0 || i >= GetItemCount()) return u"";
    auto* t = static_cast<const char16_t*>(GetPointerAt(i));
    return t ? t : u"";
}

// dst gets its own copies, each freed by dst's FreeTextArray rather than src's.
void CMemBuffer::AppendTextCopies(CMemBuffer& dst, const CMemBuffer& src) {
    for (int64_t i = 0; i < src.GetItemCount(); ++i)
        dst.AppendPointer(gDupText(static_cast<const char16_t*>(src.GetPointerAt(i))));
}

// Each non-null entry is freed before the array block itself.
void CMemBuffer::FreeTextArray() {
    for (int64_t i = 0; i < GetItemCount(); ++i)
        if (void* p = GetPointerAt(i)) MFreeMemory(p);
    Free();
}

void CMemBuffer::RemoveTextsAt(int64_t i, int64_t n) {
    if (i < 0 || n <= 0 || i >= GetItemCount()) return;
    // The count is clamped here so that the freeing loop stays inside the array.
    if (n > GetItemCount() - i) n = GetItemCount() - i;
    for (int64_t k = i; k < i + n; ++k)
        if (void* p = GetPointerAt(k)) MFreeMemory(p);
    RemoveItemsAt(i, n);
}

// Goes through GetTextAt, so an empty t matches the first null entry.
int64_t CMemBuffer::FindText(const char16_t* t) const {
    if (!t) return -1;
    for (int64_t i = 0; i < GetItemCount(); ++i)
        if (gTextCmp(GetTextAt(i), t) == 0) return i;
    return -1;
}

int64_t CMemBuffer::FindLastText(const char16_t* t) const {
    if (!t) return -1;
    for (int64_t i = GetItemCount(); i-- > 0;)
        if (gTextCmp(GetTextAt(i), t) == 0) return i;
    return -1;
}

char16_t* gDupText(const char16_t* t) {
    size_t n = gTextLen(t);
    // An empty text gives null and no allocation. Otherwise the copy comes from _MAllocMemory and
    // is released with MFreeMemory.
    if (n == 0) return nullptr;
    auto* p = static_cast<char16_t*>(_MAllocMemory((n + 1) * 2));
    std::memcpy(p, t, n * 2);
    p[n] = 0;
    return p;
}

// Each of these builds a new buffer through SetText and AppendText, so an empty side adds nothing.
CMemBuffer gConcatTexts(const CMemBuffer& a, const CMemBuffer& b) {
    CMemBuffer r;
    r.SetText(a.GetText());
    r.AppendText(b.GetText());
    return r;
}

CMemBuffer gTextWithDot(const CMemBuffer& a) {
    CMemBuffer r;
    r.SetText(a.GetText());
    r.AppendChar(u'.');
    return r;
}

CMemBuffer gConcatTextAndString(const CMemBuffer& a, const char16_t* s) {
    CMemBuffer r;
    r.SetText(a.GetText());
    r.AppendText(s);
    return r;
}

CMemBuffer gConcatStringAndText(const char16_t* s, const CMemBuffer& a) {
    CMemBuffer r;
    r.SetText(s);
    r.AppendText(a.GetText());
    return r;
}

bool CHashedText::IsSame(const CHashedText& other) const {
    // The hash is compared first, so the unit comparison runs only for equal hashes of equal
    // length.
    return hash_ == other.hash_ && GetTextLength() == other.GetTextLength() &&
           gTextNCmp(GetText(), other.GetText(), size_t(GetTextLength())) == 0;
}

// ---------------------------------------------------------------------------
// Keyed XOR

uint32_t gXorWords(const void* block, int64_t n) {
    const auto* p = static_cast<const uint8_t*>(block);
    uint32_t r = 0;
    // Whole words are read little-endian whatever the host order. The 1 to 3 tail bytes fill the
    // low bytes of a last word: with n=6, bytes 4 and 5 go in at shifts 0 and 8.
    int64_t words = n / 4;
    for (int64_t i = 0; i < words; ++i)
        r ^= uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
             uint32_t(p[4 * i + 3]) << 24;
    for (int64_t i = words * 4; i < n; ++i) r ^= uint32_t(p[i]) << (8 * (i - words * 4));
    return r;
}

void gXorWithKey(void* block, int64_t n, uint32_t key) {
    if (key == 0 || n <= 0) return;
    auto* p = static_cast<uint8_t*>(block);
    // Key bytes are taken low first, the same byte order as gXorWords, so byte i is XORed with key
    // byte i % 4.
    uint8_t k[4] = {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
    for (int64_t i = 0; i < n; ++i) p[i] ^= k[i % 4];
}

// ---------------------------------------------------------------------------
// Line-tagged text

void CLineTaggedText::GrowInProportion() {
    // Raises each grow step to a quarter of the current length when that is larger, so
    // reallocations stay few as the text grows: 4096 bytes with step 256 moves the step to 1024.
    for (CMemBuffer* buffer : {&text_, &tags_})
        if (buffer->GetLength() / 4 > buffer->GetGrowStep()) buffer->SetGrowStep(buffer->GetLength() / 4);
}

// A tag of another size is refused without change. Each line gets a copy of the tag, and only
// non-empty lines get the indent. An empty text still adds one line, but a trailing line break
// adds no empty line after it: "a\r\nb\n" adds two lines.
void CLineTaggedText::AppendLines(int64_t tag_size, const char16_t* text, int64_t indent, const void* tag) {
    if (tag_size != tag_size_) return;
    GrowInProportion();
    const char16_t* p = text ? text : u"";
    // a text is at least one line, also when empty
    for (;;) {
        const char16_t* e = p;
        while (*e && *e != u'\r' && *e != u'\n') ++e;
        if (e > p) {
            text_.AppendSpaces(indent);
            text_.AppendTextN(p, e - p);
        }
        text_.AppendNewLine();
        tags_.Append(tag, tag_size_);
        ++line_count_;
        if (!*e) break;
        if (*e == u'\r' && e[1] == u'\n') ++e;
        p = e + 1;
        if (!*p) break;
    }
}

void CLineTaggedText::TrimTrailingBlankLines() {
    while (line_count_ > 0) {
        const char16_t* t = text_.GetText();
        int64_t n = text_.GetTextLength();
        // the last line ends with "\r\n"; find its start
        int64_t end = n - 2;
        int64_t start = end;
        while (start > 0 && t[start - 1] != u'\n') --start;
        bool blank = true;
        for (int64_t i = start; i < end; ++i)
            if (t[i] > 32) blank = false;
        if (!blank) break;
        if (start == 0) text_.Free();
        else {
            text_.Resize((start + 1) * 2);
            text_.GetTextData()[start] = 0;
        }
        --line_count_;
        // Drops the removed line's tag record so the tags keep pace with line_count_.
        tags_.Resize(line_count_ * tag_size_);
    }
}

void CLineTaggedText::AppendIndented(const CLineTaggedText& other, int64_t indent) {
    if (other.tag_size_ != tag_size_) return;
    const int64_t n = other.text_.GetTextLength();
    // Room for all of it at once: each line at most gains its indent and a
    // line end, and the terminator comes once.
    if (other.line_count_ > 0) {
        const int64_t text_length = text_.GetLength() > 0 ? text_.GetLength() - 2 : 0;
        // The old terminator is not counted, since the first append overwrites it. For other
        // "ab\r\nc\r\n" (n=7, 2 lines) and indent 4, this gives (7 + 2*6 + 1)*2 = 40 bytes.
        text_.Reserve(text_length + (n + other.line_count_ * (std::max<int64_t>(indent, 0) + 2) + 1) * 2);
        tags_.Reserve(tags_.GetLength() + other.line_count_ * tag_size_);
    }
    GrowInProportion();
    const char16_t* t = other.text_.GetText();
    int64_t pos = 0;
    for (int64_t line = 0; line < other.line_count_ && pos <= n; ++line) {
        int64_t e = pos;
        while (e < n && t[e] != u'\r' && t[e] != u'\n') ++e;
        if (e > pos) {
            text_.AppendSpaces(indent);
            text_.AppendTextN(t + pos, e - pos);
        }
        text_.AppendNewLine();
        // Tag records are copied by line index, so line k here takes other's k-th record.
        tags_.Append(other.tags_.GetData() + line * tag_size_, tag_size_);
        ++line_count_;
        if (e < n && t[e] == u'\r' && e + 1 < n && t[e + 1] == u'\n') ++e;
        pos = e + 1;
    }
}

void CLineTaggedText::AppendFormat(const char16_t* fmt, ...) {
    std::u16string out;
    va_list ap;
    va_start(ap, fmt);
    int n = gFormatWideV(out, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // The formatted text is split like any other, with no indent and a null tag; a formatting
    // failure adds no line.
    AppendLines(tag_size_, out.c_str(), 0, nullptr);
}
