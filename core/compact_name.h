// A file name in 16 bytes: up to 15 bytes kept in place, longer ones on the heap. A scanned tree
// holds one per entry, and most names are short.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zd {

// Any bytes (file names need not be UTF-8 and may hold any byte but '/'); no terminating NUL.
class CompactName {
  public:
    CompactName() noexcept { Clear(); }
    explicit CompactName(std::string_view s) { Set(s); }
    CompactName(const CompactName& o) : CompactName(std::string_view(o)) {}
    CompactName(CompactName&& o) noexcept { Take(o); }
    ~CompactName() { Free(); }

    // Safe when s points into this name.
    CompactName& operator=(std::string_view s) { return *this = CompactName(s); }
    CompactName& operator=(const CompactName& o) { return *this = std::string_view(o); }
    CompactName& operator=(CompactName&& o) noexcept {
        if (this != &o) {
            Free();
            Take(o);
        }
        return *this;
    }

    operator std::string_view() const noexcept {
        return OnHeap() ? std::string_view(HeapData(), HeapSize())
                        : std::string_view(bytes_, static_cast<unsigned char>(bytes_[kTag]));
    }
    std::size_t size() const noexcept { return std::string_view(*this).size(); }
    bool empty() const noexcept { return size() == 0; }

    friend bool operator==(const CompactName& a, const CompactName& b) noexcept {
        return std::string_view(a) == std::string_view(b);
    }
    friend bool operator==(const CompactName& a, std::string_view b) noexcept {
        return std::string_view(a) == b;
    }
    friend std::strong_ordering operator<=>(const CompactName& a, const CompactName& b) noexcept {
        return std::string_view(a) <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const CompactName& a, std::string_view b) noexcept {
        return std::string_view(a) <=> b;
    }
    // A path built from a folder and a name.
    friend std::string operator+(std::string folder, const CompactName& name) {
        folder.append(std::string_view(name));
        return folder;
    }

  private:
    static constexpr std::size_t kBytes = 16;
    static constexpr std::size_t kInline = kBytes - 1;
    // The last byte: the length of a name kept in place, or kHeap. On the heap the first bytes
    // hold the pointer and the next four the length.
    static constexpr std::size_t kTag = kBytes - 1;
    static constexpr unsigned char kHeap = 0xff;
    static constexpr std::size_t kSizeAt = sizeof(char*);
    static_assert(kSizeAt + sizeof(std::uint32_t) <= kTag);

    bool OnHeap() const noexcept { return static_cast<unsigned char>(bytes_[kTag]) == kHeap; }
    char* HeapData() const noexcept {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::uint32_t HeapSize() const noexcept {
        std::uint32_t n;
        std::memcpy(&n, bytes_ + kSizeAt, sizeof n);
        return n;
    }
    void Clear() noexcept { std::memset(bytes_, 0, kBytes); }
    void Set(std::string_view s) {
        Clear();
        if (s.size() <= kInline) {
            if (!s.empty()) std::memcpy(bytes_, s.data(), s.size());
            bytes_[kTag] = static_cast<char>(s.size());
            return;
        }
        if (s.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("name too long");
        char* p = new char[s.size()];
        std::memcpy(p, s.data(), s.size());
        const auto n = static_cast<std::uint32_t>(s.size());
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + kSizeAt, &n, sizeof n);
        bytes_[kTag] = static_cast<char>(kHeap);
    }
    void Take(CompactName& o) noexcept {
        std::memcpy(bytes_, o.bytes_, kBytes);
        o.Clear();
    }
    void Free() noexcept {
        if (OnHeap()) delete[] HeapData();
    }

    alignas(char*) char bytes_[kBytes];
};

static_assert(sizeof(CompactName) == 16);

}  // namespace zd
