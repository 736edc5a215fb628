#include "Zem/VariantSupport.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

constexpr platform::IID kOther = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// An object that supports IUnknown and IStream's id (as a marker), counting its references.
class TCounted : public platform::IUnknown {
public:
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (iid == platform::IID_IUnknown || iid == platform::IID_IStream) {
            *object = this;
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references; }
    std::uint32_t Release() override { return --references; }
    std::uint32_t references = 1;
};

TEST(VariantSupportTest, AnInterfaceHeldDirectlyOrByReference) {
    TCounted object;
    platform::VARIANT value{};
    value.vt = platform::VT_UNKNOWN;
    value.punkVal = &object;
    EXPECT_TRUE(VarSupports(value, platform::IID_IStream));
    EXPECT_EQ(object.references, 1u);  // the reference taken to find out is given back
    EXPECT_FALSE(VarSupports(value, kOther));
    void* found = nullptr;
    EXPECT_TRUE(VarSupports(value, platform::IID_IStream, &found));
    EXPECT_EQ(found, &object);
    EXPECT_EQ(object.references, 2u);
    object.Release();

    platform::IUnknown* held = &object;
    value.vt = platform::VT_DISPATCH | platform::VT_BYREF;
    value.byref = &held;
    EXPECT_TRUE(VarSupports(value, platform::IID_IUnknown));
    held = nullptr;
    EXPECT_FALSE(VarSupports(value, platform::IID_IUnknown));
}

TEST(VariantSupportTest, AnythingElseSupportsNothing) {
    platform::VARIANT value{};
    void* found = &value;
    for (platform::VARTYPE type : {platform::VT_EMPTY, platform::VT_I4, platform::VT_BSTR}) {
        value.vt = type;
        value.llVal = 0;
        EXPECT_FALSE(VarSupports(value, platform::IID_IUnknown, &found)) << type;
        EXPECT_EQ(found, nullptr);
    }
    value.vt = platform::VT_UNKNOWN;
    value.punkVal = nullptr;
    EXPECT_FALSE(VarSupports(value, platform::IID_IUnknown));
}

}  // namespace
}  // namespace Zem
