// SPDX-License-Identifier: Apache-2.0
#pragma once

// The operation pages of the DUKPT tab, one form each: the PIN page (format,
// PIN, PAN, PIN block), the MAC page (algorithm, length, message) and the
// data page (data, IV), each with its buttons. The tab keeps the fields and
// connects the buttons to its commands.

class QComboBox;
class QPushButton;
class QSpinBox;
class QWidget;

namespace keymint {

class TStrictField;
class TStrictMemo;

// A choice that follows the scheme or the working key: the PIN block
// format and the MAC algorithm "by key".
inline constexpr int kDukptByKey = -1;

struct TDukptPinPage {
    QWidget* page;
    QComboBox* format;  // kDukptByKey, or the format's number
    TStrictField* pin;
    TStrictField* pan;
    TStrictField* block;
    QPushButton* encrypt;
    QPushButton* decrypt;
};

struct TDukptMacPage {
    QWidget* page;
    QComboBox* algorithm;  // kDukptByKey, or a DukptMacAlgorithm
    QSpinBox* length;      // its lowest value stands for the whole block
    QComboBox* messageFormat;
    TStrictMemo* message;
    QPushButton* compute;
};

struct TDukptDataPage {
    QWidget* page;
    TStrictField* data;
    TStrictField* iv;  // empty for zeros
    QPushButton* encrypt;
    QPushButton* decrypt;
};

TDukptPinPage MakeDukptPinPage(QWidget* parent);
TDukptMacPage MakeDukptMacPage(QWidget* parent);
TDukptDataPage MakeDukptDataPage(QWidget* parent);

}  // namespace keymint
