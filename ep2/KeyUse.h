// SPDX-License-Identifier: Apache-2.0
#pragma once

// The six keys that a command can use: the plain double-length key and its
// five ep2 session key variants, each variant being the key XOR a 16-bit
// mask, high byte first, eight times over. One row per use gives the mask,
// the window's caption and the command line's name; the window, the
// command line and the diagnosis all read them from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keymint {

// In the order of the window's "Use key" choice; a variant's use is its
// KeyVariant index plus one.
enum TKeyUse : std::uint8_t {
    PlainKeyUse,
    TcVariantUse,
    MacSendVariantUse,
    MacReceiveVariantUse,
    EncryptionVariantUse,
    PinVariantUse,
};
constexpr std::size_t kKeyUseCount = 6;
constexpr std::size_t kVariantCount = kKeyUseCount - 1;

struct TKeyUseRow {
    TKeyUse use;
    std::uint16_t mask;   // 0 for the plain key
    const char* caption;  // the "Use key" item: "Variant MAC Send"
    const char* name;     // the variant's label beside its field: "MAC Send"
    const char* option;   // the command line's --use value: "mac-send"
};

// The masks are the one place to align with the acquirer's ep2 security
// documentation.
// clang-format off
inline constexpr std::array<TKeyUseRow, kKeyUseCount> kKeyUses = {{
    {PlainKeyUse,          0x0000, "Plain key",           "Plain key",   "plain"},
    {TcVariantUse,         0x1111, "Variant TC",          "TC",          "tc"},
    {MacSendVariantUse,    0x2222, "Variant MAC Send",    "MAC Send",    "mac-send"},
    {MacReceiveVariantUse, 0x4444, "Variant MAC Receive", "MAC Receive", "mac-receive"},
    {EncryptionVariantUse, 0x8888, "Variant Encryption",  "Encryption",  "encryption"},
    {PinVariantUse,        0xCCCC, "Variant PIN",         "PIN",         "pin"},
}};
// clang-format on

// The row of a variant by its KeyVariant index 0..4.
constexpr const TKeyUseRow& VariantRow(std::size_t index) { return kKeyUses[index + 1]; }

// The KeyVariant index of a variant's use; -1 for the plain key.
constexpr std::int32_t VariantIndexOf(TKeyUse use) { return static_cast<std::int32_t>(use) - 1; }

// The caption ("Variant MAC Send"), or "unknown key use" outside the table.
std::string KeyUseName(TKeyUse use);

// The row whose option is the text ("mac-send"); nullptr for none.
const TKeyUseRow* FindKeyUse(std::string_view option);

}  // namespace keymint
