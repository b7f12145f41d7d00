#pragma once

// A block cipher turned into a tool for whole pieces of data: input from a
// file, a byte area of the caller's or a string, ECB, CBC or CFB chaining,
// output to a file or a byte area of the caller's. A derived cipher sets the
// block size and supplies EncipherBlock, DecipherBlock and SetupKey.
//
// Failure contract: byte-area and string runs check their limits before any
// copy and throw std::length_error / std::invalid_argument / std::logic_error
// with a message naming the limit (data beyond the 4096-byte buffer, an
// IVector shorter than a block, a resumed CBC or CFB run without a register).
// File runs throw std::system_error carrying the OS error code, and refuse
// (std::invalid_argument) an output that names the input file.

#include <cstdint>
#include <memory>
#include <string>

#include "cipher/Component.h"

namespace keymint {

enum TSourceType : std::uint8_t { SourceFile = 0, SourceByteArray = 1, SourceString = 2 };
enum TCipherMode : std::uint8_t { ECBMode = 0, CBCMode = 1, CFBMode = 2 };

class TCrypto : public TComponent {
public:
    static constexpr std::size_t kBufferSize = 4096;  // one chunk of a file run

    ~TCrypto() override;

    void Encrypt(bool Resume);
    void Decrypt(bool Resume);
    virtual void SetupKey() = 0;

    // The key can be given but never read back.
    void SetKey(std::string key);

    TSourceType InputType() const { return FInputType; }
    void SetInputType(TSourceType value) { FInputType = value; }
    TCipherMode CipherMode() const { return FCipherMode; }
    void SetCipherMode(TCipherMode value) { FCipherMode = value; }
    std::uint16_t InputLength() const { return FInputLength; }
    void SetInputLength(std::uint16_t value) { FInputLength = value; }
    const std::string& IVector() const { return FIVector; }
    void SetIVector(std::string value) { FIVector = std::move(value); }
    const std::string& InputFilePath() const { return FInputFilePath; }
    void SetInputFilePath(std::string value) { FInputFilePath = std::move(value); }
    const std::string& OutputFilePath() const { return FOutputFilePath; }
    void SetOutputFilePath(std::string value) { FOutputFilePath = std::move(value); }
    const std::string& InputString() const { return FInputString; }
    void SetInputString(std::string value) { FInputString = std::move(value); }

    // The caller's areas for the byte-area source; every mode writes to OutputData.
    const std::uint8_t* InputData = nullptr;
    std::uint8_t* OutputData = nullptr;

protected:
    TCrypto(std::uint8_t blockSize, TComponent* owner);

    virtual void EncipherBlock() = 0;
    virtual void DecipherBlock() = 0;
    virtual void EncryptBuffer();
    virtual void DecryptBuffer();

    // Visible to derived ciphers.
    std::string FKey;
    std::uint8_t* FFeedback = nullptr;  // FBlockSize bytes once allocated
    std::uint8_t FBlock[65] = {};
    std::uint8_t FBlockSize;
    std::uint8_t FBuffer[kBufferSize + 1] = {};

private:
    // Implementation details are the engine's own; see Cryptcon.cpp.
    void Prepare(bool Resume);
    void EncryptFile();
    void DecryptFile();
    void RunFile(bool encrypt);
    void CopyInput(const std::uint8_t* data, std::size_t length);
    void EncryptECB();
    void DecryptECB();
    void EncryptCBC();
    void DecryptCBC();
    void EncryptCFB();
    void DecryptCFB();
    void PadToBlock();
    void GenerateIVector();
    void LoadFeedback();
    void ShiftFeedback(std::uint8_t* reg, const std::uint8_t* newBytes, std::uint16_t n);

    std::string FIVector;
    TSourceType FInputType = SourceFile;
    TCipherMode FCipherMode = ECBMode;
    std::string FInputFilePath;
    std::string FOutputFilePath;
    std::string FInputString;
    std::uint16_t FInputLength = 0;
};

}  // namespace keymint
