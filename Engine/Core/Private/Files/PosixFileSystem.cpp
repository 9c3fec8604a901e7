/*
 * Wraps POSIX calls for querying, writing, moving, walking and deleting files in free functions
 * that report failure through their return value. Simple queries such as FileExists and IsReadOnly
 * go through StatPath, which follows symbolic links, while the deleting functions look at entries
 * with lstat. Copies and whole-file writes meet in ReplaceWhole, which fills a temporary file and
 * renames it over the target. The two functions that open files for readers end in KeepIfRegular,
 * which passes on regular files only. Nothing is cached between calls, so an answer describes the
 * file system at the moment of the call.
 */
#include "Files/PosixFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace UE::Files::Private
{
	namespace
	{
		constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

		// Cuts at the last slash: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt"
		// gives an empty string, which WriteWholeFile takes to mean that there is no folder to
		// create.
		std::string ParentOf(const std::string& Path)
		{
			const size_t Slash = Path.find_last_of('/');
			if (Slash == std::string::npos)
			{
				return std::string();
			}
			return Slash == 0 ? std::string("/") : Path.substr(0, Slash);
		}

		bool WriteAll(int Fd, const char* Data, size_t Size)
		{
			// write may take fewer bytes than offered, so the loop moves on by what was taken: of
			// 100 bytes with 60 written, the next call offers the remaining 40. A Size of zero
			// succeeds without any call.
			while (Size > 0)
			{
				const ssize_t Written = ::write(Fd, Data, Size);
				if (Written < 0)
				{
					// A signal that arrives before any byte is written is not a failure; the same
					// range is offered again.
					if (errno == EINTR)
					{
						continue;
					}
					return false;
				}
				Data += Written;
				Size -= size_t(Written);
			}
			return true;
		}

		// Fills a temporary file beside Path and renames it over Path, so that Path holds either
		// its previous content or the whole new one. The new file gets Mode; without one it keeps
		// the mode of the file it replaces, and a new file gets 0644 less the umask.
		bool ReplaceWhole(const std::string& Path, const std::function<bool(int Fd)>& Fill, int Mode)
		{
			// The temporary file shares the folder of Path because rename cannot cross file
			// systems. mkstemp fills in the X's in place, so Temp holds the real name for the
			// rename and unlink below.
			std::string Temp = Path + ".tmpXXXXXX";
			const int Fd = ::mkstemp(Temp.data());
			if (Fd < 0)
			{
				return false;
			}
			struct stat St;
			if (Mode < 0 && ::stat(Path.c_str(), &St) == 0)
			{
				// Only the nine permission bits carry over, and owner write is added: replacing a
				// 0444 file gives 0644.
				Mode = int((St.st_mode & 0777) | S_IWUSR);
			}
			else if (Mode < 0)
			{
				const mode_t Mask = ::umask(0);
				::umask(Mask);
				Mode = int(0644 & ~Mask);
			}
			// mkstemp creates the file for its owner only, so the wanted mode is set explicitly,
			// before any content is written. fchmod ignores the umask, which is why it was already
			// taken out of Mode above.
			bool bOk = ::fchmod(Fd, mode_t(Mode)) == 0 && Fill(Fd);
			// On disk before the rename: a crash never leaves an empty file in the old one's place.
			bOk = ::fsync(Fd) == 0 && bOk;
			// The call stands left of &&, so the descriptor is closed even after an earlier
			// failure, and an error from close itself still prevents the rename.
			bOk = (::close(Fd) == 0) && bOk;
			if (bOk && ::rename(Temp.c_str(), Path.c_str()) == 0)
			{
				return true;
			}
			::unlink(Temp.c_str());
			return false;
		}
	}

	FPosixStat StatPath(const std::string& Path)
	{
		FPosixStat Out;
		struct stat St;
		// stat follows links, so a dangling link is reported as not existing, with the defaults of
		// FPosixStat.
		if (Path.empty() || ::stat(Path.c_str(), &St) != 0)
		{
			return Out;
		}
		Out.bExists = true;
		Out.bIsDirectory = S_ISDIR(St.st_mode);
		// Judged by the owner's write bit alone, whoever the caller is: mode 0464 counts as
		// read-only although the group may write.
		Out.bIsReadOnly = (St.st_mode & S_IWUSR) == 0;
		Out.Size = Out.bIsDirectory ? -1 : int64(St.st_size);
		Out.ModifySeconds = int64(St.st_mtim.tv_sec);
		Out.ModifyNanoseconds = int64(St.st_mtim.tv_nsec);
		Out.AccessSeconds = int64(St.st_atim.tv_sec);
		Out.AccessNanoseconds = int64(St.st_atim.tv_nsec);
		Out.CreateSeconds = int64(St.st_ctim.tv_sec);
		return Out;
	}

	bool FileExists(const std::string& Path)
	{
		const FPosixStat St = StatPath(Path);
		return St.bExists && !St.bIsDirectory;
	}

	bool DirectoryExists(const std::string& Path)
	{
		const FPosixStat St = StatPath(Path);
		return St.bExists && St.bIsDirectory;
	}

	int64 FileSize(const std::string& Path)
	{
		const FPosixStat St = StatPath(Path);
		return (St.bExists && !St.bIsDirectory) ? St.Size : -1;
	}

	bool DeleteFile(const std::string& Path)
	{
		struct stat St;
		// lstat sees the link itself, so a link to a folder can be deleted here while its target
		// stays. A real folder is refused.
		if (Path.empty() || ::lstat(Path.c_str(), &St) != 0 || S_ISDIR(St.st_mode))
		{
			return false;
		}
		return ::unlink(Path.c_str()) == 0;
	}

	bool IsReadOnly(const std::string& Path)
	{
		const FPosixStat St = StatPath(Path);
		return St.bExists && St.bIsReadOnly;
	}

	bool SetReadOnly(const std::string& Path, bool bReadOnly)
	{
		struct stat St;
		if (Path.empty() || ::stat(Path.c_str(), &St) != 0)
		{
			return false;
		}
		// Keeps the setuid, setgid and sticky bits too, so that chmod writes them back unchanged.
		mode_t Mode = St.st_mode & 07777;
		// Setting takes write from everyone, but clearing gives it back to the owner only: 0664
		// becomes 0444, and then 0644.
		Mode = bReadOnly ? (Mode & ~WriteBits) : (Mode | S_IWUSR);
		return ::chmod(Path.c_str(), Mode) == 0;
	}

	bool CopyFile(const std::string& To, const std::string& From)
	{
		struct stat St;
		if (From.empty() || To.empty() || ::stat(From.c_str(), &St) != 0 || !S_ISREG(St.st_mode))
		{
			return false;
		}
		const int In = ::open(From.c_str(), O_RDONLY | O_CLOEXEC);
		if (In < 0)
		{
			return false;
		}
		// The explicit mode makes the copy take the permissions of From rather than those of an
		// existing To, with owner write added: a 0555 source gives a 0755 copy.
		const bool bOk = ReplaceWhole(To, [In](int Out)
		{
			std::vector<char> Buffer(1 << 16);
			for (;;)
			{
				const ssize_t Got = ::read(In, Buffer.data(), Buffer.size());
				if (Got < 0 && errno == EINTR)
				{
					continue;
				}
				// Zero is the end of the file and completes the copy; a negative result makes
				// ReplaceWhole drop its temporary file.
				if (Got <= 0)
				{
					return Got == 0;
				}
				if (!WriteAll(Out, Buffer.data(), size_t(Got)))
				{
					return false;
				}
			}
		}, int((St.st_mode & 0777) | S_IWUSR));
		::close(In);
		return bOk;
	}

	bool MoveFile(const std::string& To, const std::string& From)
	{
		if (From.empty() || To.empty())
		{
			return false;
		}
		if (::rename(From.c_str(), To.c_str()) == 0)
		{
			return true;
		}
		// EXDEV means that the paths lie on different file systems, where only a copy can work.
		// Any other error is final.
		if (errno != EXDEV)
		{
			return false;
		}
		if (!CopyFile(To, From))
		{
			return false;
		}
		// The source goes only once the copy is in place. If this unlink fails, both files exist
		// and the result is false.
		return ::unlink(From.c_str()) == 0;
	}

	bool SetModifyTime(const std::string& Path, int64 Seconds, int64 Nanoseconds)
	{
		struct timespec Times[2];
		Times[0].tv_sec = 0;
		// Leaves the access time as it is; only the second slot, the modification time, is
		// written.
		Times[0].tv_nsec = UTIME_OMIT;
		Times[1].tv_sec = time_t(Seconds);
		Times[1].tv_nsec = long(Nanoseconds);
		return !Path.empty() && ::utimensat(AT_FDCWD, Path.c_str(), Times, 0) == 0;
	}

	bool CreateDirectory(const std::string& Path)
	{
		if (Path.empty())
		{
			return false;
		}
		// A folder that already exists counts as success, also when another process made it just
		// before this call. An existing file at Path does not.
		return ::mkdir(Path.c_str(), 0755) == 0 || (errno == EEXIST && DirectoryExists(Path));
	}

	bool CreateDirectoryTree(const std::string& Path)
	{
		if (Path.empty())
		{
			return false;
		}
		if (DirectoryExists(Path))
		{
			return true;
		}
		std::string Partial;
		size_t Start = 0;
		if (Path[0] == '/')
		{
			Partial = "/";
			Start = 1;
		}
		// Creates one level per step: "/a//b" makes "/a" and then "/a/b", as the empty step
		// between the slashes is skipped. After the last step Start is Path.size() + 1, which ends
		// the loop.
		while (Start <= Path.size())
		{
			size_t End = Path.find('/', Start);
			if (End == std::string::npos)
			{
				End = Path.size();
			}
			if (End > Start)
			{
				if (!Partial.empty() && Partial.back() != '/')
				{
					Partial.push_back('/');
				}
				Partial.append(Path, Start, End - Start);
				if (!CreateDirectory(Partial))
				{
					return false;
				}
			}
			Start = End + 1;
		}
		return DirectoryExists(Path);
	}

	bool CreatePrivateDirectory(const std::string& Path, bool bTree)
	{
		if (Path.empty())
		{
			return false;
		}
		if (bTree)
		{
			// Trailing slashes are passed over first: in "/a/b/" the search starts at the "b", so
			// the parent is "/a" and not "/a/b".
			const size_t Slash = Path.find_last_of('/', Path.find_last_not_of('/'));
			const std::string Parent = Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
			if (!Parent.empty() && !CreateDirectoryTree(Parent))
			{
				return false;
			}
		}
		if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
		{
			return false;
		}
		struct stat Info;
		// mkdir may have found an entry already there. It is accepted only as a folder that
		// belongs to the effective user and has no sticky bit.
		if (::lstat(Path.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != ::geteuid() || (Info.st_mode & S_ISVTX) != 0)
		{
			return false;
		}
		// The umask can narrow the mode given to mkdir, and an existing folder may be open to
		// others, so any other mode is brought to exactly 0700.
		return (Info.st_mode & 07777) == 0700 || ::chmod(Path.c_str(), 0700) == 0;
	}

	bool DeleteDirectory(const std::string& Path)
	{
		return !Path.empty() && ::rmdir(Path.c_str()) == 0;
	}

	bool DeleteDirectoryRecursively(const std::string& Path)
	{
		struct stat St;
		if (Path.empty() || ::lstat(Path.c_str(), &St) != 0 || !S_ISDIR(St.st_mode))
		{
			return false;
		}
		DIR* Dir = ::opendir(Path.c_str());
		if (!Dir)
		{
			return false;
		}
		bool bOk = true;
		while (dirent* Entry = ::readdir(Dir))
		{
			if (std::strcmp(Entry->d_name, ".") == 0 || std::strcmp(Entry->d_name, "..") == 0)
			{
				continue;
			}
			const std::string Child = Path + (Path.back() == '/' ? "" : "/") + Entry->d_name;
			struct stat ChildSt;
			if (::lstat(Child.c_str(), &ChildSt) != 0)
			{
				bOk = false;
				continue;
			}
			// ChildSt comes from lstat, so a link to a folder is not a directory here: it is
			// unlinked and the content behind it stays.
			if (S_ISDIR(ChildSt.st_mode))
			{
				// The recursive call stands left of &&, so the remaining entries are still deleted
				// after an earlier failure.
				bOk = DeleteDirectoryRecursively(Child) && bOk;
			}
			else if (::unlink(Child.c_str()) != 0)
			{
				bOk = false;
			}
		}
		::closedir(Dir);
		// Tried even after a failure below. bOk still counts, since a child whose lstat failed
		// makes the result false even if the folder itself can then be removed.
		return ::rmdir(Path.c_str()) == 0 && bOk;
	}

	bool IterateDirectory(const std::string& Path, const std::function<bool(const std::string&, bool)>& Visitor)
	{
		if (Path.empty())
		{
			return false;
		}
		DIR* Dir = ::opendir(Path.c_str());
		if (!Dir)
		{
			return false;
		}
		// Gathered in full and the folder closed before the first visit, so a visitor may add or
		// delete entries without disturbing readdir, and nested walks do not hold a descriptor per
		// level.
		std::vector<std::pair<std::string, bool>> Entries;
		while (dirent* Entry = ::readdir(Dir))
		{
			if (std::strcmp(Entry->d_name, ".") == 0 || std::strcmp(Entry->d_name, "..") == 0)
			{
				continue;
			}
			const std::string Child = Path + (Path.back() == '/' ? "" : "/") + Entry->d_name;
			struct stat St;
			if (::stat(Child.c_str(), &St) != 0)
			{
				continue; // dangling link
			}
			Entries.emplace_back(Child, S_ISDIR(St.st_mode));
		}
		::closedir(Dir);
		// Sorted so that walks are the same on every run and file system.
		std::sort(Entries.begin(), Entries.end());
		for (const auto& [Child, bIsDir] : Entries)
		{
			if (!Visitor(Child, bIsDir))
			{
				return false;
			}
		}
		return true;
	}

	namespace
	{
		bool IterateRecursive(const std::string& Path, const std::function<bool(const std::string&, bool)>& Visitor, int Depth)
		{
			// Links to folders are visited but not entered, so loops cannot recurse.
			constexpr int MaxDepth = 256;
			// The starting folder has depth 0. A folder at depth 257 is itself visited, but its
			// entries are skipped and the walk goes on.
			if (Depth > MaxDepth)
			{
				return true;
			}
			// IterateDirectory returns false both for an unreadable folder and for a stopped
			// visitor; this flag tells the two apart, so that only a stop ends the whole walk.
			bool bStopped = false;
			const bool bRead = IterateDirectory(Path, [&](const std::string& Child, bool bIsDir)
			{
				if (!Visitor(Child, bIsDir))
				{
					bStopped = true;
					return false;
				}
				struct stat St;
				if (bIsDir && ::lstat(Child.c_str(), &St) == 0 && S_ISDIR(St.st_mode))
				{
					if (!IterateRecursive(Child, Visitor, Depth + 1))
					{
						bStopped = true;
						return false;
					}
				}
				return true;
			});
			(void)bRead; // an unreadable sub-folder contributes nothing
			return !bStopped;
		}
	}

	bool IterateDirectoryRecursively(const std::string& Path, const std::function<bool(const std::string&, bool)>& Visitor)
	{
		// Needed for a missing folder to give false, as IterateRecursive reports nothing but a
		// stop.
		if (!DirectoryExists(Path))
		{
			return false;
		}
		return IterateRecursive(Path, Visitor, 0);
	}

	bool GetDiskTotalAndFreeSpace(const std::string& Path, uint64& TotalBytes, uint64& FreeBytes)
	{
		struct statvfs Info;
		if (Path.empty() || ::statvfs(Path.c_str(), &Info) != 0)
		{
			return false;
		}
		// Block counts are in units of f_frsize and are widened before multiplying: 1000 blocks of
		// 4096 bytes give 4096000.
		TotalBytes = uint64(Info.f_blocks) * uint64(Info.f_frsize);
		// f_bavail leaves out blocks reserved for privileged users, so this is what an ordinary
		// process can still use.
		FreeBytes = uint64(Info.f_bavail) * uint64(Info.f_frsize);
		return true;
	}

	std::string GetCurrentDirectory()
	{
		std::vector<char> Buffer(PATH_MAX + 1);
		if (::getcwd(Buffer.data(), Buffer.size()) == nullptr)
		{
			return std::string("/");
		}
		return std::string(Buffer.data());
	}

	std::string GetExecutablePath()
	{
		std::vector<char> Buffer(PATH_MAX + 1);
		const ssize_t Len = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size() - 1);
		if (Len <= 0)
		{
			return std::string();
		}
		// readlink does not terminate the string, so the length has to be passed along.
		return std::string(Buffer.data(), size_t(Len));
	}

	namespace
	{
		// The open descriptor made a regular file's, read as usual (blocking); -1, closed, otherwise.
		int KeepIfRegular(int Fd)
		{
			if (Fd < 0)
			{
				return -1;
			}
			struct stat St;
			const int Flags = ::fcntl(Fd, F_GETFL);
			// Checked on the open descriptor, so the answer holds for the very file that will be
			// read, even if its path is replaced meanwhile. O_NONBLOCK served only the opening and
			// is cleared here.
			if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0)
			{
				::close(Fd);
				return -1;
			}
			return Fd;
		}
	}

	int OpenRegularFileForRead(const std::string& Path)
	{
		if (Path.empty())
		{
			return -1;
		}
		// Opened without waiting (a FIFO would wait for a writer), then read as usual.
		return KeepIfRegular(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	}

	int OpenRegularFileInside(const std::string& Folder, const std::string& Relative)
	{
		if (Folder.empty() || Relative.empty() || Relative.front() == '/')
		{
			return -1;
		}
		int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		size_t Start = 0;
		// Dir is the one folder held open. For "a/b.txt" the first pass replaces Folder by "a" and
		// the second opens "b.txt" in it; a failed step leaves -1 and ends the loop.
		while (Dir >= 0)
		{
			const size_t Slash = Relative.find('/', Start);
			const std::string Step = Relative.substr(Start, Slash == std::string::npos ? std::string::npos : Slash - Start);
			// ".." would climb out of Folder. The empty step also catches a trailing slash, as in
			// "a/".
			if (Step.empty() || Step == "." || Step == "..")
			{
				break;
			}
			// Each step is what stands in the folder before it: a symbolic link is not followed,
			// and nothing waits to be opened (a FIFO would wait for a writer).
			if (Slash == std::string::npos)
			{
				const int File = ::openat(Dir, Step.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
				::close(Dir);
				return KeepIfRegular(File);
			}
			const int Next = ::openat(Dir, Step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
			::close(Dir);
			Dir = Next;
			Start = Slash + 1;
		}
		if (Dir >= 0)
		{
			::close(Dir);
		}
		return -1;
	}

	bool ReadWholeFile(const std::string& Path, std::string& Out, uint64 MaxBytes)
	{
		Out.clear();
		if (Path.empty())
		{
			return false;
		}
		const int Fd = OpenRegularFileForRead(Path);
		if (Fd < 0)
		{
			return false;
		}
		struct stat St;
		if (::fstat(Fd, &St) != 0 || uint64(St.st_size) > MaxBytes)
		{
			::close(Fd);
			return false;
		}
		Out.reserve(size_t(St.st_size));
		char Buffer[1 << 16];
		bool bOk = true;
		for (;;)
		{
			const ssize_t Got = ::read(Fd, Buffer, sizeof(Buffer));
			if (Got < 0)
			{
				if (errno == EINTR)
				{
					continue;
				}
				bOk = false;
				break;
			}
			if (Got == 0)
			{
				break;
			}
			// The size from fstat is only a first test: the file may grow while it is read, so the
			// limit is applied to the bytes that really arrive, before they are appended.
			if (Out.size() + size_t(Got) > MaxBytes)
			{
				bOk = false;
				break;
			}
			Out.append(Buffer, size_t(Got));
		}
		::close(Fd);
		if (!bOk)
		{
			Out.clear();
		}
		return bOk;
	}

	bool WriteWholeFile(const std::string& Path, const void* Data, size_t Size, bool bAppend, bool bEvenIfReadOnly, bool bOwnerOnly)
	{
		if (Path.empty() || Path.back() == '/' || DirectoryExists(Path))
		{
			return false;
		}
		// Has to be asked explicitly, because a rename needs write permission on the folder and
		// not on the file it replaces. A missing file is not read-only, so new files pass.
		if (!bEvenIfReadOnly && IsReadOnly(Path))
		{
			return false;
		}
		const std::string Parent = ParentOf(Path);
		if (!Parent.empty() && !CreateDirectoryTree(Parent))
		{
			return false;
		}
		if (bAppend)
		{
			// Appending works on the file itself, without a temporary one, so bytes written before
			// a failure stay in it.
			const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
			if (Fd < 0)
			{
				return false;
			}
			const bool bOk = WriteAll(Fd, static_cast<const char*>(Data), Size);
			return (::close(Fd) == 0) && bOk;
		}
		return ReplaceWhole(Path, [Data, Size](int Fd) { return WriteAll(Fd, static_cast<const char*>(Data), Size); }, bOwnerOnly ? 0600 : -1);
	}
}
