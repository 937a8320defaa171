// The Windows entry point: the host starts the program without arguments.
#include <windows.h>

#include "app/RunTree.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunTreeApp();
}
