// shared/q_string.h — bounded string, token and info-string helpers.
#pragma once
// Filled in by the engine-core work.
