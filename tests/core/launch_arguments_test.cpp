// The game's command line, checked as a string piece by piece.
#include "core/launch_arguments.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bs::core {
namespace {

LaunchArguments Base() {
    LaunchArguments a;
    a.DataFolder = "/tmp/abcd1234.xyz/GameData";
    a.ProcessId = 4242;
    a.ProcessName = "bootstrapper";
    return a;
}

TEST(GameArgumentsTest, MinimalLineEndsWithTheSpaceAfterTheProcessName) {
    EXPECT_EQ(BuildGameArguments(Base()),
              "--nwapp=\"/tmp/abcd1234.xyz/GameData\" --rqId=4242 --rqTarget=bootstrapper ");
}

TEST(GameArgumentsTest, ExtraArgsFollowUnchangedAndTheDeviceOptionFollowsWithoutSpace) {
    auto a = Base();
    a.ExtraArgs = "--enable-logging  \"x y\"";
    a.DeviceKind = 1;
    EXPECT_EQ(BuildGameArguments(a), "--nwapp=\"/tmp/abcd1234.xyz/GameData\" --rqId=4242 "
                                     "--rqTarget=bootstrapper --enable-logging  \"x y\" --tablet");
}

TEST(GameArgumentsTest, OptionsStandInTheOrderDeviceSaveQuickLoad) {
    auto a = Base();
    a.DeviceKind = 4;
    a.SaveFolder = "/games/demo/UserData";
    a.QuickLoadSlot = 0;
    EXPECT_EQ(BuildGameArguments(a), "--nwapp=\"/tmp/abcd1234.xyz/GameData\" --rqId=4242 "
                                     "--rqTarget=bootstrapper  --handheld "
                                     "--save=\"/games/demo/UserData\" --qload=0");
}

TEST(GameArgumentsTest, SaveAndQuickLoadAloneEachCarryOneLeadingSpace) {
    auto a = Base();
    a.SaveFolder = "C:\\Games\\Demo\\UserData";
    EXPECT_EQ(BuildGameArguments(a).substr(BuildGameArguments(Base()).size()),
              " --save=\"C:\\Games\\Demo\\UserData\"");
    auto b = Base();
    b.QuickLoadSlot = 17;
    EXPECT_EQ(BuildGameArguments(b).substr(BuildGameArguments(Base()).size()), " --qload=17");
}

TEST(GameArgumentsTest, NothingInsideThePiecesIsEscaped) {
    auto a = Base();
    a.DataFolder = "C:\\Program Data\\\"odd\"\\GameData";
    a.ProcessName = "boot strapper";
    EXPECT_EQ(BuildGameArguments(a), "--nwapp=\"C:\\Program Data\\\"odd\"\\GameData\" --rqId=4242 "
                                     "--rqTarget=boot strapper ");
}

TEST(GameArgumentsTest, ProcessIdIsPlainDecimal) {
    auto a = Base();
    a.ProcessId = 4194304;
    EXPECT_NE(BuildGameArguments(a).find(" --rqId=4194304 --rqTarget="), std::string::npos);
}

TEST(DeviceKindTest, FormsMapToKindsAndOptions) {
    struct Case { std::uint32_t form; int kind; const char* option; };
    const Case cases[] = {
        {0, 0, ""}, {1, 0, ""}, {2, 1, " --tablet"}, {3, 0, ""}, {4, 0, ""},
        {5, 2, " --touch"}, {6, 3, " --touch"}, {7, 0, ""}, {45, 0, ""},
        {46, 4, " --handheld"}, {47, 0, ""}, {0xFFFFFFFFu, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(DeviceKindFromForm(c.form), c.kind);
        EXPECT_STREQ(DeviceOption(DeviceKindFromForm(c.form)), c.option);
    }
    EXPECT_STREQ(DeviceOption(-1), "");
    EXPECT_STREQ(DeviceOption(5), "");
}

} // namespace
} // namespace bs::core
