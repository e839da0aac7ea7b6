// Bounded text copies: every string that crosses to or from a host buffer goes through here.
#pragma once

#include <cstddef>

// Copies at most bytes - 1 characters of source and terminates; a null source gives "".
void CopyText(char* destination, std::size_t bytes, const char* source);

// Length of source, looking at no more than maxBytes bytes.
std::size_t BoundedLength(const char* source, std::size_t maxBytes);
