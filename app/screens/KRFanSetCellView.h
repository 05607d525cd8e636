#pragma once

#include "app/screens/KRFanSetCellDelegate.h"
#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <memory>

class KRFanSetEntity;

// A fan set in the rules editor: its name, which the user can edit in place, and a button that
// removes it where that is allowed.
class KRFanSetCellView : public KRTableCellView {
    Q_OBJECT
public:
    static inline const QString cellIdentifier = QStringLiteral("fanSetCellId");

    explicit KRFanSetCellView(KRConstructionKey key);

    const std::shared_ptr<KRFanSetEntity>& fanSet() const { return fanSet_; }
    void setFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) { fanSet_ = fanSet; }
    qint64 fanSetsCount() const { return fanSetsCount_; }
    void setFanSetsCount(qint64 count) { fanSetsCount_ = count; }
    // The stored mode, not the one the editor was opened for.
    unsigned controlMode() const { return controlMode_; }
    void setControlMode(unsigned mode) { controlMode_ = mode; }
    std::shared_ptr<KRFanSetCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRFanSetCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setupUI() override;
    void updateUI() override;

    // The only set is never removed, nor the manual set while manual mode is on.
    static bool canRemove(qint64 fanSetsCount, unsigned controlMode, bool isManualFanSet);

    // Sends a name the user typed, once.
    void nameTextFieldDidEndEditing();
    void removeButtonTapped();

    QLineEdit* nameTextField() const { return nameTextField_; }
    QToolButton* removeButton() const { return removeButton_; }

private:
    static QWidget* loadNib(KRFanSetCellView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRFanSetEntity> fanSet_;
    qint64 fanSetsCount_ = 0;
    unsigned controlMode_ = 0;
    std::weak_ptr<KRFanSetCellDelegate> delegate_;
    QPointer<QLineEdit> nameTextField_;
    QPointer<QToolButton> removeButton_;
};
