#pragma once
// The Windows Sockets codes that the error record carries for socket
// failures, from the system's error numbers.

// The Windows Sockets code of an errno value; the errno value itself where
// Windows Sockets has no counterpart.
int WinsockErrorOf(int posixError);
