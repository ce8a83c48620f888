#include "tests/unit/fake_file_system.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeFileSystem, StartsWithAnEmptyRoot) {
    FakeFileSystem files;
    EXPECT_EQ(files.openHandles(), 0u);
    EXPECT_EQ(files.currentDirectoryDepth('C'), 0);
}

} // namespace
