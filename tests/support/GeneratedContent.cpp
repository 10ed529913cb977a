/*
 * Runs a generator into a temporary folder, then walks the files it wrote and compares their bytes
 * with the source tree; committed files the generator did not write are not looked at.
 */
#include "tests/support/GeneratedContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/HeadlessApp.h"
#include "tests/support/RunBinary.h"

namespace pv::test {

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int expectRegeneratesCommitted(const std::string& script) {
    namespace fs = std::filesystem;
    const fs::path source = PARVOLO_SOURCE_DIR;
    TempDir dir;
    RunResult gen = runCommand("python3 " + shellQuoted((source / "scripts" / script).string()) + " --out " +
                               shellQuoted(dir.path()));
    if (!gen.passed()) {
        ADD_FAILURE() << script << " failed:\n" << gen.output;
        return -1;
    }
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() + "/content")) {
        if (!entry.is_regular_file()) continue;
        // Taken from the temporary root, so TMP/content/a.json becomes content/a.json and lands on
        // the same path under the source tree.
        fs::path rel = fs::relative(entry.path(), dir.path());
        fs::path committed = source / rel;
        if (!fs::exists(committed)) {
            ADD_FAILURE() << rel << " is generated but not committed";
        } else if (slurp(entry.path()) != slurp(committed)) {
            ADD_FAILURE() << rel << " differs from what scripts/" << script << " makes: run it and commit its output";
        }
        // Missing and differing files count too, since ADD_FAILURE records the failure and lets
        // the loop go on.
        ++compared;
    }
    return compared;
}

}  // namespace pv::test
