/*
 * Exercises the use count, the cancel flag, Assign and the published properties of
 * TIndexingOperation through a subclass that counts calls to the resource hooks.
 */
#include "index/IndexingOperation.h"

#include <gtest/gtest.h>

namespace IndexEngine {
namespace {

class TCountingOperation : public TIndexingOperation {
public:
    using TIndexingOperation::TIndexingOperation;
    void AcquireResources() override { ++acquired; }
    void ReleaseResources() override { ++released; }
    bool Execute(std::uint32_t&) override { return true; }
    int acquired = 0;
    int released = 0;
};

TEST(IndexingOperationTest, UseCountCallsResourcesAtTheEdges) {
    TCountingOperation op;
    op.AddUse();
    op.AddUse();
    op.ReleaseUse();
    // Two overlapping uses acquire once; the first release leaves one use open, so nothing is
    // released until the second.
    EXPECT_EQ(op.acquired, 1);
    EXPECT_EQ(op.released, 0);
    op.ReleaseUse();
    EXPECT_EQ(op.released, 1);
}

TEST(IndexingOperationTest, CancelAndAssign) {
    TCountingOperation op(TopicBit(otFiles) | TopicBit(otMusic), iopHigh);
    EXPECT_FALSE(op.IsCancelled());
    const IIndexingCancel& cancel = op;
    op.Cancel();
    EXPECT_TRUE(cancel.IsCancelled());
    op.ResetCancel();
    EXPECT_FALSE(cancel.IsCancelled());

    TCountingOperation copy;
    EXPECT_EQ(copy.GetPriority(), iopNormal);
    copy.Assign(&op);
    // 0x9 is bits 0 and 3, the two topics given to op, so Assign carries over the whole set along
    // with the priority.
    EXPECT_EQ(copy.GetTopics(), 0x9u);
    EXPECT_EQ(copy.GetPriority(), iopHigh);
}

TEST(IndexingOperationTest, PublishedPropertiesAndDefaults) {
    auto props = vcl::GetPropList(TIndexingOperation::StaticClass());
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0]->name, "Topics");
    // Topics declares no default, while Priority's equals the value a default-constructed
    // operation starts with.
    EXPECT_FALSE(props[0]->defaultValue.has_value());
    EXPECT_EQ(props[1]->name, "Priority");
    EXPECT_EQ(props[1]->defaultValue, iopNormal);
}

}  // namespace
}  // namespace IndexEngine
