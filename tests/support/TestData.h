#pragma once

// Files kept with the tests (tests/data/): states saved by released builds,
// which every later build, on every system, must read as they were saved.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quaverline::test
{

/** A file's bytes from tests/data/; empty if it cannot be read. */
inline std::vector<uint8_t> readTestData (const std::string& name)
{
    std::ifstream file (std::string (QUAVERLINE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}

} // namespace quaverline::test
