#pragma once

#include <QtCore/QString>

#include <memory>

class KRFanSetEntity;

// Told of what the user does in a fan set row of the rules editor.
class KRFanSetCellDelegate {
public:
    virtual ~KRFanSetCellDelegate() = default;
    virtual void fanSetCellViewShouldChangeName(const QString& name,
                                                const std::shared_ptr<KRFanSetEntity>& fanSet) = 0;
    virtual void
    fanSetCellViewShouldRemoveFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) = 0;
};
