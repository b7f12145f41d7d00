// SPDX-License-Identifier: Apache-2.0
#include "payment/emv/EmvTags.h"

#include <algorithm>
#include <vector>

#include "payment/emv/Tlv.h"

namespace keymint {
namespace {

// Keeps the dictionary of EMV tags and answers lookups by tag number. The table stays in its
// reading order, with the scheme rows at the end, while SortedTags builds a separate list of
// pointers in tag order for FindEmvTag to search. EmvTagName and EmvTagLabel rest on that search
// and put a general word where there is no row, so they have a text for any number. The short
// constants from here on keep a table row on one line, and the two text functions turn the same
// enumerators back into words.
constexpr EmvSource C = EmvSource::Card;
// The source column tells some near twins apart: the application version number is 0x9F08 from the
// card and 0x9F09 from the terminal, under almost the same name.
constexpr EmvSource T = EmvSource::Terminal;
constexpr EmvSource I = EmvSource::Issuer;
// Only the Authorisation Response Code, 0x8A, uses this one, as either side may supply it.
constexpr EmvSource IT = EmvSource::IssuerOrTerminal;
// The one-letter and lower-case names here and below are visible down to the end of the file. A
// local variable or parameter called a, b or n hides the constant of that name inside its scope,
// so pick other names in new code near the table.
constexpr EmvFormat a = EmvFormat::A;
constexpr EmvFormat an = EmvFormat::An;
constexpr EmvFormat ans = EmvFormat::Ans;
constexpr EmvFormat b = EmvFormat::B;
constexpr EmvFormat cn = EmvFormat::Cn;
// The size text in such rows counts bytes, not digits: the transaction date 0x9A says "3" for the
// six digits of YYMMDD, two to a byte.
constexpr EmvFormat n = EmvFormat::N;
// This is a format and has nothing to do with the quoted "var" in the size column. Tag 0x94 has
// this format with the size "up to 252", tag 0x83 has format b with the size "var", and tag 0x80
// has both.
constexpr EmvFormat var = EmvFormat::Var;

// EMV Book 3 (v4.3), Annex A, Table 33 "Data Elements Dictionary", in its
// order, then the scheme elements terminals commonly log (their names as
// the schemes' own specifications give them). NI, NIC, NCA, NPE: the
// modulus lengths of the issuer, ICC, CA and ICC PIN encipherment keys.
// clang-format off
constexpr EmvTag kTags[] = {
    {0x5F57, "Account Type", T, n, "1", false},
    {0x9F01, "Acquirer Identifier", T, n, "6", false},
    {0x9F40, "Additional Terminal Capabilities", T, b, "5", false},
    {0x81, "Amount, Authorised (Binary)", T, b, "4", false},
    {0x9F02, "Amount, Authorised (Numeric)", T, n, "6", false},
    {0x9F04, "Amount, Other (Binary)", T, b, "4", false},
    {0x9F03, "Amount, Other (Numeric)", T, n, "6", false},
    {0x9F3A, "Amount, Reference Currency", T, b, "4", false},
    {0x9F26, "Application Cryptogram", C, b, "8", false},
    {0x9F42, "Application Currency Code", C, n, "2", false},
    {0x9F44, "Application Currency Exponent", C, n, "1", false},
    {0x9F05, "Application Discretionary Data", C, b, "1-32", false},
    {0x5F25, "Application Effective Date", C, n, "3", false},
    {0x5F24, "Application Expiration Date", C, n, "3", false},
    {0x94, "Application File Locator (AFL)", C, var, "up to 252", false},
    {0x4F, "Application Dedicated File (ADF) Name", C, b, "5-16", false},
    {0x9F06, "Application Identifier (AID) - terminal", T, b, "5-16", false},
    {0x82, "Application Interchange Profile", C, b, "2", false},
    {0x50, "Application Label", C, ans, "1-16", false},
    {0x9F12, "Application Preferred Name", C, ans, "1-16", false},
    {0x5A, "Application Primary Account Number (PAN)", C, cn, "up to 10", false},
    {0x5F34, "Application Primary Account Number (PAN) Sequence Number", C, n, "1", false},
    {0x87, "Application Priority Indicator", C, b, "1", false},
    {0x9F3B, "Application Reference Currency", C, n, "2-8", false},
    {0x9F43, "Application Reference Currency Exponent", C, n, "1-4", false},
    {0x9F0A, "Application Selection Registered Proprietary Data", C, b, "var", false},
    {0x61, "Application Template", C, var, "up to 252", false},
    {0x9F36, "Application Transaction Counter (ATC)", C, b, "2", false},
    {0x9F07, "Application Usage Control", C, b, "2", false},
    {0x9F08, "Application Version Number (card)", C, b, "2", false},
    {0x9F09, "Application Version Number (terminal)", T, b, "2", false},
    {0x89, "Authorisation Code", I, ans, "6", false},
    {0x8A, "Authorisation Response Code", IT, an, "2", false},
    {0x5F54, "Bank Identifier Code (BIC)", C, var, "8 or 11", false},
    {0x8C, "Card Risk Management Data Object List 1 (CDOL1)", C, b, "up to 252", false},
    {0x8D, "Card Risk Management Data Object List 2 (CDOL2)", C, b, "up to 252", false},
    {0x5F20, "Cardholder Name", C, ans, "2-26", false},
    {0x9F0B, "Cardholder Name Extended", C, ans, "27-45", false},
    {0x8E, "Cardholder Verification Method (CVM) List", C, b, "10-252", false},
    {0x9F34, "Cardholder Verification Method (CVM) Results", T, b, "3", false},
    {0x8F, "Certification Authority Public Key Index (card)", C, b, "1", false},
    {0x9F22, "Certification Authority Public Key Index (terminal)", T, b, "1", false},
    {0x83, "Command Template", T, b, "var", false},
    {0x9F27, "Cryptogram Information Data", C, b, "1", false},
    {0x9F45, "Data Authentication Code", C, b, "2", false},
    {0x84, "Dedicated File (DF) Name", C, b, "5-16", false},
    {0x9D, "Directory Definition File (DDF) Name", C, b, "5-16", false},
    {0x73, "Directory Discretionary Template", C, var, "up to 252", false},
    {0x9F49, "Dynamic Data Authentication Data Object List (DDOL)", C, b, "up to 252", false},
    {0x70, "READ RECORD Response Message Template", C, var, "up to 252", false},
    {0xBF0C, "File Control Information (FCI) Issuer Discretionary Data", C, var, "up to 222", false},
    {0xA5, "File Control Information (FCI) Proprietary Template", C, var, "var", false},
    {0x6F, "File Control Information (FCI) Template", C, var, "up to 252", false},
    {0x9F4C, "ICC Dynamic Number", C, b, "2-8", false},
    {0x9F2D, "ICC PIN Encipherment Public Key Certificate", C, b, "NI", false},
    {0x9F2E, "ICC PIN Encipherment Public Key Exponent", C, b, "1 or 3", false},
    {0x9F2F, "ICC PIN Encipherment Public Key Remainder", C, b, "NPE - NI + 42", false},
    {0x9F46, "ICC Public Key Certificate", C, b, "NI", false},
    {0x9F47, "ICC Public Key Exponent", C, b, "1 or 3", false},
    {0x9F48, "ICC Public Key Remainder", C, b, "NIC - NI + 42", false},
    {0x9F1E, "Interface Device (IFD) Serial Number", T, an, "8", false},
    {0x5F53, "International Bank Account Number (IBAN)", C, var, "up to 34", false},
    {0x9F0D, "Issuer Action Code - Default", C, b, "5", false},
    {0x9F0E, "Issuer Action Code - Denial", C, b, "5", false},
    {0x9F0F, "Issuer Action Code - Online", C, b, "5", false},
    {0x9F10, "Issuer Application Data", C, b, "up to 32", false},
    {0x91, "Issuer Authentication Data", I, b, "8-16", false},
    {0x9F11, "Issuer Code Table Index", C, n, "1", false},
    {0x5F28, "Issuer Country Code", C, n, "2", false},
    {0x5F55, "Issuer Country Code (alpha2 format)", C, a, "2", false},
    {0x5F56, "Issuer Country Code (alpha3 format)", C, a, "3", false},
    {0x42, "Issuer Identification Number (IIN)", C, n, "3", false},
    {0x9F0C, "Issuer Identification Number Extended (IINE)", C, n, "3-4", false},
    {0x90, "Issuer Public Key Certificate", C, b, "NCA", false},
    {0x9F32, "Issuer Public Key Exponent", C, b, "1 or 3", false},
    {0x92, "Issuer Public Key Remainder", C, b, "NI - NCA + 36", false},
    {0x86, "Issuer Script Command", I, b, "up to 261", false},
    {0x9F18, "Issuer Script Identifier", I, b, "4", false},
    {0x71, "Issuer Script Template 1", I, var, "var", false},
    {0x72, "Issuer Script Template 2", I, var, "var", false},
    {0x5F50, "Issuer URL", C, ans, "var", false},
    {0x5F2D, "Language Preference", C, an, "2-8", false},
    {0x9F13, "Last Online Application Transaction Counter (ATC) Register", C, b, "2", false},
    {0x9F4D, "Log Entry", C, b, "2", false},
    {0x9F4F, "Log Format", T, b, "var", false},
    {0x9F14, "Lower Consecutive Offline Limit", C, b, "1", false},
    {0x9F15, "Merchant Category Code", T, n, "2", false},
    {0x9F16, "Merchant Identifier", T, ans, "15", false},
    {0x9F4E, "Merchant Name and Location", T, ans, "var", false},
    {0x9F17, "Personal Identification Number (PIN) Try Counter", C, b, "1", false},
    {0x9F39, "Point-of-Service (POS) Entry Mode", T, n, "1", false},
    {0x9F38, "Processing Options Data Object List (PDOL)", C, b, "var", false},
    {0x80, "Response Message Template Format 1", C, var, "var", false},
    {0x77, "Response Message Template Format 2", C, var, "var", false},
    {0x5F30, "Service Code", C, n, "2", false},
    {0x88, "Short File Identifier (SFI)", C, b, "1", false},
    {0x9F4B, "Signed Dynamic Application Data", C, b, "NIC", false},
    {0x93, "Signed Static Application Data", C, b, "NI", false},
    {0x9F4A, "Static Data Authentication Tag List", C, var, "var", false},
    {0x9F33, "Terminal Capabilities", T, b, "3", false},
    {0x9F1A, "Terminal Country Code", T, n, "2", false},
    {0x9F1B, "Terminal Floor Limit", T, b, "4", false},
    {0x9F1C, "Terminal Identification", T, an, "8", false},
    {0x9F1D, "Terminal Risk Management Data", T, b, "1-8", false},
    {0x9F35, "Terminal Type", T, n, "1", false},
    {0x95, "Terminal Verification Results", T, b, "5", false},
    {0x9F19, "Token Requestor ID", T, n, "6", false},
    {0x9F1F, "Track 1 Discretionary Data", C, ans, "var", false},
    {0x9F20, "Track 2 Discretionary Data", C, cn, "var", false},
    {0x57, "Track 2 Equivalent Data", C, b, "up to 19", false},
    {0x98, "Transaction Certificate (TC) Hash Value", T, b, "20", false},
    {0x97, "Transaction Certificate Data Object List (TDOL)", C, b, "up to 252", false},
    {0x5F2A, "Transaction Currency Code", T, n, "2", false},
    {0x5F36, "Transaction Currency Exponent", T, n, "1", false},
    {0x9A, "Transaction Date", T, n, "3", false},
    {0x99, "Transaction Personal Identification Number (PIN) Data", T, b, "var", false},
    {0x9F3C, "Transaction Reference Currency Code", T, n, "2", false},
    {0x9F3D, "Transaction Reference Currency Exponent", T, n, "1", false},
    {0x9F41, "Transaction Sequence Counter", T, n, "2-4", false},
    {0x9B, "Transaction Status Information", T, b, "2", false},
    {0x9F21, "Transaction Time", T, n, "3", false},
    {0x9C, "Transaction Type", T, n, "1", false},
    {0x9F37, "Unpredictable Number", T, b, "4", false},
    {0x9F23, "Upper Consecutive Offline Limit", C, b, "1", false},
    {0x9F24, "Payment Account Reference (PAR)", C, an, "29", false},
    {0x9F25, "Last 4 Digits of PAN", C, n, "2", false},

    // Scheme elements: contactless kernels and the schemes' own tags.
    {0x9F29, "Extended Selection", C, b, "var", true},
    {0x9F2A, "Kernel Identifier", C, b, "1-8", true},
    {0x9F53, "Transaction Category Code", T, an, "1", true},
    {0x9F5B, "Issuer Script Results", T, b, "var", true},
    {0x9F5D, "Available Offline Spending Amount", C, n, "6", true},
    {0x9F66, "Terminal Transaction Qualifiers (TTQ)", T, b, "4", true},
    {0x9F6B, "Track 2 Data", C, b, "up to 19", true},
    {0x9F6C, "Card Transaction Qualifiers (CTQ)", C, b, "2", true},
    {0x9F6E, "Form Factor Indicator / Third Party Data", C, b, "4-32", true},
    {0x9F7C, "Customer Exclusive Data / Merchant Custom Data", C, b, "up to 32", true},
    {0x9F6D, "Mag-stripe Application Version Number (Reader)", T, b, "2", true},
    {0x9F7D, "Application Specific Transparent Template", C, b, "var", true},
    {0x9F5A, "Application Program Identifier", C, b, "1-16", true},
};
// clang-format on

// The entries sorted by tag, for lookups in logarithmic time.
std::vector<const EmvTag*> SortedTags() {
    std::vector<const EmvTag*> sorted;
    // The loop variable must stay a reference: with a copy, each pointer would lead to a local
    // that is gone after its turn. The table itself lives as long as the program, so the stored
    // pointers do not go stale.
    for (const EmvTag& entry : kTags) sorted.push_back(&entry);
    // Being stable, the sort leaves rows of equal tag in table order. Should a tag ever be entered
    // twice, the lookup then finds the row that stands first in the table.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EmvTag* x, const EmvTag* y) { return x->tag < y->tag; });
    return sorted;
}

// Shifts the tag right until one byte is left, which is its first byte as written: 0xDF8129 goes
// to 0xDF81 and then to 0xDF. A one-byte tag is taken as it is, and zero ends the loop at once.
bool IsProprietary(std::uint32_t tag) {
    std::uint32_t first = tag;
    while (first > 0xFF) first >>= 8;
    // In BER coding a first byte of DF means a private-class primitive tag whose number goes on in
    // the next bytes. The private constructed form starting with FF does not match, so without a
    // row it is called "unknown".
    return first == 0xDF;
}

}  // namespace

// The span refers to the table itself, so nothing is copied and it stays valid for the whole run.
// Its order is the reading order, not the tag order, so a caller can't run a binary search on it.
std::span<const EmvTag> EmvTags() { return kTags; }

const EmvTag* FindEmvTag(std::uint32_t tag) {
    // Built on the first call and kept from then on, so later lookups pay only for the search. The
    // language lets one thread do this initialisation while others wait, and afterwards the list
    // is only read.
    static const std::vector<const EmvTag*> sorted = SortedTags();
    // The comparison must follow the same order as the sort in SortedTags; if one changes, the
    // other has to change with it.
    const auto found =
        std::lower_bound(sorted.begin(), sorted.end(), tag,
                         [](const EmvTag* entry, std::uint32_t t) { return entry->tag < t; });
    // The search gives the first row whose tag is not smaller, which need not be the tag asked
    // for: 0x43 lands on 0x4F and must give null. A tag above the last row, such as 0xDF01, gives
    // the end, which has to be ruled out before it is dereferenced.
    return found != sorted.end() && (*found)->tag == tag ? *found : nullptr;
}

std::string EmvTagName(std::uint32_t tag) {
    // The table is asked first, so a tag starting with DF that is given a row later will show its
    // own name without a change here.
    if (const EmvTag* entry = FindEmvTag(tag)) return entry->name;
    return IsProprietary(tag) ? "proprietary" : "unknown";
}

// Many names contain brackets themselves, so a label can end in "(Amount, Authorised (Numeric))".
// Code that takes a label apart can't rely on the first closing bracket.
std::string EmvTagLabel(std::uint32_t tag) { return TagText(tag) + " (" + EmvTagName(tag) + ")"; }

const char* EmvSourceText(EmvSource source) {
    // There is no default, so a compiler that checks switches over enumerations can point here
    // when an enumerator is added. The texts are literals: callers may keep the pointer and must
    // not free it.
    switch (source) {
        case EmvSource::Card:
            return "card";
        case EmvSource::Terminal:
            return "terminal";
        case EmvSource::Issuer:
            return "issuer";
        case EmvSource::IssuerOrTerminal:
            return "issuer or terminal";
    }
    // Reached only by a value that matches no case; the empty text keeps the result non-null for
    // callers that build strings from it.
    return "";
}

const char* EmvFormatText(EmvFormat format) {
    // The words are spelled like the constants used in the table, so printed output can be
    // compared with a row by eye. As above, a new enumerator needs its own case.
    switch (format) {
        case EmvFormat::A:
            return "a";
        case EmvFormat::An:
            return "an";
        case EmvFormat::Ans:
            return "ans";
        case EmvFormat::B:
            return "b";
        case EmvFormat::Cn:
            return "cn";
        case EmvFormat::N:
            return "n";
        case EmvFormat::Var:
            return "var";
    }
    // Without a matching case the format comes out as empty text, not as a null pointer.
    return "";
}

}  // namespace keymint
