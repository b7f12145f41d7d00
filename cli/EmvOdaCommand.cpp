// SPDX-License-Identifier: Apache-2.0
#include "cli/EmvOdaCommand.h"

#include "cli/CliCommandFrame.h"
#include "cli/EmvCaKeysCommand.h"
#include "cli/JsonValue.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvDate.h"
#include "payment/emv/Oda.h"

namespace keymint {

// Runs offline data authentication on card data given on the command line and prints each step's
// verdict. TakeRepeated first pulls --tlv and --record out of the arguments, and the ordinary
// parser gets the rest. ReadInput then turns the texts into an OdaInput, the CA keys are loaded
// and attached, and RunOda fills an OdaReport that WriteText or Json puts into words. Unreadable
// input ends the command before any report; a step that fails still gives the full report and then
// an exit code of its own.
const char kEmvOdaUsage[] =
    "Usage: keymint-cli emv oda [--method sda|dda|cda] [--ca-keys FILE] [--date YYMMDD]\n"
    "                           [--static-data HEX] [--ddol-data HEX] [--json]\n"
    "                           [--tlv HEX]... [--record SFI:NUMBER:HEX]...\n"
    "Offline data authentication of a card's data as a terminal read it: the CA\n"
    "key (by 8F and the RID of 4F, 84 or 9F06), the issuer certificate (90, 92,\n"
    "9F32), the static data to be authenticated (the records the AFL 94 marks,\n"
    "and the AIP when 9F4A lists 82), the ICC certificate (9F46, 9F48, 9F47),\n"
    "and the signed static data 93 (SDA) or the signed dynamic data 9F4B (DDA,\n"
    "CDA: with the response 77, the PDOL, CDOL1 and CDOL2 data). One line a step\n"
    "with its verdict and its fields in words; the first step that fails names\n"
    "what did not hold, and the steps that need it are not run.\n"
    "  --tlv HEX               objects: the card's and the terminal's (9F37, 9A,\n"
    "                          the amounts...); give it as often as needed\n"
    "  --record SFI:NUMBER:HEX a record as the card sent it (SFI 1 to 30, record\n"
    "                          1 to 255); give it as often as needed\n"
    "  --method METHOD         sda, dda or cda; without it, the strongest that the\n"
    "                          AIP 82 offers and the objects allow, and said\n"
    "  --ca-keys FILE          CA keys besides the shipped test keys (see\n"
    "                          \"emv ca-keys --help\"); the shipped table has no\n"
    "                          live keys\n"
    "  --date YYMMDD           the transaction date the expiry dates are judged\n"
    "                          by; without it 9A, else today's date (UTC), and said\n"
    "  --static-data HEX       the static data to be authenticated, whole\n"
    "  --ddol-data HEX         DDA: the terminal's dynamic data, whole (else the\n"
    "                          card's DDOL 9F49 filled from the objects, else 9F37)\n"
    "  --json                  one JSON object: \"method\", \"result\", \"steps\" (each\n"
    "                          with \"step\", \"verdict\", \"fields\") and more\n"
    "  -q, --quiet             no warnings (filler bytes, refused or replaced keys)\n"
    "Exit status: 0 authenticated; 1 input that cannot be read (malformed hex or\n"
    "TLV, a key file line); 2 wrong usage; 4 a step failed: a cryptographic check\n"
    "failed (the step and what did not hold on standard error).\n";

namespace {

// --tlv and --record are missing here on purpose: TakeRepeated has removed them before the parser
// sees this list. An option added here can be given once only.
const CommandShape kOdaShape{.name = "emv oda",
                             .usage = kEmvOdaUsage,
                             .options = {{"--method", true},
                                         {"--ca-keys", true},
                                         {"--date", true},
                                         {"--static-data", true},
                                         {"--ddol-data", true},
                                         {"--json", false}}};

// --tlv and --record may stand more than once, which the option parser
// does not allow: their values are taken out first, in order.
bool TakeRepeated(const std::vector<std::string>& args, std::vector<std::string>& rest,
                  std::vector<std::string>& tlvs, std::vector<std::string>& records,
                  std::string& problem) {
    // For example "--tlv 8F0192 --json" leaves "8F0192" in tlvs and "--json" in rest.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // The "--" is copied along with what follows it, so the parser still sees where the
            // options end.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        bool taken = false;
        for (auto [name, list] : {std::pair{"--tlv", &tlvs}, std::pair{"--record", &records}}) {
            const std::string option = name;
            // The "=" belongs to the prefix, so a longer name such as "--tlvs=" does not match.
            // "--tlv=" with nothing behind it counts as given, with an empty value.
            if (args[i].rfind(option + "=", 0) == 0) {
                list->push_back(args[i].substr(option.size() + 1));
                taken = true;
            } else if (args[i] == option) {
                // As the last argument the option has no value to take, and reading the next
                // element would run past the end.
                if (i + 1 == args.size()) {
                    problem = option + " needs a value";
                    return false;
                }
                list->push_back(args[++i]);
                taken = true;
            }
        }
        if (!taken) rest.push_back(args[i]);
    }
    return true;
}

bool Hex(const std::string& label, const std::string& text, std::string& bytes, CliStreams& io,
         int& exitCode) {
    std::string problem;
    // Strict for every hex option of this command.
    if (ReadHexText(text, TextReading::Strict, bytes, problem)) return true;
    exitCode = Failure(io, kOdaShape.name, label + ": " + problem);
    return false;
}

bool ReadInput(const ParsedArguments& parsed, const std::vector<std::string>& tlvs,
               const std::vector<std::string>& records, CliStreams& io, OdaInput& input,
               int& exitCode) {
    std::string problem;
    for (std::size_t i = 0; i < tlvs.size(); ++i) {
        // Counted from 1, in the order given, so the message points to the right one of several
        // --tlv options.
        const std::string label = "--tlv " + std::to_string(i + 1);
        std::string bytes;
        if (!Hex(label, tlvs[i], bytes, io, exitCode)) return false;
        // A fresh report for each value: its offsets and fillers then belong to the --tlv that the
        // label names.
        TlvReport report;
        if (ReadTlv(bytes, {}, input.objects, report) != TlvFault::None) {
            exitCode = Failure(io, kOdaShape.name, label + ": " + TlvFaultText(report));
            return false;
        }
        if (!report.fillers.empty())
            Warning(io, parsed, kOdaShape.name, label + ": " + TlvFillerText(report.fillers));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The record is added first and filled in place. A bad one leaves an unfinished entry
        // behind, which does no harm because the command ends there.
        input.records.emplace_back();
        if (!ReadOdaRecordText(records[i], input.records.back(), problem)) {
            exitCode =
                Failure(io, kOdaShape.name, "--record " + std::to_string(i + 1) + ": " + problem);
            return false;
        }
    }
    // Gives a pointer into the parsed values, or null for an option that was not given, so an
    // empty value can be told from an absent one.
    const auto value = [&](const char* name) {
        const auto it = parsed.values.find(name);
        return it == parsed.values.end() ? nullptr : &it->second;
    };
    if (const std::string* method = value("--method")) {
        input.methodGiven = true;
        // The names are compared exactly here, so the conversion below gets only names it should
        // know and its result needs no check.
        if (*method != "sda" && *method != "dda" && *method != "cda") {
            exitCode = UsageError(io, kOdaShape, "--method takes sda, dda or cda");
            return false;
        }
        OdaMethodFromName(*method, input.method);
    }
    // The null test comes first and guards the dereference; without --date nothing is read and
    // input.date keeps its initial state.
    if (const std::string* date = value("--date");
        date != nullptr && !ReadEmvDateText(*date, input.date, problem)) {
        exitCode = Failure(io, kOdaShape.name, "--date: " + problem);
        return false;
    }
    // Filled in even when --date is given; the report's dateSource tells which date was used.
    input.today = OdaToday();
    if (const std::string* text = value("--static-data")) {
        // The flag records that the option was there, which an empty staticData alone could not
        // show; --ddol-data below does the same.
        input.staticDataGiven = true;
        if (!Hex("--static-data", *text, input.staticData, io, exitCode)) return false;
    }
    if (const std::string* text = value("--ddol-data")) {
        input.ddolDataGiven = true;
        if (!Hex("--ddol-data", *text, input.ddolData, io, exitCode)) return false;
    }
    return true;
}

// Where a field's value begins, and how many characters of spaced hex
// (32 bytes) stand on one line before the rest goes on the next lines.
constexpr std::size_t kValueColumn = 32;
// Two digits and a space for each byte. A value of 32 bytes has 95 characters and stays on one
// line; 33 bytes make 98 and go on to a second.
constexpr std::size_t kHexLine = 32 * 3;

// "  name                      value  (meaning)": the columns of every field.
void Row(std::ostream& out, const OdaField& field) {
    std::string line = "  " + field.name;
    // Values start at column 32, but at least two spaces always follow the name: one of more than
    // 28 characters pushes its value to the right instead of running into it.
    line.resize(std::max<std::size_t>(line.size() + 2, kValueColumn), ' ');
    std::string value = field.value;
    // Only values made of hex digits and spaces are broken up; words stay on one line whatever
    // their length.
    const bool hex = value.find_first_not_of("0123456789ABCDEF ") == std::string::npos;
    while (hex && value.size() > kHexLine) {
        // Prints 95 characters, leaving out the space after the 32nd byte; the erase below removes
        // all 96, so the next line begins with a digit.
        out << line << value.substr(0, kHexLine - 1) << "\n";
        value.erase(0, kHexLine);
        line.assign(kValueColumn, ' ');
    }
    line += value;
    if (!field.meaning.empty()) line += "  (" + field.meaning + ")";
    out << line << "\n";
}

void WriteText(std::ostream& out, const OdaReport& report) {
    out << "method: " << OdaMethodName(report.method) << " (" << report.methodReason << ")\n"
        << "transaction date: " << report.date << " (" << report.dateSource << ")\n";
    for (const OdaStep& step : report.steps) {
        out << OdaStepName(step.id) << ": " << OdaVerdictName(step.verdict);
        // The problem text is printed for a failed step alone; the other verdicts speak for
        // themselves.
        if (step.verdict == OdaVerdict::Failed) out << ": " << step.problem;
        out << "\n";
        for (const OdaField& field : step.fields) Row(out, field);
    }
    if (!report.recovered.empty())
        out << OdaRecoveredName(report.method) << ": " << BytesToHex(report.recovered) << "\n";
    out << "result: " << (report.authenticated ? "authenticated" : "failed") << "\n";
}

JsonValue Json(const OdaReport& report) {
    JsonValue steps = JsonValue::array();
    for (const OdaStep& step : report.steps) {
        JsonValue fields = JsonValue::array();
        for (const OdaField& field : step.fields)
            fields.push_back(
                {{"name", field.name}, {"value", field.value}, {"meaning", field.meaning}});
        JsonValue entry = {{"step", OdaStepName(step.id)},
                           {"verdict", OdaVerdictName(step.verdict)}};
        // The key is absent, not empty, unless the step failed, so a reader of the JSON must test
        // for it.
        if (step.verdict == OdaVerdict::Failed) entry["problem"] = step.problem;
        entry["fields"] = fields;
        steps.push_back(entry);
    }
    JsonValue json = {{"method", OdaMethodName(report.method)},
                      {"method_source", report.methodReason},
                      {"date", report.date},
                      {"date_source", report.dateSource},
                      {"result", report.authenticated ? "authenticated" : "failed"},
                      {"failure", OdaFailureText(report)}};
    // What was recovered has a different meaning for SDA than for DDA and CDA, so the key's name
    // follows the method. With nothing recovered the key is still there, as null.
    json[report.method == OdaMethod::Sda ? "data_authentication_code" : "icc_dynamic_number"] =
        report.recovered.empty() ? JsonValue() : JsonValue(BytesToHex(report.recovered));
    json["steps"] = steps;
    json["notes"] = report.notes;
    return json;
}

}  // namespace

int RunEmvOda(const std::vector<std::string>& args, CliStreams& io) {
    std::vector<std::string> rest, tlvs, records;
    std::string problem;
    // Must run before PrepareCommand, which gets rest and not args.
    if (!TakeRepeated(args, rest, tlvs, records, problem))
        return UsageError(io, kOdaShape, problem);
    ParsedArguments parsed;
    int exitCode = kExitOk;
    if (!PrepareCommand(kOdaShape, rest, io, parsed, exitCode)) return exitCode;
    CaKeySet keys;
    OdaInput input;
    if (!ReadInput(parsed, tlvs, records, io, input, exitCode) ||
        !LoadCaKeysOption(kOdaShape, parsed, io, keys, exitCode))
        return exitCode;
    // Only the address is stored, so keys has to outlive the RunOda call; both are locals of this
    // function.
    input.caKeys = &keys;
    OdaReport report;
    // False means that no verdict could be reached, and nothing is reported. Data that fails
    // authentication comes back as true with report.authenticated false.
    if (!RunOda(input, report, problem)) return Failure(io, kOdaShape.name, problem);
    if (parsed.flags.count("--json"))
        io.out << Json(report).dump(2) << "\n";
    else
        WriteText(io.out, report);
    if (report.authenticated) return kExitOk;
    // The report is already on standard output by now. Failure is called for its message, and its
    // exit code is dropped for kExitCheckFailed, so that scripts can tell a failed check from
    // unreadable input.
    Failure(io, kOdaShape.name, OdaFailureText(report));
    return kExitCheckFailed;
}

}  // namespace keymint
