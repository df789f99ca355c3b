// The debug information of one build: which generated line and which output
// name belongs to which program element. The driver makes one group object
// per build, the pre-processor fills it with the output names, the code
// generator with the line tables, and the debugger reads it back.
//
// Documents are named in "*" form: "*" followed by the path inside the
// project folder, or the whole path for a document outside it. Names and
// file names compare exactly (paths are case-sensitive here); the stored
// hash of a document name is the case-insensitive name hash.
//
// The ".dbg" file holds the group object's stream form (Save / Load):
//   u32 magic 0x9912ACDE, u32 version 1 (0 and 1 are read),
//   i32 document records, i32 generated-file records,
//   the group's record block,
//   per document: record block, name (hashed text), name buffer,
//     element map (id -> offset), output-name map (offset -> id),
//   per generated file: record block, package name, file name,
//     source document name (hashed text), line table (buffer of u64 ids).
// A reader checks every count against the bytes left and every offset
// against the name buffer; a damaged stream is refused as a whole and leaves
// the object as it was.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/hashmap.h"
#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "progdoc/chunkrecord.h"

class CPrgElement;
class CPrgDocList;

inline constexpr uint32_t kDebugInfoMagic = 0x9912ACDE;
inline constexpr uint32_t kDebugInfoVersion = 1;

// The case-insensitive name hash of document names: h = h * 5 + c with 'a'
// to 'z' taken as 'A' to 'Z', 32-bit wrap, stored as (h | 1) & 0x7FFFFFFF;
// 0 for an empty text.
uint32_t gDebugNameHashNoCase(const char16_t* text);
// The "*" form of a document path into `out`: "*" and the rest of the path
// when it lies inside the project folder (the folder matched exactly and up
// to a separator), else the whole path. Answers out's text.
const char16_t* gMakeDebugDocumentName(const char16_t* project_folder, const char16_t* path, CMemBuffer& out);

// Output names of one document: byte offset of a name in the owner's name
// buffer -> element id. Keys are hashed and compared by the text they point
// at; the key -1 stands for the probe text of a lookup.
class COutName2IDMap : public CMHashMap<int32_t, uint64_t> {
public:
    explicit COutName2IDMap(const CMemBuffer* names, int64_t bucket_count = HASH_BUCKETS_SMALL);
    ~COutName2IDMap() override = default;
    int64_t HashKey(const int32_t& key) const override;
    bool IsEqualKey(const int32_t& a, const int32_t& b) const override;
    // The element id of a name; false when the name is not in the map.
    bool LookupName(const char16_t* name, uint64_t& id) const;

private:
    const char16_t* TextAt(int32_t key) const;
    const CMemBuffer* names_;
    mutable const char16_t* probe_ = nullptr;
};

// The output names of one program document.
class CPrgDebugInfo : public CCommonBase, public IObjectSerialize {
public:
    // name: the document's "*" name (1021 buckets for the element map), or
    // null for a record to be loaded (2053 buckets).
    explicit CPrgDebugInfo(const char16_t* name);
    CPrgDebugInfo(const CPrgDebugInfo&) = delete;
    CPrgDebugInfo& operator=(const CPrgDebugInfo&) = delete;
    virtual ~CPrgDebugInfo() = default;

    const CHashedText& GetDocumentName() const { return name_; }
    // Empties both maps and the name buffer.
    void Empty();
    // Appends the name to the name buffer at offset n (its length before);
    // the element map gets id -> n, the output-name map n -> id.
    void SetOutputName(uint64_t element_id, const char16_t* output_name);
    // The element's latest output name; "" when it has none.
    const char16_t* GetOutputName(uint64_t element_id) const;
    // The element of an output name; 0 when none.
    uint64_t FindOutputName(const char16_t* output_name) const;
    int64_t GetNameCount() const { return element_map_.GetCount(); }
    const CMemBuffer& GetNameBuffer() const { return names_; }

    bool Load(CBaseInputStream& stream, void* context) override;
    bool Save(CBaseOutputStream& stream) override;

private:
    CHashedText name_;
    CMHashMap64To32 element_map_;
    COutName2IDMap outname_map_;
    CMemBuffer names_{1024};
};

// The line table of one generated source file.
class CResultSourceFileDebugInfo : public CCommonBase, public IObjectSerialize {
public:
    CResultSourceFileDebugInfo() = default;
    CResultSourceFileDebugInfo(const CResultSourceFileDebugInfo&) = delete;
    CResultSourceFileDebugInfo& operator=(const CResultSourceFileDebugInfo&) = delete;
    virtual ~CResultSourceFileDebugInfo() = default;

    const char16_t* GetPackageName() const { return package_.GetText(); }
    const char16_t* GetFileName() const { return file_name_.GetText(); }
    const CHashedText& GetSourceDocumentName() const { return source_; }
    void SetNames(const char16_t* package, const char16_t* file_name);
    void SetSourceDocumentName(const char16_t* name);

    int64_t GetLineCount() const { return lines_.GetLength() / 8; }
    void ClearLines() { lines_.Free(); }
    void AppendLine(uint64_t element_id) { lines_.Append(&element_id, 8); }
    void AppendLines(const uint64_t* element_ids, int64_t count);
    // The element of a 0-based line, the index clamped into the table; 0
    // for an empty table.
    uint64_t GetLineElementId(int64_t line) const;

    bool Load(CBaseInputStream& stream, void* context) override;
    bool Save(CBaseOutputStream& stream) override;

private:
    CMemBuffer package_;
    CMemBuffer file_name_;
    CHashedText source_;
    CMemBuffer lines_{1024};
};

// Base of the debug information objects handed to the host with a build.
class CComDebugBaseInfoObject : public CComObject, public IObjectSerialize {
    DECLARE_CLASS_INFO(CComDebugBaseInfoObject, CComObject)
};

class CPrgGroupDebugInfoObject : public CComDebugBaseInfoObject {
    DECLARE_CLASS_INFO(CPrgGroupDebugInfoObject, CComDebugBaseInfoObject)

public:
    // project_folder: the project's folder, copied.
    explicit CPrgGroupDebugInfoObject(const char16_t* project_folder);
    ~CPrgGroupDebugInfoObject() override;
    const char16_t* GetProjectFolder() const { return project_folder_.GetText(); }

    // The record of a document path: a present one is emptied, a missing one
    // appended. Null only when memory ran out.
    CPrgDebugInfo* GetDocumentDebugInfo(const char16_t* document_path);
    int64_t GetDocumentCount() const { return documents_.GetCount(); }
    CPrgDebugInfo* GetDocumentAt(int64_t i) const { return documents_.GetAt(i); }

    // The record of a generated file (only the path's file name is kept): a
    // present one takes the new source document and an empty line table.
    CResultSourceFileDebugInfo* GetResultFileDebugInfo(const char16_t* package, const char16_t* file_path,
                                                       const char16_t* source_document_path);
    // The first record with this package name and the path's file name; null
    // when none.
    CResultSourceFileDebugInfo* FindResultFileDebugInfo(const char16_t* package, const char16_t* file_path) const;
    int64_t GetResultFileCount() const { return result_files_.GetCount(); }
    CResultSourceFileDebugInfo* GetResultFileAt(int64_t i) const { return result_files_.GetAt(i); }

    // The first document record that maps the name to a non-zero element;
    // null and *id 0 when none (also for an empty name).
    CPrgDebugInfo* FindOutputName(const char16_t* name, uint64_t* id) const;

    // The ".dbg" stream form. A failed Load leaves the object unchanged.
    bool Load(CBaseInputStream& stream, void* context) override;
    bool Save(CBaseOutputStream& stream) override;
    // The same as whole files (saved atomically).
    bool SaveGroupDebugInfo(const char16_t* path);
    bool LoadGroupDebugInfo(const char16_t* path);

private:
    CMemObjectArray<CPrgDebugInfo> documents_;
    CMemObjectArray<CResultSourceFileDebugInfo> result_files_;
    // The first record of each package and file name, over the first
    // `result_indexed_` records (records are only ever appended, or all
    // replaced by Load).
    mutable std::unordered_map<std::u16string, CResultSourceFileDebugInfo*> result_index_;
    mutable int64_t result_indexed_ = 0;
    CMemBuffer project_folder_;
};

// Maps what the debug information names back to the elements of the
// consumer's loaded documents.
class CDebugDocIndex : public CCommonBase {
public:
    // documents: the consumer's list (not owned); debug_info: one reference
    // is taken (null: nothing maps).
    CDebugDocIndex(const CPrgDocList* documents, CPrgGroupDebugInfoObject* debug_info);
    CDebugDocIndex(const CDebugDocIndex&) = delete;
    CDebugDocIndex& operator=(const CDebugDocIndex&) = delete;
    ~CDebugDocIndex();

    // Recomputes the "*" names and hashes of the loaded documents.
    void Rebuild();
    // The element of an id in the document of that name. Null for an empty
    // name, a zero id, or when the documents changed since Rebuild.
    CPrgElement* FindElement(const char16_t* document_name, uint32_t hash, uint64_t element_id) const;
    // A 0-based line of a generated file, mapped back; null when unknown.
    CPrgElement* FindElementAtLine(const char16_t* package, const char16_t* file_name, int64_t line) const;
    // An output name, mapped back; null when unknown.
    CPrgElement* FindElementByOutputName(const char16_t* output_name) const;

    int64_t GetNameCount() const { return names_.GetItemCount(); }
    const char16_t* GetNameAt(int64_t i) const { return names_.GetTextAt(i); }

private:
    const CPrgDocList* documents_;
    CPrgGroupDebugInfoObject* debug_info_;
    CMemBlockArray names_;
    CMemBuffer hashes_;  // uint32_t per name
};

// What the start-up pass finds, and the build's debug information.
struct START_UP_HOLDER {
    CPrgElement* start_class;
    CPrgElement* start_method;
    CPrgGroupDebugInfoObject* debug_info;  // one reference; null when memory ran out
};

// holder = {null, null, a new debug information object for the project folder}.
void gCreateGroupDebugInfo(START_UP_HOLDER& holder, const char16_t* project_folder);
// Releases the holder's debug information object and clears the holder.
void gReleaseGroupDebugInfo(START_UP_HOLDER& holder);
