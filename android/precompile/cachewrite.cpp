// Writing object files: the compiling data is serialised first while the
// documents it points into are collected, then the header, the stamps, the
// document and the compiling data go to the file in one atomic save.
#include <memory>
#include <vector>

#include "android/precompile/cacheform.h"
#include "android/precompile/compilecache.h"
#include "android/precompile/compilecontext.h"
#include "android/precompile/diagnostics.h"
#include "foundation/stream.h"
#include "platform/cpus.h"
#include "platform/fileio.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Serialises one document's compiling data to out_ and, as it goes, gathers every document the
// data points into in documents_; ok_ turns false on the first fault and stays false.
class CCacheWriter {
public:
    CCacheWriter(CCompilePreprocessor& context, CPrgDocData* doc, CBaseOutputStream& out)
        : context_(context), doc_(doc), out_(out) {}

    // An element reference; a pointer outside the run's documents, or to an
    // element its document does not list, fails the write.
    void Reference(const CPrgElement* element) {
        // A null reference is index -1 with id 0; the reader takes index -1 as null and does not
        // look at the id.
        if (!element) {
            out_.WriteInt32(-1);
            out_.WriteUInt64(0);
            return;
        }
        // IndexOf adds a document the first time it is seen, so reference indices follow first-use
        // order; the id check means the reader can find the same element again by id in the
        // restored document.
        CPrgDocData* doc = element->GetDocument();
        int32_t index = doc ? IndexOf(doc) : -1;
        if (index < 0 || doc->FindElementById(element->GetId()) != element) {
            ok_ = false;
            out_.SetError(STREAM_ERR_BAD_DATA);
            return;
        }
        out_.WriteInt32(index);
        out_.WriteUInt64(element->GetId());
    }

    void List(const CMemBuffer& elements) {
        // The count is followed by 12 bytes per entry (int32 index, uint64 id), the size the
        // reader's CheckCount expects.
        out_.WriteInt32(int32_t(elements.GetItemCount()));
        for (int64_t i = 0; i < elements.GetItemCount(); ++i)
            Reference(static_cast<const CPrgElement*>(elements.GetPointerAt(i)));
    }

    void Data(const CPrgElementCompilingData& data) {
        out_.WriteUInt32(data.flags);
        // The text is (length + 1) * 2 bytes, so "ab" takes 6 and a null name takes 2; the reader
        // recomputes the hash over the name it reads and rejects a mismatch.
        gWriteCacheText(out_, data.output_name.GetText());
        out_.WriteUInt32(gPrgTextHash(data.output_name.GetText()));
        out_.WriteInt32(data.basic_type);
        Reference(data.class_type);
        int32_t dimensions = int32_t(data.dimension_count);
        // A count out of range still gets written, but it fails the write and no dimension values
        // follow; the reader accepts only 0 to kPrgMaxResolvedDimensions.
        if (dimensions < 0 || dimensions > kPrgMaxResolvedDimensions) ok_ = false;
        out_.WriteInt32(dimensions);
        for (int32_t i = 0; i < dimensions && ok_; ++i) out_.WriteInt32(data.dimensions[i]);
        Reference(data.constant_class);
        Reference(data.base_class);
        Reference(data.class_init);
        Reference(data.class_cleanup);
        out_.WriteInt32(data.const_class_type);
        out_.WriteInt32(data.const_class_value);
        out_.WriteInt32(data.statement_kind);
        Reference(data.event_definition);
        Reference(data.assigned_variable);
        Reference(data.referenced_element);
        Reference(data.output_name_class);
        List(data.referenced);
        List(data.inline_references);
    }

    void Attribute(const CAttrCompilingData& data) {
        out_.WriteInt32(int32_t(data.descriptor_id));
        // The value type is -1 when the record has no type field; the reader accepts -1 to 7.
        out_.WriteInt32(gAttrValueType(data));
        Reference(data.property_member);
        Reference(data.value_class);
        Reference(gAttrConstant(data));
    }

    // Pre-order: the element, its group 0, its group 1.
    void Element(const CPrgElement* element, int depth) {
        // Once the write has failed, no further element writes anything; the depth limit is the
        // one the reader applies.
        if (!ok_ || depth > kCacheMaxDepth) {
            ok_ = false;
            return;
        }
        // This order must match CCacheReader::Element field for field: the reader checks this id
        // and the attribute count against the freshly loaded element.
        out_.WriteUInt64(element->GetId());
        out_.WriteInt32(int32_t(element->GetSerialNumber()));
        out_.WriteInt32(int32_t(element->GetFirstRow()));
        const CPrgElementCompilingData* data = element->GetCompilingData();
        out_.WriteInt32(data ? 1 : 0);
        if (data) Data(*data);
        int64_t attributes = element->GetAttributeCount();
        out_.WriteInt32(int32_t(attributes));
        for (int64_t i = 0; i < attributes; ++i) {
            const CAttrCompilingData* attribute = element->GetAttributeAt(i)->compile_data;
            out_.WriteInt32(attribute ? 1 : 0);
            if (attribute) Attribute(*attribute);
        }
        for (int g = 0; g < 2; ++g) {
            const CPrgElementGroup* group = element->GetChildGroup(g);
            for (int64_t i = 0; group && i < group->GetCount(); ++i) Element(group->GetElementAt(i), depth + 1);
        }
    }

    // The referenced documents: those the compiling data points into, in
    // first-use order, then the recorded further dependencies.
    void AddDependencies() {
        // These come after the first-use documents; IndexOf skips duplicates, and a document it
        // rejects is left out without failing the write.
        if (const std::vector<const CPrgDocData*>* more = context_.compile_cache->GetDependencies(doc_))
            for (const CPrgDocData* doc : *more) IndexOf(doc);
    }

    bool IsOk() const { return ok_ && out_.IsOk(); }
    const std::vector<const CPrgDocData*>& GetDocuments() const { return documents_; }

private:
    // Linear search. The document being written is always accepted; any other must be in the run's
    // list and have a stamp, otherwise -1 is returned.
    int32_t IndexOf(const CPrgDocData* doc) {
        for (size_t i = 0; i < documents_.size(); ++i)
            if (documents_[i] == doc) return int32_t(i);
        PRG_DOC_STAMP stamp;
        if (doc != doc_ && (context_.documents->IndexOf(doc) < 0 || !context_.compile_cache->GetStamp(doc, stamp)))
            return -1;
        documents_.push_back(doc);
        return int32_t(documents_.size() - 1);
    }

    CCompilePreprocessor& context_;
    CPrgDocData* doc_;
    CBaseOutputStream& out_;
    std::vector<const CPrgDocData*> documents_;
    bool ok_ = true;
};

// Field order matches the reader's StampMatches.
void WriteStamp(CBaseOutputStream& out, const PRG_DOC_STAMP& stamp) {
    out.WriteUInt32(stamp.element_count);
    out.WriteUInt64(stamp.next_id);
    out.WriteUInt32(stamp.file_size);
    out.WriteUInt64(stamp.write_time);
}

}  // namespace

// The compiling data is serialised into scratch memory first, because the header lists the
// referenced documents and these are known only once every reference has been written.
bool gWriteObjectFileContent(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry, CBaseOutputStream& stream,
                             CCompileCacheRun::CWriter* file_writer) {
    CCompileCacheRun* run = context.compile_cache;
    PRG_DOC_STAMP own;
    // Without the document's own stamp the reader could never validate the file, so nothing is
    // written.
    if (!run || !entry.doc || !context.documents || !run->GetStamp(entry.doc, own)) return false;
    if (!file_writer) file_writer = &run->GetWriter();

    // The compiling data first: it tells which documents are referenced.
    CMemBuffer& data_bytes = file_writer->TakeDataScratch();
    CMemoryOutputStream data_stream(data_bytes);
    CCacheWriter writer(context, entry.doc, data_stream);
    const CPrgElementGroup& root = entry.doc->GetRootGroup();
    for (int64_t i = 0; i < root.GetCount(); ++i) writer.Element(root.GetElementAt(i), 0);
    writer.AddDependencies();
    // Failing here leaves the output stream untouched.
    if (!writer.IsOk()) return false;

    stream.WriteUInt32(kCompileCacheMagic);
    stream.WriteUInt32(kCompileCacheWord1);
    stream.WriteUInt32(kCompileCacheWord2);
    stream.WriteUInt32(kCompileCacheLanguage);
    stream.WriteUInt32(context.request.debug_build ? 1 : 0);
    gWriteCacheText(stream, context.request.project_type_id);
    CMemBuffer name;
    gWriteCacheText(stream, gMakeCacheDocumentName(context, entry.GetPath(), name));
    stream.WriteUInt32(kCompilerCacheVersion);
    stream.WriteUInt64(run->GetSignature()[0]);
    stream.WriteUInt64(run->GetSignature()[1]);
    stream.WriteInt64(run->GetLoopVariables(entry.doc));
    WriteStamp(stream, own);

    const std::vector<const CPrgDocData*>& documents = writer.GetDocuments();
    // Marker 1 means the document itself, which the reader maps to its own index. Marker 0 is
    // followed by a cache name that the reader looks up among its documents, and then a stamp that
    // must still match.
    stream.WriteInt32(int32_t(documents.size()));
    for (const CPrgDocData* doc : documents) {
        if (doc == entry.doc) {
            stream.WriteInt32(1);
            continue;
        }
        // IndexOf accepted this document only if it was in the list, so the lookup finds an entry.
        const PRG_DOC_ENTRY* other = context.documents->GetAt(context.documents->IndexOf(doc));
        PRG_DOC_STAMP stamp;
        run->GetStamp(doc, stamp);
        stream.WriteInt32(0);
        gWriteCacheText(stream, gMakeCacheDocumentName(context, other->GetPath(), name));
        WriteStamp(stream, stamp);
    }
    // The document starts where the reader's head ends; the reader keys keystream sharing on the
    // first PRG_DOC_HEADER_BYTES bytes of it.
    if (!stream.IsOk() || !entry.doc->SaveSharingKeystream(stream, file_writer->GetDocumentKeystream())) return false;
    // The records run to the end of the content; the reader requires zero bytes left after the
    // last one.
    stream.WriteBytes(data_bytes.GetData(), data_bytes.GetLength());
    return stream.Flush();
}

namespace {

bool WriteObjectFile(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry, CCompileCacheRun::CWriter& writer) {
    if (!entry.doc) return false;
    const uint32_t flags = entry.doc->GetFlagWord();
    // The reader sets this flag on every document it restored, so the file on disk already matches
    // and counts as written.
    if (flags & PRG_DOC_EXCLUDED) return true;  // restored: the file is current
    // A document with messages gets no object file.
    if (flags & PRG_DOC_HAS_MESSAGES) return false;
    CMemBuffer path;
    if (!gBuildObjectFilePath(context, entry, path, true)) return false;
    // Made whole in memory, then put in place in one step: a failed save
    // leaves the old file as it was.
    CMemBuffer& bytes = writer.TakeFileScratch();
    CMemoryOutputStream stream(bytes);
    if (!gWriteObjectFileContent(context, entry, stream, &writer)) return false;
    // The check word covers every byte before it and is appended in native order; the reader
    // copies the last 8 bytes the same way and compares them against the word it computes over the
    // rest.
    const uint64_t check = gCacheCheckWord(bytes.GetData(), bytes.GetLength());
    bytes.Append(&check, sizeof check);
    return writer.GetFileSeries().Write(gNativePath(path.GetText()), bytes.GetData(), size_t(bytes.GetLength()));
}

// Below this many documents the files are written one by one; else side
// by side (one by one on one processor).
constexpr int64_t kSideBySideObjectFiles = 16;

}  // namespace

bool gWriteObjectFile(CCompilePreprocessor& context, PRG_DOC_ENTRY& entry) {
    return context.compile_cache && WriteObjectFile(context, entry, context.compile_cache->GetWriter());
}

void gWriteObjectFiles(CCompilePreprocessor& context) {
    CPrgDocList* documents = context.documents;
    CCompileCacheRun* run = context.compile_cache;
    if (!documents || !run) return;
    const int64_t count = documents->GetCount();
    // With fewer than 16 documents a single worker writes them all.
    const size_t workers = count >= kSideBySideObjectFiles ? kBuildStepWorkers : 1;
    // This thread writes with the run's writer, every other one with its own.
    std::vector<std::unique_ptr<CCompileCacheRun::CWriter>> writers(workers);
    for (size_t w = 1; w < workers; ++w) writers[w] = std::make_unique<CCompileCacheRun::CWriter>();
    gForEachSideBySide(size_t(count), workers, [&](size_t d, size_t worker) {
        // A failed write is not reported here; the atomic save leaves any earlier file in place.
        WriteObjectFile(context, *documents->GetAt(int64_t(d)), worker == 0 ? run->GetWriter() : *writers[worker]);
    });
}
