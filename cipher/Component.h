// SPDX-License-Identifier: Apache-2.0
#pragma once

// The least of a component tree that the block cipher engine needs: a
// component may have an owner, and an owner frees the components it owns
// when it is freed itself. An owned component must have been made with new;
// freeing it earlier takes it out of its owner's list.

#include <vector>

namespace keymint {

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

}  // namespace keymint
