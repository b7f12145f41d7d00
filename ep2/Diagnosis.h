// SPDX-License-Identifier: Apache-2.0
#pragma once

// A diagnosis of mismatches between this tool and a peer (a terminal, a
// host): which key use and which padding reproduce what the peer sent.
//   Cipher      key + message + the peer's cipher text: every key use (the
//               plain key and the five session key variants) with padding on
//               and off, 12 encryptions; each reproduction is a match.
//   Decryption  key + cipher text alone: decryption under every key use,
//               ranked so that plain texts that end in a well-formed "$80"
//               padding (0x80 then only 0x00) come first.
//   Mac         key + message + the peer's MAC: MAC algorithms 1 and 3 with
//               padding methods 1, 2 and 3 under every key use, 36 MACs;
//               the peer's MAC (4 to 8 bytes) is compared with the leftmost
//               bytes of each. For an empty message, method 3 is tried in
//               both readings: the length block alone, and the length block
//               and one zero block (see payment/Mac.h).
// The trials come back as data, every trial and not only the matches; Report
// turns them into lines such as "matches: Variant MAC Send, padding on".
//
// Every operation returns an error number: 0 for success, otherwise the
// error base plus one of these codes; on an error the trials are left as
// they were:
//    1  key not exactly 16 bytes
//    2  cipher text empty or not a whole number of 8-byte blocks
//    3  MAC not 4 to 8 bytes
//    4  message longer than 248 bytes (longer than any Triple-DES message)
// Checked in that order. A message of exactly 248 bytes cannot be encrypted
// with padding on: that trial is marked as not made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ep2/KeyUse.h"
#include "payment/Mac.h"

namespace keymint {

struct TCipherTrial {
    TKeyUse use;
    bool padding;                // the mandatory "$80" padding on
    bool made;                   // false when the encryption refused the message
    bool matches;                // equal to the peer's cipher text
    std::size_t agreeingBlocks;  // leading 8-byte blocks equal to the peer's
};

struct TDecryptTrial {
    TKeyUse use;
    std::string plainText;      // the whole decryption, padding included
    bool wellFormed;            // plainText ends in 80 00 .. 00
    std::size_t paddingLength;  // bytes of that padding, 0 when not well-formed
};

struct TMacTrial {
    TKeyUse use;
    TMacAlgorithm algorithm;
    TMacPadding padding;
    bool matches;
    // Method 3 of an empty message matched in its other reading: the length
    // block followed by one zero block.
    bool withZeroBlock = false;
};

// What the command line and the window give a diagnosis. The key is the
// base key, whatever key use the caller has chosen; the trials cover every
// use.
struct TDiagnosisRequest {
    std::string key;
    bool messageGiven = false;
    std::string message;
    std::string peer;  // the peer's cipher text, or its MAC
    bool peerIsMac = false;
    int chosenUse = -1;  // a TKeyUse the caller holds chosen; -1 for none
    TDiagnosisRequest() = default;
    TDiagnosisRequest(const TDiagnosisRequest&) = delete;
    TDiagnosisRequest& operator=(const TDiagnosisRequest&) = delete;
    ~TDiagnosisRequest();  // wipes the key and the message
};

struct TDiagnosisOutcome {
    bool found = false;  // a match, or a well-formed padding
    std::vector<std::string> lines;
};

class TDiagnosis {
public:
    explicit TDiagnosis(std::int32_t errorBase);

    // The one diagnosis of both faces: Mac with a MAC, Cipher with a cipher
    // text and a message, Decryption with a cipher text alone; the lines are
    // Report's. When what was found lies under another key use than the
    // chosen one, a last line says so: "matches Variant MAC Send; 'Use key'
    // holds Variant TC". Errors as the operation's.
    std::int32_t Diagnose(const TDiagnosisRequest& request, TDiagnosisOutcome& outcome) const;

    // Trials by key use in the window's order, padding on before off.
    std::int32_t Cipher(std::string key, std::string message, std::string cipherText,
                        std::vector<TCipherTrial>& trials) const;

    // Best first: well-formed padding within the last block, then
    // well-formed padding over more than a block, then the rest; within
    // each group longer paddings first (less likely by chance), then in the
    // window's order.
    std::int32_t Decryption(std::string key, std::string cipherText,
                            std::vector<TDecryptTrial>& trials) const;

    // Trials by key use, then algorithm (1, 3), then padding method (1..3).
    std::int32_t Mac(std::string key, std::string message, std::string mac,
                     std::vector<TMacTrial>& trials) const;

    // What went wrong, in a few words, for an error number this object
    // returned; empty for 0 and unknown numbers.
    std::string ErrorText(std::int32_t errorNumber) const;

private:
    std::int32_t FErrorBase;
};

// The result in words, one line each, no line ends:
//   Cipher:     "matches: Variant MAC Send, padding on"; with no match,
//               "no match: tried ..." and the closest trial when any blocks
//               agree;
//   Decryption: "well-formed padding: Plain key, message of 13 bytes" for
//               each well-formed result; with none, "no well-formed padding:
//               tried ...";
//   Mac:        "matches: Variant MAC Send, algorithm 3, padding method 2";
//               with no match, "no match: tried ...".
std::vector<std::string> Report(const std::vector<TCipherTrial>& trials);
std::vector<std::string> Report(const std::vector<TDecryptTrial>& trials);
std::vector<std::string> Report(const std::vector<TMacTrial>& trials);

}  // namespace keymint
