#pragma once

#include "app/main/KRCPUSettingsView.h"
#include "app/main/KRGeneralSettingsView.h"
#include "app/main/KRSensorSettingsView.h"
#include "app/shell/KRViewController.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTabWidget>

#include <optional>

// The settings screen of the main window ("Settings", "settingsViewController"): the General,
// Sensors and CPU panes in tabs. The main window presets the pane to show as preferredTabIndex;
// each appearance refreshes every pane and shows that pane, and a change of language brings the
// General pane to the front.
class KRSettingsViewController : public KRViewController {
    Q_OBJECT
    Q_PROPERTY(qint64 preferredTabIndex READ preferredTabIndex WRITE setPreferredTabIndex)
public:
    static inline const QString storyboardName = QStringLiteral("Settings");
    static inline const QString storyboardIdentifier = QStringLiteral("settingsViewController");
    static constexpr int kGeneralTab = 0;
    static constexpr int kSensorsTab = 1;
    static constexpr int kCPUTab = 2;

    explicit KRSettingsViewController(KRConstructionKey key);
    ~KRSettingsViewController() override;

    // Which pane to show: a negative index keeps the one shown.
    qint64 preferredTabIndex() const { return preferredTabIndex_; }
    void setPreferredTabIndex(qint64 index) { preferredTabIndex_ = index; }
    // The tab a preferred index shows: Sensors for 1 (sensors) and 2 (fans), CPU for 3, General
    // for every other one; none for a negative index.
    static std::optional<int> tabForPreferredIndex(qint64 index);

    KRGeneralSettingsView* generalSettingsView() const { return generalSettingsView_; }
    KRSensorSettingsView* sensorSettingsView() const { return sensorSettingsView_; }
    KRCPUSettingsView* cpuSettingsView() const { return cpuSettingsView_; }
    QWidget* generalTabItem() const { return generalTabItem_; }
    QWidget* sensorsTabItem() const { return sensorsTabItem_; }
    QWidget* cpuTabItem() const { return cpuTabItem_; }
    QTabWidget* tabView() const { return tabView_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

    // Where a pane lies in its tab's view: a little beyond its edges, over the tab view's inner
    // margins.
    static QRect paneFrame(const QRect& itemBounds);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 preferredTabIndex_ = 0;
    QPointer<QWidget> generalTabItem_;
    QPointer<QWidget> sensorsTabItem_;
    QPointer<QWidget> cpuTabItem_;
    QPointer<KRGeneralSettingsView> generalSettingsView_;
    QPointer<KRSensorSettingsView> sensorSettingsView_;
    QPointer<KRCPUSettingsView> cpuSettingsView_;
    QPointer<QTabWidget> tabView_;
};
