#pragma once

#include "app/screens/KRFanDetailView.h"
#include "app/shell/KRViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <chrono>
#include <memory>
#include <optional>

class KRNotificationBlockObserver;
class KRSensorViewModel;

// The fan screen of the main window ("Fan", "fanDetailViewController"): a KRFanDetailView. Every
// fan mode or manual speed change in any process redraws its fan control panel a second later,
// once the helper has applied it; a deep link to the fan rules opens the editor.
class KRFanDetailViewController : public KRViewController {
    Q_OBJECT
public:
    static inline const QString storyboardName = QStringLiteral("Fan");
    static inline const QString storyboardIdentifier = QStringLiteral("fanDetailViewController");
    // After a should-update notification, the helper's own delay and some.
    static constexpr std::chrono::milliseconds kRedrawDelay{1000};

    explicit KRFanDetailViewController(KRConstructionKey key);
    ~KRFanDetailViewController() override;

    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }
    KRFanDetailView* fanDetailView() const { return fanDetailView_; }

    void setupUI() override;
    void updateUI() override;

    // "/fan_rule/<mode>", mode 0, 1 or 2: opens the fan rules editor for that mode, unless a
    // sheet is open already. Other paths and modes do nothing. Invokable, so the main window's
    // router reaches it by name.
    Q_INVOKABLE void handleDeepLink(const QString& path);
    // The mode of a fan-rule path; none for any other path.
    static std::optional<unsigned> fanRuleModeFromPath(const QString& path);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    std::shared_ptr<KRNotificationBlockObserver> shouldUpdateObserver_;
    QPointer<KRFanDetailView> fanDetailView_;
};
