// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/Oda.h"

#include <algorithm>
#include <chrono>

#include "codecs/TextFaults.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Digest.h"
#include "payment/emv/Dol.h"
#include "payment/emv/EmvDate.h"

namespace keymint {
namespace {

// The card's data as one place to look a tag up: the objects given, then
// the records' objects.
class OdaCardData {
public:
    // Keeps a reference to input but takes over the parsed records, so input must outlive this
    // object, while the caller's record list may be moved in, as RunOda does.
    OdaCardData(const OdaInput& input, std::vector<std::vector<TlvObject>> records)
        : FInput(input), FRecords(std::move(records)) {}

    // Searches the given objects before the records, and the records in the order they were read,
    // so a given object overrides a record's object of the same tag. The pointer leads into the
    // input or into FRecords and must not outlive either.
    const TlvObject* Object(std::uint32_t tag) const {
        if (const TlvObject* found = FindTlv(FInput.objects, tag)) return found;
        for (const auto& record : FRecords)
            if (const TlvObject* found = FindTlv(record, tag)) return found;
        return nullptr;
    }
    bool Has(std::uint32_t tag) const { return Object(tag) != nullptr; }
    // An absent tag and a present one with no value both give an empty string. Callers that must
    // tell them apart ask Has as well, as StaticDataStep does for 9F4A.
    std::string Value(std::uint32_t tag) const {
        const TlvObject* found = Object(tag);
        return found == nullptr ? std::string() : found->value;
    }
    const OdaInput& Input() const { return FInput; }
    // The objects given, then the records' objects, as one list.
    std::vector<TlvObject> AllObjects() const {
        // Copies in the same order Object searches, so a DOL is filled from a list with the same
        // precedence as single lookups.
        std::vector<TlvObject> all = FInput.objects;
        for (const auto& record : FRecords) all.insert(all.end(), record.begin(), record.end());
        return all;
    }

private:
    // Held by reference, not copied: RunOda's caller owns the input for the whole run.
    const OdaInput& FInput;
    std::vector<std::vector<TlvObject>> FRecords;
};

// Each record once: a second one of the same SFI and number would leave
// open which of them the static data is built from.
bool ReadRecords(const OdaInput& input, std::vector<std::vector<TlvObject>>& records,
                 std::string& problem) {
    // One flag for each pair of one-byte SFI and one-byte record number. The pair indexes as SFI *
    // 256 + number, so SFI 2 record 3 is place 515 and the highest possible place, 65535, still
    // fits.
    std::vector<bool> seen(256 * 256);
    for (const OdaRecord& record : input.records) {
        const std::size_t place = std::size_t{record.sfi} * 256 + record.number;
        if (seen[place]) {
            problem = "record SFI " + std::to_string(record.sfi) + " number " +
                      std::to_string(record.number) + " is given twice";
            return false;
        }
        seen[place] = true;
        std::vector<TlvObject> objects;
        TlvReport report;
        // A record that does not parse as TLV ends the whole run before any step is made, since a
        // lookup could otherwise miss an object the card did send.
        if (ReadTlv(record.bytes, {}, objects, report) != TlvFault::None) {
            problem = "record " + std::to_string(record.number) + " of SFI " +
                      std::to_string(record.sfi) + ": " + TlvFaultText(report);
            return false;
        }
        records.push_back(std::move(objects));
    }
    return true;
}

// Settles the one date that both certificate recoveries are given: a date from the caller wins
// over the card data's 9A, and 9A wins over today's date. report.dateSource tells which was taken.
// Returns false when the chosen date cannot be read.
bool ChooseDate(const OdaCardData& card, OdaReport& report, std::string& date,
                std::string& problem) {
    const OdaInput& input = card.Input();
    if (!input.date.empty()) {
        date = input.date;
        report.dateSource = "given";
    } else if (card.Has(0x9A)) {
        date = card.Value(0x9A);
        report.dateSource = "the transaction date 9A";
        // 9A is read here first so that its problem can quote the bytes and name the tag. The
        // check further down covers the other two sources, and a 9A that got this far passes it
        // again.
        EmvDate read;
        if (!ReadEmvDate(date, read, problem)) {
            problem = "the transaction date 9A is " + QuotedHex(date) + ": " + problem;
            return false;
        }
    } else {
        date = input.today;
        report.dateSource = "today's date (neither a date given nor 9A)";
    }
    // The parsed value is dropped: the call serves as a check, and date goes on in its byte form.
    if (EmvDate read; !ReadEmvDate(date, read, problem)) {
        problem = "the transaction date: " + problem;
        return false;
    }
    // The report shows the date without the blanks BytesToHex puts between bytes: 31 07 15 becomes
    // 310715.
    report.date = BytesToHex(date);
    report.date.erase(std::remove(report.date.begin(), report.date.end(), ' '), report.date.end());
    return true;
}

// The method the AIP offers and the objects allow, the strongest first.
bool ChooseMethod(const OdaCardData& card, OdaReport& report, std::string& problem) {
    const OdaInput& input = card.Input();
    // A method named by the caller is taken without a look at the AIP or the objects. If its
    // objects are missing, the steps report that later.
    if (input.methodGiven) {
        report.method = input.method;
        report.methodReason = "given";
        return true;
    }
    const std::string aip = card.Value(0x82);
    // The method bits tested below are all in the first AIP byte. With no AIP they read as 0, and
    // the loop then goes by the objects alone.
    const std::uint8_t bits = aip.empty() ? 0 : static_cast<std::uint8_t>(aip[0]);
    // In a CDA response the cryptogram travels inside the signature, so a 9F26 in plain view
    // speaks for DDA even when 9F27 and 9F4B are there.
    const bool cda = card.Has(0x9F4B) && card.Has(0x9F27) && !card.Has(0x9F26);
    const struct {
        OdaMethod method;
        std::uint8_t aipBit;
        bool present;
        const char* objects;
    } choices[] = {
        {OdaMethod::Cda, 0x01, cda, "9F4B with 9F27 and no 9F26"},
        {OdaMethod::Dda, 0x20, card.Has(0x9F4B), "9F4B"},
        {OdaMethod::Sda, 0x40, card.Has(0x93), "93"},
    };
    // The order of the table decides, since the first fit wins. With AIP 39 00 (bits 20 and 01
    // set, 40 clear), 9F4B with 9F27 and no 9F26 gives CDA; adding 9F26 rules CDA out and gives
    // DDA; 93 alone gives no method.
    for (const auto& choice : choices) {
        if (!choice.present || (!aip.empty() && (bits & choice.aipBit) == 0)) continue;
        report.method = choice.method;
        report.methodReason = aip.empty()
                                  ? std::string("from the objects (no AIP 82): ") + choice.objects
                                  : std::string("from the AIP 82 (") + BytesToHex(aip) + ": " +
                                        OdaMethodName(choice.method) + " supported) and " +
                                        choice.objects + " present";
        return true;
    }
    problem =
        "cannot tell the method: the AIP 82 and the objects given offer none of SDA (93), "
        "DDA (9F4B) and CDA (9F4B with 9F27); name it";
    return false;
}

// DOL data as the terminal builds it from the objects and the records'
// objects, by the rules of payment/Dol; a DOL cut short gives the data of
// the entries read.
std::string DolData(const OdaCardData& card, const std::string& dol) {
    // ReadDol's result is left unread on purpose of the rule above: the entries read before a
    // fault still count. The pieces BuildDolData lists are not needed here.
    std::vector<DolEntry> entries;
    TlvReport report;
    ReadDol(dol, entries, report);
    std::vector<DolPiece> pieces;
    return BuildDolData(entries, card.AllObjects(), pieces);
}

// Collects the steps into the report in the order they are made and remembers whether one of them
// failed. failed is never reset, so a later pass cannot undo an earlier failure, and RunOda
// derives the final answer from it.
struct Chain {
    OdaReport& report;
    bool failed = false;

    // Adds the step; a step after a failure it depends on is not run.
    OdaStep& Step(OdaStepId id) {
        // The reference returned points into the steps vector, and the next push_back may move
        // that vector's storage. Fill in and settle a step before asking for another.
        report.steps.push_back({});
        report.steps.back().id = id;
        return report.steps.back();
    }
    // Gives back whether the step passed, so that a step function can end with "return
    // chain.Settle(...)" on its good and bad paths alike.
    bool Settle(OdaStep& step, OdaFault fault, std::string problem = {}) {
        step.fault = fault;
        step.verdict = fault == OdaFault::None ? OdaVerdict::Passed : OdaVerdict::Failed;
        step.problem = std::move(problem);
        if (fault != OdaFault::None) failed = true;
        return fault == OdaFault::None;
    }
    // Leaves failed alone. A skipped step is always preceded by the failed step that caused the
    // skip, so the chain already counts as failed.
    void Skip(OdaStepId id) { Step(id).verdict = OdaVerdict::NotRun; }
};

// Finds the CA key by RID and index and puts it in ca, which is left unset on failure. Fields are
// added as they become known, so a failed step still shows how far it came.
bool CaKeyStep(const OdaCardData& card, Chain& chain, OdaPublicKey& ca) {
    OdaStep& step = chain.Step(OdaStepId::CaKey);
    std::uint32_t ridTag = 0;
    // Takes the first of the three tags whose value has at least 5 bytes; a shorter one is passed
    // over in favour of the next.
    for (std::uint32_t tag : {0x4Fu, 0x84u, 0x9F06u})
        if (ridTag == 0 && card.Value(tag).size() >= 5) ridTag = tag;
    if (ridTag == 0)
        return chain.Settle(step, OdaFault::Missing,
                            "no RID: none of 4F, 84 and 9F06 holds an application identifier");
    // The RID is the first 5 bytes of an application identifier: A0 00 00 00 03 10 10 gives A0 00
    // 00 00 03.
    const std::string rid = card.Value(ridTag).substr(0, 5);
    step.fields.push_back({"RID", BytesToHex(rid), "from " + TagText(ridTag)});
    const std::string index = card.Value(0x8F);
    if (index.size() != 1)
        return chain.Settle(step, OdaFault::Missing,
                            index.empty() ? "the CA public key index 8F is missing"
                                          : "the CA public key index 8F is not one byte");
    step.fields.push_back({"index", BytesToHex(index), "8F"});
    static const CaKeySet kNoKeys;
    // No key set at all is treated as an empty one, so it ends in the same "not among the CA keys"
    // problem as an unknown key.
    const CaKeySet& keys = card.Input().caKeys == nullptr ? kNoKeys : *card.Input().caKeys;
    // The cast to an unsigned byte matters where char is signed: index 92 would otherwise become a
    // negative number.
    const std::string name = CaKeyName(rid, static_cast<std::uint8_t>(index[0]));
    std::string replaced;
    const CaKey* key = FindCaKey(keys, rid, static_cast<std::uint8_t>(index[0]), replaced);
    if (key == nullptr) {
        const CaKey* refused = nullptr;
        // FindCaKey gave nothing, yet the set may still hold an entry of this RID and index that
        // was refused when the keys were loaded. Its refusal is the more useful problem, and only
        // a key with no such entry is reported as unknownCaKey.
        for (const CaKey& k : keys.keys)
            if (k.rid == rid && k.index == static_cast<std::uint8_t>(index[0])) refused = &k;
        if (refused == nullptr) chain.report.unknownCaKey = name;
        return chain.Settle(step, OdaFault::Missing,
                            "CA key " + name +
                                (refused != nullptr ? " was refused: " + refused->refusal
                                                    : " is not among the CA keys"));
    }
    step.fields.push_back({"key", name, CaKeyOriginText(*key)});
    if (!replaced.empty())
        step.fields.push_back(
            {"two keys", name, "used the " + CaKeyOriginText(*key) + "; it replaces " + replaced});
    step.fields.push_back({"modulus", KeyBitsText(key->modulus), ""});
    step.fields.push_back({"exponent", BytesToHex(key->exponent), ExponentMeaning(key->exponent)});
    step.fields.push_back({"checksum", BytesToHex(key->checksum), CaKeyCheckText(key->check)});
    ca = {key->modulus, key->exponent};
    return chain.Settle(step, OdaFault::None);
}

// Puts in data the bytes that the signed static data or the ICC certificate is checked against.
// Data given whole is used as it is, with neither the AFL nor the records consulted; otherwise the
// AFL picks from the raw records, not from their parsed objects.
bool StaticDataStep(const OdaCardData& card, Chain& chain, std::string& data) {
    OdaStep& step = chain.Step(OdaStepId::StaticData);
    const OdaInput& input = card.Input();
    std::string how;
    if (input.staticDataGiven) {
        data = input.staticData;
        how = "given whole";
    } else {
        std::string problem;
        if (!card.Has(0x94))
            return chain.Settle(step, OdaFault::Missing,
                                "the AFL 94 is missing, and the static data was not given whole");
        if (!BuildStaticData(card.Value(0x94), input.records, card.Has(0x9F4A), card.Value(0x9F4A),
                             card.Value(0x82), data, how, problem))
            return chain.Settle(step, OdaFault::Missing, problem);
        how = "from the AFL 94: " + how;
    }
    step.fields.push_back({"built", how, ""});
    step.fields.push_back({"length", std::to_string(data.size()) + " bytes", ""});
    return chain.Settle(step, OdaFault::None);
}

// The first failure a recovery reports, or a pass, as the step's verdict.
bool Recovered(Chain& chain, OdaStepId id, OdaFault fault, OdaRecovered& recovered) {
    // The values recovered and the fields go into the report even when fault is set, so a failed
    // step can still be inspected. Only fields is moved out: the key, the cryptogram and the hash
    // in recovered stay usable for the steps that follow.
    OdaStep& step = chain.Step(id);
    if (!recovered.dac.empty()) chain.report.recovered = recovered.dac;
    if (!recovered.iccNumber.empty()) chain.report.recovered = recovered.iccNumber;
    step.fields = std::move(recovered.fields);
    return chain.Settle(step, fault, recovered.problem);
}

// The terminal's dynamic data that DDA signs: the DDOL data.
std::string DdolData(const OdaCardData& card, std::string& source) {
    // Three sources in order: data given whole, the card's own DDOL, and the bare 9F37. The chosen
    // one is named in source, which DynamicStep uses in its field and in its problem.
    const OdaInput& input = card.Input();
    if (input.ddolDataGiven) {
        source = "given whole";
        return input.ddolData;
    }
    if (card.Has(0x9F49)) {
        source = "the card's DDOL 9F49 filled from the objects";
        return DolData(card, card.Value(0x9F49));
    }
    source = "the unpredictable number 9F37, as the default DDOL asks";
    return card.Value(0x9F37);
}

// Recovers 9F4B with the card's key for both DDA and CDA. A CDA signature is checked with 9F37
// alone, so the DDOL plays no part when combined is set.
bool DynamicStep(const OdaCardData& card, Chain& chain, bool combined, const OdaPublicKey& icc,
                 OdaRecovered& recovered) {
    std::string source = "the unpredictable number 9F37";
    const std::string terminal = combined ? card.Value(0x9F37) : DdolData(card, source);
    OdaFault fault = OdaFault::None;
    // Without terminal data there is nothing to check the signature's hash with, so the recovery
    // is not attempted and the step fails as Missing.
    if (terminal.empty()) {
        recovered.problem = "the terminal dynamic data (" + source + ") is missing";
        fault = OdaFault::Missing;
    } else {
        fault = RecoverDynamicSignature(icc, card.Value(0x9F4B), terminal, combined, recovered);
    }
    // Goes in front of the recovered fields, because it is an input to the recovery; it is added
    // on failure too, where an empty value shows what was lacking.
    recovered.fields.insert(recovered.fields.begin(),
                            {"terminal dynamic data", BytesToHex(terminal), source});
    // 9F27 arrives outside the signature, so it must equal the copy recovered from inside. A
    // response with 9F27 of 40 and a recovered 80 fails as Mismatch although the signature itself
    // was good. The copy has meaning only after a recovery without fault.
    if (fault == OdaFault::None && combined) {
        const std::string cid = card.Value(0x9F27);
        const bool same = cid == recovered.cid;
        recovered.fields.push_back(
            {"9F27", BytesToHex(cid), same ? "matches the recovered one" : "differs"});
        if (!same) {
            fault = OdaFault::Mismatch;
            recovered.problem = "the cryptogram information data recovered (" +
                                BytesToHex(recovered.cid) + ") is not the response's 9F27 (" +
                                QuotedHex(cid) + ")";
        }
    }
    return Recovered(chain, OdaStepId::DynamicSignature, fault, recovered);
}

// The transaction data hash of CDA: SHA-1 over the PDOL data, the CDOL1 data
// (and after a second GENERATE AC the CDOL2 data) and the response's
// objects but 9F4B, as they came.
bool TransactionStep(const OdaCardData& card, Chain& chain, const std::string& expected) {
    // expected is the hash that DynamicStep recovered from the signature, so this step may run
    // only after that one has passed.
    OdaStep& step = chain.Step(OdaStepId::TransactionData);
    const TlvObject* response = card.Object(0x77);
    if (response == nullptr)
        return chain.Settle(step, OdaFault::Missing,
                            "the response to GENERATE AC (template 77) is missing");
    if (!card.Has(0x8C)) return chain.Settle(step, OdaFault::Missing, "the CDOL1 8C is missing");
    // 9F4B is left out because the signature carries this hash and cannot be part of it. The other
    // objects keep their order, since the hash depends on it.
    std::vector<TlvObject> objects;
    for (const TlvObject& child : response->children)
        if (child.tag != 0x9F4B) objects.push_back(child);
    const OdaInput& input = card.Input();
    const bool sent = input.sentDataGiven;
    // The PDOL data is taken from what was sent if given, else from the 83 object, else rebuilt
    // from 9F38. Rebuilding gives the same bytes only if the objects hold the values the terminal
    // used.
    const std::string pdol = sent             ? input.pdolData
                             : card.Has(0x83) ? card.Value(0x83)
                                              : DolData(card, card.Value(0x9F38));
    const std::string cdol1 = sent ? input.cdol1Data : DolData(card, card.Value(0x8C));
    const std::string responseData = WriteTlv(objects);
    step.fields.push_back({"PDOL data", BytesToHex(pdol),
                           sent             ? "as sent"
                           : card.Has(0x83) ? "the GET PROCESSING OPTIONS data 83"
                                            : "the PDOL 9F38 filled from the objects"});
    step.fields.push_back({"CDOL1 data", BytesToHex(cdol1),
                           sent ? "as sent" : "the CDOL1 8C filled from the objects"});
    step.fields.push_back({"response data", BytesToHex(responseData), "77 without 9F4B"});
    // The input does not say whether the response answers the first or the second GENERATE AC, so
    // the hash is tried without the CDOL2 data first and with it after. A match of either passes
    // the step.
    if (Sha1(pdol + cdol1 + responseData) == expected) {
        step.fields.push_back({"transaction data hash", BytesToHex(expected), "matches"});
        return chain.Settle(step, OdaFault::None);
    }
    // For data given as sent, an empty cdol2Data means there was no second GENERATE AC; otherwise
    // the presence of the CDOL2 8D decides whether the second try is made.
    if (sent ? !input.cdol2Data.empty() : card.Has(0x8D)) {
        const std::string cdol2 = sent ? input.cdol2Data : DolData(card, card.Value(0x8D));
        if (Sha1(pdol + cdol1 + cdol2 + responseData) == expected) {
            step.fields.push_back({"CDOL2 data", BytesToHex(cdol2), "the second GENERATE AC"});
            step.fields.push_back({"transaction data hash", BytesToHex(expected), "matches"});
            return chain.Settle(step, OdaFault::None);
        }
    }
    step.fields.push_back({"transaction data hash", BytesToHex(expected), "does not match"});
    return chain.Settle(step, OdaFault::Hash,
                        "the transaction data hash does not match the PDOL data, the CDOL data "
                        "and the response's objects given");
}

}  // namespace

// OdaMethodFromName compares against these texts, so changing one also changes the name that is
// accepted as input.
const char* OdaMethodName(OdaMethod method) {
    switch (method) {
        case OdaMethod::Sda:
            return "SDA";
        case OdaMethod::Dda:
            return "DDA";
        case OdaMethod::Cda:
            return "CDA";
    }
    return "";
}

// Ignores the case of ASCII letters, so "cda" and "Cda" both give CDA. On an unknown name method
// keeps its value.
bool OdaMethodFromName(const std::string& name, OdaMethod& method) {
    std::string upper = name;
    // Done by hand rather than with toupper, so the result does not depend on the locale and bytes
    // outside a to z pass unchanged.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (OdaMethod m : {OdaMethod::Sda, OdaMethod::Dda, OdaMethod::Cda})
        if (upper == OdaMethodName(m)) {
            method = m;
            return true;
        }
    return false;
}

// These names also lead the text of OdaFailureText.
const char* OdaStepName(OdaStepId step) {
    switch (step) {
        case OdaStepId::CaKey:
            return "CA public key";
        case OdaStepId::IssuerCertificate:
            return "issuer certificate";
        case OdaStepId::StaticData:
            return "static data";
        case OdaStepId::IccCertificate:
            return "ICC certificate";
        case OdaStepId::SignedStaticData:
            return "signed static data";
        case OdaStepId::DynamicSignature:
            return "dynamic signature";
        case OdaStepId::TransactionData:
            return "transaction data";
    }
    return "";
}

const char* OdaVerdictName(OdaVerdict verdict) {
    switch (verdict) {
        case OdaVerdict::Passed:
            return "passed";
        case OdaVerdict::Failed:
            return "failed";
        case OdaVerdict::NotRun:
            return "not run";
    }
    return "";
}

// Names the value that Recovered stores in report.recovered, which depends on the method: SDA
// yields the one, DDA and CDA the other.
const char* OdaRecoveredName(OdaMethod method) {
    return method == OdaMethod::Sda ? kDacFieldName : kIccNumberFieldName;
}

// False means the run could not start: a bad or repeated record, an unreadable date or no method
// to choose. A card that fails authentication still returns true, with report.authenticated false.
// A run that starts lists each step of its method, run or not: 4 for SDA, 5 for DDA, 6 for CDA.
bool RunOda(const OdaInput& input, OdaReport& report, std::string& problem) {
    report = {};
    std::vector<std::vector<TlvObject>> records;
    if (!ReadRecords(input, records, problem)) return false;
    const OdaCardData card(input, std::move(records));
    std::string date;
    if (!ChooseDate(card, report, date, problem) || !ChooseMethod(card, report, problem))
        return false;
    if (input.caKeys != nullptr) report.notes = input.caKeys->notes;

    Chain chain{report};
    const OdaMethod method = report.method;
    OdaPublicKey ca;
    const bool caOk = CaKeyStep(card, chain, ca);
    OdaRecovered issuer;
    bool issuerOk = false;
    if (caOk) {
        // The objects are the certificate, the key's remainder and its exponent, then the PAN and
        // the date to check against. The last place, the static data, stays empty because it
        // belongs to the ICC certificate. An absent tag is passed as an empty string.
        const OdaFault f = RecoverIssuerKey(
            ca,
            {card.Value(0x90), card.Value(0x92), card.Value(0x9F32), card.Value(0x5A), date, {}},
            issuer);
        issuerOk = Recovered(chain, OdaStepId::IssuerCertificate, f, issuer);
    } else {
        chain.Skip(OdaStepId::IssuerCertificate);
    }
    std::string staticData;
    // Needs no key, so it runs even after a failed certificate and its own problem is reported as
    // well. It has to come before the branches below, which both need the data.
    const bool staticOk = StaticDataStep(card, chain, staticData);

    if (method == OdaMethod::Sda) {
        OdaRecovered sda;
        if (issuerOk && staticOk)
            Recovered(chain, OdaStepId::SignedStaticData,
                      RecoverSignedStaticData(issuer.key, card.Value(0x93), staticData, sda), sda);
        else
            chain.Skip(OdaStepId::SignedStaticData);
    } else {
        OdaRecovered icc;
        bool iccOk = false;
        if (issuerOk && staticOk) {
            // Here the static data is passed along: for DDA and CDA it is the ICC certificate that
            // vouches for it, in place of a separate signature.
            const OdaFault f =
                RecoverIccKey(issuer.key,
                              {card.Value(0x9F46), card.Value(0x9F48), card.Value(0x9F47),
                               card.Value(0x5A), date, staticData},
                              icc);
            iccOk = Recovered(chain, OdaStepId::IccCertificate, f, icc);
        } else {
            chain.Skip(OdaStepId::IccCertificate);
        }
        const bool combined = method == OdaMethod::Cda;
        OdaRecovered dynamic;
        // DynamicStep runs only with a recovered card key. When it runs it records its own step,
        // pass or fail, so the skip below depends on iccOk and not on dynamicOk; otherwise a
        // failed signature would be listed twice.
        const bool dynamicOk = iccOk && DynamicStep(card, chain, combined, icc.key, dynamic);
        // Set before the transaction data is checked, so a cryptogram in the report does not by
        // itself mean that the run authenticated.
        if (dynamicOk && combined) report.cryptogram = dynamic.cryptogram;
        if (!iccOk) chain.Skip(OdaStepId::DynamicSignature);
        if (combined) {
            if (dynamicOk)
                TransactionStep(card, chain, dynamic.transactionHash);
            else
                chain.Skip(OdaStepId::TransactionData);
        }
    }
    report.authenticated = !chain.failed;
    return true;
}

std::string OdaToday() {
    using namespace std::chrono;
    // The day is counted in UTC, so near midnight it can differ from the local calendar day.
    const year_month_day day{floor<days>(system_clock::now())};
    // Packs two decimal digits into one byte: 31 gives 3 << 4 | 1, which is hex 31. The year is
    // cut to two digits first, as the result is YY MM DD in three bytes.
    const auto bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    return {bcd(static_cast<unsigned>(static_cast<int>(day.year()) % 100)),
            bcd(static_cast<unsigned>(day.month())), bcd(static_cast<unsigned>(day.day()))};
}

// Reads a text such as "2:1:70 00" as SFI 2, record 1 and the record's bytes. The split is at the
// first two colons, and what follows the second must be strict hex.
bool ReadOdaRecordText(const std::string& text, OdaRecord& record, std::string& problem) {
    const auto number = [](const std::string& digits, unsigned most, std::uint8_t& value) {
        // At most three digits, so stoul cannot throw. The range is tested on n and not on the
        // narrowed byte: 300 would narrow to 44 and pass as a record number.
        if (digits.empty() || digits.size() > 3 || !AllDigits(digits)) return false;
        const unsigned n = static_cast<unsigned>(std::stoul(digits));
        value = static_cast<std::uint8_t>(n);
        return n >= 1 && n <= most;
    };
    const std::size_t first = text.find(':');
    // With no first colon, second becomes npos too, so the one test below covers a text with no
    // colon or a single one before a substr is taken.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || !number(text.substr(0, first), 30, record.sfi) ||
        !number(text.substr(first + 1, second - first - 1), 255, record.number)) {
        problem = "not SFI:NUMBER:HEX with an SFI of 1 to 30 and a record number of 1 to 255";
        return false;
    }
    return ReadHexText(text.substr(second + 1), TextReading::Strict, record.bytes, problem);
}

std::string OdaFailureText(const OdaReport& report) {
    // Gives the first failure in step order, which is the one nearest the root of the chain.
    // Skipped steps are passed over, and a report without a failed step gives an empty text.
    for (const OdaStep& step : report.steps)
        if (step.verdict == OdaVerdict::Failed)
            return std::string(OdaStepName(step.id)) + ": " + step.problem;
    return {};
}

}  // namespace keymint
