// Opened plug-in documents.
//
// Every document file the IDE works with is opened through the document
// manager whose document types list the file's extension. A CQinComDoc holds
// one such file: its path and the plug-in's document. The application keeps
// them in one table so that a file opened from several places (the solution
// tree, a view, a build) is one object, and drops those that only the table
// still holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/documentcontract.h"
#include "ide/core/hostoutput.h"
#include "ide/core/plugincontract.h"

// The message of a document path that is there but is no regular file (a
// folder, a FIFO, a device, a socket): such a path is never opened. Empty
// for any other path.
std::u16string gNotRegularFileMessage(const std::u16string& path);

// Why a document is not saved to a path that now leads through another
// folder than the one its file was read from or saved in.
inline constexpr char16_t kFolderNotAsReadReason[] = u"路径所经的文件夹已不是读入该文件时的文件夹";

class CQinComDoc : public CCommonRefBase {
public:
    // A path with a '\' or '/' separator; the text is kept as given.
    explicit CQinComDoc(const std::u16string& path);
    ~CQinComDoc() override;

    // Makes sure the document is loaded and current: a document shown in a
    // view is never reloaded (one that was dropped is loaded); one whose file changed (size or last-write
    // time) is loaded again; a missing file drops it. Messages go to `error`.
    bool Refresh(const std::vector<IComQDocManager*>& managers, CMemBuffer& error);

    // Drops the document (and the file's size and time), so that the next
    // Refresh loads the file again.
    void ForgetDocument();
    // Takes over a document (and its reference) that now matches the file:
    // a document saved to this path elsewhere. The file's size and time are
    // taken now, or, from `stamped_from` (a file renamed to this path), the
    // size and time that file had when its document was read or saved, so
    // that a change another program made before the rename still counts.
    void TakeDocument(CComQDocument* document, const CQinComDoc* stamped_from = nullptr);
    // Which file the document was read from or saved to, and how its path
    // reached it (through a symbolic link, with the link's text; through
    // which folder, 0 and 0 when not known).
    struct FILE_ID {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool through_link = false;
        std::string link_text;
        uint64_t folder_device = 0;
        uint64_t folder_inode = 0;
    };
    // What the path holds now beside the file the document was read from or
    // saved to.
    enum class PathState {
        kAsRead,      // that file, unchanged; or not known (no document, or
                      // a file that did not exist), or the path cannot be looked at
        kChanged,     // a regular file, reached as then, that is another
                      // file or changed (size or last-write time)
        kGone,        // nothing (another program removed or renamed it)
        kOtherThing,  // something else: a link where the file stood or
                      // one that names another place now, a link that
                      // leads nowhere, a folder, a FIFO, a device; or
                      // anything reached through another folder
    };
    PathState StateSinceRead() const;
    // StateSinceRead is kChanged.
    bool FileChangedSinceRead() const;
    // StateSinceRead is kGone or kOtherThing: the path no longer holds the
    // regular file read.
    bool FileGoneSinceRead() const;
    // Whether the path is a symbolic link that it was not when the document
    // was read or saved (or one that names another place now): a save that
    // is to land at the path replaces it instead of writing through it.
    bool HoldsLinkNotRead() const;
    // Whether the path now leads through another folder than the one the
    // file was read from or saved in (a folder on the way replaced by a
    // link, or by another folder): what stands at the path there is not
    // the file read, and a save that is to land at the path writes no file
    // over it.
    bool LeadsThroughAnotherFolder() const;
    // The document was just saved to the file: its size and time are taken.
    void NoteSaved() { StampFile(); }
    // Which file (device and inode) the document was read from or saved to;
    // false when none is known.
    bool GetFileRead(uint64_t& device, uint64_t& inode) const;
    // Whether `path` reaches that file as it was read or saved (its size
    // and last-write time too, as a rename leaves them).
    bool FileReadIsAt(const std::u16string& path) const;

    const std::u16string& GetPath() const { return path_; }
    uint32_t GetPathHash() const { return path_hash_; }
    CComQDocument* GetDocument() const { return document_; }
    int64_t GetViewCount() const { return view_count_; }
    void AddView() { ++view_count_; }
    void RemoveView() {
        if (view_count_ > 0) --view_count_;
    }

    // The hash of a path: h = h * 5 + unit with 'a'-'z' taken in upper case,
    // stored as (h | 1) & 0x7FFFFFFF. Equal paths have equal hashes; paths
    // are then compared exactly.
    static uint32_t HashPath(const std::u16string& path);

private:
    friend class CQinComDocTable;
    void ReleaseDocument();
    bool StampFile();
    // The file read is now at `path` (another program renamed it): the
    // entry goes there with its document and the stamp it was read with.
    void FollowFileTo(const std::u16string& path);

    std::u16string path_;
    uint32_t path_hash_;
    CComQDocument* document_ = nullptr;
    int64_t view_count_ = 0;
    uint32_t file_size_ = 0;
    int64_t write_time_ = 0;  // nanoseconds since the epoch
    FILE_ID file_id_;
};

class CQinComDocTable : public IOutputDocumentLookup {
public:
    static constexpr int64_t kPurgeIntervalMs = 15000;

    CQinComDocTable() = default;
    ~CQinComDocTable() { ReleaseAll(); }
    CQinComDocTable(const CQinComDocTable&) = delete;
    CQinComDocTable& operator=(const CQinComDocTable&) = delete;

    // The document managers in load order (the plug-in host's list, which
    // outlives the table).
    void SetDocManagers(const std::vector<IComQDocManager*>* managers) { managers_ = managers; }
    // The clock of the purge in milliseconds (a steady clock by default).
    void SetTickSource(std::function<int64_t()> ticks) { ticks_ = std::move(ticks); }

    // The document of a path, opened and loaded when needed, with one
    // reference for the caller; null (and the reason in `error`) when the
    // file cannot be opened. A relative path is taken against the current
    // directory.
    CQinComDoc* FindOrOpen(const char16_t* path, CMemBuffer& error);
    // The table's document of a path, or null; adds no reference.
    CQinComDoc* Find(const std::u16string& path) const;
    // At most once per kPurgeIntervalMs: releases the documents that only
    // the table holds.
    void Purge();
    // The document's unsaved changes are given up: the held document is
    // loaded again from its file (or dropped when that fails), so that
    // whoever holds it next reads what the file holds.
    void DiscardChanges(CQinComDoc* doc);
    // A document saved to another path belongs to that path from now on:
    // the table's entry of `to_path` (made when missing) takes `from`'s
    // document, and `from` loads its own file again. `renamed`: the file
    // itself was renamed to `to_path` (not saved there), and the document
    // keeps the stamp it was read with. The entry of `to_path` with one
    // reference for the caller; null when `to_path` is empty or equal to
    // `from`'s path.
    CQinComDoc* MoveDocument(CQinComDoc* from, const std::u16string& to_path, bool renamed = false);
    // Files that another program renamed: each entry of `moves` takes its
    // new path, keeping its document and the stamp it was read with (a
    // change of the file since still asks at the next save), so that the
    // windows showing it follow the file. An entry at one of the new paths
    // that does not move itself leaves the table (its document is another
    // file's); who holds it looks the path up again. One that a window
    // shows stays, and the move onto its path is not made.
    void FollowRenamedFiles(const std::vector<std::pair<CQinComDoc*, std::u16string>>& moves);
    // Releases every document and leaves the table empty.
    void ReleaseAll();

    int64_t GetCount() const { return int64_t(docs_.size()); }
    CQinComDoc* GetAt(int64_t i) const { return docs_[size_t(i)]; }

    // IOutputDocumentLookup: the path of the open document whose plug-in
    // document (or CQinComDoc) is `object`.
    const char16_t* GetOpenDocumentPath(void* object) override;

private:
    int64_t Now() const;
    const std::vector<IComQDocManager*>& Managers() const;

    const std::vector<IComQDocManager*>* managers_ = nullptr;
    std::function<int64_t()> ticks_;
    std::vector<CQinComDoc*> docs_;
    int64_t next_purge_ = 0;
};
