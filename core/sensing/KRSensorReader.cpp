/*
 * Builds one sensor list from the SMC and, in Apple Silicon builds, the HID source, names the
 * sensors from a catalogue and adds computed ones. The list is made once, on first demand and
 * under a lock, and then shared: later readings change the values inside the same KRSensor
 * objects, so holders of the list see them too. Each read refreshes the sensors that are switched
 * on and then queues a delivery on the main queue. Readers come from the create functions, which
 * also register them as the SMC wrapper's delegate.
 */
#include "core/sensing/KRSensorReader.h"

#include "core/sensing/HIDWrapper.h"
#include "core/sensing/KRSensorReaderValues.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"

#include <QtCore/QHash>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace {

// Stands for a number in catalogue keys and names.
const QString patternMark = QStringLiteral("%");
const QString averageCPUKey = QStringLiteral("AverageCPU");
const QString hottestCPUKey = QStringLiteral("HottestCPU");
const QString averageGPUKey = QStringLiteral("AverageGPU");
const QString hottestGPUKey = QStringLiteral("HottestGPU");
const QString fastestFanKey = QStringLiteral("FastestFan");

// Pattern keys are tried with the indexes 0 to 63.
constexpr int patternIndexCount = 64;

// Mean or maximum of the temperatures of one group that take part in the averages; -1 when the
// group has none.
double groupTemperature(const KRSensorReader::SensorList& sensors, KRSensorGroup group,
                        bool hottest) {
    double sum = 0;
    double maximum = 0;
    int count = 0;
    for (const auto& sensor : sensors) {
        if (sensor->group() != group || sensor->type() != KRSensorTypeTemperature ||
            !sensor->average()) {
            continue;
        }
        const double value = sensor->value();
        // The first value seeds the maximum, so readings of -5 and -3 give -3 and not the initial
        // 0.
        maximum = count == 0 ? value : std::max(maximum, value);
        sum += value;
        ++count;
    }
    if (count == 0) {
        return -1;
    }
    return hottest ? maximum : sum / count;
}

// Leaves out the computed fan, whose last value would otherwise enter its own maximum: after 3000
// rpm it could not fall when the real fans drop to 2000.
bool isMeasuredFan(const KRSensor& sensor) {
    return sensor.type() == KRSensorTypeFan && sensor.sourceType() != KRSensorSourceComputed;
}

// Groups in ascending order, with the unknown sensors (group other) last.
unsigned sortRank(const KRSensor& sensor) {
    return sensor.group() == KRSensorGroupOther ? std::numeric_limits<unsigned>::max()
                                                : static_cast<unsigned>(sensor.group());
}

} // namespace

std::shared_ptr<KRSensorReader> KRSensorReader::create() {
    return make(std::nullopt, HIDEventSystemClient::defaultProviders());
}

std::shared_ptr<KRSensorReader>
KRSensorReader::create(Machine machine, HIDEventSystemClient::Providers hidProviders) {
    return make(std::move(machine), std::move(hidProviders));
}

std::shared_ptr<KRSensorReader> KRSensorReader::make(std::optional<Machine> machine,
                                                     HIDEventSystemClient::Providers hidProviders) {
    auto reader =
        std::make_shared<KRSensorReader>(Key(), std::move(machine), std::move(hidProviders));
    // Done here and not in the constructor, because a shared_ptr to the reader exists only after
    // make_shared returns.
    reader->smc_->setDelegate(reader);
    return reader;
}

KRSensorReader::KRSensorReader(Key, std::optional<Machine> machine,
                               HIDEventSystemClient::Providers hidProviders)
    : machine_(std::move(machine)), smc_(std::make_unique<SMCWrapper>()) {
#if KELVARA_APPLE_SILICON
    hid_ = std::make_unique<HIDWrapper>(std::move(hidProviders));
#else
    (void)hidProviders;
#endif
}

KRSensorReader::~KRSensorReader() = default;

// Errors are dropped; a reading without a value becomes 0 in getSensorValueByKey.
void KRSensorReader::smcReadValueFailedWithError(const KRError&) {}

// A machine given at creation wins. Otherwise the system device is asked at every call, and a null
// GPU list becomes an empty one.
KRSensorReader::Machine KRSensorReader::machine() const {
    if (machine_) {
        return *machine_;
    }
    KRSystemDevice& device = KRSystemDevice::device();
    const auto gpus = device.gpuInfos();
    return Machine{device.cpuInfo()->platform, gpus ? *gpus : KRSystemDevice::GPUList()};
}

KRSensorReader::SensorList KRSensorReader::getDefaultSMCSensors() const {
    const Machine described = machine();
    return KRSensorReaderValues::getDefaultSMCSensors(
        described.platform, KRSensorReaderValues::dedicatedGPUName(described.gpus),
        KRSensorReaderValues::dedicatedGPUShortName(described.gpus));
}

KRSensorReader::SensorList KRSensorReader::getDefaultHIDSensors() const {
    return KRSensorReaderValues::getDefaultHIDSensors();
}

QString KRSensorReader::dedicatedGPUName() const {
    return KRSensorReaderValues::dedicatedGPUName(machine().gpus);
}

QString KRSensorReader::dedicatedGPUShortName() const {
    return KRSensorReaderValues::dedicatedGPUShortName(machine().gpus);
}

// Null until getAllSensors has built the list; asking here does not build it.
std::shared_ptr<const KRSensorReader::SensorList> KRSensorReader::allSensors() const {
    std::lock_guard lock(mutex_);
    return allSensors_;
}

std::shared_ptr<const KRSensorReader::SensorList> KRSensorReader::getAllSensors() {
    std::lock_guard lock(mutex_);
    // Built while the lock is held, so threads that ask at the same time wait and get the same
    // list.
    if (!allSensors_) {
        allSensors_ = buildSensors();
    }
    return allSensors_;
}

// Sensors are claimed in three passes, exact catalogue keys, then pattern keys, then leftovers,
// and each sensor goes to the first pass that takes it. Computed sensors follow, since they depend
// on the groups and average flags set by the passes.
std::shared_ptr<const KRSensorReader::SensorList> KRSensorReader::buildSensors() {
    SensorList raw = smc_->getAllSensors();
    SensorList catalogue = getDefaultSMCSensors();
    if (hid_) {
        SensorList hidRaw = hid_->getAllSensors();
        raw.insert(raw.end(), hidRaw.begin(), hidRaw.end());
        SensorList hidRows = getDefaultHIDSensors();
        catalogue.insert(catalogue.end(), hidRows.begin(), hidRows.end());
    }

    // Raw sensors by key, in raw-list order, so each pass looks keys up instead of scanning.
    QHash<QString, SensorList> rawByKey;
    for (const auto& sensor : raw) {
        rawByKey[sensor->key()].push_back(sensor);
    }
    // Tracks objects and not keys, because several raw sensors can share a key.
    std::unordered_set<const KRSensor*> taken;
    auto result = std::make_shared<SensorList>();
    const auto take = [&](const std::shared_ptr<KRSensor>& sensor) {
        taken.insert(sensor.get());
        result->push_back(sensor);
    };
    // The first sensor under the key that is still free and has a plausible value. One that fails
    // the check now is left out of the list for good, as the list is not rebuilt.
    const auto candidate = [&](const QString& key) -> std::shared_ptr<KRSensor> {
        const auto found = rawByKey.constFind(key);
        if (found == rawByKey.cend()) {
            return nullptr;
        }
        for (const auto& sensor : *found) {
            if (!taken.contains(sensor.get()) && sensor->isValidValue()) {
                return sensor;
            }
        }
        return nullptr;
    };

    // Each row claims at most one sensor here; a second one with the same key stays free for the
    // later passes. Only names, group and average flag come from the row; type, limits and source
    // remain the sensor's own.
    for (const auto& row : catalogue) {
        if (const auto sensor = candidate(row->key())) {
            sensor->setName(row->name());
            sensor->setFullName(row->fullName());
            sensor->setGroup(row->group());
            sensor->setAverage(row->average());
            take(sensor);
        }
    }

    for (const auto& row : catalogue) {
        if (!row->key().contains(patternMark)) {
            continue;
        }
        // Counts sensors found, not indexes: if a pattern matches only at indexes 2 and 5, they
        // are named with 1 and 2.
        int number = 1;
        for (int index = 0; index < patternIndexCount; ++index) {
            const QString key = QString(row->key()).replace(patternMark, QString::number(index));
            // Repeats for sensors sharing a key; it ends because take marks each one, so candidate
            // moves on and finally returns null.
            while (const auto sensor = candidate(key)) {
                const QString name =
                    QString(row->name()).replace(patternMark, QString::number(number));
                sensor->setName(name);
                sensor->setFullName(name);
                sensor->setGroup(row->group());
                sensor->setAverage(row->average());
                take(sensor);
                ++number;
            }
        }
    }

    // Sensors no row has claimed keep their raw names; read passes over those that isUnknownSensor
    // reports unless unknown ones are shown.
    for (const auto& sensor : raw) {
        if (!taken.contains(sensor.get()) && sensor->isValidValue()) {
            take(sensor);
        }
    }

    appendComputedSensors(*result);

    // Stability matters: within a group the order of the passes remains, and the computed sensors
    // stay behind the measured ones, which read relies on.
    std::stable_sort(
        result->begin(), result->end(),
        [](const std::shared_ptr<KRSensor>& left, const std::shared_ptr<KRSensor>& right) {
            return sortRank(*left) < sortRank(*right);
        });
    return result;
}

void KRSensorReader::appendComputedSensors(SensorList& sensors) const {
    struct Computed {
        const QString& key;
        const char* name;
        KRSensorGroup group;
    };
    const Computed temperatures[] = {
        {averageCPUKey, "Average CPU", KRSensorGroupCPU},
        {hottestCPUKey, "Hottest CPU", KRSensorGroupCPU},
        {averageGPUKey, "Average GPU", KRSensorGroupGPU},
        {hottestGPUKey, "Hottest GPU", KRSensorGroupGPU},
    };
    // Collected apart because fastest points into sensors, and appending there could move the
    // elements while it is in use.
    SensorList made;
    for (const Computed& computed : temperatures) {
        const double value = getSensorValueByKey(computed.key, KRSensorTypeTemperature,
                                                 KRSensorSourceComputed, sensors);
        // Also drops the -1 that groupTemperature returns for a group without temperatures.
        if (value > 0) {
            const QString name = QString::fromUtf8(computed.name);
            made.push_back(KRSensor::instanceWithKey(
                computed.key, name, name, value, 0, 110, KRSensorTypeTemperature, computed.group,
                KRSensorPlatformAll, KRSensorSourceComputed, false));
        }
    }

    const std::shared_ptr<KRSensor>* fastest = nullptr;
    int fans = 0;
    for (const auto& sensor : sensors) {
        if (sensor->type() != KRSensorTypeFan) {
            continue;
        }
        ++fans;
        // The strict comparison keeps the first of equally fast fans.
        if (isMeasuredFan(*sensor) && (!fastest || sensor->value() > (*fastest)->value())) {
            fastest = &sensor;
        }
    }
    // With a single fan the computed sensor would only repeat it.
    if (fans >= 2 && fastest) {
        const KRSensor& fan = **fastest;
        const QString name = QStringLiteral("Fastest Fan");
        // Limits and platform are copied from the fan that is fastest now; later readings update
        // the value alone, even when another fan takes the lead.
        made.push_back(KRSensor::instanceWithKey(
            fastestFanKey, name, name, fan.value(), fan.minLimitValue(), fan.maxLimitValue(),
            KRSensorTypeFan, KRSensorGroupFan, fan.platform(), KRSensorSourceComputed, false));
    }
    sensors.insert(sensors.end(), made.begin(), made.end());
}

void KRSensorReader::read() {
    const std::shared_ptr<const SensorList> sensors = getAllSensors();
    // The switches are copied once so that the whole pass follows the same settings.
    const bool unknown = showUnknownSensors_;
    const bool hidShown = showHIDSensors_;
    const bool computed = showComputedSensors_;
    // List order counts: a computed temperature comes after its group's measured sensors, so it
    // uses the values this loop has just stored. A skipped sensor keeps its former value.
    for (const auto& sensor : *sensors) {
        if ((sensor->sourceType() == KRSensorSourceHID && !hidShown) ||
            (sensor->sourceType() == KRSensorSourceComputed && !computed) ||
            (sensor->isUnknownSensor() && !unknown)) {
            continue;
        }
        sensor->setValue(
            getSensorValueByKey(sensor->key(), sensor->type(), sensor->sourceType(), *sensors));
    }
    // The weak pointer lets the reader be destroyed while a delivery waits, which then does
    // nothing; the captured list stays alive on its own.
    KRMainQueue::async([weakReader = weak_from_this(), sensors] {
        const std::shared_ptr<KRSensorReader> reader = weakReader.lock();
        if (!reader) {
            return;
        }
        reader->deliver(sensors);
    });
}

// Measured sources are asked directly, a missing value counting as 0. Computed sensors go on below
// the switch and are worked out from allSensors, so those values must be refreshed first.
double KRSensorReader::getSensorValueByKey(const QString& key, KRSensorType type,
                                           KRSensorSourceType sourceType,
                                           const SensorList& allSensors) const {
    switch (sourceType) {
    case KRSensorSourceSMC:
        return smc_->getSensorValueByKey(key, type).value_or(0);
    case KRSensorSourceHID:
        return hid_ ? hid_->getSensorValueByKey(key, type).value_or(0) : 0;
    case KRSensorSourceComputed:
        break;
    default:
        return 0;
    }
    if (type == KRSensorTypeFan) {
        if (key != fastestFanKey) {
            return 0;
        }
        // Starting from 0, the result is 0 when the list has no measured fan.
        double fastest = 0;
        for (const auto& sensor : allSensors) {
            if (isMeasuredFan(*sensor)) {
                fastest = std::max(fastest, sensor->value());
            }
        }
        return fastest;
    }
    if (type != KRSensorTypeTemperature) {
        return 0;
    }
    // The key picks the group, and the flag chooses maximum or mean: readings of 40, 50 and 60
    // give 60 for the hottest and 50 for the average.
    if (key == averageCPUKey || key == hottestCPUKey) {
        return groupTemperature(allSensors, KRSensorGroupCPU, key == hottestCPUKey);
    }
    if (key == averageGPUKey || key == hottestGPUKey) {
        return groupTemperature(allSensors, KRSensorGroupGPU, key == hottestGPUKey);
    }
    return 0;
}
