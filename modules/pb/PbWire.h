#pragma once
// Wire-format primitives: varints, zigzag, fixed-width little-endian values and a growable byte
// sink. Readers never step past their end pointer; a failed read leaves the position unchanged.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace modules::pb {

enum WireType : int { WIRE_VARINT = 0, WIRE_64BIT = 1, WIRE_BYTES = 2, WIRE_GSTART = 3, WIRE_GEND = 4, WIRE_32BIT = 5 };

const char* WireTypeName(int wire);

// Reads a varint of at most ten bytes. Returns the number of bytes used, 0 when the input ends
// inside the value or the value is longer than ten bytes.
inline std::size_t ReadVarint(const char* p, const char* end, std::uint64_t* out) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    if (u < e && *u < 0x80) {
        *out = *u;
        return 1;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (u + i >= e) return 0;
        const std::uint64_t byte = u[i];
        value |= (byte & 0x7f) << (7 * i);
        if (byte < 0x80) {
            *out = value;
            return i + 1;
        }
    }
    return 0;
}

inline std::uint32_t ReadLe32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint64_t ReadLe64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t EncodeZigzag64(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t DecodeZigzag64(std::uint64_t v) { return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1)); }
inline std::uint32_t EncodeZigzag32(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::int32_t DecodeZigzag32(std::uint32_t v) { return static_cast<std::int32_t>((v >> 1) ^ (~(v & 1) + 1)); }

inline std::size_t VarintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

inline std::size_t WriteVarintTo(char* out, std::uint64_t v) {
    std::size_t n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<char>(v);
    return n;
}

// Growable output bytes. Appends reserve room first, so the hot paths write straight into it.
class ByteSink {
public:
    std::size_t size() const { return size_; }
    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }
    void clear() { size_ = 0; }
    void resize(std::size_t n) {
        reserve(n);
        size_ = n;
    }
    void release() {
        std::string().swap(bytes_);
        size_ = 0;
    }

    void reserveMore(std::size_t extra) {
        if (bytes_.size() - size_ < extra) reserve(size_ + extra);
    }
    void putVarint(std::uint64_t v) {
        reserveMore(10);
        size_ += WriteVarintTo(bytes_.data() + size_, v);
    }
    void putByte(char c) {
        reserveMore(1);
        bytes_[size_++] = c;
    }
    void putLe32(std::uint32_t v) {
        reserveMore(4);
        std::memcpy(bytes_.data() + size_, &v, 4);
        size_ += 4;
    }
    void putLe64(std::uint64_t v) {
        reserveMore(8);
        std::memcpy(bytes_.data() + size_, &v, 8);
        size_ += 8;
    }
    // The first `n` (at most 8) of 8 readable bytes (tags written ahead): one fixed-size copy.
    void putShort(const char* p, std::size_t n) {
        reserveMore(8);
        std::memcpy(bytes_.data() + size_, p, 8);
        size_ += n;
    }
    void putBytes(const char* p, std::size_t n) {
        if (n == 0) return;
        reserveMore(n);
        std::memcpy(bytes_.data() + size_, p, n);
        size_ += n;
    }
    // Inserts the varint of `value` at `offset`, moving the bytes after it.
    void insertVarint(std::size_t offset, std::uint64_t value) {
        char tmp[10];
        const std::size_t n = WriteVarintTo(tmp, value);
        reserveMore(n);
        std::memmove(bytes_.data() + offset + n, bytes_.data() + offset, size_ - offset);
        std::memcpy(bytes_.data() + offset, tmp, n);
        size_ += n;
    }

private:
    void reserve(std::size_t n) {
        if (bytes_.size() < n) grow(n);
    }
    // Out of line: the appends inline only their room check.
    [[gnu::noinline]] void grow(std::size_t n) {
        std::size_t cap = bytes_.size() < 64 ? 64 : bytes_.size();
        while (cap < n) cap *= 2;
        bytes_.resize(cap);
    }

    std::string bytes_;
    std::size_t size_ = 0;
};

}  // namespace modules::pb
