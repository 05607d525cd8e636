/*
 * Joins the shared check-box cell to one category and to the delegate that handles its clicks. The
 * cell changes no logging setting itself: it passes itself and the box on, and the delegate reads
 * the category back from it.
 */
#pragma once

#include "app/main/KRLogCategoryEnabledCellViewDelegate.h"
#include "app/main/KRLogEnabledCellView.h"

#include <memory>

class KRSensorCategoryEntity;

// The check box of a category row of the logging screen's outline.
class KRLogCategoryEnabledCellView : public KRLogEnabledCellView {
    Q_OBJECT
public:
    explicit KRLogCategoryEnabledCellView(KRConstructionKey key);

    // Null until a category is set, so a delegate has to check it.
    const std::shared_ptr<KRSensorCategoryEntity>& category() const { return category_; }
    void setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category) {
        category_ = category;
    }
    // Null when no delegate was set or the delegate no longer exists.
    std::shared_ptr<KRLogCategoryEnabledCellViewDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::shared_ptr<KRLogCategoryEnabledCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void checkButtonTapped() override;

private:
    static QWidget* loadNib(KRLogCategoryEnabledCellView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorCategoryEntity> category_;
    // Weak, so that a cell does not keep its listener alive.
    std::weak_ptr<KRLogCategoryEnabledCellViewDelegate> delegate_;
};
