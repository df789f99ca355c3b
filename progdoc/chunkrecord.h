// Object serialisation: the IObjectSerialize and IObjectFlag mix-ins, the
// chunk record block that the base serialiser writes and reads, the
// intermediate object classes, and saving an object to a file and back.
//
// A chunk record block is a magic word, self-describing records (id,
// version, flags, length, check word, data) and an end record. A reader that
// does not understand a record may skip it when its writer marked it
// skippable, so newer writers can add records without breaking older readers.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"

class CMemBuffer;

class CBaseInputStream;
class CBaseOutputStream;

inline constexpr uint32_t CHUNK_BLOCK_MAGIC = 0x012D12AB;
inline constexpr int32_t CHUNK_RECORD_END = -1;
inline constexpr int32_t CHUNK_RECORD_SKIPPABLE = 1;  // record flag bit 0

struct CHUNK_RECORD_HEADER {
    int32_t id;
    int32_t version;
    int32_t flags;
    int32_t length;
    int32_t check;
};
static_assert(sizeof(CHUNK_RECORD_HEADER) == 20);

class IObjectSerialize {
public:
    // Reads a chunk record block; `context` is handed to every record.
    virtual bool Load(CBaseInputStream& stream, void* context);
    // Writes the magic, the object's records (SaveRecords) and the end record.
    virtual bool Save(CBaseOutputStream& stream);
    // One record of a block; true when understood. No record is understood here.
    virtual bool LoadRecord(int32_t id, int32_t version, const void* data, int64_t length, void* context) {
        return false;
    }
    // Writes the object's records; none here.
    virtual bool SaveRecords(CBaseOutputStream& stream) { return true; }

protected:
    ~IObjectSerialize() = default;
};

// The 32-bit flag word of an object; FilterFlags answers the word to store
// for a requested one.
class IObjectFlag {
public:
    virtual uint32_t FilterFlags(uint32_t requested) { return requested; }
    uint32_t GetFlagWord() const { return flag_word_; }
    void SetFlagWord(uint32_t word) { flag_word_ = word; }

protected:
    ~IObjectFlag() = default;
    uint32_t flag_word_ = 0;
};

// The chunk record block of an object (its SaveRecords / LoadRecord); what
// IObjectSerialize::Save and Load do in the base.
bool gWriteChunkBlock(CBaseOutputStream& stream, IObjectSerialize& object);
bool gReadChunkBlock(CBaseInputStream& stream, IObjectSerialize& object, void* context);
// The check word of a record's data (XOR of its little-endian words).
int32_t gChunkCheckWord(const void* data, int64_t length);
// Writes an empty block (magic and end record: 24 bytes).
bool gWriteEmptyChunkBlock(CBaseOutputStream& stream);

// The form an object saves, appended to `bytes`; false when its Save failed.
bool gSaveObjectToMemory(IObjectSerialize& object, CMemBuffer& bytes);
// Saves an object into a file. The file is replaced atomically: a failed
// save leaves the old file whole.
bool gSaveObjectToFile(IObjectSerialize& object, const char16_t* path);
// Loads an object from a file; the object's Load gets the file's folder
// (the path up to and including its last separator, "" without one) as its
// context.
bool gLoadObjectFromFile(IObjectSerialize& object, const char16_t* path);
// Why a file that gLoadObjectFromFile refused cannot be loaded into an
// object of the kind of `scratch` (loaded again from the file's bytes), for
// a message: kNotRegularFileReason for a folder, a FIFO, a device or a
// socket; the system's reason when it cannot be opened or read; "文件为空";
// "不是<what>" when it is refused within its first kLoadHeadBytes bytes;
// the two items of one key when the reader noted such (one of them is
// damaged); where it is cut off when the reader ran out of bytes in the
// middle of a field at the file's end (a file of full length ends between
// fields), or outside every item; "文件第N字节附近的数据已损坏" with the
// start of the item (or count) the reader noted (NoteFault of the stream);
// else the byte at which the reader stopped. Empty when it loads now.
inline constexpr int64_t kLoadHeadBytes = 16;
std::u16string gDescribeLoadFailure(const char16_t* path, IObjectSerialize& scratch, const char16_t* what);
// Why a path that is no regular file (a folder, a FIFO, a device, a
// socket) is not read as a document.
inline constexpr char16_t kNotRegularFileReason[] = u"不是普通文件(目录、管道、设备或套接字等不能作为文档打开)";

// The same with the path first, as some callers write it.
inline bool gSaveObjectToFile(const char16_t* path, IObjectSerialize& object) {
    return gSaveObjectToFile(object, path);
}
inline bool gLoadObjectFromFile(const char16_t* path, IObjectSerialize& object) {
    return gLoadObjectFromFile(object, path);
}

// --- intermediate object classes ---

class CComObjectS : public CComObject, public IObjectSerialize {
    DECLARE_CLASS_INFO(CComObjectS, CComObject)
};

class CComObjectF : public CComObject, public IObjectFlag {
    DECLARE_CLASS_INFO(CComObjectF, CComObject)
};

// Its block is followed by the flag word.
class CComObjectFS : public CComObjectF, public IObjectSerialize {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CComObjectFS");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    // Also a CComObjectS by kind, though not by derivation.
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || gIsSameName(name, CComObjectS::ClassName()) ||
               CComObjectF::IsKindOf(name);
    }
    bool Load(CBaseInputStream& stream, void* context) override;
    bool Save(CBaseOutputStream& stream) override;
};
