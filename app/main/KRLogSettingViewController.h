#pragma once

#include "app/main/KRLogCategoryEnabledCellViewDelegate.h"
#include "app/main/KRLogSensorEnabledCellViewDelegate.h"
#include "app/shell/KRViewController.h"
#include "platform/ui/KRDelegateHandle.h"
#include "platform/ui/KRPathControl.h"
#include "platform/ui/KRSegmentedControl.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <functional>
#include <memory>

class KRLogViewModel;
class KRSensorCategoryEntity;
class KRSensorEntity;
class KRSensorViewModel;
class QStandardItem;
class QStandardItemModel;

// The file logging screen of the main window ("Log", "fileLoggingViewController"): switches the
// helper's CSV log on and off, chooses its folder and when it starts afresh, opens the file or
// shows it in the file manager, and chooses the logged sensors in an outline of the categories
// and their sensors with check boxes. Every change goes into the settings through the log view
// model, from where the helper takes it. Main thread only.
class KRLogSettingViewController : public KRViewController,
                                   public KRLogCategoryEnabledCellViewDelegate,
                                   public KRLogSensorEnabledCellViewDelegate {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Log");
    static inline const QString storyboardIdentifier = QStringLiteral("fileLoggingViewController");
    static inline const QString kSensorColumnIdentifier = QStringLiteral("sensorColumn");
    static inline const QString kScreenViewEvent = QStringLiteral("[Log] Screen View");
    static inline const QString kTapEnableEvent = QStringLiteral("[Log] Tap Enable");

    struct Environment {
        // A folder the user chooses, starting in the given one; null when cancelled. The
        // desktop's folder dialog when unset.
        std::function<QString(QWidget* parent, const QString& folder)> chooseFolder;
        // The file opened with its default application; the workspace's when unset.
        std::function<void(const QString& path)> openFile;
        // The file shown in the file manager; the workspace's when unset.
        std::function<void(const QString& path)> revealFile;
    };

    explicit KRLogSettingViewController(KRConstructionKey key, Environment environment = {});
    ~KRLogSettingViewController() override;

    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    KRLogViewModel& logViewModel() const { return *logViewModel_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

    // The outline's rows: a category's row holds its sensors' rows. The check boxes of the
    // rows follow the settings.
    void reloadData();
    // The category of a top-level row, the sensor of a row below one; null elsewhere.
    std::shared_ptr<KRSensorCategoryEntity> categoryForRow(int row) const;
    std::shared_ptr<KRSensorEntity> sensorForRow(int categoryRow, int row) const;
    // The check-box cell of a row (a KRLogCategoryEnabledCellView or KRLogSensorEnabledCellView);
    // a sensor's when row is not -1.
    QWidget* enabledCellFor(int categoryRow, int row = -1) const;
    template <typename Cell> Cell* enabledCellFor(int categoryRow, int row = -1) const {
        return qobject_cast<Cell*>(enabledCellFor(categoryRow, row));
    }
    QModelIndex indexFor(int categoryRow, int row = -1, int column = 0) const;

    // Whether every sensor of the category is logged (so also for one without sensors).
    static bool isCategoryActive(const KRSensorCategoryEntity& category, const QStringList& keys);
    // The list with the keys appended that it lacks, in order, or with every one of them removed.
    static QStringList keysWithSensors(const QStringList& keys, const QStringList& sensorKeys,
                                       bool logged);

    void logCategoryEnabledCellCheckButtonTapped(KRLogCategoryEnabledCellView* cell,
                                                 QAbstractButton* button) override;
    void logSensorEnabledCellCheckButtonTapped(KRLogSensorEnabledCellView* cell,
                                               QAbstractButton* button) override;
    void loggingEnabledSwitchValueChanged();
    // The chosen folder with the log's current file name, which may be the day's.
    void chooseFolderButtonTapped();
    void openButtonTapped();
    void revealInFinderButtonTapped();
    void resetLogFileSegmentedControlValueChanged(int segment);

    QLabel* fileLoggingSectionField() const { return fileLoggingSectionField_; }
    QLabel* sensorsSectionField() const { return sensorsSectionField_; }
    QLabel* filePathTitleField() const { return filePathTitleField_; }
    QLabel* resetModeTitleField() const { return resetModeTitleField_; }
    KRToggleSwitch* loggingEnabledSwitch() const { return loggingEnabledSwitch_; }
    KRPathControl* pathControl() const { return pathControl_; }
    QTreeView* outlineView() const { return outlineView_; }
    KRSegmentedControl* resetLogFileSegmentedControl() const {
        return resetLogFileSegmentedControl_;
    }
    QPushButton* chooseFolderButton() const { return chooseFolderButton_; }
    QPushButton* openFileButton() const { return openFileButton_; }
    QPushButton* revealButton() const { return revealButton_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    struct Shown {
        std::shared_ptr<KRSensorCategoryEntity> category;
        QList<std::shared_ptr<KRSensorEntity>> sensors;
    };

    void configureBinding();
    void rebuildRows(const QList<Shown>& shown);
    void updateEnabledCells();
    // The logged sensors, stored; every box redrawn when they are the same as before.
    void storeSensorKeys(const QStringList& keys);
    QList<Shown> shownCategories() const;

    Environment environment_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    std::unique_ptr<KRLogViewModel> logViewModel_;
    QList<Shown> shown_;
    QPointer<QLabel> fileLoggingSectionField_;
    QPointer<QLabel> sensorsSectionField_;
    QPointer<QLabel> filePathTitleField_;
    QPointer<QLabel> resetModeTitleField_;
    QPointer<KRToggleSwitch> loggingEnabledSwitch_;
    QPointer<KRPathControl> pathControl_;
    QPointer<QTreeView> outlineView_;
    QPointer<KRSegmentedControl> resetLogFileSegmentedControl_;
    QPointer<QPushButton> chooseFolderButton_;
    QPointer<QPushButton> openFileButton_;
    QPointer<QPushButton> revealButton_;
    QStandardItemModel* model_ = nullptr;
    KRDelegateHandle delegateHandle_;
};
