// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/OdaStaticData.h"

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Tlv.h"

namespace keymint {
namespace {

// Builds the byte string that the card's static data signature or ICC certificate is hashed over,
// from the records the AFL marks. BuildStaticData walks the AFL in its own order, fetches each
// marked record with Find, unwraps it with TemplateContents for SFI 1 to 10, and appends the AIP
// last. It describes the choice in how as it goes. On failure data and how may be partly filled
// and must not be used.
const OdaRecord* Find(const std::vector<OdaRecord>& records, std::uint8_t sfi,
                      std::uint8_t number) {
    for (const OdaRecord& record : records)
        if (record.sfi == sfi && record.number == number) return &record;
    return nullptr;
}

std::string RecordName(std::uint8_t sfi, std::uint8_t number) {
    return "record " + std::to_string(number) + " of SFI " + std::to_string(sfi);
}

// A record of SFI 1 to 10 is one template 70 and nothing else; its value
// is what is signed.
bool TemplateContents(const OdaRecord& record, std::string& contents, std::string& problem) {
    std::vector<TlvObject> objects;
    TlvReport report;
    const std::string name = RecordName(record.sfi, record.number);
    if (ReadTlv(record.bytes, {}, objects, report) != TlvFault::None) {
        problem = name + ": " + TlvFaultText(report);
        return false;
    }
    // Fillers are refused as well as further objects, because only the template's value is passed
    // on and bytes beside it would go unsigned without notice.
    if (objects.size() != 1 || objects[0].tag != 0x70 || !report.fillers.empty()) {
        problem = name +
                  " is not one template 70, as a record of SFI 1 to 10 must be for "
                  "offline data authentication";
        return false;
    }
    contents = objects[0].value;
    return true;
}

}  // namespace

bool BuildStaticData(const std::string& afl, const std::vector<OdaRecord>& records, bool hasTagList,
                     const std::string& tagList, const std::string& aip, std::string& data,
                     std::string& how, std::string& problem) {
    data.clear();
    how.clear();
    if (afl.empty() || afl.size() % 4 != 0) {
        problem =
            "the AFL 94 has " + std::to_string(afl.size()) + " bytes; it is entries of 4 bytes";
        return false;
    }
    for (std::size_t at = 0; at < afl.size(); at += 4) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(afl[at + i]); };
        // The SFI is the upper five bits: entry 08 01 03 02 means SFI 1, records 1 to 3, of which
        // the first two are signed.
        const std::uint8_t sfi = byte(0) >> 3;
        const std::uint8_t first = byte(1);
        const std::uint8_t last = byte(2);
        const std::uint8_t signedCount = byte(3);
        const std::string entry = "AFL entry " + BytesToHex(afl.substr(at, 4));
        if (sfi < 1 || sfi > 30 || first == 0 || last < first || signedCount > last - first + 1) {
            problem = entry +
                      " is not SFI 1 to 30, records first to last, and at most that "
                      "many signed";
            return false;
        }
        if (signedCount == 0) continue;
        // The counter is an int because first + signedCount can reach 256, for record 255, which a
        // byte could not hold and the loop would not end.
        for (int i = first; i < first + signedCount; ++i) {
            const auto n = static_cast<std::uint8_t>(i);
            const OdaRecord* record = Find(records, sfi, n);
            if (record == nullptr) {
                problem = "the AFL marks " + RecordName(sfi, n) +
                          " for offline data authentication, and it was not given";
                return false;
            }
            // For SFI 11 to 30 the record goes in whole, tag and length included; for SFI 1 to 10
            // its contents replace it.
            std::string contents = record->bytes;
            if (sfi <= 10 && !TemplateContents(*record, contents, problem)) return false;
            data += contents;
        }
        if (!how.empty()) how += ", ";
        how += "SFI " + std::to_string(sfi) + (signedCount == 1 ? " record " : " records ") +
               std::to_string(first) +
               (signedCount == 1 ? "" : "-" + std::to_string(first + signedCount - 1)) +
               (sfi <= 10 ? " (template 70 contents)" : " (whole)");
    }
    if (hasTagList) {
        if (tagList != "\x82") {
            problem = "the static data authentication tag list 9F4A is " + BytesToHex(tagList) +
                      "; it may name only the AIP 82";
            return false;
        }
        if (aip.empty()) {
            problem = "9F4A names the AIP 82, which is missing";
            return false;
        }
        // Comes after all records, since the order of the bytes decides the hash.
        data += aip;
        how += std::string(how.empty() ? "" : ", ") + "the AIP 82 as 9F4A lists it";
    }
    // No marked record and no tag list is still a success, with empty data.
    if (how.empty()) how = "nothing: the AFL marks no record";
    return true;
}

}  // namespace keymint
