// SPDX-License-Identifier: Apache-2.0
#pragma once

// The Cryptogram tab's "Script" part (payment/emv/IssuerScript): the
// issuer's secure-messaging master keys (IMK-SMI, IMK-SMC), a script command
// without its MAC, its place in the script, the MAC's length, a MAC to
// check, the new PIN and the current one. "Script MAC" makes the command's
// MAC, "Verify MAC" checks the one given, "PIN change" makes the whole PIN
// CHANGE/UNBLOCK command. The card (version, PAN, PSN, ATC, ARQC, and the
// IMK as the AC key) comes from the tab's own fields; the steps go to the
// tab's Recipe result, the PIN block's digits as *, the MAC or command to
// the part's own Result. Neither PIN is ever
// shown.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "payment/emv/IssuerScript.h"

class QSpinBox;

namespace keymint {

class TResultField;
class TStrictField;
class TStrictInput;

class TCryptogramTab;

// The card, from the tab's fields.
struct TScriptCard {
    CryptogramRecipe recipe;
    std::string name;   // the version
    ScriptInput input;  // PAN, PSN, ATC and ARQC; the part adds the numbers
    std::string imkAc;  // empty when the tab holds the card's key, not an IMK
    ~TScriptCard();     // wipes imkAc
};

// What the part takes from its tab besides its fields.
struct TScriptLink {
    // Reads a field; false with the fault shown.
    std::function<bool(TStrictInput&, std::string&)> read;
    std::function<void(const std::string&)> fail;  // the results cleared
    std::function<void(const std::string&)> message;
    std::function<void(const std::vector<std::string>&)> steps;
};

class TCryptogramScript : public QWidget {
    Q_OBJECT
public:
    // The tab's fields give the card; they are made before the part.
    TCryptogramScript(TCryptogramTab& tab, TScriptLink link);

    void MakeMac();
    void VerifyMac();
    void PinChange();

    TStrictField* ImkSmi;
    TStrictField* ImkSmc;
    TStrictField* Command;
    QSpinBox* CommandNumber;
    QSpinBox* MacLength;
    TStrictField* Mac;  // the MAC to verify
    TStrictField* NewPin;
    TStrictField* CurrentPin;  // empty for none
    TResultField* Result;      // the MAC, or the PIN change command

private:
    bool ReadImk(TStrictField& field, const char* label, std::string& key);
    void Fail(const std::string& text);
    bool Card(TScriptCard& card);
    // The MAC of the command by the card's version; false with the fault shown.
    bool MacOf(std::size_t macLength, ScriptMacSteps& steps, std::vector<std::string>& lines);

    const TCryptogramTab& FTab;
    TScriptLink FLink;
};

}  // namespace keymint
