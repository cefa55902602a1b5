// The reader's entry points, but declared with the C calling convention: the study then removes
// the arguments that the reader has removed already.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#undef __stdcall
#define __stdcall __attribute__((__cdecl__))
#endif
#include_next "reader/zone_reader_api.h"
