// Reading object files: every document's file is checked against the build
// and the stamps of the documents it refers to, invalidity spreads to every
// document that refers to an invalid one, the restored documents are
// loaded, the compiling data is read back, and each document still valid
// takes the restored content in place of the freshly loaded one.
//
// Only the head of a file is read until every document's validity is known:
// after an edit most files may refer to an invalid one, and reading them
// whole would be wasted. The files that stay valid are loaded side by side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "android/precompile/cacheform.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "foundation/pathutil.h"
#include "platform/cpus.h"
#include "platform/heapkit.h"
#include "platform/fileio.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdocfile.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Object files larger than this are not read.
constexpr int64_t kMaxObjectFileBytes = int64_t(1) << 30;
// The bytes first read of an object file: its header, the documents it
// refers to and the head of its document fit in them but for a file that
// refers to hundreds of documents, which is then read whole.
constexpr int64_t kObjectFileHeadBytes = 16 * 1024;
// The fewest bytes an element reference and an element record take.
constexpr int64_t kReferenceBytes = 12;
constexpr int64_t kMinRecordBytes = 8 + 4 + 4 + 4 + 4;
// About what a document restored from an object file takes in memory, for
// each byte of the file.
constexpr size_t kRestoredBytesPerFileByte = 4;

// The restore state of one listed document.
struct RestoreState {
    PRG_DOC_ENTRY* entry = nullptr;
    bool invalid = false;
    bool failed = false;  // set by a step on another thread, taken in after it
    std::u16string name;
    std::vector<int64_t> references;  // states, in file order
    int64_t loop_variables = 0;
    CMemBuffer head;        // the bytes of the file first read
    int64_t file_size = 0;  // the file's size when they were read
    int64_t head_end = 0;   // where the document starts
    uint64_t cipher = 0;    // the document's cipher start, as a key
    CMemBuffer bytes;       // the object file
    int64_t size = 0;       // its bytes before the check word
    std::unique_ptr<CMemoryInputStream> stream;
    CPrgDocData* restored = nullptr;

    RestoreState() = default;
    RestoreState(const RestoreState&) = delete;
    RestoreState& operator=(const RestoreState&) = delete;
    ~RestoreState() { Drop(); }

    void Invalidate() {
        invalid = true;
        Drop();
    }
    void Drop() {
        stream.reset();
        head.Free();
        bytes.Free();
        if (restored) restored->Release();
        restored = nullptr;
    }
};

// The first `limit` bytes of a regular file (not through a final link) no
// larger than kMaxObjectFileBytes, and the file's size; false when it cannot
// be read.
bool ReadObjectFile(const char16_t* path, int64_t limit, CMemBuffer& out, int64_t& file_size) {
    out.Free();
    const int fd = ::open(gNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxObjectFileBytes) {
        ::close(fd);
        return false;
    }
    file_size = int64_t(st.st_size);
    const int64_t want = std::min(limit, file_size);
    uint8_t* block = out.Resize(want);
    int64_t total = 0;
    while (total < want) {
        const ssize_t got = ::read(fd, block + total, size_t(want - total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += got;
    }
    ::close(fd);
    if (total != want) {
        out.Free();
        return false;
    }
    return true;
}

class CCacheReader {
public:
    explicit CCacheReader(CCompilePreprocessor& context) : context_(context), run_(*context.compile_cache) {}

    void Read() {
        CPrgDocList& documents = *context_.documents;
        states_.reserve(size_t(documents.GetCount()));
        CMemBuffer name;
        for (int64_t d = 0; d < documents.GetCount(); ++d) {
            PRG_DOC_ENTRY* entry = documents.GetAt(d);
            auto state = std::make_unique<RestoreState>();
            state->entry = entry;
            state->name = gMakeCacheDocumentName(context_, entry->GetPath(), name);
            state->invalid = !entry->doc;
            by_name_.emplace(state->name, int64_t(states_.size()));  // the first entry of a name wins
            states_.push_back(std::move(state));
        }
        // Each step on another thread touches its own state and reads the
        // others' entries and the run's stamps only; what failed is taken
        // in after it.
        const auto side_by_side = [this](const std::vector<size_t>& items, auto&& step) {
            gForEachSideBySide(items.size(), kBuildStepWorkers, [&](size_t k, size_t) {
                RestoreState& state = *states_[items[k]];
                state.failed = !step(items[k], state);
            });
            TakeInFailures();
        };
        side_by_side(Valid(), [this](size_t i, RestoreState& state) { return ReadHead(i, state); });
        // The documents whose ciphers start alike, in runs of at most a
        // worker's share: each run makes its keystream once.
        const std::vector<std::vector<size_t>> runs = ValidByCipher();
        gForEachSideBySide(runs.size(), kBuildStepWorkers, [&](size_t k, size_t) {
            CPrgDocKeystreamShare keystreams;
            for (size_t i : runs[k]) states_[i]->failed = !LoadDocument(*states_[i]);
        });
        TakeInFailures();
        side_by_side(Valid(), [this](size_t, RestoreState& state) {
            if (!ReadRecords(state)) return false;
            // The file is consumed: its bytes make room for the next ones.
            state.stream.reset();
            state.bytes.Free();
            return true;
        });
        for (auto& state : states_) {
            if (state->invalid) continue;
            CPrgDocData* doc = state->entry->doc;
            const uint32_t flags = doc->GetFlagWord();
            doc->SwapContent(*state->restored);
            doc->SetFlagWord(flags | PRG_DOC_EXCLUDED);
            run_.SetLoopVariables(doc, state->loop_variables);
        }
        // What the restored documents replace, freed side by side.
        gForEachSideBySide(states_.size(), kBuildStepWorkers, [this](size_t k, size_t) { states_[k].reset(); });
        states_.clear();
    }

private:
    // Every state a step failed becomes invalid, and so does every state
    // that refers to an invalid one.
    void TakeInFailures() {
        for (auto& state : states_) {
            if (state->failed) state->Invalidate();
            state->failed = false;
        }
        Propagate();
    }

    std::vector<size_t> Valid() const {
        std::vector<size_t> items;
        for (size_t i = 0; i < states_.size(); ++i)
            if (!states_[i]->invalid) items.push_back(i);
        return items;
    }

    std::vector<std::vector<size_t>> ValidByCipher() const {
        std::vector<size_t> items = Valid();
        std::stable_sort(items.begin(), items.end(),
                         [this](size_t a, size_t b) { return states_[a]->cipher < states_[b]->cipher; });
        const size_t workers = std::max<size_t>(1, std::min<size_t>(kBuildStepWorkers, size_t(gUsableCpuCount())));
        const size_t most = (items.size() + workers - 1) / workers;
        std::vector<std::vector<size_t>> runs;
        for (size_t i : items) {
            const uint64_t cipher = states_[i]->cipher;
            if (runs.empty() || cipher == 0 || states_[runs.back().back()]->cipher != cipher || runs.back().size() >= most)
                runs.emplace_back();
            runs.back().push_back(i);
        }
        // The longest first, so that no worker starts a long one last.
        std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        return runs;
    }

    bool StampMatches(CBaseInputStream& in, const PRG_DOC_ENTRY& entry) {
        PRG_DOC_STAMP stored, current;
        in.ReadUInt32(stored.element_count);
        in.ReadUInt64(stored.next_id);
        in.ReadUInt32(stored.file_size);
        in.ReadUInt64(stored.write_time);
        return in.IsOk() && run_.GetStamp(entry.doc, current) && stored == current;
    }

    bool TextIs(CBaseInputStream& in, const char16_t* expected) {
        CMemBuffer text;
        return gReadCacheText(in, text) && gTextCmp(text.GetText(), expected ? expected : u"") == 0;
    }

    // The header and the referenced documents, from the head of the file
    // (all of it when the head is too short for them).
    bool ReadHead(size_t index, RestoreState& state) {
        CMemBuffer path;
        if (!gBuildObjectFilePath(context_, *state.entry, path, false) ||
            !ReadObjectFile(path.GetText(), kObjectFileHeadBytes, state.head, state.file_size))
            return false;
        int32_t error = STREAM_OK;
        if (ParseHead(index, state, error)) return true;
        if (error != STREAM_ERR_SHORT || state.head.GetLength() == state.file_size) return false;
        return ReadObjectFile(path.GetText(), kMaxObjectFileBytes, state.head, state.file_size) &&
               ParseHead(index, state, error);
    }

    bool ParseHead(size_t index, RestoreState& state, int32_t& error) {
        state.references.clear();
        CMemoryInputStream in(state.head.GetData(), state.head.GetLength());
        const bool read = ReadHeader(index, state, in);
        error = in.GetError();
        if (!read) return false;
        state.head_end = state.head.GetLength() - in.GetBytesLeft();
        const int64_t left = state.head.GetLength() - state.head_end;
        state.cipher = left >= PRG_DOC_HEADER_BYTES
                           ? gCacheCheckWord(state.head.GetData() + state.head_end, PRG_DOC_HEADER_BYTES)
                           : 0;
        return true;
    }

    bool ReadHeader(size_t index, RestoreState& state, CBaseInputStream& in) {
        uint32_t magic = 0, word1 = 0, word2 = 0, language = 0, debug = 0, version = 0;
        uint64_t signature[2] = {0, 0};
        in.ReadUInt32(magic);
        in.ReadUInt32(word1);
        in.ReadUInt32(word2);
        in.ReadUInt32(language);
        in.ReadUInt32(debug);
        if (!in.IsOk() || magic != kCompileCacheMagic || word1 != kCompileCacheWord1 ||
            word2 != kCompileCacheWord2 || language != kCompileCacheLanguage ||
            debug != (context_.request.debug_build ? 1u : 0u))
            return false;
        if (!TextIs(in, context_.request.project_type_id) || !TextIs(in, state.name.c_str())) return false;
        in.ReadUInt32(version);
        in.ReadUInt64(signature[0]);
        in.ReadUInt64(signature[1]);
        in.ReadInt64(state.loop_variables);
        if (!in.IsOk() || version != kCompilerCacheVersion || signature[0] != run_.GetSignature()[0] ||
            signature[1] != run_.GetSignature()[1] || state.loop_variables < 0)
            return false;
        if (!StampMatches(in, *state.entry)) return false;

        int32_t count = -1;
        if (!in.ReadInt32(count) || count < 0 || !in.CheckCount(count, 4)) return false;
        for (int32_t i = 0; i < count; ++i) {
            int32_t marker = -1;
            if (!in.ReadInt32(marker)) return false;
            if (marker == 1) {
                state.references.push_back(int64_t(index));
                continue;
            }
            if (marker != 0) return false;
            CMemBuffer name;
            if (!gReadCacheText(in, name)) return false;
            auto found = by_name_.find(std::u16string(name.GetText()));
            if (found == by_name_.end() || !StampMatches(in, *states_[size_t(found->second)]->entry)) return false;
            state.references.push_back(found->second);
        }
        return true;
    }

    // The whole file (the head, when it is all of it), whose check word
    // must hold and whose head must be the one read before, and its
    // document.
    bool LoadDocument(RestoreState& state) {
        if (state.head.GetLength() == state.file_size) {
            state.bytes.Swap(state.head);
        } else {
            CMemBuffer path;
            int64_t file_size = 0;
            if (!gBuildObjectFilePath(context_, *state.entry, path, false) ||
                !ReadObjectFile(path.GetText(), kMaxObjectFileBytes, state.bytes, file_size) ||
                std::memcmp(state.bytes.GetData(), state.head.GetData(),
                            size_t(std::min(state.head_end, state.bytes.GetLength()))) != 0)
                return false;
        }
        state.head.Free();
        // A restored document takes a few times its file's bytes.
        gReserveThreadHeap(size_t(state.bytes.GetLength()) * kRestoredBytesPerFileByte);
        state.size = state.bytes.GetLength() - int64_t(sizeof(uint64_t));
        if (state.size < state.head_end || state.size <= 0) return false;
        uint64_t check = 0;
        std::memcpy(&check, state.bytes.GetData() + state.size, sizeof check);
        if (check != gCacheCheckWord(state.bytes.GetData(), state.size)) return false;
        state.stream =
            std::make_unique<CMemoryInputStream>(state.bytes.GetData() + state.head_end, state.size - state.head_end);
        CMemBuffer folder;
        state.restored = new CPrgDocData;
        return state.restored->Load(*state.stream,
                                    const_cast<char16_t*>(gGetDirectoryPart(state.entry->GetPath(), folder)));
    }

    // Until nothing changes: whoever refers to an invalid document is invalid.
    void Propagate() {
        for (bool changed = true; changed;) {
            changed = false;
            for (auto& state : states_) {
                if (state->invalid) continue;
                for (int64_t r : state->references) {
                    if (states_[size_t(r)]->invalid) {
                        state->Invalidate();
                        changed = true;
                        break;
                    }
                }
            }
        }
    }

    // --- compiling data ---

    bool Reference(CBaseInputStream& in, const RestoreState& state, CPrgElement*& out) {
        int32_t index = 0;
        uint64_t id = 0;
        in.ReadInt32(index);
        in.ReadUInt64(id);
        out = nullptr;
        if (!in.IsOk()) return false;
        if (index == -1) return true;
        if (index < 0 || size_t(index) >= state.references.size()) return false;
        const RestoreState& target = *states_[size_t(state.references[size_t(index)])];
        if (!target.restored) return false;
        out = target.restored->FindElementById(id);
        return out != nullptr;
    }

    // A list is read into a block of its own size: the lists' grow step
    // (room for 256 entries) would give every element with a single
    // reference a block of 2 KiB.
    bool List(CBaseInputStream& in, const RestoreState& state, CMemBuffer& list) {
        int32_t count = 0;
        if (!in.ReadInt32(count) || count < 0 || !in.CheckCount(count, kReferenceBytes)) return false;
        if (count == 0) return true;
        const int64_t start = list.GetLength(), step = list.GetGrowStep();
        list.SetGrowStep(8);
        uint8_t* block = list.Resize(start + int64_t(count) * 8) + start;
        list.SetGrowStep(step);
        for (int32_t i = 0; i < count; ++i) {
            CPrgElement* element = nullptr;
            if (!Reference(in, state, element)) {
                list.Resize(start);
                return false;
            }
            std::memcpy(block + int64_t(i) * 8, &element, 8);
        }
        return true;
    }

    bool Data(CBaseInputStream& in, const RestoreState& state, CPrgElementCompilingData& data) {
        uint32_t hash = 0;
        in.ReadUInt32(data.flags);
        // The name is read in place, in a block of its own size.
        CMemBuffer& name = data.output_name;
        const int64_t step = name.GetGrowStep();
        name.SetGrowStep(2);
        const bool read = gReadCacheText(in, name);
        name.SetGrowStep(step);
        if (!read || !in.ReadUInt32(hash) || hash != gPrgTextHash(name.GetText())) return false;
        if (name.GetTextLength() == 0) name.Free();
        int32_t dimensions = 0;
        in.ReadInt32(data.basic_type);
        if (!in.IsOk() || data.basic_type < -1 || data.basic_type > 7) return false;
        if (!Reference(in, state, data.class_type)) return false;
        if (!in.ReadInt32(dimensions) || dimensions < 0 || dimensions > kPrgMaxResolvedDimensions) return false;
        data.dimension_count = dimensions;
        for (int32_t i = 0; i < dimensions; ++i) in.ReadInt32(data.dimensions[i]);
        if (!Reference(in, state, data.constant_class) || !Reference(in, state, data.base_class) ||
            !Reference(in, state, data.class_init) || !Reference(in, state, data.class_cleanup))
            return false;
        in.ReadInt32(data.const_class_type);
        in.ReadInt32(data.const_class_value);
        in.ReadInt32(data.statement_kind);
        if (!in.IsOk() || data.statement_kind < -1 || data.statement_kind > 50) return false;
        return Reference(in, state, data.event_definition) && Reference(in, state, data.assigned_variable) &&
               Reference(in, state, data.referenced_element) && Reference(in, state, data.output_name_class) &&
               List(in, state, data.referenced) && List(in, state, data.inline_references);
    }

    bool Attribute(CBaseInputStream& in, const RestoreState& state, CAttrCompilingData& data) {
        int32_t descriptor = 0, type = 0;
        in.ReadInt32(descriptor);
        in.ReadInt32(type);
        // -1: a value of a class type.
        if (!in.IsOk() || type < -1 || type > 7) return false;
        data.descriptor_id = uint32_t(descriptor);
        gSetAttrValueType(data, type);
        CPrgElement* constant = nullptr;
        if (!Reference(in, state, data.property_member) || !Reference(in, state, data.value_class) ||
            !Reference(in, state, constant))
            return false;
        gSetAttrConstant(data, constant);
        return true;
    }

    bool Element(CBaseInputStream& in, const RestoreState& state, CPrgElement* element, int depth) {
        if (depth > kCacheMaxDepth || !in.CheckCount(1, kMinRecordBytes)) return false;
        uint64_t id = 0;
        int32_t serial = 0, row = 0, present = 0;
        in.ReadUInt64(id);
        in.ReadInt32(serial);
        in.ReadInt32(row);
        in.ReadInt32(present);
        if (!in.IsOk() || id != element->GetId() || serial < 0 || row < -1 || uint32_t(present) > 1) return false;
        element->SetSerialNumber(serial);
        element->SetFirstRow(row);
        CPrgElementCompilingData* data = nullptr;
        if (present) {
            data = new CPrgElementCompilingData;
            element->SetCompilingData(data);
            if (!Data(in, state, *data)) return false;
        } else {
            element->SetCompilingData(nullptr);
        }
        int32_t attributes = 0;
        if (!in.ReadInt32(attributes) || attributes != element->GetAttributeCount()) return false;
        for (int32_t i = 0; i < attributes; ++i) {
            PRG_ELEMENT_ATTR* attribute = element->GetAttributeAt(i);
            if (!in.ReadInt32(present) || uint32_t(present) > 1) return false;
            gDestroy(attribute->compile_data);
            attribute->compile_data = nullptr;
            if (!present) continue;
            attribute->compile_data = new CAttrCompilingData;
            if (!Attribute(in, state, *attribute->compile_data)) return false;
        }
        for (int g = 0; g < 2; ++g) {
            const CPrgElementGroup* group = element->GetChildGroup(g);
            for (int64_t i = 0; group && i < group->GetCount(); ++i)
                if (!Element(in, state, group->GetElementAt(i), depth + 1)) return false;
        }
        return true;
    }

    bool ReadRecords(RestoreState& state) {
        CBaseInputStream& in = *state.stream;
        CPrgElementGroup& root = state.restored->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i)
            if (!Element(in, state, root.GetElementAt(i), 0)) return false;
        return in.IsOk() && in.GetBytesLeft() == 0;
    }

    CCompilePreprocessor& context_;
    CCompileCacheRun& run_;
    std::vector<std::unique_ptr<RestoreState>> states_;
    std::unordered_map<std::u16string, int64_t> by_name_;
};

}  // namespace

void gReadObjectFiles(CCompilePreprocessor& context) {
    if (!context.documents || !context.compile_cache) return;
    CCacheReader reader(context);
    reader.Read();
}
