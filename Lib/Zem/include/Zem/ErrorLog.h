// The in-memory error log: handled errors that the program wants to report, each with its
// context, time, description and thread, kept until the program ends and read by the
// error-report services. Nothing is written to disk.
// Thread-safe: every call holds the log's process-wide lock.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "vcl/Strings.h"

namespace Zem {

void LogError(const std::string& context, const std::string& text);
// e: the exception, or null for the one being handled.
void LogUnexpectedException(const std::string& context, const std::exception* e);
std::int32_t GetErrorLogCount();
// Replaces the list's contents with a copy of the entries; their number (0, list untouched,
// before the first).
std::int32_t GetErrorLog(vcl::TStrings& list);

}  // namespace Zem
