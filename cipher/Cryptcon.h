// SPDX-License-Identifier: Apache-2.0
#pragma once

// A block cipher turned into a tool for whole pieces of data: input from a
// file, a byte area of the caller's or a string, ECB, CBC or CFB chaining,
// output to a file or a byte area of the caller's. A derived cipher sets the
// block size and supplies EncipherBlock, DecipherBlock and SetupKey.
//
// Failure contract: every run checks its limits before the key is set up or a
// byte is copied, and throws with a message naming the limit:
//   std::length_error      InputLength (the string's length for SourceString),
//                          rounded up to whole blocks in ECB and CBC, beyond
//                          the 4096-byte buffer;
//   std::invalid_argument  a non-empty IVector shorter than a block, InputData
//                          or OutputData null while there are bytes to process;
//   std::logic_error       a resumed CBC or CFB run without the register that
//                          only a run that is not resumed creates.
// The derived cipher's SetupKey reports a key it cannot use (TDES:
// std::invalid_argument for fewer than 8 bytes). File runs open the input for
// reading only, refuse (std::invalid_argument) an output that is the input
// file under any name before anything is opened for writing (a character
// device excepted: reading and writing /dev/null or a terminal harms
// nothing), and throw std::system_error carrying the OS error code for a
// failed open, read, write (a write the system cannot complete included) or
// close; the files the run opened are closed on every way out, and the
// output may then be incomplete. A file run whose input grows past
// InputFileLimit throws std::length_error before the chunk that crossed the
// limit is processed or written.
//
// A file run takes an already open file in place of a path when its
// descriptor is set: it reads from InputFileDescriptor (from where the
// descriptor stands) and writes to OutputFileDescriptor, and leaves both
// open for their owner, who closes them and checks that close. The path is
// then only the name that messages give the file.
//
// Decrypt with SourceString deciphers the string just as Encrypt enciphers it;
// the string source takes every byte of InputString, zero bytes included.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "cipher/Component.h"

namespace keymint {

enum TSourceType : std::uint8_t { SourceFile = 0, SourceByteArray = 1, SourceString = 2 };
enum TCipherMode : std::uint8_t { ECBMode = 0, CBCMode = 1, CFBMode = 2 };

class TCrypto : public TComponent {
public:
    static constexpr std::size_t kBufferSize = 4096;  // one chunk of a file run

    // Overwrites the key, the block, the buffer, the register (then freed)
    // and the input string: whatever held key, plain or cipher bits.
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

    // Already open files for the file source; -1, the default, opens the path.
    int InputFileDescriptor() const { return FInputFileDescriptor; }
    void SetInputFileDescriptor(int value) { FInputFileDescriptor = value; }
    int OutputFileDescriptor() const { return FOutputFileDescriptor; }
    void SetOutputFileDescriptor(int value) { FOutputFileDescriptor = value; }
    // The most bytes a file run reads; by default there is no limit.
    std::uint64_t InputFileLimit() const { return FInputFileLimit; }
    void SetInputFileLimit(std::uint64_t value) { FInputFileLimit = value; }

    // The caller's areas for the byte-area source; every mode writes to OutputData.
    const std::uint8_t* InputData = nullptr;
    std::uint8_t* OutputData = nullptr;

protected:
    // blockSize must be 1..65, the size of FBlock (std::invalid_argument).
    TCrypto(std::uint8_t blockSize, TComponent* owner);

    virtual void EncipherBlock() = 0;
    virtual void DecipherBlock() = 0;
    // Run the mode routine of CipherMode over InputLength bytes of FBuffer.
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
    enum TDirection : std::uint8_t { EncryptDirection, DecryptDirection };
    void Run(bool Resume, TDirection direction);
    void CheckLimits(bool Resume) const;
    std::size_t RoundUpToBlock(std::size_t length) const;
    void Prepare(bool Resume);
    void EncryptFile();
    void DecryptFile();
    void RunFile(TDirection direction);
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
    int FInputFileDescriptor = -1;
    int FOutputFileDescriptor = -1;
    std::uint64_t FInputFileLimit = UINT64_MAX;
};

}  // namespace keymint
