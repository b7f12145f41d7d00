// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/IssuerScript.h"

#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/BlockModes.h"
#include "payment/DesBlock.h"
#include "payment/Padding.h"
#include "payment/PinBlock.h"

namespace keymint {

namespace {

constexpr std::size_t kTdesBlock = 8;
// P2 of the PIN change command: 02 when only the new PIN is given, 01 when the current PIN goes
// into the block as well.
constexpr std::uint8_t kPinChangeP2 = 0x02;
constexpr std::uint8_t kPinChangeWithCurrentP2 = 0x01;
// The control values handed to BuildField; they choose which kind of PIN field it builds, 0 for
// the Visa block and 2 for ISO 9564-1 format 2.
constexpr std::uint8_t kVisaControl = 0x0;
constexpr std::uint8_t kFormat2Control = 0x2;

// The card key and its session key; the session key wiped with the object.
struct ScriptKeys {
    // Check values are meant to be shown, so only the session key is wiped.
    std::string cardKeyKcv;
    std::string sessionKey;
    std::string sessionKeyKcv;
    ~ScriptKeys() { SecureWipe(sessionKey); }
};

// The result is read from problem, so the caller must pass it in empty. The first failing test
// names the problem and the rest are skipped.
bool CheckInput(const ScriptInput& input, std::string& problem) {
    if (input.atc.size() != kAtcBytes)
        problem = EmvKeyFaultText(EmvKeyFault::AtcLength);
    else if (input.arqc.size() != kCryptogramBytes)
        problem = CryptogramFaultText(CryptogramFault::CryptogramLength);
    else if (input.commandNumber < 1 || input.commandNumber > kMaxScriptCommands)
        problem = "a script command's number is 1 to " + std::to_string(kMaxScriptCommands);
    else if (input.macLength < TMac::kMinLength || input.macLength > TMac::kMaxLength)
        problem = kScriptMacLengthText;
    return problem.empty();
}

// visa: MK xor (0 .. 0 ATC || 0 .. 0 ~ATC).
std::string VisaSessionKey(const std::string& cardKey, const std::string& atc) {
    // The card key must be two 8-byte halves. The ATC goes into the last two bytes of the first
    // half (6 and 7) and its complement into the last two of the second (14 and 15). ATC 00 01
    // changes them by xor with 00 01 and FF FE.
    std::string key = cardKey;
    for (std::size_t i = 0; i < kAtcBytes; ++i) {
        key[kTdesBlock - kAtcBytes + i] ^= atc[i];
        key[2 * kTdesBlock - kAtcBytes + i] ^= static_cast<char>(~atc[i]);
    }
    return key;
}

// Derives the card key from the issuer master key, PAN and PSN, then the session key from the card
// key. The master key is taken by value, and this function wipes its own copy. On failure keys is
// left as it was.
bool DeriveScriptKeys(const CryptogramRecipe& recipe, std::string imk, const ScriptInput& input,
                      KcvMethod kcvMethod, ScriptKeys& keys, std::string& problem) {
    WipeOnExit wipeImk(imk);
    std::string cardKey;
    WipeOnExit wipeCardKey(cardKey);
    EmvKeyFault fault = DeriveCardKey(recipe.option, imk, input.pan, input.psn, cardKey);
    std::string sessionKey;
    WipeOnExit wipeSessionKey(sessionKey);
    if (fault == EmvKeyFault::None) {
        // The common session key uses the ARQC as given, not the counted one, so the commands of
        // one script share their session key and only the MAC input changes with the command
        // number.
        if (recipe.script.keys == ScriptKeyMethod::VisaAtc)
            sessionKey = VisaSessionKey(cardKey, input.atc);
        else
            fault = CommonSessionKey(cardKey, input.arqc, sessionKey);
    }
    if (fault != EmvKeyFault::None) {
        problem = EmvKeyFaultText(fault);
        return false;
    }
    keys.cardKeyKcv = EmvKeyCheckValue(cardKey, kcvMethod);
    // The swap hands the key over without leaving a second copy in memory. The local is empty from
    // here on, so the check value below has to be taken from keys.
    keys.sessionKey.swap(sessionKey);
    keys.sessionKeyKcv = EmvKeyCheckValue(keys.sessionKey, kcvMethod);
    return true;
}

// ARQC + (n - 1), big-endian, modulo 2^64.
std::string CountedArqc(std::string arqc, unsigned commandNumber) {
    // Command 1 adds nothing and skips the loop. For command 2, an ARQC ending in 00 FF ends in 01
    // 00: FF + 1 is 0x100, so the last byte becomes 00 and 1 is carried into the next.
    unsigned carry = commandNumber - 1;
    for (std::size_t i = arqc.size(); i-- > 0 && carry != 0;) {
        const unsigned sum = static_cast<unsigned char>(arqc[i]) + (carry & 0xFFU);
        arqc[i] = static_cast<char>(sum & 0xFFU);
        // Adds the part of the count not yet used to the carry of this byte. A carry out of the
        // first byte is dropped, which gives the wrap at 2^64.
        carry = (carry >> 8U) + (sum >> 8U);
    }
    return arqc;
}

std::string ScriptPadded(const CryptogramRecipe& recipe, const std::string& data) {
    if (recipe.script.cipher == ScriptCipherMethod::VisaEcb) {
        // The length byte counts the data alone, not itself or the padding. An 8-byte PIN block
        // becomes 08 and 8 bytes, then 80 and six zeros, 16 bytes in all.
        std::string withLength = static_cast<char>(data.size()) + data;
        WipeOnExit wipe(withLength);
        return Pad(Padding::Iso7816, withLength, kTdesBlock);
    }
    // Data of whole blocks stays as it is: 8 bytes remain 8, while 9 are padded to 16. The card
    // cannot tell the two cases apart from the plaintext alone.
    if (data.size() % kTdesBlock == 0) return data;
    return Pad(Padding::Iso7816, data, kTdesBlock);
}

// "84 24 00 02 18" and its Lc, with the new PIN's data.
std::string PinChangeHeader(bool withCurrent, std::size_t dataBytes) {
    // dataBytes becomes Lc and must already include the MAC: 16 enciphered bytes and a MAC of 8
    // make 24, or 0x18.
    return std::string{static_cast<char>(0x84), 0x24, 0x00,
                       static_cast<char>(withCurrent ? kPinChangeWithCurrentP2 : kPinChangeP2),
                       static_cast<char>(dataBytes)};
}

// The PIN digits zero-filled to a block: 12 34 00 .. 00.
std::string PackedPin(const std::string& pin) {
    std::string block(kTdesBlock, '\0');
    // Digits at even positions go into the high nibble and those at odd positions into the low
    // one. The block has room for 16 digits. MakePinBlock runs the same PIN through BuildField
    // first, so one that is refused there does not reach this loop.
    for (std::size_t i = 0; i < pin.size(); ++i)
        block[i / 2] = static_cast<char>(block[i / 2] | ((pin[i] - '0') << (i % 2 ? 0 : 4)));
    return block;
}

// The field's spaced hex, the nibbles of the PIN's digits (2 .. 2 + n - 1) as *.
std::string MaskedField(const std::string& field, std::size_t pinDigits) {
    std::string text = BytesToHex(field);  // "24 12 34 FF .."
    // Each byte takes three characters in the spaced hex, so nibble 2 is at position 3, nibble 3
    // at 4 and nibble 4 at 6. A four-digit PIN gives "24 ** ** FF ..": the control and length
    // nibbles stay readable.
    for (std::size_t nibble = 2; nibble < 2 + pinDigits; ++nibble)
        text[(nibble / 2) * 3 + nibble % 2] = '*';
    return text;
}

bool PinProblem(const TPinBlock& pinBlock, std::int32_t error, const char* which,
                std::string& problem) {
    if (error == 0) return false;
    problem = std::string(which) + ": " + pinBlock.ErrorText(error);
    return true;
}

// The clear PIN block of the version, and its explanation in steps.
bool MakePinBlock(const CryptogramRecipe& recipe, const PinChangeInput& input, KcvMethod kcvMethod,
                  PinChangeSteps& steps, std::string& block, std::string& problem) {
    const bool withCurrent = !input.currentPin.empty();
    // Under Format2OrVisa the input decides: with a current PIN the Visa block is made, without
    // one the format 2 block.
    const bool visa = recipe.script.pin == ScriptPinMethod::Visa ||
                      (recipe.script.pin == ScriptPinMethod::Format2OrVisa && withCurrent);
    const TPinBlock pinBlock(0);
    std::string field;
    WipeOnExit wipeField(field);
    if (PinProblem(pinBlock,
                   pinBlock.BuildField(visa ? kVisaControl : kFormat2Control, input.pin, field),
                   "the new PIN", problem))
        return false;
    std::string current;
    WipeOnExit wipeCurrent(current);
    // This field only checks the current PIN. Its content is replaced below by the packed digits,
    // which are what the Visa block uses.
    if (withCurrent &&
        PinProblem(pinBlock, pinBlock.BuildField(kVisaControl, input.currentPin, current),
                   "the current PIN", problem))
        return false;
    if (withCurrent && !TakesCurrentPin(recipe)) {
        problem = "the version's PIN block (ISO 9564-1 format 2) takes no current PIN";
        return false;
    }
    // The masked text must be made before the xor below, while the PIN digits still sit in the
    // nibbles that MaskedField covers.
    steps.maskedField = MaskedField(field, input.pin.size());
    if (!visa) {
        steps.usesAcKey = false;
        steps.blockMethod = "ISO 9564-1 format 2";
        block = field;
        return true;
    }
    std::string acKey;
    WipeOnExit wipeAcKey(acKey);
    const EmvKeyFault fault =
        DeriveCardKey(recipe.option, input.imkAc, input.script.pan, input.script.psn, acKey);
    if (fault != EmvKeyFault::None) {
        problem = std::string("the AC key: ") + EmvKeyFaultText(fault);
        return false;
    }
    // Without a current PIN a block of zeros takes its place, so the xor leaves the result
    // unchanged.
    current = withCurrent ? PackedPin(input.currentPin) : std::string(kTdesBlock, '\0');
    for (std::size_t i = 0; i < kTdesBlock; ++i) {
        // The first four bytes are not touched by the key; bytes 4 to 7, counted from 0, are xored
        // with the same bytes of the AC card key.
        const char key = i < 4 ? '\0' : acKey[i];
        field[i] = static_cast<char>(field[i] ^ key ^ current[i]);
    }
    steps.usesAcKey = true;
    steps.acKeyKcv = EmvKeyCheckValue(acKey, kcvMethod);
    steps.blockMethod = std::string(
                            "Visa: the PIN field xor 00 00 00 00 and bytes 5 to 8 of the "
                            "AC card key") +
                        (withCurrent ? ", xor the current PIN zero-filled" : "");
    // The finished block moves out by swap, and wipeField then clears whatever block held before.
    block.swap(field);
    return true;
}

std::string KeyNote(const CryptogramRecipe& recipe, const ScriptInput& input, KcvMethod method) {
    // Only the PAN and PSN are carried over from the script input; the other fields of card keep
    // their defaults.
    CryptogramInput card;
    card.pan = input.pan;
    card.psn = input.psn;
    return CardKeyText(recipe, card) + "; " + KcvMethodName(method);
}

void AddKeySteps(std::vector<RecipeStep>& lines, const std::string& which,
                 const CryptogramRecipe& recipe, const ScriptInput& input, KcvMethod method,
                 const std::string& cardKcv, const std::string& sessionKcv) {
    lines.push_back({which + " UDK KCV", cardKcv, KeyNote(recipe, input, method)});
    lines.push_back({which + " session key KCV", sessionKcv,
                     ScriptKeyText(recipe) + "; " + KcvMethodName(method)});
}

void AddMacSteps(std::vector<RecipeStep>& lines, const CryptogramRecipe& recipe,
                 const ScriptInput& input, KcvMethod method, const ScriptMacSteps& steps) {
    AddKeySteps(lines, "SMI", recipe, input, method, steps.cardKeyKcv, steps.sessionKeyKcv);
    // The first command uses the ARQC unchanged, so the extra line appears only from the second
    // command on, and only for versions that count.
    if (recipe.script.countsArqc && input.commandNumber > 1)
        lines.push_back({"ARQC MACed", steps.arqc,
                         "the ARQC + " + std::to_string(input.commandNumber - 1) + ", command " +
                             std::to_string(input.commandNumber) + " of the script"});
    lines.push_back({"MAC input", steps.data, "header, ATC, ARQC, data"});
    lines.push_back({"padded MAC input", steps.padded,
                     "padding method 2, 80 00 ..; ISO/IEC 9797-1 algorithm 3"});
    lines.push_back({"MAC", steps.mac, ""});
}

std::vector<RecipeStep> VersionStep(const std::string& versionName,
                                    const CryptogramRecipe& recipe) {
    return {{"version", "", versionName + ": " + ScriptKeyText(recipe)}};
}

}  // namespace

// Computes the MAC of one command given as header and data without the MAC. The steps are written
// only once all checks and the key derivation have passed, so a false result leaves them as they
// were.
bool ScriptMac(const CryptogramRecipe& recipe, std::string imkSmi, const ScriptInput& input,
               const std::string& command, KcvMethod kcvMethod, ScriptMacSteps& steps,
               std::string& problem) {
    WipeOnExit wipeImk(imkSmi);
    if (!CheckInput(input, problem)) return false;
    if (command.size() < kScriptHeaderBytes) {
        problem = "a script command has its 5-byte header at least (CLA INS P1 P2 Lc)";
        return false;
    }
    const std::size_t dataBytes = command.size() - kScriptHeaderBytes;
    const auto lc = static_cast<unsigned char>(command[kScriptHeaderBytes - 1]);
    // Lc must already count the MAC that is still to be appended, because the header is part of
    // the MACed data. With 16 bytes of data and a MAC of 8, Lc must be 0x18.
    if (lc != dataBytes + input.macLength) {
        problem = "Lc " + BytesToHex(command.substr(kScriptHeaderBytes - 1, 1)) +
                  " does not agree with " + std::to_string(dataBytes) +
                  " bytes of data and a MAC of " + std::to_string(input.macLength) +
                  " (Lc counts both)";
        return false;
    }
    ScriptKeys keys;
    if (!DeriveScriptKeys(recipe, imkSmi, input, kcvMethod, keys, problem)) return false;
    const std::string arqc =
        recipe.script.countsArqc ? CountedArqc(input.arqc, input.commandNumber) : input.arqc;
    // The ATC and ARQC are put between the header and the data for the MAC only; they are not part
    // of the command that is sent.
    const std::string data = command.substr(0, kScriptHeaderBytes) + input.atc + arqc +
                             command.substr(kScriptHeaderBytes);
    std::string mac;
    TMac(0).Compute(RetailMacAlgorithm, BitPadding, KeyType::Tdes, keys.sessionKey, data,
                    input.macLength, mac);
    steps.cardKeyKcv = keys.cardKeyKcv;
    steps.sessionKeyKcv = keys.sessionKeyKcv;
    steps.arqc = arqc;
    steps.data = data;
    // Compute is given the unpadded data; this padded form is made only for the explanation.
    steps.padded = MacPadded(BitPadding, data);
    steps.mac = mac;
    return true;
}

std::string ScriptMacMismatchText(const std::string& expected, const std::string& computed) {
    return "the script MAC does not verify: expected " + BytesToHex(expected) + ", computed " +
           BytesToHex(computed);
}

// The padded plaintext can hold a clear PIN block, so it is wiped with the object.
ScriptCipherSteps::~ScriptCipherSteps() { SecureWipe(plain); }

// Enciphers command data under the SMC session key. Both the padding and the mode follow the
// version's cipher, so ScriptPadded and the choice of ECB or CBC below must change together, as
// must the words in ScriptCipherText.
bool ScriptEncipher(const CryptogramRecipe& recipe, std::string imkSmc, const ScriptInput& input,
                    const std::string& data, KcvMethod kcvMethod, ScriptCipherSteps& steps,
                    std::string& problem) {
    WipeOnExit wipeImk(imkSmc);
    if (!CheckInput(input, problem)) return false;
    if (data.empty() || data.size() > kMaxScriptDataBytes) {
        problem =
            "command data to encipher has 1 to " + std::to_string(kMaxScriptDataBytes) + " bytes";
        return false;
    }
    ScriptKeys keys;
    if (!DeriveScriptKeys(recipe, imkSmc, input, kcvMethod, keys, problem)) return false;
    std::string plain = ScriptPadded(recipe, data);
    WipeOnExit wipePlain(plain);
    TripleDesBlock cipher(keys.sessionKey);
    std::string enciphered = recipe.script.cipher == ScriptCipherMethod::VisaEcb
                                 ? EncryptEcb(cipher, plain)
                                 : EncryptCbc(cipher, std::string(kTdesBlock, '\0'), plain);
    steps.cardKeyKcv = keys.cardKeyKcv;
    steps.sessionKeyKcv = keys.sessionKeyKcv;
    // After the swap the local holds the earlier content of steps.plain, which wipePlain clears on
    // return.
    steps.plain.swap(plain);
    steps.enciphered = enciphered;
    return true;
}

std::string ScriptCipherText(const CryptogramRecipe& recipe) {
    if (recipe.script.cipher == ScriptCipherMethod::VisaEcb)
        return "Triple-DES ECB over L || data, padding method 2 (80 00 .., always added)";
    return "Triple-DES CBC, zero IV, padding method 2 (80 00 ..) only when the data is not whole "
           "blocks";
}

std::string ScriptKeyText(const CryptogramRecipe& recipe) {
    if (recipe.script.keys == ScriptKeyMethod::VisaAtc) return "Visa session key from the ATC";
    return "common session key from the ARQC";
}

// Covers the three master keys and both PINs. A new secret field in PinChangeInput has to be added
// here too.
void PinChangeInput::Wipe() {
    SecureWipe(imkAc);
    SecureWipe(imkSmi);
    SecureWipe(imkSmc);
    SecureWipe(pin);
    SecureWipe(currentPin);
}

// Both Visa and Format2OrVisa take a current PIN. MakePinBlock relies on this to refuse one for a
// version that is format 2 only.
bool TakesCurrentPin(const CryptogramRecipe& recipe) {
    return recipe.script.pin != ScriptPinMethod::Format2;
}

bool PinChange(const CryptogramRecipe& recipe, const PinChangeInput& input, KcvMethod kcvMethod,
               PinChangeSteps& steps, std::string& problem) {
    if (!CheckInput(input.script, problem)) return false;
    // Everything is collected in a local object first, so a failure at any stage leaves the
    // caller's steps untouched, and the clear block in made.cipher is wiped on the way out.
    PinChangeSteps made;
    std::string block;
    WipeOnExit wipeBlock(block);
    // The order is fixed: the PIN block is made first and then enciphered, and the MAC further
    // down covers the enciphered bytes, not the clear ones.
    if (!MakePinBlock(recipe, input, kcvMethod, made, block, problem) ||
        !ScriptEncipher(recipe, input.imkSmc, input.script, block, kcvMethod, made.cipher, problem))
        return false;
    // The MAC's length is added before the MAC exists, since the header with its Lc goes into the
    // MAC input and ScriptMac rejects an Lc that leaves it out.
    const std::size_t dataBytes = made.cipher.enciphered.size() + input.script.macLength;
    made.header = PinChangeHeader(!input.currentPin.empty(), dataBytes);
    const std::string command = made.header + made.cipher.enciphered;
    if (!ScriptMac(recipe, input.imkSmi, input.script, command, kcvMethod, made.mac, problem))
        return false;
    made.command = command + made.mac.mac;
    steps.usesAcKey = made.usesAcKey;
    steps.acKeyKcv = made.acKeyKcv;
    steps.blockMethod = made.blockMethod;
    steps.maskedField = made.maskedField;
    steps.header = made.header;
    steps.cipher.cardKeyKcv = made.cipher.cardKeyKcv;
    steps.cipher.sessionKeyKcv = made.cipher.sessionKeyKcv;
    // The clear block is swapped rather than copied, so no further copy of it is made; what steps
    // held before is wiped when made is destroyed.
    steps.cipher.plain.swap(made.cipher.plain);
    steps.cipher.enciphered = made.cipher.enciphered;
    steps.mac = made.mac;
    steps.command = made.command;
    return true;
}

std::vector<RecipeStep> ExplainScriptMac(const std::string& versionName,
                                         const CryptogramRecipe& recipe, const ScriptInput& input,
                                         const ScriptMacSteps& steps, KcvMethod kcvMethod) {
    std::vector<RecipeStep> lines = VersionStep(versionName, recipe);
    AddMacSteps(lines, recipe, input, kcvMethod, steps);
    return lines;
}

std::vector<RecipeStep> ExplainScriptCipher(const std::string& versionName,
                                            const CryptogramRecipe& recipe,
                                            const ScriptInput& input,
                                            const ScriptCipherSteps& steps, KcvMethod kcvMethod) {
    std::vector<RecipeStep> lines = VersionStep(versionName, recipe);
    AddKeySteps(lines, "SMC", recipe, input, kcvMethod, steps.cardKeyKcv, steps.sessionKeyKcv);
    // This line shows the plaintext in clear. ExplainPinChange therefore does not reuse this
    // function and leaves the padded PIN block out.
    lines.push_back({"padded data", steps.plain, ScriptCipherText(recipe)});
    lines.push_back({"enciphered", steps.enciphered, ""});
    return lines;
}

std::vector<RecipeStep> ExplainPinChange(const std::string& versionName,
                                         const CryptogramRecipe& recipe, const ScriptInput& input,
                                         const PinChangeSteps& steps, KcvMethod kcvMethod) {
    std::vector<RecipeStep> lines = VersionStep(versionName, recipe);
    // The PIN block's value column is left empty on purpose: only the masked field is given, in
    // the note.
    lines.push_back(
        {"PIN block", "", steps.maskedField + " (" + steps.blockMethod + "; PIN digits as *)"});
    // A format 2 block uses no AC key, so there is no check value to show and the line says so
    // instead.
    if (steps.usesAcKey)
        lines.push_back({"AC UDK KCV", steps.acKeyKcv, KeyNote(recipe, input, kcvMethod)});
    else
        lines.push_back({"AC key", "", "not used: " + steps.blockMethod + " takes no card key"});
    // The lines follow the order of the work in PinChange: PIN block, encipherment under SMC, MAC
    // under SMI, and then the whole command.
    AddKeySteps(lines, "SMC", recipe, input, kcvMethod, steps.cipher.cardKeyKcv,
                steps.cipher.sessionKeyKcv);
    lines.push_back({"enciphered PIN block", steps.cipher.enciphered, ScriptCipherText(recipe)});
    AddMacSteps(lines, recipe, input, kcvMethod, steps.mac);
    lines.push_back({"command", steps.command, ""});
    return lines;
}

}  // namespace keymint
