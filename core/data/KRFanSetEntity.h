#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class KRFanConditionEntity;

// A named speed for each fan ("FanSet"): {fan sensor key: rpm}, used in manual mode and by the
// conditions of automatic boost.
class KRFanSetEntity : public KRStoreObject {
public:
    static const QString kEntityName;

    static KRFetchRequest fetchRequest();

    using KRStoreObject::setValue;
    using KRStoreObject::value;

    QString identifier() const;
    void setIdentifier(const QString& identifier);
    QString name() const;
    void setName(const QString& name);
    QDateTime created() const;
    void setCreated(const QDateTime& created);
    // The archived speed dictionary.
    QByteArray value() const;
    void setValue(const QByteArray& value);
    QList<std::shared_ptr<KRFanConditionEntity>> fanConditions() const;

    // Decoded on every read; nothing when no dictionary is stored or it cannot be decoded.
    std::optional<QVariantMap> valueDict() const;
    void setValueDict(const QVariantMap& speeds);
    bool isManualFanSet() const;
};
