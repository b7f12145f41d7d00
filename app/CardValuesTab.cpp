// SPDX-License-Identifier: Apache-2.0
#include "app/CardValuesTab.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cctype>

#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Cvc3.h"
#include "payment/Cvv.h"
#include "payment/PinVerification.h"

namespace keymint {
namespace {

// "label: AB CD (note)", as the command line's --explain prints a step; the
// digits a PIN follows from as '*' when hidden.
std::string CardStepText(const CardValueStep& step, bool hidePin) {
    // A step carries either bytes, shown as hex, or ready text, which is used when the bytes are
    // empty.
    std::string value = step.bytes.empty() ? step.text : BytesToHex(step.bytes);
    // Masking keeps the length: "1234" becomes "****".
    if (hidePin && step.revealsPin) value.assign(value.size(), '*');
    std::string line;
    // The 5 counts the punctuation: ": ", " (" and ")". With the full length reserved, the appends
    // do not reallocate and so leave no stale copy of the value behind.
    line.reserve(step.label.size() + value.size() + step.note.size() + 5);
    line.append(step.label).append(": ").append(value);
    if (!step.note.empty()) line.append(" (").append(step.note).append(")");
    // Clears only the local copy. The returned line holds the same digits, and the caller has to
    // wipe it.
    SecureWipe(value);
    return line;
}

// A number field of one or two digits, 0 when empty; false when longer.
bool CardPanNumber(const std::string& digits, std::size_t& number) {
    // Two digits keep std::stoul far from overflow. It would throw on text without digits, so the
    // argument must come from a field read as digits. On false, number is left unchanged.
    if (digits.size() > 2) return false;
    number = digits.empty() ? 0 : std::stoul(digits);
    return true;
}

}  // namespace

// One set of input fields serves all seven methods. FollowMethod enables those the chosen method
// takes, Make reads them and computes, and Compute and Verify each present what Make returns.
TCardValuesTab::TCardValuesTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent) {
    AddKeySource(link.chosenKey, QStringLiteral("Key chosen under \"Use key\""));
    using K = CardValueKind;
    // Each entry carries its CardValueKind as item data, and the other methods cast that number
    // back. Labels and order can change freely, the numbers cannot.
    Method = AddChoice("CardValueMethod", QStringLiteral("Value"),
                       {{"CVV (service code)", static_cast<int>(K::Cvv)},
                        {"CVV2 (service code 000)", static_cast<int>(K::Cvv2)},
                        {"iCVV (service code 999)", static_cast<int>(K::Icvv)},
                        {"Visa PVV", static_cast<int>(K::Pvv)},
                        {"IBM 3624 offset", static_cast<int>(K::Ibm3624Offset)},
                        {"IBM 3624 PIN of an offset", static_cast<int>(K::Ibm3624Pin)},
                        {"CVC3", static_cast<int>(K::Cvc3)}});
    // Creates a field without a row of its own, because Row() later sets several side by side.
    // Fields made this way are passed to WatchInput here.
    const auto field = [this](const char* name, const QString& label, TFieldReading reading) {
        TStrictField* f = Field(this, name, label, reading);
        WatchInput(f);
        return f;
    };
    const auto label = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
    Pan = field("CardPan", QStringLiteral("PAN"), TFieldReading::Digits);
    Expiry = field("CardExpiry", QStringLiteral("Expiry"), TFieldReading::Digits);
    Expiry->setToolTip(QStringLiteral("4 digits, in the order the issuer uses: YYMM or MMYY"));
    ServiceCode = field("CardServiceCode", QStringLiteral("Service code"), TFieldReading::Digits);
    AddRow(QStringLiteral("PAN"), Row(this, {{Pan, 4},
                                             {label("Expiry"), 0},
                                             {Expiry, 1},
                                             {label("Service code"), 0},
                                             {ServiceCode, 1}}));
    Pin = field("CardPin", QStringLiteral("PIN"), TFieldReading::Digits);
    Pin->SetMasked(true);
    Pvki = field("CardPvki", QStringLiteral("PVKI"), TFieldReading::Digits);
    Offset = field("CardOffset", QStringLiteral("Offset"), TFieldReading::Digits);
    AddRow(QStringLiteral("PIN"),
           Row(this, {{Pin, 2}, {label("PVKI"), 0}, {Pvki, 1}, {label("Offset"), 0}, {Offset, 2}}));
    Table = field("CardTable", QStringLiteral("Decimalisation table"), TFieldReading::Digits);
    // A placeholder is only a hint: the field still reads as empty, and Make then keeps the
    // default of Ibm3624Input. The hint and that default have to agree.
    Table->setPlaceholderText(QLatin1String(kDefaultDecimalisationTable));
    PanOffset = field("CardPanOffset", QStringLiteral("PAN offset"), TFieldReading::Digits);
    PanOffset->setPlaceholderText(QStringLiteral("0"));
    PanLength = field("CardPanLength", QStringLiteral("PAN length"), TFieldReading::Digits);
    PanLength->setToolTip(QStringLiteral("Empty: the rest of the PAN, up to 16 digits"));
    Pad = field("CardPad", QStringLiteral("Pad"), TFieldReading::Text);
    Pad->setPlaceholderText(QStringLiteral("F"));
    AddRow(QStringLiteral("Table"), Row(this, {{Table, 5},
                                               {label("PAN from"), 0},
                                               {PanOffset, 1},
                                               {label("digits"), 0},
                                               {PanLength, 1},
                                               {label("pad"), 0},
                                               {Pad, 1}}));
    Track = field("CardTrack", QStringLiteral("Track data"), TFieldReading::Hex);
    Track->setToolTip(QStringLiteral("The track 1 or 2 data template, as given"));
    Atc = field("CardAtc", QStringLiteral("ATC"), TFieldReading::Hex);
    Un = field("CardUn", QStringLiteral("UN"), TFieldReading::Hex);
    AddRow(QStringLiteral("Track (hex)"),
           Row(this, {{Track, 5}, {label("ATC"), 0}, {Atc, 1}, {label("UN"), 0}, {Un, 2}}));
    CardValue =
        AddField("CardValueToVerify", QStringLiteral("Card's value"), TFieldReading::Digits);
    connect(Method, &QComboBox::currentIndexChanged, this, &TCardValuesTab::FollowMethod);
    // The signal was connected after the list was filled, so the initial choice has not triggered
    // it. This call sets the first enabled state and needs every input field to exist already.
    FollowMethod();

    connect(AddButton("ComputeCardValue", QStringLiteral("Compute"),
                      QStringLiteral("The value by the chosen method, step by step")),
            &QPushButton::clicked, this, &TCardValuesTab::Compute);
    connect(AddButton("VerifyCardValue", QStringLiteral("Verify"),
                      QStringLiteral("Whether the card's value (for a PIN of an offset, the PIN "
                                     "typed) is the one computed")),
            &QPushButton::clicked, this, &TCardValuesTab::Verify);
    ValueResult = AddResult("CardValueResult", QStringLiteral("Value"), TResultKind::Text);
    Steps = AddResult("CardValueSteps", QStringLiteral("Steps"), TResultKind::Long);
}

// Fields are only enabled or disabled, and their text stays. Leftover text has no effect, because
// Make reads just the fields of the chosen method.
void TCardValuesTab::FollowMethod() {
    using K = CardValueKind;
    const auto kind = static_cast<K>(Method->currentData().toInt());
    const bool cvv = kind == K::Cvv || kind == K::Cvv2 || kind == K::Icvv;
    const bool ibm = kind == K::Ibm3624Offset || kind == K::Ibm3624Pin;
    Pan->setEnabled(kind != K::Cvc3);
    Expiry->setEnabled(cvv);
    // CVV2 and iCVV have fixed service codes, so only the plain CVV asks for one.
    ServiceCode->setEnabled(kind == K::Cvv);
    // For the PIN of an offset the field stays open although Make does not read it: Verify
    // compares its content with the computed PIN.
    Pin->setEnabled(kind == K::Pvv || ibm);
    Pvki->setEnabled(kind == K::Pvv);
    Offset->setEnabled(kind == K::Ibm3624Pin);
    for (TStrictField* f : {Table, PanOffset, PanLength, Pad}) f->setEnabled(ibm);
    for (TStrictField* f : {Track, Atc, Un}) f->setEnabled(kind == K::Cvc3);
    CardValue->setEnabled(kind != K::Ibm3624Pin);
}

bool TCardValuesTab::Make(CardValueResult& result) {
    using K = CardValueKind;
    const auto kind = static_cast<K>(Method->currentData().toInt());
    std::string key;
    // Each guard is declared after its string and so destroyed before it, which covers all the
    // early returns below.
    WipeOnExit wipeKey(key);
    std::string pin;
    WipeOnExit wipePin(pin);
    if (!ReadKey(key)) return false;
    // Checked before the other inputs are read, so a key of the wrong length is reported first,
    // together with the length found.
    if (key.size() != kCardKeyBytes) {
        ClearResults();
        ShowMessage("Key: " + ByteCount(key.size()) + ", " +
                    CardValueFaultText(CardValueFault::KeyLength));
        return false;
    }
    const KcvMethod method = KcvMethod::Zeros;
    CardValueFault fault = CardValueFault::None;
    if (kind == K::Cvv || kind == K::Cvv2 || kind == K::Icvv) {
        CvvInput input;
        if (!Read(*Pan, input.pan) || !Read(*Expiry, input.expiry) ||
            (kind == K::Cvv && !Read(*ServiceCode, input.serviceCode)))
            return false;
        // The code follows from the kind here; whatever the disabled field still holds is ignored.
        if (kind != K::Cvv) input.serviceCode = CvvServiceCode(kind);
        fault = ComputeCvv(key, input, method, result);
    } else if (kind == K::Pvv) {
        PvvInput input;
        if (!Read(*Pan, input.pan) || !Read(*Pvki, input.pvki) || !Read(*Pin, pin)) return false;
        fault = ComputePvv(key, input, pin, method, result);
    } else if (kind == K::Cvc3) {
        Cvc3Input input;
        if (!Read(*Track, input.track) || !Read(*Atc, input.atc) || !Read(*Un, input.un))
            return false;
        fault = ComputeCvc3(key, input, method, result);
    } else {
        Ibm3624Input input;
        std::string table, panOffset, panLength, pad, offset;
        // The last condition picks the input that the chosen direction needs: the PIN when
        // computing an offset, the offset when computing a PIN. The other field is not read.
        if (!Read(*Pan, input.pan) || !Read(*Table, table) || !Read(*PanOffset, panOffset) ||
            !Read(*PanLength, panLength) || !Read(*Pad, pad) ||
            (kind == K::Ibm3624Offset ? !Read(*Pin, pin) : !Read(*Offset, offset)))
            return false;
        // An empty field leaves the default already in input.
        if (!table.empty()) input.table = table;
        // input.pad is a single character. An entry such as "FF" is replaced by 'G', which is no
        // hex digit, instead of being cut silently to its first character.
        if (!pad.empty()) input.pad = pad.size() == 1 ? pad[0] : 'G';
        // CardPanNumber gives 0 both for an empty field and for a typed "0". An empty length means
        // the rest of the PAN, so a typed zero is told apart by its text and refused, as is a
        // number of three digits.
        if (!CardPanNumber(panOffset, input.panOffset) ||
            !CardPanNumber(panLength, input.panLength) ||
            (!panLength.empty() && input.panLength == 0))
            fault = CardValueFault::PanRange;
        else if (kind == K::Ibm3624Offset)
            fault = Ibm3624Offset(key, input, pin, method, result);
        else
            fault = Ibm3624Pin(key, input, offset, method, result);
        // The table below would blame the PIN field for this fault, but with this method the user
        // typed an offset. The message names the offset and returns before the lookup.
        if (fault == CardValueFault::Ibm3624Pin && kind == K::Ibm3624Pin) {
            ClearResults();
            ShowMessage(std::string("Offset: ") + CardValueFaultText(fault));
            return false;
        }
    }
    if (fault == CardValueFault::None) return true;
    // Maps a fault to the field whose label opens the message. PanRange can come from the PAN
    // offset or the length and is shown under the length; a fault without an entry keeps the word
    // "Value".
    const std::pair<CardValueFault, TStrictField*> places[] = {
        {CardValueFault::PanDigits, Pan},
        {CardValueFault::ExpiryDigits, Expiry},
        {CardValueFault::ServiceCode, ServiceCode},
        {CardValueFault::Pvki, Pvki},
        {CardValueFault::PvvPin, Pin},
        {CardValueFault::Ibm3624Pin, Pin},
        {CardValueFault::Table, Table},
        {CardValueFault::PanRange, PanLength},
        {CardValueFault::Pad, Pad},
        {CardValueFault::TrackEmpty, Track},
        {CardValueFault::AtcLength, Atc},
        {CardValueFault::UnLength, Un}};
    std::string place = "Value";
    for (const auto& [f, input] : places)
        if (f == fault) place = input->Label().toStdString();
    ClearResults();
    ShowMessage(place + ": " + CardValueFaultText(fault));
    return false;
}

void TCardValuesTab::Compute() {
    CardValueResult result;
    if (!Make(result)) return;
    ClearResults();
    std::string text;
    // With the offset method the PIN was typed in, so the steps that reveal it come out as '*'.
    // For the PIN of an offset the PIN is the answer asked for, and its steps stay readable.
    const bool pinGiven =
        static_cast<CardValueKind>(Method->currentData().toInt()) == CardValueKind::Ibm3624Offset;
    for (const CardValueStep& step : result.steps) {
        std::string line = CardStepText(step, pinGiven);
        text.append(line).append("\n");
        SecureWipe(line);
    }
    Steps->SetText(text);
    SecureWipe(text);
    ValueResult->SetText(result.value);
    const auto kind = static_cast<CardValueKind>(Method->currentData().toInt());
    ShowMessage(std::string(CardValueName(kind)) + " computed; its steps are below");
    // result has no guard like the strings in Make, so it is wiped by hand after its last use. A
    // return added between Make and this line must wipe it too.
    result.Wipe();
}

void TCardValuesTab::Verify() {
    const auto kind = static_cast<CardValueKind>(Method->currentData().toInt());
    // For this method the value to check is the PIN typed, so Pin takes the place of CardValue in
    // the reading, the label and the comparison.
    const bool pin = kind == CardValueKind::Ibm3624Pin;
    std::string card;
    WipeOnExit wipeCard(card);
    // Read before Make, so that an unreadable value stops the check before anything is computed.
    if (!Read(pin ? *Pin : *CardValue, card)) return;
    CardValueResult result;
    if (!Make(result)) return;
    ClearResults();
    const std::string label = (pin ? Pin : CardValue)->Label().toStdString();
    // The expected length is that of the computed value, so this test can only follow Make. An
    // entry that fails it gets a message about its form, not a mismatch.
    if (CheckVerifyValue(card, result.value.size()) != CardValueFault::None) {
        result.Wipe();
        return ShowMessage(label + ": " + CardValueFaultText(CardValueFault::VerifyDigits));
    }
    std::string text;
    for (const CardValueStep& step : result.steps) {
        // Stricter than Compute: the steps of the PIN of an offset are masked as well, since they
        // would show the right PIN to someone who typed a wrong one.
        std::string line = CardStepText(step, pin || kind == CardValueKind::Ibm3624Offset);
        text.append(line).append("\n");
        SecureWipe(line);
    }
    Steps->SetText(text);
    SecureWipe(text);
    // For a PIN the value field stays empty, for the same reason that its steps are masked.
    if (!pin) ValueResult->SetText(result.value);
    std::string verdict = card == result.value
                              ? std::string("the ") + CardValueName(kind) + " verifies"
                              : CardValueMismatchText(kind, card, result.value);
    // Turns "the ..." into "The ..." for the start of a message. The cast is needed because
    // std::toupper is undefined for negative values, which a plain char may hold.
    verdict[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(verdict[0])));
    ShowMessage(verdict);
    result.Wipe();
}

}  // namespace keymint
