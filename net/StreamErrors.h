#pragma once
// The failures of the fixed-size stream view and its reader and writer. They are misuse or
// malformed content, raised to the caller (a Lua call turns them into a Lua error).
#include <stdexcept>

namespace CustomDataStruct {

// A read needs more bytes than remain before the end of the storage.
class EndOfStreamError : public std::runtime_error {
public:
    EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

// A write does not fit: the storage cannot grow.
class StreamFullError : public std::runtime_error {
public:
    StreamFullError() : std::runtime_error("Memory stream is not expandable.") {}
};

// The view, reader or writer was used after it was closed.
class StreamClosedError : public std::runtime_error {
public:
    StreamClosedError() : std::runtime_error("Cannot access a closed Stream.") {}
};

}  // namespace CustomDataStruct
