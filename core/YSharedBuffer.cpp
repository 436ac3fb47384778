/*
 * Shares one byte buffer among holders through an atomic reference count in a heap body. Copying
 * adds a reference and moving hands it over; Resize and Writable go through MakeUnique first, so
 * the change stays invisible to the other holders. A null body stands for a holder with nothing,
 * which the methods accept.
 */
#include "core/YSharedBuffer.h"

#include <new>

#include "core/YMemory.h"

YSharedBuffer::Body* YSharedBuffer::NewBody() {
    Body* body = new (std::nothrow) Body;
    if (!body)
        YThrowOutOfMemory();
    return body;
}

YSharedBuffer::YSharedBuffer() : body_(NewBody()) {}

YSharedBuffer::YSharedBuffer(const YSharedBuffer& other) : body_(other.body_) {
    if (body_)
        body_->references.fetch_add(1, std::memory_order_relaxed);
}

YSharedBuffer::YSharedBuffer(YSharedBuffer&& other) noexcept : body_(other.body_) {
    other.body_ = nullptr;
}

YSharedBuffer& YSharedBuffer::operator=(const YSharedBuffer& other) {
    if (body_ != other.body_) {
        if (other.body_)
            other.body_->references.fetch_add(1, std::memory_order_relaxed);
        Release();
        body_ = other.body_;
    }
    return *this;
}

YSharedBuffer& YSharedBuffer::operator=(YSharedBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        body_ = other.body_;
        other.body_ = nullptr;
    }
    return *this;
}

YSharedBuffer::~YSharedBuffer() {
    Release();
}

void YSharedBuffer::Release() {
    if (!body_)
        return;
    if (body_->references.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete body_;
    // Nulling the pointer makes a second Release, such as the destructor's, do nothing.
    body_ = nullptr;
}

void YSharedBuffer::MakeUnique() {
    if (!body_) {
        body_ = NewBody();
        return;
    }
    // A sole holder keeps its body, so repeated writes do not copy.
    if (body_->references.load(std::memory_order_acquire) <= 1)
        return;
    Body* copy = NewBody();
    try {
        // The old body is kept until the copy succeeds; a throw leaves this holder unchanged.
        copy->buffer.Assign(body_->buffer);
    } catch (...) {
        delete copy;
        throw;
    }
    Release();
    body_ = copy;
}

void YSharedBuffer::Resize(int32 n) {
    MakeUnique();
    body_->buffer.Resize(n);
}

YByteBuffer& YSharedBuffer::Writable() {
    MakeUnique();
    return body_->buffer;
}

const YByteBuffer& YSharedBuffer::Buffer() const {
    // One static empty buffer lets a holder without a body still return a reference.
    static const YByteBuffer kNothing;
    return body_ ? body_->buffer : kNothing;
}

int32 YSharedBuffer::ReferenceCount() const {
    return body_ ? body_->references.load(std::memory_order_relaxed) : 0;
}
