#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/screens/KRFanControlViewDelegate.h"
#include "app/screens/KRFanManualUtilBox.h"
#include "app/screens/KRFanSetDetailCellDelegate.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>
#include <optional>

class KRFanSetEntity;
class KRSensorEntity;

// The fan control panel of the fan screen and of the menu-bar panel: a pop-up that chooses how
// the fans are driven (the system, one of the fan sets, automatic boost), the fans with what
// drives them or, in manual mode, their speeds, quick speed buttons with the link of the manual
// speeds, and a button that opens the fan rules. It shows what it is handed and tells its
// delegate what the user does; the owner decides what follows. In the menu-bar application the
// box casts a shadow of its own, and the fans' table holds one row of 31 points for one fan and
// two rows for more (scrolling beyond).
class KRFanControlView : public KRView, public KRFanSetDetailCellDelegate {
    Q_OBJECT
public:
    using Sensors = QList<std::shared_ptr<KRSensorEntity>>;
    using FanSets = QList<std::shared_ptr<KRFanSetEntity>>;

    static constexpr int kRowHeight = 30;
    static constexpr int kMenuRowHeight = 31;
    // The pop-up: the system, a separator, the fan sets, a separator, automatic boost.
    static constexpr int kSystemItemIndex = 0;
    static constexpr int kFirstFanSetItemIndex = 2;

    explicit KRFanControlView(KRConstructionKey key);

    const Sensors& fanSensors() const { return fanSensors_; }
    // The first fan becomes the selected one when none is selected yet.
    void setFanSensors(const Sensors& fans);
    const FanSets& fanSets() const { return fanSets_; }
    void setFanSets(const FanSets& fanSets) { fanSets_ = fanSets; }
    const std::shared_ptr<KRFanSetEntity>& manualFanSet() const { return manualFanSet_; }
    void setManualFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) { manualFanSet_ = fanSet; }
    unsigned controlMode() const { return controlMode_; }
    void setControlMode(unsigned mode) { controlMode_ = mode; }
    bool manualLinkEnabled() const { return manualLinkEnabled_; }
    void setManualLinkEnabled(bool enabled) { manualLinkEnabled_ = enabled; }
    const std::shared_ptr<KRSensorEntity>& selectedFan() const { return selectedFan_; }
    std::shared_ptr<KRFanControlViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRFanControlViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // What a pop-up item stands for: a mode, with its fan set for manual mode.
    struct ModeChoice {
        unsigned mode = 0;
        std::shared_ptr<KRFanSetEntity> fanSet;
    };

    // The pop-up's automatic-boost item with that many fan sets.
    static int autoBoostItemIndex(qsizetype fanSetCount) { return int(fanSetCount) + 3; }
    // The item that shows the mode: the system, the manual set (the first set that is the
    // manual one; the system when none is) or automatic boost.
    static int itemIndexForMode(unsigned mode, const FanSets& fanSets);
    // The choice of the pop-up's item, by the sets the pop-up was built with, however the stored
    // sets changed since; nothing for a separator or an item outside the pop-up.
    static std::optional<ModeChoice> modeChoiceForItem(const QComboBox& popUp, int index);

    void setupUI() override;
    void localizeUI() override;
    // The manual speed box in manual mode only, the link with two fans or more, the rows, the
    // selected fan's row and the pop-up, rebuilt on the mode.
    void updateUI() override;

    void fanControlTableViewSelected();
    void fanManualUtil25ButtonTapped();
    void fanManualUtil50ButtonTapped();
    void fanManualUtil75ButtonTapped();
    void fanManualUtil100ButtonTapped();
    void fanManualUtilLinkButtonTapped();
    void editFanRulesButtonTapped();
    void fanControlModeButtonTapped();

    // The speed row's speed, as a share of the fan's range; the fan becomes the selected one.
    void fanSetDetailCellViewDidChangeSpeed(qint64 speed,
                                            const std::shared_ptr<KRSensorEntity>& fan,
                                            bool viaSlider) override;

    KRShadowBox* fanControlBox() const { return fanControlBox_; }
    QLabel* fanControlSectionField() const { return fanControlSectionField_; }
    QComboBox* fanControlModeButton() const { return fanControlModeButton_; }
    KRCellTableView* fanControlTableView() const { return fanControlTableView_; }
    QPushButton* fanControlEditButton() const { return fanControlEditButton_; }
    KRFanManualUtilBox* fanManualUtilBox() const { return fanManualUtilBox_; }
    QToolButton* fanManualUtilLinkButton() const { return fanManualUtilBox_->linkButton(); }

private:
    static QWidget* loadNib(KRFanControlView& owner);
    static const bool nibRegistered_;
    void reloadTable();
    int tableHeight() const;
    void fillRow(int row, KRTableRowView& rowView);
    void rebuildModeButton();
    void sendQuickSpeed(double fraction);

    Sensors fanSensors_;
    FanSets fanSets_;
    std::shared_ptr<KRFanSetEntity> manualFanSet_;
    unsigned controlMode_ = 0;
    bool manualLinkEnabled_ = false;
    std::shared_ptr<KRSensorEntity> selectedFan_;
    // The menu-bar application's build of the panel, fixed when the panel is made.
    const bool menuVariant_;
    std::weak_ptr<KRFanControlViewDelegate> delegate_;
    QPointer<KRShadowBox> fanControlBox_;
    QPointer<QLabel> fanControlSectionField_;
    QPointer<QComboBox> fanControlModeButton_;
    QPointer<KRCellTableView> fanControlTableView_;
    QPointer<QPushButton> fanControlEditButton_;
    QPointer<KRFanManualUtilBox> fanManualUtilBox_;
    KRDelegateHandle delegateHandle_;
};
