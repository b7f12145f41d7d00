// SPDX-License-Identifier: Apache-2.0
#include "payment/DesBlock.h"

#include <cstring>
#include <stdexcept>

#include "cipher/Desunit2.h"
#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// Wraps TDES as block ciphers for single DES and Triple-DES. A DesBlock owns one keyed TDES and
// two fixed buffers that each block passes through; a TripleDesBlock chains three such passes,
// using its first key again when there is no third. Because the buffers are shared between calls,
// one object must not be used by two threads at once.
constexpr std::size_t kDesBlockSize = 8;

// Needed because the DesBlock checks alone would let a 20-byte key through: it has bytes for K1
// and K2, and its last 4 would be silently ignored.
const std::string& TripleLength(const std::string& key) {
    if (key.size() != 2 * kDesBlockSize && key.size() != 3 * kDesBlockSize)
        throw std::invalid_argument("TripleDesBlock: key of " + std::to_string(key.size()) +
                                    " bytes, needs 16 or 24");
    return key;
}

std::unique_ptr<DesBlock> ThirdKey(const std::string& key) {
    if (key.size() != 3 * kDesBlockSize) return nullptr;
    return std::make_unique<DesBlock>(key, 2 * kDesBlockSize);
}

}  // namespace

DesBlock::DesBlock(const std::string& key, std::size_t offset)
    : FDes(std::make_unique<TDES>(nullptr)) {
    if (key.size() < offset + kDesBlockSize)
        throw std::invalid_argument("DesBlock: no 8 key bytes from offset " +
                                    std::to_string(offset));
    FDes->SetInputType(SourceByteArray);
    FDes->SetCipherMode(ECBMode);
    FDes->SetInputLength(kDesBlockSize);
    // TDES keeps these addresses for its whole life, so the object must stay where it was made;
    // copying is deleted for that reason too.
    FDes->InputData = FInput.data();
    FDes->OutputData = FOutput.data();
    // Moved into the cipher, which wipes its key when it dies: no copy is left.
    FDes->SetKey(key.substr(offset, kDesBlockSize));
    // Keyed once here; every block then runs as a resumed ECB run, which
    // leaves the schedule as it is.
    FDes->SetupKey();
}

// The buffers still hold the last block's input and output.
DesBlock::~DesBlock() {
    SecureWipe(FInput.data(), FInput.size());
    SecureWipe(FOutput.data(), FOutput.size());
}

void DesBlock::Encipher(std::uint8_t* block) { Run(block, true); }

void DesBlock::Decipher(std::uint8_t* block) { Run(block, false); }

void DesBlock::Run(std::uint8_t* block, bool encipher) {
    std::memcpy(FInput.data(), block, kDesBlockSize);
    if (encipher) {
        FDes->Encrypt(true);
    } else {
        FDes->Decrypt(true);
    }
    std::memcpy(block, FOutput.data(), kDesBlockSize);
}

// Members are initialised in the order they are declared. TripleLength therefore runs before any
// key is set up, and FK3 exists by the time FLast is bound to it or to FK1.
TripleDesBlock::TripleDesBlock(const std::string& key)
    : FK1(TripleLength(key), 0),
      FK2(key, kDesBlockSize),
      FK3(ThirdKey(key)),
      FLast(FK3 ? *FK3 : FK1) {}

// The middle pass deciphers, so when K1 and K2 are equal the first two passes cancel and single
// DES under the last key remains.
void TripleDesBlock::Encipher(std::uint8_t* block) {
    FK1.Encipher(block);
    FK2.Decipher(block);
    FLast.Encipher(block);
}

// Undoes Encipher by running the inverse passes in reverse order, last key first.
void TripleDesBlock::Decipher(std::uint8_t* block) {
    FLast.Decipher(block);
    FK2.Encipher(block);
    FK1.Decipher(block);
}

}  // namespace keymint
