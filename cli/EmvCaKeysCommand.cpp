// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvCaKeysCommand.h"

#include <cerrno>
#include <system_error>

#include "cipher/PosixIo.h"
#include "cli/CliInput.h"
#include "cli/JsonValue.h"
#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/OdaCertificate.h"

namespace keymint {

// Lists the CA public keys that offline data authentication starts from and shows which were
// refused or replaced. LoadCaKeysOption builds the set: it starts from the shipped keys, lets
// ReadCaKeyFile work in those of --ca-keys, and turns the set's notes into warnings. RunEmvCaKeys
// prints that set as JSON or as a table, and its exit status tells whether a key was refused. A
// key file that cannot be read or parsed ends the command before any key is printed.
const char kEmvCaKeysUsage[] =
    "Usage: keymint-cli emv ca-keys [--ca-keys FILE] [--json]\n"
    "The CA public keys that offline data authentication starts from: the table\n"
    "shipped with the program (the schemes' published test keys; no live keys)\n"
    "and the keys of FILE, each with its RID, index, size, exponent and the\n"
    "verdict of its checksum, SHA-1 over RID, index, modulus and exponent. A key\n"
    "EMV does not allow is refused whatever its checksum: an exponent other than\n"
    "3 and 65537 (with 1 anything would authenticate), a modulus that begins\n"
    "with 00.\n"
    "  --ca-keys FILE          more keys, one a line (\"-\": standard input):\n"
    "                          RID INDEX EXPONENT MODULUS [CHECKSUM] in hex, \"#\"\n"
    "                          starts a comment; a key with the RID and index of\n"
    "                          an earlier one replaces it, and both are named\n"
    "  --json                  one JSON object: \"keys\" and \"notes\"\n"
    "  -q, --quiet             no warnings about refused or replaced keys\n"
    "Exit status: 0 every key's checksum holds or was not given; 1 a line of FILE\n"
    "cannot be read (named); 2 wrong usage; 4 a key was refused: its checksum does\n"
    "not match, or EMV does not allow it.\n";

namespace {

// A key file is small: 1 MiB holds thousands of keys.
constexpr std::size_t kMaxKeyFile = 1 << 20;

const CommandShape kCaKeysShape{.name = "emv ca-keys",
                                .usage = kEmvCaKeysUsage,
                                .options = {{"--ca-keys", true}, {"--json", false}}};

// Reads a key file, or standard input for "-", up to kMaxKeyFile bytes. On false, problem names
// the source and the cause, and text may hold part of the content, so the caller must not parse
// it.
bool ReadKeyFileText(const std::string& path, CliStreams& io, std::string& text,
                     std::string& problem) {
    if (path == "-") {
        if (ReadBounded(io, kMaxKeyFile, text)) return true;
        problem = "standard input: more than 1 MiB, too long for a key file";
        return false;
    }
    const int fd = OpenFile(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot open " + QuotedText(path) + ": " + std::generic_category().message(errno);
        return false;
    }
    // One byte more than the limit is asked for: filling it proves the file too long, while a file
    // of exactly 1048576 bytes leaves filled at the limit and passes.
    text.assign(kMaxKeyFile + 1, '\0');
    std::size_t filled = 0;
    const bool read = ReadFull(fd, text.data(), text.size(), filled);
    // Kept at once, because closing the file may change errno before the message is made.
    const int error = errno;
    CloseFile(fd);
    text.resize(filled);
    if (!read) {
        problem = "cannot read " + QuotedText(path) + ": " + std::generic_category().message(error);
        return false;
    }
    if (filled > kMaxKeyFile) {
        problem = QuotedText(path) + ": more than 1 MiB, too long for a key file";
        return false;
    }
    return true;
}

// Hex without the spaces between bytes, to keep table columns narrow: A0 00 00 00 03 becomes
// A000000003.
std::string Compact(const std::string& bytes) {
    std::string text = BytesToHex(bytes);
    std::erase(text, ' ');
    return text;
}

// Pads to width but keeps at least two spaces after the text: with width 12, 10 characters grow to
// 12 and 12 characters to 14. A long value shifts its row instead of being cut or running into the
// next column.
std::string Column(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size() + 2), ' ');
    return text;
}

}  // namespace

bool LoadCaKeysOption(const CommandShape& shape, const ParsedArguments& parsed, CliStreams& io,
                      CaKeySet& set, int& exitCode) {
    // The shipped keys go in first, because a key of the file replaces an earlier one with the
    // same RID and index. Whatever the caller's set held is dropped.
    set = ShippedCaKeys();
    const auto it = parsed.values.find("--ca-keys");
    if (it != parsed.values.end()) {
        std::string text, problem;
        // The || stops at the first fault, so problem tells of either the reading or the parsing.
        // ReadCaKeyFile works on set in place, so the set is not to be used after a failure.
        if (!ReadKeyFileText(it->second, io, text, problem) || !ReadCaKeyFile(text, set, problem)) {
            exitCode = Failure(io, shape.name, "--ca-keys: " + problem);
            return false;
        }
    }
    for (const std::string& note : set.notes) Warning(io, parsed, shape.name, note);
    return true;
}

int RunEmvCaKeys(const std::vector<std::string>& args, CliStreams& io) {
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kCaKeysShape, args, io, parsed, exitCode)) return exitCode;
    CaKeySet set;
    if (!LoadCaKeysOption(kCaKeysShape, parsed, io, set, exitCode)) return exitCode;
    bool refused = false;
    // Worked out over the whole set before printing, so that both output forms lead to the same
    // exit status.
    for (const CaKey& key : set.keys) refused = refused || CaKeyRefused(key);
    if (parsed.flags.count("--json")) {
        JsonValue keys = JsonValue::array();
        // Refused and replaced keys are listed too; in_use tells them from the keys in force.
        for (const CaKey& key : set.keys)
            keys.push_back({{"rid", BytesToHex(key.rid)},
                            {"index", BytesToHex(std::string(1, static_cast<char>(key.index)))},
                            {"bits", KeyBitsText(key.modulus)},
                            {"exponent", BytesToHex(key.exponent)},
                            {"checksum", CaKeyCheckText(key.check)},
                            {"origin", CaKeyOriginText(key)},
                            {"in_use", key.inUse}});
        io.out << JsonValue{{"keys", keys}, {"notes", set.notes}}.dump(2) << "\n";
    } else {
        io.out << "RID         index  bits       exponent  checksum                 origin\n";
        for (const CaKey& key : set.keys) {
            // A key out of use that was not refused must have been replaced, and is marked so. A
            // refused key gets no mark, as the checksum column already gives its verdict.
            io.out << Column(Compact(key.rid), 12)
                   << Column(Compact(std::string(1, static_cast<char>(key.index))), 7)
                   << Column(KeyBitsText(key.modulus), 11) << Column(Compact(key.exponent), 10)
                   << Column(CaKeyCheckText(key.check), 25) << CaKeyOriginText(key)
                   << (key.inUse || CaKeyRefused(key) ? "" : " (replaced)") << "\n";
        }
    }
    // A refused key fails the command although the list was printed in full, so a script can go by
    // the status alone.
    return refused ? kExitCheckFailed : kExitOk;
}

}  // namespace keymint
