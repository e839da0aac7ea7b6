// Paths as the instrument keeps them: UTF-8 strings on every system. Windows' own narrow calls
// read a path in the local code page, which cannot hold most names, so the system's file calls
// go through these, which use the wide-character calls there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// An empty path when utf8 is not valid UTF-8 on a system that must convert it.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);
// std::fopen for a UTF-8 path; null when it cannot be opened.
std::FILE* OpenFileUtf8(const std::string& utf8, const char* mode);
