#include "progdoc/prgdocfile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/rc4.h"
#include "foundation/stream.h"
#include "platform/cpus.h"
#include "platform/heapkit.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/rowcounter.h"

namespace {

// The fewest bytes an element takes in the stored form (its list entry,
// record and content with empty texts).
constexpr int64_t kMinStoredElementBytes = 116;
// From this size on, a helper thread makes the keystream while the reader
// parses (starting it costs about as much as reading a few kilobytes), when
// there is a second processor to run it on.
constexpr int64_t kKeystreamAheadBytes = 256 * 1024;
// The most keystreams a share keeps (a build's object files come from a
// writer per processor).
constexpr size_t kMostSharedKeystreams = 32;

thread_local CPrgDocKeystreamShare* t_keystream_share = nullptr;

bool IsPermutation(const uint8_t* s) {
    bool seen[256] = {};
    for (int k = 0; k < 256; ++k) {
        if (seen[s[k]]) return false;
        seen[s[k]] = true;
    }
    return true;
}

// Reads the whole form into `doc` (an empty scratch document) and numbers its rows.
// A comment line saved with its text in the main text (and an empty comment
// field) gets it in the comment field.
void MoveOldCommentLineText(CPrgElement* line) {
    if (line->GetType() != PRG_COMMENT || !line->GetComment().IsTextEmpty() || !line->GetText()[0]) return;
    const std::u16string text = line->GetText();
    line->SetCommentLineText(text.c_str());
}

bool ReadDocument(CBaseInputStream& stream, CPrgDocData& doc, void* context) {
    uint32_t magic = 0;
    int32_t extension_count = 0, version = 0;
    stream.ReadUInt32(magic);
    stream.ReadInt32(extension_count);
    stream.ReadInt32(version);
    if (!stream.IsOk() || magic != PRG_DOC_MAGIC || extension_count < 0) return false;
    if (version != PRG_DOC_VERSION) {
        if (version == 1) stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    RC4_STATE state;
    int32_t i = 0, j = 0, reserved = 0;
    stream.ReadExact(state.s, 256);
    stream.ReadInt32(i);
    stream.ReadInt32(reserved);
    stream.ReadInt32(j);
    stream.ReadInt32(reserved);
    if (!stream.IsOk()) return false;
    if (!IsPermutation(state.s) || uint32_t(i) > 255 || uint32_t(j) > 255) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    state.i = uint32_t(i);
    state.j = uint32_t(j);
    if (CRc4SharedKeystream* shared = CPrgDocKeystreamShare::For(state)) {
        stream.SetSharedCipher(shared);
    } else {
        stream.SetCipherState(&state);
        if (stream.GetBytesLeft() >= kKeystreamAheadBytes && gUsableCpuCount() > 1) stream.RunKeystreamAhead();
    }

    if (!stream.CheckCount(extension_count, 8)) return false;
    for (int32_t k = 0; k < extension_count; ++k) {
        int32_t kind = 0, length = 0;
        stream.ReadInt32(kind);
        stream.ReadInt32(length);
        if (!stream.IsOk() || kind < 0 || length < 0) return false;
        // A block longer than what is left cannot be skipped; say so before
        // the keystream is run over it.
        if (length > stream.GetBytesLeft()) {
            stream.SetError(STREAM_ERR_SKIP);
            return false;
        }
        if (!stream.SkipBuffered(length)) return false;
    }
    int64_t next_id = 0;
    if (!stream.ReadInt64(next_id)) return false;
    doc.SetNextId(next_id);
    // Ids are handed out from 1, so the next id bounds the element count;
    // the bytes left bound it too (the number is not trusted).
    doc.ReserveIds(std::min<int64_t>(next_id, stream.GetBytesLeft() / kMinStoredElementBytes));
    CPrgElementGroup& root = doc.GetRootGroup();
    // The placement check, the id survey and the numbering ride on the read,
    // while each element is at hand.
    CPrgRowCounter rows;
    PRG_READ_TALLY tally;
    tally.rows = &rows;
    if (!gReadElementGroupNumbered(stream, root, context, tally)) return false;
    if (root.IsEmpty() || root.GetElementAt(0)->GetType() != PRG_PACKAGE) return false;
    doc.SetRowCount(rows.row, rows.serial - 1);
    const uint64_t largest = tally.largest;

    // Every id once: a later element with an id seen before would have taken
    // the earlier one's place in the id map.
    if (tally.count != doc.GetIdMapCount()) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    // Comment lines stand at the top level and among a class's members. An
    // earlier editor kept a line's text in its main text; it moves to the
    // comment field, where the editor and the compiler read it.
    for (int64_t i = 0; i < root.GetCount(); ++i) {
        CPrgElement* top = root.GetElementAt(i);
        MoveOldCommentLineText(top);
        if (top->GetType() != PRG_CLASS || !top->GetChildGroup(1)) continue;
        CPrgElementGroup* members = top->GetChildGroup(1);
        for (int64_t k = 0; k < members->GetCount(); ++k) MoveOldCommentLineText(members->GetElementAt(k));
    }
    // New elements must get ids above every id present.
    if (uint64_t(doc.GetNextId()) < largest) doc.SetNextId(int64_t(largest));
    return true;
}

}  // namespace

bool gCheckElementTree(const CPrgElement* element, CMemBuffer* failures) {
    bool ok = true;
    if (!element->IsPlacementValid()) {
        if (!failures) return false;
        failures->AppendPointer(element);
        ok = false;
    }
    for (int g = 0; g < 2; ++g) {
        const CPrgElementGroup* group = element->GetChildGroup(g);
        if (!group) continue;
        for (int64_t i = 0; i < group->GetCount(); ++i) {
            if (!gCheckElementTree(group->GetElementAt(i), failures)) {
                if (!failures) return false;
                ok = false;
            }
        }
    }
    return ok;
}

bool CPrgDocData::Save(CBaseOutputStream& stream) { return SaveSharingKeystream(stream, nullptr); }

bool CPrgDocData::SaveSharingKeystream(CBaseOutputStream& stream, CRc4SharedKeystream* shared) {
    stream.WriteUInt32(PRG_DOC_MAGIC);
    stream.WriteInt32(0);
    stream.WriteInt32(PRG_DOC_VERSION);
    RC4_STATE state;
    if (shared) {
        state = shared->GetStart();
    } else if (!gRc4NewRandomState(&state)) {
        stream.SetError(STREAM_ERR_WRITE);
        return false;
    }
    stream.WriteBytes(state.s, 256);
    stream.WriteInt32(int32_t(state.i));
    stream.WriteInt32(0);
    stream.WriteInt32(int32_t(state.j));
    stream.WriteInt32(0);
    if (shared) stream.SetSharedCipher(shared);
    else stream.SetCipherState(&state);
    stream.WriteInt64(next_id_);
    bool saved = stream.IsOk() && gWriteElementGroup(stream, root_);
    stream.SetCipherState(nullptr);
    return saved && stream.IsOk();
}

bool CPrgDocData::Load(CBaseInputStream& stream, void* context) {
    // The old content waits in a holder while the new one is read in place
    // (reading into a scratch document would mean re-pointing every new
    // element to this one); a failed load puts it back, so it changes
    // nothing.
    CPrgDocData* held = new CPrgDocData;
    held->CPrgDocData::ResetContent();
    SwapContent(*held);
    bool loaded = false;
    {
        // A document names the same types and variables again and again.
        CConstTextPoolBatch texts;
        loaded = ReadDocument(stream, *this, context);
    }
    stream.SetCipherState(nullptr);
    if (!loaded) SwapContent(*held);
    held->Release();
    return loaded;
}

CPrgDocKeystreamShare::CPrgDocKeystreamShare() {
    if (t_keystream_share) return;
    t_keystream_share = this;
    active_ = true;
}

CPrgDocKeystreamShare::~CPrgDocKeystreamShare() {
    if (active_) t_keystream_share = nullptr;
}

CRc4SharedKeystream* CPrgDocKeystreamShare::For(const RC4_STATE& state) {
    CPrgDocKeystreamShare* share = t_keystream_share;
    if (!share) return nullptr;
    for (const auto& keystream : share->keystreams_) {
        const RC4_STATE& start = keystream->GetStart();
        if (start.i == state.i && start.j == state.j && std::memcmp(start.s, state.s, sizeof state.s) == 0)
            return keystream.get();
    }
    if (share->keystreams_.size() >= kMostSharedKeystreams) return nullptr;
    share->keystreams_.push_back(std::make_unique<CRc4SharedKeystream>(state));
    return share->keystreams_.back().get();
}
