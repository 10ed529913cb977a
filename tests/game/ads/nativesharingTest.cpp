// The share button: subject and store page to the platform's share request; the desktop composer
// gets them as separate arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/SceneObject.h"
#include "game/ads/nativesharing.h"
#include "packages/share/ShareBridge.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

// Checks sharing at two levels. The component tests replace the ShareBridge handler, call
// shareText and look at the request it hands over or at how it takes a refusal. The e-mail tests
// go without the component: one compares the argument list built from a request, the other starts
// a small shell script named xdg-email and reads back what it received. The handler and PATH
// belong to the whole process, so both are put back afterwards.
class NativeSharingTest : public ::testing::Test {
  protected:
    // The handler outlives the fixture, and the one in the first test refers to a local vector, so
    // it must not stay installed.
    void TearDown() override { ShareBridge::setHandler(nullptr); }
    nativesharing* load() {
        nativesharing* share = nullptr;
        app.loadBuilt("Menu",
                      [&](Scene& s) { share = s.createObject("Share")->addComponent<nativesharing>(); });
        return share;
    }
    test::HeadlessApp app;
};

TEST_F(NativeSharingTest, TheRequestCarriesTheTitleAndTheStorePage) {
    nativesharing* share = load();
    share->body = "https://parvolo.example.org/store/parvolo?ref=menu";
    std::vector<ShareRequest> got;
    ShareBridge::setHandler([&](const ShareRequest& r) {
        got.push_back(r);
        return true;
    });
    share->shareText();
    ASSERT_EQ(got.size(), 1u);
    // The test sets only the body; the subject comes from the component itself.
    EXPECT_EQ(got[0].subject, "Parvolo");
    EXPECT_EQ(got[0].text, "https://parvolo.example.org/store/parvolo?ref=menu");
    EXPECT_EQ(got[0].mimeType, "text/plain");
}

TEST_F(NativeSharingTest, NoTakerForTheRequestShowsNothingAndTheMenuGoesOn) {
    nativesharing* share = load();
    ShareBridge::setHandler(
        [](const ShareRequest&) -> bool { throw std::runtime_error("no app takes text"); });
    EXPECT_NO_THROW(share->shareText());
    ShareBridge::setHandler([](const ShareRequest&) { return false; });
    EXPECT_NO_THROW(share->shareText());
    app.step();
}

TEST(ShareByEmail, SubjectAndTextAreSeparateArgumentsAfterTheirOptions) {
    ShareRequest r{"Parvolo; rm -rf ~", "--attach=/etc/passwd $(id)"};
    EXPECT_EQ(emailArguments(r),
              (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "Parvolo; rm -rf ~", "--body",
                                        "--attach=/etc/passwd $(id)"}));
}

// A stand-in composer on PATH records the words it was started with, one a line.
TEST(ShareByEmail, TheComposerGetsEachValueAsOneWordAndAMissingComposerIsReported) {
    test::TempDir dir;
    const std::string got = dir.path() + "/args";
    {
        std::ofstream script(dir.path() + "/xdg-email");
        // The words go to a .tmp file that is renamed when complete, so the wait below never sees
        // a half-written list.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << got << ".tmp'\nmv '"
               << got << ".tmp' '" << got << "'\n";
    }
    std::filesystem::permissions(dir.path() + "/xdg-email", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string saved = oldPath ? oldPath : "";
    // The script's directory comes first so that it is found before an installed composer; the
    // rest of PATH stays because the script needs mv.
    setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);
    EXPECT_TRUE(shareByEmail({"Parvolo", "https://parvolo.example.org/store?a=1&b=$(id)"}));
    // However busy the machine, the composer gets half a minute to start (it is usually at once).
    for (int i = 0; i < 3000 && !std::filesystem::exists(got); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream words;
    words << std::ifstream(got).rdbuf();
    EXPECT_EQ(words.str(),
              "--utf8\n--subject\nParvolo\n--body\nhttps://parvolo.example.org/store?a=1&b=$(id)\n");

    // With one directory that does not exist as the whole PATH, no composer can be found.
    setenv("PATH", (dir.path() + "/nothing-here").c_str(), 1);
    EXPECT_FALSE(shareByEmail({"Parvolo", "https://parvolo.example.org/store"}));
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace pv
