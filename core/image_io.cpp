/*
 * Encodes values into a growing byte buffer and decodes them from a byte vector, lowest byte
 * first. Both sides must handle fields in the same order, since nothing in the bytes names them.
 * The reader holds only a reference, so the vector must outlive it; each read goes through Have,
 * which turns a short input into a lasting failure that callers can check once at the end.
 */
#include "core/image_io.h"

#include <cstring>

#include "core/utf.h"

namespace zd {

void ImageWriter::Word(std::uint16_t v) {
    Byte(static_cast<std::uint8_t>(v & 0xFF));
    Byte(static_cast<std::uint8_t>(v >> 8));
}

void ImageWriter::Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ImageWriter::Double(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ImageWriter::Text(const std::string& utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    const std::size_t n = units.size();
    // The field takes 4n bytes after the length word: three units give 6 bytes of text, 2 of zero
    // and 4 of filler, 12 in all. An empty text is the length word alone.
    Word(static_cast<std::uint16_t>(4 * n));
    if (n == 0) return;
    for (char16_t u : units)
        Word(u);
    Word(0);
    Zeros(2 * n - 2);
}

void ImageWriter::Version(const std::string& v) {
    Byte(static_cast<std::uint8_t>(v.size() + 1));
    Byte(static_cast<std::uint8_t>(v.size()));
    for (char c : v)
        Byte(static_cast<std::uint8_t>(c));
}

bool ImageReader::Have(std::size_t n) {
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (ok_ && data_.size() - pos_ >= n) return true;
    ok_ = false;
    return false;
}

std::uint8_t ImageReader::Byte() {
    return Have(1) ? data_[pos_++] : 0;
}

std::int32_t ImageReader::Int32() {
    if (!Have(4)) return 0;
    std::uint32_t u = 0;
    for (unsigned i = 0; i < 4; ++i)
        u |= std::uint32_t{data_[pos_++]} << (8 * i);
    return static_cast<std::int32_t>(u);
}

double ImageReader::Double() {
    if (!Have(8)) return 0;
    std::uint64_t u = 0;
    for (unsigned i = 0; i < 8; ++i)
        u |= std::uint64_t{data_[pos_++]} << (8 * i);
    double v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void ImageReader::Skip(std::size_t n) {
    if (Have(n)) pos_ += n;
}

std::string ImageReader::Text() {
    if (!Have(2)) return {};
    const std::size_t w = data_[pos_] | std::size_t{data_[pos_ + 1]} << 8;
    pos_ += 2;
    if (!Have(w)) return {};
    std::u16string units;
    for (std::size_t i = 0; i + 1 < w; i += 2) {
        const auto u = static_cast<char16_t>(data_[pos_ + i] | data_[pos_ + i + 1] << 8);
        // The text ends at the zero unit, but pos_ moves over all w bytes, filler included.
        if (u == 0) break;
        units += u;
    }
    pos_ += w;
    return Utf16ToUtf8(units);
}

std::string ImageReader::Version() {
    Skip(1);
    const std::uint8_t len = Byte();
    if (!Have(len)) return {};
    std::string v(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + len));
    pos_ += len;
    return v;
}

}  // namespace zd
