// Leak-checker suppressions for the Qt test programs: fontconfig and D-Bus keep caches that they
// never free; they are not ours to fix. Read by LeakSanitizer in sanitizer builds, unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
