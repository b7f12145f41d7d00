// SPDX-License-Identifier: Apache-2.0
#pragma once

// A card-terminal trace read and the whole transaction checked: what both
// faces print. The trace is text in any of the shapes that card readers,
// test tools and terminals' logs print (see TraceReader.h); it becomes a
// list of exchanges, each with its command's name, what it asked for, its
// status word in words and the response's objects, and the transaction of
// the last application selected is checked six ways:
//
//   records                          every record the AFL (94) names was read
//   data object lists                the data sent has the length the PDOL,
//                                    CDOL1 and CDOL2 ask for
//   offline data authentication      SDA, DDA or CDA as the trace shows it,
//                                    by payment/emv/Oda
//   application cryptogram           the first GENERATE AC's cryptogram made
//                                    by a version's recipe under the IMK
//   terminal verification results    the TVR of each GENERATE AC against
//                                    what the trace shows happened
//   application transaction counter  the same ATC in every GENERATE AC answer
//
// each with a verdict (passed, failed, not run) and its reason in words.
// A face words the report; it composes no check of its own. RedactTrace
// (TraceRedact.h) gives the trace back with its secrets hidden.
//
// The PIN of a plaintext VERIFY never enters the report: its command keeps
// the header and Lc only.
//
// Failure contract: RunTrace returns false with error set when the trace
// cannot be read (nothing in it, no command, broken hex on a command or
// response line, a line cut short by the tool that printed it, a response
// with no command before it); the report is then empty. Anything else is a
// report, faults of the card or terminal included. Nothing throws but
// std::bad_alloc (and libcrypto out of memory, as in Rsa).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payment/KeyCheckValue.h"
#include "payment/emv/CaKeys.h"
#include "payment/emv/CryptogramSearch.h"
#include "payment/emv/Dol.h"
#include "payment/emv/Oda.h"
#include "payment/emv/Tlv.h"
#include "payment/emv/TraceReader.h"
#include "payment/emv/TraceRedact.h"

namespace keymint {

enum class TraceCheckId : std::uint8_t {
    Records,
    DataObjectLists,
    OfflineDataAuthentication,
    ApplicationCryptogram,
    TerminalVerificationResults,
    ApplicationTransactionCounter,
};

inline constexpr std::size_t kTraceCheckCount = 6;

// "records", "data object lists", "offline data authentication",
// "application cryptogram", "terminal verification results", "application
// transaction counter": the names of every face and of the JSON.
const char* TraceCheckName(TraceCheckId id);

struct TraceExchange {
    std::size_t number = 0;  // from 1, in the order of the trace
    std::size_t line = 0;    // the line of its command (from 1)
    // The command APDU as sent; a plaintext VERIFY keeps its header and Lc only.
    std::string command;
    bool answered = false;  // false: the trace holds no answer to it
    std::string response;   // the response data, without SW1 SW2
    std::string sw;         // SW1 SW2 (2 bytes); empty when unanswered
    bool swValid = false;   // SW1 is 61..6F or 90..9F
    // The status word in words: "normal processing", "file or application
    // not found", "not a status word", "no answer in the trace".
    std::string status;
    std::uint8_t ins = 0;
    // "SELECT", "GENERATE AC", ..., "unknown (INS 12)".
    std::string name;
    // What it asked for, and for GENERATE AC what its answer said:
    // "SFI 1 record 1", "ARQC, CDA asked; answer: ARQC, ATC 00 01",
    // "plaintext PIN, 4 digits", "A0 00 00 00 03 10 10", "1PAY.SYS.DDF01".
    std::string asked;
    // "joined: 61 1C and GET RESPONSE on line 7", "no 61 xx before this
    // GET RESPONSE", "the response does not read as objects: ...".
    std::vector<std::string> notes;
    // The response's objects, as far as they read. A format 1 answer (80)
    // of GET PROCESSING OPTIONS, GENERATE AC or INTERNAL AUTHENTICATE has
    // its elements (82 94; 9F27 9F36 9F26 9F10; 9F4B) as its children.
    std::vector<TlvObject> objects;
    std::string objectsProblem;  // the TLV fault in words; empty when they read whole

    bool isReadRecord = false;
    std::uint8_t sfi = 0;
    std::uint8_t record = 0;

    bool isGenerateAc = false;
    std::string requested;  // "AAC", "TC", "ARQC" (P1 bits 8-7), "RFU"
    bool cda = false;       // P1 bit 5
    std::string cid;        // the answer's cryptogram type (9F27) in the same words; empty for none
    std::string atc;        // the answer's 9F36 (2 bytes); empty for none
};

// A data object list against the data a command sent.
struct TraceDolList {
    std::string list;              // "PDOL", "CDOL1", "CDOL2"
    std::uint32_t tag = 0;         // 9F38, 8C, 8D
    std::size_t exchange = 0;      // the number of the exchange that sent the data
    std::string data;              // the data sent
    std::size_t asked = 0;         // the length the list asks for
    bool agrees = false;           // data.size() == asked
    std::vector<DolPiece> pieces;  // when it agrees: the data split into its entries
};

// A bit of a TVR that contradicts the trace.
struct TvrContradiction {
    std::size_t generateAc = 0;  // 1 or 2: which GENERATE AC of the transaction
    std::string place;           // "byte 1 bit 8"
    std::string bit;             // "offline data authentication was not performed"
    bool set = false;            // the bit as the terminal sent it
    std::string why;             // "INTERNAL AUTHENTICATE was answered 90 00"
};

struct TraceCheck {
    TraceCheckId id = TraceCheckId::Records;
    OdaVerdict verdict = OdaVerdict::NotRun;  // passed, failed, not run: one vocabulary
    std::string why;                          // the reason in words
};

struct TraceReport {
    std::vector<TraceExchange> exchanges;
    std::size_t skippedLines = 0;  // text lines that are no command or response
    // "3 lines skipped: not a command or response", "no application was
    // selected: the whole trace is taken as the transaction".
    std::vector<std::string> notes;
    // The transaction checked: exchanges[transactionFirst] onwards; its
    // SELECT when applicationSelected.
    std::size_t transactionFirst = 0;
    bool applicationSelected = false;

    std::vector<TraceCheck> checks;  // the six, in the order of TraceCheckId
    bool passed = true;              // no check failed ("not run" does not fail)

    // What the checks found, for a face to show beside their reasons.
    std::vector<TraceDolList> dolLists;          // data object lists: each list compared
    bool odaRan = false;                         // offline data authentication ran the chain
    OdaReport oda;                               // its steps when it did
    std::vector<RecipeMatch> cryptogramMatches;  // application cryptogram: what made it
    std::vector<TvrContradiction> tvr;           // terminal verification results: the bits at fault
};

struct TraceOptions {
    const CaKeySet* caKeys = nullptr;  // nullptr: no CA key is known
    std::string imk;    // the issuer master key (16 bytes); empty: the cryptogram is not run
    std::string date;   // the transaction date given, YYMMDD as 3 bytes; empty for none
    std::string today;  // YYMMDD as 3 bytes: the date when neither it nor 9A is given
    KcvMethod kcvMethod = KcvMethod::Zeros;
};

// Reads the trace and checks its transaction. False with error when it
// cannot be read (see above).
bool RunTrace(const std::string& text, const TraceOptions& options, TraceReport& report,
              TraceReadError& error);

}  // namespace keymint
