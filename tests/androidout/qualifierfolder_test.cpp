// Qualifier folder keys against aapt itself: every spelling of a set of
// qualifiers goes into its own layout folder (with a file name of its own,
// so that aapt accepts them all), and the folders aapt writes into the
// package say which spellings it reads as one folder. Two qualifiers have
// the same folder key exactly when aapt files them together.
#include "android/designer/androidqualifier.h"
#include "platform/wtext.h"
#include "tooltest.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

// Qualifiers with every kind of slot, each in several spellings: letter
// case, leading zeros, the version aapt implies written out or lower, v0.
std::vector<std::u16string> Spellings() {
    const std::u16string bases[] = {
        u"", u"en", u"en-rUS", u"zh-rCN-land", u"mcc310", u"mcc310-mnc4", u"mcc310-mnc0", u"mcc460-mnc00-zh",
        u"mcc310-mnc410", u"sw600dp", u"sw0dp", u"w820dp-h400dp", u"small", u"long", u"hdpi", u"nodpi", u"tvdpi",
        u"car", u"night", u"desk-notnight", u"ldrtl", u"port-v21", u"v13", u"xlarge-land-v11", u"sw320dp-v21",
        u"12key", u"keyshidden-navhidden-dpad", u"television-v13", u"finger-qwerty", u"de-rAT-large-xhdpi-v9",
        // the largest numbers aapt keeps (in 16 bits)
        u"sw65535dp", u"w65535dp-h65535dp", u"v65535", u"land-v65534"};
    // The base with each '-' separated part changed by `change`.
    auto each_part = [](const std::u16string& base, auto change) {
        std::u16string out, part;
        for (size_t i = 0; i <= base.size(); ++i) {
            if (i < base.size() && base[i] != u'-') {
                part += base[i];
                continue;
            }
            if (!out.empty() || i > part.size()) out += u'-';
            out += change(part);
            part.clear();
        }
        return out;
    };
    auto is_number_after = [](const std::u16string& part, size_t prefix) {
        return part.size() > prefix && gIsAsciiDigit(part[prefix]);
    };
    std::vector<std::u16string> out;
    for (const std::u16string& base : bases) {
        CAndroidQualifier q;
        CMemBuffer rejected;
        if (*q.Parse(base.c_str(), rejected)) ADD_FAILURE() << gUtf16ToUtf8(base);
        std::vector<std::u16string> forms{base};
        forms.push_back(each_part(base, [](std::u16string p) {
            if (p.size() == 2 && gAsciiLower(p[0]) != gAsciiUpper(p[0]) && gAsciiLower(p[1]) != gAsciiUpper(p[1]))
                for (char16_t& c : p) c = gAsciiUpper(c);  // the language
            return p;
        }));
        forms.push_back(each_part(base, [](std::u16string p) {
            if (p.size() == 3 && p[0] == u'r' && gAsciiUpper(p[1]) == p[1] && gAsciiUpper(p[2]) == p[2])
                for (size_t i = 1; i < 3; ++i) p[i] = gAsciiLower(p[i]);  // the region
            return p;
        }));
        forms.push_back(each_part(base, [&](std::u16string p) {  // a leading zero
            for (const char16_t* prefix : {u"sw", u"w", u"h", u"v", u"mnc"}) {
                const size_t n = std::char_traits<char16_t>::length(prefix);
                if (p.compare(0, n, prefix) == 0 && is_number_after(p, n)) return p.insert(n, u"0");
            }
            return p;
        }));
        if (base.find(u"-v") == std::u16string::npos && base.rfind(u"v", 0) != 0)
            for (const char16_t* v : {u"v0", u"v3", u"v4", u"v8", u"v13", u"v14"})
                forms.push_back(base.empty() ? std::u16string(v) : base + u"-" + v);
        for (const std::u16string& f : forms) {
            CAndroidQualifier parsed;
            if (*parsed.Parse(f.c_str(), rejected)) continue;  // a network code grown to four digits
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
        }
    }
    return out;
}

TEST(QualifierFolderTest, KeysMatchTheFoldersAaptFiles) {
    if (access(kAapt, X_OK) != 0 || access(kFrameworkRes, R_OK) != 0)
        GTEST_SKIP() << "aapt or the framework resources are not installed";
    const std::vector<std::u16string> spellings = Spellings();
    const std::string root = ::testing::TempDir() + "qualifier-folders/";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "res");
    std::vector<std::u16string> keys;
    for (size_t i = 0; i < spellings.size(); ++i) {
        CAndroidQualifier q;
        CMemBuffer rejected, key;
        ASSERT_STREQ(gUtf16ToUtf8(q.Parse(spellings[i].c_str(), rejected)).c_str(), "") << gUtf16ToUtf8(spellings[i]);
        keys.push_back(q.BuildFolderKey(key));
        const std::string folder =
            root + "res/layout" + (spellings[i].empty() ? "" : "-" + gUtf16ToUtf8(spellings[i])) + "/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "f" + std::to_string(i) + ".xml")
            << "<LinearLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"/>\n";
    }
    std::ofstream(root + "AndroidManifest.xml")
        << "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"a.b\"><application/>"
           "</manifest>\n";
    std::string log, listing;
    ASSERT_EQ(RunTool({kAapt, "package", "-f", "-M", root + "AndroidManifest.xml", "-S", root + "res", "-I",
                       kFrameworkRes, "-F", root + "o.apk"},
                      log),
              0)
        << log;
    ASSERT_EQ(RunTool({kAapt, "list", root + "o.apk"}, listing), 0) << listing;
    // res/<folder>/f<i>.xml for every spelling.
    std::map<size_t, std::string> folder_of;
    for (size_t at = listing.find("res/"); at != std::string::npos; at = listing.find("res/", at + 1)) {
        const size_t slash = listing.find("/f", at + 4), end = listing.find(".xml", at);
        if (slash == std::string::npos || end == std::string::npos || slash > end) continue;
        folder_of[std::stoul(listing.substr(slash + 2, end - slash - 2))] = listing.substr(at + 4, slash - at - 4);
    }
    ASSERT_EQ(folder_of.size(), spellings.size()) << listing;
    std::set<std::string> folders;
    for (size_t i = 0; i < spellings.size(); ++i) {
        folders.insert(folder_of[i]);
        for (size_t j = i + 1; j < spellings.size(); ++j)
            EXPECT_EQ(keys[i] == keys[j], folder_of[i] == folder_of[j])
                << gUtf16ToUtf8(spellings[i]) << " (" << gUtf16ToUtf8(keys[i]) << ", aapt " << folder_of[i] << ") and "
                << gUtf16ToUtf8(spellings[j]) << " (" << gUtf16ToUtf8(keys[j]) << ", aapt " << folder_of[j] << ")";
    }
    // The spellings fall into far fewer folders: the comparison is not idle.
    EXPECT_LT(folders.size(), spellings.size() * 3 / 4);
    // The pairs of the report, and a one-digit network code (accepted).
    for (auto [a, b] : {std::pair{u"en-rUS", u"en-rus"}, {u"EN", u"en"}, {u"sw600dp", u"sw0600dp"}, {u"v21", u"v021"},
                        {u"sw600dp", u"sw600dp-v13"}, {u"mcc310-mnc0", u"mcc310-mnc000"}})
        EXPECT_TRUE(gIsSameQualifierFolder(a, b)) << gUtf16ToUtf8(a) << " " << gUtf16ToUtf8(b);
    EXPECT_FALSE(gIsSameQualifierFolder(u"mcc310-mnc0", u"mcc310"));
}

}  // namespace
