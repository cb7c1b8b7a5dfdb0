// The few calls to the CUPS client library that printing needs beside Qt's printer
// support: the default destination's name, a queue's device URI, whether a queue takes
// jobs, and handing a finished PDF over with an error we can see. libcups is loaded at
// run time (it is there wherever Qt's CUPS support is; no headers are needed), so
// nothing here links Qt's printer support. Any thread; each call asks the server anew.
#pragma once

#include <string>

#include "folvet/outputset/devmode.h"

namespace folvet {

// The name of CUPS's default destination (the user's lpoptions, $LPDEST / $PRINTER, the
// server's default); empty when there is none or no CUPS to ask. libcups is not loaded
// when nothing names a default and no server is configured or listens.
std::string CupsDefaultQueue();
// The device URI of a queue; empty when it is not there.
std::string CupsDeviceUri(const std::string& queue);
// Hands a finished PDF to a CUPS queue. Empty result on success, else the reason.
std::string SubmitToCups(const std::string& queue, const std::string& pdf_path,
                         const std::string& title, const DevModeFields& settings);
// Whether the CUPS queue is there and accepts jobs; the reason when it does not.
std::string CheckCupsQueue(const std::string& queue);

}  // namespace folvet
