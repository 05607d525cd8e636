#pragma once

#include "platform/foundation/KRDistributedNotificationCenter.h"

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>

class KRFanSetEntity;
class KRHotkeyBinder;
class KRHotkeyItem;
class KRPrefData;
class KRSensorDataStore;
class KRSettingsDataStore;
class KRUserDefaults;

// The global hotkeys of both programs. As the sender (main application) it watches the
// application's own defaults, where the shortcut recorder stores each hotkey's shortcut in its
// portable text form, copies every change into the shared suite and announces it; a cleared
// shortcut is removed there. As the receiver (helper) it binds every shortcut of the shared
// suite, rebinds all of them on each announcement, unbinds the cleared ones, and performs the
// actions. Main thread only.
class KRHotkeyManager : public KRDistributedNotificationObserver,
                        public std::enable_shared_from_this<KRHotkeyManager> {
public:
    static const QString kHotkeyDidChangeNotification;
    static const QString kSensorMenuShouldOpenPopupNotification;
    static const QString kCPUMenuShouldOpenPopupNotification;

    static const QString kOpenCloseMenuKey;
    static const QString kOpenCloseCPUMenuKey;
    static const QString kFanControlSystemKey;
    static const QString kFanControlAutoBoostKey;
    static const QString kFanControlNextManualKey;

    using Poster = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    struct Dependencies {
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        std::shared_ptr<KRPrefData> prefData;
        // The sender's own defaults; the application's standard defaults when null.
        KRUserDefaults* ownDefaults = nullptr;
        // The receiver's binder; one on the process's display is made when null.
        std::shared_ptr<KRHotkeyBinder> binder;
        // The distributed poster that adds the app mode, when unset.
        Poster post;
    };

    static std::shared_ptr<KRHotkeyManager> create(Dependencies dependencies);

    ~KRHotkeyManager() override;

    // Main application: sends every recorded shortcut once, then every change.
    void setupSender();
    // Helper: observes the announcements, then binds.
    void setupReceiver();

    // Binds the shortcut of every hotkey that has one in the shared suite; unbinds the others.
    void bindHotkey();
    // Sends each hotkey whose shortcut in the own defaults differs from the one last sent.
    void ownDefaultsDidChange();
    void registerNotifications();
    void hotkeyDidChangeNotification();
    void handleHotkeyAction(const KRHotkeyItem& item);
    void changeFanControlMode(unsigned mode, const std::shared_ptr<KRFanSetEntity>& fanSet);

    void distributedNotificationReceived(const QString& name, const QVariantMap& userInfo) override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRHotkeyManager(Key, Dependencies dependencies);

private:
    void post(const QString& name, const QVariantMap& userInfo);
    void nextManualFanSet();

    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<KRSettingsDataStore> settingsDataStore_;
    std::shared_ptr<KRPrefData> prefData_;
    KRUserDefaults* ownDefaults_;
    std::shared_ptr<KRHotkeyBinder> binder_;
    Poster post_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    // What the sender last sent per key; a missing key was never sent or was cleared.
    std::map<QString, QString> sent_;
    bool toldUnbound_ = false;
};
