// Little-endian writer and bounds-checked reader of the data file's image fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zd {

class ImageWriter {
  public:
    void Byte(std::uint8_t v) { buf_.push_back(v); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    void Int32(std::int32_t v);
    void Double(double v);
    void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
    // A length word of four bytes per character, the UTF-16LE units, a zero unit, filler.
    void Text(const std::string& utf8);
    // One byte L + 1, then L and the L characters.
    void Version(const std::string& v);
    std::vector<std::uint8_t> Take() { return std::move(buf_); }

  private:
    void Word(std::uint16_t v);
    std::vector<std::uint8_t> buf_;
};

// Reads fields in order. Reading past the end yields zeros and clears Ok() for good.
class ImageReader {
  public:
    explicit ImageReader(const std::vector<std::uint8_t>& data) : data_(data) {}
    bool Ok() const { return ok_; }
    std::uint8_t Byte();
    bool Bool() { return Byte() != 0; }
    std::int32_t Int32();
    double Double();
    void Skip(std::size_t n);
    std::string Text();
    std::string Version();

  private:
    bool Have(std::size_t n);
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace zd
