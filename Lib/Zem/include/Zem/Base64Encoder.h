// Reversible stream transformations made through a class reference: the encoder bases
// TEncoder and TBaseEncoder, and TBase64Encoder (RFC 4648 alphabet, "=" padding).
// Not thread-safe: an encoder instance belongs to one thread.
#pragma once

#include <memory>
#include <string>

#include "vcl/Stream.h"

namespace Zem {

class TEncoder : public vcl::TObject {
public:
    virtual bool Encode(vcl::TStream& source, vcl::TStream& target) = 0;
    virtual bool Decode(vcl::TStream& source, vcl::TStream& target) = 0;
};
// A class reference: makes a new instance of an encoder class.
using TEncoderClass = std::unique_ptr<TEncoder> (*)();

class TBaseEncoder : public vcl::TObject {
public:
    virtual bool Encode(vcl::TStream& source, vcl::TStream& target) = 0;
    virtual bool Decode(vcl::TStream& source, vcl::TStream& target) = 0;
};

class TBase64Encoder : public TBaseEncoder {
public:
    // Rewinds both streams and writes 4 characters per 3 source bytes; with the line-break flag
    // a CR LF comes before a group once 76 characters have been written since the last break.
    bool Encode(vcl::TStream& source, vcl::TStream& target) override;
    // Rewinds the source and decodes into the target at its position; the target then ends
    // after the last byte written. Groups broken by characters outside the alphabet are
    // skipped, except the last one, whose decoded bytes are kept.
    bool Decode(vcl::TStream& source, vcl::TStream& target) override;
    bool DecodeString(const std::string& text, vcl::TStream& target);
    bool EncodeToString(vcl::TStream& source, std::string& text);

    bool GetLineBreaks() const { return m_lineBreaks; }
    void SetLineBreaks(bool lineBreaks) { m_lineBreaks = lineBreaks; }

private:
    bool m_lineBreaks = false;
};

}  // namespace Zem
