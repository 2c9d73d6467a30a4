// The last failure of this thread's device-context, pixel-format and rendering-context calls.
//
// Each of those calls that can fail records why here, and LastGLPlatformError turns the
// record into the platform's OS error for the caller to throw.
#pragma once

#include "platform/exception.h"

#include <string>

// "System Error.  Code: <n>.\n<text>", or the generic text when no code is known.
EOSError LastGLPlatformError();
// Records a failure as this thread's last error (also used by the library loader).
void SetLastGLPlatformError(int code, const std::string &description);
