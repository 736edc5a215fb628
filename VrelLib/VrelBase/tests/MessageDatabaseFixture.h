// A fresh message database for each test: the test holds the only initialiser.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "VrelBase/VrelMessages.h"

namespace VrelTest {

class MessageDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(VrelMessagesInit::Count(), 0);
        m_init = std::make_unique<VrelMessagesInit>();
    }
    void TearDown() override { m_init.reset(); }

    std::unique_ptr<VrelMessagesInit> m_init;
};

}  // namespace VrelTest
