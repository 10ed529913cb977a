// What the fuzzers found, kept as tests so that it stays fixed.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptRunner.h"
#include "engine/core/FieldCodec.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

// The store keeps any bytes in a string; a script's dump of it (or a field shown as JSON) used to
// throw on bytes that are not UTF-8 and stop the whole run.
TEST(FuzzFinds, BytesThatAreNotUtf8AreShownReplacedInsteadOfStoppingTheScript) {
    test::HeadlessApp app;
    app.engine().store().SetString("lastgiftdatetime", "3\xff June");
    app.engine().store().SetInt("Cash", 5);
    std::ostringstream out;
    app::ScriptRunner runner(app.engine(), out);
    std::string error;
    ASSERT_TRUE(runner.parse("dump\nset int Cash 6\ndump\n", error)) << error;
    EXPECT_EQ(runner.run(), app::ScriptRunner::Passed);
    EXPECT_NE(out.str().find("\"lastgiftdatetime\":\"3" + replacement + " June\""), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\"Cash\":6"), std::string::npos) << "the script went on after the dump";

    EXPECT_EQ(fieldText(nlohmann::json::array({std::string("a\xfe")})), "[\"a" + replacement + "\"]");
}

}  // namespace
}  // namespace pv
