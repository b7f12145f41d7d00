// SPDX-License-Identifier: Apache-2.0
#include "app/MacTab.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "app/FieldLook.h"
#include "app/KeyTypeChoice.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/Mac.h"

namespace keymint {

// Builds a form that computes a MAC over a typed message, and runs the computation when its button
// is pressed. The constructor lays out the rows in the order they are added and gives the choices
// their enum values as item data. Compute reads the key and message, settles the key's type, casts
// the chosen data back to enums and hands all of it to TMac; a step that fails ends the run with a
// message.
TMacTab::TMacTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent), Length(new QSpinBox(this)) {
    AddKeySource(link.chosenKey, QStringLiteral("Key chosen under \"Use key\""));
    KeyType = new TKeyTypeChoice("Mac", this);
    AddRow(QStringLiteral("Key type"), KeyType);
    KeySource()->SetTypeChoice(KeyType);
    connect(KeyType, &TKeyTypeChoice::Changed, KeySource(), &TKeySource::Refresh);
    Algorithm = AddChoice("Algorithm", QStringLiteral("Algorithm"),
                          {{"1: CBC-MAC", CbcMacAlgorithm},
                           {"3: retail MAC", RetailMacAlgorithm},
                           {"5: CMAC", CmacAlgorithm}});
    Padding = AddChoice("Padding", QStringLiteral("Padding method"),
                        {{"1: zeros", ZeroPadding},
                         {"2: $80, then zeros", BitPadding},
                         {"3: length block", LengthPadding}});
    Length->setObjectName(QStringLiteral("MacLength"));
    // The range does not follow the algorithm or key type, so a length above 8 can stand beside
    // any choice and reaches TMac::Compute as it is.
    Length->setRange(static_cast<int>(TMac::kMinLength), static_cast<int>(TMac::kMaxAesLength));
    Length->setToolTip(QStringLiteral("4 to 8 bytes; CMAC under AES up to 16"));
    Length->setValue(static_cast<int>(TMac::kMaxLength));
    TidyWhenEdited(*Length);
    AddRow(QStringLiteral("MAC bytes"), Length);
    MessageFormat =
        AddChoice("MacMessageFormat", QStringLiteral("Message is"),
                  {{"hex text", int(TFieldReading::Hex)}, {"text", int(TFieldReading::Text)}});
    // Starts as hex to match the first item of the choice above; the handler below runs only when
    // the index changes.
    Message = AddMemo("MacMessage", QStringLiteral("Message"), TFieldReading::Hex);
    connect(MessageFormat, &QComboBox::currentIndexChanged, this, [this] {
        Message->SetReading(static_cast<TFieldReading>(MessageFormat->currentData().toInt()));
    });
    connect(AddButton("ComputeMac", QStringLiteral("Compute MAC"),
                      QStringLiteral("The MAC of the message under the key")),
            &QPushButton::clicked, this, &TMacTab::Compute);
    Mac = AddResult("MacResult", QStringLiteral("MAC"), TResultKind::Hex);
}

void TMacTab::Compute() {
    std::string key;
    std::string message;
    // Set up before the key is read, so that every return below passes through it.
    WipeOnExit wipeKey(key);
    if (!ReadKey(key) || !Read(*Message, message)) return;
    // Qualified because the member KeyType hides the type's name here.
    keymint::KeyType type = keymint::KeyType::Tdes;
    std::string problem;
    if (!KeyType->TypeOf(key.size(), type, problem)) {
        // Takes away an earlier MAC, which would otherwise stand beside a message about another
        // key.
        ClearResults();
        return ShowMessage("Key: " + problem);
    }
    TMac mac(0);
    std::string result;
    const std::int32_t n =
        mac.Compute(static_cast<TMacAlgorithm>(Algorithm->currentData().toInt()),
                    static_cast<TMacPadding>(Padding->currentData().toInt()), type, key, message,
                    static_cast<std::size_t>(Length->value()), result);
    if (n != 0) return ShowError(n, mac.ErrorText(n));
    Mac->SetText(BytesToHex(result));
    ShowMessage("MAC of " + ByteCount(message.size()) + " of message");
}

}  // namespace keymint
