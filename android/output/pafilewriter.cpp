// The generated files written beside the generation, with the generation's
// messages held back until the writes are over.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "android/output/paoutputgen.h"
#include "android/precompile/messageouter.h"
#include "foundation/membuffer.h"
#include "foundation/pathutil.h"
#include "platform/cpus.h"

namespace {

// The most threads that write the files. Making a file costs the file
// system a search for a free entry that grows with the files removed
// lately, and the files of a large program go to many folders: a few
// writers keep up with the generation where one does not.
constexpr size_t kMostFileWriters = 4;

}  // namespace

struct CGeneratedFileWriter::Impl {
    // A message, or (file >= 0) the place of a file's messages.
    struct Entry {
        CPrgElement* element;
        int32_t kind;
        std::u16string text;
        int64_t file;
    };
    std::vector<Entry> entries;
    // Handed over, in order. Each file goes to the writer its folder picks,
    // so that writes to one path keep their order.
    std::deque<GENERATED_FILE> files;
    // A writer, started when its first file comes; without a thread of
    // its own, its files are written at once.
    struct Lane {
        std::deque<size_t> queue;
        std::thread thread;
        bool at_once = false;
    };
    std::vector<Lane> lanes{std::max<size_t>(1, std::min<size_t>(kMostFileWriters, size_t(gUsableCpuCount())))};
    std::mutex lock;
    std::condition_variable wake;
    bool ending = false;

    void Run(size_t lane) {
        for (;;) {
            GENERATED_FILE* file = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock);
                std::deque<size_t>& queue = lanes[lane].queue;
                wake.wait(guard, [&] { return ending || !queue.empty(); });
                if (queue.empty()) return;
                file = &files[queue.front()];  // a deque keeps its elements in place
                queue.pop_front();
            }
            gWriteGeneratedFile(*file);
        }
    }
};

CGeneratedFileWriter::CGeneratedFileWriter(IMessageOuter* const* sink, std::u16string folder, std::u16string set_aside)
    : sink_(sink), self_(this), folder_(std::move(folder)), set_aside_(std::move(set_aside)),
      impl_(std::make_unique<Impl>()) {}

CGeneratedFileWriter::~CGeneratedFileWriter() { Finish(); }

intptr_t CGeneratedFileWriter::OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) {
    impl_->entries.push_back({element, kind, text ? text : u"", -1});
    return 0;
}

void CGeneratedFileWriter::WriteUtf8File(const char16_t* text, const char16_t* path, CPrgElement* element) {
    if (!text || !text[0]) return;
    Impl& w = *impl_;
    // One writer a folder: files made in one folder wait for each other.
    CMemBuffer folder;
    const size_t index = std::hash<std::u16string_view>()(gGetDirectoryPart(path ? path : u"", folder)) % w.lanes.size();
    Impl::Lane& lane = w.lanes[index];
    if (!lane.thread.joinable() && !lane.at_once) {
        try {
            lane.thread = std::thread([&w, index] { w.Run(index); });
        } catch (const std::system_error&) {
            lane.at_once = true;
        }
    }
    w.entries.push_back({nullptr, 0, u"", int64_t(w.files.size())});
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.files.push_back(GENERATED_FILE{text, path ? path : u"", element});
        const std::u16string& made = w.files.back().path;
        if (!folder_.empty() && !set_aside_.empty() && made.size() > folder_.size() &&
            made.compare(0, folder_.size(), folder_) == 0) {
            w.files.back().set_aside_folder = set_aside_;
            w.files.back().set_aside = made.substr(folder_.size());
        }
        if (lane.at_once) {
            gWriteGeneratedFile(w.files.back());
            return;
        }
        lane.queue.push_back(w.files.size() - 1);
    }
    w.wake.notify_all();
}

void CGeneratedFileWriter::Finish() {
    Impl& w = *impl_;
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.ending = true;
    }
    w.wake.notify_all();
    for (Impl::Lane& lane : w.lanes) {
        if (lane.thread.joinable()) lane.thread.join();
        lane.at_once = false;
    }
    std::vector<Impl::Entry> entries;
    entries.swap(w.entries);
    for (const Impl::Entry& entry : entries) {
        if (entry.file >= 0) gReportGeneratedFile(w.files[size_t(entry.file)], sink_);
        else if (sink_ && *sink_) (*sink_)->OutputMessage(entry.element, entry.kind, entry.text.c_str());
    }
    w.files.clear();
    w.ending = false;
}
