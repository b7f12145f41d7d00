// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cipher/SystemRandom.h"

namespace keymint {
namespace {

// 256 bits drawn twice never agree, and a large draw is filled to its end
// (a short read left unfilled would show as a zero tail).
TEST(SystemRandom, FillsEveryByteWithFreshBytes) {
    std::string a, b;
    ASSERT_TRUE(RandomBytes(32, a));
    ASSERT_TRUE(RandomBytes(32, b));
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);

    std::string large;
    ASSERT_TRUE(RandomBytes(1 << 20, large));
    EXPECT_NE(large.substr(large.size() - 32), std::string(32, '\0'));
    EXPECT_EQ(std::set<char>(large.begin(), large.end()).size(), 256u);
}

TEST(SystemRandom, RandomBytesTakesTheInjectedSource) {
    const TRandomSource counting = [](std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i + 1);
        return true;
    };
    const TRandomSource failing = [](std::uint8_t*, std::size_t) { return false; };
    std::string bytes = "old";
    ASSERT_TRUE(RandomBytes(3, bytes, counting));
    EXPECT_EQ(bytes, "\x01\x02\x03");
    EXPECT_FALSE(RandomBytes(8, bytes, failing));
    EXPECT_TRUE(bytes.empty()) << "nothing of a failed draw is kept";
    EXPECT_TRUE(RandomBytes(0, bytes, failing)) << "no byte asked for, none needed";
}

}  // namespace
}  // namespace keymint
