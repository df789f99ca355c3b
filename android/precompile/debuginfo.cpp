/*
 * Keeps the debug information of a build and writes it out and reads it back. Each document gets a
 * map between element ids and the output names generated for them. Each generated source file gets
 * its package, file name, source document and one element id per line. A group object owns both
 * lists. Document names are made relative to the project folder behind a "*", and each carries a
 * case-insensitive hash that is compared before the text. Output names sit in one buffer of
 * 0-terminated texts, and both maps refer to them by byte offset. Loading reads into scratch
 * objects and checks every hash and offset before swapping them in, so a failed load leaves the
 * object as it was.
 */
#include "android/precompile/debuginfo.h"

#include <cstring>
#include <new>

#include "foundation/pathutil.h"
#include "foundation/stream.h"
#include "platform/wtext.h"

namespace {

// The file name of a path: the part after its last separator.
const char16_t* FileNamePart(const char16_t* path) {
    // A null path gives an empty name, and a path without a separator is its own file name.
    if (!path) return u"";
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p)
        if (gIsPathSeparator(*p)) name = p + 1;
    return name;
}

// Empty, or whole UTF-16 units of which the last is 0.
bool IsTextForm(const CMemBuffer& buffer) {
    // The length is in bytes, so n / 2 - 1 is the last unit: a 6-byte buffer holds 3 units, and
    // unit 2 must be 0. An odd length is refused.
    int64_t n = buffer.GetLength();
    if (n == 0) return true;
    return n % 2 == 0 && buffer.GetTextData()[n / 2 - 1] == 0;
}

// A name offset read from a stream: the start of a unit inside the name
// buffer, so that the text there ends at the buffer's last 0 at the latest.
bool IsNameOffset(const CMemBuffer& names, int64_t offset) {
    // Together with the trailing 0 that IsTextForm demands, any even offset below the length
    // reaches a 0 inside the buffer. For a 10-byte buffer, 0, 2, 4, 6 and 8 pass, but 10 and 3 do
    // not.
    return offset >= 0 && offset % 2 == 0 && offset < names.GetLength();
}

// Marks the stream as holding bad data, so that the caller's later reads fail too, and returns
// false so that it can be returned directly.
bool Refuse(CBaseInputStream& stream) {
    stream.SetError(STREAM_ERR_BAD_DATA);
    return false;
}

// A document name as read: a text whose stored hash is its own.
bool ReadDocumentName(CBaseInputStream& stream, CHashedText& name) {
    if (!stream.ReadHashedText(name)) return false;
    // Every lookup compares hashes before texts, so a name whose stored hash differs from its
    // text's could never be found.
    if (name.GetHash() != gDebugNameHashNoCase(name.GetText())) return Refuse(stream);
    return true;
}

}  // namespace

// Each ASCII upper-cased unit is added to the running hash multiplied by 5. Setting the low bit
// and clearing the top bit makes any non-empty text hash to a positive odd number, so 0 stands
// only for null or empty. For "ab": 65, then 65 * 5 + 66 = 391.
uint32_t gDebugNameHashNoCase(const char16_t* text) {
    if (!text || !*text) return 0;
    uint32_t h = 0;
    for (const char16_t* p = text; *p; ++p) h = h * 5u + uint32_t(gAsciiUpper(*p));
    return (h | 1u) & 0x7FFFFFFFu;
}

// With folder "C:\p\" and path "C:\p\a\b.x" the name is "*a\b.x". With folder "C:\p", the
// separator after it is skipped: "C:\p\a" gives "*a". "C:\pq\a" and the folder itself are kept
// whole.
const char16_t* gMakeDebugDocumentName(const char16_t* project_folder, const char16_t* path, CMemBuffer& out) {
    if (!path) path = u"";
    size_t folder_length = gTextLen(project_folder);
    if (folder_length > 0 && gTextNCmp(path, project_folder, folder_length) == 0) {
        const char16_t* rest = path + folder_length;
        bool at_separator = gIsPathSeparator(project_folder[folder_length - 1]);
        if (!at_separator && gIsPathSeparator(*rest)) {
            ++rest;
            at_separator = true;
        }
        if (at_separator && *rest) {
            out.SetText(u"*");
            out.AppendText(rest);
            return out.GetText();
        }
    }
    out.SetText(path);
    return out.GetText();
}

// --- COutName2IDMap ---

COutName2IDMap::COutName2IDMap(const CMemBuffer* names, int64_t bucket_count)
    : CMHashMap<int32_t, uint64_t>(bucket_count, 64), names_(names) {}

// Key -1 stands for the text being looked up, which LookupName places in probe_. This lets the map
// hash and compare it like a stored offset without adding it to the buffer. An offset outside the
// buffer reads as empty.
const char16_t* COutName2IDMap::TextAt(int32_t key) const {
    if (key == -1) return probe_ ? probe_ : u"";
    if (!names_ || !IsNameOffset(*names_, key)) return u"";
    return reinterpret_cast<const char16_t*>(names_->GetData() + key);
}

// Uses the same arithmetic as gDebugNameHashNoCase but without upper-casing, so output names are
// told apart by case. An empty text hashes to 0, and the result is reduced to a bucket index.
int64_t COutName2IDMap::HashKey(const int32_t& key) const {
    uint32_t h = 0;
    const char16_t* text = TextAt(key);
    for (const char16_t* p = text; *p; ++p) h = h * 5u + uint32_t(*p);
    if (*text) h = (h | 1u) & 0x7FFFFFFFu;
    return int64_t(h % uint64_t(GetBucketCount()));
}

// Two offsets that hold the same text count as one key, which is how the probe key -1 matches a
// stored offset.
bool COutName2IDMap::IsEqualKey(const int32_t& a, const int32_t& b) const {
    return a == b || gTextCmp(TextAt(a), TextAt(b)) == 0;
}

// The probe is set only for the length of one lookup and is cleared afterwards.
bool COutName2IDMap::LookupName(const char16_t* name, uint64_t& id) const {
    probe_ = name ? name : u"";
    bool found = Lookup(-1, id);
    probe_ = nullptr;
    return found;
}

// --- CPrgDebugInfo ---

CPrgDebugInfo::CPrgDebugInfo(const char16_t* name)
    : element_map_(name ? HASH_BUCKETS_SMALL : HASH_BUCKETS_MEDIUM, 64), outname_map_(&names_) {
    // Records made to be loaded are built with a null name and keep it empty until Load gives them
    // one.
    if (name) {
        name_.SetText(name);
        name_.SetHash(gDebugNameHashNoCase(name));
    }
}

void CPrgDebugInfo::Empty() {
    // Clears the maps and the name buffer but keeps the document name, so that
    // GetDocumentDebugInfo can reuse the record.
    element_map_.RemoveAll();
    outname_map_.RemoveAll();
    names_.Free();
}

void CPrgDebugInfo::SetOutputName(uint64_t element_id, const char16_t* output_name) {
    if (!output_name) output_name = u"";
    int64_t offset = names_.GetLength();
    // Each name takes (length + 1) * 2 bytes, "ab" taking 6. A name that would end past INT32_MAX
    // is not recorded at all.
    if (offset + int64_t(gTextLen(output_name) + 1) * 2 > INT32_MAX) return;  // the offsets are 32-bit
    names_.Append(output_name, int64_t(gTextLen(output_name) + 1) * 2);
    // Setting an element again appends another copy of the name, and the element map then points
    // at the newest copy; the older text stays in the buffer.
    element_map_.SetAt(element_id, int32_t(offset));
    outname_map_.SetAt(int32_t(offset), element_id);
}

const char16_t* CPrgDebugInfo::GetOutputName(uint64_t element_id) const {
    int32_t offset = 0;
    // An unknown id or an offset outside the buffer gives an empty text.
    if (!element_map_.Lookup(element_id, offset) || !IsNameOffset(names_, offset)) return u"";
    return reinterpret_cast<const char16_t*>(names_.GetData() + offset);
}

uint64_t CPrgDebugInfo::FindOutputName(const char16_t* output_name) const {
    uint64_t id = 0;
    // A null, empty or unknown name gives 0, so element id 0 means that nothing was found.
    if (!output_name || !*output_name || !outname_map_.LookupName(output_name, id)) return 0;
    return id;
}

bool CPrgDebugInfo::Save(CBaseOutputStream& stream) {
    // Load reads the fields in this same order: the base record, the document name, the name
    // buffer, the element map and then the name map.
    if (!IObjectSerialize::Save(stream)) return false;
    stream.WriteHashedText(name_);
    stream.WriteBuffer(names_);
    element_map_.WriteToStream(stream);
    outname_map_.WriteToStream(stream);
    return stream.IsOk();
}

bool CPrgDebugInfo::Load(CBaseInputStream& stream, void* context) {
    // Everything is read into scratch fields first; this record changes
    // only when the whole record is sound.
    CHashedText name;
    CMemBuffer names(1024);
    CMHashMap64To32 element_map(HASH_BUCKETS_MEDIUM, 64);
    COutName2IDMap outname_map(&names);
    if (!IObjectSerialize::Load(stream, context)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!ReadDocumentName(stream, name) || !stream.ReadBuffer(names)) return false;
    // Names must be whole 0-terminated units, and their size must fit the 32-bit offsets.
    if (!IsTextForm(names) || names.GetLength() > INT32_MAX) return Refuse(stream);
    if (!element_map.ReadFromStream(stream) || !outname_map.ReadFromStream(stream)) return false;
    // Every offset that either map holds must point into the loaded names before anything is
    // swapped in.
    for (int64_t b = 0; b < element_map.GetBucketCount(); ++b)
        for (auto* node = element_map.GetBucketHead(b); node; node = node->next)
            if (!IsNameOffset(names, node->value)) return Refuse(stream);
    for (int64_t b = 0; b < outname_map.GetBucketCount(); ++b)
        for (auto* node = outname_map.GetBucketHead(b); node; node = node->next)
            if (!IsNameOffset(names, node->key)) return Refuse(stream);
    // The hash that ReadDocumentName checked is set again on the swapped-in name.
    uint32_t hash = name.GetHash();
    name_.Swap(name);
    name_.SetHash(hash);
    names_.Swap(names);
    element_map_.Swap(element_map);
    outname_map_.Swap(outname_map);  // each map keeps pointing at its own owner's buffer
    return true;
}

// --- CResultSourceFileDebugInfo ---

void CResultSourceFileDebugInfo::SetNames(const char16_t* package, const char16_t* file_name) {
    // Null texts are kept as empty ones.
    package_.SetText(package ? package : u"");
    file_name_.SetText(file_name ? file_name : u"");
}

void CResultSourceFileDebugInfo::SetSourceDocumentName(const char16_t* name) {
    source_.SetText(name ? name : u"");
    // The hash is made from the stored text, so lookups by a "*" name can compare hashes first.
    source_.SetHash(gDebugNameHashNoCase(source_.GetText()));
}

void CResultSourceFileDebugInfo::AppendLines(const uint64_t* element_ids, int64_t count) {
    // Ids are appended as 8-byte values, one per generated line in order, so line n's id sits at
    // byte n * 8.
    if (element_ids && count > 0) lines_.Append(element_ids, count * 8);
}

uint64_t CResultSourceFileDebugInfo::GetLineElementId(int64_t line) const {
    int64_t count = GetLineCount();
    if (count == 0) return 0;
    if (line < 0) line = 0;
    if (line >= count) line = count - 1;
    uint64_t id;
    std::memcpy(&id, lines_.GetData() + line * 8, 8);
    return id;
}

bool CResultSourceFileDebugInfo::Save(CBaseOutputStream& stream) {
    if (!IObjectSerialize::Save(stream)) return false;
    stream.WriteBuffer(package_);
    stream.WriteBuffer(file_name_);
    stream.WriteHashedText(source_);
    stream.WriteBuffer(lines_);
    return stream.IsOk();
}

bool CResultSourceFileDebugInfo::Load(CBaseInputStream& stream, void* context) {
    CMemBuffer package, file_name, lines(1024);
    CHashedText source;
    if (!IObjectSerialize::Load(stream, context)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!stream.ReadBuffer(package) || !stream.ReadBuffer(file_name)) return false;
    // Package and file name must be texts, and the line table must hold whole 8-byte ids.
    if (!IsTextForm(package) || !IsTextForm(file_name)) return Refuse(stream);
    if (!ReadDocumentName(stream, source) || !stream.ReadBuffer(lines)) return false;
    if (lines.GetLength() % 8 != 0) return Refuse(stream);
    package_.Swap(package);
    file_name_.Swap(file_name);
    uint32_t hash = source.GetHash();
    source_.Swap(source);
    source_.SetHash(hash);
    lines_.Swap(lines);
    lines_.SetGrowStep(1024);
    return true;
}

// --- CPrgGroupDebugInfoObject ---

CPrgGroupDebugInfoObject::CPrgGroupDebugInfoObject(const char16_t* project_folder) {
    project_folder_.SetText(project_folder ? project_folder : u"");
    documents_.SetGrowStep(256 * 8);
    result_files_.SetGrowStep(256 * 8);
}

CPrgGroupDebugInfoObject::~CPrgGroupDebugInfoObject() = default;

// Searches by the "*" name, hash first. A match is emptied for refilling, and any other name gets
// a new record. It returns null when no memory is to be had.
CPrgDebugInfo* CPrgGroupDebugInfoObject::GetDocumentDebugInfo(const char16_t* document_path) {
    CMemBuffer name;
    gMakeDebugDocumentName(GetProjectFolder(), document_path, name);
    uint32_t hash = gDebugNameHashNoCase(name.GetText());
    for (int64_t i = 0; i < documents_.GetCount(); ++i) {
        CPrgDebugInfo* info = documents_.GetAt(i);
        if (info->GetDocumentName().GetHash() == hash &&
            gTextCmp(info->GetDocumentName().GetText(), name.GetText()) == 0) {
            info->Empty();
            return info;
        }
    }
    void* memory = _MAllocMemory_MaybeRetNull(sizeof(CPrgDebugInfo));
    if (!memory) return nullptr;
    auto* info = new (memory) CPrgDebugInfo(name.GetText());
    documents_.Add(info);
    return info;
}

CResultSourceFileDebugInfo* CPrgGroupDebugInfoObject::FindResultFileDebugInfo(const char16_t* package,
                                                                              const char16_t* file_path) const {
    // The key joins package and file name with a 0 unit, so "a" with "bc" and "ab" with "c" stay
    // apart.
    auto key = [](const char16_t* package_name, const char16_t* file_name) {
        std::u16string k(package_name ? package_name : u"");
        k += u'\0';
        k += file_name ? file_name : u"";
        return k;
    };
    // Records added since the last call are indexed now, and result_indexed_ counts the ones
    // already indexed. With duplicate keys the first record indexed stays.
    for (; result_indexed_ < result_files_.GetCount(); ++result_indexed_) {
        CResultSourceFileDebugInfo* info = result_files_.GetAt(result_indexed_);
        result_index_.emplace(key(info->GetPackageName(), info->GetFileName()), info);
    }
    // Only the file name part of the path is looked up, so equal file names in different folders
    // of one package share a record.
    const auto found = result_index_.find(key(package, FileNamePart(file_path)));
    return found == result_index_.end() ? nullptr : found->second;
}

CResultSourceFileDebugInfo* CPrgGroupDebugInfoObject::GetResultFileDebugInfo(const char16_t* package,
                                                                             const char16_t* file_path,
                                                                             const char16_t* source_document_path) {
    CMemBuffer source;
    gMakeDebugDocumentName(GetProjectFolder(), source_document_path, source);
    // An existing record is reused with its lines cleared, and its source document name is
    // replaced below.
    CResultSourceFileDebugInfo* info = FindResultFileDebugInfo(package, file_path);
    if (info) {
        info->ClearLines();
    } else {
        void* memory = _MAllocMemory_MaybeRetNull(sizeof(CResultSourceFileDebugInfo));
        if (!memory) return nullptr;
        info = new (memory) CResultSourceFileDebugInfo;
        info->SetNames(package, FileNamePart(file_path));
        result_files_.Add(info);
    }
    info->SetSourceDocumentName(source.GetText());
    return info;
}

// The id is zeroed first, so a miss leaves 0. When several documents hold the name, the first in
// the list wins.
CPrgDebugInfo* CPrgGroupDebugInfoObject::FindOutputName(const char16_t* name, uint64_t* id) const {
    if (id) *id = 0;
    if (!name || !*name) return nullptr;
    for (int64_t i = 0; i < documents_.GetCount(); ++i) {
        CPrgDebugInfo* info = documents_.GetAt(i);
        uint64_t found = info->FindOutputName(name);
        if (found != 0) {
            if (id) *id = found;
            return info;
        }
    }
    return nullptr;
}

bool CPrgGroupDebugInfoObject::Save(CBaseOutputStream& stream) {
    // The counts are written as 32-bit values, so larger lists are refused with a write error.
    if (documents_.GetCount() > INT32_MAX || result_files_.GetCount() > INT32_MAX) {
        stream.SetError(STREAM_ERR_WRITE);
        return false;
    }
    // Load expects exactly this order: magic, version, the two counts, the base record, every
    // document record, then every file record.
    stream.WriteUInt32(kDebugInfoMagic);
    stream.WriteUInt32(kDebugInfoVersion);
    stream.WriteInt32(int32_t(documents_.GetCount()));
    stream.WriteInt32(int32_t(result_files_.GetCount()));
    if (!IObjectSerialize::Save(stream)) return false;
    // Writing stops at the first failure of the stream.
    for (int64_t i = 0; i < documents_.GetCount() && stream.IsOk(); ++i) documents_.GetAt(i)->Save(stream);
    for (int64_t i = 0; i < result_files_.GetCount() && stream.IsOk(); ++i) result_files_.GetAt(i)->Save(stream);
    return stream.IsOk();
}

namespace {

// The fewest bytes a record can take: its empty record block (24 bytes)
// and, for a document, a name count, a buffer count and two map heads with
// their chain-length counts; for a generated file four counts and a hash.
constexpr int64_t kMinDocumentRecordBytes = 24 + 4 + 4 + 4 + 2 * 16;
constexpr int64_t kMinResultFileRecordBytes = 24 + 4 * 4 + 4;

}  // namespace

bool CPrgGroupDebugInfoObject::Load(CBaseInputStream& stream, void* context) {
    uint32_t magic = 0, version = 0;
    int32_t document_count = 0, file_count = 0;
    if (!stream.ReadUInt32(magic) || !stream.ReadUInt32(version)) return false;
    // Versions up to the current one are read, and newer ones are refused.
    if (magic != kDebugInfoMagic || version > kDebugInfoVersion) return Refuse(stream);
    if (!stream.ReadInt32(document_count) || !stream.ReadInt32(file_count)) return false;
    if (document_count < 0 || file_count < 0) return Refuse(stream);
    // Each count is checked against its record's least size before any record is made.
    if (!stream.CheckCount(document_count, kMinDocumentRecordBytes) ||
        !stream.CheckCount(file_count, kMinResultFileRecordBytes))
        return false;
    if (!IObjectSerialize::Load(stream, context)) return Refuse(stream);

    // Records are loaded into these local arrays, so a failure anywhere leaves this object's lists
    // as they were.
    CMemObjectArray<CPrgDebugInfo> documents;
    CMemObjectArray<CResultSourceFileDebugInfo> files;
    documents.SetGrowStep(256 * 8);
    files.SetGrowStep(256 * 8);
    for (int32_t i = 0; i < document_count; ++i) {
        void* memory = _MAllocMemory_MaybeRetNull(sizeof(CPrgDebugInfo));
        if (!memory) {
            stream.SetError(STREAM_ERR_NO_MEMORY);
            return false;
        }
        auto* info = new (memory) CPrgDebugInfo(nullptr);
        documents.Add(info);
        // The record is added before it loads, so the array holds it whether or not the load
        // succeeds.
        if (!info->Load(stream, context)) return Refuse(stream);
    }
    for (int32_t i = 0; i < file_count; ++i) {
        void* memory = _MAllocMemory_MaybeRetNull(sizeof(CResultSourceFileDebugInfo));
        if (!memory) {
            stream.SetError(STREAM_ERR_NO_MEMORY);
            return false;
        }
        auto* info = new (memory) CResultSourceFileDebugInfo;
        files.Add(info);
        if (!info->Load(stream, context)) return Refuse(stream);
    }
    // The file holds exactly this form; anything behind it is damage.
    if (stream.GetBytesLeft() != 0) return Refuse(stream);
    // The new lists are swapped in and the file index is reset, so the next lookup indexes the
    // loaded files.
    documents_.Swap(documents);
    result_files_.Swap(files);
    result_index_.clear();
    result_indexed_ = 0;
    return true;
}

bool CPrgGroupDebugInfoObject::SaveGroupDebugInfo(const char16_t* path) {
    return gSaveObjectToFile(*this, path);
}

bool CPrgGroupDebugInfoObject::LoadGroupDebugInfo(const char16_t* path) {
    return gLoadObjectFromFile(*this, path);
}

// The holder is cleared first, so when no memory is to be had its debug information is simply
// null.
void gCreateGroupDebugInfo(START_UP_HOLDER& holder, const char16_t* project_folder) {
    holder.start_class = nullptr;
    holder.start_method = nullptr;
    holder.debug_info = nullptr;
    void* memory = _MAllocMemory_MaybeRetNull(sizeof(CPrgGroupDebugInfoObject));
    if (memory) holder.debug_info = new (memory) CPrgGroupDebugInfoObject(project_folder);
}

void gReleaseGroupDebugInfo(START_UP_HOLDER& holder) {
    // The reference is released, and the whole holder is then reset, so none of its pointers
    // outlive this call.
    if (holder.debug_info) holder.debug_info->Release();
    holder = START_UP_HOLDER{};
}
