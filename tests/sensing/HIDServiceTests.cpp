/*
 * These tests check how hardware monitor files become HID services and on which machines such
 * services are offered. A provider lists services, the client filters them by usage page and
 * usage, and each service makes an event from which a value is read by field. The last test leaves
 * the files' contents aside and checks how providersFor() picks providers from the SMC device, the
 * host's file tree and the processor name.
 */
#include "platform/iokit/HIDEventSystemClient.h"
#include "platform/iokit/HIDHwmonProvider.h"
#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRSimulatedSMC.h"
#include "tests/sensing/SMCTestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string hwmonRoot = KELVARA_SOURCE_DIR "/tests/sensing/fixtures/hwmon";

// The client and its provider are gone when this returns, and the tests still call copyEvent() on
// the result, so a hwmon service must carry all it needs for a reading.
std::vector<HIDServiceClient> matching(std::uint32_t page, std::uint32_t usage) {
    HIDEventSystemClient client({std::make_shared<HIDHwmonProvider>(hwmonRoot)});
    client.setMatching(page, usage);
    return client.copyServices();
}

std::string productOf(const HIDServiceClient& service) {
    // Makes a missing name visible in a comparison, where it would otherwise need a check of its
    // own.
    return service.product().value_or("<none>");
}

} // namespace

TEST(HIDHwmonProvider, TemperatureServicesInNumericOrderNamedByLabel) {
    const auto services = matching(HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage);
    std::vector<std::string> products;
    for (const auto& service : services) {
        products.push_back(productOf(service));
    }
    // hwmon2 before hwmon10 and temp3 before temp10; an input without a label has no name.
    const std::vector<std::string> expected = {"pACC MTR Temp Sensor0", "pACC MTR Temp Sensor3",
                                               "eACC MTR Temp Sensor0", "GPU MTR Temp Sensor0",
                                               "SOC MTR Temp Sensor0",  "<none>",
                                               "gas gauge battery",     "NAND CH0 temp",
                                               "NAND CH1 temp",         "NAND CH0 temp"};
    // Compares order and number at once. NAND CH0 temp stands twice because the client keeps
    // services with equal names; merging them is left to HIDWrapper.
    EXPECT_EQ(products, expected);

    const auto event = services.front().copyEvent(HIDSensorKind::temperatureEvent);
    ASSERT_TRUE(event);
    EXPECT_DOUBLE_EQ(event->floatValue(HIDEvent::baseField(HIDSensorKind::temperatureEvent)),
                     45.25);
    // Asking a temperature event for the field of another kind gives 0 and not an error, so a
    // caller must use the field that fits the event.
    EXPECT_EQ(event->floatValue(HIDEvent::baseField(HIDSensorKind::powerEvent)), 0);
    // A temperature service makes no power event, and an unreadable input no event at all.
    EXPECT_FALSE(services.front().copyEvent(HIDSensorKind::powerEvent));
    // Index 8 is NAND CH1 temp. Its input cannot be read, yet the service is listed, so being
    // listed does not promise a value.
    EXPECT_FALSE(services[8].copyEvent(HIDSensorKind::temperatureEvent));
}

TEST(HIDHwmonProvider, VoltageServicesReadInVolts) {
    const auto services = matching(HIDSensorKind::voltagePage, HIDSensorKind::voltageUsage);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(productOf(services[0]), "VD0R bus");
    // An empty label counts as no name.
    EXPECT_EQ(productOf(services[1]), "<none>");
    // Voltage services deliver their reading in a power event, so both the event type and the
    // field are the power ones.
    const auto event = services[0].copyEvent(HIDSensorKind::powerEvent);
    ASSERT_TRUE(event);
    EXPECT_DOUBLE_EQ(event->floatValue(HIDEvent::baseField(HIDSensorKind::powerEvent)), 12.1);
}

TEST(HIDHwmonProvider, MissingRootOrUnknownUsageGivesNoServices) {
    HIDEventSystemClient missing({std::make_shared<HIDHwmonProvider>(hwmonRoot + "/absent")});
    // No matching was set here, so the list is empty because the directory is absent and not
    // because a filter removed everything.
    EXPECT_TRUE(missing.copyServices().empty());
    EXPECT_TRUE(matching(HIDSensorKind::temperaturePage, 99).empty());
}

TEST(HIDEventSystemClient, HIDSensorsOnlyWhereTheMachineIsAppleSilicon) {
    const std::string fixtures = KELVARA_SOURCE_DIR "/tests/sensing/fixtures";
    const std::string appleArm = fixtures + "/apple-arm-host";
    const std::string otherArm = fixtures + "/arm-board";
    // Builds a simulated SMC from a shipped machine profile; the profile later decides whether HID
    // services are offered.
    const auto simulated = [](const char* model) {
        return std::make_shared<KRSimulatedSMC>(SMCTestMachine::shipped(model),
                                                KRSimulatedSMC::Options{});
    };
    const auto intelMac = std::make_shared<KRAppleSMCDriver>(KRSysfsAccess::system(), "/absent");
    const auto appleSilicon = simulated("MacBookPro17,1");
    const auto intel = simulated("MacBookPro13,2");
    // Counts without a matching, so all kinds are included: the hwmon fixture gives 10 temperature
    // and 2 voltage services, hence the 12 below.
    const auto services = [](const HIDEventSystemClient::Providers& providers) {
        return HIDEventSystemClient(providers).copyServices().size();
    };

    // The applesmc driver means an Intel Mac, whatever its hardware monitors show.
    EXPECT_TRUE(HIDEventSystemClient::providersFor(intelMac, appleArm, "aarch64").empty());
    // Neither the host tree nor the processor name matters once the driver is present.
    EXPECT_TRUE(HIDEventSystemClient::providersFor(intelMac, otherArm, "x86_64").empty());
    // An Apple arm64 machine: its hardware monitors.
    EXPECT_EQ(services(HIDEventSystemClient::providersFor(intel, appleArm, "aarch64")), 12u);
    // With no SMC device at all the count is the same 12 as with a simulated one, so on such a
    // host the device tree and the processor decide.
    EXPECT_EQ(services(HIDEventSystemClient::providersFor(nullptr, appleArm, "aarch64")), 12u);
    // Another arm64 board, or an Apple device tree on another processor, is no Apple Silicon.
    EXPECT_TRUE(HIDEventSystemClient::providersFor(nullptr, otherArm, "aarch64").empty());
    // Both conditions must hold: the line above fails on the device tree, this one on the
    // processor name.
    EXPECT_TRUE(HIDEventSystemClient::providersFor(nullptr, appleArm, "x86_64").empty());
    // A simulated Mac by its profile's processor.
    EXPECT_EQ(services(HIDEventSystemClient::providersFor(appleSilicon, otherArm, "x86_64")),
              appleSilicon->profile().hidSensors.size());
    // The host and processor are the same as in the check above, so only the profile makes the
    // difference between its HID sensors and none.
    EXPECT_TRUE(HIDEventSystemClient::providersFor(intel, otherArm, "x86_64").empty());
}
