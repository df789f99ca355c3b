#include "progdoc/chunkrecord.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/diskfile.h"
#include "foundation/stream.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

int32_t gChunkCheckWord(const void* data, int64_t length) { return int32_t(gXorWords(data, length)); }

bool gWriteChunkBlock(CBaseOutputStream& stream, IObjectSerialize& object) {
    stream.WriteUInt32(CHUNK_BLOCK_MAGIC);
    if (!object.SaveRecords(stream)) return false;
    CHUNK_RECORD_HEADER end = {CHUNK_RECORD_END, 1, 0, 0, 0};
    return stream.WriteBytes(&end, sizeof end);
}

bool gWriteEmptyChunkBlock(CBaseOutputStream& stream) {
    stream.WriteUInt32(CHUNK_BLOCK_MAGIC);
    CHUNK_RECORD_HEADER end = {CHUNK_RECORD_END, 1, 0, 0, 0};
    return stream.WriteBytes(&end, sizeof end);
}

bool gReadChunkBlock(CBaseInputStream& stream, IObjectSerialize& object, void* context) {
    uint32_t magic = 0;
    if (!stream.ReadUInt32(magic) || magic != CHUNK_BLOCK_MAGIC) return false;
    CMemBuffer data;
    for (;;) {
        CHUNK_RECORD_HEADER header;
        if (!stream.ReadExact(&header, sizeof header)) return false;
        if (header.length < 0) return false;
        if (header.id == CHUNK_RECORD_END) return true;
        // The data must still be in the stream before anything is allocated for it.
        if (!stream.CheckCount(header.length, 1)) return false;
        data.Free();
        if (header.length > 0) {
            uint8_t* block = data.Alloc(header.length);
            if (!stream.ReadExact(block, header.length)) return false;
        }
        bool understood = gChunkCheckWord(data.GetData(), data.GetLength()) == header.check &&
                          object.LoadRecord(header.id, header.version, header.length ? data.GetData() : nullptr,
                                            header.length, context);
        if (!understood) {
            if (!(header.flags & CHUNK_RECORD_SKIPPABLE)) return false;
            stream.SetSkippedMark();
        }
    }
}

bool IObjectSerialize::Load(CBaseInputStream& stream, void* context) {
    return gReadChunkBlock(stream, *this, context);
}

bool IObjectSerialize::Save(CBaseOutputStream& stream) { return gWriteChunkBlock(stream, *this); }

bool CComObjectFS::Load(CBaseInputStream& stream, void* context) {
    if (!IObjectSerialize::Load(stream, context)) return false;
    uint32_t word = 0;
    if (!stream.ReadUInt32(word)) return false;
    flag_word_ = word;
    return true;
}

bool CComObjectFS::Save(CBaseOutputStream& stream) {
    if (!IObjectSerialize::Save(stream)) return false;
    return stream.WriteUInt32(flag_word_);
}

bool gSaveObjectToMemory(IObjectSerialize& object, CMemBuffer& bytes) {
    CMemoryOutputStream stream(bytes);
    return object.Save(stream) && stream.Flush();
}

bool gSaveObjectToFile(IObjectSerialize& object, const char16_t* path) {
    // The whole form is made in memory first, so a failing writer never
    // touches the file, and the file is then replaced in one step.
    CMemBuffer bytes(1 << 16);
    if (!gSaveObjectToMemory(object, bytes)) return false;
    return gWriteFileAtomic(gNativePath(path), bytes.GetData(), size_t(bytes.GetLength()));
}

bool gLoadObjectFromFile(IObjectSerialize& object, const char16_t* path) {
    CDiskFile file;
    if (!file.Open(path, FILE_OPEN_READ)) return false;
    // The context is the file's folder, with its trailing separator.
    std::u16string folder(path);
    size_t cut = folder.find_last_of(u"\\/");
    folder.resize(cut == std::u16string::npos ? 0 : cut + 1);
    void* context = const_cast<char16_t*>(folder.c_str());
    // The whole file is read first and parsed from memory, where fields are
    // taken without going through a read window.
    const int64_t size = file.GetSize();
    // (A file too large for memory is read through the window instead.)
    auto* block = size > 0 ? static_cast<uint8_t*>(_MAllocMemory_MaybeRetNull(size_t(size))) : nullptr;
    CMemBuffer bytes;
    if (block) bytes.Attach(block, size, size);
    else {
        CFileInputStream stream(&file, 4096);
        bool loaded = object.Load(stream, context);
        stream.Close();
        return loaded;
    }
    int64_t got = 0;
    while (got < size) {
        int64_t n = file.Read(block + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    file.Close();
    CMemoryInputStream stream(block, got);
    return object.Load(stream, context);
}

namespace {

// The element ids a damaged file's reader meets.
class CItemKeyTable final : public IStreamItemKeys {
public:
    int64_t Enter(uint64_t key, int64_t offset) override {
        const auto [entry, added] = keys_.emplace(key, offset);
        return added ? -1 : entry->second;
    }

private:
    std::unordered_map<uint64_t, int64_t> keys_;
};

}  // namespace

std::u16string gDescribeLoadFailure(const char16_t* path, IObjectSerialize& scratch, const char16_t* what) {
    // A folder, a FIFO, a device or a socket is said to be one, as opening
    // such a path as a document says.
    struct stat st;
    if (path && stat(gNativePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kNotRegularFileReason;
    CDiskFile file;
    errno = 0;
    if (!path || !file.Open(path, FILE_OPEN_READ)) return gSystemErrorText(errno ? errno : ENOENT);
    std::string bytes;
    char chunk[65536];
    for (;;) {
        errno = 0;
        const int64_t n = file.Read(chunk, sizeof chunk);
        if (n < 0 || (n == 0 && errno != 0)) return gSystemErrorText(errno ? errno : EIO);
        if (n == 0) break;
        bytes.append(chunk, size_t(n));
    }
    file.Close();
    if (bytes.empty()) return u"文件为空";
    std::u16string folder(path);
    const size_t cut = folder.find_last_of(u"\\/");
    folder.resize(cut == std::u16string::npos ? 0 : cut + 1);
    CMemoryInputStream stream(bytes.data(), int64_t(bytes.size()));
    CItemKeyTable keys;
    stream.SetItemKeyTable(&keys);
    if (scratch.Load(stream, const_cast<char16_t*>(folder.c_str()))) return std::u16string();
    const auto at = [](const char16_t* head, int64_t offset, const char16_t* tail) {
        return head + gUtf8ToUtf16(std::to_string(offset)) + tail;
    };
    const int64_t size = int64_t(bytes.size());
    const bool ran_out = stream.GetError() == STREAM_ERR_SHORT && stream.GetBytesLeft() == 0;
    // refused within its first words: it does not begin as such a file does
    const int64_t taken = stream.GetBytesTaken();
    if (taken <= kLoadHeadBytes && !ran_out) return std::u16string(u"不是") + (what ? what : u"");
    const int64_t fault = stream.GetFaultOffset();
    if (fault >= 0 && stream.GetFaultEarlierOffset() >= 0)
        return at(u"文件第", stream.GetFaultEarlierOffset(), u"字节与第") +
               at(u"", fault, u"字节处的两个元素编号相同,其中之一已损坏");
    // The reader ran out of bytes in the middle of a field at the file's
    // end, or outside every item: the file ends early. A field that was to
    // begin where the file ends was promised by damaged data in a file of
    // full length (a count, a flag, a type), named by the item it is in.
    const int64_t short_read = stream.GetShortReadStart();
    const bool mid_field = short_read >= 0 && short_read < size;
    if (ran_out && (mid_field || fault < 0)) return at(u"文件在第", size, u"字节处被截断");
    if (fault >= 0) return at(u"文件第", fault, u"字节附近的数据已损坏");
    return at(u"文件第", taken, u"字节处的数据已损坏");
}
