#include "VrelBase/BaseException.h"

#include <gtest/gtest.h>

#include <memory>

#include "MessageDatabaseFixture.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/StructuredException.h"

namespace {

using Vrel::MessageInfo;
using Vrel::SmartPtr;
using Vrel::WString;

// A module's own family, declared as every library declares its exceptions.
class ModuleException : public Vrel::ExceptionPattern<ModuleException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};
class ModuleLeafException : public Vrel::ExceptionPattern<ModuleLeafException, ModuleException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BaseExceptionTest : public VrelTest::MessageDatabaseTest {
protected:
    void SetUp() override {
        MessageDatabaseTest::SetUp();
        VrelMessages::AddMessage(WString(u"Cannot open %1."), "M", 7, VrelMessages::English);
    }
    SmartPtr<MessageInfo> Record() {
        SmartPtr<MessageInfo> info(new MessageInfo("M", 7, "f.cpp", 3));
        info->AddParameter(std::string("a.txt"));
        return info;
    }
};

TEST_F(BaseExceptionTest, MadeFromARecordItHasTheTextAndTheRecord) {
    ModuleLeafException e(Record());
    EXPECT_EQ(e.What(), u"Cannot open a.txt.");
    ASSERT_FALSE(e.GetMessageInfo().IsNull());
    EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 7);
}

TEST_F(BaseExceptionTest, CopiesKeepTheTextButNotTheRecordAssignmentsKeepBoth) {
    ModuleLeafException original(Record());

    ModuleLeafException copied(original);
    EXPECT_EQ(copied.What(), original.What());
    EXPECT_TRUE(copied.GetMessageInfo().IsNull());

    std::unique_ptr<Vrel::BaseException> heapCopy(original.Copy());
    EXPECT_NE(dynamic_cast<ModuleLeafException*>(heapCopy.get()), nullptr);
    EXPECT_EQ(heapCopy->What(), original.What());
    EXPECT_TRUE(heapCopy->GetMessageInfo().IsNull());

    try {
        original.Throw();
    } catch (const ModuleLeafException& thrown) {
        EXPECT_EQ(thrown.What(), original.What());
        EXPECT_TRUE(thrown.GetMessageInfo().IsNull());
    }

    ModuleLeafException assigned;
    assigned = original;
    EXPECT_EQ(assigned.What(), original.What());
    EXPECT_FALSE(assigned.GetMessageInfo().IsNull());
}

TEST_F(BaseExceptionTest, ThrowKeepsTheDynamicClass) {
    std::unique_ptr<Vrel::BaseException> kept(Vrel::MessageException(u"kept").Copy());
    try {
        kept->Throw();
        FAIL() << "no exception";
    } catch (const Vrel::BinaryStreamException&) {
        FAIL() << "caught as the wrong class";
    } catch (const Vrel::MessageException& e) {
        EXPECT_EQ(e.What(), u"kept");
    }
}

TEST_F(BaseExceptionTest, FamiliesCatchTheirLeaves) {
    try {
        throw Vrel::BinaryStreamGetEOFException();
    } catch (const Vrel::BinaryStreamException& e) {
        EXPECT_EQ(e.What(), u"");
    }
    try {
        throw ModuleLeafException(u"leaf");
    } catch (const Vrel::Exception& e) {
        EXPECT_EQ(e.What(), u"leaf");
    }
}

TEST_F(BaseExceptionTest, StructuredExceptionCopiesKeepTheRecord) {
    Vrel::SEHException e(Record());
    std::unique_ptr<Vrel::BaseException> copy(e.Copy());
    EXPECT_FALSE(copy->GetMessageInfo().IsNull());
    Vrel::SEHException copied(e);
    EXPECT_FALSE(copied.GetMessageInfo().IsNull());
}

TEST_F(BaseExceptionTest, ARecordOfAnUnknownMessageThrowsOnConstruction) {
    SmartPtr<MessageInfo> unknown(new MessageInfo("M", 8, "f.cpp", 3));
    EXPECT_THROW(ModuleException{unknown}, Vrel::MessageException);
}

TEST_F(BaseExceptionTest, SetWhatKeepsTheRecord) {
    ModuleException e(Record());
    e.SetWhat(u"other");
    EXPECT_EQ(e.GetWhat(), u"other");
    EXPECT_FALSE(e.GetMessageInfo().IsNull());
}

}  // namespace
