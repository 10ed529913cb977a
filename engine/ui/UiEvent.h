#pragma once
// Listeners added by code at run time (a volume control listens to its slider), next to the
// bindings a scene file gives a widget. A listener added with an owner is skipped once that
// component is gone, so a destroyed listener is never called.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Binding.h"
#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace pv {

template <class... Args>
class UiListeners {
  public:
    using Fn = std::function<void(Args...)>;

    void add(Fn fn) { items_.push_back({nullptr, false, std::move(fn)}); }
    void add(Component& owner, Fn fn) { items_.push_back({Ref<Component>(&owner), true, std::move(fn)}); }
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }

    // Each listener runs guarded; one that fails does not stop the others.
    void invoke(Log& log, const std::string& who, Args... args) {
        auto copy = items_;  // a listener may add or remove listeners
        for (auto& it : copy) {
            if (it.owned && !it.owner) continue;
            guard(log, who, "listener", [&] { it.fn(args...); });
        }
    }

  private:
    struct Item {
        Ref<Component> owner;
        bool owned;
        Fn fn;
    };
    std::vector<Item> items_;
};

}  // namespace pv
