#pragma once

#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

// Only KRTwoPhase makes keys, so a class whose constructor takes one can only be made through
// it, and its set-up, which calls the subclass's overrides, always runs once construction is
// complete.
class KRConstructionKey {
    friend class KRTwoPhase;
    KRConstructionKey() = default;
};

// Creation of views, cells and controllers in two steps: the constructor, then
// completeConstruction(), where the base class loads the nib and calls the template methods.
class KRTwoPhase {
public:
    template <typename T, typename... Args> static std::unique_ptr<T> make(Args&&... args) {
        std::unique_ptr<T> object(new T(KRConstructionKey(), std::forward<Args>(args)...));
        object->completeConstruction(KRConstructionKey());
        return object;
    }

    // The same, owned by the parent.
    template <typename T, typename... Args> static T* makeChild(QWidget* parent, Args&&... args) {
        std::unique_ptr<T> object = make<T>(std::forward<Args>(args)...);
        object->setParent(parent);
        return object.release();
    }
};
