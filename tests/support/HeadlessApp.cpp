/*
 * Creates a uniquely named folder per TempDir and deletes it on destruction, taking an error_code
 * so failed removal doesn't throw.
 */
#include "tests/support/HeadlessApp.h"

#include <stdlib.h>

namespace pv::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "parvolo-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    path_ = p ? p : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace pv::test
