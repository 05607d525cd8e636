#pragma once

#include "platform/iokit/KRFanStateFile.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSMCDevice.h"
#include "platform/iokit/KRSMCFaults.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The SMC of a simulated Mac: the keys of a machine profile, fans whose state is shared by all
// processes of the user, temperatures from the thermal model, and fault switches that make it
// answer like a broken device. When the shared state cannot be used, reads go on with a state of
// this process's own (said once on stderr), but a write fails: no other process would see it.
class KRSimulatedSMC : public KRSMCDevice {
public:
    struct Options {
        std::string statePath;                   // the shared fan state; empty keeps it in memory
        std::string procStatPath = "/proc/stat"; // where the host's processor load is read
    };

    // Uses the profile's own fault switches and the user's default state file (see
    // KRFanStateFile::defaultPath).
    explicit KRSimulatedSMC(std::shared_ptr<const KRMachineProfile> profile);
    KRSimulatedSMC(std::shared_ptr<const KRMachineProfile> profile, Options options);

    const KRMachineProfile& profile() const { return *profile_; }

    KRSMCFaults faults() const;
    void setFaults(KRSMCFaults faults);

    // The fan state as this process last saw it, brought up to date.
    KRFanState fanState();

    IOReturn matchingResult() const override;
    bool isPresent() const override;
    IOReturn openResult() const override;
    IOReturn handle(const SMCRequest& input, SMCRequest& output) override;
    std::string failureReason() const override;

protected:
    IOReturn keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) override;
    IOReturn keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) override;
    IOReturn readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                     SMCResult& result) override;
    IOReturn writeKey(std::uint32_t key, const std::uint8_t* bytes, std::uint32_t size,
                      SMCResult& result) override;

private:
    enum class FanField { None, Actual, Target, Minimum, Maximum, Mode };
    struct FanKey {
        FanField field = FanField::None;
        std::size_t fan = 0;
    };

    FanKey fanKey(std::uint32_t key) const;
    // Brings the shared state up to date (at most every quarter second unless forced).
    void refreshLocked(bool force);
    void advanceShared(KRFanState& state) const;
    void reportUnsharedLocked(const std::string& problem);

    std::shared_ptr<const KRMachineProfile> profile_;
    Options options_;
    KRFanStateFile stateFile_;
    std::vector<double> baseTemperatures_; // per key; NaN for keys the model leaves alone
    std::uint32_t forcedMaskKey_;
    // Why there is no state file, when the user's default one was asked for.
    std::string sharingProblem_;

    mutable std::mutex mutex_;
    KRSMCFaults faults_;
    KRFanState state_;
    std::chrono::steady_clock::time_point refreshedAt_{};
    bool refreshed_ = false;
    std::string writeProblem_;
    std::string reportedProblem_;
};
