// The syllable pieces of pinyin: initials, finals that may stand alone and
// finals that need an initial, and the southern-accent folding between them.
//
// A reading is a 16-bit value: the low byte is the id of its first piece (an
// initial, or a final that stands alone), the high byte the id of its final
// (0 when the first piece stands alone). Reading 0 means none.
//
// This file needs nothing but the standard library, so the table generator
// can share it.
#pragma once

#include <cstdint>

struct PINYIN_PIECE {
    int32_t id;
    int32_t piece_class;  // 1 initial, 2 final that may stand alone, 3 final after an initial
    const char16_t* text;
    int64_t length;
};

enum : int32_t {
    kPinyinPieceZh = 1, kPinyinPieceCh = 2, kPinyinPieceSh = 3,
    kPinyinPieceN = 10, kPinyinPieceL = 11,
    kPinyinPieceJ = 15, kPinyinPieceQ = 16, kPinyinPieceX = 17,
    kPinyinPieceZ = 19, kPinyinPieceC = 20, kPinyinPieceS = 21, kPinyinPieceY = 22,
    kPinyinLastInitial = 23,
    kPinyinPieceEng = 25, kPinyinPieceAn = 26, kPinyinPieceEn = 31,
    kPinyinLastSoloFinal = 35,
    kPinyinPieceIng = 39, kPinyinPieceUan = 42, kPinyinPieceIan = 44,
    kPinyinPieceIe = 47, kPinyinPieceUe = 48, kPinyinPieceIn = 49, kPinyinPieceUn = 50,
    kPinyinPieceI = 54, kPinyinPieceU = 55,
    kPinyinLastPiece = 55,
};

// The rows in matching order (longer pieces before their prefixes), ended by
// a row with id 0.
extern const PINYIN_PIECE gPinyinPieces[];

// The piece with that id, or null for an unknown id.
const PINYIN_PIECE* gFindPinyinPiece(int32_t id);

// Class of a piece id by its range: 1 for 1..23, 2 for 24..35, 3 for 36..55, else 0.
inline int32_t gPinyinPieceClass(int32_t id) {
    if (id >= 1 && id <= kPinyinLastInitial) return 1;
    if (id > kPinyinLastInitial && id <= kPinyinLastSoloFinal) return 2;
    if (id > kPinyinLastSoloFinal && id <= kPinyinLastPiece) return 3;
    return 0;
}

inline uint16_t gMakePinyinReading(int32_t first, int32_t final_id) {
    return uint16_t((first & 0xFF) | ((final_id & 0xFF) << 8));
}

// Southern-accent folding of a piece after `previous` (0 for none). It is
// applied whatever the setting says; callers check the setting.
int32_t gFoldPinyinPiece(int32_t id, int32_t previous);

// zh, ch and sh read as z, c and s; any other id is answered unchanged.
inline int32_t gPinyinPlainInitial(int32_t id) {
    switch (id) {
    case kPinyinPieceZh: return kPinyinPieceZ;
    case kPinyinPieceCh: return kPinyinPieceC;
    case kPinyinPieceSh: return kPinyinPieceS;
    default: return id;
    }
}
