// SPDX-License-Identifier: Apache-2.0
#include "app/StatusLine.h"

#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>

#include "app/FormMain.h"
#include "app/StatusText.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTBase64.h"
#include "codecs/UTHHexUtilities.h"
#include "ep2/SECep2Security.h"

namespace keymint {
namespace {

constexpr std::size_t kBlock = 8;

// Bytes shown as hex text by BytesToHex: pairs and single blanks.
std::size_t HexTextBytes(std::size_t characters) { return (characters + 1) / 3; }

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TStatusLine::TStatusLine(TForm1& form)
    : QObject(&form), FForm(form), FCommand(new QLabel), FKey(new QLabel) {
    FCommand->setObjectName(QStringLiteral("StatusCommand"));
    FKey->setObjectName(QStringLiteral("StatusKey"));
    FCommand->setTextFormat(Qt::PlainText);
    FKey->setTextFormat(Qt::PlainText);
    form.StatusBar()->addWidget(FCommand, 1);
    form.StatusBar()->addPermanentWidget(FKey);

    for (TEdit* field :
         {form.Edit1, form.Edit7, form.Edit8, form.Edit9, form.Edit10, form.Edit11}) {
        connect(field, &QLineEdit::textChanged, this, &TStatusLine::UpdateKey);
    }
    for (QRadioButton* item : form.RadioGroup1->findChildren<QRadioButton*>()) {
        connect(item, &QRadioButton::toggled, this, &TStatusLine::UpdateKey);
    }
    // Connected after the buttons' own handlers, so these run once a command is done.
    for (TButton* button :
         {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5, form.Button6,
          form.Button7, form.Button8, form.Button9, form.Button10, form.Button11}) {
        connect(button, &QPushButton::clicked, this, [this, button] { Explain(button); });
    }
    UpdateKey();
}

QString TStatusLine::KeyText() const { return FKey->text(); }
QString TStatusLine::CommandText() const { return FCommand->text(); }
void TStatusLine::ShowMessage(const QString& text) { FCommand->setText(text); }

void TStatusLine::UpdateKey() {
    emit KeyChanged();
    const int index = FForm.RadioGroup1->ItemIndex();
    if (index < 0) {
        FKey->setText(QStringLiteral("No key chosen under \"Use key\""));
        return;
    }
    const QString name = FForm.RadioGroup1->findChildren<QRadioButton*>().at(index)->text();
    std::string key = FForm.GetSelectedKey();
    WipeOnExit wipeKey(key);
    FKey->setText(Utf8(DescribeKey(name.toStdString(), key)));
}

void TStatusLine::Explain(const QObject* button) {
    std::string text;
    if (button == FForm.Button3) {
        const std::string message = FForm.Memo2->Text();
        text = "Tripple DES Encrypt: " + ExplainEncryption(message, "");
    } else if (button == FForm.Button10) {
        const std::string messageText = FForm.Memo2->Text();
        text = "3DES Encrypt Hex: " + ExplainEncryption(HexToBytes(messageText), messageText);
    } else if (button == FForm.Button4 || button == FForm.Button11) {
        text = ExplainDecryption(button);
    } else {
        text = ExplainConversion(button);
    }
    FCommand->setText(Utf8(text));
}

std::string TStatusLine::ExplainConversion(const QObject* button) const {
    if (button == FForm.Button5) {
        const std::string keyText = FForm.Edit1->Text();
        std::string key = HexToBytes(keyText);
        WipeOnExit wipeKey(key);
        if (key.size() == 16) return "Generate Variants: five variants of the 16-byte key";
        return "Generate Variants: no variants, the key holds " + ByteCount(key.size()) +
               "; a double-length key has 16" + HexSkipNote(keyText);
    }
    if (button == FForm.Button1) {
        const std::string hex = FForm.Edit2->Text();
        const std::size_t bytes = HexToBytes(hex).size();
        return "Hex to Base64: " + ByteCount(bytes) + " as " + std::to_string((bytes + 2) / 3 * 4) +
               " Base64 characters" + HexSkipNote(hex);
    }
    if (button == FForm.Button2) {
        const std::string text = FForm.Edit3->Text();
        std::string bytes;
        const std::uint8_t code = TUTBase64().Decode(text, bytes);
        if (code == 0) return "Base64 to Hex: " + ByteCount(bytes.size());
        return "Base64 to Hex: " + DescribeBase64Fault(text, code, bytes.size());
    }
    if (button == FForm.Button9) return "ASCIIToHex: " + ByteCount(FForm.Memo2->Text().size());
    if (button == FForm.Button8) {
        const std::string hex = FForm.Memo3->Text();
        const std::string bytes = HexToBytes(hex);
        std::string text = "HexToASCII: " + ByteCount(bytes.size());
        const std::size_t zero = bytes.find('\0');
        if (zero != std::string::npos) {
            text += "; the left memo shows only the " + ByteCount(zero) + " before a zero byte";
        }
        return text + HexSkipNote(hex);
    }
    if (button == FForm.Button6) return "Clear: the left memo is empty";
    return "Clear: the right memo is empty";
}

// The error that Encrypt3DES gives follows from the lengths alone.
std::string TStatusLine::ExplainEncryption(const std::string& message,
                                           const std::string& messageText) const {
    std::string key = FForm.GetSelectedKey();
    WipeOnExit wipeKey(key);
    const bool padding = FForm.CheckBox1->Checked();
    const std::string skipped = HexSkipNote(messageText);
    if (key.size() != 16)
        return DescribeErrorNumber(EncryptKeyLengthError, key.size(), message.size(), padding) +
               skipped;
    const std::size_t padded = PaddedLength(message.size(), padding);
    if (padded > kLongestPaddedMessage) {
        return DescribeErrorNumber(MessageTooLongError, key.size(), message.size(), padding) +
               skipped;
    }
    return ByteCount(message.size()) + " of message, " + ByteCount(padded) + " of cipher text" +
           skipped;
}

std::string TStatusLine::ExplainDecryption(const QObject* button) const {
    const std::string name =
        button == FForm.Button4 ? "Triple DES Decrypt: " : "3DES Decrypt Hex: ";
    const std::string cipherHex = FForm.Memo3->Text();
    const std::string cipherText = HexToBytes(cipherHex);
    const std::string skipped = HexSkipNote(cipherHex);
    std::string key = FForm.GetSelectedKey();
    WipeOnExit wipeKey(key);
    const bool padding = FForm.CheckBox1->Checked();
    if (key.size() != 16) {
        return name +
               DescribeErrorNumber(DecryptKeyLengthError, key.size(), cipherText.size(), padding) +
               skipped;
    }
    if (cipherText.size() % kBlock != 0) {
        return name +
               DescribeErrorNumber(CipherTextLengthError, key.size(), cipherText.size(), padding) +
               skipped;
    }
    // The message's length from its hex, which both commands write last.
    // "< Triple DES Decrypt" writes the message, CR LF and the hex; a zero
    // byte in the message cuts that short, and then only decrypting tells.
    const std::string shown = FForm.Memo2->Text();
    std::size_t messageBytes = HexTextBytes(shown.size());
    if (button == FForm.Button4) {
        const std::size_t hexStart = shown.rfind("\r\n");
        const std::string hex = hexStart == std::string::npos ? "" : shown.substr(hexStart + 2);
        std::string message = HexToBytes(hex);
        if (hexStart != std::string::npos && shown.compare(0, hexStart, message) == 0) {
            messageBytes = message.size();
        } else {
            TSECep2Security(0).Decrypt3DES(cipherText, key, padding, message);
            messageBytes = message.size();
        }
        SecureWipe(message);
    }
    if (messageBytes == 0 && !cipherText.empty() && padding) {
        std::string raw;
        TSECep2Security(0).Decrypt3DES(cipherText, key, false, raw);
        const bool marker = raw.find('\x80') != std::string::npos;
        SecureWipe(raw);
        if (!marker) {
            return name + "no $80 marker in the " + ByteCount(cipherText.size()) +
                   " decrypted, so the whole message was dropped: wrong key or variant, or "
                   "padding off at the sender?" +
                   skipped;
        }
    }
    return name + ByteCount(cipherText.size()) + " of cipher text, " + ByteCount(messageBytes) +
           " of message" + skipped;
}

}  // namespace keymint
