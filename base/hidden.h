// SPDX-License-Identifier: BSD-3-Clause
// The library's own variables, which its code reaches directly. In an ELF shared library a
// variable of default visibility is reached through the global offset table, since a program
// could put one of the same name in its place; declared hidden, it is reached where it lies. A
// Windows DLL exports only what its .def file lists and always reaches its own variables where
// they lie: there is nothing to declare.
#pragma once

#if defined(__ELF__)
#define ZEVRA_HIDDEN [[gnu::visibility("hidden")]]
#else
#define ZEVRA_HIDDEN
#endif
