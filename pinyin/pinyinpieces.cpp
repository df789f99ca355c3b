/*
 * Defines the pinyin piece table and two lookups over it. gFindPinyinPiece maps an id to its row,
 * and gFoldPinyinPiece gives the piece that a piece folds to after a previous one. Rows are in
 * matching order, and ids 1 to 55 sit at index id-1, so a direct lookup finds them; the extra v
 * row shares id 55 with u, after the u row.
 */
#include "pinyin/pinyinpieces.h"

// The length is the literal's size less its terminator, so "zh" gives 2.
#define PIECE(id, cls, text) {id, cls, u##text, int64_t(sizeof(u##text) / sizeof(char16_t) - 1)}

const PINYIN_PIECE gPinyinPieces[] = {
    PIECE(1, 1, "zh"), PIECE(2, 1, "ch"), PIECE(3, 1, "sh"), PIECE(4, 1, "b"), PIECE(5, 1, "p"),
    PIECE(6, 1, "m"), PIECE(7, 1, "f"), PIECE(8, 1, "d"), PIECE(9, 1, "t"), PIECE(10, 1, "n"),
    PIECE(11, 1, "l"), PIECE(12, 1, "g"), PIECE(13, 1, "k"), PIECE(14, 1, "h"), PIECE(15, 1, "j"),
    PIECE(16, 1, "q"), PIECE(17, 1, "x"), PIECE(18, 1, "r"), PIECE(19, 1, "z"), PIECE(20, 1, "c"),
    PIECE(21, 1, "s"), PIECE(22, 1, "y"), PIECE(23, 1, "w"),
    PIECE(24, 2, "ang"), PIECE(25, 2, "eng"), PIECE(26, 2, "an"), PIECE(27, 2, "ai"),
    PIECE(28, 2, "ao"), PIECE(29, 2, "ou"), PIECE(30, 2, "er"), PIECE(31, 2, "en"),
    PIECE(32, 2, "ei"), PIECE(33, 2, "a"), PIECE(34, 2, "o"), PIECE(35, 2, "e"),
    PIECE(36, 3, "uang"), PIECE(37, 3, "iang"), PIECE(38, 3, "iong"), PIECE(39, 3, "ing"),
    PIECE(40, 3, "ong"), PIECE(41, 3, "uai"), PIECE(42, 3, "uan"), PIECE(43, 3, "iao"),
    PIECE(44, 3, "ian"), PIECE(45, 3, "ui"), PIECE(46, 3, "iu"), PIECE(47, 3, "ie"),
    PIECE(48, 3, "ue"), PIECE(49, 3, "in"), PIECE(50, 3, "un"), PIECE(51, 3, "ia"),
    PIECE(52, 3, "ua"), PIECE(53, 3, "uo"), PIECE(54, 3, "i"), PIECE(55, 3, "u"),
    PIECE(55, 3, "v"),  // a typed v reads as the final u
    {0, 0, nullptr, 0},
};

#undef PIECE

const PINYIN_PIECE* gFindPinyinPiece(int32_t id) {
    if (id <= 0) return nullptr;
    // A direct index hit is used when the row at id-1 carries that id; otherwise a linear scan
    // runs to the id-0 end row.
    if (id <= kPinyinLastPiece && gPinyinPieces[id - 1].id == id)
        return gPinyinPieces[id - 1].length > 0 ? &gPinyinPieces[id - 1] : nullptr;
    for (const PINYIN_PIECE* p = gPinyinPieces; p->id; ++p)
        if (p->id == id) return p->length > 0 ? p : nullptr;
    return nullptr;
}

int32_t gFoldPinyinPiece(int32_t id, int32_t previous) {
    if (id == 0) return 0;
    // After j, q, x or y, the pieces un, u and ian fold before the general rules; for example, q
    // followed by un gives ing.
    if (previous == kPinyinPieceJ || previous == kPinyinPieceQ || previous == kPinyinPieceX ||
        previous == kPinyinPieceY) {
        if (id == kPinyinPieceUn) return kPinyinPieceIng;
        if (id == kPinyinPieceU) return kPinyinPieceI;
        if (id == kPinyinPieceIan) return kPinyinPieceUan;
    }
    switch (id) {
    case kPinyinPieceZh: return kPinyinPieceZ;
    case kPinyinPieceCh: return kPinyinPieceC;
    case kPinyinPieceSh: return kPinyinPieceS;
    case kPinyinPieceL: return kPinyinPieceN;
    case kPinyinPieceEn: return kPinyinPieceEng;
    case kPinyinPieceIe: return kPinyinPieceUe;
    case kPinyinPieceIn: return kPinyinPieceIng;
    default: break;
    }
    // previous is compared as given, not folded, so u after l stays u while u after n becomes i.
    if (previous == kPinyinPieceN && id == kPinyinPieceU) return kPinyinPieceI;
    if (previous == kPinyinPieceY && id == kPinyinPieceAn) return kPinyinPieceUan;
    return id;
}
