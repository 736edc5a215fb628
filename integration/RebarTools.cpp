#include "integration/RebarTools.h"

namespace Integration {

bool TZemRebarTools::GetBandInfo(IRebar& rebar, std::int32_t index, TRebarBandInfo& info) {
    info.cbSize = kBandInfoSize;
    return rebar.GetBandInfo(index, info);
}

bool TZemRebarTools::GetBandRect(IRebar& rebar, std::int32_t index, TRect& rect) {
    return rebar.GetBandRect(index, rect);
}

bool TZemRebarTools::SetBandInfo(IRebar& rebar, std::int32_t index, const TRebarBandInfo& info) {
    TRebarBandInfo copy = info;
    copy.cbSize = kBandInfoSize;
    return rebar.SetBandInfo(index, copy);
}

std::int32_t TZemRebarTools::FindBandByChild(IRebar& rebar, std::uintptr_t child) {
    for (std::int32_t index = GetBandCount(rebar) - 1; index >= 0; --index) {
        TRebarBandInfo info;
        info.fMask = RBBIM_CHILD;
        if (GetBandInfo(rebar, index, info) && info.hwndChild == child) {
            return index;
        }
    }
    return -1;
}

}  // namespace Integration
