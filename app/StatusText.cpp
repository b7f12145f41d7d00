// SPDX-License-Identifier: Apache-2.0
#include "app/StatusText.h"

#include <vector>

#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"

namespace keymint {
namespace {

// Turns the reports about a command or a key into the sentences of the status bar. DescribeOutcome
// starts with the command's name and picks the wording by its kind; the four cipher commands share
// the default branch, which leads to DescribeCipher and, for an error number, to DescribeError.
// DescribeKeyWarning gathers the stale-variant text and the notes on skipped characters into one
// line. Nothing is kept between calls. The warning and note functions return "" when there is
// nothing to say, and their callers rely on that when they join the parts.
constexpr const char* kDot = " \u00B7 ";

// A character named for the reader: 'G', or its byte where it does not print.
std::string Quoted(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The limits leave out the blank (0x20) and DEL (0x7F), which could not be seen between
    // quotes. A tab gives "(byte 09)"; bytes from 0x80 up, such as the parts of a UTF-8 character,
    // are given in hex too.
    if (byte > 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    return "(byte " + BytesToHex(std::string(1, c)) + ")";
}

std::string CommandName(TCommandKind kind) {
    // There is no default, so a compiler that warns about unhandled enumerators can point to a new
    // kind without a name.
    switch (kind) {
        case TCommandKind::GenerateVariants:
            return "Generate Variants";
        case TCommandKind::HexToBase64:
            return "Hex to Base64";
        case TCommandKind::Base64ToHex:
            return "Base64 to Hex";
        case TCommandKind::AsciiToHex:
            return "ASCIIToHex";
        case TCommandKind::HexToAscii:
            return "HexToASCII";
        case TCommandKind::ClearLeft:
        case TCommandKind::ClearRight:
            return "Clear";
        case TCommandKind::TextEncrypt:
            return "Tripple DES Encrypt";
        case TCommandKind::HexEncrypt:
            return "3DES Encrypt Hex";
        case TCommandKind::TextDecrypt:
            return "Triple DES Decrypt";
        case TCommandKind::HexDecrypt:
            return "3DES Decrypt Hex";
    }
    return "";
}

// The meaning of the cipher operations' error numbers, with the lengths
// that were passed:
//   "Error 9: the selected key holds 15 bytes; a double-length key has 16"
std::string DescribeError(const TCommandOutcome& o) {
    const std::string prefix = "Error " + std::to_string(o.error) + ": ";
    switch (o.error) {
        case EncryptKeyLengthError:
        case DecryptKeyLengthError:
            return prefix + "the selected key holds " + ByteCount(o.keyBytes) +
                   "; a double-length key has 16";
        case MessageTooLongError:
            // The limit applies to the padded length, so a message can be refused although its own
            // byte count is within it. The wording therefore says which padding was added.
            return prefix + "the message holds " + ByteCount(o.inputBytes) +
                   (o.padding ? "; with its $80 padding" : "; padded to whole blocks") +
                   " it would be longer than " + std::to_string(kLongestPaddedMessage);
        case CipherTextLengthError:
            return prefix + "the cipher text holds " + ByteCount(o.inputBytes) +
                   ", not a multiple of 8";
        default:
            return prefix + o.errorText;
    }
}

//   "decoded only up to a fault, 1 byte kept: \"=\" at character 4 where data must stand"
std::string DescribeBase64Stop(const TBase64Stop& stop, std::size_t decodedBytes) {
    // Handled ahead of the other codes because nothing was decoded here, so there is no kept part
    // to count. Five characters give "nothing decoded: 5 Base64 characters, not a multiple of
    // four".
    if (stop.code == Base64LengthNotFour) {
        return "nothing decoded: " + std::to_string(stop.characters) +
               " Base64 characters, not a multiple of four";
    }
    // Place 0 stands for the end of the text; any other place is written as a number.
    std::string where = stop.place == 0 ? "the end" : std::to_string(stop.place);
    std::string what;
    switch (stop.code) {
        case Base64DataExpected:
            what = "\"=\" at character " + where + ", where data must stand";
            break;
        case Base64PadBeforeLastGroup:
            what = "\"=\" at character " + where + " before the last group";
            break;
        case Base64DataAfterPad:
            // Only a nonzero place has a character to quote. With place 0 the text becomes: the
            // end after a padding "=".
            if (stop.place != 0) where = Quoted(stop.character) + " at character " + where;
            what = where + " after a padding \"=\"";
            break;
        default:
            what = TUTBase64::ErrorText(stop.code);
            break;
    }
    return "decoded only up to a fault, " + ByteCount(decodedBytes) + " kept: " + what;
}

std::string DescribeCipher(const TCommandOutcome& o) {
    const bool encrypt = o.kind == TCommandKind::TextEncrypt || o.kind == TCommandKind::HexEncrypt;
    if (o.error != 0) return DescribeError(o);
    if (encrypt) {
        return ByteCount(o.inputBytes) + " of message, " + ByteCount(o.resultBytes) +
               " of cipher text";
    }
    // Only decryption gets this far. A missing marker comes with error 0, so it needs its own test
    // before the byte counts, which would read like a normal result.
    if (!o.paddingFound) {
        return "no $80 marker in the " + ByteCount(o.inputBytes) +
               " decrypted, so the whole message was dropped: wrong key or variant, or "
               "padding off at the sender?";
    }
    return ByteCount(o.inputBytes) + " of cipher text, " + ByteCount(o.resultBytes) + " of message";
}

//   "the variants were made from another key (KCV 08 D7 B4); the key field
//    now holds KCV 1A 2B 3C — press Generate Variants"
std::string StaleText(const TKeyReport& report) {
    // Without a check value the key field is described by its length instead, as in "now holds 15
    // bytes".
    const std::string now = report.keyFieldCheckValue.empty()
                                ? ByteCount(report.keyFieldBytes)
                                : "KCV " + BytesToHex(report.keyFieldCheckValue);
    // Begins in mid-sentence: the callers put the subject and its "was" or "were" in front.
    return " made from another key (KCV " + BytesToHex(report.variantsFrom) +
           "); the key field now holds " + now + " \u2014 press Generate Variants";
}

//   "key field: skipped 'G' at 30 and 1 more; dropped a lone last digit"
std::string SkipWarning(const std::string& field, const THexSkips& skips) {
    std::string parts;
    auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
    if (skips.foreignCount > 0) {
        // foreignCount includes the character that is quoted, so a count of 3 reads "and 2 more".
        add("skipped " + Quoted(skips.foreign) + " at " + std::to_string(skips.foreignPlace) +
            (skips.foreignCount > 1 ? " and " + std::to_string(skips.foreignCount - 1) + " more"
                                    : ""));
    }
    // loneDigits includes the lone last digit, which gets its own words below, so it is taken off
    // here. With loneDigits 3 and loneLastDigit set, the text is "dropped 2 lone digits; dropped a
    // lone last digit". The subtraction is unsigned and relies on loneDigits being at least 1
    // whenever loneLastDigit is set.
    const std::size_t inner = skips.loneDigits - (skips.loneLastDigit ? 1 : 0);
    if (inner > 0)
        add("dropped " + std::to_string(inner) + (inner == 1 ? " lone digit" : " lone digits"));
    if (skips.loneLastDigit) add("dropped a lone last digit");
    return parts.empty() ? "" : field + ": " + parts;
}

}  // namespace

std::string StaleVariantWarning(const TKeyReport& report) {
    return report.chosenStale ? report.name + " was" + StaleText(report) : "";
}

std::string StaleVariantsWarning(const TKeyReport& report) {
    return report.variantsStale ? "The variant fields were" + StaleText(report) : "";
}

std::string DescribeKeyWarning(const TKeyReport& report) {
    std::vector<std::string> parts;
    // Only one of the two stale texts is used, since both quote the same check values; the one
    // that names the chosen variant goes first.
    parts.push_back(report.chosenStale ? StaleVariantWarning(report)
                                       : StaleVariantsWarning(report));
    parts.push_back(SkipWarning("key field", report.keyFieldSkips));
    // For a key that is not a variant, the key field's own note above is the only one.
    if (report.variant) parts.push_back(SkipWarning(report.name + " field", report.chosenSkips));
    std::string text;
    for (const std::string& part : parts) {
        // Empty parts are passed over, so the dot stands only between texts that are there: a
        // first and a third part without a second give one dot, not two.
        if (!part.empty()) text += (text.empty() ? "" : kDot) + part;
    }
    return text;
}

std::string DescribeKey(const TKeyReport& report) {
    if (report.name.empty()) return "No key chosen under \"Use key\"";
    // An empty check value is reported as a wrong length, with no look at the byte count itself.
    if (report.checkValue.empty()) {
        return report.name + kDot + ByteCount(report.bytes) + ": a double-length key has 16";
    }
    return report.name + kDot + ByteCount(report.bytes) + kDot + "KCV " +
           BytesToHex(report.checkValue);
}

std::string HexSkipNote(const THexSkips& skips) {
    // The text starts with "; " and is "" for a count of 0, so callers can append it without a
    // test. The count includes the first character, which is the one quoted.
    if (skips.count == 0) return "";
    return "; " + std::to_string(skips.count) + (skips.count == 1 ? " character" : " characters") +
           " skipped as no hex pair, the first " + Quoted(skips.first) + " at character " +
           std::to_string(skips.firstPlace);
}

std::string DescribeOutcome(const TCommandOutcome& o) {
    std::string text = CommandName(o.kind) + ": ";
    switch (o.kind) {
        case TCommandKind::GenerateVariants:
            if (o.error == 0) return text + "five variants of the 16-byte key";
            // The skip note is added to the failure only, where characters passed over may be why
            // the key came out short.
            return text + "no variants, the key holds " + ByteCount(o.keyBytes) +
                   "; a double-length key has 16" + HexSkipNote(o.skips);
        case TCommandKind::HexToBase64:
            return text + ByteCount(o.inputBytes) + " as " + std::to_string(o.outputCharacters) +
                   " Base64 characters" + HexSkipNote(o.skips);
        case TCommandKind::Base64ToHex:
            if (o.base64.code == Base64Done) return text + ByteCount(o.resultBytes);
            return text + DescribeBase64Stop(o.base64, o.resultBytes);
        case TCommandKind::AsciiToHex:
            return text + ByteCount(o.inputBytes);
        case TCommandKind::HexToAscii:
            text += ByteCount(o.resultBytes);
            // With 10 decoded bytes and 4 shown, this reads "10 bytes; the left memo shows only
            // the 4 bytes before a zero byte".
            if (o.zeroByte) {
                text += "; the left memo shows only the " + ByteCount(o.shownBytes) +
                        " before a zero byte";
            }
            return text + HexSkipNote(o.skips);
        case TCommandKind::ClearLeft:
            return text + "the left memo is empty";
        case TCommandKind::ClearRight:
            return text + "the right memo is empty";
        // The encrypting and decrypting kinds end here. A new kind needs a case of its own above,
        // because DescribeCipher words whatever is not an encryption as a decryption.
        default:
            return text + DescribeCipher(o) + HexSkipNote(o.skips);
    }
}

}  // namespace keymint
