// SPDX-License-Identifier: Apache-2.0
#pragma once

// EMV offline data authentication of a card's data as pasted: the CA key,
// the issuer's and the ICC's certificates, the static data and the
// signatures, checked as a chain of named steps. Each step has a verdict
// and its fields in words; the first step that fails names what did not
// hold, and the steps that need it are not run.
//
//   step                  SDA  DDA  CDA   needs
//   CA public key          x    x    x    8F, the RID of 4F, 84 or 9F06
//   issuer certificate     x    x    x    90, 92, 9F32, 5A
//   static data            x    x    x    94 and the records, 9F4A, 82
//   ICC certificate             x    x    9F46, 9F48, 9F47
//   signed static data     x              93
//   dynamic signature           x    x    9F4B, the DDOL data (DDA) or 9F37 (CDA), 9F27
//   transaction data                 x    the PDOL, CDOL1 (CDOL2) data, the response 77
//
// Failure contract: RunOda returns false with a problem for input that
// cannot be read at all (a record or object that is not BER-TLV, a record
// of the same SFI and number given twice, a date
// that is not YYMMDD or does not exist, read by payment/emv/EmvDate; no
// method to be told); otherwise true, with the
// verdict in report.authenticated and every step in report.steps.

#include <cstdint>
#include <string>
#include <vector>

#include "payment/emv/CaKeys.h"
#include "payment/emv/OdaCertificate.h"
#include "payment/emv/OdaStaticData.h"
#include "payment/emv/Tlv.h"

namespace keymint {

enum class OdaMethod : std::uint8_t { Sda, Dda, Cda };

enum class OdaStepId : std::uint8_t {
    CaKey,
    IssuerCertificate,
    StaticData,
    IccCertificate,
    SignedStaticData,
    DynamicSignature,
    TransactionData,
};

enum class OdaVerdict : std::uint8_t { Passed, Failed, NotRun };

// "SDA", "DDA", "CDA"; the name read back in either case.
const char* OdaMethodName(OdaMethod method);
bool OdaMethodFromName(const std::string& name, OdaMethod& method);
// "CA public key", "issuer certificate", ...: as every face spells them.
const char* OdaStepName(OdaStepId step);
// "passed", "failed", "not run".
const char* OdaVerdictName(OdaVerdict verdict);
// What the method's signature gives back: "data authentication code" (SDA),
// "ICC dynamic number" (DDA, CDA).
const char* OdaRecoveredName(OdaMethod method);

struct OdaInput {
    std::vector<TlvObject> objects;  // the card's and the terminal's objects
    std::vector<OdaRecord> records;  // the card's records, by SFI and number
    const CaKeySet* caKeys = nullptr;
    bool methodGiven = false;
    OdaMethod method = OdaMethod::Dda;
    std::string
        date;  // the transaction date given, YYMMDD as 3 bytes (ReadEmvDateText); empty for none
    std::string today;  // YYMMDD as 3 bytes: the date when neither it nor 9A is given
    bool staticDataGiven = false;
    std::string staticData;
    bool ddolDataGiven = false;
    std::string ddolData;
    // CDA: the PDOL, CDOL1 and CDOL2 data as the terminal sent them, in place
    // of building them from the objects (cdol2Data empty: no second GENERATE AC).
    bool sentDataGiven = false;
    std::string pdolData;
    std::string cdol1Data;
    std::string cdol2Data;
};

struct OdaStep {
    OdaStepId id = OdaStepId::CaKey;
    OdaVerdict verdict = OdaVerdict::NotRun;
    OdaFault fault = OdaFault::None;
    std::string problem;  // what did not hold, for a failed step
    std::vector<OdaField> fields;
};

struct OdaReport {
    OdaMethod method = OdaMethod::Dda;
    std::string methodReason;  // "from the AIP 82 (DDA supported) and 9F4B present"
    std::string date;          // YYMMDD digits
    std::string dateSource;    // "given", "9A", "today's date"
    bool authenticated = false;
    // What a signature gave back: the data authentication code (SDA) or the
    // ICC dynamic number (DDA, CDA), named by OdaRecoveredName; empty when no
    // step recovered it.
    std::string recovered;
    std::vector<OdaStep> steps;
    std::vector<std::string> notes;  // the CA keys' notes
    // "A000000999 95" when the CA key step found no key of the RID and
    // index (and none refused): a key not known rather than a bad one.
    std::string unknownCaKey;
    std::string cryptogram;  // CDA: the application cryptogram recovered; empty for none
};

bool RunOda(const OdaInput& input, OdaReport& report, std::string& problem);

// Today's date in UTC, YYMMDD as 3 bytes: the transaction date when none
// is given.
std::string OdaToday();

// A record as both faces take it, "SFI:NUMBER:HEX" (SFI 1 to 30, record 1
// to 255, strict hex). False with a problem in words.
bool ReadOdaRecordText(const std::string& text, OdaRecord& record, std::string& problem);

// "issuer certificate: hash does not match: ...": the first failed step in
// words; empty when none failed.
std::string OdaFailureText(const OdaReport& report);

}  // namespace keymint
