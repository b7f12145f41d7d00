// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's Cryptogram tab (payment/CryptogramRecipes and
// CryptogramSearch): the issuer master key or the card's, the PAN and PSN,
// the cryptogram version (or a custom recipe), the card's data as TLV
// objects or as finished data with its ATC and UN, and the card's ARQC.
// "Generate" makes the ARQC and shows the recipe step by step with every
// key's check value; "Verify" compares it with the card's; "Which recipe?"
// tries every recipe on the card's ARQC and names those that made it;
// "ARPC" answers the ARQC by the version's method. The keys themselves show
// only while "Show keys" is ticked: ticking it runs the last command again
// with them, unticking runs it without. "Issuer script" opens the Script
// part (app/CryptogramScript.h), closed at every start.

#include "app/WorkbenchTab.h"

class QCheckBox;

namespace keymint {

struct CryptogramInput;
struct CryptogramRecipe;
class TCryptogramScript;

class TCryptogramTab : public TWorkbenchTab {
    Q_OBJECT
public:
    TCryptogramTab(const TMainWindowLink& link, QWidget* parent);

    void Generate();
    void Verify();
    void WhichRecipe();
    void Arpc();

    QComboBox* KeyKind;  // issuer master key or card master key
    TStrictField* MasterKey;
    TStrictField* Pan;
    TStrictField* Psn;  // empty for 00
    QComboBox* Version;
    QComboBox* Session;   // custom recipes
    QComboBox* Padding;   // custom recipes
    QComboBox* DataKind;  // TLV objects or finished data
    TStrictMemo* CardData;
    TStrictField* Atc;  // finished data
    TStrictField* Un;   // finished data
    TStrictField* CardArqc;
    TStrictField* Arc;
    TStrictField* Csu;
    TStrictField* Proprietary;
    QCheckBox* ShowKeys;    // off at every start
    QCheckBox* ShowScript;  // off at every start
    TResultField* ArqcResult;
    TResultField* ArpcResult;
    TResultField* Steps;  // the recipe step by step, or the search's answer
    TCryptogramScript* Script;

private:
    enum class Command : std::uint8_t { None, Generate, Verify, WhichRecipe, Arpc };

    // Reads everything but the card's data (withData false) into input and
    // the version's recipe; false with the fault shown.
    bool Load(CryptogramInput& input, CryptogramRecipe& recipe, std::string& name, bool withData);
    bool MakeArqc(std::string& arqc);
    void Fail(const std::string& text);
    void ShowSteps(const std::vector<std::string>& lines);
    void ShowKeysChanged();
    void FollowVersion();

    Command FLast = Command::None;
};

}  // namespace keymint
