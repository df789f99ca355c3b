// The paint surface that all viewers share for double buffering: it grows
// to the largest size asked for so far and never shrinks.
#pragma once

#include <cstdint>
#include <memory>

class IOffscreenBuffer;

class CSharedSurface {
public:
    CSharedSurface();
    ~CSharedSurface();
    // A QPaintDevice* of at least width by height; null for an empty size.
    void* EnsureSize(int32_t width, int32_t height);
    int32_t GetWidth() const;
    int32_t GetHeight() const;

private:
    std::unique_ptr<IOffscreenBuffer> buffer_;
};
