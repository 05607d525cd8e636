#include "platform/iokit/KRIOService.h"

#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSMCUserClient.h"
#include "platform/iokit/KRSimulatedSMC.h"
#include "platform/iokit/SMCRequest.h"
#include "platform/process/KRSharedStateReset.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex deviceMutex;
std::shared_ptr<KRSMCDevice> standIn;
std::shared_ptr<KRSMCDevice> machineDevice;
// Tells "not tried yet" from "tried and got none": after a failed attempt machineDevice stays
// null, and without this flag each lookup would load the profile and print the error again.
bool machineDeviceMade = false;
bool resetAdded = false;

// The Linux driver where the machine has one, else the simulated Mac of the chosen profile.
std::shared_ptr<KRSMCDevice> makeMachineDevice() {
    const auto files = KRSysfsAccess::system();
    if (KRAppleSMCDriver::isAvailable(*files)) {
        return std::make_shared<KRAppleSMCDriver>(files);
    }
    std::string error;
    const auto profile = KRMachineProfile::selected(&error);
    if (!profile) {
        std::fprintf(stderr, "Kelvara: no simulated SMC: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_shared<KRSimulatedSMC>(profile);
}

// The tests' reset forgets the stand-in and the machine's device, so the next use opens the
// simulated Mac the test chose. Called under the lock.
void addDeviceReset() {
    if (resetAdded) {
        return;
    }
    resetAdded = true;
    KRSharedStateReset::add([] {
        // Declared before the lock so that it is destroyed after it: devices whose last reference
        // is here are torn down with the mutex already released.
        std::shared_ptr<KRSMCDevice> gone[2];
        std::lock_guard lock(deviceMutex);
        gone[0].swap(standIn);
        gone[1].swap(machineDevice);
        machineDeviceMade = false;
        resetAdded = false;
    });
}

} // namespace

KRIOService::KRIOService(std::shared_ptr<KRSMCDevice> device) : device_(std::move(device)) {}

void KRIOService::setSMCDevice(std::shared_ptr<KRSMCDevice> device) {
    std::lock_guard lock(deviceMutex);
    addDeviceReset();
    standIn = std::move(device);
}

std::shared_ptr<KRSMCDevice> KRIOService::smcDevice() {
    std::lock_guard lock(deviceMutex);
    if (standIn) {
        return standIn;
    }
    if (!machineDeviceMade) {
        machineDevice = makeMachineDevice();
        machineDeviceMade = true;
        addDeviceReset();
    }
    return machineDevice;
}

IOReturn KRIOService::getMatchingServices(const std::string& className,
                                          std::vector<std::shared_ptr<KRIOService>>& services) {
    services.clear();
    // An unknown class, like a machine without a device, is success with an empty list, so callers
    // must check the list as well as the result.
    if (className != AppleSMCClass) {
        return kIOReturnSuccess;
    }
    const auto device = smcDevice();
    if (!device) {
        return kIOReturnSuccess;
    }
    if (const IOReturn result = device->matchingResult(); result != kIOReturnSuccess) {
        return result;
    }
    if (device->isPresent()) {
        services.push_back(std::make_shared<KRIOService>(device));
    }
    return kIOReturnSuccess;
}

IOReturn KRIOService::open(std::uint32_t type, std::shared_ptr<KRSMCUserClient>& connection) const {
    if (type != SMCUserClientType) {
        return kIOReturnBadArgument;
    }
    // On any failure the caller's connection is left as it was.
    if (const IOReturn result = device_->openResult(); result != kIOReturnSuccess) {
        return result;
    }
    connection = std::make_shared<KRSMCUserClient>(device_);
    return kIOReturnSuccess;
}
