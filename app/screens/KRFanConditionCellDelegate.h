#pragma once

#include <memory>

class KRFanConditionEntity;

// Told when the user removes a condition in the rules editor.
class KRFanConditionCellDelegate {
public:
    virtual ~KRFanConditionCellDelegate() = default;
    virtual void fanConditionCellViewShouldRemoveFanCondition(
        const std::shared_ptr<KRFanConditionEntity>& condition) = 0;
};
