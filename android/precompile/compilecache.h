// The compile cache: every program document that passed the checking passes
// without a message is written to an object file (".qobj") in the build's
// object folder, the document as the checks left it together with the
// compiling data of its elements and attributes. An incremental run restores
// such documents instead of checking them again (document flag 4), so that
// only changed documents and the documents that use them are checked.
//
// Object file (little-endian; a text buffer is an i32 byte count and the
// UTF-16 units with their terminator):
//   u32 magic 0x0133C57C, u32 1, u32 2, u32 2052, u32 debug flag,
//   text buffer: project type id,
//   text buffer: the document's own cache name,
//   u32 compiler version, u64 x2 build signature, i64 loop variables taken,
//   stamp of the document (24 bytes: u32 element count, u64 next id,
//     u32 file size, u64 last-write time), as it was loaded,
//   i32 referenced documents, each: i32 1 (this document) or i32 0, its
//     cache name (text buffer) and its stamp,
//   the document in its own stored form,
//   per element in pre-order (the element, its group 0, its group 1): u64 id,
//     i32 serial number, i32 first row, i32 1 and the compiling data or i32 0,
//     i32 attribute count, per attribute i32 1 and its data or i32 0,
//   u64 check word over every byte before it (FNV-1a).
// An element reference is an i32 index into the referenced documents (-1
// null) and the u64 id of the element there.
//
// A cache is reused only when the header matches the build (debug flag,
// project type, compiler version, and the signature over the start-up or
// preview class, the project data and every document of the run with the
// qualified names of its classes), the check word holds, the document's
// stamp is unchanged, every referenced document is unchanged and restorable
// itself, and the file is consumed exactly. Any failure is silent: the document is checked again.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/rc4.h"
#include "platform/fileio.h"

class CBaseOutputStream;
class CCompilePreprocessor;
class CPrgDocData;
class CPrgElement;
struct PRG_DOC_ENTRY;

inline constexpr uint32_t kCompileCacheMagic = 0x0133C57C;
inline constexpr uint32_t kCompileCacheWord1 = 1;
inline constexpr uint32_t kCompileCacheWord2 = 2;
inline constexpr uint32_t kCompileCacheLanguage = 2052;
// A digest of the pre-processor's and the document model's sources, made by
// the build (cacheversion.cmake): a compiler whose checks could leave
// anything else in a document has another version, so that its caches and
// run records are never reused.
extern const uint32_t kCompilerCacheVersion;
inline constexpr const char16_t* kObjectFileExtension = u".qobj";

// What identifies a document's content as it was loaded.
struct PRG_DOC_STAMP {
    uint32_t element_count = 0;  // entries of the document's id map
    uint64_t next_id = 0;
    uint32_t file_size = 0;
    uint64_t write_time = 0;  // low half first in the file

    bool operator==(const PRG_DOC_STAMP&) const = default;
};

// The compile cache's view of one run: what the documents were when the run
// began, the signature of the build, and what each document took from the
// run-wide counters. Run makes one before any pass and drops it at the end.
class CCompileCacheRun {
public:
    explicit CCompileCacheRun(CCompilePreprocessor& context);
    CCompileCacheRun(const CCompileCacheRun&) = delete;
    CCompileCacheRun& operator=(const CCompileCacheRun&) = delete;

    const uint64_t* GetSignature() const { return signature_; }
    // The stamp of a document as loaded; false for a document that was not
    // listed when the run began.
    bool GetStamp(const CPrgDocData* doc, PRG_DOC_STAMP& stamp) const;
    // Loop variables the document's statements made (numbered within it).
    int64_t GetLoopVariables(const CPrgDocData* doc) const;
    void SetLoopVariables(const CPrgDocData* doc, int64_t count);
    // Documents a document depends on beyond what its compiling data points
    // into (a check that consulted another document without keeping a
    // pointer there).
    void AddDependency(const CPrgDocData* from, const CPrgDocData* to);
    const std::vector<const CPrgDocData*>* GetDependencies(const CPrgDocData* doc) const;
    // What one writer of object files works with: the buffers a file is
    // made in, emptied for each file and kept for the next, so that the
    // files reuse the same memory; the series the files are saved as (one
    // temporary file for all of them), which ends with the writer; and the
    // keystream the documents in the files are enciphered with, one freshly
    // made state per writer (none when no random bytes could be had: each
    // document then makes its own). The files are not synced: each ends in
    // a check word over all its bytes that the reader tests first, so a file
    // a crash leaves torn is only pre-processed again. The run has one
    // writer; files written side by side take one each.
    class CWriter {
    public:
        CWriter() = default;
        CWriter(const CWriter&) = delete;
        CWriter& operator=(const CWriter&) = delete;
        CMemBuffer& TakeDataScratch() {
            data_scratch_.ClearKeepingBlock();
            return data_scratch_;
        }
        CMemBuffer& TakeFileScratch() {
            file_scratch_.ClearKeepingBlock();
            return file_scratch_;
        }
        CAtomicFileSeries& GetFileSeries() { return file_series_; }
        CRc4SharedKeystream* GetDocumentKeystream();

    private:
        CMemBuffer data_scratch_{1 << 16};
        CMemBuffer file_scratch_{1 << 16};
        CAtomicFileSeries file_series_{CAtomicFileSeries::Sync::kNone};
        std::unique_ptr<CRc4SharedKeystream> document_keys_;
        bool document_keys_tried_ = false;
    };
    CWriter& GetWriter() { return writer_; }

private:
    struct DocInfo {
        PRG_DOC_STAMP stamp;
        int64_t loop_variables = 0;
        std::vector<const CPrgDocData*> dependencies;
    };
    std::unordered_map<const CPrgDocData*, DocInfo> docs_;
    uint64_t signature_[2] = {0, 0};
    CWriter writer_;
};

// The stamp of a document now.
PRG_DOC_STAMP gMakeDocStamp(const PRG_DOC_ENTRY& entry);
// The cache name of a document: "*" and the path inside the project folder,
// or the whole path for a document outside it (see gMakeDebugDocumentName).
const char16_t* gMakeCacheDocumentName(const CCompilePreprocessor& context, const char16_t* path, CMemBuffer& out);
// The object file of a document: the project's object folder and the path
// inside the project folder, or the library object folder and the file
// name; then ".qobj". False (out emptied) for an empty path or folder, a path
// with "." or ".." segments, or when a folder on the way inside the object
// folder is a symbolic link or not a folder. With create_folders the missing
// folders are made.
bool gBuildObjectFilePath(const CCompilePreprocessor& context, const PRG_DOC_ENTRY& entry, CMemBuffer& out,
                          bool create_folders);

// Writes the object file of a document (the write_compile_cache pass): true
// when the document was restored (nothing to write) or the file was written
// (atomically); false for a document with a message in this run, an empty
// path, or any failure.
bool gWriteObjectFile(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry);
// Every document's object file as gWriteObjectFile writes it; many are
// written side by side, each writer with its own state. The documents are
// only read.
void gWriteObjectFiles(CCompilePreprocessor& context);
// The object file form of a document into a stream, all but the check word;
// the writer's buffers and keystream are used (the run's writer when none
// is given).
bool gWriteObjectFileContent(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry, CBaseOutputStream& stream,
                             CCompileCacheRun::CWriter* file_writer = nullptr);
// Restores every document whose object file is valid (the read_compile_cache
// pass): its content is exchanged for the restored one and flag 4 is set.
void gReadObjectFiles(CCompilePreprocessor& context);

// The run record ("compile.qrun" in the object folder) notes the last run
// that ended without any message: the build's signature and, in list
// order, every document's cache name and stamp as loaded, closed by a check
// word. A run whose record matches byte for byte would find every cache
// valid and report nothing, so the pre-processor may defer its restoring.
// A missing, damaged or older record simply does not match.
//
// The record of the run now into out; false when there can be none (no
// object folder, a document not loaded).
bool gMakeRunRecord(const CCompilePreprocessor& context, const CCompileCacheRun& run, CMemBuffer& out);
// Whether the stored record is exactly `record`.
bool gRunRecordMatches(const CCompilePreprocessor& context, const CMemBuffer& record);
// Stores `record` (atomically); an empty one removes the stored record.
bool gStoreRunRecord(const CCompilePreprocessor& context, const CMemBuffer& record);
inline constexpr const char16_t* kRunRecordFileName = u"compile.qrun";

// Checks that consult another document without keeping a pointer into it
// call this, so that a change there invalidates the asking document's cache.
void gRecordCacheDependency(CCompilePreprocessor& context, const CPrgElement* from, const CPrgElement* to);
// Every check that consults another document reaches it through the name of
// one of its classes: a name written in the asking document, or one written
// in a document reached that way (a base class, a member's type). So each
// document that is checked in this run depends on the documents whose
// classes it names (in any text of any element: names, types, values,
// attributes, statement trees and raw lines, as loaded); a document reached
// further on is a dependency of the one that names it, and an object file
// is reused only when the documents it depends on are restorable in turn.
// A constant folded into a statement, a member a name reading did not
// reach, a class that only made a reading ambiguous: all were decided by a
// document the asking one names. Run after the compile caches are read,
// before the checks change any text.
void gRecordNamedDependencies(CCompilePreprocessor& context);
