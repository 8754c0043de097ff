#pragma once
// Reading an input file with a bound: only a regular file is read (a device, a FIFO,
// a folder or a socket is refused before a byte is taken, and opening never waits for
// a FIFO's writer), and only up to `maxBytes` (a file larger, or one that grows past
// it while read, is refused).
#include <cstddef>
#include <string>

namespace eng {

/// False with `why` when `path` is not a regular file of at most `maxBytes` (checked
/// without reading it).
bool CheckInputFile(const std::string& path, size_t maxBytes, std::string& why);
/// Reads the whole of `path` into `out`; false with `why` as above or when it cannot be read.
bool ReadInputFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why);
/// "64 MB", "1 MB", "512 KB": a bound for a message.
std::string SizeText(size_t bytes);

} // namespace eng
