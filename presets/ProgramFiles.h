// The files a musician keeps sounds in: reading them whole and within bounds, writing them so
// that a failed save never damages the file it was meant to replace, the time-stamped backup of
// a file about to be overwritten, and how a chosen name picks the file format.
//
// The plug-in's own file operations (preset text, program files, curve export) are members of
// KromVelto and live in ProgramFiles.cpp too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"

// Larger files are refused unread: a preset text is about 60 kB, a program file 5,448 bytes.
inline constexpr std::size_t kMaxProgramFileBytes = std::size_t{1} << 20;

// Reads a regular file of at most maxBytes bytes whole, as bytes. False, with out untouched, for
// an empty path, a path holding a NUL, a folder, a FIFO or a device (refused without waiting), a
// missing, unreadable or larger file.
bool ReadWholeFile(const std::string& path, std::string& out,
                   std::size_t maxBytes = kMaxProgramFileBytes);

// Writes bytes to a new temporary file beside path, checks every write and the close, then puts
// it in path's place (keeping the old file's permissions). When path is a symbolic link the file
// it names is the one replaced and the link stays. An existing file that cannot be opened for
// writing or is marked read-only, a folder, a FIFO or a device is not replaced: false, nothing
// written. On any failure the temporary file is removed, path is left as it was and the answer
// is false. The bytes are written as they are, so a preset file is the same on every system (the
// readers take CR LF line ends too).
bool WriteFileSafely(const std::string& path, std::string_view bytes);

// The name of a backup of path taken at a time: the file's own name is split at its last "."
// (a dot in a folder name does not count); the stem gets "_YYYYMMDD_hhmmss" and, when
// counter > 1, "_counter"; the extension (the dot and at most three characters) follows.
std::string BackupPathFor(const std::string& path, const LocalTime& time, int counter = 1);

// Copies the regular file at path byte for byte to a backup of a name not yet in use (see
// BackupPathFor; an existing backup is never replaced), beside path even when path is a link.
// Answers the backup's path, or an empty text when there was no file to back up, the file is
// one that WriteFileSafely would not replace, or the copy failed (then no backup is left behind).
std::string BackupExistingFile(const std::string& path);

// Whether a chosen file is a VST program file: its own name ends in ".fxp", in any case.
bool IsProgramFilePath(std::string_view path);

// Where the curve export writes: path itself when it holds ".csv" or ".CSV"; path with ".csv"
// appended when the file's own name has no extension; an empty text (no export) otherwise.
std::string CurveExportPath(const std::string& path);
