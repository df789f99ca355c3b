/*
 * Implements buffered reading and writing of little-endian fields over memory or a file, with an
 * optional RC4 layer. On input, ReadExact falls back to ReadExactFromWindow, which gathers bytes
 * through ReadBytes (the window, then whole blocks straight into the destination, then one refill)
 * and deciphers only what arrived. Readers of counted data check the count with CheckCount before
 * they allocate. On output, WriteBytes enciphers in the memory target, in the block, or in a
 * scratch copy, and WriteDirect places bytes in the block or hands them to WriteRaw. Every entry
 * point returns early once error_ is set.
 */
#include "foundation/stream.h"

#include <cstring>

#include "foundation/diskfile.h"
#include "platform/wtext.h"

namespace {
// After an enciphered write through scratch_, the scratch length is cut back to this many bytes,
// so one large write does not keep a large scratch buffer.
constexpr int64_t kScratchKeep = 4096;

// A text buffer read from a stream: empty, or whole UTF-16 units of which the last is 0.
bool IsTextForm(const CMemBuffer& b) {
    // Example: 6 bytes are 3 units and pass only when unit 2 is 0; 5 bytes always fail.
    int64_t n = b.GetLength();
    if (n == 0) return true;
    if (n % 2 != 0) return false;
    return b.GetTextData()[n / 2 - 1] == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// CBaseStream

bool CBaseStream::Close() {
    // Bytes in an output block were already enciphered when written, so the cipher can be dropped
    // before Flush sends them.
    DropCipher();
    return Flush();
}

void CBaseStream::SetCipherState(const RC4_STATE* state) {
    DropCipher();
    // Null only detaches; otherwise the state's bytes are copied into cipher_, and the caller's
    // state is not touched afterwards.
    if (state) {
        cipher_.Append(state, sizeof(RC4_STATE));
        cipher_on_ = true;
    }
}

void CBaseStream::SetSharedCipher(CRc4SharedKeystream* shared) {
    // SetCipherState clears shared_ through DropCipher, so shared_ must be set after that call.
    SetCipherState(shared ? &shared->GetStart() : nullptr);
    shared_ = shared;
    shared_at_ = 0;
}

void CBaseStream::DropCipher() {
    cipher_.Free();
    cipher_on_ = false;
    shared_ = nullptr;
    shared_at_ = 0;
    keys_at_ = keys_end_ = 0;
}

void CBaseStream::CryptSlow(uint8_t* p, int64_t n) {
    RC4_STATE* state = GetCipherState();
    if (!state || n <= 0) return;
    // first what is left of the block
    const int64_t left = keys_end_ - keys_at_;
    // Keystream bytes already made for the current block are used up first, keeping the stream in
    // step with the state.
    if (left > 0) {
        if (p) {
            gXorKeystream(p, keys_ + keys_at_, left);
            p += left;
        }
        n -= left;
    }
    keys_at_ = keys_end_ = 0;
    if (shared_) {
        // the rest straight from the shared keystream, and a block after it
        const uint8_t* keys = shared_->Reach(shared_at_ + n + kKeyBlock) + shared_at_;
        if (p) gXorKeystream(p, keys, n);
        std::memcpy(keys_, keys + n, kKeyBlock);
        shared_at_ += n + kKeyBlock;
        keys_end_ = kKeyBlock;
        return;
    }
    // whole blocks straight from the state
    const int64_t direct = n - n % kKeyBlock;
    if (direct > 0) {
        gRc4Crypt(p, direct, state);
        if (p) p += direct;
        n -= direct;
    }
    if (n == 0) return;
    gRc4Keystream(keys_, kKeyBlock, state);
    keys_end_ = kKeyBlock;
    if (p) gXorKeystream(p, keys_, n);
    // The state has now run keys_end_ - keys_at_ bytes ahead of the stream.
    keys_at_ = int32_t(n);
}

// ---------------------------------------------------------------------------
// CBaseInputStream

CBaseInputStream::~CBaseInputStream() {
    StopKeystreamAhead();
    if (block_) MFreeMemory(block_);
}

void CBaseInputStream::SetCipherState(const RC4_STATE* state) {
    // The helper started from the old state, so it must stop before the state is replaced.
    StopKeystreamAhead();
    CBaseStream::SetCipherState(state);
}

bool CBaseInputStream::RunKeystreamAhead() {
    RC4_STATE* state = GetCipherState();
    // Answers true when a helper is already running.
    if (!state || ahead_) return ahead_ != nullptr;
    // The helper starts from the state: keystream already made from it
    // would be skipped.
    if (GetKeysWaiting() > 0 || IsKeystreamShared()) return false;
    ahead_ = CKeystreamAhead::Start(*state);
    return ahead_ != nullptr;
}

void CBaseInputStream::StopKeystreamAhead() {
    delete ahead_;
    ahead_ = nullptr;
}

bool CBaseInputStream::Close() {
    StopKeystreamAhead();
    if (block_) MFreeMemory(block_);
    block_ = cursor_ = limit_ = nullptr;
    taken_ = 0;
    return CBaseStream::Close();
}

int64_t CBaseInputStream::ReadSource(void* dst, int64_t n) {
    int64_t got = ReadRaw(dst, n);
    // A negative answer from ReadRaw counts as no bytes, and too large an answer is cut to n.
    // taken_ then counts bytes taken from the source, including those still waiting in the window.
    if (got < 0) got = 0;
    if (got > n) got = n;
    taken_ += got;
    return got;
}

int64_t CBaseInputStream::ReadBytes(void* dst, int64_t n) {
    if (error_ != STREAM_OK || n < 1 || !dst) return 0;
    auto* out = static_cast<uint8_t*>(dst);
    int64_t done = 0;
    // what the window holds
    int64_t take = limit_ - cursor_;
    if (take > n) take = n;
    if (take > 0) {
        std::memcpy(out, cursor_, size_t(take));
        cursor_ += take;
        done = take;
    }
    if (done == n) return done;
    // Unbuffered streams read the rest straight from the source.
    if (block_size_ == 0) return done + ReadSource(out + done, n - done);
    // whole blocks straight into the destination
    int64_t rest = n - done;
    // Example with block_size 4096 and rest 10000: 8192 bytes go straight to the destination, then
    // one 4096-byte block is read and 1808 bytes are taken from it.
    int64_t direct = rest - rest % block_size_;
    if (direct > 0) {
        int64_t got = ReadSource(out + done, direct);
        done += got;
        // The source ran short, so no refill is tried.
        if (got < direct) return done;
    }
    rest = n - done;
    if (rest == 0) return done;
    // one block into the window, the remainder from it
    if (!block_) {
        // The block is allocated on first need and kept until Close or the destructor.
        block_ = static_cast<uint8_t*>(_MAllocMemory_MaybeRetNull(size_t(block_size_)));
        if (!block_) {
            SetError(STREAM_ERR_NO_MEMORY);
            return done;
        }
    }
    int64_t got = ReadSource(block_, block_size_);
    cursor_ = block_;
    // The window ends where the source stopped, so a short final block gives a shorter window.
    limit_ = block_ + got;
    take = got < rest ? got : rest;
    std::memcpy(out + done, cursor_, size_t(take));
    cursor_ += take;
    return done + take;
}

bool CBaseInputStream::ReadExactFromWindow(void* dst, int64_t n) {
    if (error_ != STREAM_OK) return false;
    if (n <= 0) return true;
    // The start of this read is taken_ minus the bytes still unread in the window. Example: taken_
    // 8192 with 100 bytes left in the window gives 8092.
    const int64_t at = taken_ - (limit_ - cursor_);
    int64_t got = ReadBytes(dst, n);
    // Only the bytes that came are deciphered, so the keystream moves exactly as far as the data
    // did.
    if (got > 0) Decipher(static_cast<uint8_t*>(dst), got);
    if (got < n) {
        short_read_at_ = at;
        SetError(STREAM_ERR_SHORT);
    }
    return IsOk();
}

int64_t CBaseInputStream::GetBytesLeftOfSource() {
    int64_t source = SourceBytesLeft();
    if (source < 0) source = 0;
    return (limit_ - cursor_) + source;
}

bool CBaseInputStream::CheckCountSlow(int64_t count, int64_t item_size) {
    if (error_ != STREAM_OK) return false;
    // Dividing the bytes left avoids overflowing count * item_size. Example: 10 bytes left and
    // item_size 4 allow at most 2 items.
    if (count < 0 || item_size < 0 || (item_size > 0 && count > GetBytesLeft() / item_size)) {
        SetError(STREAM_ERR_SHORT);
        return false;
    }
    return true;
}

bool CBaseInputStream::ReadBuffer(CMemBuffer& buf) {
    int32_t count = 0;
    // The count is checked against the bytes left before the allocation, so a count the stream
    // cannot hold never allocates.
    if (!ReadInt32(count) || !CheckCount(count, 1)) return false;
    if (count == 0) {
        buf.Free();
        return true;
    }
    void* block = _MAllocMemory_MaybeRetNull(size_t(count));
    if (!block) {
        SetError(STREAM_ERR_NO_MEMORY);
        return false;
    }
    if (!ReadExact(block, count)) {
        MFreeMemory(block);
        return false;
    }
    // The buffer takes the block only after the full read, so on failure it keeps its old memory.
    buf.Attach(block, count, count);
    return true;
}

bool CBaseInputStream::ReadHashedText(CHashedText& t) {
    CMemBuffer text;
    if (!ReadBuffer(text)) return false;
    if (!IsTextForm(text)) {
        SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    uint32_t hash = 0;
    // The text is attached only after its hash was read.
    if (!ReadUInt32(hash)) return false;
    int64_t n = text.GetLength();
    int64_t cap = text.GetCapacity();
    t.Attach(text.Detach(), n, cap);
    t.SetHash(hash);
    return true;
}

bool CBaseInputStream::ReadTextArray(CMemBuffer& arr) {
    int32_t count = 0;
    // every text takes at least its 4-byte count
    if (!ReadInt32(count) || !CheckCount(count, 4)) return false;
    // Texts collect in a separate array, and arr is replaced only after every text was read and
    // checked.
    CMemBlockArray texts;
    for (int32_t i = 0; i < count; ++i) {
        CMemBuffer text;
        if (!ReadBuffer(text)) return false;
        if (!IsTextForm(text)) {
            SetError(STREAM_ERR_BAD_DATA);
            return false;
        }
        texts.AppendPointer(text.Detach());  // null for an empty text
    }
    arr.FreeTextArray();
    arr.Swap(texts);
    return true;
}

bool CBaseInputStream::SkipBuffered(int64_t n) {
    if (error_ != STREAM_OK) return false;
    if (n < 0) {
        SetError(STREAM_ERR_SKIP);
        return false;
    }
    // The keystream advances over all n bytes first, as a read of n bytes would.
    Decipher(nullptr, n);
    int64_t take = limit_ - cursor_;
    if (take > n) take = n;
    cursor_ += take;
    int64_t rest = n - take;
    // The part beyond the window is skipped in the source.
    if (rest > 0 && !Skip(rest)) {
        SetError(STREAM_ERR_SKIP);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CBaseOutputStream

CBaseOutputStream::~CBaseOutputStream() { FreeBlocks(); }

void CBaseOutputStream::FreeBlocks() {
    if (block_) MFreeMemory(block_);
    block_ = cursor_ = limit_ = nullptr;
    scratch_.Free();
}

bool CBaseOutputStream::Flush() {
    if (error_ != STREAM_OK) return false;
    if (block_ && cursor_ > block_) {
        int64_t pending = cursor_ - block_;
        // The block counts as empty before WriteRaw runs, whether or not the write succeeds; a
        // failure is kept as -3.
        cursor_ = block_;
        if (!WriteRaw(block_, pending)) {
            SetError(STREAM_ERR_WRITE);
            return false;
        }
    }
    return true;
}

bool CBaseOutputStream::Close() {
    // Close reaches this class's Flush through the virtual call.
    bool ok = CBaseStream::Close();  // writes out the block
    FreeBlocks();
    return ok;
}

bool CBaseOutputStream::WriteDirect(const void* src, int64_t n) {
    if (error_ != STREAM_OK) return false;
    if (n <= 0) return true;
    // An unbuffered memory target is appended to directly, without WriteRaw.
    if (memory_target_ && block_size_ == 0) {
        memory_target_->Append(src, n);
        return true;
    }
    if (block_size_ > 0) {
        if (!block_) {
            block_ = static_cast<uint8_t*>(_MAllocMemory(size_t(block_size_)));
            cursor_ = block_;
            limit_ = block_ + block_size_;
        }
        if (n <= limit_ - cursor_) {
            std::memcpy(cursor_, src, size_t(n));
            cursor_ += n;
            return true;
        }
        // The block is sent first so the bytes keep their order. Example: block 4096 with 100 free
        // and n 3000 fits in the emptied block; n 5000 goes on to WriteRaw.
        if (!Flush()) return false;
        if (n <= block_size_) {
            std::memcpy(cursor_, src, size_t(n));
            cursor_ += n;
            return true;
        }
    }
    if (!WriteRaw(src, n)) {
        SetError(STREAM_ERR_WRITE);
        return false;
    }
    return true;
}

bool CBaseOutputStream::WriteBytes(const void* src, int64_t n) {
    if (error_ != STREAM_OK) return false;
    if (n <= 0) return true;
    if (!IsCipherActive()) return WriteDirect(src, n);
    if (memory_target_ && block_size_ == 0) {  // copied to the target, enciphered there
        const int64_t at = memory_target_->GetLength();
        memory_target_->Append(src, n);
        Crypt(memory_target_->GetData() + at, n);
        return true;
    }
    // The bytes are copied into the block and enciphered there.
    if (block_ && n <= limit_ - cursor_) {  // the same in the block
        std::memcpy(cursor_, src, size_t(n));
        Crypt(cursor_, n);
        cursor_ += n;
        return true;
    }
    // Otherwise a copy in scratch_ is enciphered, so the caller's bytes stay as they were.
    std::memcpy(scratch_.Resize(n), src, size_t(n));
    Crypt(scratch_.GetData(), n);
    bool ok = WriteDirect(scratch_.GetData(), n);
    if (scratch_.GetLength() > kScratchKeep) scratch_.Resize(kScratchKeep);
    return ok;
}

bool CBaseOutputStream::WriteBuffer(const void* data, int64_t n) {
    if (error_ != STREAM_OK) return false;
    if (n < 0 || n > INT32_MAX) {  // the count field cannot hold it
        SetError(STREAM_ERR_WRITE);
        return false;
    }
    return WriteInt32(int32_t(n)) && WriteBytes(data, n);
}

bool CBaseOutputStream::WriteHashedText(const CHashedText& t) {
    return WriteBuffer(t) && WriteUInt32(t.GetHash());
}

bool CBaseOutputStream::WriteTextArray(const CMemBuffer& arr) {
    int64_t count = arr.GetItemCount();
    if (count > INT32_MAX) {
        SetError(STREAM_ERR_WRITE);
        return false;
    }
    if (!WriteInt32(int32_t(count))) return false;
    for (int64_t i = 0; i < count; ++i) {
        auto* t = static_cast<const char16_t*>(arr.GetPointerAt(i));
        int64_t units = int64_t(gTextLen(t));
        // Each text is written with its terminator, e.g. 3 units as 8 bytes, which ReadTextArray's
        // form check accepts; null or empty is written as 0.
        if (!WriteBuffer(t, units ? (units + 1) * 2 : 0)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Memory streams

int64_t CMemoryInputStream::ReadRaw(void* dst, int64_t n) {
    // memory_ is the read position that ReadExact's fast path also moves.
    int64_t left = memory_end_ - memory_;
    if (n > left) n = left;
    if (n <= 0) return 0;
    std::memcpy(dst, memory_, size_t(n));
    memory_ += n;
    return n;
}

bool CMemoryInputStream::Skip(int64_t n) {
    // A skip past the end fails and leaves the position unchanged.
    if (n < 0 || n > memory_end_ - memory_) return false;
    memory_ += n;
    return true;
}

bool CMemoryOutputStream::WriteRaw(const void* src, int64_t n) {
    // Appending always reports success.
    target_.Append(src, n);
    return true;
}

// ---------------------------------------------------------------------------
// File streams

CFileInputStream::~CFileInputStream() {
    // The file is closed but not deleted here.
    if (file_) file_->Close();
}

bool CFileInputStream::Close() {
    if (file_) file_->Close();
    return CBaseInputStream::Close();
}

int64_t CFileInputStream::ReadRaw(void* dst, int64_t n) { return file_ ? file_->Read(dst, n) : 0; }

bool CFileInputStream::Skip(int64_t n) { return file_ && file_->Seek(n, FILE_SEEK_CUR); }

bool CFileInputStream::IsEnd() { return !file_ || file_->IsEof(); }

int64_t CFileInputStream::SourceBytesLeft() {
    if (!file_) return 0;
    // The size is taken on the first call and kept.
    if (size_ < 0) size_ = file_->GetSize();
    int64_t left = size_ - file_->Tell();
    return left > 0 ? left : 0;
}

// Close flushes the block before the file closes.
CFileOutputStream::~CFileOutputStream() { Close(); }

bool CFileOutputStream::Close() {
    // the block goes out before the file closes
    bool ok = Flush();
    if (file_ && !file_->Close()) {
        SetError(STREAM_ERR_WRITE);
        ok = false;
    }
    // The cipher and block are released only after the flush used them.
    DropCipher();
    FreeBlocks();
    return ok;
}

bool CFileOutputStream::WriteRaw(const void* src, int64_t n) { return file_ && file_->Write(src, n); }
