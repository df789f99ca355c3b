// Buffered byte streams over memory or a file, with a sticky error code and
// an optional RC4 layer.
//
// A stream is good until its first failure; from then on every read or write
// does nothing and answers failure, and the error code stays (the first
// failure's code is kept). A reader runs a whole sequence of fields and tests
// IsOk once at the end. While a cipher state is attached, every byte that
// passes is enciphered (output) or deciphered (input).
//
// All integers are little-endian.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/keystreamahead.h"
#include "foundation/membuffer.h"
#include "foundation/rc4.h"

static_assert(std::endian::native == std::endian::little, "the stored forms are little-endian");

// Stream error codes.
enum : int32_t {
    STREAM_OK = 0,
    STREAM_ERR_SHORT = -2,      // a read came up short; a count is negative or more than the bytes left
    STREAM_ERR_WRITE = -3,      // a write of the block or a direct write failed
    STREAM_ERR_SKIP = -4,       // a negative skip, or the source failed to skip
    STREAM_ERR_NO_MEMORY = -5,  // a block for the data could not be allocated
    STREAM_ERR_BAD_DATA = -6,   // data of a form that cannot be right
};

class CBaseFile;
class CHashedText;
class CKeystreamAhead;

class CBaseStream : public CCommonBaseWithDestroyer {
public:
    CBaseStream() = default;
    CBaseStream(const CBaseStream&) = delete;
    CBaseStream& operator=(const CBaseStream&) = delete;
    ~CBaseStream() override = default;

    // Ends the stream; answers Flush().
    virtual bool Close();
    // The base writes nothing: true while the stream is good.
    virtual bool Flush() { return error_ == STREAM_OK; }

    bool IsOk() const { return error_ == STREAM_OK; }
    int32_t GetError() const { return error_; }
    // Records a failure found by a reader or writer of a stored form; the
    // first code stays.
    void SetError(int32_t code) {
        if (error_ == STREAM_OK) error_ = code;
    }

    // Attaches a copy of a cipher state (active from the next byte), or with
    // null detaches and frees it.
    virtual void SetCipherState(const RC4_STATE* state);
    // Attaches the start state of a shared keystream, whose bytes the
    // stream then takes instead of running the cipher itself. The shared
    // keystream must outlive the attachment.
    void SetSharedCipher(CRc4SharedKeystream* shared);
    bool IsCipherActive() const { return cipher_on_; }

protected:
    // The attached state, or null. The keystream is made a block at a time:
    // while bytes of a block wait to be used, the state has run that many
    // bytes ahead of the stream.
    RC4_STATE* GetCipherState() const {
        return cipher_on_ ? reinterpret_cast<RC4_STATE*>(cipher_.GetData()) : nullptr;
    }
    // Keystream bytes made and not yet used.
    int64_t GetKeysWaiting() const { return keys_end_ - keys_at_; }
    // Whether the keystream comes from a shared one (the attached state then
    // stays the start state).
    bool IsKeystreamShared() const { return shared_ != nullptr; }
    // Enciphers or deciphers n bytes in place with the attached cipher (a
    // null p passes over n keystream bytes); nothing without a cipher.
    __attribute__((always_inline)) void Crypt(uint8_t* p, int64_t n) {
        if (n <= 0) return;
        if (n <= keys_end_ - keys_at_) {
            if (p) gXorKeystream(p, keys_ + keys_at_, n);
            keys_at_ += int32_t(n);
            return;
        }
        if (cipher_on_) CryptSlow(p, n);
    }
    // Detaches and frees the cipher state and the keystream made with it.
    void DropCipher();

    int32_t error_ = STREAM_OK;

private:
    static constexpr int32_t kKeyBlock = 512;

    void CryptSlow(uint8_t* p, int64_t n);

    CMemBuffer cipher_;
    bool cipher_on_ = false;
    CRc4SharedKeystream* shared_ = nullptr;
    int64_t shared_at_ = 0;  // bytes of the shared keystream taken into the block
    int32_t keys_at_ = 0;
    int32_t keys_end_ = 0;
    alignas(8) uint8_t keys_[kKeyBlock];
};

// The unique keys a reader meets, for CBaseInputStream::NoteItemKey.
class IStreamItemKeys {
public:
    // Enters a key at an offset; answers the offset it was entered at
    // before, or -1 when it is new.
    virtual int64_t Enter(uint64_t key, int64_t offset) = 0;

protected:
    ~IStreamItemKeys() = default;
};

class CBaseInputStream : public CBaseStream {
public:
    // block_size 0: unbuffered.
    explicit CBaseInputStream(int64_t block_size = 0) : block_size_(block_size > 0 ? block_size : 0) {}
    ~CBaseInputStream() override;
    bool Close() override;
    // Also stops a keystream running ahead.
    void SetCipherState(const RC4_STATE* state) override;

    // Makes the attached cipher's keystream ahead on a helper thread, for a
    // long enciphered read; the reader then only XORs. False (nothing
    // changes) without a cipher or when no thread could be started.
    // Detaching or replacing the state, Close and the end of the stream
    // stop it.
    bool RunKeystreamAhead();
    // Passes over n keystream bytes, as reading n bytes would.
    void SkipKeystream(int64_t n) { Decipher(nullptr, n); }

    // The source: bytes actually read; skip; whether it is at its end; how
    // many bytes it still holds behind the read window.
    virtual int64_t ReadRaw(void* dst, int64_t n) = 0;
    virtual bool Skip(int64_t n) = 0;
    virtual bool IsEnd() = 0;
    virtual int64_t SourceBytesLeft() = 0;

    // Up to n bytes (0 in error or for n < 1), not deciphered.
    int64_t ReadBytes(void* dst, int64_t n);
    // Exactly n bytes, deciphered; -2 when fewer came. Answers IsOk().
    bool ReadExact(void* dst, int64_t n) {
        if (error_ == STREAM_OK && n > 0 && cursor_ == limit_ && memory_end_ - memory_ >= n && dst) {
            // A memory source with the bytes at hand: straight from it
            // (a fixed small n becomes a plain move).
            std::memcpy(dst, memory_, size_t(n));
            memory_ += n;
            taken_ += n;
            Decipher(static_cast<uint8_t*>(dst), n);
            return true;
        }
        return ReadExactFromWindow(dst, n);
    }
    bool ReadInt32(int32_t& v) { return ReadExact(&v, 4); }
    bool ReadUInt32(uint32_t& v) { return ReadExact(&v, 4); }
    bool ReadInt64(int64_t& v) { return ReadExact(&v, 8); }
    bool ReadUInt64(uint64_t& v) { return ReadExact(&v, 8); }
    // int32 byte count, then the bytes, which replace the buffer's memory
    // (count 0 empties it). On failure the buffer is unchanged.
    bool ReadBuffer(CMemBuffer& buf);
    // A text buffer (empty, or whole units ending in a 0 unit; else -6), then its int32 hash.
    bool ReadHashedText(CHashedText& t);
    // int32 count, then that many text buffers; an empty one becomes a null
    // entry. On failure the array is unchanged.
    bool ReadTextArray(CMemBuffer& arr);
    // Skips n bytes (window first, then the source); the cipher's keystream
    // advances with them. -4 for n < 0 or a failed skip.
    bool SkipBuffered(int64_t n);

    // Bytes left in the window and the source.
    int64_t GetBytesLeft() {
        // a memory source answers without a call
        if (memory_end_) return (limit_ - cursor_) + (memory_end_ - memory_);
        return GetBytesLeftOfSource();
    }
    // True when count items of item_size bytes can still be in the stream;
    // otherwise sets -2 (a negative count too) and answers false. Readers call
    // it before allocating for a count they read.
    bool CheckCount(int64_t count, int64_t item_size) {
        if (error_ == STREAM_OK && count >= 0 && item_size > 0 && count <= GetBytesLeft() / item_size) return true;
        return CheckCountSlow(count, item_size);
    }
    int64_t GetBytesTaken() const { return taken_; }
    // Where the last read that came up short began, as a count of the bytes
    // read before it; -1 when none did. A read that began at the end got
    // nothing; one that began before it got part of what it asked for.
    int64_t GetShortReadStart() const { return short_read_at_; }

    // Where a reader found the first fault of what it reads, for a message
    // that names the place: the offset (GetBytesTaken) at which the item it
    // could not take begins, or at which a count or flag stands that
    // promised more than there is; -1 when none was noted. `earlier`: the
    // offset of an earlier item that has the same unique key (-1: none).
    // Only the first note counts (readers note the innermost item first).
    void NoteFault(int64_t offset, int64_t earlier = -1) {
        if (fault_at_ >= 0) return;
        fault_at_ = offset;
        fault_earlier_ = earlier;
    }
    int64_t GetFaultOffset() const { return fault_at_; }
    int64_t GetFaultEarlierOffset() const { return fault_earlier_; }
    // While a table is set, readers enter the unique keys of the items they
    // read (element ids) with their offsets, and a key seen before is noted
    // as a fault with both offsets.
    void SetItemKeyTable(IStreamItemKeys* keys) { item_keys_ = keys; }
    void NoteItemKey(uint64_t key, int64_t offset) {
        if (!item_keys_) return;
        const int64_t earlier = item_keys_->Enter(key, offset);
        if (earlier >= 0) NoteFault(offset, earlier);
    }

    // Set by readers that dropped a record they could skip.
    void SetSkippedMark() { skipped_ = true; }
    bool HasSkippedMark() const { return skipped_; }

protected:
    // A source that is one block of memory (the memory stream keeps its read
    // position here): ReadExact copies from it without a call through
    // ReadRaw.
    const uint8_t* memory_ = nullptr;
    const uint8_t* memory_end_ = nullptr;

private:
    // Deciphers n bytes in place (a null p passes over n keystream bytes).
    __attribute__((always_inline)) void Decipher(uint8_t* p, int64_t n);
    void StopKeystreamAhead();
    int64_t GetBytesLeftOfSource();
    bool CheckCountSlow(int64_t count, int64_t item_size);
    bool ReadExactFromWindow(void* dst, int64_t n);
    int64_t ReadSource(void* dst, int64_t n);
    CKeystreamAhead* ahead_ = nullptr;
    uint8_t* block_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint8_t* limit_ = nullptr;
    int64_t block_size_;
    int64_t taken_ = 0;  // bytes taken from the source
    int64_t short_read_at_ = -1;
    int64_t fault_at_ = -1;
    int64_t fault_earlier_ = -1;
    IStreamItemKeys* item_keys_ = nullptr;
    bool skipped_ = false;
};

class CBaseOutputStream : public CBaseStream {
public:
    // block_size 0: every write goes straight to WriteRaw.
    explicit CBaseOutputStream(int64_t block_size = 0) : block_size_(block_size > 0 ? block_size : 0) {}
    ~CBaseOutputStream() override;
    // Writes the block's bytes; -3 when that fails.
    bool Flush() override;
    bool Close() override;
    virtual bool WriteRaw(const void* src, int64_t n) = 0;

    // Through the block, no enciphering.
    bool WriteDirect(const void* src, int64_t n);
    // Enciphered when the cipher is active.
    bool WriteBytes(const void* src, int64_t n);
    bool WriteInt32(int32_t v) { return WriteField(&v, 4); }
    bool WriteUInt32(uint32_t v) { return WriteField(&v, 4); }
    bool WriteInt64(int64_t v) { return WriteField(&v, 8); }
    bool WriteUInt64(uint64_t v) { return WriteField(&v, 8); }
    // int32 byte count, then the bytes.
    bool WriteBuffer(const CMemBuffer& buf) { return WriteBuffer(buf.GetData(), buf.GetLength()); }
    bool WriteBuffer(const void* data, int64_t n);
    // Passes over n keystream bytes, as writing n bytes would (nothing is written).
    void SkipKeystream(int64_t n) { Crypt(nullptr, n); }
    bool WriteHashedText(const CHashedText& t);
    // int32 count, then each text as a buffer of its units and terminator
    // (count 0 for a null or empty text).
    bool WriteTextArray(const CMemBuffer& arr);

protected:
    // WriteBytes for a field of a few bytes: straight into a memory target
    // with room for it (a fixed n becomes a plain move).
    __attribute__((always_inline)) bool WriteField(const void* src, int64_t n) {
        if (memory_target_ && error_ == STREAM_OK && block_size_ == 0) {
            if (uint8_t* at = memory_target_->TakeRoom(n)) {
                std::memcpy(at, src, size_t(n));
                Crypt(at, n);
                return true;
            }
        }
        return WriteBytes(src, n);
    }
    void FreeBlocks();
    // A stream that appends to a memory buffer: unbuffered writes go straight
    // there instead of through WriteRaw.
    void SetMemoryTarget(CMemBuffer* target) { memory_target_ = target; }

private:
    CMemBuffer* memory_target_ = nullptr;
    uint8_t* block_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint8_t* limit_ = nullptr;
    int64_t block_size_;
    CMemBuffer scratch_{4096};  // enciphered copies
};

__attribute__((always_inline)) inline void CBaseInputStream::Decipher(uint8_t* p, int64_t n) {
    if (n <= 0) return;
    if (ahead_) ahead_->Apply(p, n);
    else Crypt(p, n);
}

// Reads a caller's memory window [data, data + size), unbuffered.
class CMemoryInputStream : public CBaseInputStream {
public:
    CMemoryInputStream(const void* data, int64_t size) {
        memory_ = static_cast<const uint8_t*>(data);
        memory_end_ = memory_ + (data && size > 0 ? size : 0);
    }
    explicit CMemoryInputStream(const CMemBuffer& buf) : CMemoryInputStream(buf.GetData(), buf.GetLength()) {}
    int64_t ReadRaw(void* dst, int64_t n) override;
    bool Skip(int64_t n) override;
    bool IsEnd() override { return memory_ >= memory_end_; }
    int64_t SourceBytesLeft() override { return memory_end_ - memory_; }
};

// Appends to a target buffer (unbuffered, so the target is always current).
class CMemoryOutputStream : public CBaseOutputStream {
public:
    explicit CMemoryOutputStream(CMemBuffer& target) : target_(target) { SetMemoryTarget(&target); }
    bool WriteRaw(const void* src, int64_t n) override;
    CMemBuffer& GetTarget() const { return target_; }

private:
    CMemBuffer& target_;
};

// Reads a file opened by the caller (mode 0). Close and the destructor close the file.
class CFileInputStream : public CBaseInputStream {
public:
    explicit CFileInputStream(CBaseFile* file, int64_t block_size = 4096)
        : CBaseInputStream(block_size), file_(file) {}
    ~CFileInputStream() override;
    bool Close() override;
    int64_t ReadRaw(void* dst, int64_t n) override;
    bool Skip(int64_t n) override;
    bool IsEnd() override;
    // File size minus the file position.
    int64_t SourceBytesLeft() override;

private:
    CBaseFile* file_;
    int64_t size_ = -1;  // taken once, on first need
};

// Writes a file opened by the caller (mode 1). Close and the destructor flush
// the block before they close the file; Close answers false when the flush or
// the close failed (error -3).
class CFileOutputStream : public CBaseOutputStream {
public:
    explicit CFileOutputStream(CBaseFile* file, int64_t block_size = 4096)
        : CBaseOutputStream(block_size), file_(file) {}
    ~CFileOutputStream() override;
    bool Close() override;
    bool WriteRaw(const void* src, int64_t n) override;

private:
    CBaseFile* file_;
};
