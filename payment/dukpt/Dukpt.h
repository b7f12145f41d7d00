// SPDX-License-Identifier: Apache-2.0
#pragma once

// DUKPT for one KSN, both schemes behind one face: the keys a device holds
// for a transaction counter, every working key with its check value, and
// the operations with them. TDukpt is made from the BDK (a host's view) or
// from the initial key alone (a terminal's view), and a KSN whose length
// names the scheme (see Ksn.h, DukptTdes.h, DukptAes.h).
//
// The working keys of the two schemes, by usage:
//   usage          Triple-DES (a variant of the     AES (derivation data usage)
//                  transaction key)
//   KeyEncryption  -                                 key encryption      0002
//   Pin            PIN                               PIN encryption      1000
//   MacRequest     MAC request                       MAC generation      2000
//   MacResponse    MAC response                      MAC verification    2001
//   MacBoth        -                                 MAC both ways       2002
//   DataRequest    data request                      data encryption     3000
//   DataResponse   data response                     data decryption     3001
//   DataBoth       -                                 data both ways      3002
// A request goes from the device to the host, a response back; AES names
// the keys from the device's side (it generates the request's MAC and
// encrypts its data, and verifies and decrypts the response's).
//
// Key check values: by the key type's own method (KeyCheckValue.h), zeros
// for Triple-DES keys and cmac for AES keys, kDefaultKcvLength bytes.
//
// Every operation returns DukptError::None or the code of what is wrong
// (DukptError.h), leaving its out-argument as it was on an error. The
// object wipes every key it holds when it dies.

#include <cstdint>
#include <string>
#include <vector>

#include "payment/KeyCheckValue.h"
#include "payment/PinBlock.h"
#include "payment/dukpt/DukptAes.h"
#include "payment/dukpt/DukptError.h"
#include "payment/dukpt/Ksn.h"

namespace keymint {

enum class DukptUsage : std::uint8_t {
    KeyEncryption,
    Pin,
    MacRequest,
    MacResponse,
    MacBoth,
    DataRequest,
    DataResponse,
    DataBoth,
};

enum class DukptMacAlgorithm : std::uint8_t {
    Retail,  // ISO/IEC 9797-1 algorithm 3, padding method 1, double-length Triple-DES keys
    Cmac,    // NIST SP 800-38B, any working key
};

// "retail", "cmac": the names the command line takes; and back (false,
// algorithm untouched, for any other word).
const char* DukptMacAlgorithmName(DukptMacAlgorithm algorithm);
bool DukptMacAlgorithmFromName(const std::string& name, DukptMacAlgorithm& algorithm);
// "Retail MAC", "CMAC": as messages name the MAC made.
const char* DukptMacAlgorithmCaption(DukptMacAlgorithm algorithm);
// The MAC when none is asked: the retail MAC under Triple-DES DUKPT, CMAC
// under AES DUKPT.
DukptMacAlgorithm DefaultDukptMacAlgorithm(DukptScheme scheme);

// "tdes2", "tdes3", "aes128", "aes192", "aes256": the names the command
// line takes.
std::string DukptKeyTypeName(DukptKeyType type);
bool DukptKeyTypeFromName(const std::string& name, DukptKeyType& type);
// "Triple-DES, 2 keys", ..., "AES-256": the captions the window shows.
std::string DukptKeyTypeCaption(DukptKeyType type);

// "PIN", "MAC request", ... (Triple-DES); "PIN encryption", "MAC
// generation", ... (AES): the table above.
std::string DukptUsageName(DukptScheme scheme, DukptUsage usage);

// One derived key with its check value, as shown to the user.
struct DukptKeyReport {
    std::string name;  // "initial key", "transaction key", "intermediate derivation key", a usage
    DukptKeyType type = DukptKeyType::Tdes2;
    std::string key;
    std::string checkValue;
    KcvMethod method = KcvMethod::Zeros;

    DukptKeyReport() = default;
    DukptKeyReport(const DukptKeyReport& other) = default;
    DukptKeyReport& operator=(const DukptKeyReport& other) = default;
    ~DukptKeyReport();
};

class TDukpt {
public:
    // The random source fills the random fill of PIN block formats 1, 3
    // and 4; tests inject their own.
    explicit TDukpt(TRandomSource random = SystemRandom);
    ~TDukpt();
    TDukpt(const TDukpt&) = delete;
    TDukpt& operator=(const TDukpt&) = delete;

    // The initial key from the BDK, then the device's key for the KSN's
    // counter. Errors: BdkLength, and the counter's (Ksn::CheckCounter).
    DukptError FromBdk(const std::string& bdk, const Ksn& ksn);
    // The same from the initial key. Errors: InitialKeyLength and the
    // counter's.
    DukptError FromInitialKey(const std::string& initialKey, const Ksn& ksn);

    // The type of the working keys: always Tdes2 for Triple-DES; for AES
    // AES of the initial key's length until set. Errors: KeyTypeNotAllowed
    // (Triple-DES: anything but Tdes2; AES: a type stronger than the
    // initial key).
    DukptError SetWorkingKeyType(DukptKeyType type);
    DukptKeyType WorkingKeyType() const { return FWorkingKeyType; }
    // The types SetWorkingKeyType takes, weakest first.
    std::vector<DukptKeyType> WorkingKeyTypes() const;

    const Ksn& KsnOf() const { return FKsn; }
    DukptScheme Scheme() const { return FKsn.Scheme(); }
    const std::string& InitialKey() const { return FInitialKey; }
    // Triple-DES: the transaction key; AES: the intermediate derivation key.
    const std::string& CounterKey() const { return FCounterKey; }

    // The usages of the scheme, in the order of the table above.
    std::vector<DukptUsage> Usages() const;
    // Errors: UsageNotInScheme.
    DukptError WorkingKey(DukptUsage usage, std::string& key) const;

    // The initial key, the counter's key and every working key, each with
    // its check value.
    std::vector<DukptKeyReport> AllKeys() const;

    // The PIN block format the PIN key takes by default: 0 for Triple-DES
    // keys, 4 for AES keys.
    int DefaultPinFormat() const;
    // With the PIN key. Triple-DES keys take formats 0, 1 and 3, AES keys
    // format 4. Errors: PinFormat, PinLength, PinNotDigits, PanLength,
    // PanNotDigits, RandomFailed.
    DukptError EncryptPin(int format, const std::string& pin, const std::string& pan,
                          std::string& block) const;
    // Errors: PinFormat, PinBlockLength, PanLength, PanNotDigits,
    // PinBlockClosed, with the check that failed in why when it is given.
    DukptError DecryptPin(int format, const std::string& block, const std::string& pan,
                          std::string& pin, std::string* why = nullptr) const;

    // The MAC of message with the request (MacRequest) or response
    // (MacResponse) key: its leftmost length bytes. Errors: MacAlgorithm
    // (the retail MAC with a key that is not double-length Triple-DES),
    // MacLength (outside 4 to the cipher's block size).
    DukptError Mac(bool response, DukptMacAlgorithm algorithm, const std::string& message,
                   std::size_t length, std::string& mac) const;

    // CBC with the request (DataRequest) or response (DataResponse) key:
    // Triple-DES or AES by the working key's type, whole blocks only.
    // Errors: IvLength, DataLength.
    DukptError EncryptData(bool response, const std::string& iv, const std::string& data,
                           std::string& result) const;
    DukptError DecryptData(bool response, const std::string& iv, const std::string& data,
                           std::string& result) const;

    // The block size of the working keys' cipher: 8 or 16.
    std::size_t WorkingBlockSize() const;

private:
    DukptError Load(const std::string& initialKey, const Ksn& ksn);
    DukptError Data(bool encrypt, bool response, const std::string& iv, const std::string& data,
                    std::string& result) const;

    TRandomSource FRandom;
    Ksn FKsn;
    std::string FInitialKey;
    std::string FCounterKey;
    DukptKeyType FWorkingKeyType = DukptKeyType::Tdes2;
};

// The initial key of the KSN from the BDK, with its check value, without
// the counter's keys (any counter is taken). Errors: BdkLength.
DukptError DukptInitialKey(const std::string& bdk, const Ksn& ksn, DukptKeyReport& report);

// The key type a DUKPT key type's cipher is: Triple-DES or AES.
KeyType CipherKeyType(DukptKeyType type);

// The check value of a key of the given type, by its type's own method
// (zeros for Triple-DES, cmac for AES), kDefaultKcvLength bytes.
void DukptCheckValue(DukptKeyType type, const std::string& key, std::string& checkValue,
                     KcvMethod& method);

}  // namespace keymint
