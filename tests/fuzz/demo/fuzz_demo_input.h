// tests/fuzz/demo/fuzz_demo_input.h — what the first byte of a demo fuzz input chooses.
#pragma once

// Bit 0: the legacy encoding. Bits 1-2: what the rest is.
enum { FUZZ_LEGACY = 1, FUZZ_DEMO_FILE = 0 << 1, FUZZ_ENTITY_DELTA = 1 << 1, FUZZ_PLAYER_DELTA = 2 << 1 };
