/*
 * Writes one fan value to the SMC from the command line. The arguments are parsed into a key and
 * its bytes, then a device is opened, and the write goes out only after the device has confirmed
 * the key and its size. Each step reports failure through a shared error string, which run()
 * prints before choosing the exit code. On the simulated Mac the raised rights are given up before
 * the device is opened.
 */
#include "tools/smc/KRSMCTool.h"

#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRResourceLocator.h"
#include "platform/iokit/KRSMCDevice.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCUserClient.h"
#include "platform/iokit/SMCRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Usage = "usage: Kelvara SMC -k <fan key> -w <value in hexadecimal>";

// The keys of the fan protocols: mode and target speed (T2 machines), minimum speed (older).
bool isWritableFanKey(const std::string& key) {
    // The length is tested first because the indexing and substr below need four characters. F0Tg,
    // for instance, is split into F, the fan character 0 and the field Tg.
    if (key.size() != 4 || key[0] != 'F' || KRSMCKey::fanNumber(key[1]) < 0) {
        return false;
    }
    const std::string field = key.substr(2);
    return field == "Md" || field == "Tg" || field == "Mn";
}

// Returns -1 for anything but a lower-case hexadecimal digit, so 'b' gives 11 and 'B' is refused.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A program started with a standard descriptor closed would otherwise write its messages into
// whatever file it opens next.
void ensureStandardDescriptors() {
    // The ascending order matters: open() returns the lowest free descriptor, so with all lower
    // ones in use /dev/null lands exactly on fd. Any other result ends the program without a
    // message, since standard error may itself be closed.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) {
            std::_Exit(KRSMCTool::ExitWriteFailed);
        }
    }
}

// The returned status tells only whether the call got through. The SMC's own answer is in
// output.result, so callers check both.
IOReturn exchange(KRSMCUserClient& client, SMCRequest& input, SMCRequest& output) {
    std::size_t size = sizeof(output);
    return client.callStructMethod(SMCStructMethodSelector, &input, sizeof(input), &output, &size);
}

} // namespace

// Accepts exactly -k, key, -w, value in that order. Whenever it returns nullopt, error holds the
// message to print.
std::optional<KRSMCTool::Request>
KRSMCTool::parseArguments(const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.size() != 4 || arguments[0] != "-k" || arguments[2] != "-w") {
        error = Usage;
        return std::nullopt;
    }
    const std::string& key = arguments[1];
    if (!isWritableFanKey(key)) {
        error = "not a fan key this tool writes: \"" + key + "\"";
        return std::nullopt;
    }
    const std::string& value = arguments[3];
    // The even length keeps value[i + 1] in range in the loop below, and the upper limit keeps the
    // bytes within what write() copies into the SMC request.
    if (value.empty() || value.size() % 2 != 0 || value.size() > 2 * SMCValueBytes) {
        error = "the value must be 1 to 32 bytes, two hexadecimal digits each";
        return std::nullopt;
    }
    Request request{key, {}};
    for (std::size_t i = 0; i < value.size(); i += 2) {
        const int high = hexDigit(value[i]);
        const int low = hexDigit(value[i + 1]);
        if (high < 0 || low < 0) {
            error = "the value must be lower-case hexadecimal digits: \"" + value + "\"";
            return std::nullopt;
        }
        // The bytes keep the order in which they were typed: "0bb8" becomes 0 * 16 + 11 = 11, then
        // 11 * 16 + 8 = 184.
        request.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return request;
}

// Makes two exchanges, first asking for the key's information and then writing. Nothing is written
// if the key is unknown or has another size.
bool KRSMCTool::write(const std::shared_ptr<KRSMCDevice>& device, const Request& request,
                      std::string& error) {
    KRSMCUserClient client(device);
    SMCRequest input{};
    SMCRequest output{};
    input.key = KRSMCKey::pack(request.key);
    input.command = SMCCommandKeyInfo;
    if (const IOReturn status = exchange(client, input, output); status != kIOReturnSuccess) {
        error = "the SMC cannot be reached (" + std::to_string(status) + ")";
        return false;
    }
    if (output.result != SMCResultSuccess) {
        error = "this machine has no key " + request.key;
        return false;
    }
    // A value is never padded or cut to fit: the two bytes of "0bb8" are refused for a key that
    // takes four.
    if (output.keyInfo.dataSize != request.bytes.size()) {
        error = request.key + " takes " + std::to_string(output.keyInfo.dataSize) + " bytes, not " +
                std::to_string(request.bytes.size());
        return false;
    }
    // Both structures are cleared so that nothing from the first exchange carries over into the
    // write.
    input = SMCRequest{};
    output = SMCRequest{};
    input.key = KRSMCKey::pack(request.key);
    input.command = SMCCommandWrite;
    input.keyInfo.dataSize = static_cast<std::uint32_t>(request.bytes.size());
    std::memcpy(input.bytes, request.bytes.data(), request.bytes.size());
    if (const IOReturn status = exchange(client, input, output); status != kIOReturnSuccess) {
        error = "the write of " + request.key + " failed (" + std::to_string(status) + ")";
        return false;
    }
    if (output.result != SMCResultSuccess) {
        // The device's own reason is preferred when it has one; otherwise the bare status number
        // is reported.
        const std::string reason = device->failureReason();
        error = reason.empty() ? "the SMC refused the write of " + request.key + " (status " +
                                     std::to_string(output.result) + ")"
                               : "the write of " + request.key + " went nowhere: " + reason;
        return false;
    }
    return true;
}

bool KRSMCTool::dropPrivileges(std::string& error) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // The group goes first, because a process that has given up root may no longer change its
    // group. Setting the real, effective and saved ids together leaves no saved id to switch back
    // to.
    if (::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        error = std::string("cannot give up the raised rights: ") + std::strerror(errno);
        return false;
    }
    // The ids are read back, so success rests on what the process now holds and not just on the
    // return values above.
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0 || ::getresgid(&rgid, &egid, &sgid) != 0 ||
        euid != uid || suid != uid || egid != gid || sgid != gid) {
        error = "the raised rights are still held";
        return false;
    }
    return true;
}

std::shared_ptr<KRSMCDevice> KRSMCTool::openDevice(std::string& error) {
    // When the driver is available this whole block is skipped, and the process keeps its rights
    // for the write.
    if (!KRAppleSMCDriver::isAvailable(*KRSysfsAccess::system())) {
        // The simulated Mac is the user's own state: written with the user's rights alone, and
        // only then may the environment pick its profile.
        if (!dropPrivileges(error)) {
            return nullptr;
        }
        // Installed beside the applications, the tool reads the profiles of the helper there.
        const std::string helperResources =
            KRResourceLocator::executableDirectory() + "/Kelvara Helper.app/Contents/Resources";
        struct stat info {};
        // The helper's folder is only a fallback, used when no resources path was found and the
        // folder exists.
        if (KRResourceLocator::resourcesPath().empty() &&
            ::stat(helperResources.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ::setenv("KELVARA_RESOURCES", helperResources.c_str(), 1);
        }
    }
    // This must follow the block above, so that rights and environment are settled before the
    // device is looked up.
    const auto device = KRIOService::smcDevice();
    if (!device || !device->isPresent() || device->matchingResult() != kIOReturnSuccess ||
        device->openResult() != kIOReturnSuccess) {
        error = "no SMC found";
        return nullptr;
    }
    return device;
}

int KRSMCTool::run(int argc, char** argv) {
    ensureStandardDescriptors();
    // With argc 0, min() makes both ends of the range equal, giving an empty list that
    // parseArguments() answers with the usage.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    std::string error;
    const auto request = parseArguments(arguments, error);
    if (!request) {
        std::fprintf(stderr, "Kelvara SMC: %s\n", error.c_str());
        return ExitUsage;
    }
    const auto device = openDevice(error);
    // A null device stops the test before write() is called. Either failure has already filled
    // error, and both share one exit code.
    if (!device || !write(device, *request, error)) {
        std::fprintf(stderr, "Kelvara SMC: %s\n", error.c_str());
        return ExitWriteFailed;
    }
    return ExitSuccess;
}
