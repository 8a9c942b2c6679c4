/*
 * Holds the user-visible messages as compile-time data, one row per message with both languages
 * side by side. ResourceManager::GetString searches the rows by key and returns one of the two
 * text columns. The placeholders in a text are filled later by FormatResource, so their numbers
 * must agree with the argument order at the call.
 */
#pragma once
// The stored texts of the message table, in its stored order: key, English (neutral), Greek ("el").
#include <array>
#include <string_view>

namespace bs::core::detail {

// The views point at string literals, which live as long as the program, so a row owns nothing and
// copying it is cheap.
struct ResourceRow {
    std::string_view key;
    std::string_view english;
    std::string_view greek;
};

// The rows are not sorted by key (WendlockMissingString stands between FinishString and
// InitString), so a binary search would not work here. A new row needs the array size raised, or
// the code does not compile. Both languages of a row must use the same placeholder numbers: in
// NotEnoughSpaceErrorString, {0} is the required megabytes and {1} the drive name in either text.
inline constexpr std::array<ResourceRow, 22> kAppResources{{
    {"AccessDeniedErrorString", "You do not have permission to write to {0}.",
     "Δεν έχετε δικαίωμα να γράψετε στο {0}."},
    {"AppAlreadyRunning", "The game is already running.", "Το παιχνίδι τρέχει ακόμα."},
    {"AppTitleString", "Starting up the game...", "Ξεκινάει το παιχνίδι..."},
    {"CacheCorruptString", "The cache appears to be corrupt. It will now be re-built.",
     "Η προσωρινή μνήμη cache φαίνεται να είναι κατεστραμμένη. Τώρα θα ξαναδημιουργηθεί."},
    {"CacheMissingFilesString", "The cache appears to have missing files. It will now be re-built.",
     "Φαίνεται να λείπου μερικά αρχεία στην cache. Τώρα θα ξαναδημιουργηθεί."},
    {"CheckUpdatesString", "Checking for updates...", "Έλεγχος για ενημερώσεις..."},
    {"CorruptFileString", "Some files are corrupt. Please re-install or re-download the game.",
     "Ορισμένα αρχεία είναι κατεστραμμένα. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"DriveNotFound", "Drive {0} not found.", "Ο δίσκος {0} δεν βρέθηκε."},
    {"ErrorTitleString", "Ack! An error occured.", "Αμάν! Συνέβη σφάλμα."},
    {"FinishString", "Finishing...", "Ολοκλήρωση..."},
    {"WendlockMissingString",
     "The game executable isn't present. Please re-install or re-download the game.",
     "Το εκτελέσιμο αρχείο Wendlock δεν υπάρχει. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"InitString", "Initializing...", "Προετοιμασία..."},
    {"LoadDataString", "Loading data...", "Φόρτωση δεδομένων"},
    {"ManifestMissingString",
     "We can't find the configuration file for the app. Please re-install or re-download the game.",
     "Δεν μπορούμε να βρούμε το αρχείο ρυθμίσεων για την εφαρμογή. Παρακαλούμε επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"ManifestVersionMismatchString",
     "The manifest file is for a different version of the bootstrapper.",
     "Το αρχείο manifest είναι για μια διαφορετική έκδοση του bootstrapper."},
    {"MissingFileString", "Some files are missing. Please re-install or re-download the game.",
     "Μερικά αρχεία λείπουν. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."},
    {"NotEnoughSpaceErrorString", "You must have at least {0} MB free space on {1}.",
     "Πρέπει να έχετε τουλάχιστον {0} MB ελεύθερο χώρο στον {1}."},
    {"RebuildCacheString", "Rebuilding cache...", "Ανακατασκευή cache..."},
    {"UnpackResourcesString", "Unpacking resources...", "Εξαγωγή αρχείων..."},
    {"UpdateResourcesString", "Updating resources...", "Ενημέρωση αρχείων..."},
    {"VerifyCacheString", "Verifying the cache...", "Επαλήθευση της cache..."},
    {"VerifyIntegrityString", "Verifying the integrity of the game files...",
     "Επαλήθευση της ακεραιότητας των αρχείων του παιχνιδιού..."},
}};

} // namespace bs::core::detail
