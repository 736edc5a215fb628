// The rebar a band sits in (the band host's strip of bands): finding the band that holds a
// window, and reading or changing one band's record and rectangle. The record is the fixed
// 80-byte form; every operation sets its size first.
// Thread-safe: none; the band host's UI thread.
#pragma once

#include <cstdint>

#include "platform/BandHost.h"

namespace Integration {

// Mask bits and styles of a band record.
enum : std::uint32_t {
    RBBIM_STYLE = 0x1,
    RBBIM_CHILD = 0x10,
    RBBIM_CHILDSIZE = 0x20,
    RBBIM_SIZE = 0x40,
    RBBIM_IDEALSIZE = 0x200,
    RBBIM_HEADERSIZE = 0x800,
    RBBS_BREAK = 0x1,
    RBBS_VARIABLEHEIGHT = 0x40,
    RBBS_GRIPPERALWAYS = 0x80,
    RBBS_USECHEVRON = 0x200,
};

struct TRebarBandInfo {
    std::uint32_t cbSize = 0;
    std::uint32_t fMask = 0;
    std::uint32_t fStyle = 0;
    std::uintptr_t hwndChild = 0;
    std::int32_t cx = 0;
    std::int32_t cxIdeal = 0;
    std::int32_t cxHeader = 0;
};

using platform::band::TRect;

// What the host's rebar answers (the messages of a rebar window).
class IRebar {
public:
    virtual ~IRebar() = default;
    virtual std::int32_t BandCount() = 0;
    virtual bool GetBandInfo(std::int32_t index, TRebarBandInfo& info) = 0;
    virtual bool GetBandRect(std::int32_t index, TRect& rect) = 0;
    virtual bool SetBandInfo(std::int32_t index, const TRebarBandInfo& info) = 0;
};

class TZemRebarTools {
public:
    static constexpr std::uint32_t kBandInfoSize = 80;
    static std::int32_t GetBandCount(IRebar& rebar) { return rebar.BandCount(); }
    // The caller sets the mask of the wanted fields.
    static bool GetBandInfo(IRebar& rebar, std::int32_t index, TRebarBandInfo& info);
    static bool GetBandRect(IRebar& rebar, std::int32_t index, TRect& rect);
    // Sends a copy (the caller's record is not changed).
    static bool SetBandInfo(IRebar& rebar, std::int32_t index, const TRebarBandInfo& info);
    // The highest index whose band holds child; -1 when none.
    static std::int32_t FindBandByChild(IRebar& rebar, std::uintptr_t child);
};

}  // namespace Integration
