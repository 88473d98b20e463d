// Included first in engine/run.cpp, in the web build only. The file's cut table hashes an address together with
// a 16-bit kind shifted up by 48 bits: with WebAssembly's 32-bit addresses that shift is undefined, and the
// optimiser makes a trap of every line that reaches it. Read as 64-bit numbers, the addresses hash as they do
// on a 64-bit machine. The standard headers come first, so that only the file's own text sees the wider type.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#define uintptr_t uint64_t
