// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/SecureWipe.h"

namespace keymint {
namespace {

// The guard wipes whatever it watches on every way out, an exception
// included, and each kind of target to its last byte.
TEST(WipeOnExit, WipesStringsVectorsAndByteArraysOnEveryWayOut) {
    std::string key(40, 'k');
    std::vector<std::string> parts = {std::string(16, 'a'), std::string(24, 'b')};
    std::array<std::uint8_t, 16> nibbles{};
    nibbles.fill(0x0F);
    EXPECT_THROW(
        {
            WipeOnExit wipeKey(key);
            WipeOnExit wipeParts(parts);
            WipeOnExit wipeNibbles(nibbles);
            throw std::runtime_error("on the way out");
        },
        std::runtime_error);
    EXPECT_TRUE(key.empty());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].empty() && parts[1].empty());
    EXPECT_TRUE(std::all_of(nibbles.begin(), nibbles.end(), [](auto b) { return b == 0; }));
}

// A shorter assignment leaves the old bytes behind the new end: the wipe
// reaches them through the capacity.
TEST(SecureWipe, ReachesBytesBeyondTheSize) {
    std::string key(64, 'k');
    key.assign(3, 'x');
    const char* buffer = key.data();
    const std::size_t capacity = key.capacity();
    SecureWipe(key);
    EXPECT_TRUE(key.empty());
    ASSERT_EQ(key.data(), buffer);
    EXPECT_TRUE(std::all_of(buffer, buffer + capacity, [](char c) { return c == '\0'; }));
}

}  // namespace
}  // namespace keymint
