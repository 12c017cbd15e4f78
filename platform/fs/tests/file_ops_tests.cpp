/*
 * Tests the file, content and tree operations through Windows-form and UNC paths mapped under a
 * temporary root. Failure cases check their Win32 codes, and errno values are mapped one by one.
 * It also checks renames in place, moves of files but not folders across file systems, reading and
 * setting attributes, a write lock held by another process, content replacement that keeps
 * permissions and follows links, and copying and deleting a folder tree. The cases in one table
 * run in order and share the disk they change.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/fs/errors.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/being_written.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/tests/test_files.h"
#include "platform/fs/files/tree_ops.h"
#include "testing/temp_root.h"

namespace tolmira::fs {
namespace {

namespace stdfs = std::filesystem;
using fixture::read_bytes;
using fixture::write_bytes;

TEST(FileOps, ReportWin32Codes) {
  testing::TempRoot temp;
  // Writing these two files creates drives/c/dir, which the cases below resolve against.
  write_bytes(temp.path() / "drives/c/dir/file.txt", "abc");
  write_bytes(temp.path() / "drives/c/dir/other.txt", "xyz");
  const struct {
    const char* name;
    std::function<LONG()> operation;
    LONG expected;
  } cases[] = {
      {"create existing folder", [] { return make_directory(L"C:\\dir"); }, ERROR_ALREADY_EXISTS},
      {"create below missing folder", [] { return make_directory(L"C:\\none\\sub"); }, ERROR_PATH_NOT_FOUND},
      {"create one level", [] { return make_directory(L"C:\\dir\\new"); }, ERROR_SUCCESS},
      {"create chain", [] { return make_directories(L"C:\\x\\y\\z"); }, ERROR_SUCCESS},
      {"create chain that exists", [] { return make_directories(L"C:\\x\\Y"); }, ERROR_SUCCESS},
      {"create chain through a file", [] { return make_directories(L"C:\\dir\\file.txt\\sub"); }, ERROR_PATH_NOT_FOUND},
      {"delete missing file", [] { return delete_file(L"C:\\dir\\none.txt"); }, ERROR_FILE_NOT_FOUND},
      {"delete in missing folder", [] { return delete_file(L"C:\\none\\a.txt"); }, ERROR_PATH_NOT_FOUND},
      {"delete a folder", [] { return delete_file(L"C:\\dir"); }, ERROR_ACCESS_DENIED},
      {"move onto existing", [] { return move_file(L"C:\\dir\\file.txt", L"C:\\dir\\other.txt", false); }, ERROR_ALREADY_EXISTS},
      {"move missing", [] { return move_file(L"C:\\dir\\none", L"C:\\dir\\n2", false); }, ERROR_FILE_NOT_FOUND},
      {"move into missing folder", [] { return move_file(L"C:\\dir\\file.txt", L"C:\\no\\f", false); }, ERROR_PATH_NOT_FOUND},
      {"remove full folder", [] { return remove_directory(L"C:\\dir"); }, ERROR_DIR_NOT_EMPTY},
      {"attributes of missing", [] { return attributes(L"C:\\dir\\none").error(); }, ERROR_FILE_NOT_FOUND},
      {"size of missing", [] { return get_file_size(L"C:\\none\\x").error(); }, ERROR_PATH_NOT_FOUND},
      {"escaping path", [] { return delete_file(L"C:\\..\\etc\\x"); }, ERROR_BAD_PATHNAME},
  };
  for (const auto& c : cases) EXPECT_EQ(c.operation(), c.expected) << c.name;
  EXPECT_TRUE(stdfs::is_directory(temp.path() / "drives/c/x/y/z"));
  EXPECT_EQ(read_bytes(temp.path() / "drives/c/dir/file.txt"), "abc");
}

TEST(FileOps, MapsErrnoToWin32Codes) {
  const struct {
    int err;
    LONG expected;
  } cases[] = {
      {0, ERROR_SUCCESS},           {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED}, {EPERM, ERROR_ACCESS_DENIED},       {EROFS, ERROR_ACCESS_DENIED},
      {EEXIST, ERROR_ALREADY_EXISTS}, {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},  {ENOSPC, ERROR_DISK_FULL},
      {EXDEV, ERROR_NOT_SAME_DEVICE}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EBUSY, ERROR_SHARING_VIOLATION}, {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {EIO, ERROR_GEN_FAILURE},
  };
  // The errno value is streamed so that a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(error_from_errno(c.err), c.expected) << c.err;
}

TEST(FileOps, RenamesFilesAndFolders) {
  testing::TempRoot temp;
  write_bytes(temp.path() / "shares/rep/pkg/a.txt", "a");
  write_bytes(temp.path() / "shares/rep/pkg.tsp", "new");
  write_bytes(temp.path() / "shares/rep/old.tsp", "old");
  // "localhost" names this machine, so \\localhost\rep maps to shares/rep; "PKG" finds the folder
  // pkg, which is renamed along with its contents.
  EXPECT_EQ(move_file(L"\\\\localhost\\rep\\PKG", L"\\\\localhost\\rep\\pkg.old", false), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(temp.path() / "shares/rep/pkg.old/a.txt"), "a");
  // With replace, pkg.tsp overwrites old.tsp and no longer exists under its own name.
  EXPECT_EQ(move_file(L"\\\\localhost\\rep\\pkg.tsp", L"\\\\localhost\\rep\\old.tsp", true), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(temp.path() / "shares/rep/old.tsp"), "new");
  EXPECT_FALSE(file_exists(L"\\\\localhost\\rep\\pkg.tsp"));
}

TEST(FileOps, MovesFilesButNotFoldersAcrossFileSystems) {
  testing::TempRoot temp;
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it made.
  char pattern[] = "/dev/shm/tolmira-move-XXXXXX";
  struct stat shm {}, root {};
  if (::mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const stdfs::path other = pattern;
  ASSERT_EQ(::stat(other.c_str(), &shm), 0);
  ASSERT_EQ(::stat(temp.path().c_str(), &root), 0);
  // The test means something only when /dev/shm is on another device than the root, where a rename
  // cannot cross.
  if (shm.st_dev == root.st_dev) {
    stdfs::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  write_bytes(other / "f.bin", "payload");
  stdfs::create_directories(other / "folder");
  stdfs::create_directories(temp.path() / "drives/c");
  // A native source is taken as it is, while the target is mapped onto drive c.
  EXPECT_EQ(move_file(other / "f.bin", L"C:\\f.bin", false), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(temp.path() / "drives/c/f.bin"), "payload");
  EXPECT_FALSE(stdfs::exists(other / "f.bin"));
  // A folder is not moved across devices, and the failure code is not same device.
  EXPECT_EQ(move_file(other / "folder", L"C:\\folder", false), ERROR_NOT_SAME_DEVICE);
  stdfs::remove_all(other);
}

TEST(FileOps, ReadsAndChangesAttributes) {
  testing::TempRoot temp;
  write_bytes(temp.path() / "drives/c/d/f.txt", "12345");
  EXPECT_EQ(*attributes(L"C:\\d\\f.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(*attributes(L"C:\\d"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(set_attributes(L"C:\\d\\f.txt", FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
  // "F.TXT" finds f.txt without regard to case, and the read-only attribute set just before is
  // reported.
  EXPECT_EQ(*attributes(L"C:\\d\\F.TXT"), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(set_attributes(L"C:\\d\\f.txt", FILE_ATTRIBUTE_NORMAL), ERROR_SUCCESS);
  EXPECT_EQ(*attributes(L"C:\\d\\f.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(*get_file_size(L"C:\\d\\f.txt"), 5U);
  const auto written = get_last_write_time(L"C:\\d\\f.txt");
  ASSERT_TRUE(written.ok());
  struct stat st {};
  ASSERT_EQ(::stat((temp.path() / "drives/c/d/f.txt").c_str(), &st), 0);
  // The write time is compared at one-second resolution with the file's mtime.
  EXPECT_EQ(std::chrono::system_clock::to_time_t(*written), st.st_mtime);
  // "D" finds the folder d without regard to case.
  EXPECT_TRUE(file_exists(L"c:\\D"));
  EXPECT_FALSE(file_exists(L"C:\\d\\g.txt"));
}

// Another process holds a write lock on `path` until the returned process
// is ended: as an FTP server holds a file while it is uploaded.
pid_t LockInAnotherProcess(const stdfs::path& path) {
  // The pipe lets the parent wait until the child reports its lock, so the parent never checks
  // before the lock exists.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A zeroed flock with l_start and l_len of 0 covers the whole file; F_SETLK does not wait, and
    // any failure is reported as 'n'.
    const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char locked = 'n';
  // When fork fails (child is -1), nothing is read and the lock is reported as missing; otherwise
  // read blocks until the child writes its byte.
  const bool told = child > 0 && ::read(ready[0], &locked, 1) == 1;
  ::close(ready[0]);
  // This check does not stop the test; the caller asserts on the pid, and must end and reap the
  // child itself.
  EXPECT_TRUE(told && locked == 'y') << "the other process took no lock";
  return child;
}

TEST(FileOps, SeesAFileThatAnotherProcessIsWriting) {
  testing::TempRoot temp;
  write_bytes(temp.path() / "drives/c/dir/coming.txt", "part of it");
  EXPECT_FALSE(being_written(L"C:\\dir\\coming.txt"));
  const pid_t writer = LockInAnotherProcess(temp.path() / "drives/c/dir/coming.txt");
  ASSERT_GT(writer, 0);
  // Record locks do not conflict within one process, so the lock must be held by another process
  // to be seen here.
  EXPECT_TRUE(being_written(L"C:\\dir\\coming.txt"));
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  // Killing and reaping the child releases its lock, and a file that does not exist is not being
  // written either.
  EXPECT_FALSE(being_written(L"C:\\dir\\coming.txt"));
  EXPECT_FALSE(being_written(L"C:\\dir\\none.txt"));
}

TEST(FileContent, ReplacesAtomicallyAndKeepsPermissions) {
  testing::TempRoot temp;
  const stdfs::path file = temp.path() / "drives/c/f.ini";
  write_bytes(file, "old");
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(replace_file(L"C:\\f.ini", "new content"), ERROR_SUCCESS);
  // The content is read back through "F.INI", which finds f.ini without regard to case.
  EXPECT_EQ(*read_file(L"C:\\F.INI"), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  // Only f.ini is left in its folder, so the replacement left no temporary file beside it.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(file.parent_path()), stdfs::directory_iterator()), 1);

  ::chmod(file.c_str(), 0444);
  // A read-only target refuses replacement and keeps its previous content.
  EXPECT_EQ(replace_file(L"C:\\f.ini", "refused"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(read_bytes(file), "new content");
  EXPECT_EQ(replace_file(L"C:\\none\\f.ini", "x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(read_file(L"C:\\none.ini").error(), ERROR_FILE_NOT_FOUND);
  // Reading a folder, here the drive's root, gives access denied.
  EXPECT_EQ(read_file(L"C:\\").error(), ERROR_ACCESS_DENIED);
}

TEST(FileContent, ReplacesTheTargetOfALink) {
  testing::TempRoot temp;
  const stdfs::path target = temp.path() / "real/f.ini";
  write_bytes(target, "old");
  stdfs::create_directories(temp.path() / "drives/c");
  stdfs::create_symlink(target, temp.path() / "drives/c/link.ini");
  // Replacing through a symbolic link writes the link's target and keeps the link itself in place.
  EXPECT_EQ(replace_file(L"C:\\link.ini", "new"), ERROR_SUCCESS);
  EXPECT_TRUE(stdfs::is_symlink(temp.path() / "drives/c/link.ini"));
  EXPECT_EQ(read_bytes(target), "new");
}

TEST(TreeOps, CopiesAFolderIntoAnotherAndDeletesIt) {
  testing::TempRoot temp;
  const stdfs::path rep = temp.path() / "shares/rep";
  write_bytes(rep / "pkg/a.txt", "a");
  write_bytes(rep / "pkg/sub/b.txt", "b");
  stdfs::create_directories(rep / "pkg/empty");
  // A relative link, which the copy must reproduce as a link with the same text "a.txt".
  stdfs::create_symlink("a.txt", rep / "pkg/link");

  // The folder is copied into the target as Backup/pkg, keeping its own name below the target.
  EXPECT_EQ(copy_tree(L"\\\\localhost\\rep\\pkg", L"\\\\localhost\\rep\\Backup"), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(rep / "Backup/pkg/a.txt"), "a");
  EXPECT_EQ(read_bytes(rep / "Backup/pkg/sub/b.txt"), "b");
  EXPECT_TRUE(stdfs::is_directory(rep / "Backup/pkg/empty"));
  EXPECT_EQ(stdfs::read_symlink(rep / "Backup/pkg/link"), "a.txt");

  write_bytes(rep / "pkg/a.txt", "changed");
  // "backup" matches the existing Backup, so the second copy goes into the same folder and
  // overwrites a.txt.
  EXPECT_EQ(copy_tree(L"\\\\localhost\\rep\\pkg", L"\\\\localhost\\rep\\backup"), ERROR_SUCCESS);
  EXPECT_EQ(read_bytes(rep / "Backup/pkg/a.txt"), "changed");

  EXPECT_EQ(delete_tree(L"\\\\localhost\\rep\\Backup"), ERROR_SUCCESS);
  EXPECT_FALSE(stdfs::exists(rep / "Backup"));
  // A second delete finds nothing and reports file not found.
  EXPECT_EQ(delete_tree(L"\\\\localhost\\rep\\Backup"), ERROR_FILE_NOT_FOUND);
  // Deleting the copy left the source untouched.
  EXPECT_EQ(read_bytes(rep / "pkg/sub/b.txt"), "b");
}

TEST(TreeOps, RefusesBadRequestsAndStopsWhenAborted) {
  testing::TempRoot temp;
  const stdfs::path rep = temp.path() / "drives/d";
  write_bytes(rep / "pkg/a.txt", "a");
  write_bytes(rep / "pkg/b.txt", "b");
  // A target inside the source, or the source itself, is refused with invalid parameter.
  EXPECT_EQ(copy_tree(L"D:\\pkg", L"D:\\pkg\\inner"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(copy_tree(L"D:\\pkg", L"D:\\pkg"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(copy_tree(L"D:\\none", L"D:\\out"), ERROR_FILE_NOT_FOUND);
  int seen = 0;
  // The callback gets each path and returns false on its second call, which aborts the copy.
  const auto abort_at_second = [&](const stdfs::path&) { return ++seen < 2; };
  EXPECT_EQ(copy_tree(L"D:\\pkg", L"D:\\out", abort_at_second), ERROR_CANCELLED);
  // An aborted copy keeps what it has already made, so out/pkg is still there.
  EXPECT_TRUE(stdfs::is_directory(rep / "out/pkg"));
}

}  // namespace
}  // namespace tolmira::fs
