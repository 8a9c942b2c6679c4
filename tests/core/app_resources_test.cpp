/*
 * Checks the English and Greek message table, the rule that picks a language, and the filling of
 * placeholders. The parameterized tests ask the resource manager for an explicit culture, so they
 * do not depend on the machine. The accessor tests go through the current UI language instead,
 * which is why they clear the locale variables first and skip where that language cannot be
 * switched. FormatResource is tested apart from the table, with texts given in place.
 */
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "core/app_resources.hpp"
#include "scratch_environment.hpp"

namespace bs::core {
namespace {

struct CultureCase {
    const char* culture;
    const char* errorTitle;
};

// Names the case in test names and failure messages.
void PrintTo(const CultureCase& c, std::ostream* out) { *out << c.culture; }

class CultureChainTest : public ::testing::TestWithParam<CultureCase> {};

TEST_P(CultureChainTest, ErrorTitleFollowsTheCultureChain) {
    // Looks up a single key for each culture. Its Greek and English texts differ, so the result
    // tells which language the chain ended in.
    EXPECT_EQ(AppResources::ResourceManager().GetString("ErrorTitleString", GetParam().culture),
              GetParam().errorTitle);
}

constexpr const char* kGreekTitle = "Αμάν! Συνέβη σφάλμα.";
constexpr const char* kEnglishTitle = "Ack! An error occured.";

// Region, letter case and an encoding suffix do not matter: "el_CY.UTF-8" and "EL-gr" both reach
// Greek. The language part has to match as a whole and stand first, so "ell" and "de-el" fall back
// to English, as do an unsupported language and an empty culture.
INSTANTIATE_TEST_SUITE_P(Cultures, CultureChainTest,
                         ::testing::Values(CultureCase{"el", kGreekTitle},
                                           CultureCase{"el-GR", kGreekTitle},
                                           CultureCase{"el_CY.UTF-8", kGreekTitle},
                                           CultureCase{"EL-gr", kGreekTitle},
                                           CultureCase{"en-US", kEnglishTitle},
                                           CultureCase{"fr-FR", kEnglishTitle},
                                           CultureCase{"", kEnglishTitle},
                                           CultureCase{"ell", kEnglishTitle},
                                           CultureCase{"de-el", kEnglishTitle}));

// The whole message table, written out here independently of the program's own copy.
struct Row {
    // Doubles as the gtest case name, so it must be unique in the table and hold just letters,
    // digits or underscores.
    const char* key;
    const char* english;
    const char* greek;
};

// Texts are compared character for character, punctuation included: LoadDataString ends in dots in
// English but not in Greek. A change of wording in the program needs the same change here.
const Row kTable[] = {
    {"AccessDeniedErrorString", "You do not have permission to write to {0}.",
     "Δεν έχετε δικαίωμα να γράψετε στο {0}."},
    {"AppAlreadyRunning", "The game is already running.",
     "Το παιχνίδι τρέχει ακόμα."},
    {"AppTitleString", "Starting up the game...",
     "Ξεκινάει το παιχνίδι..."},
    {"CacheCorruptString", "The cache appears to be corrupt. It will now be re-built.",
     "Η προσωρινή μνήμη cache φαίνεται να είναι κατεστραμμένη. Τώρα θα ξαναδημιουργηθεί."},
    {"CacheMissingFilesString", "The cache appears to have missing files. It will now be re-built.",
     "Φαίνεται να λείπου μερικά αρχεία στην cache. Τώρα θα ξαναδημιουργηθεί."},
    {"CheckUpdatesString", "Checking for updates...",
     "Έλεγχος για ενημερώσεις..."},
    {"CorruptFileString", "Some files are corrupt. Please re-install or re-download the game.",
     "Ορισμένα αρχεία είναι κατεστραμμένα. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"DriveNotFound", "Drive {0} not found.",
     "Ο δίσκος {0} δεν βρέθηκε."},
    {"ErrorTitleString", "Ack! An error occured.",
     "Αμάν! Συνέβη σφάλμα."},
    {"FinishString", "Finishing...",
     "Ολοκλήρωση..."},
    {"WendlockMissingString", "The game executable isn't present. Please re-install or re-download the game.",
     "Το εκτελέσιμο αρχείο Wendlock δεν υπάρχει. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"InitString", "Initializing...",
     "Προετοιμασία..."},
    {"LoadDataString", "Loading data...",
     "Φόρτωση δεδομένων"},
    {"ManifestMissingString", "We can't find the configuration file for the app. Please re-install or re-download the game.",
     "Δεν μπορούμε να βρούμε το αρχείο ρυθμίσεων για την εφαρμογή. Παρακαλούμε επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"ManifestVersionMismatchString", "The manifest file is for a different version of the bootstrapper.",
     "Το αρχείο manifest είναι για μια διαφορετική έκδοση του bootstrapper."},
    {"MissingFileString", "Some files are missing. Please re-install or re-download the game.",
     "Μερικά αρχεία λείπουν. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"NotEnoughSpaceErrorString", "You must have at least {0} MB free space on {1}.",
     "Πρέπει να έχετε τουλάχιστον {0} MB ελεύθερο χώρο στον {1}."},
    {"RebuildCacheString", "Rebuilding cache...",
     "Ανακατασκευή cache..."},
    {"UnpackResourcesString", "Unpacking resources...",
     "Εξαγωγή αρχείων..."},
    {"UpdateResourcesString", "Updating resources...",
     "Ενημέρωση αρχείων..."},
    {"VerifyCacheString", "Verifying the cache...",
     "Επαλήθευση της cache..."},
    {"VerifyIntegrityString", "Verifying the integrity of the game files...",
     "Επαλήθευση της ακεραιότητας των αρχείων του παιχνιδιού..."},
};

// gtest finds this overload through the namespace of Row, so it must stay beside the type. It
// makes a failure show the key instead of the whole row.
void PrintTo(const Row& row, std::ostream* out) { *out << row.key; }

class AppResourcesTable : public ::testing::TestWithParam<Row> {};

TEST_P(AppResourcesTable, EveryKeyHasItsEnglishAndGreekText) {
    const auto& manager = AppResources::ResourceManager();
    EXPECT_EQ(manager.GetString(GetParam().key, "en"), GetParam().english);
    // French has no column in the table, so this must give the same text as "en".
    EXPECT_EQ(manager.GetString(GetParam().key, "fr-FR"), GetParam().english);
    EXPECT_EQ(manager.GetString(GetParam().key, "el"), GetParam().greek);
    EXPECT_EQ(manager.GetString(GetParam().key, "el-GR"), GetParam().greek);
}

// The generator names each case after its key, so a failure or a test filter points at the message
// directly instead of at an index.
INSTANTIATE_TEST_SUITE_P(Keys, AppResourcesTable, ::testing::ValuesIn(kTable),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(AppResourcesManager, UnknownKeysAreEmptyAndTheManagerIsOne) {
    const auto& manager = AppResources::ResourceManager();
    // An unknown key gives an empty string and does not throw, so a mistyped key would show up as
    // blank text.
    EXPECT_EQ(manager.GetString("NoSuchKey", "en"), "");
    EXPECT_EQ(manager.BaseName(), "Corvane.Wendlock.Properties.AppResources");
    // Compares addresses: both calls must hand out the same object, which is what makes keeping
    // the reference above valid.
    EXPECT_EQ(&manager, &AppResources::ResourceManager());
}

class AppResourcesAccessors : public bs::test::ScratchTest {
protected:
    // Takes the locale variables out of play before each test, so the language of the machine
    // running the tests cannot decide the expected text.
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) Set(name, std::nullopt);
    }
};

// Switches the language twice within one process. An accessor that kept its first text would still
// return Greek after the change to French.
TEST_F(AppResourcesAccessors, LanguageIsTakenAtTheMomentOfUse) {
    if (!SetUiLanguage("el-GR")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    EXPECT_EQ(AppResources::AppTitleString(), "Ξεκινάει το παιχνίδι...");
    EXPECT_EQ(AppResources::LoadDataString(), "Φόρτωση δεδομένων");
    // The switch is checked again because a system may accept one language and refuse another; the
    // Greek expectations above have already run by then.
    if (!SetUiLanguage("fr-FR")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    EXPECT_EQ(AppResources::AppTitleString(), "Starting up the game...");
    EXPECT_EQ(AppResources::LoadDataString(), "Loading data...");
}

TEST_F(AppResourcesAccessors, EnglishAccessorsReturnTheStoredTexts) {
    if (!SetUiLanguage("en-US")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    // The accessor returns the placeholder untouched; putting a value in is left to
    // FormatResource.
    EXPECT_EQ(AppResources::AccessDeniedErrorString(), "You do not have permission to write to {0}.");
    EXPECT_EQ(AppResources::AppAlreadyRunning(), "The game is already running.");
    EXPECT_EQ(AppResources::CheckUpdatesString(), "Checking for updates...");
    EXPECT_EQ(AppResources::CorruptFileString(),
              "Some files are corrupt. Please re-install or re-download the game.");
    EXPECT_EQ(AppResources::DriveNotFound(), "Drive {0} not found.");
    EXPECT_EQ(AppResources::ErrorTitleString(), "Ack! An error occured.");
    EXPECT_EQ(AppResources::WendlockMissingString(),
              "The game executable isn't present. Please re-install or re-download the game.");
    EXPECT_EQ(AppResources::InitString(), "Initializing...");
    EXPECT_EQ(AppResources::ManifestMissingString(),
              "We can't find the configuration file for the app. Please re-install or re-download the game.");
    EXPECT_EQ(AppResources::ManifestVersionMismatchString(),
              "The manifest file is for a different version of the bootstrapper.");
    EXPECT_EQ(AppResources::MissingFileString(),
              "Some files are missing. Please re-install or re-download the game.");
    EXPECT_EQ(AppResources::NotEnoughSpaceErrorString(), "You must have at least {0} MB free space on {1}.");
    EXPECT_EQ(AppResources::RebuildCacheString(), "Rebuilding cache...");
}

TEST_F(AppResourcesAccessors, GreekTextsKeepTheirPlaceholders) {
    Set("LANG", "en_US.UTF-8");  // read only where nothing else names a language
    if (!SetUiLanguage("el-GR")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    // Both placeholders must survive translation with their numbers, since the caller passes the
    // same arguments, size first and drive second, whatever the language.
    EXPECT_EQ(AppResources::NotEnoughSpaceErrorString(),
              "Πρέπει να έχετε τουλάχιστον {0} MB ελεύθερο χώρο στον {1}.");
    EXPECT_EQ(AppResources::DriveNotFound(), "Ο δίσκος {0} δεν βρέθηκε.");
}

TEST(FormatResource, FillsPlaceholdersInCompositeStyle) {
    // Argument 0 replaces {0} and argument 1 replaces {1}. The backslash in the drive name is
    // plain text and passes through unchanged.
    EXPECT_EQ(FormatResource("You must have at least {0} MB free space on {1}.", {"2048", "D:\\"}),
              "You must have at least 2048 MB free space on D:\\.");
    // Placeholders may repeat and come in any order: with "a" and "b", {1}{0}{1} gives b, a, b.
    EXPECT_EQ(FormatResource("{1}{0}{1}", {"a", "b"}), "bab");
    // Doubled braces stand for literal ones, so {{0}} comes out as {0} and is not filled, while
    // the second {0} becomes x.
    EXPECT_EQ(FormatResource("{{0}} {0}", {"x"}), "{0} x");
    EXPECT_EQ(FormatResource("no placeholders", {}), "no placeholders");
}

TEST(FormatResource, RejectsMalformedPlaceholders) {
    // One argument is passed, so {1} is out of range. The others are an unclosed brace, a name
    // instead of a number, a lone closing brace, an absent index, and a 20-digit index too large
    // for 64 bits, which must be refused and not wrap round to a valid one.
    for (const char* text : {"{1}", "{0", "{x}", "}", "{}", "{99999999999999999999}"}) {
        EXPECT_THROW(FormatResource(text, {"only"}), ArgumentError) << text;
    }
}

} // namespace
} // namespace bs::core
