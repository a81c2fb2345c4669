// The version block the build embeds: written from the project's name and
// version, and read back as the About box reads it.
#include "infowin/program_version.h"

#include <gtest/gtest.h>

#include "version/version_info.h"

namespace kelvo {
namespace {

TEST(ProgramVersionTest, TheEmbeddedBlockHoldsTheProductAndItsVersion) {
    VersionFixedInfo fixed;
    char company[VERSION_BUFFER_CHARS], product[VERSION_BUFFER_CHARS], legal[VERSION_BUFFER_CHARS];
    ASSERT_EQ(ScanVersionBlock(EmbeddedVersionBlock(), fixed, {company, product, legal}),
              VERSION_RESULT_TEXTS);
    EXPECT_STREQ(product, "Kelvo");
    EXPECT_STREQ(company, "The Kelvo authors");
    EXPECT_STREQ(legal, "(C) 2026, all rights reserved");
    EXPECT_EQ(fixed.FileVersionMs(), 0x00010000u);
    EXPECT_EQ(fixed.FileVersionLs(), 0u);
    EXPECT_EQ(fixed.FileFlags(), 0u);
    EXPECT_EQ(VersionText(fixed), "1.0 ");
}

}  // namespace
}  // namespace kelvo
