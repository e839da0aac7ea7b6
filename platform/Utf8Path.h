// Paths as the instrument keeps them: UTF-8 strings on every system. Windows' own narrow calls
// read a path in the local code page, which cannot hold most names, so the system's file calls
// go through these, which use the wide-character calls there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// An empty path when utf8 is not valid UTF-8 on a system that must convert it.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
// std::fopen for a UTF-8 path; null when it cannot be opened.
std::FILE* OpenFileUtf8(const std::string& utf8, const char* mode);

// Opens a file to read it as bytes, and only a regular file: a FIFO, a device, a socket or a
// folder is refused unread. The open itself never waits (a FIFO's plain open waits for a writer
// for ever, on the thread that runs the editor). Null when the path holds a NUL, cannot be
// opened or names no regular file; otherwise *sizeBytes, when given, gets the file's length.
std::FILE* OpenRegularFileUtf8(const std::string& utf8, std::uintmax_t* sizeBytes = nullptr);

// Reads a regular file (as OpenRegularFileUtf8 opens it) of at most maxBytes bytes whole. False,
// with out untouched, when it is refused, larger (also when it grows while being read) or a read
// fails.
bool ReadRegularFileUtf8(const std::string& utf8, std::size_t maxBytes, std::string& out);

// Whether utf8 names an existing regular file that may be overwritten: it opens for writing
// (without waiting and without changing it) and is not marked read-only. A file that grants
// nobody write permission counts as marked even where the administrator could write it.
bool IsWritableRegularFileUtf8(const std::string& utf8);
