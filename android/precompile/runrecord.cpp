// The run record: what the last run without any message was run over, so
// that a run over the same documents can tell at once that nothing changed.
//
// Record file (little-endian; text buffers as in object files):
//   u32 magic 0x0133C57D, u32 record form 1, u32 compiler version,
//   u32 debug flag, u32 short-names flag, text buffer: project type id,
//   u64 x2 build signature, i32 document count, per document in list order:
//   its cache name (text buffer) and its stamp (as in object files),
//   u64 check word over every byte before it (FNV-1a).
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cerrno>
#include <string>

#include "android/precompile/cacheform.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "progdoc/prgdoclist.h"

namespace {

constexpr uint32_t kRunRecordMagic = 0x0133C57D;
constexpr uint32_t kRunRecordForm = 1;
// A record is a few bytes per document: anything larger is not one.
constexpr int64_t kRunRecordMaxBytes = int64_t(64) << 20;

// The record file's path; false without an object folder.
bool RunRecordPath(const CCompilePreprocessor& context, std::string& out) {
    const char16_t* folder = context.request.object_folder;
    if (!folder || !folder[0]) return false;
    out = gNativePath(gWithPathSeparator(folder) + kRunRecordFileName);
    return true;
}

}  // namespace

bool gMakeRunRecord(const CCompilePreprocessor& context, const CCompileCacheRun& run, CMemBuffer& out) {
    out.Free();
    std::string path;
    const CPrgDocList* documents = context.documents;
    if (!documents || !RunRecordPath(context, path)) return false;
    CMemoryOutputStream stream(out);
    stream.WriteUInt32(kRunRecordMagic);
    stream.WriteUInt32(kRunRecordForm);
    stream.WriteUInt32(kCompilerCacheVersion);
    stream.WriteUInt32(context.request.debug_build ? 1 : 0);
    stream.WriteUInt32(context.request.short_names ? 1 : 0);
    gWriteCacheText(stream, context.request.project_type_id);
    stream.WriteUInt64(run.GetSignature()[0]);
    stream.WriteUInt64(run.GetSignature()[1]);
    stream.WriteInt32(int32_t(documents->GetCount()));
    CMemBuffer name;
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        const PRG_DOC_ENTRY* entry = documents->GetAt(d);
        PRG_DOC_STAMP stamp;
        if (!entry->doc || !run.GetStamp(entry->doc, stamp)) {
            out.Free();
            return false;
        }
        gWriteCacheText(stream, gMakeCacheDocumentName(context, entry->GetPath(), name));
        stream.WriteUInt32(stamp.element_count);
        stream.WriteUInt64(stamp.next_id);
        stream.WriteUInt32(stamp.file_size);
        stream.WriteUInt64(stamp.write_time);
    }
    if (!stream.Flush() || !stream.IsOk()) {
        out.Free();
        return false;
    }
    return out.GetLength() > 0;
}

bool gRunRecordMatches(const CCompilePreprocessor& context, const CMemBuffer& record) {
    std::string path;
    if (record.GetLength() <= 0 || !RunRecordPath(context, path)) return false;
    struct stat st;
    const int64_t expected = record.GetLength() + int64_t(sizeof(uint64_t));
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != expected ||
        st.st_size > kRunRecordMaxBytes)
        return false;
    CMemBuffer stored;
    if (stored.LoadFile(gUtf8ToUtf16(path).c_str()) != expected) return false;
    uint64_t check = 0;
    std::memcpy(&check, stored.GetData() + record.GetLength(), sizeof check);
    return check == gCacheCheckWord(stored.GetData(), record.GetLength()) &&
           std::memcmp(stored.GetData(), record.GetData(), size_t(record.GetLength())) == 0;
}

bool gStoreRunRecord(const CCompilePreprocessor& context, const CMemBuffer& record) {
    std::string path;
    if (!RunRecordPath(context, path)) return false;
    if (record.GetLength() <= 0) return unlink(path.c_str()) == 0 || errno == ENOENT;
    CMemBuffer bytes;
    bytes.Append(record.GetData(), record.GetLength());
    const uint64_t check = gCacheCheckWord(bytes.GetData(), bytes.GetLength());
    bytes.Append(&check, sizeof check);
    std::u16string folder(context.request.object_folder);
    if (!gPathExists(folder.c_str()) && !gCreateDirectoryPath(folder.c_str())) return false;
    return gWriteFileAtomic(path, bytes.GetData(), size_t(bytes.GetLength()));
}
