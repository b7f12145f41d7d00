// SPDX-License-Identifier: Apache-2.0
#include "cipher/Cryptcon.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "cipher/CryptoFile.h"
#include "cipher/SecureWipe.h"
#include "cipher/SystemRandom.h"

namespace keymint {

TCrypto::TCrypto(std::uint8_t blockSize, TComponent* owner)
    : TComponent(owner), FBlockSize(blockSize) {
    if (blockSize == 0 || blockSize > sizeof FBlock)
        throw std::invalid_argument("block size " + std::to_string(blockSize) + " is outside 1.." +
                                    std::to_string(sizeof FBlock));
}

// The block, the buffer and the register held plain text, cipher text and
// key stream; the input string may be plain text.
TCrypto::~TCrypto() {
    SecureWipe(FBlock, sizeof FBlock);
    SecureWipe(FBuffer, sizeof FBuffer);
    if (FFeedback != nullptr) SecureWipe(FFeedback, FBlockSize);
    delete[] FFeedback;
    SecureWipe(FKey);
    SecureWipe(FInputString);
}

void TCrypto::SetKey(std::string key) {
    SecureWipe(FKey);
    FKey = std::move(key);
    // A short key is moved by copying its bytes: the parameter still holds them.
    SecureWipe(key);
}

void TCrypto::Encrypt(bool Resume) { Run(Resume, EncryptDirection); }

void TCrypto::Decrypt(bool Resume) { Run(Resume, DecryptDirection); }

void TCrypto::Run(bool Resume, TDirection direction) {
    CheckLimits(Resume);
    Prepare(Resume);
    switch (FInputType) {
        case SourceFile:
            if (direction == EncryptDirection)
                EncryptFile();
            else
                DecryptFile();
            return;
        case SourceByteArray:
            CopyInput(InputData, FInputLength);
            break;
        case SourceString:
            FInputLength = static_cast<std::uint16_t>(FInputString.size());
            CopyInput(reinterpret_cast<const std::uint8_t*>(FInputString.data()),
                      FInputString.size());
            break;
    }
    if (direction == EncryptDirection)
        EncryptBuffer();
    else
        DecryptBuffer();
}

// Everything that could overrun the buffer, the register or the caller's
// areas is refused here, before the key is set up or a byte is copied.
void TCrypto::CheckLimits(bool Resume) const {
    if (FCipherMode != ECBMode && FCipherMode != CBCMode && FCipherMode != CFBMode)
        throw std::invalid_argument("unknown cipher mode " + std::to_string(FCipherMode));
    if (FInputType != SourceFile && FInputType != SourceByteArray && FInputType != SourceString)
        throw std::invalid_argument("unknown input type " + std::to_string(FInputType));

    if (FCipherMode != ECBMode) {
        if (Resume && FFeedback == nullptr)
            throw std::logic_error(
                "a resumed CBC or CFB run needs the feedback register of an earlier run "
                "that was not resumed");
        if (!Resume && !FIVector.empty() && FIVector.size() < FBlockSize)
            throw std::invalid_argument("IVector holds " + std::to_string(FIVector.size()) +
                                        " bytes, less than one block of " +
                                        std::to_string(FBlockSize));
    }

    if (FInputType == SourceFile) return;
    const std::size_t length =
        FInputType == SourceString ? FInputString.size() : std::size_t{FInputLength};
    const std::size_t filled = FCipherMode == CFBMode ? length : RoundUpToBlock(length);
    if (filled > kBufferSize)
        throw std::length_error("input of " + std::to_string(length) + " bytes (" +
                                std::to_string(filled) + " with the zero fill) exceeds the " +
                                std::to_string(kBufferSize) + "-byte buffer");
    if (length > 0 && OutputData == nullptr)
        throw std::invalid_argument("OutputData points at no area");
    if (length > 0 && FInputType == SourceByteArray && InputData == nullptr)
        throw std::invalid_argument("InputData points at no area");
}

std::size_t TCrypto::RoundUpToBlock(std::size_t length) const {
    return (length + FBlockSize - 1) / FBlockSize * FBlockSize;
}

void TCrypto::Prepare(bool Resume) {
    if (Resume) return;
    SetupKey();
    if (FCipherMode == CBCMode || FCipherMode == CFBMode) LoadFeedback();
}

void TCrypto::CopyInput(const std::uint8_t* data, std::size_t length) {
    if (length > kBufferSize)
        throw std::length_error("input of " + std::to_string(length) + " bytes exceeds the " +
                                std::to_string(kBufferSize) + "-byte buffer");
    if (length > 0) std::memmove(FBuffer, data, length);
}

void TCrypto::EncryptFile() { RunFile(EncryptDirection); }

void TCrypto::DecryptFile() { RunFile(DecryptDirection); }

// Chunks are processed in place in FBuffer. A chunk is a whole number of
// blocks (4096 bytes for DES), so chunk after chunk forms one unbroken ECB,
// CBC or CFB run and only the last chunk can get a zero fill.
void TCrypto::RunFile(TDirection direction) {
    TCryptoFile input =
        TCryptoFile::OpenOrLend(FInputFileDescriptor, FInputFilePath, O_RDONLY, "input");
    RefuseSameFile(input, FOutputFileDescriptor, FOutputFilePath);
    TCryptoFile output = TCryptoFile::OpenOrLend(FOutputFileDescriptor, FOutputFilePath,
                                                 O_WRONLY | O_CREAT | O_TRUNC, "output");

    const std::size_t chunk = kBufferSize - kBufferSize % FBlockSize;
    std::size_t got = chunk;
    std::uint64_t total = 0;
    while (got == chunk) {
        got = input.ReadUpTo(FBuffer, chunk);
        total += got;
        if (total > FInputFileLimit)
            throw std::length_error("input file '" + input.Name() +
                                    "' is longer than the limit of " +
                                    std::to_string(FInputFileLimit) + " bytes");
        FInputLength = static_cast<std::uint16_t>(got);
        OutputData = FBuffer;
        if (direction == EncryptDirection)
            EncryptBuffer();
        else
            DecryptBuffer();
        output.Write(FBuffer, FInputLength);
    }
    input.Close();
    output.Close();
}

void TCrypto::EncryptBuffer() {
    switch (FCipherMode) {
        case ECBMode:
            EncryptECB();
            break;
        case CBCMode:
            EncryptCBC();
            break;
        case CFBMode:
            EncryptCFB();
            break;
    }
}

void TCrypto::DecryptBuffer() {
    switch (FCipherMode) {
        case ECBMode:
            DecryptECB();
            break;
        case CBCMode:
            DecryptCBC();
            break;
        case CFBMode:
            DecryptCFB();
            break;
    }
}

// "41 42 43 44 45" with a block size of 8 becomes "41 42 43 44 45 00 00 00".
void TCrypto::PadToBlock() {
    while (FInputLength % FBlockSize != 0) FBuffer[FInputLength++] = 0;
}

namespace {

// The mode routines move and mix one block at a time. For the 8-byte block of
// DES the size is known here, so each becomes a single 8-byte move or xor
// instead of a copy of a size known only at run time.
void CopyBlock(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    if (size == 8)
        std::memcpy(to, from, 8);
    else
        std::memcpy(to, from, size);
}

void XorBlock(std::uint8_t* block, const std::uint8_t* with, std::size_t size) {
    if (size == 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, block, 8);
        std::memcpy(&b, with, 8);
        a ^= b;
        std::memcpy(block, &a, 8);
    } else {
        for (std::size_t i = 0; i < size; ++i) block[i] ^= with[i];
    }
}

}  // namespace

void TCrypto::EncryptECB() {
    PadToBlock();
    for (std::size_t o = 0; o < FInputLength; o += FBlockSize) {
        CopyBlock(FBlock, FBuffer + o, FBlockSize);
        EncipherBlock();
        CopyBlock(OutputData + o, FBlock, FBlockSize);
    }
}

void TCrypto::DecryptECB() {
    PadToBlock();
    for (std::size_t o = 0; o < FInputLength; o += FBlockSize) {
        CopyBlock(FBlock, FBuffer + o, FBlockSize);
        DecipherBlock();
        CopyBlock(OutputData + o, FBlock, FBlockSize);
    }
}

// C[i] = E(P[i] xor C[i-1]), C[-1] being the register.
void TCrypto::EncryptCBC() {
    PadToBlock();
    for (std::size_t o = 0; o < FInputLength; o += FBlockSize) {
        CopyBlock(FBlock, FBuffer + o, FBlockSize);
        XorBlock(FBlock, FFeedback, FBlockSize);
        EncipherBlock();
        CopyBlock(FFeedback, FBlock, FBlockSize);
        CopyBlock(OutputData + o, FBlock, FBlockSize);
    }
}

// P[i] = D(C[i]) xor C[i-1]; C[i] goes into the register before the output
// is written, so OutputData may be FBuffer itself.
void TCrypto::DecryptCBC() {
    PadToBlock();
    for (std::size_t o = 0; o < FInputLength; o += FBlockSize) {
        CopyBlock(FBlock, FBuffer + o, FBlockSize);
        DecipherBlock();
        XorBlock(FBlock, FFeedback, FBlockSize);
        CopyBlock(FFeedback, FBuffer + o, FBlockSize);
        CopyBlock(OutputData + o, FBlock, FBlockSize);
    }
}

// Segments of one block; a shorter last segment uses the first n bytes of
// the key stream and shifts its n cipher bytes into the register.
void TCrypto::EncryptCFB() {
    std::size_t o = 0;
    std::size_t remaining = FInputLength;
    while (remaining > 0) {
        const std::size_t n = std::min<std::size_t>(FBlockSize, remaining);
        CopyBlock(FBlock, FFeedback, FBlockSize);
        EncipherBlock();
        for (std::size_t i = 0; i < n; ++i) OutputData[o + i] = FBuffer[o + i] ^ FBlock[i];
        if (n == FBlockSize)
            CopyBlock(FFeedback, OutputData + o, FBlockSize);
        else
            ShiftFeedback(FFeedback, OutputData + o, static_cast<std::uint16_t>(n));
        o += n;
        remaining -= n;
    }
}

// CFB deciphers with the forward cipher; the cipher bytes are taken into
// the register before the output may overwrite them.
void TCrypto::DecryptCFB() {
    std::size_t o = 0;
    std::size_t remaining = FInputLength;
    while (remaining > 0) {
        const std::size_t n = std::min<std::size_t>(FBlockSize, remaining);
        CopyBlock(FBlock, FFeedback, FBlockSize);
        EncipherBlock();
        if (n == FBlockSize)
            CopyBlock(FFeedback, FBuffer + o, FBlockSize);
        else
            ShiftFeedback(FFeedback, FBuffer + o, static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i) OutputData[o + i] = FBuffer[o + i] ^ FBlock[i];
        o += n;
        remaining -= n;
    }
}

// Printable characters '!' (33) to '}' (125), one block's worth, each of
// the 93 equally likely: a random byte below 186 = 2 * 93 gives its value
// modulo 93, a larger one is drawn again.
void TCrypto::GenerateIVector() {
    FIVector.clear();
    std::uint8_t pool[64];
    std::size_t used = sizeof pool;
    while (FIVector.size() < FBlockSize) {
        if (used == sizeof pool) {
            if (!SystemRandom(pool, sizeof pool))
                throw std::system_error(errno, std::generic_category(),
                                        "no random bytes for the initialisation vector");
            used = 0;
        }
        const std::uint8_t byte = pool[used++];
        if (byte < 2 * 93) FIVector += static_cast<char>(33 + byte % 93);
    }
    SecureWipe(pool, sizeof pool);
}

void TCrypto::LoadFeedback() {
    if (FIVector.empty()) GenerateIVector();
    if (FIVector.size() < FBlockSize)
        throw std::invalid_argument("IVector holds " + std::to_string(FIVector.size()) +
                                    " bytes, less than one block of " + std::to_string(FBlockSize));
    if (FFeedback == nullptr) FFeedback = new std::uint8_t[FBlockSize];
    std::memcpy(FFeedback, FIVector.data(), FBlockSize);
}

// Register r0..r7 with n = 3 new bytes x0 x1 x2 becomes r3 r4 r5 r6 r7 x0 x1 x2.
void TCrypto::ShiftFeedback(std::uint8_t* reg, const std::uint8_t* newBytes, std::uint16_t n) {
    std::memmove(reg, reg + n, FBlockSize - n);
    std::memcpy(reg + FBlockSize - n, newBytes, n);
}

}  // namespace keymint
