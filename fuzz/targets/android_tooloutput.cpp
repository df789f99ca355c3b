// What the build reads from its tools and folders: the version that
// "java -version" prints, and the API level and SDK folder in the path of an
// android.jar. What they answer is checked against what they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../fuzzinput.h"
#include "android/apk/toolchain.h"
#include "foundation/membuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data, size));
    int major = 0, minor = 0;
    if (gParseJdkVersion(text.c_str(), &major, &minor)) {
        if (major < 0 || major > 1000 || minor < 0 || minor > 1000) abort();
    }
    int64_t level = -1;
    CMemBuffer root;
    if (ParseAndroidJarPath(text.c_str(), &level, &root)) {
        if (level <= 0 || level > 999999999) abort();
        const std::u16string prefix(root.GetText() ? root.GetText() : u"");
        if (text.compare(0, prefix.size(), prefix) != 0) abort();
    }
    return 0;
}
