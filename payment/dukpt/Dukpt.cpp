// SPDX-License-Identifier: Apache-2.0
#include "payment/dukpt/Dukpt.h"

#include <array>
#include <utility>

#include "cipher/SecureWipe.h"
#include "payment/BlockCipher.h"
#include "payment/BlockModes.h"
#include "payment/Cmac.h"
#include "payment/KeyCheckValue.h"
#include "payment/Mac.h"
#include "payment/dukpt/DukptTdes.h"

namespace keymint {
namespace {

// Derives the keys for one KSN and runs PIN, MAC and CBC operations with them, the KSN's scheme
// choosing between the Triple-DES and AES derivations. FromBdk and FromInitialKey both end in
// Load, which sets the KSN, the initial key, the counter's key and the default working key type.
// The other methods work from that state, so a load has to succeed before keys or operations are
// asked for. An operation derives its working key afresh for its usage and the current working key
// type, and wipes its local copy on the way out.
constexpr std::size_t kMinMac = 4;

// clang-format off
constexpr std::array<DukptUsage, 5> kTdesUsages = {
    DukptUsage::Pin, DukptUsage::MacRequest, DukptUsage::MacResponse,
    DukptUsage::DataRequest, DukptUsage::DataResponse};
// Usages returns this order, and AllKeys lists its working keys by it.
constexpr std::array<DukptUsage, 8> kAesUsages = {
    DukptUsage::KeyEncryption, DukptUsage::Pin, DukptUsage::MacRequest, DukptUsage::MacResponse,
    DukptUsage::MacBoth, DukptUsage::DataRequest, DukptUsage::DataResponse, DukptUsage::DataBoth};
// The order matters: WorkingKeyTypes filters this list without sorting, and its result is promised
// weakest first.
constexpr std::array<DukptKeyType, 5> kAllTypes = {
    DukptKeyType::Tdes2, DukptKeyType::Tdes3, DukptKeyType::Aes128, DukptKeyType::Aes192,
    DukptKeyType::Aes256};
// clang-format on

struct KeyTypeRow {
    DukptKeyType type;
    const char* name;     // as the command line takes it
    const char* caption;  // as the window shows it
};

// clang-format off
constexpr KeyTypeRow kKeyTypeRows[] = {
    {DukptKeyType::Tdes2,  "tdes2",  "Triple-DES, 2 keys"},
    {DukptKeyType::Tdes3,  "tdes3",  "Triple-DES, 3 keys"},
    {DukptKeyType::Aes128, "aes128", "AES-128"},
    {DukptKeyType::Aes192, "aes192", "AES-192"},
    {DukptKeyType::Aes256, "aes256", "AES-256"},
};
// clang-format on

const KeyTypeRow& RowOf(DukptKeyType type) {
    // A type without a row gets the first one, so the returned reference is valid for whatever
    // value comes in.
    for (const KeyTypeRow& row : kKeyTypeRows) {
        if (row.type == type) return row;
    }
    return kKeyTypeRows[0];
}

// Only the cipher family is passed on; the key's own length has to tell AES-128 from AES-256, or
// two Triple-DES keys from three.
std::unique_ptr<BlockCipher> CipherOf(DukptKeyType type, const std::string& key) {
    return MakeBlockCipher(CipherKeyType(type), key);
}

AesDukptUsage AesUsageOf(DukptUsage usage) {
    switch (usage) {
        case DukptUsage::KeyEncryption:
            return AesDukptUsage::KeyEncryption;
        case DukptUsage::Pin:
            return AesDukptUsage::PinEncryption;
        case DukptUsage::MacRequest:
            return AesDukptUsage::MacGeneration;
        case DukptUsage::MacResponse:
            return AesDukptUsage::MacVerification;
        case DukptUsage::MacBoth:
            return AesDukptUsage::MacBothWays;
        case DukptUsage::DataRequest:
            return AesDukptUsage::DataEncryption;
        case DukptUsage::DataResponse:
            return AesDukptUsage::DataDecryption;
        case DukptUsage::DataBoth:
            return AesDukptUsage::DataBothWays;
    }
    // Reached only by a value outside the enum, since each enumerator returns above. With no
    // default label, compilers can warn when a new usage lacks its case.
    return AesDukptUsage::PinEncryption;
}

// Returns false with variant untouched for KeyEncryption, MacBoth and DataBoth, which WorkingKey
// reports as UsageNotInScheme.
bool TdesVariantOf(DukptUsage usage, TdesDukptVariant& variant) {
    switch (usage) {
        case DukptUsage::Pin:
            variant = TdesDukptVariant::Pin;
            return true;
        case DukptUsage::MacRequest:
            variant = TdesDukptVariant::MacRequest;
            return true;
        case DukptUsage::MacResponse:
            variant = TdesDukptVariant::MacResponse;
            return true;
        case DukptUsage::DataRequest:
            variant = TdesDukptVariant::DataRequest;
            return true;
        case DukptUsage::DataResponse:
            variant = TdesDukptVariant::DataResponse;
            return true;
        default:
            return false;
    }
}

// The codes of TPinBlock with error base 0, as DUKPT errors.
DukptError FromPinBlockError(std::int32_t error) {
    if (error == 0) return DukptError::None;
    switch (static_cast<TPinBlockCode>(error)) {
        case kPinBlockPinLength:
            return DukptError::PinLength;
        case kPinBlockPinNotDigits:
            return DukptError::PinNotDigits;
        case kPinBlockBlockLength:
        case kPinBlockBlockLength4:
            return DukptError::PinBlockLength;
        case kPinBlockPanLength:
        case kPinBlockPanLength4:
            return DukptError::PanLength;
        case kPinBlockPanNotDigits:
            return DukptError::PanNotDigits;
        case kPinBlockRandomFailed:
            return DukptError::RandomFailed;
        case kPinBlockUnknownFormat:
            return DukptError::PinFormat;
        case kPinBlockKeyLength:
            return DukptError::KeyTypeNotAllowed;
        // These four checks on the deciphered block share one DUKPT error; DecryptPin gives the
        // detail through its why argument, from the original code.
        case kPinBlockControlNibble:
        case kPinBlockLengthNibble:
        case kPinBlockPinNibble:
        case kPinBlockFillNibble:
            return DukptError::PinBlockClosed;
    }
    // A nonzero code not listed above still becomes an error, so it cannot pass for success.
    return DukptError::PinBlockClosed;
}

// Formats 0, 1 and 3 with Triple-DES keys, 4 with AES keys.
bool PinFormatFits(int format, DukptKeyType type) {
    // Format 4 is built on 16-byte cipher blocks and the other three on 8-byte ones, so the key's
    // cipher decides which can be used.
    if (IsAesKeyType(type)) return format == 4;
    return format == 0 || format == 1 || format == 3;
}

}  // namespace

std::string DukptKeyTypeName(DukptKeyType type) { return RowOf(type).name; }

std::string DukptKeyTypeCaption(DukptKeyType type) { return RowOf(type).caption; }

// Matches the exact lower-case name by running DukptKeyTypeName over the types, so the names are
// kept in one table. An unknown name leaves type untouched.
bool DukptKeyTypeFromName(const std::string& name, DukptKeyType& type) {
    for (const DukptKeyType candidate : kAllTypes) {
        if (DukptKeyTypeName(candidate) == name) {
            type = candidate;
            return true;
        }
    }
    return false;
}

const char* DukptMacAlgorithmName(DukptMacAlgorithm algorithm) {
    return algorithm == DukptMacAlgorithm::Retail ? "retail" : "cmac";
}

bool DukptMacAlgorithmFromName(const std::string& name, DukptMacAlgorithm& algorithm) {
    for (const DukptMacAlgorithm candidate : {DukptMacAlgorithm::Retail, DukptMacAlgorithm::Cmac}) {
        if (name == DukptMacAlgorithmName(candidate)) {
            algorithm = candidate;
            return true;
        }
    }
    return false;
}

const char* DukptMacAlgorithmCaption(DukptMacAlgorithm algorithm) {
    return algorithm == DukptMacAlgorithm::Retail ? "Retail MAC" : "CMAC";
}

DukptMacAlgorithm DefaultDukptMacAlgorithm(DukptScheme scheme) {
    return scheme == DukptScheme::Tdes ? DukptMacAlgorithm::Retail : DukptMacAlgorithm::Cmac;
}

// Does not check that the scheme has the usage: Triple-DES with MacBoth still gives "MAC both
// ways". Usages tells which pairs exist.
std::string DukptUsageName(DukptScheme scheme, DukptUsage usage) {
    const bool aes = scheme == DukptScheme::Aes;
    switch (usage) {
        case DukptUsage::KeyEncryption:
            return "key encryption";
        case DukptUsage::Pin:
            return aes ? "PIN encryption" : "PIN";
        case DukptUsage::MacRequest:
            return aes ? "MAC generation" : "MAC request";
        case DukptUsage::MacResponse:
            return aes ? "MAC verification" : "MAC response";
        case DukptUsage::MacBoth:
            return "MAC both ways";
        case DukptUsage::DataRequest:
            return aes ? "data encryption" : "data request";
        case DukptUsage::DataResponse:
            return aes ? "data decryption" : "data response";
        case DukptUsage::DataBoth:
            return "data both ways";
    }
    return "";
}

KeyType CipherKeyType(DukptKeyType type) {
    return IsAesKeyType(type) ? KeyType::Aes : KeyType::Tdes;
}

void DukptCheckValue(DukptKeyType type, const std::string& key, std::string& checkValue,
                     KcvMethod& method) {
    method = DefaultKcvMethod(CipherKeyType(type));
    KeyCheckValue(CipherKeyType(type), method, key, kDefaultKcvLength, checkValue);
}

// Each copy of a report wipes its own key. The declared copy operations and destructor suppress
// implicit moves, so a growing vector copies its reports and destroys, thereby wiping, the old
// ones.
DukptKeyReport::~DukptKeyReport() { SecureWipe(key); }

DukptError DukptInitialKey(const std::string& bdk, const Ksn& ksn, DukptKeyReport& report) {
    // Derived into a local, so that an error returns with the report unchanged.
    std::string key;
    WipeOnExit wipeKey(key);
    DukptKeyType type = DukptKeyType::Tdes2;
    const DukptError problem = ksn.Scheme() == DukptScheme::Tdes
                                   ? TdesDukptInitialKey(bdk, ksn, key)
                                   : AesDukptInitialKey(bdk, ksn, key);
    if (problem != DukptError::None) return problem;
    // Triple-DES keeps the Tdes2 set above; for AES the length of the derived key gives the type.
    if (ksn.Scheme() == DukptScheme::Aes) AesKeyTypeOf(key.size(), type);
    report.name = "initial key";
    report.type = type;
    // The swap hands the report's previous key to the local, where wipeKey clears it on return.
    std::swap(report.key, key);
    DukptCheckValue(type, report.key, report.checkValue, report.method);
    return DukptError::None;
}

TDukpt::TDukpt(TRandomSource random) : FRandom(std::move(random)) {}

TDukpt::~TDukpt() {
    // A string's destructor frees its memory without clearing it, so both long-lived keys are
    // wiped explicitly.
    SecureWipe(FInitialKey);
    SecureWipe(FCounterKey);
}

DukptError TDukpt::FromBdk(const std::string& bdk, const Ksn& ksn) {
    // The report's destructor wipes this copy of the initial key after Load has taken its own.
    DukptKeyReport initialKey;
    const DukptError problem = DukptInitialKey(bdk, ksn, initialKey);
    if (problem != DukptError::None) return problem;
    return Load(initialKey.key, ksn);
}

DukptError TDukpt::FromInitialKey(const std::string& initialKey, const Ksn& ksn) {
    return Load(initialKey, ksn);
}

DukptError TDukpt::Load(const std::string& initialKey, const Ksn& ksn) {
    // The counter's key is derived into a local first: if the KSN or key is refused, the object
    // keeps its former KSN, keys and working key type.
    std::string counterKey;
    WipeOnExit wipeCounterKey(counterKey);
    const DukptError problem = ksn.Scheme() == DukptScheme::Tdes
                                   ? TdesDukptTransactionKey(initialKey, ksn, counterKey)
                                   : AesDukptDerivationKey(initialKey, ksn, counterKey);
    if (problem != DukptError::None) return problem;
    // No error is returned from here on, so the KSN, both keys and the working key type change
    // together.
    FKsn = ksn;
    // Assignment may reallocate and free the old buffer uncleared, so the old key is wiped
    // beforehand.
    SecureWipe(FInitialKey);
    FInitialKey = initialKey;
    // The former counter key ends up in the local and is wiped by wipeCounterKey.
    std::swap(FCounterKey, counterKey);
    // A type chosen for an earlier load does not carry over. An AES load then takes the type from
    // the initial key's length: 16 bytes give Aes128, 32 give Aes256.
    FWorkingKeyType = DukptKeyType::Tdes2;
    if (ksn.Scheme() == DukptScheme::Aes) AesKeyTypeOf(initialKey.size(), FWorkingKeyType);
    return DukptError::None;
}

std::vector<DukptKeyType> TDukpt::WorkingKeyTypes() const {
    if (Scheme() == DukptScheme::Tdes) return {DukptKeyType::Tdes2};
    std::vector<DukptKeyType> types;
    for (const DukptKeyType type : kAllTypes) {
        std::string probe;
        WipeOnExit wipeProbe(probe);
        // The derivation itself decides which types are allowed: each is tried with the PIN usage,
        // and one that returns an error is left out. With an AES-128 initial key, Aes192 and
        // Aes256 drop out, leaving Tdes2, Tdes3 and Aes128.
        if (AesDukptWorkingKey(FCounterKey, FKsn, AesDukptUsage::PinEncryption, type, probe) ==
            DukptError::None)
            types.push_back(type);
    }
    return types;
}

DukptError TDukpt::SetWorkingKeyType(DukptKeyType type) {
    // Under AES this repeats the trial derivations on each call. A refused type leaves the current
    // one in force.
    for (const DukptKeyType allowed : WorkingKeyTypes()) {
        if (allowed == type) {
            FWorkingKeyType = type;
            return DukptError::None;
        }
    }
    return DukptError::KeyTypeNotAllowed;
}

std::vector<DukptUsage> TDukpt::Usages() const {
    // The braces select the vector's iterator-range constructor, because the array's iterators do
    // not convert to DukptUsage.
    if (Scheme() == DukptScheme::Tdes) return {kTdesUsages.begin(), kTdesUsages.end()};
    return {kAesUsages.begin(), kAesUsages.end()};
}

DukptError TDukpt::WorkingKey(DukptUsage usage, std::string& key) const {
    // AES derives from the counter's key, the KSN, the usage and the working key type, so
    // SetWorkingKeyType changes the result. Triple-DES needs only the transaction key and a
    // variant.
    if (Scheme() == DukptScheme::Aes)
        return AesDukptWorkingKey(FCounterKey, FKsn, AesUsageOf(usage), FWorkingKeyType, key);
    TdesDukptVariant variant{};
    if (!TdesVariantOf(usage, variant)) return DukptError::UsageNotInScheme;
    std::string derived = TdesDukptWorkingKey(FCounterKey, variant);
    // The caller's string may hold an earlier key, which is wiped before the move replaces it.
    // This comes after the usage check, so an error leaves that key in place.
    SecureWipe(key);
    key = std::move(derived);
    return DukptError::None;
}

std::vector<DukptKeyReport> TDukpt::AllKeys() const {
    const bool aes = Scheme() == DukptScheme::Aes;
    // The initial and counter keys are typed by the initial key's length, not by the working key
    // type. With a 32-byte AES initial key and Aes128 working keys, the first two reports say
    // Aes256 and the rest Aes128.
    DukptKeyType baseType = DukptKeyType::Tdes2;
    if (aes) AesKeyTypeOf(FInitialKey.size(), baseType);
    std::vector<DukptKeyReport> keys;
    const auto add = [&](std::string name, DukptKeyType type, const std::string& key) {
        // The reference holds only until the next emplace_back, so the report is filled completely
        // within this call.
        DukptKeyReport& report = keys.emplace_back();
        report.name = std::move(name);
        report.type = type;
        report.key = key;
        DukptCheckValue(type, key, report.checkValue, report.method);
    };
    add("initial key", baseType, FInitialKey);
    add(aes ? "intermediate derivation key" : "transaction key", baseType, FCounterKey);
    // Triple-DES yields 7 reports in all (2 and 5 usages), AES 10 (2 and 8 usages).
    for (const DukptUsage usage : Usages()) {
        std::string key;
        WipeOnExit wipeKey(key);
        // The usage comes from the scheme's own list, so UsageNotInScheme cannot arise here.
        WorkingKey(usage, key);
        add(DukptUsageName(Scheme(), usage), FWorkingKeyType, key);
    }
    return keys;
}

std::size_t TDukpt::WorkingBlockSize() const {
    return CipherBlockSize(CipherKeyType(FWorkingKeyType));
}

int TDukpt::DefaultPinFormat() const { return IsAesKeyType(FWorkingKeyType) ? 4 : 0; }

DukptError TDukpt::EncryptPin(int format, const std::string& pin, const std::string& pan,
                              std::string& block) const {
    // Comes before the cast to TPinFormat below, so only a format number known to suit the key
    // type is converted.
    if (!PinFormatFits(format, FWorkingKeyType)) return DukptError::PinFormat;
    std::string key;
    WipeOnExit wipeKey(key);
    WorkingKey(DukptUsage::Pin, key);
    // Error base 0 makes Build return bare codes, which FromPinBlockError relies on.
    const TPinBlock pinBlock(0, FRandom);
    return FromPinBlockError(pinBlock.Build(static_cast<TPinFormat>(format), key, pin, pan, block));
}

DukptError TDukpt::DecryptPin(int format, const std::string& block, const std::string& pan,
                              std::string& pin, std::string* why) const {
    if (!PinFormatFits(format, FWorkingKeyType)) return DukptError::PinFormat;
    std::string key;
    WipeOnExit wipeKey(key);
    WorkingKey(DukptUsage::Pin, key);
    const TPinBlock pinBlock(0);
    const std::int32_t error = pinBlock.Open(static_cast<TPinFormat>(format), key, block, pan, pin);
    const DukptError problem = FromPinBlockError(error);
    // The text is made from the original code, which still tells the failed checks apart. For
    // other errors, and on success, why is left untouched.
    if (problem == DukptError::PinBlockClosed && why != nullptr) *why = pinBlock.ErrorText(error);
    return problem;
}

DukptError TDukpt::Mac(bool response, DukptMacAlgorithm algorithm, const std::string& message,
                       std::size_t length, std::string& mac) const {
    // Tests the working key type, not the scheme: AES DUKPT set to Tdes2 working keys may use the
    // retail MAC, while Tdes3 and the AES types may not.
    if (algorithm == DukptMacAlgorithm::Retail && FWorkingKeyType != DukptKeyType::Tdes2)
        return DukptError::MacAlgorithm;
    // The upper bound follows the cipher: 12 bytes are accepted with an AES key but give MacLength
    // with a Triple-DES key, whose limit is 8.
    if (length < kMinMac || length > WorkingBlockSize()) return DukptError::MacLength;
    std::string key;
    WipeOnExit wipeKey(key);
    // The direction picks one of the two one-way keys; the MacBoth key is not used here.
    WorkingKey(response ? DukptUsage::MacResponse : DukptUsage::MacRequest, key);
    if (algorithm == DukptMacAlgorithm::Retail) {
        TMac(0).Compute(RetailMacAlgorithm, ZeroPadding, key, message, length, mac);
        return DukptError::None;
    }
    auto cipher = CipherOf(FWorkingKeyType, key);
    // CMAC yields a whole cipher block, and the length check above ensures that substr has enough
    // bytes to cut from.
    mac = Cmac(*cipher, message).substr(0, length);
    return DukptError::None;
}

DukptError TDukpt::EncryptData(bool response, const std::string& iv, const std::string& data,
                               std::string& result) const {
    return Data(true, response, iv, data, result);
}

DukptError TDukpt::DecryptData(bool response, const std::string& iv, const std::string& data,
                               std::string& result) const {
    return Data(false, response, iv, data, result);
}

DukptError TDukpt::Data(bool encrypt, bool response, const std::string& iv, const std::string& data,
                        std::string& result) const {
    const std::size_t block = WorkingBlockSize();
    if (iv.size() != block) return DukptError::IvLength;
    // No padding is added, so the caller brings whole blocks: 24 bytes pass for Triple-DES, but
    // for AES leave 8 over and give DataLength. Empty data passes.
    if (data.size() % block != 0) return DukptError::DataLength;
    std::string key;
    WipeOnExit wipeKey(key);
    WorkingKey(response ? DukptUsage::DataResponse : DukptUsage::DataRequest, key);
    // The cipher follows the working key type, the same one that set the block size checked above,
    // so the IV fits it even when AES DUKPT uses Triple-DES working keys.
    auto cipher = CipherOf(FWorkingKeyType, key);
    result = encrypt ? EncryptCbc(*cipher, iv, data) : DecryptCbc(*cipher, iv, data);
    return DukptError::None;
}

}  // namespace keymint
