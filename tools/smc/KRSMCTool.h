#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRSMCDevice;

// Kelvara SMC, the one writer of the SMC: "-k <key> -w <value>" writes the value's bytes (lower-
// case hexadecimal, two digits per byte, first byte first) to one fan key. It runs set-user-ID
// root, so it takes its arguments strictly, writes only the fan keys the sensor writer uses, and
// gives up its rights before it touches the user's simulated Mac.
class KRSMCTool {
public:
    enum ExitStatus : int { ExitSuccess = 0, ExitWriteFailed = 1, ExitUsage = 2 };

    struct Request {
        std::string key;
        std::vector<std::uint8_t> bytes;
    };

    // The program: parses, chooses the device and writes; the exit status.
    static int run(int argc, char** argv);

    // The arguments after the program name; nothing (and why) when they are not exactly
    // "-k", a fan mode, target or minimum key, "-w" and a well-formed value.
    static std::optional<Request> parseArguments(const std::vector<std::string>& arguments,
                                                 std::string& error);
    // Writes through the device's user client; false (and why) unless the SMC took the value.
    static bool write(const std::shared_ptr<KRSMCDevice>& device, const Request& request,
                      std::string& error);

private:
    // The SMC to write: the applesmc driver, chosen without looking at the environment, or else
    // the user's simulated Mac, opened only after the rights are given up.
    static std::shared_ptr<KRSMCDevice> openDevice(std::string& error);
    // Gives up the set-user-ID and set-group-ID rights for good.
    static bool dropPrivileges(std::string& error);
};
