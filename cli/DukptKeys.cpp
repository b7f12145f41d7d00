// SPDX-License-Identifier: Apache-2.0
#include "cli/DukptKeys.h"

#include "cli/DukptFrame.h"

namespace keymint {

// Takes a KSN apart and lists the working keys of its counter, as one JSON object or as lines of
// text. PrepareDukpt comes first, since it fills both the request and the TDukpt that AllKeys
// reads. The keys and the next KSN are worked out before the two forms part, so both print the
// same values.
int RunDukptKeys(const std::vector<std::string>& args, CliStreams& io) {
    const CommandShape shape = DukptShape("dukpt keys", {{"--json", false}}, 0);
    DukptRequest request;
    TDukpt dukpt;
    int exitCode = kExitOk;
    // true is keysDefault: without --working-key, an AES-256 BDK lists AES-256 keys here, where
    // dukpt mac and dukpt pin would load AES-128.
    if (!PrepareDukpt(shape, args, io, request, dukpt, exitCode, true)) return exitCode;
    if (!RefuseRawWithJson(shape, request.parsed, false, io, exitCode)) return exitCode;
    const ByteFormat format = FormatOf(request.parsed, ByteFormat::Spaced);
    const Ksn& ksn = request.ksn;
    const bool tdes = ksn.Scheme() == DukptScheme::Tdes;
    Ksn next;
    // A KSN at its last counter is no failure here: its keys are still listed, and the next KSN
    // reads null or "none, the last".
    const bool hasNext = ksn.Next(next) == DukptError::None;
    const std::string deviceId = ksn.DeviceIdText();
    const std::string counter = ksn.CounterText();
    const auto keys = dukpt.AllKeys();

    if (request.parsed.flags.count("--json")) {
        JsonValue result = {{"scheme", KeyTypeName(SchemeKeyType(ksn.Scheme()))},
                            {"ksn", FormatBytes(ksn.Bytes(), format)}};
        // Two member names depend on the scheme, so a consumer of the JSON must read "scheme"
        // before it looks for key_set_id or bdk_id.
        result[tdes ? "key_set_id" : "bdk_id"] = FormatBytes(ksn.KeySetId(), format);
        result[tdes ? "device_id" : "derivation_id"] = deviceId;
        result["counter"] = counter;
        result["next_ksn"] =
            hasNext ? JsonValue(FormatBytes(next.Bytes(), format)) : JsonValue(nullptr);
        result["working_key"] = DukptKeyTypeName(dukpt.WorkingKeyType());
        JsonValue list = JsonValue::array();
        for (const auto& report : keys) list.push_back(DukptKeyJson(report, format));
        result["keys"] = std::move(list);
        WriteJsonAndWipe(io.out, result);
        return kExitOk;
    }
    io.out << "scheme: " << KeyTypeCaption(SchemeKeyType(ksn.Scheme())) << "\n"
           << "KSN: " << FormatBytes(ksn.Bytes(), format) << "\n"
           << KeySetIdName(ksn.Scheme()) << ": " << FormatBytes(ksn.KeySetId(), format) << "\n"
           << DeviceIdName(ksn.Scheme()) << ": " << deviceId << "\n"
           << "counter: " << counter << " (" << ksn.Counter() << ")\n"
           << "next KSN: " << (hasNext ? FormatBytes(next.Bytes(), format) : "none, the last")
           << "\n"
           << "working keys: " << DukptKeyTypeName(dukpt.WorkingKeyType()) << "\n";
    for (const auto& report : keys) WriteDukptKeyLine(io.out, report, format);
    return kExitOk;
}

}  // namespace keymint
