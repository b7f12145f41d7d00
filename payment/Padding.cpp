// SPDX-License-Identifier: Apache-2.0
#include "payment/Padding.h"

#include "codecs/UTHHexUtilities.h"

namespace keymint {

// Adds and removes block padding, and converts padding methods to and from their names. Pad fills
// data up to a multiple of the block size. Unpad reverses the two self-describing methods and,
// when the padding is malformed, returns false with the reason in problem and leaves out
// untouched.
const char* PaddingName(Padding padding) {
    switch (padding) {
        case Padding::None:
            return "none";
        case Padding::Zeros:
            return "zeros";
        case Padding::Iso7816:
            return "iso7816";
        case Padding::Pkcs7:
            return "pkcs7";
    }
    return "";
}

bool PaddingFromName(const std::string& name, Padding& padding) {
    for (const Padding candidate :
         {Padding::None, Padding::Zeros, Padding::Iso7816, Padding::Pkcs7}) {
        // Comparing against PaddingName keeps one spelling for both directions; the match is
        // exact, including case.
        if (name == PaddingName(candidate)) {
            padding = candidate;
            return true;
        }
    }
    return false;
}

std::string Pad(Padding padding, const std::string& data, std::size_t blockSize) {
    std::string out = data;
    // blockSize must not be zero. With blocks of 8, 13 bytes need 3 more, while 16 bytes give 8, a
    // whole extra block.
    const std::size_t fill = blockSize - data.size() % blockSize;  // 1..blockSize
    switch (padding) {
        case Padding::None:
            break;
        case Padding::Zeros:
            // A fill of blockSize means the data already ends on a block boundary, so zeros adds
            // nothing, unlike the two methods below.
            if (fill != blockSize) out.append(fill, '\0');
            break;
        case Padding::Iso7816:
            out += '\x80';
            out.append(fill - 1, '\0');
            break;
        case Padding::Pkcs7:
            out.append(fill, static_cast<char>(fill));
            break;
    }
    return out;
}

bool Unpad(Padding padding, const std::string& data, std::size_t blockSize, std::string& out,
           std::string& problem) {
    // Zero fill cannot be told apart from data that ends in zeros, so it is left in place.
    if (padding == Padding::None || padding == Padding::Zeros) {
        out = data;
        return true;
    }
    if (data.empty()) {
        problem = "no data, so no padding block";
        return false;
    }
    const std::size_t lastBlock = data.size() - blockSize;
    if (padding == Padding::Pkcs7) {
        const auto k = static_cast<unsigned char>(data.back());
        // Zero is refused because pkcs7 adds at least one byte, even to whole blocks.
        if (k < 1 || k > blockSize) {
            problem = "the last byte " + BytesToHex(data.substr(data.size() - 1)) +
                      " is not a pkcs7 length of 1 to " + std::to_string(blockSize);
            return false;
        }
        for (std::size_t i = data.size() - k; i < data.size(); ++i) {
            if (static_cast<unsigned char>(data[i]) != k) {
                problem = "the last " + std::to_string(k) + " bytes are not all " +
                          BytesToHex(data.substr(data.size() - 1));
                return false;
            }
        }
        out = data.substr(0, data.size() - k);
        return true;
    }
    // iso7816: zeros back to an 80 within the last block.
    std::size_t i = data.size();
    while (i > lastBlock && data[i - 1] == '\0') --i;
    // The first test must stay first: in single-block data i would be 0 and data[i - 1] out of
    // range.
    if (i == lastBlock || data[i - 1] != '\x80') {
        problem = i == lastBlock ? "the last block is all zeros, no 80 ends the data"
                                 : "a byte other than 00 follows the last 80, or no 80 ends "
                                   "the data in the last block";
        return false;
    }
    out = data.substr(0, i - 1);
    return true;
}

}  // namespace keymint
