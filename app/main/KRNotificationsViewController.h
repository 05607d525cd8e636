#pragma once

#include "app/main/KRAppAgent.h"
#include "app/main/KRNotiActiveCellViewDelegate.h"
#include "app/main/KRNotiDeleteCellViewDelegate.h"
#include "app/main/KRNotiRepeatCellViewDelegate.h"
#include "app/main/KRNotiSensorCellViewDelegate.h"
#include "app/main/KRNotiThresholdCellViewDelegate.h"
#include "app/shell/KRViewController.h"
#include "core/data/KRError.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>
#include <optional>

class KRNotification;
class KRNotificationViewModel;
class KRSensorEntity;
class KRSensorViewModel;
class QStandardItemModel;

// The alert rules screen of the main window ("Notification", "notificationsViewController"): a
// table of the rules, one row each, to switch a rule on or off, point it at a temperature sensor
// or at any sensor, set its threshold and repeat mode, and delete it; and the add button, which
// adds a rule only while open at login is on and otherwise registers the helper's launch agent
// and switches open at login on. The table follows the rules as every process stores them, and
// its current values follow the samples; neither disturbs a threshold being typed, which holds
// a full reload back until editing ends. Main thread only.
class KRNotificationsViewController : public KRViewController,
                                      public KRNotiActiveCellViewDelegate,
                                      public KRNotiSensorCellViewDelegate,
                                      public KRNotiThresholdCellViewDelegate,
                                      public KRNotiRepeatCellViewDelegate,
                                      public KRNotiDeleteCellViewDelegate {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Notification");
    static inline const QString storyboardIdentifier =
        QStringLiteral("notificationsViewController");
    static inline const QString kCannotCreateMessage =
        QStringLiteral("Can not create notification item");
    static inline const QString kScreenViewEvent = QStringLiteral("[Notification] Screen View");
    static inline const QString kTapAddEvent = QStringLiteral("[Notification] Tap Add");

    enum Column {
        ColumnActive,
        ColumnSensor,
        ColumnCurrentValue,
        ColumnThreshold,
        ColumnRepeat,
        ColumnDelete,
        ColumnCount
    };

    struct Environment {
        // Adds the launch agent of the application at appPath; the completion runs before it
        // returns. KRAppAgent's when unset.
        std::function<void(const QString& appPath, const QString& jobName, bool openAtLogin,
                           bool shouldRemoveJob, const KRAppAgent::Completion& completion)>
            configAppAgent;
    };

    // What a pop-up entry points a rule at.
    struct Target {
        std::shared_ptr<KRSensorEntity> sensor;
        bool isAnySensor = false;
    };

    explicit KRNotificationsViewController(KRConstructionKey key, Environment environment = {});
    ~KRNotificationsViewController() override;

    bool isEditing() const { return isEditing_; }
    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    const std::shared_ptr<KRNotificationViewModel>& notificationViewModel() const {
        return notificationViewModel_;
    }

    void setupUI() override;
    void localizeUI() override;
    // A full reload of the table, held back while a threshold is being typed.
    void updateUI() override;

    int numberOfRows() const;
    // The cell of a row and column; null outside the table.
    QWidget* cellForRow(int row, int column) const;
    template <typename Cell> Cell* cellForRow(int row, int column) const {
        return qobject_cast<Cell*>(cellForRow(row, column));
    }

    // Entry 0 is any sensor, entry 1 the separator (no sensor), entry k from 2 on the sensor at
    // k - 2 of the list the pop-up showed, or no sensor past its end.
    static Target targetForIndex(int index, const QList<std::shared_ptr<KRSensorEntity>>& sensors);
    // The current value of the rule's sensor with its short unit; "--" without a sensor.
    static QString currentValueText(const KRNotification& notification);

    void notiActiveCellViewCheckButtonTapped(KRNotiActiveCellView* cell,
                                             QAbstractButton* button) override;
    void notiSensorCellViewDidUpdateSensorAtIndex(KRNotiSensorCellView* cell, int index) override;
    void notiThresholdCellViewDidBeginEditing(KRNotiThresholdCellView* cell) override;
    void notiThresholdCellViewDidEndEditing(KRNotiThresholdCellView* cell) override;
    void notiRepeatCellViewDidChangeRepeatMode(KRNotiRepeatCellView* cell, int index) override;
    void notiDeleteCellViewDeleteButtonTapped(KRNotiDeleteCellView* cell,
                                              QAbstractButton* button) override;
    // With open at login on, a rule for the next temperature sensor without one; with it off,
    // the helper's launch agent instead, and open at login on once that succeeded.
    void addButtonTapped();

    QLabel* notificationsSectionField() const { return notificationsSectionField_; }
    QTableView* tableView() const { return tableView_; }
    QAbstractScrollArea* scrollView() const { return tableView_; }
    QToolButton* addButton() const { return addButton_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void configureBinding();
    void reloadData();
    void reloadCurrentValues();
    // The row's cell of the column, made with the column's identifier when there is none.
    template <typename Cell> Cell* dequeueCell(int row, int column);
    void showAlert(const QString& message);

    Environment environment_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    std::shared_ptr<KRNotificationViewModel> notificationViewModel_;
    bool isEditing_ = false;
    // A full reload came while a threshold was being typed.
    bool reloadPending_ = false;
    QPointer<QLabel> notificationsSectionField_;
    QPointer<QTableView> tableView_;
    QPointer<QToolButton> addButton_;
    QStandardItemModel* model_ = nullptr;
    KRDelegateHandle delegateHandle_;
};
