#pragma once

#include "app/screens/KRFanConditionCellDelegate.h"
#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <memory>

class KRFanConditionEntity;

// A condition of automatic boost in the rules editor: "Condition <n>" and a button that
// removes it where that is allowed.
class KRFanConditionCellView : public KRTableCellView {
    Q_OBJECT
public:
    static inline const QString cellIdentifier = QStringLiteral("fanConditionCellId");

    explicit KRFanConditionCellView(KRConstructionKey key);

    const std::shared_ptr<KRFanConditionEntity>& fanCondition() const { return fanCondition_; }
    void setFanCondition(const std::shared_ptr<KRFanConditionEntity>& condition) {
        fanCondition_ = condition;
    }
    // The row, from 0.
    qint64 index() const { return index_; }
    void setIndex(qint64 index) { index_ = index; }
    qint64 fanConditionsCount() const { return fanConditionsCount_; }
    void setFanConditionsCount(qint64 count) { fanConditionsCount_ = count; }
    // The stored mode, not the one the editor was opened for.
    unsigned controlMode() const { return controlMode_; }
    void setControlMode(unsigned mode) { controlMode_ = mode; }
    std::shared_ptr<KRFanConditionCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRFanConditionCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setupUI() override;
    void updateUI() override;

    // Automatic boost on keeps its last condition.
    static bool canRemove(qint64 fanConditionsCount, unsigned controlMode);

    void removeButtonTapped();

    QLabel* nameTextField() const { return nameTextField_; }
    QToolButton* removeButton() const { return removeButton_; }

private:
    static QWidget* loadNib(KRFanConditionCellView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRFanConditionEntity> fanCondition_;
    qint64 index_ = 0;
    qint64 fanConditionsCount_ = 0;
    unsigned controlMode_ = 0;
    std::weak_ptr<KRFanConditionCellDelegate> delegate_;
    QPointer<QLabel> nameTextField_;
    QPointer<QToolButton> removeButton_;
};
