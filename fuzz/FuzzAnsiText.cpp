// SPDX-License-Identifier: Apache-2.0
// The window's text conversion. Bytes shown in a single-line field or a memo
// read back as the same bytes, up to the first zero byte. Any text at all
// (UTF-8 with broken sequences, UTF-16 with lone surrogates) reads as bytes
// without a zero byte, at most two per character, that show and read back
// unchanged.
//
// Input: one byte of flags (bit 0: the text is UTF-16 code units, else
// UTF-8), then the bytes, which serve both as bytes and as text.

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/AnsiText.h"
#include "fuzz/FuzzSupport.h"

namespace {

using keymint::AnsiToDisplay;
using keymint::DisplayToAnsi;
using keymint::TTextShape;

void CheckShownBytesReadBack(const std::string& bytes) {
    const std::string shown = bytes.substr(0, bytes.find('\0'));
    for (TTextShape shape : {TTextShape::SingleLine, TTextShape::MultiLine})
        FUZZ_CHECK(DisplayToAnsi(AnsiToDisplay(bytes, shape)) == shown);
}

QString TextOf(const std::string& bytes, bool utf16) {
    if (!utf16) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return QString::fromStdU16String(units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    keymint::fuzz::ByteReader reader(data, size);
    const bool utf16 = (reader.Byte() & 1) != 0;
    const std::string bytes = reader.Rest();

    CheckShownBytesReadBack(bytes);

    const QString text = TextOf(bytes, utf16);
    const std::string read = DisplayToAnsi(text);
    FUZZ_CHECK(read.find('\0') == std::string::npos);
    FUZZ_CHECK(read.size() <= 2 * static_cast<std::size_t>(text.toUcs4().size()));
    CheckShownBytesReadBack(read);
    return 0;
}
