// SIGINT, SIGTERM and SIGHUP end a recording after the frame under way rather than the
// program: every output is then closed as at the end, so that what was made so far plays.
#pragma once

// From here on those signals are noted instead of ending the program.
void CatchStopSignals();
// The signal noted, 0 while none came.
int StopSignal();
const char *SignalName(int signal);
