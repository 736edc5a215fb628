#include "services/update/SignatureVerifier.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "NetModule.h"
#include "UpdateTestSupport.h"
#include "servicestest/ProcessMaps.h"

namespace Services::Update {
namespace {

using testing::UpdateTest;

TEST(SignatureVerifier, SignaturesOverSha256Verify) {
    TZemCryptVerifier verifier(testing::TestPublicKey());
    const std::string data = "the data";
    const std::string signature = testing::Sign(data);
    EXPECT_TRUE(verifier.Verify(data, signature));
    EXPECT_TRUE(verifier.Verify("", testing::Sign("")));
    std::string changed = data;
    changed[0] ^= 1;
    EXPECT_FALSE(verifier.Verify(changed, signature));
    EXPECT_FALSE(verifier.Verify(data, testing::Sign(data, true)));
    EXPECT_FALSE(verifier.Verify(data, signature.substr(1)));
    EXPECT_FALSE(verifier.Verify(data, ""));
}

// The checks run in the network module, loaded by the first key import (in a freshly started
// copy of the test program, not a fork of this one, so that no earlier test has loaded it).
TEST(SignatureVerifier, TheFirstKeyImportLoadsTheNetworkModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstUse = [] {
        if (Net::ModuleLoaded() || Services::testing::LibraryMapped(Net::kModuleFileName)) {
            return 1;
        }
        TZemCryptVerifier verifier(testing::TestPublicKey());
        if (!verifier.Verify("data", testing::Sign("data"))) {
            return 2;
        }
        return Net::ModuleLoaded() && Services::testing::LibraryMapped(Net::kModuleFileName) &&
                       Services::testing::LibraryMapped("libcurl.so")
                   ? 0
                   : 3;
    };
    EXPECT_EXIT(::_exit(firstUse()), ::testing::ExitedWithCode(0), "");
}

TEST(SignatureVerifier, ASignatureMadeByOpensslVerifies) {
    TZemCryptVerifier verifier(testing::TestPublicKey());
    EXPECT_TRUE(verifier.Verify(testing::TestDataFile("openssl-signed.txt"),
                                testing::TestDataFile("openssl-signed.txt.sig")));
}

TEST(SignatureVerifier, KeysThatAreNoPublicRsaKeysAreRefused) {
    for (const std::string& key :
         {std::string(), std::string("garbage"), testing::TestDataFile("test-private.pem"),
          std::string("-----BEGIN PUBLIC KEY-----\n!!\n-----END PUBLIC KEY-----\n")}) {
        EXPECT_THROW(TZemCryptVerifier verifier(key), EZemCryptVerifierCreationError);
        std::string payload;
        EXPECT_FALSE(VerifySignedFile(MakeSignedFile("p", testing::Sign("p")), payload, key));
    }
}

class SignatureFileTest : public UpdateTest {};

TEST_F(SignatureFileTest, FilesAreVerifiedAsTheyAreRead) {
    const std::string data(300000, 'x');
    testing::WriteFile(P("package"), data);
    testing::WriteFile(P("package.sig"), testing::Sign(data));
    testing::WriteFile(P("bad.sig"), testing::Sign(data + "y"));
    TZemCryptVerifier verifier(testing::TestPublicKey());
    EXPECT_TRUE(verifier.VerifyFiles(P("package"), P("package.sig")));
    EXPECT_FALSE(verifier.VerifyFiles(P("package"), P("bad.sig")));
    EXPECT_THROW(verifier.VerifyFiles(P("package"), P("missing.sig")),
                 EZemCryptVerifierVerificationError);
}

}  // namespace
}  // namespace Services::Update
