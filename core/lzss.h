// LZSS codec of the data file.
//
// Stream: "LZSS", the uncompressed length (32-bit big-endian), the offset field width and the
// length field width (one byte each), then literal and match tokens written most significant bit
// first in 16-bit big-endian units. A literal is a 0 bit and the byte; a match is a 1 bit, the
// offset and the length, both stored minus the shortest match length. The tokens end with 16
// zero bits and padding up to a whole 16-bit unit. The data file always compresses at level 4.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zd {

class HS_LZSS_Compress {
  public:
    // 0: the stream is written into bCompressedData and its length stored in *nCompressedSize.
    // 1: the input is shorter than 32 bytes, or the output reached nDataSize - 16 bytes before
    // the input was encoded; *nCompressedSize is left alone. An output buffer of nDataSize bytes
    // is always enough. Levels 1 to 4 pick window and chain sizes; any other value is the
    // smallest setting (10-bit window, chains of 3 nodes).
    int Compress(const std::uint8_t* bData, std::uint8_t* bCompressedData, std::uint32_t nDataSize,
                 std::uint32_t* nCompressedSize, std::uint32_t nCompressionLevel);

  private:
    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

    // One position in a hash chain. Nodes live in m_Nodes and link by index.
    struct HashNode {
        std::uint32_t nPos;
        std::uint32_t nNext;
    };

    void SetCompressionLevel(std::uint32_t nLevel);
    void WriteBits(std::uint32_t nValue, std::uint32_t nBits);
    int CompressLoop();
    void FindMatch(std::uint32_t nPos, std::uint32_t* nOffset, std::uint32_t* nLen);
    void AddToHashChain(std::uint32_t nPos);
    std::uint32_t Hash(std::uint32_t nPos) const;
    std::uint32_t NewNode(std::uint32_t nPos);
    void FreeNode(std::uint32_t nNode);
    void FreeAllNodes();

    std::uint32_t m_nDataStreamPos = 0;
    std::uint32_t m_nCompressedStreamPos = 0;
    const std::uint8_t* m_bData = nullptr;
    std::uint8_t* m_bCompressedData = nullptr;
    std::uint32_t m_nDataSize = 0;
    std::uint32_t m_nCompressedSize = 0;
    std::uint32_t m_nCompressedLong = 0;
    std::int32_t m_nCompressedBitsUsed = 0;
    std::uint32_t m_nWindowBits = 0;
    std::uint32_t m_nWindowLen = 0;
    std::uint32_t m_nMatchLenBits = 0;
    std::uint32_t m_nMatchLen = 0;
    std::uint32_t m_nMinMatchLen = 0;
    std::uint32_t m_nHashChainLimit = 0;
    std::array<std::uint32_t, 4096> m_HashTable{};  // chain heads, kNoNode when empty

    std::vector<HashNode> m_Nodes;         // node pool
    std::uint32_t m_nFreeNodes = kNoNode;  // head of the free list inside m_Nodes
};

class HS_LZSS_Uncompress {
  public:
    // 0 and the announced length when the stream starts with "LZSS" and holds at least the
    // eight bytes of magic and length; non-zero otherwise.
    int GetUncompressedSize(const std::uint8_t* bCompressedData, std::uint32_t nCompressedLen,
                            std::uint32_t* nUncompressedSize);
    // Decodes the stream into bData, which holds exactly the announced length. 0 on success;
    // non-zero for a damaged or truncated stream: bad magic, a field width above 16, a match
    // reaching before the start of the output or past its end, or the input running out (also
    // in the middle of a 16-bit unit) before the announced length is produced. Reads at most
    // nCompressedLen bytes and writes at most the announced length.
    int Uncompress(const std::uint8_t* bCompressedData, std::uint32_t nCompressedLen,
                   std::uint8_t* bData);

  private:
    bool ReadBits(std::uint32_t nBits, std::uint32_t* nValue);

    std::uint32_t m_nDataStreamPos = 0;
    std::uint32_t m_nCompressedStreamPos = 0;
    std::uint8_t* m_bData = nullptr;
    const std::uint8_t* m_bCompressedData = nullptr;
    std::uint32_t m_nDataSize = 0;
    std::uint32_t m_nCompressedLong = 0;
    std::int32_t m_nCompressedBitsUsed = 0;
    std::uint32_t m_nWindowBits = 0;
    std::uint32_t m_nWindowLen = 0;
    std::uint32_t m_nMatchLenBits = 0;
    std::uint32_t m_nMatchLen = 0;
    std::uint32_t m_nMinMatchLen = 0;
    std::uint32_t m_nCompressedLen = 0;
};

}  // namespace zd
