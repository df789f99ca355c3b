// The generated files written beside the generation, with the generation's
// messages held back until the writes are over.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "android/output/paoutputgen.h"
#include "android/precompile/messageouter.h"

struct CGeneratedFileWriter::Impl {
    // A message, or (file >= 0) the place of a file's messages.
    struct Entry {
        CPrgElement* element;
        int32_t kind;
        std::u16string text;
        int64_t file;
    };
    std::vector<Entry> entries;
    // Handed over, in order; the thread writes files[next...] and moves
    // `done` on.
    std::deque<GENERATED_FILE> files;
    std::mutex lock;
    std::condition_variable wake;
    size_t queued = 0, done = 0;
    bool ending = false;
    std::thread thread;
    bool threadless = false;  // no thread to be had: each file written at once

    void Run() {
        for (;;) {
            GENERATED_FILE* file = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return ending || done < queued; });
                if (done == queued) return;
                file = &files[done];  // a deque keeps its elements in place
            }
            gWriteGeneratedFile(*file);
            {
                std::lock_guard<std::mutex> guard(lock);
                ++done;
            }
        }
    }
};

CGeneratedFileWriter::CGeneratedFileWriter(IMessageOuter* const* sink)
    : sink_(sink), self_(this), impl_(std::make_unique<Impl>()) {}

CGeneratedFileWriter::~CGeneratedFileWriter() { Finish(); }

intptr_t CGeneratedFileWriter::OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) {
    impl_->entries.push_back({element, kind, text ? text : u"", -1});
    return 0;
}

void CGeneratedFileWriter::WriteUtf8File(const char16_t* text, const char16_t* path, CPrgElement* element) {
    if (!text || !text[0]) return;
    Impl& w = *impl_;
    if (!w.thread.joinable() && !w.threadless) {
        try {
            w.thread = std::thread([&w] { w.Run(); });
        } catch (const std::system_error&) {
            w.threadless = true;
        }
    }
    w.entries.push_back({nullptr, 0, u"", int64_t(w.files.size())});
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.files.push_back(GENERATED_FILE{text, path ? path : u"", element});
        if (w.threadless) {
            gWriteGeneratedFile(w.files.back());
            ++w.done;
        }
        ++w.queued;
    }
    w.wake.notify_one();
}

void CGeneratedFileWriter::Finish() {
    Impl& w = *impl_;
    if (w.thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(w.lock);
            w.ending = true;
        }
        w.wake.notify_one();
        w.thread.join();
    }
    std::vector<Impl::Entry> entries;
    entries.swap(w.entries);
    for (const Impl::Entry& entry : entries) {
        if (entry.file >= 0) gReportGeneratedFile(w.files[size_t(entry.file)], sink_);
        else if (sink_ && *sink_) (*sink_)->OutputMessage(entry.element, entry.kind, entry.text.c_str());
    }
    w.files.clear();
    w.queued = w.done = 0;
    w.ending = false;
}
