// The share stand-in: logs one line per request and survives a failing platform handler.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "packages/share/ShareBridge.h"

using namespace pv;

namespace {

class ShareBridgeTest : public ::testing::Test {
  protected:
    // The handler is static and would outlive the test, along with its reference to a local
    // variable, so it is cleared here.
    void TearDown() override { ShareBridge::setHandler(nullptr); }
    Log log;
};

// The newline in the text becomes a space, so a request cannot spread over several log lines. With
// no handler set, share() still reports success.
TEST_F(ShareBridgeTest, WithoutAHandlerTheRequestIsLoggedOnOneLine) {
    EXPECT_TRUE(ShareBridge::share(log, "Parvolo", "https://example.org/parvolo\nrm -rf /"));
    EXPECT_TRUE(log.contains("Share: \"Parvolo\" https://example.org/parvolo rm -rf /"));
}

TEST_F(ShareBridgeTest, TheHandlerGetsThePlainTextRequestAndItsFailureIsSwallowed) {
    ShareRequest got;
    ShareBridge::setHandler([&](const ShareRequest& r) {
        got = r;
        return true;
    });
    EXPECT_TRUE(ShareBridge::share(log, "Parvolo", "https://example.org/parvolo"));
    EXPECT_EQ(got.subject, "Parvolo");
    EXPECT_EQ(got.text, "https://example.org/parvolo");
    EXPECT_EQ(got.mimeType, "text/plain");
    // The exception must not reach the caller: share() turns it into a false result and logs its
    // message.
    ShareBridge::setHandler([](const ShareRequest&) -> bool { throw std::runtime_error("no app takes text"); });
    EXPECT_FALSE(ShareBridge::share(log, "Parvolo", "x"));
    EXPECT_TRUE(log.contains("Share failed: no app takes text"));
}

}  // namespace
