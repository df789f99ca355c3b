// The documents of a finished build, released on a thread of their own: a
// program of 100,000 elements takes tens of milliseconds to free, which the
// user would otherwise wait for at the end of every build.
#pragma once

#include <thread>

class CPrgDocList;

class CDocumentReleaser {
public:
    CDocumentReleaser() = default;
    ~CDocumentReleaser() { Wait(); }
    CDocumentReleaser(const CDocumentReleaser&) = delete;
    CDocumentReleaser& operator=(const CDocumentReleaser&) = delete;

    // Takes every document of the list (which is left empty) and releases
    // them beside the caller, after what an earlier call handed over. The
    // documents must be the caller's alone: nothing else may hold them.
    void ReleaseBeside(CPrgDocList& documents);
    // Returns once everything handed over is released.
    void Wait();

private:
    std::thread thread_;
};
