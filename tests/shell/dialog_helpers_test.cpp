// The shared dialog helpers: the fatal error box ends the process, the
// installed test of the settings store, the file-dialog filter text.
#include <gtest/gtest.h>

#include <cstdio>

#include "pelam_dialoghelpers.h"
#include "r_filekeystore.h"
#include "r_stderruihost.h"
#include "r_testtemp.h"

TEST(DialogHelpers, FileFilterHoldsDescriptionPatternAndFourZeroBytes) {
    std::string filter = BuildFileFilter("Data (*.dat)", "*.dat");
    EXPECT_EQ(filter, std::string("Data (*.dat)\0*.dat\0\0\0\0", 22));
}

TEST(DialogHelpers, InstalledOnlyWhenTheStoreSaysAboveZero) {
    R_TestTempDir dir;
    const std::vector<std::pair<const char*, bool>> cases = {
        {nullptr, false}, {"0", false}, {"-1", false}, {"1", true}, {"7", true}};
    for (const auto& [value, installed] : cases) {
        SCOPED_TRACE(value ? value : "(missing)");
        R_A_Registry registry(std::make_unique<R_FileKeyStore>(dir.path(), "key"), dir.file("fallback.ini"));
        ASSERT_TRUE(registry.isUsable());
        if (value) registry.setString("is-installed", value);
        if (!value) registry.setString("is-installed", "");
        EXPECT_EQ(IsInstalled(registry), installed);
    }
}

TEST(DialogHelpersDeathTest, FatalErrorShowsTheBoxAndEndsWithCodeZero) {
    R_StderrUiHost host;
    EXPECT_EXIT(FatalError(host, "Network shutdown"), ::testing::ExitedWithCode(0),
                "Velbrana 2005: Network shutdown");
}
