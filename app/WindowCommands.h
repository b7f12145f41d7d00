// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's commands without the toolkit: each takes the texts that
// its button reads (and the chosen key's bytes and the padding flag), calls
// the codec or the ep2 operation once, and gives the texts that the button
// writes together with the outcome as data (CommandOutcome.h), from which
// the status bar speaks. The window's lenient reading of hex and Base64 text
// and its "Error n" display are kept as they are.

#include <array>
#include <string>

#include "app/CommandOutcome.h"

namespace keymint {

// The bytes of a text read as the window reads hex (HexToBytes), and what
// that reading passed over.
std::string ReadWindowHex(const std::string& text, THexSkips& skips);

// A command's output: the whole new text of the control it writes. It may
// hold a decrypted message, so it is wiped when it dies.
struct TCommandResult {
    std::string text;
    TCommandOutcome outcome;
    TCommandResult() = default;
    TCommandResult(const TCommandResult&) = delete;
    TCommandResult& operator=(const TCommandResult&) = delete;
    ~TCommandResult();
};

// The five variant fields' texts, wiped when they die; empty texts for a
// key that is not 16 bytes long.
struct TVariantResult {
    std::array<std::string, 5> texts;
    TCommandOutcome outcome;
    TVariantResult() = default;
    TVariantResult(const TVariantResult&) = delete;
    TVariantResult& operator=(const TVariantResult&) = delete;
    ~TVariantResult();
};

void GenerateVariants(const std::string& keyText, TVariantResult& result);

// HexToBase64, Base64ToHex, AsciiToHex, HexToAscii, ClearLeft, ClearRight.
void Convert(TCommandKind kind, const std::string& input, TCommandResult& result);

// TextEncrypt or HexEncrypt of the left memo's text; TextDecrypt or
// HexDecrypt of the right memo's text.
void Encrypt(TCommandKind kind, const std::string& memoText, const std::string& key, bool padding,
             TCommandResult& result);
void Decrypt(TCommandKind kind, const std::string& memoText, const std::string& key, bool padding,
             TCommandResult& result);

}  // namespace keymint
