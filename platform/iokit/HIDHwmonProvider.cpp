/*
 * Lists temperature and voltage inputs found in a hardware monitor directory tree as HID services.
 * Listing collects the numbered device directories, then each device's inputs, using maps keyed by
 * number to get numeric order. Only names and labels are read at that point; each service carries
 * a function that reads its input file when called. The directories are scanned again on each
 * listing, so nothing is cached between calls.
 */
#include "platform/iokit/HIDHwmonProvider.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace {

// The number after `prefix` when the whole name is prefix, digits and suffix.
std::optional<unsigned> indexIn(const std::string& name, const std::string& prefix,
                                const std::string& suffix) {
    // The length test demands at least one character between prefix and suffix: "temp_input" has
    // 10 characters, exactly 4 + 6, and is refused, while "temp12_input" goes on to give 12.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    unsigned index = 0;
    const auto [end, error] = std::from_chars(first, last, index);
    // Parsing has to consume everything up to the suffix, so "temp1x_input" is refused, as is a
    // number too large for unsigned.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return index;
}

std::optional<std::string> firstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    // An empty file has no first line and gives nullopt, but a blank first line gives an empty
    // string; callers can tell the two apart.
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    return line;
}

// An input file holds an integer in thousandths of the unit (millidegrees, millivolts).
std::optional<double> readMilli(const std::filesystem::path& path) {
    const std::optional<std::string> text = firstLine(path);
    if (!text) {
        return std::nullopt;
    }
    long long milli = 0;
    const char* last = text->data() + text->size();
    const auto [end, error] = std::from_chars(text->data(), last, milli);
    // The whole line must be an integer. "45250" becomes 45.25 and "-5000" becomes -5.0, while "45
    // C" gives no value.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return static_cast<double>(milli) / 1000.0;
}

struct Kind {
    const char* prefix;
    std::uint32_t page;
    std::uint32_t usage;
    std::uint32_t eventType;
};

// The order here is the order within a device: all its temperatures come before its voltages.
constexpr Kind kinds[] = {
    {"temp", HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage,
     HIDSensorKind::temperatureEvent},
    {"in", HIDSensorKind::voltagePage, HIDSensorKind::voltageUsage, HIDSensorKind::powerEvent},
};

} // namespace

HIDHwmonProvider::HIDHwmonProvider(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<HIDServiceClient> HIDHwmonProvider::services() const {
    std::error_code error;
    std::map<unsigned, std::filesystem::path> devices;
    // With an error code passed, a root that cannot be opened gives an empty iteration instead of
    // an exception, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
        if (const auto index = indexIn(entry.path().filename().string(), "hwmon", "")) {
            devices.emplace(*index, entry.path());
        }
    }
    std::vector<HIDServiceClient> services;
    for (const auto& [deviceIndex, device] : devices) {
        // The SMC driver's own monitor shows SMC keys, which are read through the SMC.
        if (firstLine(device / "name") == "applesmc") {
            continue;
        }
        for (const Kind& kind : kinds) {
            std::map<unsigned, std::filesystem::path> inputs;
            std::error_code listError;
            for (const auto& entry : std::filesystem::directory_iterator(device, listError)) {
                if (const auto index =
                        indexIn(entry.path().filename().string(), kind.prefix, "_input")) {
                    inputs.emplace(*index, entry.path());
                }
            }
            for (const auto& [index, input] : inputs) {
                const std::string label = kind.prefix + std::to_string(index) + "_label";
                std::optional<std::string> product = firstLine(device / label);
                // A blank label is treated like a missing label file: the service has no product
                // name.
                if (product && product->empty()) {
                    product.reset();
                }
                // The path is captured by value because the map holding it is gone by the time the
                // function runs. An unreadable input is still listed; only its reading comes back
                // without a value.
                services.emplace_back(kind.page, kind.usage, std::move(product), kind.eventType,
                                      [input] { return readMilli(input); });
            }
        }
    }
    return services;
}
