// SPDX-License-Identifier: Apache-2.0
#include "cli/KeyInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cipher/SecureWipe.h"
#include "cli/CliInput.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/KeyCheckValue.h"

namespace keymint {

// Reads a command's key from an argument, a file, the environment or standard input, and accepts
// it only after its length, type and any expected check value have passed. ReadKey, for commands
// with fixed lengths, and ReadTypedKey, for a general key, share ReadKeyBytes, which gets the text
// from ReadKeyText and decodes it. Both end in CheckExpectedKcv, which joins ReadExpectedKcv and
// MatchExpectedKcv. The arguments must be parsed first, and a key given as an argument is wiped
// from parsed on reading, so it can be read only once.
const KeyLengths kDoubleLengthKey{{16}, "a double-length key has 16"};
const KeyLengths kDesKey{{8}, "a DES key has 8"};
const KeyLengths kDesOrDoubleLengthKey{{8, 16}, "a key has 8 (DES) or 16 (double-length)"};
const KeyLengths kTripleDesKey{{16, 24}, "a Triple-DES key has 16 or 24", KeyType::Tdes};
// The type has to be fixed: by length alone 16 and 24 bytes would count as Triple-DES, and an
// expected check value would be compared with one computed by the wrong cipher and method.
const KeyLengths kAesKey{{16, 24, 32}, "an AES key has 16, 24 or 32", KeyType::Aes};

namespace {

// The lengths of a general key, for the messages: 8 DES, 16 or 24
// Triple-DES, 32 AES.
const char kGeneralKeyLengths[] =
    "a key has 8 (DES), 16 or 24 (Triple-DES) or 32 (AES); --key-type aes names a 16- or "
    "24-byte AES key";

// Where the key text is, and how errors name it.
struct KeySource {
    enum Kind { Argument, File, Environment } kind = Argument;
    std::string name;   // the file or the variable
    std::string label;  // "key", "key file NAME", "key variable NAME"
};

// Reads a key file into text with read(2), so that no stream buffer keeps a
// copy of the key; at most kMaxKeyText + 1 bytes.
bool ReadKeyFile(const std::string& path, std::string& text, std::string& problem) {
    const int fd = OpenFile(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::generic_category().message(errno);
        return false;
    }
    // One byte more than the limit, so that a file that is too long shows as filled > kMaxKeyText
    // without being read to its end.
    text.assign(kMaxKeyText + 1, '\0');
    std::size_t filled = 0;
    if (!ReadFull(fd, text.data(), text.size(), filled)) {
        // The message is built before CloseFile, which could overwrite errno.
        problem = std::generic_category().message(errno);
        CloseFile(fd);
        return false;
    }
    CloseFile(fd);
    text.resize(filled);
    if (filled > kMaxKeyText) {
        problem = "more than " + std::to_string(kMaxKeyText) + " bytes, too long for a key";
        return false;
    }
    return true;
}

// The key text of the one place the arguments give; false with exitCode
// when there is none, more than one, or it cannot be read.
bool ReadKeyText(const CommandShape& shape, ParsedArguments& parsed, const KeyOptions& options,
                 CliStreams& io, std::string& text, KeySource& source, int& exitCode) {
    const bool fromOption = parsed.values.count(options.value) != 0;
    const bool fromFile = parsed.values.count(options.file) != 0;
    const bool fromEnvironment = parsed.values.count(options.environment) != 0;
    // For a positional shape KEY counts as given whenever no file or variable is named, so the
    // command must arrive with at least one positional for front() below. With --key-file or
    // --key-env the positionals are left to the command itself.
    const bool fromPositional = shape.key == KeyPlace::Positional && !fromFile && !fromEnvironment;
    const int given = int{fromOption} + int{fromFile} + int{fromEnvironment} + int{fromPositional};
    const std::string places = std::string(shape.key == KeyPlace::Option ? options.value : "KEY") +
                               ", " + options.file + " or " + options.environment;
    const std::string label = options.label;
    if (given != 1) {
        exitCode = UsageError(
            io, shape,
            (given == 0 ? "the " + label + " is missing: give " : "give the " + label + " once: ") +
                places);
        return false;
    }
    std::string problem;
    if (fromFile) {
        source = {KeySource::File, parsed.values.at(options.file), ""};
        source.label = label + " file " + ShownHead(source.name);
        const bool read = source.name == "-" ? ReadBounded(io, kMaxKeyText, text)
                                             : ReadKeyFile(source.name, text, problem);
        // ReadKeyFile sets a problem text for each of its failures and ReadBounded sets none, so a
        // failed read with an empty problem means that standard input was too long.
        if (!read && problem.empty())
            problem =
                "more than " + std::to_string(kMaxKeyText) + " bytes, too long for a " + label;
    } else if (fromEnvironment) {
        source = {KeySource::Environment, parsed.values.at(options.environment), ""};
        source.label = label + " variable " + ShownHead(source.name);
        const char* value = std::getenv(source.name.c_str());
        if (value == nullptr)
            problem = "not set";
        else
            text = value;
    } else {
        // The argument's own copy goes as soon as it has been read.
        std::string& argument =
            fromOption ? parsed.values.at(options.value) : parsed.positionals.front();
        source = {KeySource::Argument, "", label};
        if (argument == "-") {
            if (!ReadBounded(io, kMaxKeyText, text))
                problem = "more than " + std::to_string(kMaxKeyText) +
                          " bytes on standard input, too long for a " + label;
        } else {
            text = argument;
        }
        // Must follow the copy above, since argument refers into parsed. Erasing the positional
        // then leaves the command's own arguments starting at the front.
        SecureWipe(argument);
        if (!fromOption) parsed.positionals.erase(parsed.positionals.begin());
    }
    if (!problem.empty()) {
        exitCode = Failure(io, shape.name, source.label + ": " + problem);
        return false;
    }
    return true;
}

}  // namespace

// Looks at file, environment and argument in turn and need not notice two at once, which
// ReadKeyText refuses. Call it before ReadKey or ReadTypedKey: these wipe a "-" argument and
// remove a positional, after which the answer would no longer be about the key.
bool KeyReadsStandardInput(const CommandShape& shape, const ParsedArguments& parsed,
                           const KeyOptions& options) {
    auto value = [&](const char* name) {
        auto it = parsed.values.find(name);
        return it != parsed.values.end() && it->second == "-";
    };
    if (parsed.values.count(options.file)) return value(options.file);
    if (parsed.values.count(options.environment)) return false;
    if (shape.key == KeyPlace::Option) return value(options.value);
    return shape.key == KeyPlace::Positional && !parsed.positionals.empty() &&
           parsed.positionals.front() == "-";
}

namespace {

// The key's bytes from its one place; false with exitCode as ReadKey.
bool ReadKeyBytes(const CommandShape& shape, ParsedArguments& parsed, const KeyOptions& options,
                  CliStreams& io, std::string& key, KeySource& source, int& exitCode) {
    std::string text;
    // Set up before the read, so that the text is wiped on the failure paths too, also when a file
    // was too long and text still holds part of it.
    WipeOnExit wipeText(text);
    if (!ReadKeyText(shape, parsed, options, io, text, source, exitCode)) return false;
    std::string problem;
    if (!ReadHexText(text, ReadingOf(parsed), key, problem)) {
        exitCode = Failure(io, shape.name, source.label + ": " + problem);
        return false;
    }
    return true;
}

}  // namespace

bool ReadKey(const CommandShape& shape, ParsedArguments& parsed, const KeyLengths& lengths,
             CliStreams& io, std::string& key, int& exitCode, const KeyOptions& options) {
    KeySource source;
    if (!ReadKeyBytes(shape, parsed, options, io, key, source, exitCode)) return false;
    const auto& allowed = lengths.allowed;
    if (std::find(allowed.begin(), allowed.end(), key.size()) == allowed.end()) {
        exitCode =
            Failure(io, shape.name,
                    source.label + ": " + ByteCount(key.size()) + ", " + lengths.description);
        SecureWipe(key);
        return false;
    }
    KeyType type = KeyType::Des;
    if (lengths.type) {
        type = *lengths.type;
    } else {
        // The result is not tested because the untyped tables above allow only 8 and 16 bytes, and
        // both have a default type. A new table with other lengths must fix its type or keep to
        // lengths that DefaultKeyType knows.
        DefaultKeyType(key.size(), type);
    }
    // The method can be chosen only now that the type is known, because its default differs: zeros
    // for DES and Triple-DES, cmac for AES.
    if (!CheckExpectedKcv(shape, parsed, options, key, type, KcvMethodOf(parsed, type), io,
                          exitCode)) {
        SecureWipe(key);
        return false;
    }
    return true;
}

bool ReadTypedKey(const CommandShape& shape, ParsedArguments& parsed, CliStreams& io,
                  std::string& key, KeyType& type, int& exitCode, const KeyOptions& options) {
    KeySource source;
    if (!ReadKeyBytes(shape, parsed, options, io, key, source, exitCode)) return false;
    std::string problem;
    // A named type is checked against the length; without one the length picks the type. 16 bytes
    // become AES with --key-type aes and Triple-DES without it, 32 bytes with --key-type des are
    // refused, and 17 bytes are refused either way.
    if (KeyTypeOf(parsed, type)) {
        if (!KeyLengthFits(type, key.size()))
            problem = ByteCount(key.size()) + ", --key-type " + KeyTypeName(type) + " takes " +
                      KeyLengthsText(type);
    } else if (!DefaultKeyType(key.size(), type)) {
        problem = ByteCount(key.size()) + ", " + kGeneralKeyLengths;
    }
    if (!problem.empty()) {
        exitCode = Failure(io, shape.name, source.label + ": " + problem);
        SecureWipe(key);
        return false;
    }
    if (!CheckExpectedKcv(shape, parsed, options, key, type, KcvMethodOf(parsed, type), io,
                          exitCode)) {
        SecureWipe(key);
        return false;
    }
    return true;
}

bool ReadExpectedKcv(const CommandShape& shape, const ParsedArguments& parsed,
                     const KeyOptions& options, KeyType type, KcvMethod method, CliStreams& io,
                     std::string& expected, int& exitCode) {
    // Cleared first so that an empty result after true means one thing: no expected value was
    // given. The length check below refuses an empty --expect-kcv, which would otherwise switch
    // off the comparison in MatchExpectedKcv.
    expected.clear();
    if (options.expectKcv == nullptr) return true;
    auto it = parsed.values.find(options.expectKcv);
    if (it == parsed.values.end()) return true;
    std::string problem;
    if (!ReadHexText(it->second, ReadingOf(parsed), expected, problem)) {
        exitCode = Failure(io, shape.name, "--expect-kcv: " + problem);
        return false;
    }
    // Tested only when there is a value to compare. A command that uses the method without
    // --expect-kcv as well must call CheckKcvMethodFits itself.
    if (!CheckKcvMethodFits(shape, method, type, io, exitCode)) return false;
    const std::size_t longest = CipherBlockSize(type);
    // A check value is cut from one cipher block, hence at most 8 bytes for DES and Triple-DES and
    // 16 for AES.
    if (expected.empty() || expected.size() > longest) {
        exitCode = Failure(io, shape.name,
                           "--expect-kcv: " + ByteCount(expected.size()) +
                               ", a key check value has 1 to " + std::to_string(longest));
        return false;
    }
    return true;
}

bool MatchExpectedKcv(const CommandShape& shape, const KeyOptions& options,
                      const std::string& expected, const std::string& key, KeyType type,
                      KcvMethod method, CliStreams& io, int& exitCode) {
    if (expected.empty()) return true;
    std::string computed;
    // Computed to the length of the expected value, so that a short one compares as a prefix: with
    // "08 D7" given, two bytes are computed and compared.
    KeyCheckValue(type, method, key, expected.size(), computed);
    if (computed == expected) return true;
    exitCode = Failure(io, shape.name,
                       std::string(options.label) + ": KCV mismatch: expected " +
                           BytesToHex(expected) + ", computed " + BytesToHex(computed));
    return false;
}

bool CheckExpectedKcv(const CommandShape& shape, const ParsedArguments& parsed,
                      const KeyOptions& options, const std::string& key, KeyType type,
                      KcvMethod method, CliStreams& io, int& exitCode) {
    std::string expected;
    return ReadExpectedKcv(shape, parsed, options, type, method, io, expected, exitCode) &&
           MatchExpectedKcv(shape, options, expected, key, type, method, io, exitCode);
}

bool CheckKcvMethodFits(const CommandShape& shape, KcvMethod method, KeyType type, CliStreams& io,
                        int& exitCode) {
    if (KcvMethodFits(method, type)) return true;
    exitCode = Failure(io, shape.name,
                       std::string("--kcv-method ") + KcvMethodName(method) + ": " +
                           KcvMethodFaultText(method, type));
    return false;
}

std::string KeyCheckValueText(const std::string& key, std::size_t length) {
    std::string checkValue;
    // This overload is given neither type nor method, so --key-type and --kcv-method have no
    // effect on the text.
    KeyCheckValue(key, checkValue, length);
    return BytesToHex(checkValue);
}

}  // namespace keymint
