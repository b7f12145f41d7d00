// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <type_traits>

#include "cipher/Component.h"
#include "cipher/Desunit2.h"

namespace keymint {
namespace {

static_assert(std::is_abstract_v<TCrypto>, "TCrypto knows no cipher of its own");

class CountedComponent : public TComponent {
public:
    CountedComponent(TComponent* owner, int& freed) : TComponent(owner), FFreed(freed) {}
    ~CountedComponent() override { ++FFreed; }

private:
    int& FFreed;
};

TEST(TComponent, OwnerFreesWhatItOwnsAndForgetsWhatWasFreedBefore) {
    int freed = 0;
    auto* owner = new CountedComponent(nullptr, freed);
    auto* first = new CountedComponent(owner, freed);
    auto* second = new CountedComponent(owner, freed);
    new CountedComponent(second, freed);  // owned one level down
    EXPECT_EQ(first->Owner(), owner);
    EXPECT_EQ(owner->ComponentCount(), 2);

    delete first;
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(owner->ComponentCount(), 1);

    delete owner;  // frees second and what second owns; first must not be freed again
    EXPECT_EQ(freed, 4);
}

// A cipher with an owner goes with the owner (the leak checker watches this).
TEST(TComponent, OwnedCipherIsFreedWithItsOwner) {
    TComponent owner(nullptr);
    auto* des = new TDES(&owner);
    des->SetKey("8 bytes!");
    des->SetupKey();
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(des->Owner(), &owner);
}

}  // namespace
}  // namespace keymint
