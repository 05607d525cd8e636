#pragma once

#include <memory>

// For a widget that is the delegate of its own child views: delegates are held weakly through
// std::weak_ptr, but a widget belongs to its Qt parent. The handle gives out shared pointers to
// the widget that own only a token the widget keeps, so every weak reference expires when the
// widget goes away.
class KRDelegateHandle {
public:
    template <typename Delegate> std::shared_ptr<Delegate> as(Delegate* self) const {
        return std::shared_ptr<Delegate>(token_, self);
    }

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};
