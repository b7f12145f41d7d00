// SPDX-License-Identifier: Apache-2.0
#pragma once

// The known-answer self-test run at start-up: each case goes through the
// same core units that the commands use, so a build whose cipher, variant,
// check value or codec is broken says so before it shows a wrong result.
// It takes microseconds; nothing in it reads or writes outside memory.

#include <string>
#include <vector>

namespace keymint {

// The answers the cases are checked against, as hex text (Base64 as text).
// The standard set is StandardKnownAnswers(); tests pass a changed copy to
// see a failure reported.
struct TKnownAnswers {
    std::string DesKey, DesPlain, DesCipher;     // single DES, one block, ECB
    std::string TdesKey, TdesPlain, TdesCipher;  // two-key Triple-DES CBC, no padding
    int VariantIndex;
    std::string VariantKey, Variant;  // session key variant of a double-length key
    std::string KcvKey, Kcv;          // three-byte key check value
    std::string Base64Bytes, Base64Text;
};

const TKnownAnswers& StandardKnownAnswers();

struct TSelfTestResult {
    std::string Name;  // "DES", "Triple-DES", "Key variant", "Key check value", "Base64"
    bool Passed;
};

// One result per case, in the order above. Never throws for a wrong answer;
// a case whose unit throws counts as failed.
std::vector<TSelfTestResult> RunSelfTest(const TKnownAnswers& answers = StandardKnownAnswers());

// True when every result passed.
bool SelfTestPassed(const std::vector<TSelfTestResult>& results);

}  // namespace keymint
