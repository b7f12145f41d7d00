// SPDX-License-Identifier: Apache-2.0
// Key blocks: the reader and unwrap on any text, and wrap then unwrap as a
// property.
//   Reading: a block that reads has header, key data and MAC adding up to
//   its length, and its header written again is the same characters (but
//   for the case of hex length fields); its
//   explanation never fails. Unwrap of it under any KBPK either gives a key
//   no longer than the key data or a fault with words, never a key with a
//   fault.
//   Wrap: any key of 1 to 64 bytes under a KBPK that fits the version wraps
//   and unwraps to itself, with the header it was given.
//
// Input: flags (bits 0-1 the version A..D for wrap, bits 2-3 the KBPK length
// 8, 16, 24 or 32, bit 4 wrap instead of reading), 32 bytes of KBPK (the
// first ones used), then for reading the block's characters, and for wrap
// the key length (1..64), the mask beyond it, the key, and an LB value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/keyblock/KeyBlock.h"
#include "payment/keyblock/KeyBlockExplain.h"

namespace {

using namespace keymint;

constexpr std::size_t kKbpkLengths[] = {8, 16, 24, 32};

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void CheckReading(const std::string& block, const std::string& kbpk) {
    KeyBlockParts parts;
    std::string problem;
    const KeyBlockFault fault = ReadKeyBlock(block, parts, problem);
    FUZZ_CHECK((fault == KeyBlockFault::None) == problem.empty());
    if (fault == KeyBlockFault::None) {
        FUZZ_CHECK(parts.headerText.size() + 2 * parts.keyData.size() + 2 * parts.mac.size() ==
                   block.size());
        // Length fields are written in upper-case hex, whatever case they
        // were read in.
        FUZZ_CHECK(Upper(WriteKeyBlockHeader(parts.header)) == Upper(parts.headerText));
        FUZZ_CHECK(ExplainKeyBlockHeader(parts.header).size() == 9);
        for (const auto& optional : parts.header.optionalBlocks)
            FUZZ_CHECK(ExplainKeyBlockOptional(optional).id == optional.id);
    }
    KeyBlockUnwrapped unwrapped;
    const KeyBlockFault unwrapFault = UnwrapKeyBlock(block, kbpk, unwrapped);
    if (fault != KeyBlockFault::None) FUZZ_CHECK(unwrapFault == fault);
    if (unwrapFault == KeyBlockFault::None) {
        FUZZ_CHECK(!unwrapped.key.empty() && unwrapped.key.size() + 2 <= parts.keyData.size());
    } else {
        FUZZ_CHECK(unwrapped.key.empty() && !unwrapped.problem.empty());
    }
}

void CheckWrap(std::uint8_t flags, const std::string& kbpk, fuzz::ByteReader& in) {
    const char version = static_cast<char>('A' + (flags & 3));
    std::string problem;
    if (CheckKbpk(version, kbpk.size(), problem) != KeyBlockFault::None) return;
    KeyBlockWrapRequest request;
    request.header.version = version;
    request.header.usage = "K0";
    request.header.algorithm = "TADH"[flags & 3];
    request.header.mode = 'B';
    const std::size_t keyLength = 1 + in.Byte() % 64;
    const std::size_t extra = in.Byte();
    request.maskLength = extra == 0 ? 0 : keyLength + extra;
    request.key = in.Take(keyLength);
    if (request.key.empty()) return;
    std::string label = in.Rest();
    for (char& c : label) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
    if (!label.empty()) request.header.optionalBlocks.push_back({"LB", label, 0});

    KeyBlockWrapped wrapped;
    const KeyBlockFault fault = WrapKeyBlock(request, kbpk, wrapped);
    if (fault == KeyBlockFault::BlockTooLong) return;
    FUZZ_CHECK(fault == KeyBlockFault::None);
    KeyBlockUnwrapped unwrapped;
    FUZZ_CHECK(UnwrapKeyBlock(wrapped.block, kbpk, unwrapped) == KeyBlockFault::None);
    FUZZ_CHECK(unwrapped.key == request.key);
    FUZZ_CHECK(WriteKeyBlockHeader(unwrapped.parts.header) == WriteKeyBlockHeader(wrapped.header));
    if (!label.empty()) FUZZ_CHECK(unwrapped.parts.header.optionalBlocks[0].data == label);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const std::uint8_t flags = in.Byte();
    std::string kbpk = in.Take(32);
    kbpk.resize(kKbpkLengths[(flags >> 2) & 3], '\0');
    if (flags & 0x10)
        CheckWrap(flags, kbpk, in);
    else
        CheckReading(in.Rest(), kbpk);
    return 0;
}
