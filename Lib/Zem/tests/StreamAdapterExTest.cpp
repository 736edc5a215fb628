/*
 * Drives TStreamAdapterEx through IStream calls over in-memory vcl streams and checks both the
 * result codes and the bytes left behind. Adapters come from new and are not deleted by hand: each
 * test takes a reference through QueryInterface or AddRef, and the matching Release destroys the
 * object. The vcl stream outlives its adapter unless soOwned is passed. Two small subclasses
 * replace the stream's Write and the adapter's Read, to see how errors and overrides pass through
 * the interface.
 */
#include "Zem/StreamAdapterEx.h"

#include <gtest/gtest.h>

#include <string>

#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace Zem {
namespace {

using platform::HRESULT;

// Takes pointer and size together, so the stream needs no terminating zero and its current
// position has no effect.
std::string Contents(vcl::TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

TEST(StreamAdapterExTest, ReadsWritesSeeksAndStatsTheStream) {
    vcl::TMemoryStream stream;
    auto* adapter = new TStreamAdapterEx(&stream);
    platform::IStream* istream = nullptr;
    // A new adapter starts with no references. This call takes the first one, which is why the
    // single Release at the end returns 0.
    ASSERT_EQ(adapter->QueryInterface(platform::IID_IStream, reinterpret_cast<void**>(&istream)),
              platform::S_OK);
    std::uint32_t written = 0;
    EXPECT_EQ(istream->Write("hello world", 11, &written), platform::S_OK);
    EXPECT_EQ(written, 11u);
    std::uint64_t position = 99;
    EXPECT_EQ(istream->Seek(6, platform::STREAM_SEEK_SET, &position), platform::S_OK);
    EXPECT_EQ(position, 6u);
    char buffer[16] = {};
    std::uint32_t read = 0;
    // Only 5 of the 11 bytes remain after offset 6. A short read is still S_OK, so the caller must
    // go by the count.
    EXPECT_EQ(istream->Read(buffer, sizeof buffer, &read), platform::S_OK);
    EXPECT_EQ(std::string(buffer, read), "world");
    EXPECT_EQ(istream->Seek(0, 7, nullptr), platform::STG_E_INVALIDFUNCTION);
    EXPECT_EQ(istream->Read(nullptr, 1, &read), platform::STG_E_INVALIDPOINTER);

    platform::STATSTG stat;
    EXPECT_EQ(istream->Stat(&stat, platform::STATFLAG_NONAME), platform::S_OK);
    EXPECT_EQ(stat.type, platform::STGTY_STREAM);
    EXPECT_EQ(stat.cbSize, 11u);
    EXPECT_EQ(istream->SetSize(5), platform::S_OK);
    EXPECT_EQ(Contents(stream), "hello");
    EXPECT_EQ(istream->Revert(), platform::STG_E_REVERTED);
    EXPECT_EQ(istream->LockRegion(0, 1, platform::LOCK_WRITE), platform::STG_E_INVALIDFUNCTION);
    // Starts as a non-null value, so the check below shows that a refused Clone also clears the
    // pointer.
    platform::IStream* clone = reinterpret_cast<platform::IStream*>(1);
    EXPECT_EQ(istream->Clone(&clone), platform::E_NOTIMPL);
    EXPECT_EQ(clone, nullptr);
    void* other = nullptr;
    EXPECT_EQ(adapter->QueryInterface(platform::IID{1, 2, 3, {4}}, &other),
              platform::E_NOINTERFACE);
    EXPECT_EQ(istream->Release(), 0u);  // the adapter goes; the referenced stream stays
    EXPECT_EQ(stream.GetSize(), 5);
}

TEST(StreamAdapterExTest, CopyToMovesTheBytesIntoAnotherStream) {
    vcl::TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    // Copying starts at the current position: of 10 bytes, 8 are left, although 100 are asked for.
    source.SetPosition(2);
    vcl::TMemoryStream target;
    auto* from = new TStreamAdapterEx(&source);
    auto* to = new TStreamAdapterEx(&target);
    from->AddRef();
    to->AddRef();
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    EXPECT_EQ(from->CopyTo(to, 100, &read, &written), platform::S_OK);
    EXPECT_EQ(read, 8u);
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(Contents(target), "23456789");
    from->Release();
    to->Release();
}

// A stream that cannot be written.
class TReadOnlyStream : public vcl::TMemoryStream {
public:
    std::int32_t Write(const void*, std::int32_t) override {
        // The adapter has to catch this and return STG_E_CANTSAVE, as an exception must not cross
        // the interface.
        throw vcl::EWriteError("Stream write error");
    }
};

TEST(StreamAdapterExTest, FailuresOfTheStreamBecomeResultsAndOwnedStreamsAreFreed) {
    auto* adapter = new TStreamAdapterEx(new TReadOnlyStream(), vcl::TStreamOwnership::soOwned);
    adapter->AddRef();
    // A marker value: a failed write leaves the count as it was.
    std::uint32_t written = 7;
    EXPECT_EQ(adapter->Write("x", 1, &written), platform::STG_E_CANTSAVE);
    EXPECT_EQ(written, 7u);
    adapter->Release();  // frees the owned stream too (checked by the leak sanitizer)
}

// A descendant's reads are what the interface reaches.
class TCountingAdapter : public TStreamAdapterEx {
public:
    using TStreamAdapterEx::TStreamAdapterEx;
    HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override {
        ++reads;
        return TStreamAdapterEx::Read(data, size, read);
    }
    int reads = 0;
};

TEST(StreamAdapterExTest, DescendantsOverrideReadThroughTheInterface) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    stream.SetPosition(0);
    auto* adapter = new TCountingAdapter(&stream);
    adapter->AddRef();
    // The call goes through the base interface, so it reaches the override only by virtual
    // dispatch.
    platform::ISequentialStream* sequential = adapter;
    char byte = 0;
    std::uint32_t read = 0;
    EXPECT_EQ(sequential->Read(&byte, 1, &read), platform::S_OK);
    EXPECT_EQ(byte, 'a');
    EXPECT_EQ(adapter->reads, 1);
    adapter->Release();
}

}  // namespace
}  // namespace Zem
