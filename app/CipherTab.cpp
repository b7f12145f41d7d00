// SPDX-License-Identifier: Apache-2.0
#include "app/CipherTab.h"

#include <QComboBox>
#include <QPushButton>

#include "app/KeyTypeChoice.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/BlockModes.h"
#include "payment/Padding.h"

namespace keymint {

// Runs test data through a block cipher under the chosen key. Both buttons lead to Run, which
// reads the inputs afresh, checks key, IV and data length in turn, and shows either one message or
// the result as hex. A failed check returns before any output is shown.
TCipherTab::TCipherTab(const TMainWindowLink& link, QWidget* parent) : TWorkbenchTab(link, parent) {
    AddKeySource(link.chosenKey, QStringLiteral("Key chosen under \"Use key\""));
    KeyType = new TKeyTypeChoice("Cipher", this);
    AddRow(QStringLiteral("Key type"), KeyType);
    KeySource()->SetTypeChoice(KeyType);
    connect(KeyType, &TKeyTypeChoice::Changed, KeySource(), &TKeySource::Refresh);
    Mode = AddChoice("CipherMode", QStringLiteral("Mode"), {{"CBC", 1}, {"ECB", 0}});
    Padding = AddChoice("CipherPadding", QStringLiteral("Padding"),
                        {{"none: whole blocks only", int(Padding::None)},
                         {"zeros", int(Padding::Zeros)},
                         {"iso7816: 80, then zeros", int(Padding::Iso7816)},
                         {"pkcs7", int(Padding::Pkcs7)}});
    Iv = AddField("CipherIv", QStringLiteral("IV (hex)"), TFieldReading::Hex);
    Iv->setPlaceholderText(QStringLiteral("zeros (CBC only)"));
    DataFormat =
        AddChoice("CipherDataFormat", QStringLiteral("Data is"),
                  {{"hex text", int(TFieldReading::Hex)}, {"text", int(TFieldReading::Text)}});
    // The memo starts out reading hex, and the handler below runs only when the choice changes.
    // This reading therefore has to match the entry of DataFormat chosen at the start.
    Data = AddMemo("CipherData", QStringLiteral("Data"), TFieldReading::Hex);
    connect(DataFormat, &QComboBox::currentIndexChanged, this, [this] {
        Data->SetReading(static_cast<TFieldReading>(DataFormat->currentData().toInt()));
    });
    connect(AddButton("CipherEncrypt", QStringLiteral("Encrypt"),
                      QStringLiteral("Pads the data, then enciphers it under the key")),
            &QPushButton::clicked, this, [this] { Run(true); });
    connect(AddButton("CipherDecrypt", QStringLiteral("Decrypt"),
                      QStringLiteral("Deciphers the data under the key, then takes the padding "
                                     "off and checks it")),
            &QPushButton::clicked, this, [this] { Run(false); });
    Result = AddResult("CipherResult", QStringLiteral("Result"), TResultKind::Long);
}

void TCipherTab::Run(bool encrypt) {
    std::string key;
    std::string iv;
    std::string data;
    WipeOnExit wipeKey(key);
    WipeOnExit wipeData(data);
    if (!ReadKey(key) || !Read(*Iv, iv) || !Read(*Data, data)) return;
    const auto fail = [this](const std::string& text) {
        ClearResults();
        ShowMessage(text);
    };
    keymint::KeyType type = keymint::KeyType::Tdes;
    std::string problem;
    if (!KeyType->TypeOf(key.size(), type, problem)) return fail("Key: " + problem);
    auto cipher = MakeBlockCipher(type, key);
    const std::size_t block = cipher->BlockSize();
    const bool cbc = Mode->currentData().toInt() == 1;
    // An IV typed in ECB is refused, not ignored, so that nobody takes it to have had an effect.
    if (!cbc && !iv.empty()) return fail("IV: ECB takes no IV");
    // The length of the zero IV depends on the cipher, 8 bytes for DES and Triple-DES and 16 for
    // AES, so the cipher has to be made first. In ECB the IV is filled too but goes unused.
    if (iv.empty()) iv.assign(block, '\0');
    if (iv.size() != block)
        return fail("IV: " + ByteCount(iv.size()) + ", an IV is one block of " +
                    std::to_string(block) + " bytes");
    const auto padding = static_cast<keymint::Padding>(Padding->currentData().toInt());
    std::string result;
    WipeOnExit wipeResult(result);
    // Only encryption pads here, so the length check below serves both directions. With 8-byte
    // blocks, 10 bytes under pkcs7 grow to 16 and pass; 10 bytes to decrypt are refused.
    std::string work = encrypt ? Pad(padding, data, block) : data;
    WipeOnExit wipeWork(work);
    if (work.size() % block != 0)
        return fail("Data: " + ByteCount(work.size()) + ", not whole " + std::to_string(block) +
                    "-byte blocks" + (encrypt ? " (padding none)" : ""));
    if (encrypt) {
        result = cbc ? EncryptCbc(*cipher, iv, work) : EncryptEcb(*cipher, work);
    } else {
        // plain still carries its padding. Unpad puts the bare data into result, so both
        // directions end with their output there.
        std::string plain = cbc ? DecryptCbc(*cipher, iv, work) : DecryptEcb(*cipher, work);
        WipeOnExit wipePlain(plain);
        // A block cipher deciphers under any key without complaint. A wrong key or IV can show up
        // only as padding that does not fit, hence the hint in the message.
        if (!Unpad(padding, plain, block, result, problem))
            return fail("Padding: " + problem + " (wrong key, IV, mode or padding?)");
    }
    ClearResults();
    Result->SetText(BytesToHex(result));
    // The count is that of the bytes entered, not of the result: 10 bytes padded to 16 are
    // reported as 10.
    ShowMessage(std::string(encrypt ? "Encrypted " : "Decrypted ") + ByteCount(data.size()) +
                " in " + (cbc ? "CBC" : "ECB") + " with padding " + PaddingName(padding));
}

}  // namespace keymint
