#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading a file that a user or another program may have replaced by something else: only a
// regular file is read, never a FIFO or a device (which would block or never end), and never
// more than a limit, so a damaged or hostile file costs a clear error instead of the program.
// And writing to an open file without losing the tail of a short write, and naming a file
// without replacing another.
class KRRegularFile {
public:
    // Opens the file for reading without waiting for a writer; -1 (and why) unless it is a
    // regular file. Links are followed: what counts is what they lead to.
    static int openForReading(const std::string& path, std::string& error);
    // Reads an open file to its end; false (and why) when it holds more than limit bytes.
    static bool readAll(int fd, std::size_t limit, std::string& text, std::string& error);
    // Both, closing the file again.
    static bool read(const std::string& path, std::size_t limit, std::string& text,
                     std::string& error);

    // Writes all of the data, however many calls that takes; false (errno set) on a failure.
    static bool writeAll(int fd, std::string_view data);

    // Gives the file the new name only while nothing (not even a link) has it: it never
    // replaces, never follows a link and never copies. False (errno set: EEXIST when the name is
    // taken) on a failure.
    static bool renameWithoutReplacing(const std::string& from, const std::string& to);
};
