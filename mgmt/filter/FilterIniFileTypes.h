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

#define TARNWICKE_VISIBLE [[gnu::visibility("default")]]

// The root of the tree; never raised itself.
class TARNWICKE_VISIBLE FilterException : public std::exception {};

// Never raised itself.
class TARNWICKE_VISIBLE FileNotFoundException : public FilterException {};
class TARNWICKE_VISIBLE TemplFileNotFoundEx : public FileNotFoundException {};
class TARNWICKE_VISIBLE InfileNotFoundEx : public FileNotFoundException {};

// A file cannot be opened or read, or is not UTF-16LE text; raised as such
// for the template.
class TARNWICKE_VISIBLE FileReadException : public FilterException {};
class TARNWICKE_VISIBLE InfileReadEx : public FileReadException {};

// A file cannot be created, written or replaced; raised as such while the
// template's header is mended.
class TARNWICKE_VISIBLE FileWriteException : public FilterException {};
class TARNWICKE_VISIBLE InfileWriteEx : public FileWriteException {};
class TARNWICKE_VISIBLE OutfileWriteEx : public FileWriteException {};

// A section or a list of section names does not fit the buffer; raised as
// such while [KeywordSections] and [Keep-SectionSubsection] are read.
class TARNWICKE_VISIBLE OutOfBufferMemException : public FilterException {};
class TARNWICKE_VISIBLE TemplOutOfMem : public OutOfBufferMemException {};
class TARNWICKE_VISIBLE InfileOutOfMem : public OutOfBufferMemException {};
