// Every record the driver keeps for the length of a call, and the one reset that starts them
// all afresh. Each lives in its own file; a new one is listed here and reset below.
//
//   port          serial.h        the caller's line: ring, output buffer, quiet mark, filter
//   gCarrierLost  serial.cpp      the carrier handler: what runs when the carrier is gone (the
//                                 kit sets it)
//   gLocalMode    console.cpp     where CONWRITE reads whether the call is local
//   gMarks        sysop_keys.cpp  the sysop's terminal: read dry until when, and pollable
#pragma once

// All of the above afresh, and then the host's records (host::resetHostRecords).
void resetDriverRecords();
