// SPDX-License-Identifier: Apache-2.0
// The status bar and the control a command writes tell the same story: every
// command over a table of inputs (sound ones, each error number, each
// padding case, each Base64 fault), with the counts the status bar names
// read back from what the window shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"
#include "tests/app/WindowFixture.h"

namespace keymint::testing {
namespace {

// Typed into Edit1 and also used by CipherOf, so the window can decrypt what the helper encrypted.
// It must stay above kDecryptions, whose initializer calls CipherOf: namespace constants of one
// file that need run-time initialization are set up in the order they are defined.
const std::string kKeyText = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32 10";

// Encrypts directly through the cipher class instead of the window's buttons, so a decryption case
// does not depend on an encryption command having worked. The result is hex text, as Memo3 takes
// it.
std::string CipherOf(const std::string& message, bool padding) {
    std::string cipherText;
    TSECep2Security(0).Encrypt3DES(message, HexToBytes(kKeyText), padding, cipherText);
    return BytesToHex(cipherText);
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// One run of one command. The button is left empty in kEncryptions and kDecryptions, and Sweep
// fills it in. The texts are set after the default key, so an entry for Edit1 replaces that key.
struct SweepCase {
    const char* why;
    const char* button;
    std::vector<std::pair<const char*, std::string>> texts;
    bool padding;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by button and reason
// instead of dumping its bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.button << ": " << c.why; }

// The number that stands before the words in the status text; -1 without.
long CountBefore(const std::string& status, const std::string& words) {
    // The words are a regular expression, so "bytes?" takes both "1 byte" and "2 bytes". The first
    // match in the status counts, which is why callers add words such as "of message" where
    // several numbers may stand.
    std::smatch match;
    if (!std::regex_search(status, match, std::regex("(\\d+) " + words))) return -1;
    return std::stol(match[1]);
}

// Signed, so that the -1 of CountBefore stays below every size and a missing count fails the
// comparison.
long Bytes(const std::string& hexText) { return long(HexToBytes(hexText).size()); }

// WithParamInterface only adds the parameter to the window fixture; TestWithParam would bring in a
// second Test base.
class StatusSweep : public WindowTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    // What the status says against what the control shows.
    ::testing::AssertionResult Agree(const std::string& button) {
        const std::string status = StatusCommand();
        const auto fail = [&](const std::string& output) {
            return ::testing::AssertionFailure()
                   << "status \"" << status << "\" against \"" << output << "\"";
        };
        std::smatch error;
        if (button == "Button3" || button == "Button10" || button == "Button4" ||
            button == "Button11") {
            const bool encrypt = button == "Button3" || button == "Button10";
            const std::string output = Text(encrypt ? "Memo3" : "Memo2");
            // The whole output must read "Error N"; a message that merely contains the word is no
            // error. The colon and space searched for after the number keep 1 from matching 10.
            if (std::regex_match(output, error, std::regex("Error (\\d+)"))) {
                if (status.find(": Error " + error[1].str() + ": ") == std::string::npos)
                    return fail(output);
                return ::testing::AssertionSuccess();
            }
            // The reverse direction: an error in the status needs one in the output too.
            if (status.find("Error") != std::string::npos) return fail(output);
            if (encrypt) {
                if (CountBefore(status, "bytes? of cipher text") != Bytes(output))
                    return fail(output);
                return ::testing::AssertionSuccess();
            }
            // "< Triple DES Decrypt" writes the text, CR LF and the hex.
            const std::string hex =
                button == "Button4" ? output.substr(output.rfind("\r\n") + 2) : output;
            // For Button4 the hex was cut off after the last CR LF, not the first, because the
            // decrypted text may hold line breaks of its own.
            const long shown = CountBefore(status, "bytes? of message");
            const bool dropped = status.find("no $80 marker") != std::string::npos;
            // When the status reports no $80 marker, the hex must be empty and the count is not
            // compared. Otherwise the count must equal the bytes shown.
            if (dropped ? !hex.empty() : shown != Bytes(hex)) return fail(output);
            return ::testing::AssertionSuccess();
        }
        if (button == "Button2") {
            const std::string output = Text("Edit2");
            // "nothing decoded" stands for a count of 0, so Edit2 must then hold no bytes. A
            // status with neither wording yields -1 and fails.
            const long kept = status.find("nothing decoded") != std::string::npos
                                  ? 0
                                  : CountBefore(status, "bytes?");
            return kept == Bytes(output) ? ::testing::AssertionSuccess() : fail(output);
        }
        if (button == "Button1") {
            const std::string output = Text("Edit3");
            // The byte count is worked back from the Base64 length: "QUI=" has 4 characters and
            // one pad, so 4 / 4 * 3 - 1 = 2 bytes. For empty input the status must still name both
            // zeros, since a missing count is -1.
            const long characters = CountBefore(status, "Base64 characters");
            const long padding = long(std::count(output.begin(), output.end(), '='));
            if (characters != long(output.size()) ||
                CountBefore(status, "bytes? as") != characters / 4 * 3 - padding)
                return fail(output);
            return ::testing::AssertionSuccess();
        }
        if (button == "Button9") {
            // Line breaks count as bytes: "AB", CR LF, "C" makes five, 41 42 0D 0A 43.
            const std::string output = Text("Memo3");
            return CountBefore(status, "bytes?") == Bytes(output) ? ::testing::AssertionSuccess()
                                                                  : fail(output);
        }
        if (button == "Button8") {
            const std::string output = Text("Memo2");
            // A count before a zero byte, where the status names one, is the length Memo2 must
            // have; without it shown is -1 and the total is compared instead.
            const long shown = CountBefore(status, "bytes? before a zero byte");
            const long all = CountBefore(status, "bytes?");
            if (shown >= 0 ? shown != long(output.size()) : all != long(output.size()))
                return fail(output);
            return ::testing::AssertionSuccess();
        }
        // Button5: the variant fields are filled exactly when the status
        // names five variants.
        const bool made = status.find("five variants") != std::string::npos;
        // Comparing the two truths fails both a claim without variants and variants without a
        // claim. Edit7 alone is read, and 16 bytes count as filled.
        return made == (Bytes(Text("Edit7")) == 16) ? ::testing::AssertionSuccess()
                                                    : fail(Text("Edit7"));
    }
};

TEST_P(StatusSweep, StatusAndOutputAgree) {
    const SweepCase& c = GetParam();
    SetText("Edit1", kKeyText);
    // Comes after the default key, so that the cases with an empty or short Edit1 take effect.
    for (const auto& [control, text] : c.texts) SetText(control, text);
    form->CheckBox1->SetChecked(c.padding);
    Click(c.button);
    // Agree returns an AssertionResult, so a failure prints the status beside the output.
    EXPECT_TRUE(Agree(c.button));
}

// Fifteen bytes, one fewer than kKeyText. Defined before kDecryptions, which copies it during
// initialization.
const std::string kShortKey = "01 23 45 67 89 AB CD EF FE DC BA 98 76 54 32";

// clang-format off
const SweepCase kEncryptions[] = {
    {"padded", "", {{"Memo2", "ep2 message"}}, true},
    {"partial block unpadded", "", {{"Memo2", "abc"}}, false},
    {"whole block unpadded", "", {{"Memo2", "abcdefgh"}}, false},
    {"whole block padded", "", {{"Memo2", "abcdefgh"}}, true},
    {"empty padded", "", {{"Memo2", ""}}, true},
    {"empty unpadded", "", {{"Memo2", ""}}, false},
    {"error 2: no key", "", {{"Edit1", ""}, {"Memo2", "ep2"}}, true},
    {"error 7: 248 padded", "", {{"Memo2", Repeat("A", 248)}}, true},
    {"248 unpadded", "", {{"Memo2", Repeat("A", 248)}}, false},
    {"error 7: 249 unpadded", "", {{"Memo2", Repeat("A", 249)}}, false},
};
// CipherOf runs while this table is initialized. The same unpadded cipher text appears with
// padding off and on: the second is the case without a marker. Twelve bytes are not a whole number
// of 8-byte cipher blocks.
const SweepCase kDecryptions[] = {
    {"padding found", "", {{"Memo3", CipherOf("ep2 message", true)}}, true},
    {"padding off", "", {{"Memo3", CipherOf("abcdefgh", false)}}, false},
    {"no $80 marker", "", {{"Memo3", CipherOf("abcdefgh", false)}}, true},
    {"padded empty message", "", {{"Memo3", CipherOf("", true)}}, true},
    {"no cipher text", "", {{"Memo3", ""}}, true},
    {"skipped characters", "", {{"Memo3", CipherOf("ep2", true) + " zz"}}, true},
    {"error 9: short key", "", {{"Edit1", kShortKey}, {"Memo3", CipherOf("ep2", true)}}, true},
    {"error 10: 12 bytes", "", {{"Memo3", "01 02 03 04 05 06 07 08 09 0A 0B 0C"}}, true},
};
// clang-format on

std::vector<SweepCase> Sweep() {
    std::vector<SweepCase> cases;
    for (const char* button : {"Button3", "Button10"}) {
        // Taken by value: the table is const and serves both buttons, so the button and the hex
        // text are written to a copy.
        for (SweepCase c : kEncryptions) {
            c.button = button;
            // The hex command reads the same message as hex text.
            if (std::string(button) == "Button10") {
                // Only Memo2 is converted; an Edit1 entry is a key and stays as it is. "abc"
                // becomes the hex of 61, 62, 63, so both commands get the same message length.
                for (auto& [control, text] : c.texts)
                    if (std::string(control) == "Memo2") text = BytesToHex(text);
            }
            cases.push_back(c);
        }
    }
    // Both decrypt commands take the hex in Memo3 as it stands, so only the button changes.
    for (const char* button : {"Button4", "Button11"}) {
        for (SweepCase c : kDecryptions) {
            c.button = button;
            cases.push_back(c);
        }
    }
    // clang-format off
    const SweepCase conversions[] = {
        {"sound", "Button2", {{"Edit3", "QU JD"}}, true},
        {"empty", "Button2", {{"Edit3", ""}}, true},
        {"no Base64 character", "Button2", {{"Edit3", " "}}, true},
        {"fault 2: pad first", "Button2", {{"Edit3", "A==="}}, true},
        {"fault 3: length", "Button2", {{"Edit3", "QUJ"}}, true},
        {"fault 4: pad mid-text", "Button2", {{"Edit3", "QUI=QUJD"}}, true},
        {"fault 5: data after pad", "Button2", {{"Edit3", "Q U=j"}}, true},
        {"foreign character", "Button2", {{"Edit3", "SGV$sbG8="}}, true},
        {"sound", "Button1", {{"Edit2", "41 42 43"}}, true},
        {"one pad", "Button1", {{"Edit2", "41 42"}}, true},
        {"skipped", "Button1", {{"Edit2", "41 4G 42"}}, true},
        {"empty", "Button1", {{"Edit2", ""}}, true},
        {"line break", "Button9", {{"Memo2", "AB\r\nC"}}, true},
        {"sound", "Button8", {{"Memo3", "41 42 0D 0A 43"}}, true},
        {"zero byte", "Button8", {{"Memo3", "41 42 00 43"}}, true},
        {"skipped", "Button8", {{"Memo3", "41 4G 42"}}, true},
        {"sound key", "Button5", {}, true},
        {"short key", "Button5", {{"Edit1", "01 23 45 G"}}, true},
    };
    // clang-format on
    cases.insert(cases.end(), std::begin(conversions), std::end(conversions));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, StatusSweep, ::testing::ValuesIn(Sweep()),
                         [](const auto& info) {
                             // Test names must be unique and may not hold the spaces and signs
                             // found in the reasons, some of which also repeat. The index runs
                             // over the whole sweep, so it shifts when a case is inserted: after 2
                             // x 10 encryptions and 2 x 8 decryptions, the first conversion is
                             // Button2Case36.
                             return std::string(info.param.button) + "Case" +
                                    std::to_string(info.index);
                         });

}  // namespace
}  // namespace keymint::testing
