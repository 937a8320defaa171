// The program's main routine, the same on every platform: the Windows entry point
// and the headless runner both call it.
#pragma once

int RunTreeApp();
