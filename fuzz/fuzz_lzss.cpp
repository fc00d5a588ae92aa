// Feeds the input to the LZSS decoder as a stream, and to the compressor as data that must come
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/lzss.h"

namespace {

constexpr std::uint32_t kMaxOutput = 1u << 20;

void Decode(const std::uint8_t* data, std::uint32_t size) {
    zd::HS_LZSS_Uncompress u;
    std::uint32_t announced = 0;
    if (u.GetUncompressedSize(data, size, &announced) != 0 || announced > kMaxOutput) return;
    // Exactly the announced length, so that ASan sees a write past its end.
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[announced == 0 ? 1 : announced]);
    (void)u.Uncompress(data, size, announced == 0 ? nullptr : out.get());
}

void RoundTrip(const std::uint8_t* data, std::uint32_t size) {
    if (size == 0) return;
    zd::HS_LZSS_Compress c;
    const std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[size]);
    std::uint32_t packedSize = 0;
    if (c.Compress(data, packed.get(), size, &packedSize, data[0] % 6u) != 0) return;
    if (packedSize > size || packedSize % 2 != 0) __builtin_trap();

    zd::HS_LZSS_Uncompress u;
    std::uint32_t announced = 0;
    if (u.GetUncompressedSize(packed.get(), packedSize, &announced) != 0 || announced != size) {
        __builtin_trap();
    }
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
    if (u.Uncompress(packed.get(), packedSize, out.get()) != 0) __builtin_trap();
    if (std::memcmp(out.get(), data, size) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxOutput) return 0;
    const auto n = static_cast<std::uint32_t>(size);
    Decode(data, n);
    RoundTrip(data, n);
    return 0;
}
