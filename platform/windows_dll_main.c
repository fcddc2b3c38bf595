// SPDX-License-Identifier: BSD-3-Clause
// zevra.dll's load-time entry point: for every notification (the process or a thread attaching
// or detaching) it reports success and does nothing else. Nothing is initialised at load time:
// zevLibrary_Init does it when the program asks.
//
// It is the DLL's own entry point (cmake/windows.cmake), with nothing of the C runtime's start-up
// code before it: the library has no constructors, no thread-local storage and no state of the
// C runtime's to prepare.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

BOOL WINAPI zevraDllEntry(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
