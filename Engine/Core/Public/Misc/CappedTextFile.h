// The capped whole-file read (text and bytes) lives in Misc/CappedFile.h; this name stays for code
// that includes it by its earlier name.
#pragma once

#include "Misc/CappedFile.h"
