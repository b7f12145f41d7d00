// SPDX-License-Identifier: Apache-2.0
#include "app/WindowCommands.h"

#include <vector>

#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/KeyUse.h"
#include "ep2/SECep2Security.h"

namespace keymint {
namespace {

bool IsOrdinarySeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

// Where the codec's fault stands in the text as typed. The codec keeps only
// its alphabet and "="; groups before the fault gave 3 bytes each, and
// within the faulty group the first byte comes with its second character,
// the second with its third.
TBase64Stop Base64StopOf(const std::string& text, std::uint8_t code, std::size_t decodedBytes) {
    TBase64Stop stop;
    stop.code = code;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBase64Character(text[i])) kept.push_back(i);
    }
    stop.characters = kept.size();
    if (code == Base64Done || code == Base64LengthNotFour) return stop;
    std::size_t place = 4 * (decodedBytes / 3);
    switch (code) {
        case Base64DataExpected:  // "=" as the first or second character of a group
            if (place < kept.size() && text[kept[place]] != '=') ++place;
            break;
        case Base64PadBeforeLastGroup:
            place += decodedBytes % 3 == 1 ? 2 : 3;
            break;
        default:  // Base64DataAfterPad: the fourth character
            place += 3;
            break;
    }
    if (place < kept.size()) {
        stop.place = kept[place] + 1;
        stop.character = text[kept[place]];
    }
    return stop;
}

void NoteResult(const std::string& bytes, TCommandOutcome& outcome) {
    outcome.resultBytes = bytes.size();
    const std::size_t zero = bytes.find('\0');
    outcome.zeroByte = zero != std::string::npos;
    outcome.shownBytes = outcome.zeroByte ? zero : bytes.size();
}

}  // namespace

// The pairing of HexToBytes, counting what it passes over.
std::string ReadWindowHex(const std::string& text, THexSkips& skips) {
    skips = THexSkips{};
    std::size_t lastLone = 0;  // place of the last lone digit, from 1
    std::size_t lastDigit = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (IsHexDigit(c) && i + 1 < text.size() && IsHexDigit(text[i + 1])) {
            lastDigit = i + 2;
            i += 2;
            continue;
        }
        if (IsHexDigit(c)) {
            ++skips.loneDigits;
            lastLone = lastDigit = i + 1;
        } else if (!IsOrdinarySeparator(c) && skips.foreignCount++ == 0) {
            skips.foreignPlace = i + 1;
            skips.foreign = c;
        }
        if ((IsHexDigit(c) || !IsOrdinarySeparator(c)) && skips.count++ == 0) {
            skips.firstPlace = i + 1;
            skips.first = c;
        }
        ++i;
    }
    skips.loneLastDigit = lastLone != 0 && lastLone == lastDigit;
    return HexToBytes(text);
}

TCommandResult::~TCommandResult() { SecureWipe(text); }

TVariantResult::~TVariantResult() {
    for (std::string& text : texts) SecureWipe(text);
}

void GenerateVariants(const std::string& keyText, TVariantResult& result) {
    TCommandOutcome& outcome = result.outcome;
    outcome.kind = TCommandKind::GenerateVariants;
    std::string key = ReadWindowHex(keyText, outcome.skips);
    std::string variant;
    WipeOnExit wipe[] = {WipeOnExit(key), WipeOnExit(variant)};
    outcome.keyBytes = key.size();
    TSECep2Security security(0);
    for (std::size_t index = 0; index < kVariantCount; ++index) {
        // A key that is not 16 bytes long leaves the variant empty, which
        // empties the field: that is the only sign of the fault.
        outcome.error = security.KeyVariant(static_cast<std::int32_t>(index), key, variant);
        result.texts[index] = BytesToHex(variant);
    }
    outcome.errorText = security.ErrorText(outcome.error);
}

void Convert(TCommandKind kind, const std::string& input, TCommandResult& result) {
    TCommandOutcome& outcome = result.outcome;
    outcome.kind = kind;
    switch (kind) {
        case TCommandKind::HexToBase64: {
            const std::string bytes = ReadWindowHex(input, outcome.skips);
            outcome.inputBytes = bytes.size();
            TUTBase64().Encode(bytes, result.text);
            outcome.outputCharacters = result.text.size();
            break;
        }
        case TCommandKind::Base64ToHex: {
            std::string bytes;
            // On a fault the bytes decoded before it are shown; the window
            // writes no message of its own.
            const std::uint8_t code = TUTBase64().Decode(input, bytes);
            outcome.base64 = Base64StopOf(input, code, bytes.size());
            NoteResult(bytes, outcome);
            result.text = BytesToHex(bytes);
            break;
        }
        case TCommandKind::AsciiToHex:
            outcome.inputBytes = input.size();
            result.text = BytesToHex(input);
            break;
        case TCommandKind::HexToAscii:
            result.text = ReadWindowHex(input, outcome.skips);
            NoteResult(result.text, outcome);
            break;
        default:  // ClearLeft, ClearRight: the memo becomes empty
            break;
    }
}

void Encrypt(TCommandKind kind, const std::string& memoText, const std::string& key, bool padding,
             TCommandResult& result) {
    TCommandOutcome& outcome = result.outcome;
    outcome.kind = kind;
    outcome.keyBytes = key.size();
    outcome.padding = padding;
    const std::string message =
        kind == TCommandKind::HexEncrypt ? ReadWindowHex(memoText, outcome.skips) : memoText;
    outcome.inputBytes = message.size();
    TSECep2Security security(0);
    std::string cipherText;
    outcome.error = security.Encrypt3DES(message, key, padding, cipherText);
    outcome.errorText = security.ErrorText(outcome.error);
    outcome.resultBytes = cipherText.size();
    result.text =
        outcome.error == 0 ? BytesToHex(cipherText) : "Error " + std::to_string(outcome.error);
}

void Decrypt(TCommandKind kind, const std::string& memoText, const std::string& key, bool padding,
             TCommandResult& result) {
    TCommandOutcome& outcome = result.outcome;
    outcome.kind = kind;
    outcome.keyBytes = key.size();
    outcome.padding = padding;
    const std::string cipherText = ReadWindowHex(memoText, outcome.skips);
    outcome.inputBytes = cipherText.size();
    TSECep2Security security(0);
    std::string message;
    WipeOnExit wipeMessage(message);
    outcome.error = security.Decrypt3DES(cipherText, key, padding, message, outcome.paddingFound);
    outcome.errorText = security.ErrorText(outcome.error);
    NoteResult(message, outcome);
    if (outcome.error != 0) {
        result.text = "Error " + std::to_string(outcome.error);
    } else if (kind == TCommandKind::TextDecrypt) {
        // A zero byte in the message ends the shown text before the line break.
        result.text = message + "\r\n" + BytesToHex(message);
    } else {
        result.text = BytesToHex(message);
    }
}

}  // namespace keymint
