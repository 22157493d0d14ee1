#pragma once
// What every fuzz target shares: the input as the byte array a reader gets, and quiet logs.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// A copy of exactly the input's bytes, so a read past its end lands in the sanitizer's red
// zone as it would past a file's or a frame's bytes.
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
