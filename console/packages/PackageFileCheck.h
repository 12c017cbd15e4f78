#pragma once
// What the file page of the package wizard reads of a package file and the
// checks it makes before the package may be registered: the [Version] keys
// Number, Description and Category, an image package's short file name, a
// name that can stand as a file and row name, and [Script] lines that name
// only files of the package's own folder.
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

struct PackageVersion {
  std::wstring name;         // Number
  std::wstring description;  // Description
  std::wstring category;     // Category
};

struct PackageFileReading {
  PackageVersion version;
  // The warning that keeps the file page; empty when the file is accepted.
  std::wstring refusal;
};

PackageFileReading ReadPackageFile(const std::wstring& path);

// The part of a path after its last backslash or slash: the file name a
// package keeps in the repository, with its extension.
std::wstring PackageFileName(std::wstring_view path);

// A package name is a plain name: a valid file name and database text, with
// no "..", no control characters and no leading or trailing blank.
bool IsPlainPackageName(std::wstring_view name);

// The first [Script] line that names a file outside the package folder
// `folderName`: an argument beginning with "<regroot>" that climbs out with
// "..", or the source of an SF line that holds a ':' or a ".." component or
// lies below another folder. Empty when every line keeps inside.
std::wstring ScriptLineOutsideFolder(const std::vector<std::wstring>& lines, std::wstring_view folderName);

}  // namespace quillane
