// The generation record ("compile.qgen" in the object folder): what the last
// build that generated the Android project without any message generated it
// from, and what it left. A build whose documents are all unchanged (every
// program file still has its recorded stamp, so nothing is loaded, or the
// pre-processor deferred its run) leaves the generated project in place, or
// restores the kept copy into an emptied Android project folder, when the
// record still matches in every part:
//   - the inputs the generator reads besides the documents: the plug-in
//     module itself, the compiler version, the pre-processor's run record
//     (the documents' names and stamps, the build signature), the request's
//     flags, names and folders, the plug-in's resource folder, every
//     effective project setting, the pinyin helper's module (the ASCII
//     output names), each control helper's name, handle and module, the
//     real paths of the project and of the Android project folder;
//   - the loaded documents: each one's path and real path, and the path and
//     stamp of its object file, from which its tree is restored;
//   - the program files as loaded (path and stamp of each file of the
//     request), kept only when none of them changed within two seconds
//     before they were stamped: with these the next build can tell that
//     nothing changed without loading any document;
//   - every file and folder the generation read (PA_OUTPUT_INPUT::note_read),
//     stamped just before it was read;
//   - the generated project: every entry below the Android project folder
//     with its stamp, as the generation left it;
//   - the kept copy of the generated project ("compile.qgen.project" beside
//     the record, brought up to date right after the generation, before
//     the APK step):
//     every entry below it with its stamp, as the copy left it; a build
//     whose Android project folder is empty (the IDE's build empties it)
//     restores the project from this copy instead of generating it;
//   - the debug information the build saved afterwards (a debug build's
//     ".dbg" file; for a release build a copy beside the record,
//     "compile.qgen.dbg"), which a build that reuses the project loads for
//     the APK step's messages and the result record;
// and it holds what the driver keeps from the generation (the API levels,
// the application package, the start class's output name).
//
// A stamp is the kind of the entry and, for a file, its size, modification
// and change times, inode and device; a missing entry has a stamp of its
// own. A record that is missing, damaged, of another form or that differs
// in any part means "changed": the build restores and generates as always.
//
// Record file (little-endian): u32 magic 0x0133C57E, u32 form, nine parts
// (each u64 byte count and the bytes: inputs, documents, program files,
// read list, read stamps, results, generated tree, kept copy's tree,
// debug-information stamp), u64 check word over every byte before it
// (FNV-1a).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CRealPathCache;

inline constexpr const char16_t* kGenerationRecordFileName = u"compile.qgen";
inline constexpr const char16_t* kGeneratedCopyFolderName = u"compile.qgen.project";

// The kept APK ("compile.qapk.apk" in the object folder): a real copy of the
// APK that the last APK step without any warning wrote, made right after
// it, and its record ("compile.qapk"). A build that reused the generated
// project (left in place or restored from the kept copy) and whose APK
// inputs all hold restores the kept APK into the linker output instead of
// running the tools. The record holds
//   - the generation it was built from: the generation record's results,
//     kept copy's tree, debug-information stamp and inputs;
//   - the APK step's inputs: the request's names, folders and flags, every
//     effective project setting, the plug-in module, the SDK and JDK roots
//     and their settings, the toolchain's every tool and jar with its stamp
//     (the step runs exactly those), the platform library chosen and the
//     platform folders' names, the signing settings, the keystore's stamp
//     and the password file's path and stamp (never a password);
//   - the kept APK's stamp as the copy left it.
// A step that runs removes both first; anything missing, damaged or
// different means the step runs.
// Record file: u32 magic 0x0133C5A9, u32 form, the three parts as above
// (u64 byte count and bytes each), u64 check word (FNV-1a).
inline constexpr const char16_t* kApkRecordFileName = u"compile.qapk";
inline constexpr const char16_t* kKeptApkFileName = u"compile.qapk.apk";

// A byte string that record parts are written into.
class CGenRecordBytes {
public:
    void U32(uint32_t v) { Raw(&v, sizeof v); }
    void U64(uint64_t v) { Raw(&v, sizeof v); }
    void I64(int64_t v) { Raw(&v, sizeof v); }
    void Text(const std::u16string& t) {
        U64(t.size());
        Raw(t.data(), t.size() * sizeof(char16_t));
    }
    void Text(const char16_t* t) { Text(std::u16string(t ? t : u"")); }
    void Bytes(const std::string& b) {
        U64(b.size());
        bytes += b;
    }
    void Raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
    std::string bytes;
};

// Reads the parts that CGenRecordBytes wrote; every read fails past the end.
class CGenRecordReader {
public:
    explicit CGenRecordReader(const std::string& bytes) : bytes_(bytes) {}
    bool U32(uint32_t& v) { return Raw(&v, sizeof v); }
    bool U64(uint64_t& v) { return Raw(&v, sizeof v); }
    bool I64(int64_t& v) { return Raw(&v, sizeof v); }
    bool Text(std::u16string& t);
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    bool Raw(void* p, size_t n);
    const std::string& bytes_;
    size_t at_ = 0;
};

// Stamps (see above) appended to out. A file: stat (links followed, as the
// generator's reads follow them). A tree: every entry below the folder in
// name order, relative path, kind, and the file stamp of each file and the
// target of each symbolic link. Names: the folder's entry names in order,
// each with whether it is a folder.
void gStampGenFile(const std::u16string& path, CGenRecordBytes& out);
void gStampGenTree(const std::u16string& folder, CGenRecordBytes& out);
void gStampGenNames(const std::u16string& folder, CGenRecordBytes& out);
// The program files' part: the count, then each path and its file stamp.
// settled_before (nanoseconds since 1970, 0: no check): false when a file
// is missing or its modification or change time is not before that
// instant, so that a change in the same clock tick as the stamping could
// have left the same stamp.
bool gStampGenSources(const char16_t* const* paths, int64_t count, int64_t settled_before, CGenRecordBytes& out);
// The documents part stamped again: each entry's real path and its object
// file's stamp as they are now; false for a part that does not read.
bool gStampGenDocumentsAgain(const std::string& part, CGenRecordBytes& out);
// Appends one document's entry to a documents part; real paths through
// `real_paths` where one is given.
void gStampGenDocument(const std::u16string& path, const std::u16string& object_file, CGenRecordBytes& out,
                       CRealPathCache* real_paths = nullptr);

// The reads of one generation, each stamped when it is told (the first time
// a path is told under a kind).
class CGenerationReads {
public:
    // PA_OUTPUT_INPUT::note_read (user: this object).
    static void Note(void* user, int32_t kind, const std::u16string& path);
    // The list (kind and path of each read) and the stamps, in the order told.
    const CGenRecordBytes& GetList() const { return list_; }
    const CGenRecordBytes& GetStamps() const { return stamps_; }
    // Stamps again, now, the reads a stored list names; false for a list
    // that does not read exactly.
    static bool StampListAgain(const std::string& list, CGenRecordBytes& stamps);

private:
    std::set<std::pair<int32_t, std::u16string>> seen_;
    CGenRecordBytes list_;
    CGenRecordBytes stamps_;
};

// The parts of a record, in file order.
struct GEN_RECORD_PARTS {
    std::string inputs, documents, sources, read_list, read_stamps, results, tree, kept, debug_info;
};

// The record file's bytes of the parts (with the header and check word),
// and back; Parse is false for anything that is not exactly one record.
std::string gFormatGenerationRecord(const GEN_RECORD_PARTS& parts);
bool gParseGenerationRecord(const std::string& bytes, GEN_RECORD_PARTS& parts);

// The parts of a kept APK's record, in file order.
struct APK_RECORD_PARTS {
    std::string generation, inputs, kept;
};
std::string gFormatApkRecord(const APK_RECORD_PARTS& parts);
bool gParseApkRecord(const std::string& bytes, APK_RECORD_PARTS& parts);

// The record file in the object folder; false without an object folder.
bool gGenerationRecordPath(const char16_t* object_folder, std::u16string& out);
// The kept APK's record and the kept APK; false without an object folder.
bool gApkRecordPath(const char16_t* object_folder, std::u16string& out);
bool gKeptApkPath(const char16_t* object_folder, std::u16string& out);
// Reads the file (a regular file of reasonable size); false otherwise.
bool gLoadGenerationRecord(const std::u16string& path, std::string& bytes);
// Writes it atomically (temporary file and rename).
bool gStoreGenerationRecord(const std::u16string& path, const std::string& bytes);
// Removes it; true when it is gone.
bool gRemoveGenerationRecord(const std::u16string& path);

// The kept copy's folder in the object folder; false without an object folder.
bool gGeneratedCopyPath(const char16_t* object_folder, std::u16string& out);
// Copies every entry below the folder `from` into the folder `to`, which
// exists: folders with their modes, files as real copies (a clone where the
// file system shares blocks, else copy_file_range; never a link) with their
// modes and modification times. Appends the stamps of both trees as
// gStampGenTree would write them, each file's as it stood once copied.
// False for a link or any other kind of entry, a file that changes while
// copied, or any failed call; what was made by then stays for the caller
// to remove, and the stamps are then incomplete.
bool gCopyGeneratedTree(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                        CGenRecordBytes& to_stamp);
// Brings the copy `to` (made when missing; anything but a folder there is
// removed first) to hold what the folder `from` holds, keeping what already
// matches: a folder of the copy stays (its mode set to the source's); a
// file of the copy that is a regular file of its own (one name, not a
// link) with the source's size and bytes stays, its mode and modification
// time set to the source's; anything else of a name is removed and made
// anew as gCopyGeneratedTree makes it, and every entry the source no longer
// has is removed (a folder with all it holds). No link in the copy is
// followed. The stamps, and what is false, as for gCopyGeneratedTree.
bool gRefreshGeneratedCopy(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                           CGenRecordBytes& to_stamp);
// One regular file copied as gCopyGeneratedTree copies it into `to`, which
// must not exist; both files' stamps as gStampGenFile writes them, each as
// it stood once copied. False for anything else, a file that changes while
// copied or any failed call (a partial `to` is left for the caller).
bool gCopyKeptFile(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                   CGenRecordBytes& to_stamp);
// Test hook: called with `to` once gCopyKeptFile has copied into it, before
// it answers (so that a test can stop the process there); null: none.
void gSetKeptFileCopyHook(void (*hook)(const std::u16string& to));
