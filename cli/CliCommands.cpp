// SPDX-License-Identifier: Apache-2.0
#include "cli/CliCommands.h"

#include "cli/CardCommand.h"
#include "cli/CipherCommand.h"
#include "cli/ConversionCommands.h"
#include "cli/DesFileCommand.h"
#include "cli/DiagnoseCommand.h"
#include "cli/DukptCommand.h"
#include "cli/EmvCommand.h"
#include "cli/KeyBlockCommand.h"
#include "cli/KeyCommands.h"
#include "cli/KeyGenerateCommand.h"
#include "cli/KeyPartsCommand.h"
#include "cli/MacCommand.h"
#include "cli/MessageCommands.h"
#include "cli/PinBlockCommand.h"
#include "cli/SelfTestCommand.h"

namespace keymint {

namespace {

// A new command: its unit defines its CliCommand, and one line here lists it.
// clang-format off
constexpr const CliCommand* kCommands[] = {
    &kVariantsCommand,
    &kKcvCommand,
    &kEncryptCommand,
    &kDecryptCommand,
    &kHexToBase64Command,
    &kBase64ToHexCommand,
    &kAsciiToHexCommand,
    &kHexToAsciiCommand,
    &kDesFileCommand,
    &kMacCommand,
    &kPinBlockCommand,
    &kCipherCommand,
    &kKeyPartsCommand,
    &kKeyCommand,
    &kKeyBlockCommand,
    &kDiagnoseCommand,
    &kSelfTestCommand,
    &kDukptCommand,
    &kEmvCommand,
    &kCardCommand,
};
// clang-format on

}  // namespace

std::span<const CliCommand* const> CliCommands() { return kCommands; }

}  // namespace keymint
