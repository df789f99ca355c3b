/*
 * Creates one offscreen buffer through the Qt UI services on first use and passes size requests
 * and queries to it; until it exists, width and height read as zero.
 */
#include "ide/ui/sharedsurface.h"

#include "platform/qt/qtuiservices.h"

CSharedSurface::CSharedSurface() = default;
CSharedSurface::~CSharedSurface() = default;

void* CSharedSurface::EnsureSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    if (!buffer_) buffer_.reset(CQtUiServices().CreateOffscreenBuffer());
    return buffer_ ? buffer_->EnsureSize(width, height) : nullptr;
}

int32_t CSharedSurface::GetWidth() const { return buffer_ ? buffer_->GetWidth() : 0; }
int32_t CSharedSurface::GetHeight() const { return buffer_ ? buffer_->GetHeight() : 0; }
