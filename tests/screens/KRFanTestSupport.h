#pragma once

#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRTelemetrySink.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRModalAlert.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

// The main application's store, over the data manager, on a bus of the test's own: fans F0Ac
// and F1Ac from 1200 to 6000 rpm and the temperature sensors TC0P (40 of 100) and TG0P (80 of
// 100). Alerts are recorded instead of shown.
class KRFanTestStore {
public:
    explicit KRFanTestStore(int fanCount = 2) {
        KRDataManager::setupWithAppMode(KRAppModeMain);
        store = KRDataManager::shared().sensorDataStore();
        for (int i = 0; i < fanCount; ++i) {
            auto fan = krAddSensorRow(*store, 1, QStringLiteral("F%1Ac").arg(i), 2000, 6000);
            fan->setMinValue(1200);
            fans.push_back(fan);
        }
        temperatures.push_back(krAddSensorRow(*store, 0, QStringLiteral("TC0P"), 40, 100));
        temperatures.push_back(krAddSensorRow(*store, 0, QStringLiteral("TG0P"), 80, 100));
        store->save();
        KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
        KRModalAlert::setPresenter(
            [this](QWidget*, const KRModalAlert::Alert& alert) { alerts.push_back(alert); });
    }
    ~KRFanTestStore() { KRModalAlert::setPresenter(nullptr); }

    // A saved set with the speeds, made after the sets before it.
    std::shared_ptr<KRFanSetEntity> addSet(const QString& name, const QVariantMap& speeds = {}) {
        auto set = store->createFanSetWithName(name, speeds);
        set->setCreated(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++made_));
        store->save();
        return set;
    }

    std::shared_ptr<KRFanConditionEntity> addCondition(const std::shared_ptr<KRFanSetEntity>& set,
                                                       double threshold = 70) {
        auto condition =
            store->createFanConditionWithFanSet(set, temperatures.front(), threshold, 0, false);
        condition->setCreated(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++made_));
        store->save();
        return condition;
    }

    // Made first, so nothing of the test reaches the shared bus.
    KRPrivateSessionBus bus;
    std::shared_ptr<KRSensorDataStore> store;
    std::vector<std::shared_ptr<KRSensorEntity>> fans;
    std::vector<std::shared_ptr<KRSensorEntity>> temperatures;
    std::vector<KRModalAlert::Alert> alerts;

private:
    int made_ = 0;
};

// Keys typed by the user into the widget, which marks its text as edited.
inline void krTypeKeys(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

inline void krPressReturn(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &press);
}

// How often the usage event was logged in this process: twice for every event, once for each
// analytics service.
inline int krUsageEvents(const QString& name) {
    QFile file(KRTelemetrySink::shared().path());
    return file.open(QIODevice::ReadOnly)
               ? int(file.readAll().count(QStringLiteral("\"name\":\"%1\"").arg(name).toUtf8()))
               : 0;
}
