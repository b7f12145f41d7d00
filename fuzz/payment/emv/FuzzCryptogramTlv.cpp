// SPDX-License-Identifier: Apache-2.0
// The cryptogram's --tlv route: the card's objects read from any bytes
// (objects in any order, missing, duplicated, inside templates), then every
// version's data built from them and its cryptogram made. What is read must
// be what the objects say: the shared part is the ten fixed objects in
// order (33 bytes), and each version's data begins with it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "payment/emv/CryptogramRecipes.h"
#include "payment/emv/CryptogramTlv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keymint;
    const std::string tlv(reinterpret_cast<const char*>(data), size);
    CardData card;
    CardDataReport report;
    const CardDataFault fault = ReadCardData(tlv, card, report);
    FUZZ_CHECK((fault == CardDataFault::None) == CardDataFaultText(report).empty());
    if (fault != CardDataFault::None) return 0;
    FUZZ_CHECK(card.shared.size() == 33);
    FUZZ_CHECK(card.shared.substr(31, 2) == card.atc);
    FUZZ_CHECK(card.shared.substr(25, 4) == card.un);
    FUZZ_CHECK(!card.iad.empty() && card.iad.size() <= 32);

    CryptogramInput input;
    input.fromImk = false;
    input.masterKey =
        std::string("\x08\xDF\x34\x25\x32\x20\xA7\x20\xEF\xF2\xC1\x34\x38\x52\xE6\x3D", 16);
    input.fromObjects = true;
    input.card = card;
    input.session.atc = card.atc;
    input.session.un = card.un;
    for (const CryptogramVersion& version : CryptogramVersions()) {
        CryptogramSteps steps;
        std::string problem;
        const bool made = RunRecipe(version.recipe, input, KcvMethod::Zeros, steps, problem);
        FUZZ_CHECK(made == (card.iad.size() >= DataRuleIadBytes(version.recipe.data)));
        if (!made) continue;
        FUZZ_CHECK(steps.cryptogram.size() == 8);
        FUZZ_CHECK(steps.data.compare(0, card.shared.size(), card.shared) == 0);
        FUZZ_CHECK(steps.padded.size() % 8 == 0 && steps.padded.size() >= steps.data.size());
    }
    return 0;
}
