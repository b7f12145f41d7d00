// SPDX-License-Identifier: Apache-2.0
#include "cli/ByteFormat.h"

#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint {

namespace {

// Turns bytes into one of four output forms and writes them to a stream, whole or piece by piece.
// Both ways of writing go through FormatBytes: a SecretBytes is formatted, written and its text
// wiped, and ByteWriter hands its pieces on as SecretBytes. ByteWriter keeps state between pieces
// so that Base64 groups and the blanks of spaced hex come out as they would for one joined string.
// Finish has to follow the last Write, or held Base64 bytes and the line end are missing.
std::string CompactHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would shift to a negative index. Byte 0xAB gives 0xAB >> 4
    // = 10, 'A', then 0xAB & 0x0F = 11, 'B'.
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string Base64Of(const std::string& bytes) {
    TUTBase64 base64;
    std::string text;
    base64.Encode(bytes, text);  // always 0
    return text;
}

}  // namespace

bool ParseByteFormat(const std::string& name, ByteFormat& format) {
    if (name == "spaced")
        format = ByteFormat::Spaced;
    else if (name == "hex")
        format = ByteFormat::Hex;
    else if (name == "base64")
        format = ByteFormat::Base64;
    else if (name == "raw")
        format = ByteFormat::Raw;
    else
        return false;
    return true;
}

std::string FormatBytes(const std::string& bytes, ByteFormat format) {
    switch (format) {
        case ByteFormat::Spaced:
            return BytesToHex(bytes);
        case ByteFormat::Hex:
            return CompactHex(bytes);
        case ByteFormat::Base64:
            return Base64Of(bytes);
        case ByteFormat::Raw:
            break;
    }
    return bytes;
}

std::ostream& operator<<(std::ostream& out, const SecretBytes& secret) {
    std::string text = FormatBytes(secret.bytes, secret.format);
    // Declared after text, so it is destroyed first and wipes the string while it still exists,
    // even if the write throws.
    WipeOnExit wipeText(text);
    return out << text;
}

ByteWriter::ByteWriter(std::ostream& out, ByteFormat format) : FOut(out), FFormat(format) {}

// Each piece's text is wiped once written: the bytes may be a key.
void ByteWriter::Write(const std::string& bytes) {
    if (bytes.empty()) return;
    if (FFormat == ByteFormat::Base64) {
        // Only whole groups of three: Base64 pads a short group.
        FHeld += bytes;
        FWrittenAny = true;
        // Integer division rounds down to whole groups: 7 held bytes give 7 / 3 * 3 = 6 to write
        // now, and 1 stays for the next piece.
        std::string whole = FHeld.substr(0, FHeld.size() / 3 * 3);
        WipeOnExit wipeWhole(whole);
        FOut << SecretBytes{whole, ByteFormat::Base64};
        FHeld.erase(0, whole.size());
        return;
    }
    // The blank goes before a later piece, not after each one, so the output never ends in a
    // blank.
    if (FFormat == ByteFormat::Spaced && FWrittenAny) FOut << ' ';
    FOut << SecretBytes{bytes, FFormat};
    FWrittenAny = true;
}

void ByteWriter::Finish() {
    if (FFormat == ByteFormat::Raw) return;
    // Zero to two bytes are left here, and this is the one place where padding may appear.
    if (FFormat == ByteFormat::Base64) FOut << SecretBytes{FHeld, ByteFormat::Base64};
    SecureWipe(FHeld);
    FOut << '\n';
}

ByteWriter::~ByteWriter() { SecureWipe(FHeld); }

}  // namespace keymint
