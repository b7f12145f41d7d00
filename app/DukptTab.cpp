// SPDX-License-Identifier: Apache-2.0
#include "app/DukptTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/DukptKeyTable.h"
#include "app/DukptPages.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"

namespace keymint {
namespace {

// "000001 (1)": the counter as the KSN holds it, and as a number.
std::string CounterText(const Ksn& ksn) {
    return ksn.CounterText() + " (" + std::to_string(ksn.Counter()) + ")";
}

// The working keys' types, AES first.
QComboBox* WorkingKeyChoice(QWidget* parent) {
    // The choice is filled here once and read back in Load(), which casts the item's number to
    // DukptKeyType again. Qt selects the first item added to an empty box, so a new tab starts at
    // Aes128.
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("DukptWorkingKey"));
    for (const DukptKeyType type : {DukptKeyType::Aes128, DukptKeyType::Aes192,
                                    DukptKeyType::Aes256, DukptKeyType::Tdes2, DukptKeyType::Tdes3})
        box->addItem(QString::fromStdString(DukptKeyTypeCaption(type)), int(type));
    return box;
}

}  // namespace

// Builds the tab in an order that matters. The initializers make the widgets that the body and the
// page methods use, Operations among them as the pages' parent. The body then fills the remaining
// pointers: PinFormat, Data and the like have no value until their page method has run. The change
// signals are connected last, because their handlers reach SelectedKey and the labels.
TDukptTab::TDukptTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      KeyKind(Choice(this, "DukptKeyKind", {{"BDK", 0}, {"Initial key (IK)", 1}})),
      BaseKey(Field(this, "DukptKey", QStringLiteral("BDK or initial key"), TFieldReading::Hex)),
      BaseKeyCheckValue(new QLabel(this)),
      KsnField(Field(this, "DukptKsn", QStringLiteral("KSN"), TFieldReading::Hex)),
      KsnParts(new QLabel(this)),
      WorkingKey(WorkingKeyChoice(this)),
      ShowKeys(AddShowKeys(
          "DukptShowKeys", QStringLiteral("Show keys"),
          QStringLiteral("Shows the keys themselves beside their check values"),
          [this] { ShowKeyColumn(); }, [this] { ShowKeyColumn(); })),
      KeyTable(new TDukptKeyTable(this)),
      Operations(new QTabWidget(this)) {
    AddKeyRows();
    AddRow(QString(), KeyTable);
    Operations->addTab(PinPage(), QStringLiteral("PIN"));
    Operations->addTab(MacPage(), QStringLiteral("MAC"));
    Operations->addTab(DataPage(), QStringLiteral("Data"));
    Operations->setObjectName(QStringLiteral("DukptOperations"));
    // The number behind each entry is what ComputeMac() and CipherData() test: 1 is response,
    // anything else counts as request. The PIN commands never read it.
    Direction = Choice(this, "DukptDirection", {{"request", 0}, {"response", 1}});
    Direction->setToolTip(
        QStringLiteral("The MAC and data keys: request (device to host; AES: "
                       "MAC generation, data encryption) or response"));
    AddRow(QStringLiteral("MAC and data keys"),
           Row(this, {{Direction, 0}, {new QWidget(this), 1}}));
    Operations->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    AddRow(QString(), Operations);

    PinBlockResult =
        AddResult("DukptPinBlockResult", QStringLiteral("PIN block"), TResultKind::Hex);
    PinResult = AddResult("DukptPinResult", QStringLiteral("PIN"), TResultKind::Text);
    MacResult = AddResult("DukptMacResult", QStringLiteral("MAC"), TResultKind::Hex);
    DataResult = AddResult("DukptDataResult", QStringLiteral("Data"), TResultKind::Hex);
    SelectedKey = AddResult("DukptSelectedKey", QStringLiteral("Chosen key"), TResultKind::Key);
    SelectedKey->Field->setPlaceholderText(
        QStringLiteral("with \"Show keys\", the key of the row chosen in the table"));

    // A table made from other fields than those shown would be a stale one.
    connect(BaseKey, &QLineEdit::textChanged, this, [this] {
        ClearKeyTable();
        ShowBaseKeyCheckValue();
    });
    // The same bytes give other working keys as a BDK than as an initial key, so the table goes.
    // The check value stays, as it does not depend on the kind.
    connect(KeyKind, &QComboBox::currentIndexChanged, this, &TDukptTab::ClearKeyTable);
    // The KSN names the scheme, and the scheme decides both the key lengths that fit and the check
    // value's method. A new KSN therefore renews the key's check value too, though the key itself
    // is unchanged.
    connect(KsnField, &QLineEdit::textChanged, this, [this] {
        ClearKeyTable();
        ShowKsnParts();
        ShowBaseKeyCheckValue();
    });
    connect(WorkingKey, &QComboBox::currentIndexChanged, this, &TDukptTab::ClearKeyTable);
    connect(KeyTable, &QTableWidget::itemSelectionChanged, this, &TDukptTab::ShowSelectedKey);
    // No textChanged has come yet, so the labels get their first state by hand: with an empty KSN
    // field, the hint about 10 or 12 bytes.
    ShowKsnParts();
    ShowBaseKeyCheckValue();
}

// The key, its check value, the KSN with its parts and the working keys.
void TDukptTab::AddKeyRows() {
    KeyKind->setToolTip(
        QStringLiteral("The host's base derivation key, or a device's initial "
                       "key"));
    BaseKeyCheckValue->setObjectName(QStringLiteral("DukptKeyCheckValue"));
    AddRow(QStringLiteral("Key (hex)"), Row(this, {{KeyKind, 0}, {BaseKey, 1}}));
    AddRow(QString(), BaseKeyCheckValue);

    auto* next = Button(this, "NextKsn", QStringLiteral("Next"),
                        QStringLiteral("The KSN of the next counter a device uses"));
    AddRow(QStringLiteral("KSN (hex)"), Row(this, {{KsnField, 1}, {next, 0}}));
    KsnParts->setObjectName(QStringLiteral("DukptKsnParts"));
    KsnParts->setWordWrap(true);
    KsnParts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddRow(QStringLiteral("Counter"), KsnParts);

    WorkingKey->setToolTip(
        QStringLiteral("AES DUKPT: the type of every working key, none "
                       "stronger than the BDK; Triple-DES DUKPT's are always "
                       "double-length"));
    auto* derive = Button(this, "DeriveDukptKeys", QStringLiteral("Derive keys"),
                          QStringLiteral("Every key of the KSN's counter with its check value"));
    AddRow(QStringLiteral("Working keys"),
           Row(this, {{WorkingKey, 0}, {derive, 0}, {ShowKeys, 0}, {new QWidget(this), 1}}));
    connect(next, &QPushButton::clicked, this, &TDukptTab::NextKsn);
    connect(derive, &QPushButton::clicked, this, &TDukptTab::DeriveKeys);
}

// Takes over the page's fields as members, so that the commands can read them, and connects its
// buttons. The struct itself is only a carrier and ends with this call; the widgets live on under
// Operations.
QWidget* TDukptTab::PinPage() {
    const TDukptPinPage page = MakeDukptPinPage(Operations);
    PinFormat = page.format;
    Pin = page.pin;
    Pan = page.pan;
    PinBlock = page.block;
    connect(page.encrypt, &QPushButton::clicked, this, &TDukptTab::EncryptPin);
    connect(page.decrypt, &QPushButton::clicked, this, &TDukptTab::DecryptPin);
    return page.page;
}

QWidget* TDukptTab::MacPage() {
    const TDukptMacPage page = MakeDukptMacPage(Operations);
    MacAlgorithm = page.algorithm;
    MacLength = page.length;
    MessageFormat = page.messageFormat;
    Message = page.message;
    connect(page.compute, &QPushButton::clicked, this, &TDukptTab::ComputeMac);
    return page.page;
}

QWidget* TDukptTab::DataPage() {
    const TDukptDataPage page = MakeDukptDataPage(Operations);
    Data = page.data;
    Iv = page.iv;
    // The lambdas fix the direction. clicked carries a bool of its own, the button's checked
    // state, and a direct connection to CipherData(bool) would pass that as encrypt.
    connect(page.encrypt, &QPushButton::clicked, this, [this] { CipherData(true); });
    connect(page.decrypt, &QPushButton::clicked, this, [this] { CipherData(false); });
    return page.page;
}

// Empties the table and the chosen key together, so that no key stays on show whose row is gone.
// Every change of the key, its kind, the KSN or the working-key type ends here, as does a failed
// derivation.
void TDukptTab::ClearKeyTable() {
    KeyTable->setRowCount(0);
    SelectedKey->Clear();
}

// The scheme and the IDs of the KSN as it is typed, its counter apart, and
// whether a device could use that counter.
void TDukptTab::ShowKsnParts() {
    std::string bytes;
    std::string problem;
    Ksn ksn;
    // Enabled before any check, so each early return below leaves the choice usable. Only a KSN
    // that parses as Triple-DES turns it off.
    WorkingKey->setEnabled(true);
    // A fault goes to the label beside the field and not to ShowMessage(): this runs at each
    // change, when the KSN is often only half typed.
    if (!KsnField->Read(bytes, problem)) {
        KsnParts->setText(QString::fromStdString(problem));
        return;
    }
    if (bytes.empty()) {
        KsnParts->setText(QStringLiteral("10 bytes for Triple-DES DUKPT, 12 for AES DUKPT"));
        return;
    }
    if (Ksn::Parse(bytes, ksn) != DukptError::None) {
        KsnParts->setText(QString::fromStdString(ByteCount(bytes.size()) + ": " +
                                                 DukptErrorText(DukptError::KsnLength)));
        return;
    }
    const bool tdes = ksn.Scheme() == DukptScheme::Tdes;
    // Disabling keeps the chosen entry, so going back to an AES KSN finds it again. Load() must
    // therefore ask the scheme, not the box, whether the choice counts.
    WorkingKey->setEnabled(!tdes);
    const DukptError check = ksn.CheckCounter();
    // A counter that no device could use does not end the display: the fault's text takes the
    // counter's place, and the scheme and the IDs still follow it.
    std::string text = check == DukptError::None ? CounterText(ksn) : ksn.CounterErrorText(check);
    text += std::string(" \u00B7 ") + KeyTypeCaption(SchemeKeyType(ksn.Scheme())) + ", " +
            KeySetIdName(ksn.Scheme()) + " " + BytesToHex(ksn.KeySetId()) + ", " +
            DeviceIdName(ksn.Scheme()) + " " + ksn.DeviceIdText();
    KsnParts->setText(QString::fromStdString(text));
}

// The check value of the BDK or initial key as it is typed, by the method
// of the scheme that the KSN names: zeros for Triple-DES, CMAC for AES.
void TDukptTab::ShowBaseKeyCheckValue() {
    std::string key;
    std::string bytes;
    std::string problem;
    // Declared after key on purpose: locals are destroyed in reverse order, so the wipe runs while
    // the string still exists. The other methods that hold a key, a PIN or data keep the same
    // order.
    WipeOnExit wipeKey(key);
    Ksn ksn;
    // Without both a readable key and a KSN that parses there is no scheme to choose the method
    // by, so the label stays blank. The KSN's own faults are shown by ShowKsnParts().
    if (!BaseKey->Read(key, problem) || key.empty() || !KsnField->Read(bytes, problem) ||
        Ksn::Parse(bytes, ksn) != DukptError::None) {
        BaseKeyCheckValue->clear();
        return;
    }
    // The starting value serves the Triple-DES case, where only 16 bytes fit and nothing sets type
    // again. For AES, AesKeyTypeOf() finds the type from the length.
    DukptKeyType type = DukptKeyType::Tdes2;
    const bool fits =
        ksn.Scheme() == DukptScheme::Tdes ? key.size() == 16 : AesKeyTypeOf(key.size(), type);
    if (!fits) {
        BaseKeyCheckValue->setText(QString::fromStdString(ByteCount(key.size()) + ": " +
                                                          DukptErrorText(DukptError::BdkLength)));
        return;
    }
    std::string checkValue;
    KcvMethod method = KcvMethod::Zeros;
    DukptCheckValue(type, key, checkValue, method);
    BaseKeyCheckValue->setText(QString::fromStdString(
        ByteCount(key.size()) + ", KCV (" + KcvMethodName(method) + ") " + BytesToHex(checkValue)));
}

// The common first step of the commands that use keys. It works in a fixed order: read both
// fields, parse the KSN, load the key under it, then set the working-key type. A caller must stop
// on false and needs no message of its own, as the fault is already shown.
bool TDukptTab::Load(TDukpt& dukpt) {
    std::string key;
    std::string bytes;
    WipeOnExit wipeKey(key);
    // The first field that cannot be read ends the load, and the second is then not tried, so one
    // fault is reported at a time.
    if (!Read(*BaseKey, key) || !Read(*KsnField, bytes)) return false;
    // Old results are cleared before the fault is shown, so that none of them stands beside a
    // message about other input.
    const auto fail = [this](const std::string& text) {
        ClearResults();
        ShowMessage(text);
        return false;
    };
    Ksn ksn;
    if (const DukptError error = Ksn::Parse(bytes, ksn); error != DukptError::None)
        return fail("KSN: " + ByteCount(bytes.size()) + ": " + DukptErrorText(error));
    const bool initialKey = KeyKind->currentData().toInt() == 1;
    const DukptError error = initialKey ? dukpt.FromInitialKey(key, ksn) : dukpt.FromBdk(key, ksn);
    // Length faults are the key's and are told with its size, so a key of 15 bytes is reported
    // with that count. Every other error from loading is put down to the KSN's counter below.
    if (error == DukptError::BdkLength || error == DukptError::InitialKeyLength)
        return fail(std::string(initialKey ? "Initial key: " : "BDK: ") + ByteCount(key.size()) +
                    ": " + DukptErrorText(error));
    if (error != DukptError::None) return fail("KSN: " + ksn.CounterErrorText(error));
    // Triple-DES leaves the working-key choice unread. For AES the type can be set only after the
    // key is loaded, since it is measured against that key. On refusal the message takes the
    // loaded key's type from WorkingKeyType(), which relies on the refused call leaving it
    // unchanged.
    if (ksn.Scheme() == DukptScheme::Aes) {
        const auto type = static_cast<DukptKeyType>(WorkingKey->currentData().toInt());
        if (dukpt.SetWorkingKeyType(type) != DukptError::None)
            return fail("Working keys: " + DukptKeyTypeCaption(type) + " is stronger than the " +
                        (initialKey ? "initial key" : "BDK") + " (" +
                        DukptKeyTypeCaption(dukpt.WorkingKeyType()) + ")");
    }
    return true;
}

// Derives into a local TDukpt that ends with the call, so the tab holds no key state between
// commands. A failed load also empties the table, since its rows would no longer belong to the
// fields.
void TDukptTab::DeriveKeys() {
    TDukpt dukpt;
    if (!Load(dukpt)) return ClearKeyTable();
    ClearKeyTable();
    const bool show = ShowKeys->isChecked();
    KeyTable->Fill(dukpt.AllKeys(), show);
    ShowMessage("The keys of counter " + CounterText(dukpt.KsnOf()) +
                (show ? "" : "; \"Show keys\" shows the keys themselves"));
}

void TDukptTab::ShowKeyColumn() {
    const bool show = ShowKeys->isChecked();
    KeyTable->ShowKeyColumn(show);
    if (show) {
        // The keys are derived again rather than kept: none stays in memory
        // while the table shows only check values. The row chosen before
        // stays chosen.
        const int chosen = KeyTable->currentRow();
        // DeriveKeys() empties the table and with it the selection, which is why the row number
        // was taken before. An empty table stays empty: the check box alone starts no derivation.
        if (KeyTable->rowCount() > 0) DeriveKeys();
        // The bound is tested again because the derivation may have failed and left no rows.
        if (chosen >= 0 && chosen < KeyTable->rowCount()) KeyTable->selectRow(chosen);
        return;
    }
    // Hiding the column is not enough: the chosen key stands in a result field of its own.
    SelectedKey->Clear();
}

// Runs on each change of the table's selection. With the keys hidden, or no key to be had from the
// table, it clears the field, so the last row's key does not linger.
void TDukptTab::ShowSelectedKey() {
    std::string key;
    WipeOnExit wipeKey(key);
    if (!ShowKeys->isChecked() || !KeyTable->ChosenKey(key)) return SelectedKey->Clear();
    SelectedKey->SetText(key);
}

void TDukptTab::NextKsn() {
    std::string bytes;
    if (!Read(*KsnField, bytes)) return;
    Ksn ksn;
    Ksn next;
    if (const DukptError error = Ksn::Parse(bytes, ksn); error != DukptError::None) {
        ClearResults();
        return ShowMessage("KSN: " + ByteCount(bytes.size()) + ": " + DukptErrorText(error));
    }
    if (ksn.Next(next) != DukptError::None) {
        ClearResults();
        return ShowMessage("KSN: " + ksn.CounterErrorText(DukptError::CounterPastEnd));
    }
    // Noted before the KSN field changes: SetText() sets off textChanged, whose handler empties
    // the table, and the row count would then read 0.
    const bool derived = KeyTable->rowCount() > 0;
    ClearResults();
    KsnField->SetText(BytesToHex(next.Bytes()));
    // DeriveKeys() shows its own message with the new counter, so the one below is only for a tab
    // without derived keys.
    if (derived) return DeriveKeys();
    ShowMessage("Counter " + CounterText(next));
}

void TDukptTab::EncryptPin() {
    TDukpt dukpt;
    std::string pin;
    std::string pan;
    WipeOnExit wipePin(pin);
    const int chosen = PinFormat->currentData().toInt();
    // ISO format 1 does not use the PAN, so the PAN field is left unread and pan passed empty.
    // With "by key" the format is not yet settled, and the PAN is read.
    if (!Load(dukpt) || !Read(*Pin, pin) || (chosen != 1 && !Read(*Pan, pan))) return;
    // The default comes from the loaded dukpt, so this has to follow Load().
    const int format = chosen == kDukptByKey ? dukpt.DefaultPinFormat() : chosen;
    std::string block;
    if (const DukptError error = dukpt.EncryptPin(format, pin, pan, block);
        error != DukptError::None) {
        ClearResults();
        return ShowMessage(DukptErrorText(error));
    }
    ClearResults();
    // The block goes to two places: the page's own field, ready for DecryptPin(), and the result
    // field.
    PinBlock->SetText(BytesToHex(block));
    PinBlockResult->SetText(BytesToHex(block));
    ShowMessage("ISO " + std::to_string(format) + " PIN block under the PIN key of counter " +
                CounterText(dukpt.KsnOf()) + "; the PIN block field holds it for Decrypt");
}

void TDukptTab::DecryptPin() {
    TDukpt dukpt;
    std::string block;
    std::string pan;
    const int chosen = PinFormat->currentData().toInt();
    if (!Load(dukpt) || !Read(*PinBlock, block) || (chosen != 1 && !Read(*Pan, pan))) return;
    const int format = chosen == kDukptByKey ? dukpt.DefaultPinFormat() : chosen;
    std::string pin;
    std::string why;
    WipeOnExit wipePin(pin);
    // The error is kept while the old results are cleared, so a failed attempt does not leave an
    // earlier PIN on show.
    const DukptError error = dukpt.DecryptPin(format, block, pan, pin, &why);
    ClearResults();
    // This case has a message of its own because the block was processed but its content made no
    // sense. A wrong key, KSN, PAN or format can each lead here, so the text names them all beside
    // the reason in why.
    if (error == DukptError::PinBlockClosed)
        return ShowMessage("The PIN block does not open: " + why +
                           " (wrong key, KSN, PAN or format?)");
    if (error != DukptError::None) return ShowMessage(DukptErrorText(error));
    PinResult->SetText(pin);
    ShowMessage("ISO " + std::to_string(format) + " PIN block opened with the PIN key of counter " +
                CounterText(dukpt.KsnOf()));
}

void TDukptTab::ComputeMac() {
    TDukpt dukpt;
    std::string message;
    if (!Load(dukpt) || !Read(*Message, message)) return;
    const int chosen = MacAlgorithm->currentData().toInt();
    const DukptMacAlgorithm algorithm = chosen != kDukptByKey
                                            ? static_cast<DukptMacAlgorithm>(chosen)
                                            : DefaultDukptMacAlgorithm(dukpt.Scheme());
    // The lowest value of the box is a marker, not a length. It becomes the working key's block
    // size: 16 bytes for an AES key, 8 for a Triple-DES one. Any other value is taken as the
    // number of bytes.
    const std::size_t length = MacLength->value() == MacLength->minimum()
                                   ? dukpt.WorkingBlockSize()
                                   : static_cast<std::size_t>(MacLength->value());
    const bool response = Direction->currentData().toInt() == 1;
    std::string mac;
    const DukptError error = dukpt.Mac(response, algorithm, message, length, mac);
    ClearResults();
    if (error != DukptError::None) return ShowMessage(DukptErrorText(error));
    MacResult->SetText(BytesToHex(mac));
    ShowMessage(std::string(DukptMacAlgorithmCaption(algorithm)) + " of " +
                ByteCount(message.size()) + " under the " + (response ? "response" : "request") +
                " MAC key of counter " + CounterText(dukpt.KsnOf()));
}

void TDukptTab::CipherData(bool encrypt) {
    TDukpt dukpt;
    std::string data;
    std::string iv;
    WipeOnExit wipeData(data);
    if (!Load(dukpt) || !Read(*Data, data) || !Read(*Iv, iv)) return;
    // An empty field means an IV of zeros, as long as one block of the working key's cipher. It
    // can be filled only after Load(), which settles that key's type. An IV that was typed goes on
    // as it is, and its length is judged by the cipher call.
    if (iv.empty()) iv.assign(dukpt.WorkingBlockSize(), '\0');
    const bool response = Direction->currentData().toInt() == 1;
    std::string result;
    WipeOnExit wipeResult(result);
    const DukptError error = encrypt ? dukpt.EncryptData(response, iv, data, result)
                                     : dukpt.DecryptData(response, iv, data, result);
    ClearResults();
    if (error != DukptError::None) {
        // For the two length faults the message names the field and its size in bytes, since data
        // and IV could both be at fault. Other errors are shown by their text alone.
        return ShowMessage(error == DukptError::DataLength
                               ? "Data: " + ByteCount(data.size()) + ": " + DukptErrorText(error)
                           : error == DukptError::IvLength
                               ? "IV: " + ByteCount(iv.size()) + ": " + DukptErrorText(error)
                               : DukptErrorText(error));
    }
    DataResult->SetText(BytesToHex(result));
    ShowMessage(std::string(encrypt ? "Encrypted " : "Decrypted ") + ByteCount(data.size()) +
                " in CBC under the " + (response ? "response" : "request") +
                " data key of counter " + CounterText(dukpt.KsnOf()));
}

}  // namespace keymint
