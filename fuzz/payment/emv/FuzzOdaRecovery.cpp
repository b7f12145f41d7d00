// SPDX-License-Identifier: Apache-2.0
// Offline data authentication: certificate and signature recovery and the
// reading of their fields, on any bytes. The signer's key has the exponent
// 1 and a modulus of FF bytes, so that the recovered block is the fuzzer's
// own input (whenever it is less than the modulus) and every field and
// check past the frame is reached.
//   A recovery never throws; it passes with no problem, or fails with one.
//   A certificate that passes gives a key as long as it says, with the
//   exponent given, and one that EMV allows; a CDA signature that passes gives a one-byte
//   cryptogram information data, an 8-byte cryptogram and a 20-byte hash.
//
// Input: the kind (issuer, ICC, SDA, DDA, CDA, by the byte mod 5), the
// modulus length (37 to 248), the block, the remainder's length and bytes,
// the exponent's length (1 to 3) and bytes, 8 bytes of PAN, 3 bytes of
// date, and the rest as the static or the terminal's dynamic data.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/emv/OdaCertificate.h"

namespace {

using namespace keymint;

// Three bytes of BCD with a month and a day that exist.
std::string Date(fuzz::ByteReader& in) {
    const auto bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    return {bcd(in.Byte() % 100u), bcd(1 + in.Byte() % 12u), bcd(1 + in.Byte() % 28u)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    const int kind = in.Byte() % 5;
    const std::size_t n = 37 + in.Byte() % 212;
    const OdaPublicKey signer{std::string(n, '\xFF'), std::string(1, '\x01')};
    OdaCertificateInput input;
    input.certificate = in.Take(n);
    input.remainder = in.Take(in.Byte() % 64);
    input.exponent = in.Take(1 + in.Byte() % 3);
    input.pan = in.Take(8);
    input.date = Date(in);
    input.staticData = in.Rest();

    OdaRecovered out;
    OdaFault fault = OdaFault::None;
    switch (kind) {
        case 0:
            fault = RecoverIssuerKey(signer, input, out);
            break;
        case 1:
            fault = RecoverIccKey(signer, input, out);
            break;
        case 2:
            fault = RecoverSignedStaticData(signer, input.certificate, input.staticData, out);
            break;
        default:
            fault = RecoverDynamicSignature(signer, input.certificate, input.staticData, kind == 4,
                                            out);
    }
    FUZZ_CHECK((fault == OdaFault::None) == out.problem.empty());
    if (fault != OdaFault::None) return 0;
    if (kind <= 1) {
        FUZZ_CHECK(!out.key.modulus.empty() && out.key.exponent == input.exponent);
        FUZZ_CHECK(OdaKeyProblem(out.key).empty());
        FUZZ_CHECK(out.key.modulus.size() ==
                   static_cast<std::uint8_t>(input.certificate[kind == 0 ? 13 : 19]));
    }
    if (kind == 2) FUZZ_CHECK(out.dac.size() == 2);
    if (kind >= 3) FUZZ_CHECK(out.iccNumber.size() >= 2 && out.iccNumber.size() <= 8);
    if (kind == 4)
        FUZZ_CHECK(out.cid.size() == 1 && out.cryptogram.size() == 8 &&
                   out.transactionHash.size() == 20);
    return 0;
}
