#pragma once

#include <QObject>
#include <memory>
#include <utility>

namespace zorvel {

// Makes a window own a component that is not a Qt object (the media device,
// the open dialog): the component lives and dies with its owner.
template <class Component>
class TComponent final : public QObject {
public:
    TComponent(QObject& owner, std::unique_ptr<Component> component)
        : QObject(&owner), component_(std::move(component)) {}

    Component* Get() const { return component_.get(); }

private:
    std::unique_ptr<Component> component_;
};

template <class Component, class... Args>
Component* CreateComponent(QObject& owner, Args&&... args) {
    auto* holder =
        new TComponent<Component>(owner, std::make_unique<Component>(std::forward<Args>(args)...));
    return holder->Get();
}

}  // namespace zorvel
