// SPDX-License-Identifier: Apache-2.0
#include "app/DukptPages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/StrictField.h"
#include "app/WorkbenchTab.h"
#include "payment/dukpt/Dukpt.h"

namespace keymint {

// Builds the PIN, MAC and data pages of the DUKPT forms. Each function makes a page widget under
// the given parent, lays its fields and buttons out in a form, and returns a struct of plain
// pointers to them. The buttons' clicks aren't connected here; that is left to the caller, who
// gets the pointers for it. The one connection made here keeps the MAC message's reading in step
// with its format choice.
TDukptPinPage MakeDukptPinPage(QWidget* parent) {
    TDukptPinPage p;
    p.page = new QWidget(parent);
    auto* pinForm = new QFormLayout(p.page);
    // Each entry carries its format number as data, which differs from its position: "ISO 0" is at
    // index 1 but carries 0. kDukptByKey has to stay distinct from the numbers 0, 1, 3 and 4.
    p.format = TWorkbenchTab::Choice(p.page, "DukptPinFormat",
                                     {{"by key: ISO 0, or ISO 4 for AES", kDukptByKey},
                                      {"ISO 0", 0},
                                      {"ISO 1", 1},
                                      {"ISO 3", 3},
                                      {"ISO 4", 4}});
    p.pin = TWorkbenchTab::Field(p.page, "DukptPin", QStringLiteral("PIN"), TFieldReading::Digits);
    p.pan = TWorkbenchTab::Field(p.page, "DukptPan", QStringLiteral("PAN"), TFieldReading::Digits);
    p.block = TWorkbenchTab::Field(p.page, "DukptPinBlock", QStringLiteral("PIN block (hex)"),
                                   TFieldReading::Hex);
    pinForm->addRow(QStringLiteral("Format"), p.format);
    pinForm->addRow(QStringLiteral("PIN"),
                    TWorkbenchTab::Row(p.page, {{p.pin, 1}, {new QLabel("PAN"), 0}, {p.pan, 2}}));
    pinForm->addRow(QStringLiteral("PIN block (hex)"), p.block);
    p.encrypt = TWorkbenchTab::Button(
        p.page, "DukptEncryptPin", QStringLiteral("Encrypt PIN"),
        QStringLiteral("The PIN block of the PIN (and PAN) under the PIN key"));
    p.decrypt = TWorkbenchTab::Button(
        p.page, "DukptDecryptPin", QStringLiteral("Decrypt PIN"),
        QStringLiteral("Opens the PIN block with the PIN key, giving the PIN"));
    pinForm->addRow(QString(),
                    TWorkbenchTab::Row(p.page, {{p.encrypt, 0}, {p.decrypt, 0}, {new QWidget, 1}}));
    return p;
}

// The parent must not be null here, as its font metrics set the height of the message memo.
TDukptMacPage MakeDukptMacPage(QWidget* parent) {
    TDukptMacPage p;
    p.page = new QWidget(parent);
    auto* macForm = new QFormLayout(p.page);
    // The enum values are stored as plain ints beside kDukptByKey, so that value must not equal
    // either algorithm's.
    p.algorithm =
        TWorkbenchTab::Choice(p.page, "DukptMacAlgorithm",
                              {{"by scheme: retail for Triple-DES, CMAC for AES", kDukptByKey},
                               {"retail (ISO 9797-1 algorithm 3)", int(DukptMacAlgorithm::Retail)},
                               {"CMAC", int(DukptMacAlgorithm::Cmac)}});
    p.length = new QSpinBox(p.page);
    p.length->setObjectName(QStringLiteral("DukptMacLength"));
    // The spin box shows its special text at the minimum, so 3 stands for "whole block" and 4 to
    // 16 are real byte counts. Qt moves the initial 0 up to 3, so the page opens on "whole block".
    // Changing the minimum moves the value that carries this meaning.
    p.length->setRange(3, 16);
    p.length->setSpecialValueText(QStringLiteral("whole block"));
    p.messageFormat = TWorkbenchTab::Choice(
        p.page, "DukptMessageFormat",
        {{"text", int(TFieldReading::Text)}, {"hex text", int(TFieldReading::Hex)}});
    // Starts in the Text reading to match the first entry of the format choice; the connection
    // below reacts only to later changes.
    p.message = new TStrictMemo(TFieldReading::Text, QStringLiteral("Message"), p.page);
    p.message->setObjectName(QStringLiteral("DukptMessage"));
    p.message->setMaximumHeight(parent->fontMetrics().height() * 4);
    // The lambda copies the two pointers because p is a local that is returned by value; a
    // reference to it would dangle. With the memo as context object, Qt drops the connection when
    // the memo is destroyed.
    QObject::connect(
        p.messageFormat, &QComboBox::currentIndexChanged, p.message,
        [format = p.messageFormat, message = p.message] {
            message->SetReading(static_cast<TFieldReading>(format->currentData().toInt()));
        });
    p.compute =
        TWorkbenchTab::Button(p.page, "DukptComputeMac", QStringLiteral("Compute MAC"),
                              QStringLiteral("The MAC of the message under the request or response "
                                             "MAC key"));
    macForm->addRow(
        QStringLiteral("Algorithm"),
        TWorkbenchTab::Row(p.page, {{p.algorithm, 1}, {new QLabel("bytes"), 0}, {p.length, 0}}));
    macForm->addRow(QStringLiteral("Message is"), p.messageFormat);
    macForm->addRow(QStringLiteral("Message"), p.message);
    macForm->addRow(QString(), TWorkbenchTab::Row(p.page, {{p.compute, 0}, {new QWidget, 1}}));
    return p;
}

TDukptDataPage MakeDukptDataPage(QWidget* parent) {
    TDukptDataPage p;
    p.page = new QWidget(parent);
    auto* dataForm = new QFormLayout(p.page);
    p.data =
        TWorkbenchTab::Field(p.page, "DukptData", QStringLiteral("Data (hex)"), TFieldReading::Hex);
    p.iv = TWorkbenchTab::Field(p.page, "DukptIv", QStringLiteral("IV (hex)"), TFieldReading::Hex);
    // The placeholder is only displayed: an untouched field still reads as empty, so the code that
    // uses it has to supply the zero IV itself.
    p.iv->setPlaceholderText(QStringLiteral("zeros"));
    p.encrypt = TWorkbenchTab::Button(p.page, "DukptEncryptData", QStringLiteral("Encrypt data"),
                                      QStringLiteral("CBC under the request or response data key; "
                                                     "whole blocks, no padding"));
    p.decrypt = TWorkbenchTab::Button(p.page, "DukptDecryptData", QStringLiteral("Decrypt data"),
                                      QStringLiteral("CBC under the request or response data key"));
    dataForm->addRow(QStringLiteral("Data (hex)"), p.data);
    dataForm->addRow(QStringLiteral("IV (hex)"), p.iv);
    dataForm->addRow(
        QString(), TWorkbenchTab::Row(p.page, {{p.encrypt, 0}, {p.decrypt, 0}, {new QWidget, 1}}));
    return p;
}

}  // namespace keymint
