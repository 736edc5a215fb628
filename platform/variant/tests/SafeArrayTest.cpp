/*
 * Checks the array functions against the memory layout and the ownership rules that callers depend
 * on. The tests read the header and the element block directly as well as through the functions,
 * so a change of storage order fails even if put and get still agree with each other.
 */
#include "platform/SafeArray.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace platform {
namespace {

// The 16 assumes 8-byte pointers: the four leading fields take 12 bytes and padding aligns pvData.
// The bounds follow directly after that pointer.
TEST(SafeArrayTest, LayoutMatchesWindows) {
    EXPECT_EQ(offsetof(SAFEARRAY, pvData), 16u);
    EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), 16u + sizeof(void*));
    EXPECT_EQ(sizeof(SAFEARRAYBOUND), 8u);
}

// A 2 x 3 table: bounds stored rightmost first, elements with the left index varying fastest,
// every put element an independent copy that the array frees.
TEST(SafeArrayTest, TwoDimensionalTableOfCopies) {
    const SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    EXPECT_EQ(array->rgsabound[0].cElements, 3u);
    EXPECT_EQ(array->rgsabound[1].cElements, 2u);
    // Starts at a value that none of the successful calls below should return.
    std::int32_t bound = -1;
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &bound), S_OK);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &bound), S_OK);
    EXPECT_EQ(bound, 2);
    // Dimensions count from 1 to 2 here, so 3 is the first one refused.
    EXPECT_EQ(SafeArrayGetLBound(array, 3, &bound), DISP_E_BADINDEX);

    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"Title");
    const std::int32_t at01[2] = {0, 1};
    EXPECT_EQ(SafeArrayPutElement(array, at01, &name), S_OK);
    VariantClear(&name);  // the array kept its own copy

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    const std::int32_t at12[2] = {1, 2};
    EXPECT_EQ(SafeArrayPutElement(array, at12, &number), S_OK);

    // Reads the storage directly: with two elements in the left dimension, {0, 1} is slot 2 and
    // {1, 2} is slot 5. Slot 1 is {1, 0}, which nothing has written.
    const auto* elements = static_cast<const VARIANT*>(array->pvData);
    EXPECT_EQ(elements[0 + 1 * 2].vt, VT_BSTR);
    EXPECT_EQ(elements[1 + 2 * 2].lVal, 42);
    EXPECT_EQ(elements[1].vt, VT_EMPTY);

    // Left uninitialized, since SafeArrayGetElement initializes its target before copying into it.
    VARIANT back;
    EXPECT_EQ(SafeArrayGetElement(array, at01, &back), S_OK);
    ASSERT_EQ(back.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(back.bstrVal), u"Title");
    VariantClear(&back);

    // The left dimension has indices 0 and 1, so 2 is just past its end.
    const std::int32_t outside[2] = {2, 0};
    EXPECT_EQ(SafeArrayPutElement(array, outside, &number), DISP_E_BADINDEX);
    const std::int32_t negative[2] = {0, -1};
    EXPECT_EQ(SafeArrayGetElement(array, negative, &back), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayTest, RefusesOtherElementTypesAndEmptyShapes) {
    const SAFEARRAYBOUND bounds[1] = {{4, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 1, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 0, bounds), nullptr);
    // A shape with an empty dimension is created successfully, unlike one with no dimensions, but
    // even {0, 0} is outside it.
    const SAFEARRAYBOUND none[2] = {{2, 0}, {0, 0}};
    SAFEARRAY* empty = SafeArrayCreate(VT_VARIANT, 2, none);
    ASSERT_NE(empty, nullptr);
    const std::int32_t at[2] = {0, 0};
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(SafeArrayPutElement(empty, at, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArrayTest, ReplacingAnElementFreesTheOldString) {
    // One element with lower bound 5, so 5 is the only valid index; this also covers subtracting
    // the lower bound.
    const SAFEARRAYBOUND bounds[1] = {{1, 5}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, bounds);
    ASSERT_NE(array, nullptr);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"first");
    const std::int32_t at[1] = {5};
    EXPECT_EQ(SafeArrayPutElement(array, at, &text), S_OK);
    // The second put has to free the array's first copy, while `text` keeps its own string
    // throughout.
    EXPECT_EQ(SafeArrayPutElement(array, at, &text), S_OK);  // leak-checked under ASan
    VariantClear(&text);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
}  // namespace platform
