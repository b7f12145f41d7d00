// SPDX-License-Identifier: Apache-2.0
#include "app/DukptTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "app/FieldLook.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Dukpt.h"

namespace keymint {
namespace {

enum Column : int { NameColumn, TypeColumn, MethodColumn, CheckValueColumn, KeyColumn, Columns };

constexpr int kByKey = -1;  // a choice that follows the scheme or the working key

// "000001 (1)": the counter as the KSN holds it, and as a number.
std::string CounterText(const Ksn& ksn) {
    return ksn.CounterText() + " (" + std::to_string(ksn.Counter()) + ")";
}

QString TypeCaption(DukptKeyType type) {
    switch (type) {
        case DukptKeyType::Tdes2:
            return QStringLiteral("Triple-DES, 2 keys");
        case DukptKeyType::Tdes3:
            return QStringLiteral("Triple-DES, 3 keys");
        case DukptKeyType::Aes128:
            return QStringLiteral("AES-128");
        case DukptKeyType::Aes192:
            return QStringLiteral("AES-192");
        case DukptKeyType::Aes256:
            return QStringLiteral("AES-256");
    }
    return {};
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& tooltip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tooltip);
    return button;
}

QComboBox* Choice(QWidget* parent, const char* name,
                  std::initializer_list<std::pair<const char*, int>> items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto& [caption, value] : items) box->addItem(QLatin1String(caption), value);
    return box;
}

TStrictField* Field(QWidget* parent, const char* name, const QString& label,
                    TFieldReading reading) {
    auto* field = new TStrictField(reading, label, parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

}  // namespace

TDukptTab::TDukptTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      KeyKind(Choice(this, "DukptKeyKind", {{"BDK", 0}, {"Initial key (IK)", 1}})),
      BaseKey(Field(this, "DukptKey", QStringLiteral("BDK or initial key"), TFieldReading::Hex)),
      BaseKeyCheckValue(new QLabel(this)),
      KsnField(Field(this, "DukptKsn", QStringLiteral("KSN"), TFieldReading::Hex)),
      KsnParts(new QLabel(this)),
      WorkingKey(Choice(this, "DukptWorkingKey",
                        {{"AES-128", int(DukptKeyType::Aes128)},
                         {"AES-192", int(DukptKeyType::Aes192)},
                         {"AES-256", int(DukptKeyType::Aes256)},
                         {"Triple-DES, 2 keys", int(DukptKeyType::Tdes2)},
                         {"Triple-DES, 3 keys", int(DukptKeyType::Tdes3)}})),
      ShowKeys(new QCheckBox(QStringLiteral("Show keys"), this)),
      KeyTable(new QTableWidget(0, Columns, this)),
      Operations(new QTabWidget(this)) {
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
    ShowKeys->setObjectName(QStringLiteral("DukptShowKeys"));
    ShowKeys->setToolTip(QStringLiteral("Shows the keys themselves beside their check values"));
    AddRow(QStringLiteral("Working keys"),
           Row(this, {{WorkingKey, 0}, {derive, 0}, {ShowKeys, 0}, {new QWidget(this), 1}}));

    KeyTable->setObjectName(QStringLiteral("DukptKeyTable"));
    KeyTable->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Type"),
                                         QStringLiteral("KCV method"), QStringLiteral("KCV"),
                                         QStringLiteral("Value")});
    KeyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeyTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeyTable->setSelectionMode(QAbstractItemView::SingleSelection);
    KeyTable->verticalHeader()->hide();
    KeyTable->horizontalHeader()->setStretchLastSection(true);
    KeyTable->setColumnHidden(KeyColumn, true);
    // Every key of AES DUKPT in sight: ten rows and the header.
    const int rowHeight = fontMetrics().height() + 8;
    KeyTable->verticalHeader()->setDefaultSectionSize(rowHeight);
    KeyTable->setMinimumHeight(rowHeight * 11 + 4);
    AddRow(QString(), KeyTable);

    // The operations, one page each.
    auto* pinPage = new QWidget(Operations);
    auto* pinForm = new QFormLayout(pinPage);
    PinFormat = Choice(pinPage, "DukptPinFormat",
                       {{"by key: ISO 0, or ISO 4 for AES", kByKey},
                        {"ISO 0", 0},
                        {"ISO 1", 1},
                        {"ISO 3", 3},
                        {"ISO 4", 4}});
    Pin = Field(pinPage, "DukptPin", QStringLiteral("PIN"), TFieldReading::Digits);
    Pan = Field(pinPage, "DukptPan", QStringLiteral("PAN"), TFieldReading::Digits);
    PinBlock =
        Field(pinPage, "DukptPinBlock", QStringLiteral("PIN block (hex)"), TFieldReading::Hex);
    pinForm->addRow(QStringLiteral("Format"), PinFormat);
    pinForm->addRow(QStringLiteral("PIN"),
                    Row(pinPage, {{Pin, 1}, {new QLabel("PAN"), 0}, {Pan, 2}}));
    pinForm->addRow(QStringLiteral("PIN block (hex)"), PinBlock);
    auto* encryptPin =
        Button(pinPage, "DukptEncryptPin", QStringLiteral("Encrypt PIN"),
               QStringLiteral("The PIN block of the PIN (and PAN) under the PIN key"));
    auto* decryptPin =
        Button(pinPage, "DukptDecryptPin", QStringLiteral("Decrypt PIN"),
               QStringLiteral("Opens the PIN block with the PIN key, giving the PIN"));
    pinForm->addRow(QString(), Row(pinPage, {{encryptPin, 0}, {decryptPin, 0}, {new QWidget, 1}}));
    Operations->addTab(pinPage, QStringLiteral("PIN"));

    auto* macPage = new QWidget(Operations);
    auto* macForm = new QFormLayout(macPage);
    MacAlgorithm = Choice(macPage, "DukptMacAlgorithm",
                          {{"by scheme: retail for Triple-DES, CMAC for AES", kByKey},
                           {"retail (ISO 9797-1 algorithm 3)", int(DukptMacAlgorithm::Retail)},
                           {"CMAC", int(DukptMacAlgorithm::Cmac)}});
    MacLength = new QSpinBox(macPage);
    MacLength->setObjectName(QStringLiteral("DukptMacLength"));
    MacLength->setRange(3, 16);
    MacLength->setSpecialValueText(QStringLiteral("whole block"));
    MessageFormat =
        Choice(macPage, "DukptMessageFormat",
               {{"text", int(TFieldReading::Text)}, {"hex text", int(TFieldReading::Hex)}});
    Message = new TStrictMemo(TFieldReading::Text, QStringLiteral("Message"), macPage);
    Message->setObjectName(QStringLiteral("DukptMessage"));
    Message->setMaximumHeight(fontMetrics().height() * 4);
    connect(MessageFormat, &QComboBox::currentIndexChanged, this, [this] {
        Message->SetReading(static_cast<TFieldReading>(MessageFormat->currentData().toInt()));
    });
    auto* mac = Button(macPage, "DukptComputeMac", QStringLiteral("Compute MAC"),
                       QStringLiteral("The MAC of the message under the request or response "
                                      "MAC key"));
    macForm->addRow(QStringLiteral("Algorithm"),
                    Row(macPage, {{MacAlgorithm, 1}, {new QLabel("bytes"), 0}, {MacLength, 0}}));
    macForm->addRow(QStringLiteral("Message is"), MessageFormat);
    macForm->addRow(QStringLiteral("Message"), Message);
    macForm->addRow(QString(), Row(macPage, {{mac, 0}, {new QWidget, 1}}));
    Operations->addTab(macPage, QStringLiteral("MAC"));

    auto* dataPage = new QWidget(Operations);
    auto* dataForm = new QFormLayout(dataPage);
    Data = Field(dataPage, "DukptData", QStringLiteral("Data (hex)"), TFieldReading::Hex);
    Iv = Field(dataPage, "DukptIv", QStringLiteral("IV (hex)"), TFieldReading::Hex);
    Iv->setPlaceholderText(QStringLiteral("zeros"));
    auto* encryptData = Button(dataPage, "DukptEncryptData", QStringLiteral("Encrypt data"),
                               QStringLiteral("CBC under the request or response data key; "
                                              "whole blocks, no padding"));
    auto* decryptData = Button(dataPage, "DukptDecryptData", QStringLiteral("Decrypt data"),
                               QStringLiteral("CBC under the request or response data key"));
    dataForm->addRow(QStringLiteral("Data (hex)"), Data);
    dataForm->addRow(QStringLiteral("IV (hex)"), Iv);
    dataForm->addRow(QString(),
                     Row(dataPage, {{encryptData, 0}, {decryptData, 0}, {new QWidget, 1}}));
    Operations->addTab(dataPage, QStringLiteral("Data"));

    Operations->setObjectName(QStringLiteral("DukptOperations"));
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

    connect(next, &QPushButton::clicked, this, &TDukptTab::NextKsn);
    connect(derive, &QPushButton::clicked, this, &TDukptTab::DeriveKeys);
    connect(encryptPin, &QPushButton::clicked, this, &TDukptTab::EncryptPin);
    connect(decryptPin, &QPushButton::clicked, this, &TDukptTab::DecryptPin);
    connect(mac, &QPushButton::clicked, this, &TDukptTab::ComputeMac);
    connect(encryptData, &QPushButton::clicked, this, [this] { CipherData(true); });
    connect(decryptData, &QPushButton::clicked, this, [this] { CipherData(false); });
    // A table made from other fields than those shown would be a stale one.
    connect(BaseKey, &QLineEdit::textChanged, this, [this] {
        ClearKeyTable();
        ShowBaseKeyCheckValue();
    });
    connect(KeyKind, &QComboBox::currentIndexChanged, this, &TDukptTab::ClearKeyTable);
    connect(KsnField, &QLineEdit::textChanged, this, [this] {
        ClearKeyTable();
        ShowKsnParts();
        ShowBaseKeyCheckValue();
    });
    connect(WorkingKey, &QComboBox::currentIndexChanged, this, &TDukptTab::ClearKeyTable);
    connect(ShowKeys, &QCheckBox::toggled, this, &TDukptTab::ShowKeyColumn);
    connect(KeyTable, &QTableWidget::itemSelectionChanged, this, &TDukptTab::ShowSelectedKey);
    ShowKsnParts();
    ShowBaseKeyCheckValue();
}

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
    WorkingKey->setEnabled(true);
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
    WorkingKey->setEnabled(!tdes);
    std::string text = CounterText(ksn);
    if (const DukptError check = ksn.CheckCounter(); check != DukptError::None)
        text += ": " + DukptErrorText(check);
    text += tdes ? " \u00B7 Triple-DES, key set ID " : " \u00B7 AES, BDK ID ";
    text += BytesToHex(ksn.KeySetId());
    text += tdes ? ", device ID " : ", derivation ID ";
    text += ksn.DeviceIdText();
    KsnParts->setText(QString::fromStdString(text));
}

// The check value of the BDK or initial key as it is typed, by the method
// of the scheme that the KSN names: zeros for Triple-DES, CMAC for AES.
void TDukptTab::ShowBaseKeyCheckValue() {
    std::string key;
    std::string bytes;
    std::string problem;
    WipeOnExit wipeKey(key);
    Ksn ksn;
    if (!BaseKey->Read(key, problem) || key.empty() || !KsnField->Read(bytes, problem) ||
        Ksn::Parse(bytes, ksn) != DukptError::None) {
        BaseKeyCheckValue->clear();
        return;
    }
    DukptKeyType type = DukptKeyType::Tdes2;
    const bool fits =
        ksn.Scheme() == DukptScheme::Tdes ? key.size() == 16 : AesKeyTypeOf(key.size(), type);
    if (!fits) {
        BaseKeyCheckValue->setText(QString::fromStdString(ByteCount(key.size()) + ": " +
                                                          DukptErrorText(DukptError::BdkLength)));
        return;
    }
    std::string checkValue;
    DukptKcvMethod method = DukptKcvMethod::Zeros;
    DukptCheckValue(type, key, checkValue, method);
    BaseKeyCheckValue->setText(QString::fromStdString(ByteCount(key.size()) + ", KCV (" +
                                                      DukptKcvMethodName(method) + ") " +
                                                      BytesToHex(checkValue)));
}

bool TDukptTab::Load(TDukpt& dukpt) {
    std::string key;
    std::string bytes;
    WipeOnExit wipeKey(key);
    if (!Read(*BaseKey, key) || !Read(*KsnField, bytes)) return false;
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
    if (error == DukptError::BdkLength || error == DukptError::InitialKeyLength)
        return fail(std::string(initialKey ? "Initial key: " : "BDK: ") + ByteCount(key.size()) +
                    ": " + DukptErrorText(error));
    if (error != DukptError::None)
        return fail("KSN: counter " + CounterText(ksn) + ": " + DukptErrorText(error));
    if (ksn.Scheme() == DukptScheme::Aes) {
        const auto type = static_cast<DukptKeyType>(WorkingKey->currentData().toInt());
        if (dukpt.SetWorkingKeyType(type) != DukptError::None)
            return fail("Working keys: " + TypeCaption(type).toStdString() +
                        " is stronger than the " + (initialKey ? "initial key" : "BDK") + " (" +
                        TypeCaption(dukpt.WorkingKeyType()).toStdString() + ")");
    }
    return true;
}

void TDukptTab::DeriveKeys() {
    TDukpt dukpt;
    if (!Load(dukpt)) return ClearKeyTable();
    const std::vector<DukptKeyReport> keys = dukpt.AllKeys();
    const QFont hex = FixedPitchFont(font());
    ClearKeyTable();
    KeyTable->setRowCount(static_cast<int>(keys.size()));
    const bool show = ShowKeys->isChecked();
    for (int row = 0; row < KeyTable->rowCount(); ++row) {
        const DukptKeyReport& report = keys[static_cast<std::size_t>(row)];
        const auto cell = [&](Column column, const std::string& text, bool fixed) {
            auto* item = new QTableWidgetItem(QString::fromStdString(text));
            if (fixed) item->setFont(hex);
            KeyTable->setItem(row, column, item);
        };
        cell(NameColumn, report.name, false);
        cell(TypeColumn, TypeCaption(report.type).toStdString(), false);
        cell(MethodColumn, DukptKcvMethodName(report.method), false);
        cell(CheckValueColumn, BytesToHex(report.checkValue), true);
        cell(KeyColumn, show ? BytesToHex(report.key) : "", true);
    }
    KeyTable->resizeColumnsToContents();
    ShowMessage("The keys of counter " + CounterText(dukpt.KsnOf()) +
                (show ? "" : "; \"Show keys\" shows the keys themselves"));
}

void TDukptTab::ShowKeyColumn() {
    const bool show = ShowKeys->isChecked();
    KeyTable->setColumnHidden(KeyColumn, !show);
    if (show) {
        // The keys are derived again rather than kept: none stays in memory
        // while the table shows only check values.
        if (KeyTable->rowCount() > 0) DeriveKeys();
        return;
    }
    for (int row = 0; row < KeyTable->rowCount(); ++row) {
        if (QTableWidgetItem* item = KeyTable->item(row, KeyColumn)) item->setText(QString());
    }
    SelectedKey->Clear();
}

void TDukptTab::ShowSelectedKey() {
    const QList<QTableWidgetItem*> chosen = KeyTable->selectedItems();
    QTableWidgetItem* item =
        chosen.isEmpty() ? nullptr : KeyTable->item(chosen.front()->row(), KeyColumn);
    if (!ShowKeys->isChecked() || item == nullptr) return SelectedKey->Clear();
    SelectedKey->SetText(item->text().toStdString());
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
        return ShowMessage("KSN: counter " + CounterText(ksn) +
                           (ksn.Counter() == LastCounter(ksn.Scheme())
                                ? " is the last one; no counter follows"
                                : ": " + DukptErrorText(DukptError::CounterPastEnd)));
    }
    const bool derived = KeyTable->rowCount() > 0;
    ClearResults();
    KsnField->SetText(BytesToHex(next.Bytes()));
    if (derived) return DeriveKeys();
    ShowMessage("Counter " + CounterText(next));
}

void TDukptTab::EncryptPin() {
    TDukpt dukpt;
    std::string pin;
    std::string pan;
    WipeOnExit wipePin(pin);
    const int chosen = PinFormat->currentData().toInt();
    if (!Load(dukpt) || !Read(*Pin, pin) || (chosen != 1 && !Read(*Pan, pan))) return;
    const int format = chosen == kByKey ? dukpt.DefaultPinFormat() : chosen;
    std::string block;
    if (const DukptError error = dukpt.EncryptPin(format, pin, pan, block);
        error != DukptError::None) {
        ClearResults();
        return ShowMessage(DukptErrorText(error));
    }
    ClearResults();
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
    const int format = chosen == kByKey ? dukpt.DefaultPinFormat() : chosen;
    std::string pin;
    std::string why;
    WipeOnExit wipePin(pin);
    const DukptError error = dukpt.DecryptPin(format, block, pan, pin, &why);
    ClearResults();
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
    const DukptMacAlgorithm algorithm = chosen != kByKey ? static_cast<DukptMacAlgorithm>(chosen)
                                        : dukpt.Scheme() == DukptScheme::Tdes
                                            ? DukptMacAlgorithm::Retail
                                            : DukptMacAlgorithm::Cmac;
    const std::size_t length = MacLength->value() == MacLength->minimum()
                                   ? dukpt.WorkingBlockSize()
                                   : static_cast<std::size_t>(MacLength->value());
    const bool response = Direction->currentData().toInt() == 1;
    std::string mac;
    const DukptError error = dukpt.Mac(response, algorithm, message, length, mac);
    ClearResults();
    if (error != DukptError::None) return ShowMessage(DukptErrorText(error));
    MacResult->SetText(BytesToHex(mac));
    ShowMessage(std::string(algorithm == DukptMacAlgorithm::Retail ? "Retail MAC" : "CMAC") +
                " of " + ByteCount(message.size()) + " under the " +
                (response ? "response" : "request") + " MAC key of counter " +
                CounterText(dukpt.KsnOf()));
}

void TDukptTab::CipherData(bool encrypt) {
    TDukpt dukpt;
    std::string data;
    std::string iv;
    WipeOnExit wipeData(data);
    if (!Load(dukpt) || !Read(*Data, data) || !Read(*Iv, iv)) return;
    if (iv.empty()) iv.assign(dukpt.WorkingBlockSize(), '\0');
    const bool response = Direction->currentData().toInt() == 1;
    std::string result;
    WipeOnExit wipeResult(result);
    const DukptError error = encrypt ? dukpt.EncryptData(response, iv, data, result)
                                     : dukpt.DecryptData(response, iv, data, result);
    ClearResults();
    if (error != DukptError::None) {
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
