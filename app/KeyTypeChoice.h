// SPDX-License-Identifier: Apache-2.0
#pragma once

// The choice beside a general key field of the workbench: the key's type
// (by its length, as the command line takes it: 8 bytes DES, 16 and 24
// Triple-DES, 32 AES; or named, which an AES-128 or AES-192 key needs) and
// the method of its check value (by the type: zeros for DES and Triple-DES,
// CMAC for AES; or named). Check values are shown with their method named:
// "16 bytes, KCV (zeros) 08 D7 B4".

#include <QWidget>
#include <string>

#include "payment/BlockCipher.h"
#include "payment/KeyCheckValue.h"

class QComboBox;

namespace keymint {

class TKeyTypeChoice : public QWidget {
    Q_OBJECT
public:
    // name: the stem of the object names, name + "KeyType" and name +
    // "KcvMethod".
    TKeyTypeChoice(const char* name, QWidget* parent);

    // The type chosen, or the one the key's length gives. False with a
    // problem in words when the length fits no type, or not the one chosen.
    bool TypeOf(std::size_t keyLength, KeyType& type, std::string& problem) const;
    // The method chosen, or the type's.
    KcvMethod MethodFor(KeyType type) const;
    // "16 bytes, KCV (zeros) 08 D7 B4", or the bytes and what is wrong.
    std::string CheckValueText(const std::string& key) const;

    QComboBox* Type;
    QComboBox* Method;

signals:
    void Changed();
};

// The check value of a key by the defaults of its length, with its method;
// for fields with no type choice.
std::string DefaultCheckValueText(const std::string& key);

}  // namespace keymint
