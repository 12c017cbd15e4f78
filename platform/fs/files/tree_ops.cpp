/*
 * Copies and deletes whole trees on the mapped native paths. copy_tree checks the source and rules
 * out copying into itself, then creates the destination folder. copy_entry and copy_folder then
 * recurse through the source, calling the progress callback before each item and stopping at the
 * first error. delete_tree removes everything with remove_all and reports a missing path as not
 * found.
 */
#include "platform/fs/files/tree_ops.h"

#include <cerrno>
#include <system_error>

#include "platform/fs/errors.h"
#include "platform/fs/files/file_copy.h"
#include "platform/fs/paths/path_map.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;

// Both paths are resolved with weakly_canonical and compared component by component. For example,
// "/a/b/c" is inside "/a/b", but "/a/bc" is not. A path equal to outer also counts as inside. A
// resolution error answers false.
bool is_inside(const stdfs::path& inner, const stdfs::path& outer) {
  std::error_code ec;
  const stdfs::path a = stdfs::weakly_canonical(inner, ec);
  if (ec) return false;
  const stdfs::path b = stdfs::weakly_canonical(outer, ec);
  if (ec) return false;
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // the empty last element of a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// This is declared ahead because copy_folder and copy_entry call each other.
LONG copy_entry(const stdfs::path& source, const stdfs::path& target, const TreeProgress& progress);

LONG copy_folder(const stdfs::path& source, const stdfs::path& target, const TreeProgress& progress) {
  std::error_code ec;
  stdfs::create_directory(target, ec);
  if (ec) return error_for_path(ec, target);
  // An existing folder at target is merged into, but an existing non-folder gives
  // ERROR_ALREADY_EXISTS.
  if (!stdfs::is_directory(target, ec)) return ERROR_ALREADY_EXISTS;
  stdfs::directory_iterator it(source, ec);
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const stdfs::path child = it->path();
    // The first failing child stops the walk, and what was copied before it stays.
    if (const LONG copied = copy_entry(child, target / child.filename(), progress); copied != ERROR_SUCCESS) {
      return copied;
    }
  }
  return ec ? error_from(ec) : ERROR_SUCCESS;
}

LONG copy_entry(const stdfs::path& source, const stdfs::path& target, const TreeProgress& progress) {
  // A folder is offered to the callback before any of its contents.
  if (progress && !progress(source)) return ERROR_CANCELLED;
  std::error_code ec;
  // symlink_status describes a link itself, so links are copied as links and never followed.
  const stdfs::file_status status = stdfs::symlink_status(source, ec);
  if (ec) return error_for_path(ec, source);
  switch (status.type()) {
    case stdfs::file_type::directory:
      return copy_folder(source, target, progress);
    case stdfs::file_type::symlink:
      // An existing target is removed first, since copy_symlink does not replace one. The error
      // from remove is overwritten by the result of copy_symlink.
      stdfs::remove(target, ec);
      stdfs::copy_symlink(source, target, ec);
      return error_from(ec);
    case stdfs::file_type::regular:
      return fs::copy_with_progress(source, target);
    default:
      return ERROR_SUCCESS;  // sockets, fifos and devices are not copied
  }
}

}  // namespace

LONG copy_tree(const PathText& source, const PathText& destination_folder, const TreeProgress& progress) {
  const auto from = map_path(source);
  if (!from) return from.error();
  const auto into = map_path(destination_folder);
  if (!into) return into.error();
  std::error_code ec;
  // symlink_status makes a dangling link a valid source rather than a missing one.
  if (!stdfs::exists(stdfs::symlink_status(*from, ec))) return error_for_path(ENOENT, *from);
  if (is_inside(*into, *from)) return ERROR_INVALID_PARAMETER;
  stdfs::create_directories(*into, ec);
  if (ec) return error_from(ec);
  // A source with a trailing separator, such as "dir/S/", has an empty filename, so the parent's
  // name "S" is used.
  const stdfs::path name = from->filename().empty() ? from->parent_path().filename() : from->filename();
  return copy_entry(*from, *into / name, progress);
}

LONG delete_tree(const PathText& path) {
  const auto mapped = map_path(path);
  if (!mapped) return mapped.error();
  std::error_code ec;
  // remove_all returning 0 without an error means nothing existed there, which is reported as not
  // found.
  if (stdfs::remove_all(*mapped, ec) == 0 && !ec) return error_for_path(ENOENT, *mapped);
  return ec ? error_from(ec) : ERROR_SUCCESS;
}

}  // namespace tolmira::fs
