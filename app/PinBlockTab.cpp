// SPDX-License-Identifier: Apache-2.0
#include "app/PinBlockTab.h"

#include <QComboBox>
#include <QPushButton>

#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/PinBlock.h"

namespace keymint {

// Builds and opens PIN blocks from the fields of one workbench tab. The constructor ties one
// button to Build and one to Open; each reads the key first, then the PIN or the block, then the
// PAN, and gives up at the first that does not read. The cipher work is left to TPinBlock, whose
// nonzero codes go to ShowError with their text. A built block, and an opened one whether or not
// it passed its checks, then goes through ShowFields, which takes it apart into the two clear
// fields.
TPinBlockTab::TPinBlockTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent) {
    AddKeySource(link.chosenKey, QStringLiteral("Key chosen under \"Use key\""));
    Format = AddChoice("PinFormat", QStringLiteral("Format"),
                       {{"ISO 0", Iso0Format},
                        {"ISO 1", Iso1Format},
                        {"ISO 3", Iso3Format},
                        {"ISO 4 (AES key)", Iso4Format}});
    Pin = AddField("Pin", QStringLiteral("PIN"), TFieldReading::Digits);
    Pan = AddField("Pan", QStringLiteral("PAN"), TFieldReading::Digits);
    Block = AddField("PinBlock", QStringLiteral("PIN block (hex)"), TFieldReading::Hex);
    connect(AddButton("BuildPinBlock", QStringLiteral("Build PIN block"),
                      QStringLiteral("Enciphers the PIN (with the PAN) into a PIN block")),
            &QPushButton::clicked, this, &TPinBlockTab::Build);
    connect(AddButton("OpenPinBlock", QStringLiteral("Open PIN block"),
                      QStringLiteral("Deciphers the PIN block and checks it, giving the PIN")),
            &QPushButton::clicked, this, &TPinBlockTab::Open);
    BlockResult = AddResult("PinBlockResult", QStringLiteral("PIN block"), TResultKind::Hex);
    PinResult = AddResult("PinResult", QStringLiteral("PIN"), TResultKind::Text);
    PinField = AddResult("PinFieldResult", QStringLiteral("Clear PIN field"), TResultKind::Hex);
    PanField = AddResult("PanFieldResult", QStringLiteral("PAN field"), TResultKind::Hex);
}

// For ISO 1 this succeeds without looking at the PAN field and leaves pan as it came in, empty
// from both callers, so text left over in that field cannot stop a format that does not use it.
bool TPinBlockTab::ReadPan(std::string& pan) {
    if (Format->currentData().toInt() == Iso1Format) return true;
    return Read(*Pan, pan);
}

void TPinBlockTab::ShowFields(const std::string& key, const std::string& block,
                              const std::string& pan) {
    std::string pinField;
    std::string panField;
    // Declared after pinField and so destroyed before it: the wipe runs while the string still
    // exists. The early return below is covered as well.
    WipeOnExit wipePinField(pinField);
    // A nonzero code is passed over in silence, and the two results keep what the caller left in
    // them.
    if (TPinBlock(0).Fields(static_cast<TPinFormat>(Format->currentData().toInt()), key, block, pan,
                            pinField, panField) != 0)
        return;
    PinField->SetText(BytesToHex(pinField));
    PanField->SetText(BytesToHex(panField));
}

void TPinBlockTab::Build() {
    std::string key;
    std::string pin;
    std::string pan;
    WipeOnExit wipeKey(key);
    WipeOnExit wipePin(pin);
    if (!ReadKey(key) || !Read(*Pin, pin) || !ReadPan(pan)) return;
    const TPinBlock pinBlock(0);
    std::string block;
    const std::int32_t n = pinBlock.Build(static_cast<TPinFormat>(Format->currentData().toInt()),
                                          key, pin, pan, block);
    if (n != 0) return ShowError(n, pinBlock.ErrorText(n));
    // Must come before the new values are set, since it would empty them too. It also removes the
    // PIN of an earlier Open, which Build does not overwrite.
    ClearResults();
    Block->SetText(BytesToHex(block));
    BlockResult->SetText(BytesToHex(block));
    ShowFields(key, block, pan);
    ShowMessage("PIN block built; the PIN block field holds it for Open");
}

void TPinBlockTab::Open() {
    std::string key;
    std::string block;
    std::string pan;
    WipeOnExit wipeKey(key);
    if (!ReadKey(key) || !Read(*Block, block) || !ReadPan(pan)) return;
    const TPinBlock pinBlock(0);
    std::string pin;
    WipeOnExit wipePin(pin);
    const std::int32_t n =
        pinBlock.Open(static_cast<TPinFormat>(Format->currentData().toInt()), key, block, pan, pin);
    // A block that fails its checks still shows its clear fields: they tell
    // a wrong key from a wrong PAN.
    if (n != 0) {
        ShowError(n, pinBlock.ErrorText(n));
    } else {
        ClearResults();
        PinResult->SetText(pin);
        ShowMessage("PIN block opened");
    }
    // Comes last on both paths: ClearResults, and the clearing that goes with a failed command,
    // would otherwise empty the two fields again.
    ShowFields(key, block, pan);
}

}  // namespace keymint
