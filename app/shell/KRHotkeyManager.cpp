/*
 * Carries shortcuts from the recorder's defaults to the shared suite, binds them, and runs their
 * actions. On the sending side, setupSender() watches the defaults folder and
 * ownDefaultsDidChange() compares each value with sent_, writes differences to prefData_ and
 * posts. On the receiving side, setupReceiver() observes that post, and bindHotkey() reads the
 * suite again, so the suite, not the payload, is what gets bound. A pressed hotkey ends in
 * handleHotkeyAction(), which posts a panel request or changes the fan mode in the sensor store
 * and announces it.
 */
#include "app/shell/KRHotkeyManager.h"

#include "core/data/KRFanSetEntity.h"
#include "core/data/KRHotkeyItem.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/hotkeys/KRKeyShortcut.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdio>

const QString KRHotkeyManager::kHotkeyDidChangeNotification =
    QStringLiteral("KRHotkeyDidChangeNotification");
const QString KRHotkeyManager::kSensorMenuShouldOpenPopupNotification =
    QStringLiteral("KRSensorMenuBarControllerShouldOpenPopupNotification");
const QString KRHotkeyManager::kCPUMenuShouldOpenPopupNotification =
    QStringLiteral("KRCPUMenuBarControllerShouldOpenPopupNotification");

// handleHotkeyAction() compares these with the key of the pressed item, so they must equal the
// keys of the settings store's hotkey items; an item with another key can be bound but does
// nothing.
const QString KRHotkeyManager::kOpenCloseMenuKey = QStringLiteral("kPreferenceKeyOpenCloseMenu");
const QString KRHotkeyManager::kOpenCloseCPUMenuKey =
    QStringLiteral("kPreferenceKeyOpenCloseCPUMenu");
const QString KRHotkeyManager::kFanControlSystemKey =
    QStringLiteral("kPreferenceKeyFanControlSystem");
const QString KRHotkeyManager::kFanControlAutoBoostKey =
    QStringLiteral("kPreferenceKeyFanControlAutoBoost");
const QString KRHotkeyManager::kFanControlNextManualKey =
    QStringLiteral("kPreferenceKeyFanControlNextManual");

// Shared ownership is required: the set-up methods use weak_from_this() and shared_from_this(),
// which work only once a shared_ptr holds the object. That is also why observing and binding are
// not done in the constructor.
std::shared_ptr<KRHotkeyManager> KRHotkeyManager::create(Dependencies dependencies) {
    return std::make_shared<KRHotkeyManager>(Key(), std::move(dependencies));
}

// The own defaults are held by plain pointer and not owned, so they must outlive the manager.
KRHotkeyManager::KRHotkeyManager(Key, Dependencies dependencies)
    : sensorDataStore_(std::move(dependencies.sensorDataStore)),
      settingsDataStore_(std::move(dependencies.settingsDataStore)),
      prefData_(std::move(dependencies.prefData)),
      ownDefaults_(dependencies.ownDefaults ? dependencies.ownDefaults
                                            : &KRUserDefaults::standardUserDefaults()),
      binder_(std::move(dependencies.binder)), post_(std::move(dependencies.post)) {}

// Asks for the existing center, so that destroying a manager that never registered does not need
// one. The raw pointer is passed because shared_from_this() no longer works here.
KRHotkeyManager::~KRHotkeyManager() {
    if (auto* center = KRDistributedNotificationCenter::existingCenter()) {
        center->removeObserver(this);
    }
}

void KRHotkeyManager::post(const QString& name, const QVariantMap& userInfo) {
    if (post_) {
        post_(name, userInfo);
    } else {
        KRNotificationUtils::postGlobalNotification(name, userInfo);
    }
}

void KRHotkeyManager::setupSender() {
    // The suite is replaced by an atomic rename, so the folder is watched, not the file. On a
    // first run nothing has written the folder yet, and a watch on a missing folder never fires.
    const QString folder = QFileInfo(ownDefaults_->path()).absolutePath();
    watcher_ = std::make_unique<QFileSystemWatcher>();
    if (!QDir().mkpath(folder) || !watcher_->addPath(folder)) {
        std::fprintf(stderr,
                     "Kelvara: cannot watch %s, so new shortcuts reach the helper only "
                     "after a restart\n",
                     qPrintable(folder));
    }
    // The callback holds only a weak reference, so the watcher, which the manager owns, does not
    // keep the manager alive.
    std::weak_ptr<KRHotkeyManager> weak = weak_from_this();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [weak] {
        if (auto self = weak.lock()) {
            self->ownDefaultsDidChange();
        }
    });
    // Runs after the watch is in place, so a shortcut recorded in between is still noticed. With
    // sent_ empty at first, this sends each shortcut already recorded.
    ownDefaultsDidChange();
}

// The folder watch also fires for changes unrelated to shortcuts, so sent_ filters them out. If a
// key goes from nothing to "X", it is written and posted; another event with "X" is skipped; a
// change to "Y" is sent again.
void KRHotkeyManager::ownDefaultsDidChange() {
    ownDefaults_->synchronize();
    for (const KRHotkeyItem& item : settingsDataStore_->hotkeyItems()) {
        const QString value = ownDefaults_->stringForKey(item.key());
        const auto previous = sent_.find(item.key());
        if (value.isEmpty()) {
            // A cleared shortcut leaves the shared suite too, so the helper unbinds it.
            if (previous != sent_.end()) {
                // Forgetting the key means further empty reads post nothing, while recording the
                // same shortcut again counts as new and is sent.
                sent_.erase(previous);
                prefData_->setObject(QVariant(), item.key());
                post(kHotkeyDidChangeNotification, {{item.key(), QString()}});
            }
            continue;
        }
        if (previous != sent_.end() && previous->second == value) {
            continue;
        }
        sent_[item.key()] = value;
        // The suite is written before the post, because the receiver reacts by reading the suite;
        // the other order could make it bind the old shortcut.
        prefData_->setObject(value, item.key());
        post(kHotkeyDidChangeNotification, {{item.key(), value}});
    }
}

// Must run before any bindHotkey() call unless a binder was injected, since bindHotkey() uses the
// binder without a null check. Observing starts before the first binding, so a change announced in
// between leads to a rebind.
void KRHotkeyManager::setupReceiver() {
    if (!binder_) {
        binder_ = std::make_shared<KRHotkeyBinder>();
    }
    registerNotifications();
    bindHotkey();
}

void KRHotkeyManager::registerNotifications() {
    KRDistributedNotificationCenter::defaultCenter().addObserver(shared_from_this(),
                                                                 kHotkeyDidChangeNotification);
}

// The payload is ignored: whichever key changed, all hotkeys are bound again from the suite.
void KRHotkeyManager::distributedNotificationReceived(const QString& name, const QVariantMap&) {
    if (name == kHotkeyDidChangeNotification) {
        hotkeyDidChangeNotification();
    }
}

void KRHotkeyManager::hotkeyDidChangeNotification() {
    bindHotkey();
}

void KRHotkeyManager::bindHotkey() {
    if (!binder_->isAvailable()) {
        // Each announcement comes through here, so the flag keeps the message to one per manager.
        if (!toldUnbound_) {
            toldUnbound_ = true;
            std::fprintf(stderr, "Kelvara: no X display, so the global hotkeys stay unbound\n");
        }
        return;
    }
    std::weak_ptr<KRHotkeyManager> weak = weak_from_this();
    for (const KRHotkeyItem& item : settingsDataStore_->hotkeyItems()) {
        const auto shortcut = KRKeyShortcut::fromString(prefData_->stringForKey(item.key()));
        // Text that gives no shortcut is treated like a missing one, so an earlier binding for the
        // key does not linger.
        if (!shortcut) {
            binder_->unbind(item.key());
            continue;
        }
        // The manager holds the binder, so a strong capture here could form an ownership cycle.
        // The item is captured by value because the loop's reference ends with the iteration.
        binder_->bind(item.key(), *shortcut, [weak, item] {
            if (auto self = weak.lock()) {
                self->handleHotkeyAction(item);
            }
        });
    }
}

void KRHotkeyManager::handleHotkeyAction(const KRHotkeyItem& item) {
    const QString& key = item.key();
    if (key == kOpenCloseMenuKey) {
        post(kSensorMenuShouldOpenPopupNotification, {});
    } else if (key == kOpenCloseCPUMenuKey) {
        post(kCPUMenuShouldOpenPopupNotification, {});
    } else if (key == kFanControlSystemKey) {
        changeFanControlMode(KRSensorDataStore::FanControlSystem, nullptr);
    } else if (key == kFanControlAutoBoostKey) {
        changeFanControlMode(KRSensorDataStore::FanControlAuto, nullptr);
    } else if (key == kFanControlNextManualKey) {
        nextManualFanSet();
    }
}

// Steps to the set after the current one and wraps round: with three sets and the last one
// current, (2 + 1) % 3 gives index 0. The mode becomes manual as well, so coming from another mode
// also moves on to the next set. Without a current set the first is taken; with no sets at all,
// only the mode changes. A current set that is not in the list changes nothing.
void KRHotkeyManager::nextManualFanSet() {
    const auto fanSets = sensorDataStore_->allFanSets();
    const auto current = sensorDataStore_->manualFanSet();
    if (!current) {
        changeFanControlMode(KRSensorDataStore::FanControlManual,
                             fanSets.isEmpty() ? nullptr : fanSets.first());
        return;
    }
    for (qsizetype i = 0; i < fanSets.size(); ++i) {
        if (fanSets.at(i)->identifier() == current->identifier()) {
            changeFanControlMode(KRSensorDataStore::FanControlManual,
                                 fanSets.at((i + 1) % fanSets.size()));
            return;
        }
    }
}

void KRHotkeyManager::changeFanControlMode(unsigned mode,
                                           const std::shared_ptr<KRFanSetEntity>& fanSet) {
    bool modeChanged = false;
    if (sensorDataStore_->fanControlMode() != mode) {
        sensorDataStore_->setFanControlMode(mode);
        // The auto-boost mark is reset only on a real mode change; stepping between manual sets
        // leaves it alone.
        sensorDataStore_->setDidAutoBoost(false);
        modeChanged = true;
    }
    if (fanSet && !fanSet->identifier().isEmpty()) {
        sensorDataStore_->setManualFanSetId(fanSet->identifier());
    }
    const QString name = fanSet ? fanSet->name() : QString();
    // Posted even when the mode stays the same, because the fan set may differ. Going from system
    // to manual with a set named "Quiet" sends modeChanged true and "Quiet"; the next step sends
    // modeChanged false. No set, or one without a name, is sent as "--".
    post(KRFanController::kFanControllerShouldUpdateNotification,
         {{QStringLiteral("mode"), mode},
          {QStringLiteral("modeChanged"), modeChanged},
          {QStringLiteral("fanSetName"), name.isEmpty() ? QStringLiteral("--") : name}});
}
