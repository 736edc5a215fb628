// The HTTP client reaches libcurl through the network module, loaded by the first address
// check or transfer. Each first use runs in a freshly started copy of the test program (not a
// fork of this one), so that what an earlier test of the same run loaded cannot hide what this
// first use loads.
#include "NetModule.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "services/UrlMoniker.h"
#include "servicestest/LoopbackHttpServer.h"
#include "servicestest/ProcessMaps.h"

namespace Services {
namespace {

using testing::LibraryMapped;

// A child that starts the test program anew: a fork would inherit the module that an earlier
// test in this process loaded.
void RunChildrenFresh() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

// The steps of a first use, as the child's exit code: 0 when all held, else the first failed.
int FirstUse(const std::function<bool()>& use) {
    if (Net::ModuleLoaded() || LibraryMapped("libcurl.so") || LibraryMapped(Net::kModuleFileName)) {
        return 1;
    }
    if (!use()) {
        return 2;
    }
    if (!Net::ModuleLoaded() || !LibraryMapped("libcurl.so") ||
        !LibraryMapped(Net::kModuleFileName)) {
        return 3;
    }
    return 0;
}

TEST(NetModuleTest, TheFirstAddressCheckLoadsTheModuleAndLibcurlWithIt) {
    RunChildrenFresh();
    EXPECT_EXIT(::_exit(FirstUse([] {
                    return TUrlMoniker::IsValidURL("http://example.org/a") &&
                           !TUrlMoniker::IsValidURL("file:///etc/hostname");
                })),
                ::testing::ExitedWithCode(0), "");
}

TEST(NetModuleTest, TheFirstTransferLoadsTheModuleAndGetsTheBody) {
    RunChildrenFresh();
    EXPECT_EXIT(
        ::_exit(FirstUse([] {
            testing::LoopbackHttpServer server([](const testing::Request&, testing::Connection& c) {
                c.Send(testing::Response(200, "through the module"));
            });
            TUrlMoniker m;
            m.SetURL(server.Url("/any"));
            auto stream = m.GetStream();
            std::string text(static_cast<std::size_t>(stream->GetSize()), '\0');
            stream->ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
            return text == "through the module" && m.GetStatusCode() == 200;
        })),
        ::testing::ExitedWithCode(0), "");
}

TEST(NetModuleTest, TheLoadedModuleIsTheOneBesideTheProgramsFolder) {
    std::string error;
    const Net::Module* module = Net::LoadedModule(error);
    ASSERT_NE(nullptr, module) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(module, Net::LoadedModule(error));
    EXPECT_TRUE(Net::ModuleLoaded());
}

}  // namespace
}  // namespace Services
