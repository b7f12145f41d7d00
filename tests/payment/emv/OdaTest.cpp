// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>

#include "payment/emv/Oda.h"
#include "tests/support/OdaChain.h"

namespace keymint {
namespace {

using testing::MakeOdaCard;
using testing::OdaCard;
using testing::OdaChainShape;
using testing::OdaLayout;

// Key sizes and exponents across what EMV allows; the CA signs with 1024 to
// 1984 bits. A key longer than the room in its certificate needs a
// remainder (92, 9F48); the shapes cover both.
const OdaChainShape kSda{'S', 1984, 1408, 1024, 3, 3, 3};
// After the method come the sizes of the CA, issuer and ICC keys in bits, then their exponents in
// the same order. A certificate is as long as its signer's key and holds 36 bytes less of an
// issuer key, 42 less of an ICC key. Here 216 bytes meet room for 212, which leaves 4 for tag 92,
// and 176 bytes meet room for 174, which leaves 2 for 9F48.
const OdaChainShape kDda{'D', 1984, 1728, 1408, 3, 65537, 65537};  // 92 and 9F48
const OdaChainShape kCda{'C', 1024, 1152, 1024, 65537, 3, 3};      // 92 only
// All keys have 128 bytes, so 36 bytes of the issuer key go to tag 92 and 42 of the ICC key to
// 9F48.
const OdaChainShape kDdaSmall{'D', 1024, 1024, 1024, 3, 3, 3};

// Makes a card at the first request for its shape and shares it among the tests from then on. The
// reference is const, so a test that changes a card has to copy it first. A map leaves references
// to its elements valid when others are added.
const OdaCard& Card(const OdaChainShape& shape) {
    static std::map<char, OdaCard> cards;
    // The method letter is the cache key, with d for the 1024-bit DDA shape, since two shapes have
    // the letter D. Other fields do not count: a shape with, say, another expiry would get the
    // cached card, which is why such tests call MakeOdaCard themselves.
    const char key = shape.method == 'D' && shape.caBits == 1024 ? 'd' : shape.method;
    auto [it, added] = cards.try_emplace(key);
    if (added) it->second = MakeOdaCard(shape);
    return it->second;
}

std::string Bytes(const std::string& hex) { return testing::oda_detail::Hex(hex); }

// Keeps two kinds of failure apart. When read is false the input could not be used and problem
// says why; when a chain ran and failed, read is true and the failure stands in the report.
struct Outcome {
    OdaReport report;
    bool read = false;
    std::string problem;
};

// Lays the card out, reads it and runs the chain; adjust changes the input
// as a user's options would.
Outcome RunCard(const OdaCard& card,
                const std::function<void(OdaInput&, OdaLayout&)>& adjust = {}) {
    // The order matters: a change to the card's values comes before this call and gets its lengths
    // encoded here, while adjust comes after it and works on the finished bytes.
    OdaLayout layout = testing::LayOut(card);
    // The card's own CA key is read on top of the shipped table, as a user's key file would be.
    CaKeySet keys = ShippedCaKeys();
    std::string problem;
    EXPECT_TRUE(ReadCaKeyFile(card.caKeyLine, keys, problem)) << problem;
    OdaInput input;
    // The input holds just a pointer, so keys must live until RunOda has returned.
    input.caKeys = &keys;
    // A fixed day, 1 January 2027, in place of the clock keeps the expiry results the same
    // whenever the tests run.
    input.today = Bytes("270101");
    if (adjust) adjust(input, layout);
    TlvReport tlv;
    // The objects are parsed after adjust so that its edits take effect, and they must still be
    // well-formed TLV. The records are handed over as bytes; RunOda itself reports one that does
    // not parse.
    EXPECT_EQ(ReadTlv(layout.objects, {}, input.objects, tlv), TlvFault::None);
    input.records = layout.records;
    Outcome run;
    run.read = RunOda(input, run.report, run.problem);
    return run;
}

// Gives the first step with this id, or nullptr when the report has none. The pointer leads into
// the report and is valid as long as that is.
const OdaStep* Step(const OdaReport& report, OdaStepId id) {
    for (const OdaStep& step : report.steps)
        if (step.id == id) return &step;
    return nullptr;
}

// Joins value and meaning so that one comparison checks both. An empty meaning leaves the
// separator at the end, as in the text expected for the static data, and a name that is absent
// gives a text of its own in place of a crash.
std::string Field(const OdaStep& step, const std::string& name) {
    for (const OdaField& field : step.fields)
        if (field.name == name) return field.value + " | " + field.meaning;
    return "(none)";
}

// Runs an undamaged card for each shape. No method is passed in, so this also checks that RunOda
// recognises SDA, DDA and CDA from the objects; the longer step lists show what each method adds
// to the one before it.
TEST(Oda, ChainsOfEachMethodAuthenticate) {
    const struct {
        const OdaChainShape* shape;
        OdaMethod method;
        std::vector<OdaStepId> steps;
        // The step in which field is looked up: a value that can be known only after the signature
        // has been recovered.
        OdaStepId shown;
        const char* field;
        const char* value;
    } cases[] = {
        {&kSda,
         OdaMethod::Sda,
         {OdaStepId::CaKey, OdaStepId::IssuerCertificate, OdaStepId::StaticData,
          OdaStepId::SignedStaticData},
         OdaStepId::SignedStaticData,
         "data authentication code",
         "DA C1 | 9F45"},
        {&kDda,
         OdaMethod::Dda,
         {OdaStepId::CaKey, OdaStepId::IssuerCertificate, OdaStepId::StaticData,
          OdaStepId::IccCertificate, OdaStepId::DynamicSignature},
         OdaStepId::DynamicSignature,
         "ICC dynamic number",
         "12 34 56 78 | 4 bytes"},
        {&kDdaSmall,
         OdaMethod::Dda,
         {OdaStepId::CaKey, OdaStepId::IssuerCertificate, OdaStepId::StaticData,
          OdaStepId::IccCertificate, OdaStepId::DynamicSignature},
         OdaStepId::DynamicSignature,
         "ICC dynamic number",
         "12 34 56 78 | 4 bytes"},
        {&kCda,
         OdaMethod::Cda,
         {OdaStepId::CaKey, OdaStepId::IssuerCertificate, OdaStepId::StaticData,
          OdaStepId::IccCertificate, OdaStepId::DynamicSignature, OdaStepId::TransactionData},
         OdaStepId::DynamicSignature,
         "application cryptogram",
         "11 22 33 44 55 66 77 88 | 9F26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(OdaMethodName(c.method));
        const Outcome run = RunCard(Card(*c.shape));
        ASSERT_TRUE(run.read) << run.problem;
        EXPECT_TRUE(run.report.authenticated) << OdaFailureText(run.report);
        EXPECT_EQ(run.report.method, c.method);
        // The loop below indexes both lists with one counter, so a difference in length has to end
        // the test here.
        ASSERT_EQ(run.report.steps.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(run.report.steps[i].id, c.steps[i]);
            EXPECT_EQ(run.report.steps[i].verdict, OdaVerdict::Passed);
        }
        EXPECT_EQ(Field(*Step(run.report, c.shown), c.field), c.value);
        // The two records are treated differently: for SFI 1 the template's tag and length are
        // left out, for SFI 11 they are part of the signed data. Building either the other way
        // would break the hash.
        EXPECT_EQ(Field(*Step(run.report, OdaStepId::StaticData), "built"),
                  "from the AFL 94: SFI 1 record 1 (template 70 contents), SFI 11 record 1 "
                  "(whole), the AIP 82 as 9F4A lists it | ");
    }
}

// Builds a change that toggles the lowest bit of one byte. The length stays the same, so the TLV
// remains readable and the cryptography has to notice. The captures are copies because the
// function outlives this call; the position must lie within the value.
std::function<void(OdaCard&)> Flip(std::uint32_t tag, std::size_t at) {
    return [=](OdaCard& card) { card.values.at(tag)[at] ^= 0x01; };
}

// A changed signature recovers to random bytes, whose header is 6A once in
// 256 keys: expecting Header, any fault of the frame is the right one.
bool SameFault(OdaFault found, OdaFault expected) {
    if (expected == OdaFault::Header)
        return found == OdaFault::Header || found == OdaFault::Trailer || found == OdaFault::Format;
    // Faults other than Header must match exactly, since they arise from values that recover in a
    // predictable way.
    return found == expected;
}

// For each step, one byte changed where that step looks fails the chain at
// that step, every step before it passed, and no later step failed.
TEST(Oda, OneByteChangedFailsAtItsStepAndNoEarlier) {
    const struct {
        const char* what;
        const OdaChainShape* shape;
        std::function<void(OdaCard&)> change;
        // The step that notices the change, which need not be the one that reads the byte. The AIP
        // 82 goes into the static data, and that step still passes; the hash in the ICC
        // certificate is what fails.
        OdaStepId step;
        // A byte changed in a signature garbles everything recovered from it, so the frame is
        // wrong. A byte changed in a remainder or an exponent leaves the frame intact and shows in
        // the hash alone. A flipped 9F27 differs from the copy inside the signed data and is a
        // Mismatch.
        OdaFault fault;
    } cases[] = {
        {"CA key index 8F", &kDda, Flip(0x8F, 0), OdaStepId::CaKey, OdaFault::Missing},
        {"RID in 4F", &kSda, Flip(0x4F, 4), OdaStepId::CaKey, OdaFault::Missing},
        {"issuer certificate 90", &kDda, Flip(0x90, 40), OdaStepId::IssuerCertificate,
         OdaFault::Header},
        {"issuer remainder 92", &kCda, Flip(0x92, 3), OdaStepId::IssuerCertificate, OdaFault::Hash},
        {"issuer exponent 9F32", &kSda, Flip(0x9F32, 0), OdaStepId::IssuerCertificate,
         OdaFault::Hash},
        {"PAN 5A, its issuer identifier", &kSda, Flip(0x5A, 1), OdaStepId::IssuerCertificate,
         OdaFault::Identifier},
        {"AFL 94 marks a record not given", &kDda,
         [](OdaCard& c) { c.values.at(0x94)[0] = '\x18'; }, OdaStepId::StaticData,
         OdaFault::Missing},
        {"signed record SFI 11", &kSda, Flip(0x5F28, 1), OdaStepId::SignedStaticData,
         OdaFault::Hash},
        {"signed static data 93", &kSda, Flip(0x93, 7), OdaStepId::SignedStaticData,
         OdaFault::Header},
        {"AIP 82 in the static data", &kDda, Flip(0x82, 1), OdaStepId::IccCertificate,
         OdaFault::Hash},
        {"ICC certificate 9F46", &kDda, Flip(0x9F46, 9), OdaStepId::IccCertificate,
         OdaFault::Header},
        {"ICC remainder 9F48", &kDda, Flip(0x9F48, 0), OdaStepId::IccCertificate, OdaFault::Hash},
        {"ICC exponent 9F47", &kDda, Flip(0x9F47, 2), OdaStepId::IccCertificate, OdaFault::Hash},
        {"signed dynamic data 9F4B", &kDda, Flip(0x9F4B, 50), OdaStepId::DynamicSignature,
         OdaFault::Header},
        {"unpredictable number 9F37", &kDda, Flip(0x9F37, 3), OdaStepId::DynamicSignature,
         OdaFault::Hash},
        {"CDA: unpredictable number 9F37", &kCda, Flip(0x9F37, 0), OdaStepId::DynamicSignature,
         OdaFault::Hash},
        {"CDA: cryptogram information data 9F27", &kCda, Flip(0x9F27, 0),
         OdaStepId::DynamicSignature, OdaFault::Mismatch},
        {"CDA: ATC 9F36 in the response", &kCda, Flip(0x9F36, 1), OdaStepId::TransactionData,
         OdaFault::Hash},
        {"CDA: amount 9F02 in the CDOL1 data", &kCda, Flip(0x9F02, 5), OdaStepId::TransactionData,
         OdaFault::Hash},
        {"CDA: country 9F1A in the PDOL data", &kCda, Flip(0x9F1A, 1), OdaStepId::TransactionData,
         OdaFault::Hash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, so that the change does not reach the cached card and with it the other rows.
        OdaCard card = Card(*c.shape);
        c.change(card);
        const Outcome run = RunCard(card);
        ASSERT_TRUE(run.read) << run.problem;
        EXPECT_FALSE(run.report.authenticated);
        // Turns true at the expected step. The check after the loop is needed because a report
        // that lacks this step, with all others passed, would satisfy the loop.
        bool reached = false;
        for (const OdaStep& step : run.report.steps) {
            if (step.id == c.step) {
                reached = true;
                EXPECT_EQ(step.verdict, OdaVerdict::Failed);
                EXPECT_TRUE(SameFault(step.fault, c.fault)) << step.problem;
            } else if (!reached) {
                EXPECT_EQ(step.verdict, OdaVerdict::Passed) << OdaStepName(step.id);
            } else {
                EXPECT_NE(step.verdict, OdaVerdict::Failed) << OdaStepName(step.id);
            }
        }
        EXPECT_TRUE(reached);
        // Finding the text at position 0 means that it begins with the step's name and a colon, so
        // the summary blames the same step as the verdicts do.
        EXPECT_EQ(OdaFailureText(run.report).rfind(std::string(OdaStepName(c.step)) + ": ", 0), 0u)
            << OdaFailureText(run.report);
    }
}

// Pins the full sentence for each failure, whereas the test before it looks at steps and fault
// codes. The chain is run and reports a failed step in all of these cases; input that cannot be
// read at all has a test of its own.
TEST(Oda, EachBadInputIsAStepFailureInWords) {
    const struct {
        const char* what;
        const OdaChainShape* shape;
        // Works on the values before they are laid out, so a longer or shorter value still gets a
        // correct length and the TLV stays readable.
        std::function<void(OdaCard&)> change;
        // Works on the input and the laid-out bytes, for faults that no card value can express,
        // such as a record left out or a date given.
        std::function<void(OdaInput&, OdaLayout&)> adjust;
        // The sizes in these texts follow from the shape: a CA key of 1984 bits has 248 bytes, so
        // one byte more or less in tag 90 gives 249 or 247.
        const char* failure;
    } cases[] = {
        {"a CA index not in the table",
         &kDda,
         [](OdaCard& c) { c.values[0x8F] = "\x95"; },
         {},
         "CA public key: CA key A000000999 95 is not among the CA keys"},
        {"a certificate longer than the modulus",
         &kDda,
         [](OdaCard& c) { c.values[0x90] += '\0'; },
         {},
         "issuer certificate: the issuer certificate 90 has 249 bytes; the CA key's modulus has "
         "248"},
        {"a certificate shorter than the modulus",
         &kDda,
         [](OdaCard& c) { c.values[0x90].pop_back(); },
         {},
         "issuer certificate: the issuer certificate 90 has 247 bytes; the CA key's modulus has "
         "248"},
        {"a signature not less than the modulus",
         &kDda,
         [](OdaCard& c) { c.values[0x90].assign(248, '\xFF'); },
         {},
         "issuer certificate: the issuer certificate 90 is not less than the CA key's modulus: "
         "it was not made with this key"},
        {"a remainder missing although the key needs one",
         &kDda,
         [](OdaCard& c) { c.values.erase(0x92); },
         {},
         "issuer certificate: the issuer key needs a remainder 92 of 4 bytes, and none was "
         "given"},
        {"an exponent missing",
         &kSda,
         [](OdaCard& c) { c.values.erase(0x9F32); },
         {},
         "issuer certificate: the issuer key's exponent 9F32 is missing"},
        {"expiry before the transaction date",
         &kDda,
         {},
         [](OdaInput& in, OdaLayout&) { in.date = Bytes("310101"); },
         "issuer certificate: expired: valid through 12/2030, before the transaction date"},
        {"an ICC certificate for another PAN", &kDda,
         [](OdaCard& c) { c.values[0x5A] = Bytes("4761739001010028"); },
         [](OdaInput& in, OdaLayout&) {
             // the static data as signed, so that the hash holds
             in.staticDataGiven = true;
             // This comes from the unchanged cached card. The new PAN still begins with 4761, so
             // the issuer certificate accepts it, and the PAN comparison in the ICC certificate is
             // left as the one check that fails.
             in.staticData = testing::LayOut(Card(kDda)).staticData;
         },
         "ICC certificate: the certificate is for the PAN 4761739001010010, not the card's PAN "
         "5A"},
        {"static data never read",
         &kSda,
         {},
         [](OdaInput&, OdaLayout& l) { l.records.erase(l.records.begin() + 1); },
         "static data: the AFL marks record 1 of SFI 11 for offline data authentication, and it "
         "was not given"},
        {"a signed record that is no template 70",
         &kSda,
         {},
         [](OdaInput&, OdaLayout& l) { l.records[0].bytes[0] = '\x71'; },
         "static data: record 1 of SFI 1 is not one template 70, as a record of SFI 1 to 10 must "
         "be for offline data authentication"},
        {"no terminal dynamic data",
         &kDda,
         [](OdaCard& c) { c.values.erase(0x9F37); },
         {},
         "dynamic signature: the terminal dynamic data (the unpredictable number 9F37, as the "
         "default DDOL asks) is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OdaCard card = Card(*c.shape);
        // An empty function throws when called, and some rows change nothing on the card.
        if (c.change) c.change(card);
        const Outcome run = RunCard(card, c.adjust);
        ASSERT_TRUE(run.read) << run.problem;
        EXPECT_FALSE(run.report.authenticated);
        EXPECT_EQ(OdaFailureText(run.report), c.failure);
    }
}

// An expiry that names no month and one that has passed must be told apart, since the first points
// to a bad certificate and the second to an old one.
TEST(Oda, ExpiredAndInvalidExpiryAreTwoFaults) {
    OdaChainShape shape = kDdaSmall;
    // The form is MMYY, so this asks for month 13 of 2030. The year lies in the future, which
    // rules out expiry as the cause.
    shape.issuerExpiry = "1330";
    // A fresh card: the cached one has the usual expiry.
    const Outcome run = RunCard(MakeOdaCard(shape));
    ASSERT_TRUE(run.read);
    EXPECT_EQ(OdaFailureText(run.report),
              "issuer certificate: expiry date 13 30 is invalid: not a month MMYY");
    shape.issuerExpiry = "1126";  // November 2026, before the card's 9A of 15 December 2026
    const Outcome expired = RunCard(MakeOdaCard(shape));
    EXPECT_EQ(Step(expired.report, OdaStepId::IssuerCertificate)->fault, OdaFault::Expired);
    // The card's own date decided, not the day that RunCard sets as today.
    EXPECT_EQ(expired.report.dateSource, "the transaction date 9A");
}

// The date has three sources in falling order: one given by the caller, the card's 9A, and today.
// The runs below take away or add one source at a time and check both the date used and the words
// for its origin.
TEST(Oda, DateMethodAndCaKeyAreSaidWhereTheyCameFrom) {
    const OdaCard& card = Card(kDda);
    // Nothing is adjusted, so 9A with 15 December 2026 wins over today's 1 January 2027.
    const Outcome fromCard = RunCard(card);
    EXPECT_EQ(fromCard.report.date, "261215");
    EXPECT_EQ(fromCard.report.methodReason,
              "from the AIP 82 (38 00: DDA supported) and 9F4B present");
    const Outcome today = RunCard(card, [](OdaInput&, OdaLayout& l) {
        // Cuts the 9A object out. It has 5 bytes, one each for tag and length and three for the
        // date, so the rest starts 5 after the match. Both searches see the old string, as the
        // assignment comes last.
        l.objects = l.objects.substr(0, l.objects.find(testing::Tlv(0x9A, Bytes("261215")))) +
                    l.objects.substr(l.objects.find(testing::Tlv(0x9A, Bytes("261215"))) + 5);
    });
    EXPECT_EQ(today.report.date, "270101");
    EXPECT_EQ(today.report.dateSource, "today's date (neither a date given nor 9A)");
    // The method given overrides what the objects say. This is a DDA card without tag 93, so SDA
    // must fail for want of it, while the date and the reason are still reported.
    const Outcome given = RunCard(card, [](OdaInput& in, OdaLayout&) {
        in.methodGiven = true;
        in.method = OdaMethod::Sda;
        in.date = Bytes("270301");
    });
    EXPECT_EQ(given.report.date, "270301");
    EXPECT_EQ(given.report.methodReason, "given");
    EXPECT_EQ(OdaFailureText(given.report),
              "signed static data: the signed static data 93 is missing");

    // The same RID and index twice: the later key is used and both named.
    OdaCard twice = card;
    // The right side is complete before it is appended, so the key file now holds the same line
    // twice. RunCard expects that file to be read without complaint.
    twice.caKeyLine += "\n" + twice.caKeyLine;
    const Outcome both = RunCard(twice);
    EXPECT_TRUE(both.report.authenticated);
    // The CA key comes first in the chain, so its step is where the replaced key is named.
    EXPECT_EQ(Field(both.report.steps[0], "two keys"),
              "A000000999 01 | used the key file line 2; it replaces the key file line 1");
}

// A key that a certificate holds is refused as a CA key is when EMV does
// not allow it (payment/emv/CaKeys), its fields shown.
TEST(Oda, ExponentOutsideEmvIsRefusedByName) {
    const struct {
        // The last two numbers are the exponents of the issuer and ICC keys; each row sets one of
        // them to 5 and leaves the rest valid.
        OdaChainShape shape;
        OdaStepId step;
        const char* field;
        const char* failure;
    } cases[] = {
        {{'D', 1024, 1024, 1024, 3, 5, 3},
         OdaStepId::IssuerCertificate,
         "issuer key exponent",
         "issuer certificate: the issuer key's exponent 05 is not 3 or 65537: refused"},
        {{'D', 1024, 1024, 1024, 3, 3, 5},
         OdaStepId::IccCertificate,
         "ICC key exponent",
         "ICC certificate: the ICC key's exponent 05 is not 3 or 65537: refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        // Made afresh, because the cache would take both shapes for the small DDA card with its
        // exponents of 3.
        const Outcome run = RunCard(MakeOdaCard(c.shape));
        EXPECT_FALSE(run.report.authenticated);
        // The fault lies with the certificate that carries the key, not with the later step that
        // would have used it.
        EXPECT_EQ(Step(run.report, c.step)->fault, OdaFault::KeyRefused);
        EXPECT_EQ(OdaFailureText(run.report), c.failure);
        EXPECT_EQ(Field(*Step(run.report, c.step), c.field),
                  "05 | outside EMV, which allows 3 and 65537");
    }
}

// A signer whose exponent or modulus is zero is no key: said so, not that
// the certificate is "not less than the modulus".
TEST(Oda, ASignerWithAZeroExponentOrModulusIsRefused) {
    // As long as the modulus, so that the length check has nothing to report. Its bytes of 6A are
    // below a modulus of FF but not below one of zeros, which is where the misleading message
    // could come from.
    const std::string certificate(128, '\x6A');
    const struct {
        // The zero bytes are made with a count because a literal holding a single zero byte would
        // convert to an empty string.
        OdaPublicKey ca;
        const char* problem;
    } cases[] = {
        {{std::string(128, '\xFF'), std::string(1, '\0')},
         "the CA key's exponent 00 is not 3 or 65537: refused"},
        {{std::string(128, '\0'), "\x03"},
         "the CA key's modulus of 128 bytes begins with a zero byte: refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        OdaRecovered out;
        // Calls the recovery directly, with no key file or card in between, so the refusal has to
        // come from this function.
        EXPECT_EQ(RecoverIssuerKey(
                      c.ca, {certificate, "", "\x03", Bytes("4761"), Bytes("261215"), {}}, out),
                  OdaFault::KeyRefused);
        EXPECT_EQ(out.problem, c.problem);
    }
}

// Here RunOda itself returns false and explains in problem: the input is unreadable, contradictory
// or names no method, so there is no step to blame.
TEST(Oda, InputThatCannotBeReadIsNoStep) {
    const OdaCard& card = Card(kDda);
    const struct {
        const char* what;
        std::function<void(OdaInput&, OdaLayout&)> adjust;
        const char* problem;
    } cases[] = {
        {"a record that is not BER-TLV",
         [](OdaInput&, OdaLayout& l) { l.records[1].bytes.pop_back(); },
         "record 1 of SFI 11: at byte 0: tag 70 says 5 bytes, but 4 remain"},
        {"a date that is not YYMMDD", [](OdaInput& in, OdaLayout&) { in.date = Bytes("261315"); },
         "the transaction date: month 13 does not exist"},
        {"a 9A that does not exist",
         [](OdaInput&, OdaLayout& l) {
             // The new object is as long as the old one, so the list still parses and the date
             // alone is at fault. 2029 is not a leap year.
             const std::size_t at = l.objects.find(testing::Tlv(0x9A, Bytes("261215")));
             l.objects.replace(at, 5, testing::Tlv(0x9A, Bytes("290229")));
         },
         "the transaction date 9A is 29 02 29: 29 February 2029 does not exist"},
        {"a record given twice", [](OdaInput&, OdaLayout& l) { l.records.push_back(l.records[0]); },
         "record SFI 1 number 1 is given twice"},
        {"no method to tell",
         [](OdaInput&, OdaLayout& l) {
             // A TLV with an empty value begins with the two tag bytes 9F 4B, and these are what
             // is searched for. All from there on is cut off, so the AIP still offers DDA but the
             // signature for it is gone.
             l.objects = l.objects.substr(0, l.objects.find(testing::Tlv(0x9F4B, "").substr(0, 2)));
         },
         "cannot tell the method: the AIP 82 and the objects given offer none of SDA (93), DDA "
         "(9F4B) and CDA (9F4B with 9F27); name it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = RunCard(card, c.adjust);
        EXPECT_FALSE(run.read);
        EXPECT_EQ(run.problem, c.problem);
    }
}

TEST(Oda, LargeRecordsAreRead) {
    // 100 KB in records beside the chain: read, and the chain still holds.
    const Outcome run = RunCard(Card(kDda), [](OdaInput&, OdaLayout& l) {
        // Records 2 to 26 of SFI 1 are 25 records with 4000 bytes of filler each. Their numbers
        // are new, so none counts as given twice, and the AFL does not list them, so the signed
        // static data stays as it was.
        for (std::uint8_t n = 2; n < 27; ++n)
            l.records.push_back(
                {1, n, testing::Tlv(0x70, testing::Tlv(0xDF01, std::string(4000, 'x')))});
    });
    EXPECT_TRUE(run.report.authenticated) << OdaFailureText(run.report);
}

}  // namespace
}  // namespace keymint
