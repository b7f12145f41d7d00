// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/OdaCertificate.h"

#include <algorithm>

#include "codecs/TextFaults.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Digest.h"
#include "payment/Rsa.h"

namespace keymint {
namespace {

// Recovers and checks the RSA-signed objects of a card, both certificates and signatures. Each
// Recover function clears the caller's OdaRecovered, has Open undo the signature and test the
// frame, then reads fields at fixed offsets from the recovered block. The two certificate
// functions share ReadKey for the key and its hash, then judge identity and expiry. The signature
// functions go from their own fields straight to Hash. A key recovered from one certificate is the
// signer for the next object, so the issuer's key must come before the ICC's, and the ICC's before
// the dynamic signature.
constexpr std::uint8_t kHeader = 0x6A;
constexpr std::uint8_t kTrailer = 0xBC;
// The hash and the trailer at the end of every recovered block.
constexpr std::size_t kTail = kSha1Length + 1;

// Goes through an unsigned byte because char may be signed: 0x90 has to read as 144, not -112,
// when it serves as a length or is compared with a constant.
std::uint8_t At(const std::string& bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

std::string ByteText(std::uint8_t byte) {
    return BytesToHex(std::string(1, static_cast<char>(byte)));
}

// The digits of BCD bytes with the F fill on the right dropped: "476173".
std::string Digits(const std::string& bytes) {
    std::string digits;
    for (char c : bytes) {
        const std::uint8_t b = static_cast<std::uint8_t>(c);
        // The high nibble comes first. Nibbles above 9 stay as letters, so 47 6A gives "476A" and
        // a later IsDecimal can refuse it; only F at the right end counts as fill.
        for (int nibble : {b >> 4, b & 0x0F}) digits += "0123456789ABCDEF"[nibble];
    }
    while (!digits.empty() && digits.back() == 'F') digits.pop_back();
    return digits;
}

// Also true for an empty string, since nothing other than a zero byte is found in it, so Open
// refuses an empty exponent by the same test.
bool IsZero(const std::string& number) {
    return number.find_first_not_of('\0') == std::string::npos;
}

bool IsDecimal(const std::string& digits) { return !digits.empty() && AllDigits(digits); }

// What Open needs to know about one kind of object: the format byte to expect, and the wording for
// its problems and for the format field.
struct Block {
    const char* object;  // "the certificate 90"
    const char* signer;  // "the CA key"
    std::uint8_t format;
    const char* formatMeaning;
};

// Hands the fault back so that a check can record its problem and return in one statement. Fields
// added earlier stay in out, which shows how far the reading came.
OdaFault Fail(OdaRecovered& out, OdaFault fault, std::string problem) {
    out.problem = std::move(problem);
    return fault;
}

void Add(OdaRecovered& out, std::string name, std::string value, std::string meaning = {}) {
    out.fields.push_back({std::move(name), std::move(value), std::move(meaning)});
}

// Raises the signature to the signer's exponent and checks the frame:
// header, trailer, format and hash algorithm.
OdaFault Open(const Block& block, const OdaPublicKey& signer, const std::string& signature,
              std::size_t fixed, OdaRecovered& out, std::string& data) {
    const std::size_t n = signer.modulus.size();
    // The order of these checks matters: the lengths are settled before RSA runs, and the later
    // indexing relies on them.
    if (signature.empty())
        return Fail(out, OdaFault::Missing, std::string(block.object) + " is missing");
    if (signature.size() != n)
        return Fail(out, OdaFault::SignatureLength,
                    std::string(block.object) + " has " + std::to_string(signature.size()) +
                        " bytes; " + block.signer + "'s modulus has " + std::to_string(n));
    // fixed counts the bytes before the variable part, header and format included. This test keeps
    // the callers' unsigned subtractions of fixed and kTail from wrapping. An issuer certificate
    // needs 15 + 21 = 36 bytes at least, an ICC certificate 21 + 21 = 42.
    if (n < fixed + kTail)
        return Fail(out, OdaFault::KeyLength,
                    std::string(block.signer) + "'s modulus of " + std::to_string(n) +
                        " bytes is too short to sign it");
    // OdaKeyProblem supplies the words and has some for both cases: an all-zero exponent is not 3
    // or 65537, and an all-zero modulus begins with a zero byte.
    if (IsZero(signer.exponent) || IsZero(signer.modulus))
        return Fail(out, OdaFault::KeyRefused,
                    std::string(block.signer) + "'s " + OdaKeyProblem(signer) + ": refused");
    // RSA works on numbers below the modulus, so a signature of the right length can still be too
    // large. That is how a refusal by RsaPublic is reported.
    if (!RsaPublic(signer.modulus, signer.exponent, signature, data))
        return Fail(out, OdaFault::SignatureTooLarge,
                    std::string(block.object) + " is not less than " + block.signer +
                        "'s modulus: it was not made with this key");
    // Added before it is tested, so a wrong header still appears among the fields. A wrong signer
    // key usually shows here first, because the recovered bytes are then noise.
    Add(out, "header", ByteText(At(data, 0)), "recovered data header");
    if (At(data, 0) != kHeader)
        return Fail(out, OdaFault::Header,
                    "recovered data header is " + ByteText(At(data, 0)) +
                        ", not 6A: " + block.object + " was not made with " + block.signer);
    if (At(data, n - 1) != kTrailer)
        return Fail(out, OdaFault::Trailer,
                    "recovered data trailer is " + ByteText(At(data, n - 1)) + ", not BC");
    Add(out, "format", ByteText(At(data, 1)), block.formatMeaning);
    if (At(data, 1) != block.format)
        return Fail(out, OdaFault::Format,
                    "format is " + ByteText(At(data, 1)) + ", not " + ByteText(block.format) +
                        " (" + block.formatMeaning + ")");
    return OdaFault::None;
}

// Must pass before Hash is called, because Hash computes SHA-1 whatever the block names.
OdaFault HashAlgorithm(OdaRecovered& out, std::uint8_t algorithm) {
    Add(out, "hash algorithm", ByteText(algorithm), algorithm == 1 ? "SHA-1" : "unknown");
    if (algorithm != 1)
        return Fail(out, OdaFault::HashAlgorithm,
                    "hash algorithm " + ByteText(algorithm) + " is not SHA-1 (01)");
    return OdaFault::None;
}

// SHA-1 over the format byte up to the hash, and the data after it.
OdaFault Hash(OdaRecovered& out, const std::string& data, const std::string& after,
              const std::string& whatDiffers) {
    // The hash is the 20 bytes before the trailer. In a block of 128 bytes it lies at 107 to 126,
    // and the hashed part is bytes 1 to 106: the 6A header is left out, the format byte is in.
    const std::string hash = data.substr(data.size() - kTail, kSha1Length);
    const bool same = Sha1(data.substr(1, data.size() - 1 - kTail) + after) == hash;
    Add(out, "hash", BytesToHex(hash), same ? "matches" : "does not match");
    if (!same) return Fail(out, OdaFault::Hash, "hash does not match: " + whatDiffers);
    // The trailer was already tested in Open; it is listed here so that the fields follow the
    // order of the block.
    Add(out, "trailer", "BC");
    return OdaFault::None;
}

// MMYY: the certificate is valid through the end of that month. date is
// YYMMDD; years below 50 are 20YY, as EMV reads them.
OdaFault Expiry(OdaRecovered& out, const std::string& mmyy, const std::string& date) {
    const std::string digits = Digits(mmyy);
    const auto year = [](int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; };
    // The size test comes first: Digits drops a trailing F, so 12 2F leaves three digits and is
    // refused before any substr or stoi relies on four.
    if (digits.size() != 4 || !IsDecimal(digits) || std::stoi(digits.substr(0, 2)) < 1 ||
        std::stoi(digits.substr(0, 2)) > 12) {
        Add(out, "expiry", BytesToHex(mmyy), "not a month MMYY");
        return Fail(out, OdaFault::ExpiryInvalid,
                    "expiry date " + BytesToHex(mmyy) + " is invalid: not a month MMYY");
    }
    const int month = std::stoi(digits.substr(0, 2));
    const int expiry = year(std::stoi(digits.substr(2, 2))) * 12 + month;
    const std::string today = Digits(date);
    const int now = year(std::stoi(today.substr(0, 2))) * 12 + std::stoi(today.substr(2, 2));
    const std::string through =
        digits.substr(0, 2) + "/" + std::to_string(year(std::stoi(digits.substr(2, 2))));
    if (expiry < now) {
        Add(out, "expiry", BytesToHex(mmyy), "expired: valid through " + through);
        return Fail(out, OdaFault::Expired,
                    "expired: valid through " + through + ", before the transaction date");
    }
    Add(out, "expiry", BytesToHex(mmyy), "valid through " + through);
    return OdaFault::None;
}

// The fields a certificate of a key has after its identity: serial, hash
// and key algorithms, key and exponent lengths, the key's leftmost bytes.
struct KeyPart {
    std::size_t at;            // where the serial number begins
    const char* remainderTag;  // "92"
    const char* exponentTag;   // "9F32"
    const char* owner;         // "issuer"
};

// Reads the part both certificates have in common, joins the modulus and checks the hash. The
// block's fixed length given to Open must equal part.at + 7 (8 + 7 = 15, 14 + 7 = 21), or room
// below could wrap. out.key is filled before the hash is checked, so a caller may use it only when
// the final result is None.
OdaFault ReadKey(OdaRecovered& out, const std::string& data, const KeyPart& part,
                 const OdaCertificateInput& in, const std::string& hashedAfter,
                 const std::string& whatDiffers) {
    const std::size_t at = part.at;
    Add(out, "serial number", BytesToHex(data.substr(at, 3)));
    if (const OdaFault f = HashAlgorithm(out, At(data, at + 3)); f != OdaFault::None) return f;
    const std::uint8_t keyAlgorithm = At(data, at + 4);
    const std::size_t keyLength = At(data, at + 5);
    const std::size_t exponentLength = At(data, at + 6);
    Add(out, "public key algorithm", ByteText(keyAlgorithm), keyAlgorithm == 1 ? "RSA" : "unknown");
    Add(out, "public key length", ByteText(static_cast<std::uint8_t>(keyLength)),
        std::to_string(keyLength) + " bytes, " + std::to_string(keyLength * 8) + " bits");
    Add(out, "exponent length", ByteText(static_cast<std::uint8_t>(exponentLength)),
        ByteCount(exponentLength));
    // The space left for the modulus between the exponent length and the hash. An issuer
    // certificate under a 144-byte CA key has 144 - 21 - 15 = 108 bytes.
    const std::size_t room = data.size() - kTail - (at + 7);
    const std::string leftmost = data.substr(at + 7, room);
    const std::string owner = part.owner;
    if (in.exponent.empty())
        return Fail(out, OdaFault::Missing,
                    "the " + owner + " key's exponent " + part.exponentTag + " is missing");
    // The exponent travels outside the block, so the length stated inside is compared with it
    // before the hash is tried; this gives a more exact problem than a hash that differs.
    if (exponentLength != in.exponent.size())
        return Fail(out, OdaFault::ExponentLength,
                    "the certificate says a " + std::to_string(exponentLength) +
                        "-byte exponent; " + part.exponentTag + " has " +
                        std::to_string(in.exponent.size()) + " bytes");
    // A key longer than the room is split. With 108 bytes of room and a 128-byte key, the
    // remainder must be exactly 20 bytes; a shorter or longer one would give a modulus of the
    // wrong length.
    if (keyLength > room) {
        const std::size_t need = keyLength - room;
        Add(out, owner + " key, leftmost bytes", BytesToHex(leftmost),
            std::to_string(room) + " bytes; the remainder " + part.remainderTag + " holds " +
                std::to_string(need));
        if (in.remainder.empty())
            return Fail(out, OdaFault::Remainder,
                        "the " + owner + " key needs a remainder " + part.remainderTag + " of " +
                            std::to_string(need) + " bytes, and none was given");
        if (in.remainder.size() != need)
            return Fail(out, OdaFault::Remainder,
                        "the remainder " + std::string(part.remainderTag) + " has " +
                            std::to_string(in.remainder.size()) + " bytes; the " + owner +
                            " key needs " + std::to_string(need));
        out.key.modulus = leftmost + in.remainder;
    } else {
        Add(out, owner + " key", BytesToHex(leftmost.substr(0, keyLength)),
            "whole in the certificate; " + std::to_string(room - keyLength) + " bytes of BB fill");
        // Only keyLength bytes are the modulus. A 96-byte key in 108 bytes of room leaves 12 bytes
        // of fill, which must not become part of the key though the hash covers them.
        out.key.modulus = leftmost.substr(0, keyLength);
    }
    out.key.exponent = in.exponent;
    // The order remainder, exponent, then static data is part of what was signed. The remainder is
    // hashed even when the key is whole in the certificate, so a stray one changes the result.
    if (const OdaFault f = Hash(out, data, in.remainder + in.exponent + hashedAfter, whatDiffers);
        f != OdaFault::None)
        return f;
    // Judged only after the hash holds, so these problems concern what the signer really certified
    // and not damaged data.
    if (keyAlgorithm != 1)
        return Fail(out, OdaFault::KeyAlgorithm,
                    "public key algorithm " + ByteText(keyAlgorithm) + " is not RSA (01)");
    if (keyLength == 0)
        return Fail(out, OdaFault::KeyLength, "the " + owner + " key's length is 0");
    Add(out, owner + " key modulus", KeyBitsText(out.key.modulus),
        in.remainder.empty() ? "" : "leftmost bytes and remainder joined");
    Add(out, owner + " key exponent", BytesToHex(in.exponent), ExponentMeaning(in.exponent));
    // The recovered key becomes the signer of the next step, so a key EMV does not allow is
    // stopped here, even with a matching hash.
    if (const std::string problem = OdaKeyProblem(out.key); !problem.empty())
        return Fail(out, OdaFault::KeyRefused, "the " + owner + " key's " + problem + ": refused");
    return OdaFault::None;
}

// Keeps a PAN that was not given apart from one that differs: the first is Missing, the second
// Identifier.
OdaFault CheckPan(OdaRecovered& out, const std::string& pan) {
    if (pan.empty()) return Fail(out, OdaFault::Missing, "the PAN 5A is missing");
    return OdaFault::None;
}

}  // namespace

std::string OdaKeyProblem(const OdaPublicKey& key) {
    if (key.exponent.empty()) return "exponent is empty";
    // The min covers an exponent of zero bytes only: find_first_not_of then returns npos, and
    // substr would throw. It yields an empty value instead, which is refused below.
    const std::string value =
        key.exponent.substr(std::min(key.exponent.find_first_not_of('\0'), key.exponent.size()));
    // The length 3 is needed because the literal holds a zero byte; without it the string would
    // end after 01.
    if (value != "\x03" && value != std::string("\x01\x00\x01", 3))
        return "exponent " + QuotedHex(key.exponent) + " is not 3 or 65537";
    if (key.modulus.empty()) return "modulus is empty";
    if (key.modulus[0] == '\0')
        return "modulus of " + ByteCount(key.modulus.size()) + " begins with a zero byte";
    return {};
}

std::string KeyBitsText(const std::string& modulus) {
    std::size_t bits = modulus.size() * 8;
    // Takes off whole leading zero bytes only, not zero bits within the first byte that counts:
    // 248 bytes give 1984 bits, or 1976 when the first is zero.
    for (std::size_t i = 0; i < modulus.size() && modulus[i] == '\0'; ++i) bits -= 8;
    return std::to_string(bits) + " bits";
}

std::string ExponentMeaning(const std::string& exponent) {
    std::string trimmed = exponent;
    while (!trimmed.empty() && trimmed.front() == '\0') trimmed.erase(0, 1);
    if (trimmed == "\x03") return "3";
    if (trimmed == std::string("\x01\x00\x01", 3)) return "65537";
    return "outside EMV, which allows 3 and 65537";
}

OdaFault RecoverIssuerKey(const OdaPublicKey& ca, const OdaCertificateInput& in,
                          OdaRecovered& out) {
    // Clears what an earlier recovery left, so that old fields or an old key cannot pass for
    // results of this one.
    out = {};
    const Block block{"the issuer certificate 90", "the CA key", 0x02,
                      "issuer public key certificate"};
    std::string data;
    if (const OdaFault f = Open(block, ca, in.certificate, 15, out, data); f != OdaFault::None)
        return f;
    if (const OdaFault f = CheckPan(out, in.pan); f != OdaFault::None) return f;
    const std::string identifier = Digits(data.substr(2, 4));
    // The identifier is 3 to 8 digits with F fill: 47 61 73 FF becomes "476173", and the PAN has
    // to start with it. The outcome is only noted here and reported after ReadKey, so a hash that
    // does not match is named first.
    const bool identifierOk =
        identifier.size() >= 3 && IsDecimal(identifier) && Digits(in.pan).rfind(identifier, 0) == 0;
    Add(out, "issuer identifier", BytesToHex(data.substr(2, 4)),
        identifierOk ? "PAN begins " + identifier
                     : "not the beginning of the PAN " + BytesToHex(in.pan));
    const std::string mmyy = data.substr(6, 2);
    if (const OdaFault f =
            ReadKey(out, data, {8, "92", "9F32", "issuer"}, in, "",
                    "the remainder 92 or exponent 9F32 is not the one the certificate was made "
                    "with");
        f != OdaFault::None)
        return f;
    if (!identifierOk)
        return Fail(out, OdaFault::Identifier,
                    "issuer identifier " + identifier + " is not the beginning of the PAN 5A");
    return Expiry(out, mmyy, in.date);
}

OdaFault RecoverIccKey(const OdaPublicKey& issuer, const OdaCertificateInput& in,
                       OdaRecovered& out) {
    out = {};
    const Block block{"the ICC certificate 9F46", "the issuer key", 0x04,
                      "ICC public key certificate"};
    std::string data;
    if (const OdaFault f = Open(block, issuer, in.certificate, 21, out, data); f != OdaFault::None)
        return f;
    if (const OdaFault f = CheckPan(out, in.pan); f != OdaFault::None) return f;
    const std::string pan = Digits(data.substr(2, 10));
    // Both sides lose their F fill before they are compared, so the 10-byte field in the
    // certificate can equal a shorter 5A.
    const bool panOk = pan == Digits(in.pan) && IsDecimal(pan);
    Add(out, "PAN", BytesToHex(data.substr(2, 10)),
        panOk ? "the card's PAN" : "not the card's PAN " + BytesToHex(in.pan));
    const std::string mmyy = data.substr(12, 2);
    // Unlike the issuer's certificate, this one also hashes the static data, which ties the card's
    // records to its key. The caller must therefore have built that data first.
    if (const OdaFault f = ReadKey(out, data, {14, "9F48", "9F47", "ICC"}, in, in.staticData,
                                   "the remainder 9F48, the exponent 9F47 or the static data to be "
                                   "authenticated (" +
                                       std::to_string(in.staticData.size()) +
                                       " bytes) is not what the certificate was made with");
        f != OdaFault::None)
        return f;
    if (!panOk)
        return Fail(out, OdaFault::Identifier,
                    "the certificate is for the PAN " + pan + ", not the card's PAN 5A");
    return Expiry(out, mmyy, in.date);
}

OdaFault RecoverSignedStaticData(const OdaPublicKey& issuer, const std::string& signature,
                                 const std::string& staticData, OdaRecovered& out) {
    out = {};
    const Block block{"the signed static data 93", "the issuer key", 0x03,
                      "signed static application data"};
    std::string data;
    if (const OdaFault f = Open(block, issuer, signature, 5, out, data); f != OdaFault::None)
        return f;
    if (const OdaFault f = HashAlgorithm(out, At(data, 2)); f != OdaFault::None) return f;
    // Bytes 0 to 2 are header, format and hash algorithm, so the code is bytes 3 and 4. It is
    // stored before the hash is checked and counts only if None is returned.
    out.dac = data.substr(3, 2);
    Add(out, kDacFieldName, BytesToHex(out.dac), "9F45");
    return Hash(out, data, staticData,
                "the static data to be authenticated (" + std::to_string(staticData.size()) +
                    " bytes) is not what the issuer signed");
}

OdaFault RecoverDynamicSignature(const OdaPublicKey& icc, const std::string& signature,
                                 const std::string& terminalData, bool combined,
                                 OdaRecovered& out) {
    out = {};
    const Block block{"the signed dynamic data 9F4B", "the ICC key", 0x05,
                      "signed dynamic application data"};
    std::string data;
    if (const OdaFault f = Open(block, icc, signature, 4, out, data); f != OdaFault::None) return f;
    if (const OdaFault f = HashAlgorithm(out, At(data, 2)); f != OdaFault::None) return f;
    const std::size_t length = At(data, 3);
    // Four bytes come before the dynamic data, so a 128-byte ICC key leaves 128 - 21 - 4 = 103
    // bytes.
    const std::size_t room = data.size() - kTail - 4;
    Add(out, "ICC dynamic data length", ByteText(static_cast<std::uint8_t>(length)),
        std::to_string(length) + " bytes");
    if (length > room)
        return Fail(out, OdaFault::KeyLength,
                    "ICC dynamic data length " + std::to_string(length) + " is more than the " +
                        std::to_string(room) + " bytes the signature holds");
    const std::string dynamic = data.substr(4, length);
    const std::size_t numberLength = dynamic.empty() ? 0 : At(dynamic, 0);
    // The first byte is the number's own length. For CDA, 1 byte of information data, 8 of
    // cryptogram and 20 of hash follow: with an 8-byte number that is 1 + 8 + 29 = 38 bytes. More
    // than needed is accepted, less is not.
    const std::size_t need = 1 + numberLength + (combined ? 1 + 8 + kSha1Length : 0);
    if (dynamic.empty() || numberLength < 2 || numberLength > 8 || need > dynamic.size())
        return Fail(out, OdaFault::KeyLength,
                    "the ICC dynamic data (" + std::to_string(length) +
                        " bytes) does not hold an ICC dynamic number of 2 to 8 bytes" +
                        (combined ? ", the cryptogram information data, the cryptogram and "
                                    "the transaction data hash"
                                  : ""));
    out.iccNumber = dynamic.substr(1, numberLength);
    Add(out, kIccNumberFieldName, BytesToHex(out.iccNumber),
        std::to_string(numberLength) + " bytes");
    if (combined) {
        // With an 8-byte number these three begin at 9, 10 and 18, and the last ends at 38, the
        // need tested above. Here they are only extracted; comparing them with what the card sent
        // is left to the caller.
        out.cid = dynamic.substr(1 + numberLength, 1);
        out.cryptogram = dynamic.substr(2 + numberLength, 8);
        out.transactionHash = dynamic.substr(10 + numberLength, kSha1Length);
        Add(out, "cryptogram information data", BytesToHex(out.cid), "9F27");
        Add(out, "application cryptogram", BytesToHex(out.cryptogram), "9F26");
        Add(out, "transaction data hash", BytesToHex(out.transactionHash));
    }
    return Hash(out, data, terminalData,
                std::string("the terminal dynamic data (") + std::to_string(terminalData.size()) +
                    " bytes: " + (terminalData.empty() ? "none" : QuotedHex(terminalData)) +
                    ") is not what the card signed");
}

}  // namespace keymint
