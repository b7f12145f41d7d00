// SPDX-License-Identifier: Apache-2.0
// An OUTPUT whose folder is missing, or is a file, is refused naming that
// folder, in the same words on every system.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "cli/OutputTarget.h"
#include "tests/support/TempDirectory.h"

namespace keymint {
namespace {

using testing::EntryCount;
using testing::TempDirectory;
using testing::WriteFile;

TEST(OutputFolder, AMissingFolderOrAFileOnTheWayIsNamed) {
    TempDirectory dir;
    WriteFile(dir / "file.bin", "bytes");
    struct Case {
        std::string output;
        int error;
        std::string end;  // of the message
    };
    const Case cases[] = {
        {(dir / "no-such-dir" / "out.bin").string(), ENOENT,
         "no-such-dir': No such file or directory"},
        {(dir / "no-such-dir" / "deeper" / "out.bin").string(), ENOENT,
         "no-such-dir': No such file or directory"},
        {(dir / "file.bin" / "out.bin").string(), ENOTDIR, "file.bin': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        try {
            OutputTarget target(c.output);
            ADD_FAILURE() << "accepted";
        } catch (const std::system_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.code().value(), c.error);
            EXPECT_EQ(what.rfind("cannot open '", 0), 0u) << what;
            ASSERT_GE(what.size(), c.end.size()) << what;
            EXPECT_EQ(what.substr(what.size() - c.end.size()), c.end) << what;
        }
    }
    EXPECT_EQ(EntryCount(dir.Path()), 1u) << "something was created";
}

}  // namespace
}  // namespace keymint
