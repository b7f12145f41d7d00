// SPDX-License-Identifier: Apache-2.0
// No key and no PIN that a command handles is left in memory that it gives
// back to the heap: this binary replaces operator new and delete, keeps a
// copy of every block given back during a watched run, and searches them for
// the secret's texts afterwards, when a key that the command made itself can
// be read from its output. The command's output goes to a fixed array, not to
// a stream that grows on the heap; in the program, standard output is
// unbuffered.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "cipher/SecureWipe.h"
#include "cli/CliMain.h"

namespace {

// The blocks given back during a watched run, one after another, in fixed
// storage: operator delete may allocate nothing.
constexpr std::size_t kGivenBackRoom = std::size_t{32} << 20;
char gGivenBack[kGivenBackRoom];
std::size_t gGivenBackSize = 0;
bool gWatching = false;
bool gGivenBackFull = false;

void KeepGivenBack(void* block) {
    if (block == nullptr || !gWatching) return;
    const std::size_t size = malloc_usable_size(block);
    if (size > kGivenBackRoom - gGivenBackSize) {
        gGivenBackFull = true;
        return;
    }
    std::memcpy(gGivenBack + gGivenBackSize, block, size);
    gGivenBackSize += size;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
// The standard library's temporary buffers (std::stable_sort's) come from
// the nothrow form and go back through plain delete: it must take from the
// same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
    KeepGivenBack(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    KeepGivenBack(block);
    std::free(block);
}

namespace keymint {
namespace {

// A stream buffer over a fixed array: the output never moves on the heap.
class FixedOutput : public std::streambuf {
public:
    FixedOutput() { setp(FData, FData + sizeof FData); }
    ~FixedOutput() override { SecureWipe(FData, sizeof FData); }
    std::string Text() const { return std::string(pbase(), pptr()); }

private:
    char FData[16384];
};

// Keeps what the run gives back, and wipes it at the end.
struct Watch {
    Watch() {
        gGivenBackSize = 0;
        gGivenBackFull = false;
        gWatching = true;
    }
    ~Watch() {
        gWatching = false;
        SecureWipe(gGivenBack, gGivenBackSize);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    bool GaveBack(const std::string& text) const {
        return memmem(gGivenBack, gGivenBackSize, text.data(), text.size()) != nullptr;
    }
};

// Where an output shows a secret that the command made: the text between
// the opening and the next closing, wherever the opening stands.
struct Shown {
    std::string opening;
    std::string closing;
};

// Every member of that name in a JSON output: "name": "text".
Shown Member(const std::string& name) { return {"\"" + name + "\": \"", "\""}; }

std::vector<std::string> ShownTexts(const std::string& output, const Shown& shown) {
    std::vector<std::string> texts;
    for (std::size_t at = output.find(shown.opening); at != std::string::npos;
         at = output.find(shown.opening, at + 1)) {
        const std::size_t begin = at + shown.opening.size();
        texts.push_back(output.substr(begin, output.find(shown.closing, begin) - begin));
    }
    return texts;
}

TEST(FreedMemory, HoldsNoKeyOrPinOfACommand) {
    const std::string kbpk = "DD7515F2BFC17F85CE48F3CA25CB21F6";
    const std::string key = "3F419E1CB7079442AA37474C2EFBF8B8";
    const std::string spacedKey = "3F 41 9E 1C B7 07 94 42 AA 37 47 4C 2E FB F8 B8";
    const std::string rawKey = "\x3F\x41\x9E\x1C\xB7\x07\x94\x42\xAA\x37\x47\x4C\x2E\xFB\xF8\xB8";
    const std::string pin = "918273645";
    const std::string tdesKey = "0123456789ABCDEFFEDCBA9876543210";
    // A worked example of EMV card keys: the IMK, and the UDK it gives PAN
    // 5413339000006165 (the known answers of the emv command's tests).
    const std::string imk = "9E15204313F7318ACB79B90BD986AD29";
    const std::string udk = "08DF34253220A720EFF2C1343852E63D";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> secrets;
        // Places in the output whose texts are secrets too: a key the
        // command made or derived.
        std::vector<Shown> secretsShown = {};
    } cases[] = {
        {"key-block unwrap",
         {"key-block", "unwrap", "--kbpk", kbpk,
          "B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E"},
         {kbpk, spacedKey, key, rawKey}},
        {"key-block unwrap --json",
         {"key-block", "unwrap", "--json", "--kbpk", kbpk,
          "B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E"},
         {kbpk, spacedKey, key, rawKey}},
        {"pin-block build",
         {"pin-block", "build", "--pin-format", "1", tdesKey, pin},
         {pin, tdesKey}},
        {"pin-block open",
         {"pin-block", "open", "--pin-format", "0", "--pan", "4321987654321098", tdesKey,
          "A1CED0BFE25FDA02"},
         {tdesKey}},
        {"dukpt pin encrypt",
         {"dukpt", "pin", "encrypt", "--bdk", tdesKey, "--ksn", "FFFF9876543210E00001", "--pan",
          "4012345678909", pin},
         {pin, tdesKey}},
        {"dukpt keys",
         {"dukpt", "keys", "--bdk", tdesKey, "--ksn", "FFFF9876543210E00001"},
         {tdesKey, "6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A"}},
        // The key texts of a JSON report: built into it, written, wiped.
        {"dukpt keys --json",
         {"dukpt", "keys", "--json", "--bdk", tdesKey, "--ksn", "FFFF9876543210E00001"},
         {tdesKey, "6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A",
          "04 26 66 B4 91 84 CF 5C 68 DE 96 28 D0 39 7B 36"}},
        {"dukpt ik --json",
         {"dukpt", "ik", "--json", "--bdk", tdesKey, "--ksn", "FFFF9876543210E00001"},
         {tdesKey, "6A C2 92 FA A1 31 5B 4D 85 8A B3 A3 D7 D5 93 3A"}},
        // Plain text: each key's text is written, then wiped.
        {"variants",
         {"variants", tdesKey},
         {tdesKey, "10 32 54 76 98 BA DC FE EF CD AB 89 67 45 23 01",
          "23 01 67 45 AB 89 EF CD DC FE 98 BA 54 76 10 32",
          "45 67 01 23 CD EF 89 AB BA 98 FE DC 32 10 76 54",
          "89 AB CD EF 01 23 45 67 76 54 32 10 FE DC BA 98",
          "CD EF 89 AB 45 67 01 23 32 10 76 54 BA 98 FE DC"}},
        {"variants --json", {"variants", "--json", "--kcv", tdesKey}, {tdesKey}, {Member("key")}},
        {"key generate --json",
         {"key", "generate", "--json", "--key-type", "tdes", "--length", "24", "--components", "3",
          "--show-key"},
         {},
         {Member("component"), Member("key")}},
        {"key generate",
         {"key", "generate", "--key-type", "tdes", "--length", "24", "--components", "3",
          "--show-key"},
         {},
         {{"component 1: ", " KCV"},
          {"component 2: ", " KCV"},
          {"component 3: ", " KCV"},
          {"key: ", "\n"}}},
        {"emv udk",
         {"emv", "udk", "--imk", imk, "--pan", "5413339000006165"},
         {imk, "08 DF 34 25 32 20 A7 20 EF F2 C1 34 38 52 E6 3D"}},
        // Raw bytes too: what is written is a copy of them.
        {"emv session-key --format raw",
         {"emv", "session-key", "--format", "raw", "--mk", udk, "--atc", "3456"},
         {udk, "\x18\x20\x25\xBA\x4F\xAB\x32\xF5\xA6\x3A\x1B\xA5\xE6\x84\x5D\x4E"}},
        {"emv udk --json",
         {"emv", "udk", "--json", "--imk", tdesKey, "--pan", "5413339000006165"},
         {tdesKey},
         {Member("udk")}},
        {"emv session-key --json",
         {"emv", "session-key", "--json", "--mk", tdesKey, "--atc", "3456"},
         {tdesKey},
         {Member("session_key")}},
        // The card keys made from the IMKs (the UDK of PAN 5413339000006165)
        // and the PIN, on the way to a PIN block that xors four of the AC
        // key's bytes.
        {"emv pin-change",
         {"emv", "pin-change", "--cvn", "visa-10", "--pan", "5413339000006165", "--atc", "001C",
          "--arqc", "8AFF1C6E2B0F90FE", "--imk", imk, "--imk-smi", imk, "--imk-smc", imk, pin},
         {imk, pin, "\x08\xDF\x34\x25\x32\x20\xA7\x20\xEF\xF2\xC1\x34\x38\x52\xE6\x3D"}},
        {"emv pin-change --json",
         {"emv", "pin-change", "--json", "--cvn", "mc-20", "--pan", "5413339000006165", "--atc",
          "001C", "--arqc", "8AFF1C6E2B0F90FE", "--imk-smi", imk, "--imk-smc", imk, pin},
         {imk, pin, "\x08\xDF\x34\x25\x32\x20\xA7\x20\xEF\xF2\xC1\x34\x38\x52\xE6\x3D"}},
        {"emv script-mac",
         {"emv", "script-mac", "--explain", "--cvn", "visa-18", "--pan", "5413339000006165",
          "--atc", "001C", "--arqc", "8AFF1C6E2B0F90FE", "--imk-smi", imk, "--command",
          "8424000008"},
         {imk, "\x08\xDF\x34\x25\x32\x20\xA7\x20\xEF\xF2\xC1\x34\x38\x52\xE6\x3D"}},
        {"emv script-encrypt --json",
         {"emv", "script-encrypt", "--json", "--cvn", "mc-16", "--pan", "5413339000006165", "--atc",
          "001C", "--arqc", "8AFF1C6E2B0F90FE", "--imk-smc", imk, "--data", "0102"},
         {imk, "\x08\xDF\x34\x25\x32\x20\xA7\x20\xEF\xF2\xC1\x34\x38\x52\xE6\x3D"}},
        // A trace whose VERIFY holds PIN 9753 (block 24 97 53 FF ..), checked
        // with the IMK.
        {"emv trace",
         {"emv", "trace", "--imk", tdesKey, KEYMINT_TRACE_FIXTURES "/dda.log"},
         {tdesKey, "24 97 53 ff ff", std::string("\x24\x97\x53\xFF\xFF", 5)}},
        {"card pvv --explain",
         {"card", "pvv", "--explain", "--pvk", tdesKey, "--pan", "1122334455667788", "--pvki", "3",
          "9173"},
         {tdesKey, "9173"}},
        {"card ibm3624 offset --json",
         {"card", "ibm3624", "offset", "--json", "--pvk", tdesKey, "--pan", "1122334455667788",
          pin},
         {tdesKey, pin}},
        {"card ibm3624 pin --explain",
         {"card", "ibm3624", "pin", "--explain", "--pvk", key, "--pan", "1122334455667788",
          "--offset", "000000000"},
         {key},
         {{"\nPIN: ", " ("}}},
        {"key-parts combine",
         {"key-parts", "combine", tdesKey, "13131313131313131313131313131313",
          "F1E0D3C2B5A49786F1E0D3C2B5A49786"},
         {tdesKey, "E3 D0 85 B6 2F 1C 49 7A 1C 2F 7A 49 D0 E3 B6 85"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixedOutput outBuffer;
        std::ostream out(&outBuffer);
        std::ostringstream err;
        std::istringstream in;
        CliStreams io{in, out, err};
        std::vector<std::string> args = c.args;
        const Watch watch;
        const int status = RunCli(args, io);
        gWatching = false;
        EXPECT_EQ(status, 0) << err.str();
        std::string output = outBuffer.Text();
        EXPECT_NE(output, "");
        ASSERT_FALSE(gGivenBackFull) << "more given back than the room kept for it";
        std::vector<std::string> secrets = c.secrets;
        for (const Shown& shown : c.secretsShown) {
            std::vector<std::string> texts = ShownTexts(output, shown);
            EXPECT_FALSE(texts.empty()) << "no \"" << shown.opening << "\" in the output";
            secrets.insert(secrets.end(), texts.begin(), texts.end());
            SecureWipe(texts);
        }
        for (std::size_t i = 0; i < secrets.size(); ++i)
            EXPECT_FALSE(watch.GaveBack(secrets[i])) << "given back holding secret " << i;
        SecureWipe(secrets);
        SecureWipe(output);
        SecureWipe(args);
    }
}

}  // namespace
}  // namespace keymint
