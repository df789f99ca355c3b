// Builds the pinyin reading table from the Unihan readings file and writes it
// as a C++ source holding the table's bytes.
//
//   gen_reading_table <Unihan_Readings.txt> <output.cpp>
//
// For each character U+4E00..U+9FA5 the readings come from kMandarin, then
// kXHC1983, then kHanyuPinyin: the modern readings first, so that archaic
// ones from the large dictionary never push a common reading (佛 fo, 么 ma)
// past the three kept; tone marks are removed, equal readings kept
// once, and at most three kept, the first being the main reading. Syllables
// the piece table cannot spell (m, ng, hm ...) are left out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pinyin/pinyinpieces.h"

namespace {

constexpr uint32_t kMagic = 0x663A901Eu;
constexpr uint32_t kFirst = 0x4E00, kLast = 0x9FA5;

struct CharFields {
    std::string mandarin, hanyu, xhc;
};

// Decodes UTF-8; false on a bad sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) return false;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

// The toneless ASCII form of one pinyin syllable (ü written u), or "" when
// it holds something else.
std::string RemoveTones(const std::string& syllable) {
    std::u32string cps;
    if (!DecodeUtf8(syllable, cps)) return {};
    std::string out;
    for (char32_t c : cps) {
        if (c >= U'a' && c <= U'z') { out.push_back(char(c)); continue; }
        if (c >= 0x300 && c <= 0x36F) continue;  // combining tone marks
        switch (c) {
        case 0x101: case 0xE1: case 0x1CE: case 0xE0: out.push_back('a'); break;
        case 0x113: case 0xE9: case 0x11B: case 0xE8:
        case 0xEA: case 0x1EBF: case 0x1EC1: out.push_back('e'); break;
        case 0x12B: case 0xED: case 0x1D0: case 0xEC: out.push_back('i'); break;
        case 0x14D: case 0xF3: case 0x1D2: case 0xF2: out.push_back('o'); break;
        case 0x16B: case 0xFA: case 0x1D4: case 0xF9:
        case 0xFC: case 0x1D6: case 0x1D8: case 0x1DA: case 0x1DC: out.push_back('u'); break;
        case 0x144: case 0x148: case 0x1F9: out.push_back('n'); break;
        case 0x1E3F: out.push_back('m'); break;
        default: return {};
        }
    }
    return out;
}

bool PieceIs(const PINYIN_PIECE& p, const std::string& s, size_t from, size_t length) {
    if (size_t(p.length) != length || from + length > s.size()) return false;
    for (size_t k = 0; k < length; ++k)
        if (p.text[k] != char16_t(s[from + k])) return false;
    return true;
}

// The id of the final spelled by s[from..], or 0.
int32_t FinalId(const std::string& s, size_t from, bool solo_only) {
    for (const PINYIN_PIECE* p = gPinyinPieces; p->id; ++p) {
        if (p->piece_class == 1 || (solo_only && p->piece_class != 2)) continue;
        if (p->text[0] == u'v') continue;  // ü is written u here
        if (PieceIs(*p, s, from, s.size() - from)) return p->id;
    }
    return 0;
}

// The reading of a toneless syllable, or 0 when the pieces cannot spell it.
uint16_t EncodeSyllable(const std::string& s) {
    if (s.empty()) return 0;
    for (const PINYIN_PIECE* p = gPinyinPieces; p->id; ++p) {
        if (p->piece_class != 1 || !PieceIs(*p, s, 0, size_t(p->length))) continue;
        if (size_t(p->length) == s.size()) continue;  // an initial alone
        if (int32_t f = FinalId(s, size_t(p->length), false)) return gMakePinyinReading(p->id, f);
    }
    if (int32_t f = FinalId(s, 0, true)) return gMakePinyinReading(f, 0);
    return 0;
}

// Adds the syllables of one field value: words separated by spaces; a word
// may carry a location before ':' and several syllables separated by ','.
void AddReadings(const std::string& value, std::vector<uint16_t>& readings, size_t& skipped) {
    std::istringstream words(value);
    std::string word;
    while (words >> word) {
        size_t colon = word.rfind(':');
        std::string list = colon == std::string::npos ? word : word.substr(colon + 1);
        std::istringstream items(list);
        std::string item;
        while (std::getline(items, item, ',')) {
            if (item.empty()) continue;
            uint16_t r = EncodeSyllable(RemoveTones(item));
            if (r == 0) { ++skipped; continue; }
            bool seen = false;
            for (uint16_t x : readings) seen = seen || x == r;
            if (!seen) readings.push_back(r);
        }
    }
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, uint16_t(v & 0xFFFF));
    PutU16(out, uint16_t(v >> 16));
}

bool WriteSource(const std::string& path, const std::vector<uint8_t>& table) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "// Generated by gen_reading_table from the Unihan readings of the Unicode\n"
               "// Character Database (see pinyin/UNICODE-LICENSE.txt). Do not edit.\n"
               "#include \"pinyin/pinyindata.h\"\n\n"
               "alignas(8) const unsigned char gPinyinReadingData[] = {";
        char buf[8];
        for (size_t i = 0; i < table.size(); ++i) {
            if (i % 16 == 0) out << "\n   ";
            std::snprintf(buf, sizeof buf, " %u,", table[i]);
            out << buf;
        }
        out << "\n};\nconst size_t gPinyinReadingDataSize = sizeof gPinyinReadingData;\n";
        out.flush();
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_reading_table <Unihan_Readings.txt> <output.cpp>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gen_reading_table: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<CharFields> fields(kLast - kFirst + 1);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 3 || line[0] != 'U' || line[1] != '+') continue;
        size_t tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        unsigned long cp = std::strtoul(line.substr(2, tab1 - 2).c_str(), nullptr, 16);
        if (cp < kFirst || cp > kLast) continue;
        std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string value = line.substr(tab2 + 1);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        CharFields& f = fields[cp - kFirst];
        if (field == "kMandarin") f.mandarin = value;
        else if (field == "kHanyuPinyin") f.hanyu = value;
        else if (field == "kXHC1983") f.xhc = value;
    }

    std::vector<uint16_t> entries(fields.size(), 0);
    std::vector<uint16_t> rows;  // three readings per row
    std::map<uint64_t, uint16_t> row_index;
    size_t with_readings = 0, skipped = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::vector<uint16_t> readings;
        AddReadings(fields[i].mandarin, readings, skipped);
        AddReadings(fields[i].xhc, readings, skipped);
        AddReadings(fields[i].hanyu, readings, skipped);
        if (readings.empty()) continue;
        ++with_readings;
        if (readings.size() == 1) {
            entries[i] = readings[0];
            continue;
        }
        readings.resize(3, 0);
        uint64_t key = uint64_t(readings[0]) | uint64_t(readings[1]) << 16 | uint64_t(readings[2]) << 32;
        auto found = row_index.find(key);
        if (found == row_index.end()) {
            if (row_index.size() >= 0x8000) {
                std::fprintf(stderr, "gen_reading_table: more than 32768 rows\n");
                return 1;
            }
            found = row_index.emplace(key, uint16_t(row_index.size())).first;
            rows.insert(rows.end(), readings.begin(), readings.end());
        }
        entries[i] = uint16_t(0x8000 | found->second);
    }
    if (with_readings == 0) {
        std::fprintf(stderr, "gen_reading_table: no readings found in %s\n", argv[1]);
        return 1;
    }

    std::vector<uint8_t> table;
    PutU32(table, kMagic);
    PutU32(table, uint32_t(row_index.size()));
    for (uint16_t e : entries) PutU16(table, e);
    for (uint16_t r : rows) PutU16(table, r);
    if (!WriteSource(argv[2], table)) {
        std::fprintf(stderr, "gen_reading_table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("gen_reading_table: %zu characters with readings, %zu rows, %zu syllables left out\n",
                with_readings, row_index.size(), skipped);
    return 0;
}
