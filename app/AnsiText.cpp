// SPDX-License-Identifier: Apache-2.0
#include "app/AnsiText.h"

#include <QList>
#include <algorithm>
#include <array>

namespace keymint {
namespace {

// clang-format off
// windows-1252 bytes 80..9F. The unassigned 81, 8D, 8F, 90 and 9D map to
// the C1 code points of the same number, as the WHATWG index does.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char32_t kCRPicture = 0x240D;  // SYMBOL FOR CARRIAGE RETURN
constexpr char32_t kLFPicture = 0x240A;  // SYMBOL FOR LINE FEED
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

// Every character of the code page and both pictures lie in the BMP, so one
// UTF-16 unit each.
void AppendCodePoint(QString& text, char32_t codePoint) {
    text += QChar(static_cast<char16_t>(codePoint));
}

}  // namespace

char32_t AnsiToUnicode(unsigned char byte) {
    // The table starts at byte 80, so the byte is rebased: 93 reads entry 19, which is U+201C.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

char UnicodeToAnsi(char32_t codePoint) {
    // Code points 80..9F are left out because most bytes in that range stand for other characters.
    // U+0081 still comes back as byte 81 through the table; U+0080 is not in it and gives '?'.
    const bool sameNumber = codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF);
    if (sameNumber) return static_cast<char>(codePoint);
    const auto it = std::find(kHighControls.begin(), kHighControls.end(), codePoint);
    if (it == kHighControls.end()) return '?';
    // The position in the table is the byte's distance from 80: U+20AC at 0 gives 80, U+0178 at 31
    // gives 9F.
    return static_cast<char>(0x80 + (it - kHighControls.begin()));
}

QString AnsiToDisplay(const std::string& bytes, TTextShape shape) {
    // Without a zero byte find() returns npos, and substr() then takes the whole string.
    const std::string shown = bytes.substr(0, bytes.find('\0'));
    QString text;
    text.reserve(static_cast<qsizetype>(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char byte = shown[i];
        // A CR pairs only with the LF right behind it, and one at the very end has no partner. In
        // a memo "\r\r\n" therefore gives a CR picture and then one line break.
        const bool lineBreak = byte == kCR && i + 1 < shown.size() && shown[i + 1] == kLF;
        if (shape == TTextShape::MultiLine && lineBreak) {
            text += QChar(u'\n');
            // Steps over the LF of the pair, which would otherwise appear as a picture after the
            // line break.
            ++i;
        } else if (byte == kCR) {
            AppendCodePoint(text, kCRPicture);
        } else if (byte == kLF) {
            AppendCodePoint(text, kLFPicture);
        } else {
            AppendCodePoint(text, AnsiToUnicode(static_cast<unsigned char>(byte)));
        }
    }
    return text;
}

QString AnsiToClipboard(const std::string& bytes) {
    const std::string shown = bytes.substr(0, bytes.find('\0'));
    QString text;
    text.reserve(static_cast<qsizetype>(shown.size()));
    for (const char byte : shown)
        AppendCodePoint(text, AnsiToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

std::string ClipboardToAnsi(const QString& text) {
    QString unified = text;
    // The pairs must go first: were the lone CRs replaced before them, "\r\n" would turn into two
    // line breaks.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QChar(u'\r'), QChar(u'\n'));
    // Each LF left here becomes CR LF, so "A\rB\r\nC" ends as "A\r\nB\r\nC". Pasted control
    // pictures turn into single CR or LF bytes on the way.
    return DisplayToAnsi(unified);
}

std::string DisplayToAnsi(const QString& text) {
    std::string bytes;
    // One byte per unit is only a first estimate, as a line break takes two bytes and the string
    // may grow.
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        switch (unit) {
            case 0:
                return bytes;
            case u'\n':
            case kLineSeparator:
            case kParagraphSeparator:
                bytes += "\r\n";
                break;
            case kCRPicture:
                bytes += kCR;
                break;
            case kLFPicture:
                bytes += kLF;
                break;
            default:
                // A character beyond U+FFFF is two units and one '?'.
                if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
                    ++i;
                    bytes += '?';
                } else {
                    // An unpaired surrogate also comes here and gives '?', since no entry of the
                    // code page matches it.
                    bytes += UnicodeToAnsi(unit);
                }
        }
    }
    return bytes;
}

}  // namespace keymint
