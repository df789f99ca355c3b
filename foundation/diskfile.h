// Files under the file streams: an abstract file and the disk file over a
// standard-library FILE handle.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/object.h"

// Origins of Seek.
enum : int { FILE_SEEK_SET = 0, FILE_SEEK_CUR = 1, FILE_SEEK_END = 2 };
// Modes of Open.
enum : int { FILE_OPEN_READ = 0, FILE_OPEN_WRITE = 1 };

class CBaseFile : public CCommonBaseWithDestroyer {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CBaseFile");
        return record;
    }
    virtual const HASHED_NAME& GetClassInfo() const { return ClassName(); }
    virtual bool IsKindOf(const HASHED_NAME& name) const { return gIsSameName(name, ClassName()); }
    // Bytes actually read.
    virtual int64_t Read(void* buf, int64_t n) = 0;
    // True when all n bytes were written.
    virtual bool Write(const void* data, int64_t n) = 0;
    // False when the file could not write out what it still held.
    virtual bool Close() = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual bool IsEof() = 0;
    virtual int64_t GetSize() = 0;
    virtual bool Open(const char16_t* path, int mode) = 0;
};

class CDiskFile : public CBaseFile {
    DECLARE_CLASS_INFO(CDiskFile, CBaseFile)
public:
    CDiskFile() = default;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;
    ~CDiskFile() override;

    int64_t Read(void* buf, int64_t n) override;
    bool Write(const void* data, int64_t n) override;
    bool Close() override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    bool IsEof() override;
    int64_t GetSize() override;
    // Mode 0 reads ("rb"), mode 1 writes ("wb"); other modes fail. Stored
    // paths may use '\' or '/'.
    bool Open(const char16_t* path, int mode) override;

    bool IsOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    bool reading_ = false;
};
