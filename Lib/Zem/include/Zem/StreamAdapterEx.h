// The IStream adapter of the core library: an IStream over a stream whose Read and Write
// descendants may override, and reach through the interface.
// One thread at a time, as the stream it adapts.
#pragma once

#include "vcl/StreamAdapter.h"

namespace Zem {

class TStreamAdapterEx : public vcl::TStreamAdapter {
public:
    using vcl::TStreamAdapter::TStreamAdapter;
};

}  // namespace Zem
