// SPDX-License-Identifier: Apache-2.0
#pragma once

// EMV offline data authentication, one recovery at a time: a certificate or
// signature raised to the signer's public exponent, its fields read and
// named, and the checks that the recovered data must pass. payment/Oda runs
// them as a chain.
//
// Every recovered block has the same frame, as long as the signer's modulus:
//   6A | format | ... fields ... | SHA-1 hash (20) | BC
// and its hash is SHA-1 over the format byte up to the hash, followed by
// data kept outside the block:
//   format 02  issuer public key certificate (tag 90), signed by the CA:
//              + remainder (92) + exponent (9F32)
//   format 04  ICC public key certificate (9F46), signed by the issuer:
//              + remainder (9F48) + exponent (9F47) + static data
//   format 03  signed static application data (93, SDA), by the issuer:
//              + static data
//   format 05  signed dynamic application data (9F4B, DDA and CDA), by the
//              card: + the terminal's dynamic data
//
// Failure contract: each Recover function returns the first check that did
// not hold (OdaFault::None when all did), with out.problem in words and
// out.fields holding what was read up to there. Nothing throws, but for
// libcrypto running out of memory (std::runtime_error, as in Rsa).
//
// The signer's key is taken as given but for a zero exponent or modulus
// (KeyRefused), which is no RSA key at all: the chain refuses a key that
// EMV does not allow where it reads one (payment/emv/CaKeys when a CA key
// is loaded, and here, KeyRefused, for the key a certificate holds).

#include <cstdint>
#include <string>
#include <vector>

namespace keymint {

enum class OdaFault : std::uint8_t {
    None,
    Missing,            // an object the step needs was not given
    SignatureLength,    // not as long as the signer's modulus
    SignatureTooLarge,  // not less than the modulus
    Header,             // the recovered data does not begin with 6A
    Trailer,            // ... or does not end with BC
    Format,             // not the format byte this object has
    HashAlgorithm,      // not 01 (SHA-1)
    KeyAlgorithm,       // not 01 (RSA)
    KeyLength,          // a key or data length that cannot fit
    ExponentLength,     // the certificate's exponent length is not that of the exponent given
    Remainder,          // a remainder missing although the key needs one, or of another length
    Identifier,         // the issuer identifier or the ICC's PAN is not the card's PAN (5A)
    ExpiryInvalid,      // not a month MMYY
    Expired,            // before the transaction date's month
    Hash,               // the hash does not match
    Mismatch,           // a recovered value differs from the one the card sent (CDA: 9F27)
    KeyRefused,         // a key EMV does not allow (see OdaKeyProblem)
};

// One field of a recovered block, or of a step, as every face shows it.
struct OdaField {
    std::string name;     // "issuer identifier"
    std::string value;    // the bytes in spaced hex, or a word
    std::string meaning;  // "PAN begins 476173"
};

// The names of the fields that a signature gives back beside its checks:
// the data authentication code of SDA and the ICC dynamic number of DDA and
// CDA (OdaRecovered's dac and iccNumber).
inline constexpr char kDacFieldName[] = "data authentication code";
inline constexpr char kIccNumberFieldName[] = "ICC dynamic number";

struct OdaPublicKey {
    std::string modulus;
    std::string exponent;
};

// What a certificate's check needs besides the certificate.
struct OdaCertificateInput {
    std::string certificate;  // 90 or 9F46
    std::string remainder;    // 92 or 9F48; empty when not given
    std::string exponent;     // 9F32 or 9F47; empty when not given
    std::string pan;          // 5A
    std::string date;         // the transaction date, YYMMDD as 3 bytes of digits
    std::string staticData;   // the ICC certificate's hash covers it
};

struct OdaRecovered {
    std::vector<OdaField> fields;
    std::string problem;          // empty when every check held
    OdaPublicKey key;             // the issuer's or the ICC's key, from a certificate
    std::string dac;              // SDA: the data authentication code
    std::string iccNumber;        // DDA and CDA: the ICC dynamic number
    std::string cid;              // CDA: the cryptogram information data
    std::string cryptogram;       // CDA: the application cryptogram
    std::string transactionHash;  // CDA: the transaction data hash code
};

// What makes a public key one that EMV does not allow, in words; empty for
// a key it allows. EMV's exponents are 3 and 65537 (leading zero bytes
// aside); with 1 the "signature" is the plain text and anything passes. A
// modulus must not begin with a zero byte: a key is as long as it says.
//   "exponent 01 is not 3 or 65537", "modulus 00 12 .. begins with a zero byte"
std::string OdaKeyProblem(const OdaPublicKey& key);

// The modulus of a public key: "1984 bits". Exponent: "03" or "01 00 01",
// with "outside EMV, which allows 3 and 65537" for any other.
std::string KeyBitsText(const std::string& modulus);
std::string ExponentMeaning(const std::string& exponent);

// The issuer's key from its certificate (90) under the CA's key.
OdaFault RecoverIssuerKey(const OdaPublicKey& ca, const OdaCertificateInput& in, OdaRecovered& out);

// The ICC's key from its certificate (9F46) under the issuer's key.
OdaFault RecoverIccKey(const OdaPublicKey& issuer, const OdaCertificateInput& in,
                       OdaRecovered& out);

// SDA: the signed static application data (93) under the issuer's key.
OdaFault RecoverSignedStaticData(const OdaPublicKey& issuer, const std::string& signature,
                                 const std::string& staticData, OdaRecovered& out);

// DDA and CDA: the signed dynamic application data (9F4B) under the ICC's
// key, hashed with the terminal's dynamic data (the DDOL data, or for CDA
// the unpredictable number). combined reads the ICC dynamic data as CDA
// lays it out: number, cryptogram information data, cryptogram, hash.
OdaFault RecoverDynamicSignature(const OdaPublicKey& icc, const std::string& signature,
                                 const std::string& terminalData, bool combined, OdaRecovered& out);

}  // namespace keymint
