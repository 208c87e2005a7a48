#pragma once

// SIGTERM, SIGINT and SIGHUP end the application the way closing its window does: the event loop
// returns and everything closes in order (the store, the private certificate file of a pinned
// panel). The handler only writes the signal's number into a socket pair, which the event loop
// reads. After the first such signal the default action is back, so a second one ends the program
// at once should the orderly close hang.
void quitOnTerminationSignals();
