/*
 * Turns the text of /proc/stat into tick counters, either for the whole machine or per processor.
 * Both readers fetch the file anew on each call, find the end of a line themselves and hand
 * parseLine the part after the label. parseLine works on a bounded range and never looks past the
 * end it is given.
 */
#include "platform/host/KRHostStatistics.h"

#include "platform/host/KRHostFile.h"

#include <charconv>
#include <cstring>

namespace {

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return p;
}

} // namespace

KRHostStatistics::KRHostStatistics(KRHostSource source) : source_(std::move(source)) {}

std::optional<KRHostStatistics::Ticks> KRHostStatistics::parseLine(const char* begin,
                                                                   const char* end) {
    // user nice system idle iowait irq softirq steal (guest time is already in user and nice)
    std::uint64_t field[8] = {};
    const char* p = begin;
    int count = 0;
    for (; count < 8; ++count) {
        p = skipBlanks(p, end);
        // from_chars does not skip white space, hence skipBlanks first. It stops at the first
        // thing that is not a number, or at a value too large for 64 bits.
        const auto [next, error] = std::from_chars(p, end, field[count]);
        if (error != std::errc()) {
            break;
        }
        p = next;
    }
    // The first four counters are required; later ones that are absent stay zero from the
    // initialisation and add nothing.
    if (count < 4) {
        return std::nullopt;
    }
    Ticks ticks;
    // The casts keep the low 32 bits, so counters wrap. An unsigned 32-bit difference of two
    // samples is still right across one wrap.
    ticks.user = static_cast<std::uint32_t>(field[0]);
    ticks.nice = static_cast<std::uint32_t>(field[1]);
    // For "10 2 5 80 3 1 1 0" this gives user 10, nice 2, system 5+1+1+0 = 7 and idle 80+3 = 83.
    ticks.system = static_cast<std::uint32_t>(field[2] + field[5] + field[6] + field[7]);
    ticks.idle = static_cast<std::uint32_t>(field[3] + field[4]);
    return ticks;
}

std::optional<KRHostStatistics::Ticks> KRHostStatistics::hostLoad() const {
    const auto content = KRHostFile::read(source_.path(QStringLiteral("/proc/stat")));
    if (!content || !content->startsWith("cpu ")) {
        return std::nullopt;
    }
    const char* begin = content->constData() + 4;
    const char* end = content->constData() + content->size();
    const char* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    return parseLine(begin, lineEnd ? lineEnd : end);
}

std::optional<std::vector<KRHostStatistics::Ticks>> KRHostStatistics::processorLoad() const {
    const auto content = KRHostFile::read(source_.path(QStringLiteral("/proc/stat")));
    if (!content) {
        return std::nullopt;
    }
    std::vector<Ticks> processors;
    const char* p = content->constData();
    const char* end = p + content->size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lineEnd) {
            lineEnd = end;
        }
        // The digit test leaves out the "cpu " line of totals, which would otherwise be taken for
        // a processor.
        if (lineEnd - p > 3 && std::memcmp(p, "cpu", 3) == 0 && p[3] >= '0' && p[3] <= '9') {
            unsigned index = 0;
            const auto [next, error] = std::from_chars(p + 3, lineEnd, index);
            // Numbers beyond any real machine are taken as damage rather than grown into.
            if (error == std::errc() && index < 65536) {
                if (const auto ticks = parseLine(next, lineEnd)) {
                    // The vector grows to the highest number seen, so cpu0 and cpu2 alone give
                    // three entries with entry 1 at zero.
                    if (processors.size() <= index) {
                        processors.resize(index + 1);
                    }
                    processors[index] = *ticks;
                }
            }
        }
        // Without a final newline lineEnd equals end, and stepping past it ends the loop.
        p = lineEnd + 1;
    }
    if (processors.empty()) {
        return std::nullopt;
    }
    return processors;
}
