#pragma once
// BLAKE3 detects the CPU's features lazily, in an unguarded global, on its first use. Call this
// before hashing on several threads at once; it does the detection exactly once.
void Blake3DetectFeaturesOnce();
