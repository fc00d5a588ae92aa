/*
 * Packs a buffer by replacing repeats with references to earlier bytes and unpacks it again. The
 * stream is a 12-byte header (magic, size, two field widths) and then tokens: a 0 bit with a
 * literal byte, or a 1 bit with a biased offset and length. The packer finds repeats through hash
 * chains of earlier positions, which CompressLoop extends only after a step is encoded. The
 * unpacker takes the widths from the header and derives the same bias through MinMatchLen. Both
 * keep their state in members, so one object serves one call at a time.
 */
#include "core/lzss.h"

namespace zd {

namespace {

constexpr std::uint32_t kHashMask = 0xFFFu;
// Shorter input is refused; this also keeps nDataSize - kMinSaving from wrapping.
constexpr std::uint32_t kMinInput = 32;
constexpr std::uint32_t kMinSaving = 16;
constexpr std::uint32_t kMaxFieldBits = 16;  // ReadBits takes at most 16 bits at a time
constexpr std::uint8_t kMagic[4] = {'L', 'Z', 'S', 'S'};

// Shortest match for the given field widths; also the bias of both match fields.
std::uint32_t MinMatchLen(std::uint32_t nWindowBits, std::uint32_t nMatchLenBits) {
    // A literal costs 9 bits and a match one flag bit plus both fields. Widths 13 and 4 give 17 /
    // 9 + 1 = 2.89, cut to 2 and raised to 3: the 18 bits of a match then replace 27 bits of
    // literals.
    const double d = static_cast<double>(nWindowBits + nMatchLenBits) / 9.0 + 1.0;
    const auto n = static_cast<std::uint32_t>(d);
    return n < 3 ? 3 : n;
}

}  // namespace

// ---- compression ----

void HS_LZSS_Compress::SetCompressionLevel(std::uint32_t nLevel) {
    switch (nLevel) {
        case 1:
            m_nWindowBits = 13, m_nHashChainLimit = 8;
            break;
        case 2:
            m_nWindowBits = 13, m_nHashChainLimit = 16;
            break;
        case 3:
            m_nWindowBits = 14, m_nHashChainLimit = 32;
            break;
        case 4:
            m_nWindowBits = 14, m_nHashChainLimit = 128;
            break;
        default:
            m_nWindowBits = 10, m_nHashChainLimit = 2;
            break;
    }
    m_nMatchLenBits = 4;
    // Offsets are stored less the minimum length, which shifts the reach: 13 bits hold 0 to 8191
    // and so mean offsets 3 to 8194. The 4 length bits likewise mean 3 to 18.
    m_nWindowLen = (1u << m_nWindowBits) - 1;
    m_nMinMatchLen = MinMatchLen(m_nWindowBits, m_nMatchLenBits);
    m_nWindowLen += m_nMinMatchLen;
    m_nMatchLen = 15 + m_nMinMatchLen;
}

void HS_LZSS_Compress::WriteBits(std::uint32_t nValue, std::uint32_t nBits) {
    if (nBits == 0) {
        // Flush: 16 to 31 bits are pending, top-align them and write the whole accumulator.
        const std::uint32_t v = m_nCompressedLong << (32 - m_nCompressedBitsUsed);
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bCompressedData[m_nCompressedStreamPos++] = static_cast<std::uint8_t>(v >> shift);
        }
        m_nCompressedSize += 4;
        m_nCompressedLong = 0;
        m_nCompressedBitsUsed = 0;
        return;
    }
    for (std::uint32_t i = nBits; i-- > 0;) {
        m_nCompressedLong = (m_nCompressedLong << 1) | ((nValue >> i) & 1u);
        // When the accumulator is full, its upper 16 bits go out and the lower 16 stay pending, so
        // after the first 32 bits between 16 and 31 are waiting, which the flush relies on.
        if (++m_nCompressedBitsUsed == 32) {
            m_bCompressedData[m_nCompressedStreamPos++] =
                static_cast<std::uint8_t>(m_nCompressedLong >> 24);
            m_bCompressedData[m_nCompressedStreamPos++] =
                static_cast<std::uint8_t>(m_nCompressedLong >> 16);
            m_nCompressedSize += 2;
            m_nCompressedBitsUsed = 16;
        }
    }
}

// Positions that share their first three bytes land in the same chain, and since no match is
// shorter than three, one lookup reaches every kept candidate.
std::uint32_t HS_LZSS_Compress::Hash(std::uint32_t nPos) const {
    // The last two positions hash with zeros in place of the bytes past the end.
    const std::uint32_t b0 = m_bData[nPos];
    const std::uint32_t b1 = nPos + 1 < m_nDataSize ? m_bData[nPos + 1] : 0u;
    const std::uint32_t b2 = nPos + 2 < m_nDataSize ? m_bData[nPos + 2] : 0u;
    const std::uint32_t h = ((((b0 << 4) ^ b1) << 4) ^ b2) * 40543u;
    return (h >> 4) & kHashMask;
}

// Reuses a freed node before growing m_Nodes. Growth may move the vector, so chains hold indices,
// not pointers.
std::uint32_t HS_LZSS_Compress::NewNode(std::uint32_t nPos) {
    std::uint32_t n = m_nFreeNodes;
    if (n != kNoNode) {
        m_nFreeNodes = m_Nodes[n].nNext;
        m_Nodes[n] = {nPos, kNoNode};
    } else {
        n = static_cast<std::uint32_t>(m_Nodes.size());
        m_Nodes.push_back({nPos, kNoNode});
    }
    return n;
}

// Overwrites nNext, so the node must be out of its chain first.
void HS_LZSS_Compress::FreeNode(std::uint32_t nNode) {
    m_Nodes[nNode].nNext = m_nFreeNodes;
    m_nFreeNodes = nNode;
}

void HS_LZSS_Compress::FreeAllNodes() {
    std::vector<HashNode>().swap(m_Nodes);
    m_nFreeNodes = kNoNode;
    m_HashTable.fill(kNoNode);
}

void HS_LZSS_Compress::AddToHashChain(std::uint32_t nPos) {
    std::uint32_t& head = m_HashTable[Hash(nPos)];
    if (head == kNoNode) {
        head = NewNode(nPos);
        return;
    }
    std::uint32_t cur = head;
    // With a limit of 2 the walk can append behind the second node, so a chain grows to three
    // before replacement starts.
    for (std::uint32_t step = 0; step < m_nHashChainLimit; ++step) {
        if (m_Nodes[cur].nNext == kNoNode) {
            const std::uint32_t n = NewNode(nPos);
            m_Nodes[cur].nNext = n;
            return;
        }
        cur = m_Nodes[cur].nNext;
    }
    // The chain is full: its oldest position makes way for the new one, in place.
    std::uint32_t oldest = head;
    for (std::uint32_t n = m_Nodes[head].nNext; n != kNoNode; n = m_Nodes[n].nNext) {
        if (m_Nodes[n].nPos < m_Nodes[oldest].nPos) oldest = n;
    }
    m_Nodes[oldest].nPos = nPos;
}

void HS_LZSS_Compress::FindMatch(std::uint32_t nPos, std::uint32_t* nOffset, std::uint32_t* nLen) {
    // Without a match the caller gets offset 0 and a length one below the minimum, so a real match
    // is longer than a missing one.
    std::uint32_t bestLen = m_nMinMatchLen - 1;
    std::uint32_t bestOffset = 0;
    // A position left in the chain gives an offset of at most m_nWindowLen, which the offset field
    // can hold.
    const std::uint32_t windowStart = m_nWindowLen > nPos ? 0 : nPos - m_nWindowLen;

    // Drop the positions that have left the window.
    std::uint32_t* link = &m_HashTable[Hash(nPos)];
    // link points at the slot that refers to the current node, first in the table, then in a node;
    // nothing here grows m_Nodes, so it stays valid.
    while (*link != kNoNode) {
        const std::uint32_t n = *link;
        if (m_Nodes[n].nPos < windowStart) {
            *link = m_Nodes[n].nNext;
            FreeNode(n);
        } else {
            link = &m_Nodes[n].nNext;
        }
    }

    for (std::uint32_t n = m_HashTable[Hash(nPos)]; n != kNoNode; n = m_Nodes[n].nNext) {
        const std::uint32_t c = m_Nodes[n].nPos;
        // A match stops short of the bytes it produces; counting past m_nMatchLen is useless.
        std::uint32_t k = 0;
        // Stopping at nPos also makes the offset at least k, hence never below the minimum length
        // when the bias is taken off.
        while (k < m_nMatchLen && c + k < nPos && nPos + k < m_nDataSize &&
               m_bData[nPos + k] == m_bData[c + k]) {
            ++k;
        }
        if (k > bestLen) {
            bestLen = k;
            bestOffset = nPos - c;
            if (k >= m_nMatchLen) break;
        }
    }
    *nOffset = bestOffset;
    *nLen = bestLen;
}

int HS_LZSS_Compress::CompressLoop() {
    const std::uint32_t limit = m_nDataSize - kMinSaving;
    std::uint32_t pos = m_nDataStreamPos;
    while (pos < m_nDataSize) {
        // A step adds at most 28 bits, or 4 bytes here, and the ending 6 more, so stopping at
        // nDataSize - 16 keeps the whole output under nDataSize bytes.
        if (m_nCompressedSize >= limit) return 1;
        const std::uint32_t start = pos;
        std::uint32_t offset1 = 0, len1 = 0, offset2 = 0, len2 = 0;
        FindMatch(start, &offset1, &len1);
        // Looks one byte ahead: a longer match there is worth a literal. The test keeps Hash
        // inside the data.
        if (start + 1 < m_nDataSize) FindMatch(start + 1, &offset2, &len2);

        if (offset1 == 0 && offset2 == 0) {
            WriteBits(0, 1);
            WriteBits(m_bData[start], 8);
            pos = start + 1;
        } else if (len1 >= len2) {
            // A missing first match never gets here: its length is 2 against at least 3 for the
            // second. Equal lengths favour this branch, which saves the literal.
            WriteBits(1, 1);
            WriteBits(offset1 - m_nMinMatchLen, m_nWindowBits);
            WriteBits(len1 - m_nMinMatchLen, m_nMatchLenBits);
            pos = start + len1;
        } else {
            WriteBits(0, 1);
            WriteBits(m_bData[start], 8);
            WriteBits(1, 1);
            WriteBits(offset2 - m_nMinMatchLen, m_nWindowBits);
            WriteBits(len2 - m_nMinMatchLen, m_nMatchLenBits);
            pos = start + 1 + len2;
        }
        for (std::uint32_t i = start; i < pos; ++i)
            AddToHashChain(i);
        m_nDataStreamPos = pos;
    }
    return 0;
}

int HS_LZSS_Compress::Compress(const std::uint8_t* bData, std::uint8_t* bCompressedData,
                               std::uint32_t nDataSize, std::uint32_t* nCompressedSize,
                               std::uint32_t nCompressionLevel) {
    m_nDataStreamPos = 0;
    m_nCompressedStreamPos = 0;
    m_nCompressedLong = 0;
    m_nCompressedBitsUsed = 0;
    m_nCompressedSize = 0;
    m_bData = bData;
    m_bCompressedData = bCompressedData;
    m_nDataSize = nDataSize;
    if (nDataSize < kMinInput) return 1;

    SetCompressionLevel(nCompressionLevel);
    for (const std::uint8_t c : kMagic)
        WriteBits(c, 8);
    WriteBits(nDataSize >> 16, 16);
    WriteBits(nDataSize & 0xFFFFu, 16);
    WriteBits(m_nWindowBits, 8);
    WriteBits(m_nMatchLenBits, 8);
    FreeAllNodes();

    const int rc = CompressLoop();
    if (rc == 0) {
        WriteBits(0, 16);
        WriteBits(0, 0);
        *nCompressedSize = m_nCompressedSize;
    }
    FreeAllNodes();
    return rc;
}

// ---- decompression ----

bool HS_LZSS_Uncompress::ReadBits(std::uint32_t nBits, std::uint32_t* nValue) {
    // The upper 16 bits collect the result and the lower 16 hold unread input; the mask drops the
    // previous result.
    m_nCompressedLong &= 0xFFFFu;
    for (std::uint32_t i = 0; i < nBits; ++i) {
        if (m_nCompressedBitsUsed == 0) {
            // Whole 16-bit units only: a lone final byte counts as missing input.
            if (m_nCompressedLen - m_nCompressedStreamPos < 2) return false;
            m_nCompressedLong |=
                static_cast<std::uint32_t>((m_bCompressedData[m_nCompressedStreamPos] << 8) |
                                           m_bCompressedData[m_nCompressedStreamPos + 1]);
            m_nCompressedStreamPos += 2;
            m_nCompressedBitsUsed = 16;
        }
        m_nCompressedLong <<= 1;
        --m_nCompressedBitsUsed;
    }
    *nValue = m_nCompressedLong >> 16;
    return true;
}

int HS_LZSS_Uncompress::GetUncompressedSize(const std::uint8_t* bCompressedData,
                                            std::uint32_t nCompressedLen,
                                            std::uint32_t* nUncompressedSize) {
    if (bCompressedData == nullptr || nUncompressedSize == nullptr || nCompressedLen < 8) return 1;
    for (int i = 0; i < 4; ++i) {
        if (bCompressedData[i] != kMagic[i]) return 1;
    }
    *nUncompressedSize = static_cast<std::uint32_t>(bCompressedData[4]) << 24 |
                         static_cast<std::uint32_t>(bCompressedData[5]) << 16 |
                         static_cast<std::uint32_t>(bCompressedData[6]) << 8 | bCompressedData[7];
    return 0;
}

// Needs bData to hold the size stated in the header, which GetUncompressedSize gives. Returns 1 on
// damaged or short input, when part of bData may already be written.
int HS_LZSS_Uncompress::Uncompress(const std::uint8_t* bCompressedData,
                                   std::uint32_t nCompressedLen, std::uint8_t* bData) {
    m_nDataStreamPos = 0;
    m_nCompressedStreamPos = 0;
    m_nCompressedLong = 0;
    m_nCompressedBitsUsed = 0;
    m_bCompressedData = bCompressedData;
    m_nCompressedLen = bCompressedData == nullptr ? 0 : nCompressedLen;
    m_bData = bData;

    std::uint32_t v = 0;
    for (const std::uint8_t c : kMagic) {
        if (!ReadBits(8, &v) || v != c) return 1;
    }
    std::uint32_t hi = 0, lo = 0;
    if (!ReadBits(16, &hi) || !ReadBits(16, &lo)) return 1;
    m_nDataSize = hi << 16 | lo;
    if (!ReadBits(8, &m_nWindowBits) || !ReadBits(8, &m_nMatchLenBits)) return 1;
    if (m_nWindowBits > kMaxFieldBits || m_nMatchLenBits > kMaxFieldBits) return 1;
    if (m_nDataSize != 0 && bData == nullptr) return 1;
    m_nMinMatchLen = MinMatchLen(m_nWindowBits, m_nMatchLenBits);
    m_nWindowLen = (1u << m_nWindowBits) - 1 + m_nMinMatchLen;
    m_nMatchLen = (1u << m_nMatchLenBits) - 1 + m_nMinMatchLen;

    while (m_nDataStreamPos < m_nDataSize) {
        std::uint32_t flag = 0;
        if (!ReadBits(1, &flag)) return 1;
        if (flag == 0) {
            std::uint32_t c = 0;
            if (!ReadBits(8, &c)) return 1;
            m_bData[m_nDataStreamPos++] = static_cast<std::uint8_t>(c);
            continue;
        }
        std::uint32_t offset = 0, len = 0;
        if (!ReadBits(m_nWindowBits, &offset) || !ReadBits(m_nMatchLenBits, &len)) return 1;
        offset += m_nMinMatchLen;
        len += m_nMinMatchLen;
        // The offset must not reach before the first byte written, nor the length past the last;
        // comparing with the remaining room avoids overflow.
        if (offset > m_nDataStreamPos || len > m_nDataSize - m_nDataStreamPos) return 1;
        // Byte by byte: a foreign stream may overlap a match with its own output.
        for (std::uint32_t i = 0; i < len; ++i, ++m_nDataStreamPos) {
            m_bData[m_nDataStreamPos] = m_bData[m_nDataStreamPos - offset];
        }
    }
    return 0;
}

}  // namespace zd
