// Address-space reservation and page commitment for the large containers of the core class
// library: reserve (anywhere or at an address, failing softly when it is taken), commit,
// decommit and release, with failures as system error codes (8 for lack of memory).
// Thread-safe: each call is one system call on ranges that its caller owns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zem {

// System error codes of the memory calls.
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorOutOfMemory = 14;
constexpr std::uint32_t kErrorInvalidAddress = 487;

// Reserves size bytes of inaccessible address space at address (null: anywhere). Null with
// error set when it failed; an address that is taken gives kErrorInvalidAddress.
void* ReserveAddressSpace(void* address, std::size_t size, std::uint32_t& error);
// Makes the pages of [address, address + size) readable and writable; new pages read as 0.
bool CommitPages(void* address, std::size_t size, std::uint32_t& error);
// Gives the pages' memory back and makes them inaccessible again; they read as 0 when
// committed again.
bool DecommitPages(void* address, std::size_t size, std::uint32_t& error);
bool ReleaseAddressSpace(void* address, std::size_t size, std::uint32_t& error);

}  // namespace Zem
