#pragma once
// The exceptions of the registry-file filter library Tarnwicke. They are the
// only failures that leave the library, and its callers (which load it by
// name) catch them by class. None carries data or a text of its own; each
// has the implicit default and copy constructors and the virtual destructor
// of std::exception.
//
// The classes are declared here once, entirely inline and with default
// visibility: the library and each program that loads it then agree on one
// set of classes, and the C++ runtime matches a thrown class to a handler of
// the other side by its type name.
#include <exception>

#include "platform/base/export.h"

// The root of the tree; never raised itself.
class TOLMIRA_API FilterException : public std::exception {};

// Never raised itself.
class TOLMIRA_API FileNotFoundException : public FilterException {};
class TOLMIRA_API TemplFileNotFoundEx : public FileNotFoundException {};
class TOLMIRA_API InfileNotFoundEx : public FileNotFoundException {};

// A file cannot be opened or read, or is not UTF-16LE text; raised as such
// for the template.
class TOLMIRA_API FileReadException : public FilterException {};
class TOLMIRA_API InfileReadEx : public FileReadException {};

// A file cannot be created, written or replaced; raised as such while the
// template's header is mended.
class TOLMIRA_API FileWriteException : public FilterException {};
class TOLMIRA_API InfileWriteEx : public FileWriteException {};
class TOLMIRA_API OutfileWriteEx : public FileWriteException {};

// A section or a list of section names does not fit the buffer; raised as
// such while [KeywordSections] and [Keep-SectionSubsection] are read.
class TOLMIRA_API OutOfBufferMemException : public FilterException {};
class TOLMIRA_API TemplOutOfMem : public OutOfBufferMemException {};
class TOLMIRA_API InfileOutOfMem : public OutOfBufferMemException {};
