// The game's command line, checked as a string piece by piece.
#include "core/launch_arguments.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace bs::core {
namespace {

// Sets only the three values that every line carries. The optional ones keep their defaults, so
// whatever a case adds to the line comes from its own change.
LaunchArguments Base() {
    LaunchArguments a;
    a.DataFolder = "/tmp/abcd1234.xyz/GameData";
    a.ProcessId = 4242;
    a.ProcessName = "bootstrapper";
    return a;
}

// The line of Base() alone; every option a case adds follows it.
const std::string kBaseLine = "--nwapp=\"/tmp/abcd1234.xyz/GameData\" --rqId=4242 --rqTarget=bootstrapper ";

struct ArgumentsCase {
    const char* name;
    std::function<void(LaunchArguments&)> change;  // what the case sets on Base()
    std::string expected;                          // the whole line
};

// Names the case in test names and failure messages.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

class GameArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// Every case works on a fresh Base(), so no change leaks into another case. The whole line is
// compared, which also fixes the number and place of the spaces.
TEST_P(GameArgumentsTest, LineIsBuiltPieceByPiece) {
    LaunchArguments arguments = Base();
    GetParam().change(arguments);
    EXPECT_EQ(BuildGameArguments(arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GameArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"MinimalLineEndsWithTheSpaceAfterTheProcessName", [](LaunchArguments&) {}, kBaseLine},
        // Extra arguments follow unchanged, the device option follows them without a space.
        ArgumentsCase{"ExtraArgsThenTheDeviceOption",
                      [](LaunchArguments& a) {
                          // The two spaces and the quotes must come out as they went in: the
                          // builder copies this text without splitting it.
                          a.ExtraArgs = "--enable-logging  \"x y\"";
                          // The option text is " --tablet" with its own leading space, and nothing
                          // more is put between it and the extra arguments.
                          a.DeviceKind = 1;
                      },
                      kBaseLine + "--enable-logging  \"x y\" --tablet"},
        ArgumentsCase{"OptionsStandInTheOrderDeviceSaveQuickLoad",
                      [](LaunchArguments& a) {
                          // Without extra arguments two spaces meet here: the one that ends the
                          // base line and the one that begins " --handheld".
                          a.DeviceKind = 4;
                          a.SaveFolder = "/games/demo/UserData";
                          // Slot 0 is a real slot and must be written, not treated as an absent
                          // one.
                          a.QuickLoadSlot = 0;
                      },
                      kBaseLine + " --handheld --save=\"/games/demo/UserData\" --qload=0"},
        // Alone, the save folder and the quick-load slot each carry one leading space.
        ArgumentsCase{"SaveFolderAlone", [](LaunchArguments& a) { a.SaveFolder = "C:\\Games\\Demo\\UserData"; },
                      kBaseLine + " --save=\"C:\\Games\\Demo\\UserData\""},
        ArgumentsCase{"QuickLoadSlotAlone", [](LaunchArguments& a) { a.QuickLoadSlot = 17; },
                      kBaseLine + " --qload=17"},
        ArgumentsCase{"NothingInsideThePiecesIsEscaped",
                      [](LaunchArguments& a) {
                          // The quotes inside the path, and the space in the process name below,
                          // stay as given; only the fixed outer quotes around the folder are
                          // added.
                          a.DataFolder = "C:\\Program Data\\\"odd\"\\GameData";
                          a.ProcessName = "boot strapper";
                      },
                      "--nwapp=\"C:\\Program Data\\\"odd\"\\GameData\" --rqId=4242 --rqTarget=boot strapper "},
        ArgumentsCase{"ProcessIdIsPlainDecimal", [](LaunchArguments& a) { a.ProcessId = 4194304; },
                      "--nwapp=\"/tmp/abcd1234.xyz/GameData\" --rqId=4194304 --rqTarget=bootstrapper "}),
    [](const auto& info) { return std::string(info.param.name); });

// Only forms 2, 5, 6 and 46 have a kind of their own. Their neighbours and the largest 32-bit
// value check that everything else tried falls back to kind 0, which has no option. Forms 5 and 6
// give different kinds but share " --touch".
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
    // Kinds just outside 0 to 4 give an empty string. A null pointer would fail here, because
    // EXPECT_STREQ tells null from empty.
    EXPECT_STREQ(DeviceOption(-1), "");
    EXPECT_STREQ(DeviceOption(5), "");
}

} // namespace
} // namespace bs::core
