/*
 * Answers SMC requests from a machine profile, replacing the stored bytes of fan, forced-mask and
 * temperature keys with values computed from the fan state. A request passes the fault switches in
 * handle and then the base class. Reads refresh state_ from the state file and encode a value from
 * it. Writes change the state inside a file update, so the change applies to what other processes
 * left there. mutex_ guards the faults, state_ and the problem texts that change, while the
 * profile, base temperatures and mask key are fixed at construction and read without it.
 */
#include "platform/iokit/KRSimulatedSMC.h"

#include "platform/iokit/KRProcessorLoad.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCValueCodec.h"
#include "platform/iokit/KRThermalModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Reads closer together than this share one copy of the state, so a sweep over many keys does not
// update the file for each.
constexpr double RefreshInterval = 0.25;
// Load is a difference between two tick counts, so it needs a span of time between samples.
constexpr double LoadInterval = 1.0;
// A longer gap (a suspended machine, a stale file) counts as this much time.
constexpr double LongestStep = 60.0;

// Steady, so setting the wall clock cannot move it. The stamps it gives are kept in the shared
// state and compared by later updates.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The profile is copied, not moved, because the other argument reads profile->name and the order
// in which arguments are evaluated is not fixed.
KRSimulatedSMC::KRSimulatedSMC(std::shared_ptr<const KRMachineProfile> profile)
    : KRSimulatedSMC(profile, Options{KRFanStateFile::defaultPath(profile->name)}) {
    // An empty path here was not chosen by the caller, so the reason is kept. writeKey uses it to
    // tell this case from a state deliberately held in memory.
    if (options_.statePath.empty()) {
        KRFanStateFile::defaultPath(profile_->name, &sharingProblem_);
    }
}

// stateFile_ and faults_ are built from the members, since the parameters have been moved from by
// then. This relies on profile_ and options_ being declared first in the class.
KRSimulatedSMC::KRSimulatedSMC(std::shared_ptr<const KRMachineProfile> profile, Options options)
    : profile_(std::move(profile)), options_(std::move(options)), stateFile_(options_.statePath),
      forcedMaskKey_(KRSMCKey::pack("FS! ")), faults_(profile_->faults) {
    baseTemperatures_.assign(profile_->keys.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < profile_->keys.size(); ++i) {
        const auto& key = profile_->keys[i];
        if (key.name[0] != 'T') {
            continue;
        }
        const auto base = KRSMCValueCodec::decode(key.type, key.size, key.bytes.data());
        // Only a plausible idle reading becomes a base. A key that decodes to 0 or 127 stays NaN,
        // and readKey then returns its profile bytes unchanged.
        if (base && *base > 0 && *base <= 110) {
            baseTemperatures_[i] = *base;
        }
    }
}

KRSMCFaults KRSimulatedSMC::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

// Replaces the whole set. A request that has already looked up its faults in handle finishes with
// the old ones.
void KRSimulatedSMC::setFaults(KRSMCFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
}

IOReturn KRSimulatedSMC::matchingResult() const {
    std::lock_guard lock(mutex_);
    return faults_.matchingResult;
}

bool KRSimulatedSMC::isPresent() const {
    std::lock_guard lock(mutex_);
    return !faults_.noService;
}

IOReturn KRSimulatedSMC::openResult() const {
    std::lock_guard lock(mutex_);
    return faults_.openResult;
}

// Forced, so the caller gets a state advanced to this moment even if a read refreshed it just
// before.
KRFanState KRSimulatedSMC::fanState() {
    std::lock_guard lock(mutex_);
    refreshLocked(true);
    return state_;
}

// Applies the faults by key name around the base class's handling. A call failure returns at once
// and leaves output untouched, whereas a result byte or data size is patched in only after the
// base class has succeeded, so whatever the request did stays done.
IOReturn KRSimulatedSMC::handle(const SMCRequest& input, SMCRequest& output) {
    std::string name = KRSMCKey::unpack(input.key);
    // This command carries an index instead of a key, so the name comes from the table. An index
    // past the end gives an empty name.
    if (input.command == SMCCommandKeyAtIndex) {
        name = input.data32 < profile_->table.size()
                   ? profile_->keys[profile_->table[input.data32]].name
                   : std::string();
    }
    std::optional<std::uint8_t> resultByte;
    std::optional<std::uint32_t> dataSize;
    {
        // The faults are copied out and the lock released before the base class runs, because
        // readKey and writeKey take the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (const auto failure = faults_.callFailures.find(name);
            failure != faults_.callFailures.end()) {
            return failure->second;
        }
        if (const auto found = faults_.resultBytes.find(name); found != faults_.resultBytes.end()) {
            resultByte = found->second;
        }
        if (const auto found = faults_.dataSizes.find(name); found != faults_.dataSizes.end()) {
            dataSize = found->second;
        }
    }
    const IOReturn status = KRSMCDevice::handle(input, output);
    if (status != kIOReturnSuccess) {
        return status;
    }
    if (resultByte) {
        output.result = *resultByte;
    }
    // Only the reported size changes. writeKey still compares with the profile's size, so a fan
    // key written with the altered size gets SMCResultBadSize.
    if (dataSize && input.command == SMCCommandKeyInfo) {
        output.keyInfo.dataSize = *dataSize;
    }
    return kIOReturnSuccess;
}

// The index counts places in the profile's table, which in turn holds positions in keys. Past the
// end the call itself still succeeds and the failure is told in result, as for the other SMC
// errors in this class.
IOReturn KRSimulatedSMC::keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) {
    if (index >= profile_->table.size()) {
        key = 0;
        result = SMCResultKeyNotFound;
        return kIOReturnSuccess;
    }
    key = profile_->keys[profile_->table[index]].key;
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}

IOReturn KRSimulatedSMC::keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) {
    const auto* found = profile_->findKey(key);
    if (found == nullptr) {
        result = SMCResultKeyNotFound;
        return kIOReturnSuccess;
    }
    const auto& entry = *found;
    info.dataSize = entry.size;
    info.dataType = entry.dataType;
    info.attributes = entry.attributes;
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}

// Splits a name into 'F', the fan's character and a two-letter field: "F0Ac" is the actual speed
// of fan 0. A fan the profile lacks gives None, and so does the forced mask "FS! ", whose
// remainder "! " is no field. Callers therefore compare with forcedMaskKey_ themselves.
KRSimulatedSMC::FanKey KRSimulatedSMC::fanKey(std::uint32_t key) const {
    const std::string name = KRSMCKey::unpack(key);
    if (name[0] != 'F') {
        return {};
    }
    const int number = KRSMCKey::fanNumber(name[1]);
    const auto fan = static_cast<std::size_t>(number);
    // The sign is tested first, as a negative number has become a huge index in the cast.
    if (number < 0 || fan >= profile_->fans.size()) {
        return {};
    }
    const std::string field = name.substr(2);
    if (field == "Ac") {
        return {FanField::Actual, fan};
    }
    if (field == "Tg") {
        return {FanField::Target, fan};
    }
    if (field == "Mn") {
        return {FanField::Minimum, fan};
    }
    if (field == "Mx") {
        return {FanField::Maximum, fan};
    }
    if (field == "Md") {
        return {FanField::Mode, fan};
    }
    return {};
}

// Starts from the profile's bytes and overwrites them only when the key has a computed value that
// its type can hold.
IOReturn KRSimulatedSMC::readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                                 SMCResult& result) {
    const int index = profile_->indexOfKey(key);
    if (index < 0) {
        result = SMCResultKeyNotFound;
        return kIOReturnSuccess;
    }
    const auto& entry = profile_->keys[static_cast<std::size_t>(index)];
    std::memcpy(bytes, entry.bytes.data(), SMCValueBytes);
    result = SMCResultSuccess;

    const FanKey fan = fanKey(key);
    const double base = baseTemperatures_[static_cast<std::size_t>(index)];
    // Keys without a computed value return here, before the lock and the state file are touched.
    if (fan.field == FanField::None && std::isnan(base) && key != forcedMaskKey_) {
        return kIOReturnSuccess;
    }
    std::lock_guard lock(mutex_);
    refreshLocked(false);
    double value = 0;
    // Bit i stands for fan i: with fans 0 and 2 forced the value is 1 + 4 = 5.
    if (key == forcedMaskKey_) {
        for (std::size_t i = 0; i < state_.fans.size(); ++i) {
            value += state_.fans[i].forced ? std::ldexp(1.0, static_cast<int>(i)) : 0;
        }
    } else if (fan.field == FanField::None) {
        value = KRThermalModel::temperature(base, state_.load,
                                            KRThermalModel::fanFraction(profile_->fans, state_));
    } else {
        // fanKey has checked the index against the profile, and advanceShared keeps the state's
        // fan list at the same length.
        const auto& limits = profile_->fans[fan.fan];
        const auto& current = state_.fans[fan.fan];
        switch (fan.field) {
        case FanField::Actual:
            value = current.actual;
            break;
        case FanField::Target:
            value = KRThermalModel::targetSpeed(limits, current, state_.load);
            break;
        case FanField::Minimum:
            // A written minimum can raise the profile's but not lower it: with a limit of 1200, a
            // written 2000 reads 2000 and a written 800 reads 1200.
            value = std::max(limits.minimum, current.minimum);
            break;
        case FanField::Maximum:
            value = limits.maximum;
            break;
        case FanField::Mode:
            value = current.forced ? 1 : 0;
            break;
        case FanField::None:
            break;
        }
    }
    // Encoded aside, so that a type without a number form leaves the profile's bytes in place.
    std::uint8_t encoded[SMCValueBytes];
    if (KRSMCValueCodec::encode(entry.type, entry.size, value, encoded)) {
        std::memcpy(bytes, encoded, SMCValueBytes);
    }
    return kIOReturnSuccess;
}

// Checks the key, its writability, the size and the value in that order, each with its own result
// byte, before the lock is taken or any state changes.
IOReturn KRSimulatedSMC::writeKey(std::uint32_t key, const std::uint8_t* bytes, std::uint32_t size,
                                  SMCResult& result) {
    const auto* found = profile_->findKey(key);
    if (found == nullptr) {
        result = SMCResultKeyNotFound;
        return kIOReturnSuccess;
    }
    const auto& entry = *found;
    const FanKey fan = fanKey(key);
    const bool writable = key == forcedMaskKey_ || fan.field == FanField::Target ||
                          fan.field == FanField::Minimum || fan.field == FanField::Mode;
    if (!writable) {
        result = SMCResultNotWritable;
        return kIOReturnSuccess;
    }
    if (size != entry.size) {
        result = SMCResultBadSize;
        return kIOReturnSuccess;
    }
    const auto value = KRSMCValueCodec::decode(entry.type, entry.size, bytes);
    // Refused as the driver refuses them: no fan key takes a negative or absurd number.
    if (!value || !isFanKeyValue(*value)) {
        result = SMCResultError;
        return kIOReturnSuccess;
    }
    std::lock_guard lock(mutex_);
    // Runs inside the file update. The state is advanced first, so the time before this write is
    // spent under the old settings; the other way round, the fan would already have moved toward
    // the new target.
    const auto change = [&](KRFanState& state) {
        advanceShared(state);
        if (key == forcedMaskKey_) {
            // The mask sets every fan at once: 5 forces fans 0 and 2 and hands the rest back to
            // the system.
            const auto mask = static_cast<std::uint32_t>(*value);
            for (std::size_t i = 0; i < state.fans.size(); ++i) {
                state.fans[i].forced = (mask >> i) & 1u;
            }
            return;
        }
        KRFanState::Fan& target = state.fans[fan.fan];
        switch (fan.field) {
        case FanField::Target:
            // Kept even while the fan is not forced. targetSpeed uses it once the mode or mask
            // forces the fan, and applies the limits there.
            target.target = *value;
            break;
        case FanField::Minimum:
            target.minimum = *value;
            break;
        case FanField::Mode:
            target.forced = *value != 0;
            break;
        default:
            break;
        }
    };
    if (options_.statePath.empty() && sharingProblem_.empty()) {
        // A machine of this process alone, as asked for.
        state_ = stateFile_.update(change);
    } else {
        std::string problem = sharingProblem_;
        const auto shared =
            problem.empty() ? stateFile_.updateShared(change, problem) : std::nullopt;
        // state_ keeps its earlier value, so later reads do not show a change that was not shared.
        if (!shared) {
            writeProblem_ = problem;
            result = SMCResultError;
            return kIOReturnSuccess;
        }
        state_ = *shared;
    }
    writeProblem_.clear();
    // The update has just advanced the state, so reads in the next quarter second can use it as it
    // is.
    refreshedAt_ = std::chrono::steady_clock::now();
    refreshed_ = true;
    result = SMCResultSuccess;
    return kIOReturnSuccess;
}

// Works only on the state it is handed, since it runs inside a file update. Callers hold mutex_.
void KRSimulatedSMC::advanceShared(KRFanState& state) const {
    const double now = monotonicSeconds();
    // Covers a state with no fans yet or one written for another machine. The indexing in readKey
    // and writeKey depends on the lengths agreeing.
    if (state.fans.size() != profile_->fans.size()) {
        state = KRFanState{};
        state.updatedAt = now;
        KRThermalModel::reset(profile_->fans, state);
    }
    if (now - state.loadSampledAt >= LoadInterval) {
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        if (KRProcessorLoad::sample(options_.procStatPath, busy, total)) {
            // Load is the busy share of the ticks since the last sample: busy 1000 to 1300 and
            // total 4000 to 5000 give 0.3. The first sample only sets the counters, and counters
            // that ran backwards leave the old load standing.
            if (state.totalTicks != 0 && total > state.totalTicks && busy >= state.busyTicks) {
                state.load = static_cast<double>(busy - state.busyTicks) /
                             static_cast<double>(total - state.totalTicks);
            }
            state.busyTicks = busy;
            state.totalTicks = total;
        }
        // Stamped even when sampling fails, so an unreadable source is tried once per interval and
        // not on every refresh.
        state.loadSampledAt = now;
    }
    KRThermalModel::advance(profile_->fans, state, std::min(now - state.updatedAt, LongestStep));
    state.updatedAt = now;
}

// The caller holds mutex_.
void KRSimulatedSMC::refreshLocked(bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && refreshed_ &&
        std::chrono::duration<double>(now - refreshedAt_).count() < RefreshInterval) {
        return;
    }
    std::string problem;
    state_ = stateFile_.update([this](KRFanState& state) { advanceShared(state); }, &problem);
    // A fresh problem from the file goes before the one found at construction.
    reportUnsharedLocked(problem.empty() ? sharingProblem_ : problem);
    refreshedAt_ = now;
    refreshed_ = true;
}

void KRSimulatedSMC::reportUnsharedLocked(const std::string& problem) {
    if (problem != reportedProblem_ && !problem.empty()) {
        std::fprintf(stderr,
                     "Kelvara: the simulated Mac's fans stay in this process, unseen by the "
                     "others: %s\n",
                     problem.c_str());
    }
    // An empty problem is recorded too, so a failure that returns after sharing has worked is
    // printed again.
    reportedProblem_ = problem;
}

// Set by a write that could not be shared and cleared by the next one that succeeds. Writes
// refused for their key, size or value leave it alone.
std::string KRSimulatedSMC::failureReason() const {
    std::lock_guard lock(mutex_);
    return writeProblem_;
}
