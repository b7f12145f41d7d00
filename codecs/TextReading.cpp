// SPDX-License-Identifier: Apache-2.0
#include "codecs/TextReading.h"

#include "codecs/Base64TextDecoder.h"
#include "codecs/HexTextDecoder.h"
#include "codecs/MemoryWipe.h"
#include "codecs/TextFaults.h"
#include "codecs/UTBase64.h"

namespace keymint {

namespace {

// Overwrites the whole buffer of bytes, its capacity included, and empties
// it. The string wipe of the layers above is out of reach here.
void Overwrite(std::string& bytes) {
    bytes.resize(bytes.capacity());
    WipeMemory(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace

bool ReadHexText(const std::string& text, TextReading reading, std::string& bytes,
                 std::string& problem) {
    Overwrite(bytes);
    HexTextDecoder decoder(reading);
    if (decoder.Feed(text, bytes, problem) && decoder.Finish(problem)) return true;
    Overwrite(bytes);
    return false;
}

bool ReadBase64Text(const std::string& text, TextReading reading, std::string& bytes,
                    std::string& problem) {
    Overwrite(bytes);
    if (reading == TextReading::Lenient) {
        TUTBase64 base64;
        const std::uint8_t code = base64.Decode(text, bytes);
        if (code == 0) return true;
        problem = Base64FaultText(code);
        return false;
    }
    Base64TextDecoder decoder(reading);
    if (decoder.Feed(text, bytes, problem) && decoder.Finish(bytes, problem)) return true;
    Overwrite(bytes);
    return false;
}

}  // namespace keymint
