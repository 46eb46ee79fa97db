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

// A page is shown again as the server makes it now: reloaded when it ran no
// command; one that ran a command is asked for without it (run again it
// would be refused as coming from an older page, with that notice), as its
// page and child; the default page where the child is gone or was new.
TEST(DialogHelpers, RedrawAddressShowsThePageAgainWithoutRepeatingItsCommand) {
    const std::string site = "http://127.0.0.1:4321";
    struct Case {
        const char* id;
        std::string shown;
        std::string again;
    };
    const Case cases[] = {
        {"a child's page", site + "/htm?_page=child&_p_id=A1B2", site + "/htm?_page=child&_p_id=A1B2"},
        {"list with search and window", site + "/htm?_page=start&_top=50&_srch=Nov%E1k#x",
         site + "/htm?_page=start&_top=50&_srch=Nov%E1k#x"},
        {"a child from a file", site + "/temp?_p_name=Cyril&_p_sex=M&_AGE=1&Height=70&_page=temp",
         site + "/temp?_p_name=Cyril&_p_sex=M&_AGE=1&Height=70&_page=temp"},
        {"measurement saved", site + "/htm?_order=7&_p_id=A1B2&_page=child&_cmd=set&_m_id=0&Height=80.5",
         site + "/htm?_p_id=A1B2&_page=child&"},
        {"measurement deleted", site + "/htm?_page=child&_cmd=DEL&_p_id=A1B2&_m_id=3&_order=9",
         site + "/htm?_p_id=A1B2&_page=child&"},
        {"new measurement, graph width", site + "/htm?_cmd=new&_p_id=A1B2&_graph_width=700&_page=child&_m_date=1.2.2024",
         site + "/htm?_p_id=A1B2&_page=child&_graph_width=700&"},
        {"new child", site + "/htm?_page=child&_cmd=new&_errorpage=new&_p_name=Eva&_p_sex=F&_order=3", ""},
        {"child deleted", site + "/htm?_page=start&_cmd=del&_p_id=A1B2&_order=4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RedrawAddress(c.shown), c.again);
    }
}
