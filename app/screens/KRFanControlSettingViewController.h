#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/screens/KRFanConditionCellDelegate.h"
#include "app/screens/KRFanControlSettingViewDelegate.h"
#include "app/screens/KRFanManualUtilBox.h"
#include "app/screens/KRFanSetCellDelegate.h"
#include "app/screens/KRFanSetDetailCellDelegate.h"
#include "app/shell/KRShadowBox.h"
#include "app/shell/KRTextField.h"
#include "app/shell/KRTextFieldDelegate.h"
#include "app/shell/KRViewController.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>
#include <optional>

class KRFanConditionEntity;
class KRFanControlSettingViewModel;
class KRSensorEntity;

// The fan rules editor, a sheet of the main window ("Fan", "fanControlViewController"): the fan
// sets with the speed of every fan in the chosen set, and the conditions of automatic boost with
// a form for the chosen one. Edits change the live objects at once; Save stores them all and
// tells the delegate, Cancel discards them. The link of the manual speeds and the automatic-boost
// notification switch are stored the moment they change.
class KRFanControlSettingViewController : public KRViewController,
                                          public KRFanSetDetailCellDelegate,
                                          public KRFanSetCellDelegate,
                                          public KRFanConditionCellDelegate,
                                          public KRTextFieldDelegate {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Fan");
    static inline const QString storyboardIdentifier = QStringLiteral("fanControlViewController");
    static constexpr int kRowHeight = 30;
    // The sensor pop-up: any sensor, a separator, then the temperature sensors.
    static constexpr int kFirstSensorItemIndex = 2;

    explicit KRFanControlSettingViewController(KRConstructionKey key);
    ~KRFanControlSettingViewController() override;

    // The mode the editor was opened for (KRSensorDataStore::FanControlMode).
    unsigned preferredMode() const { return preferredMode_; }
    void setPreferredMode(unsigned mode);
    std::shared_ptr<KRFanControlSettingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRFanControlSettingViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::shared_ptr<KRFanControlSettingViewModel>& viewModel() const { return viewModel_; }

    void setupUI() override;
    void localizeUI() override;

    // The condition form for the selected condition (disabled without one).
    void updateCurrentFanConditionUI();
    void updateCurrentFanConditionThresholdUI();

    // The sensor item of a condition: any sensor (and no condition or an unknown key) item 0,
    // temperature sensor i item i + 2.
    static int sensorItemIndex(const KRFanConditionEntity* condition,
                               const QList<std::shared_ptr<KRSensorEntity>>& tempSensors);
    // "<whole degrees> <unit>".
    static QString thresholdText(double threshold);
    // A typed threshold as a number, fractions kept; none for what is not finite or lies beyond
    // the whole numbers the field can show.
    static std::optional<double> typedThreshold(const QString& text);

    void fanSetTableViewSelected();
    void fanControlTableViewSelected();
    void fanConditionsTableViewSelected();
    void addFanSetButtonTapped();
    void addFanConditionButtonTapped();
    void fanManualUtil25ButtonTapped();
    void fanManualUtil50ButtonTapped();
    void fanManualUtil75ButtonTapped();
    void fanManualUtil100ButtonTapped();
    void handleChangeFanSpeedViaButtonWithPercent(double fraction);
    void fanManualUtilLinkButtonTapped();
    void autoBoostNotiSwitchValueChanged();
    void autoBoostSensorPopUpButtonTapped(int index);
    void autoBoostBatteryStatePopUpButtonTapped(int index);
    void autoBoostFanSetPopUpButtonTapped(int index);
    void autoBoostExternalDisplayPopUpButtonTapped(int index);
    void saveButtonTapped();
    void cancelButtonTapped();

    // The threshold field: the bare number while editing, stored when editing ends (Return
    // ends it).
    void textFieldDidBecomeFirstResponder(KRTextField* textField) override;
    void controlTextDidEndEditing();
    void thresholdFieldReturnPressed();

    void fanSetDetailCellViewDidChangeSpeed(qint64 speed,
                                            const std::shared_ptr<KRSensorEntity>& fan,
                                            bool viaSlider) override;
    void fanSetCellViewShouldChangeName(const QString& name,
                                        const std::shared_ptr<KRFanSetEntity>& fanSet) override;
    void fanSetCellViewShouldRemoveFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) override;
    void fanConditionCellViewShouldRemoveFanCondition(
        const std::shared_ptr<KRFanConditionEntity>& condition) override;

    KRShadowBox* fanSetsBox() const { return fanSetsBox_; }
    KRShadowBox* autoBoostConditionBox() const { return autoBoostConditionBox_; }
    QLabel* fanSetsField() const { return fanSetsField_; }
    KRCellTableView* fanSetsTableView() const { return fanSetsTableView_; }
    KRCellTableView* fanControlTableView() const { return fanControlTableView_; }
    KRFanManualUtilBox* fanManualUtilBox() const { return fanManualUtilBox_; }
    QToolButton* fanManualUtilLinkButton() const { return fanManualUtilBox_->linkButton(); }
    QLabel* autoBoostConditionField() const { return autoBoostConditionField_; }
    KRCellTableView* autoBoostConditionsTableView() const { return autoBoostConditionsTableView_; }
    QComboBox* autoBoostSensorPopUpButton() const { return autoBoostSensorPopUpButton_; }
    KRTextField* autoBoostThresholdValueField() const { return autoBoostThresholdValueField_; }
    QComboBox* autoBoostBatteryStatePopUpButton() const {
        return autoBoostBatteryStatePopUpButton_;
    }
    QComboBox* autoBoostFanSetPopUpButton() const { return autoBoostFanSetPopUpButton_; }
    QComboBox* autoBoostExternalDisplayPopUpButton() const {
        return autoBoostExternalDisplayPopUpButton_;
    }
    QLabel* autoBoostNotiField() const { return autoBoostNotiField_; }
    KRToggleSwitch* autoBoostNotiSwitch() const { return autoBoostNotiSwitch_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* addFanSetButton() const { return addFanSetButton_; }
    QPushButton* addFanConditionButton() const { return addFanConditionButton_; }

protected:
    void viewDidLoad() override;
    void handleLanguageDidChangeNotification() override;
    void viewWillAppear() override;

private:
    void loadView();
    void configureBinding();
    void updateLinkButton();
    void reloadFanSetsTable();
    void reloadSpeedTable();
    void reloadConditionsTable();
    // Stores what is still being typed in a threshold or a set name.
    void endEditing();
    std::shared_ptr<KRFanConditionEntity> selectedCondition() const;

    unsigned preferredMode_ = 0;
    std::weak_ptr<KRFanControlSettingViewDelegate> delegate_;
    std::shared_ptr<KRFanControlSettingViewModel> viewModel_;
    QPointer<KRShadowBox> fanSetsBox_;
    QPointer<KRShadowBox> autoBoostConditionBox_;
    QPointer<KRShadowBox> autoBoostNotiBox_;
    QPointer<QLabel> fanSetsField_;
    QPointer<KRCellTableView> fanSetsTableView_;
    QPointer<KRCellTableView> fanControlTableView_;
    QPointer<KRFanManualUtilBox> fanManualUtilBox_;
    QPointer<QLabel> autoBoostConditionField_;
    QPointer<KRCellTableView> autoBoostConditionsTableView_;
    QPointer<QLabel> autoBoostSensorField_;
    QPointer<QLabel> autoBoostThresholdField_;
    QPointer<QLabel> autoBoostBatteryStateField_;
    QPointer<QLabel> autoBoostFanSetField_;
    QPointer<QLabel> autoBoostExternalDisplayField_;
    QPointer<QComboBox> autoBoostSensorPopUpButton_;
    QPointer<KRTextField> autoBoostThresholdValueField_;
    QPointer<QComboBox> autoBoostBatteryStatePopUpButton_;
    QPointer<QComboBox> autoBoostFanSetPopUpButton_;
    QPointer<QComboBox> autoBoostExternalDisplayPopUpButton_;
    QPointer<QLabel> autoBoostNotiField_;
    QPointer<KRToggleSwitch> autoBoostNotiSwitch_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QPushButton> addFanSetButton_;
    QPointer<QPushButton> addFanConditionButton_;
    KRDelegateHandle delegateHandle_;
};
