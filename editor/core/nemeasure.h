// How the editor measures text in its font. The program viewer measures with
// the font it paints with; code without a screen (tests, benchmarks) uses a
// fixed width per character.
#pragma once

#include <cstdint>

class INETextMeasurer {
public:
    // Width in pixels of `length` units of text.
    virtual int32_t MeasureText(const char16_t* text, int64_t length) = 0;
    // Height of a line of the font in pixels.
    virtual int32_t GetFontHeight() = 0;
    // Width of the font's widest character in pixels (at least 1).
    virtual int32_t GetMaxCharWidth() = 0;
    // The characters of a text measured one by one and set side by side:
    // `rights[i]` is where unit i ends, from the text's start (the first
    // half of a surrogate pair ends where the pair begins, the second where
    // the pair ends). Each character costs one look-up, however long the
    // text: long lines are laid out by these.
    virtual void MeasureCharacterRights(const char16_t* text, int64_t length, int64_t* rights) = 0;

protected:
    ~INETextMeasurer() = default;
};

// Every unit is `char_width` pixels wide.
class CNEFixedMeasurer final : public INETextMeasurer {
public:
    explicit CNEFixedMeasurer(int32_t char_width = 8, int32_t height = 16)
        : char_width_(char_width), height_(height) {}
    int32_t MeasureText(const char16_t* text, int64_t length) override {
        return length > 0 ? int32_t(length * char_width_) : 0;
    }
    int32_t GetFontHeight() override { return height_; }
    int32_t GetMaxCharWidth() override { return char_width_; }
    void MeasureCharacterRights(const char16_t*, int64_t length, int64_t* rights) override {
        for (int64_t i = 0; i < length; ++i) rights[i] = (i + 1) * char_width_;
    }

private:
    int32_t char_width_;
    int32_t height_;
};
