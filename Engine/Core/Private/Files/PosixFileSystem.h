// File system calls on POSIX, with UTF-8 paths. The engine-typed platform file and file
// manager are built on these.
#pragma once

#include "CoreTypes.h"

#include <functional>
#include <string>

class IFileHandle;

namespace UE::Files::Private
{
	struct FPosixStat
	{
		bool bExists = false;
		bool bIsDirectory = false;
		bool bIsReadOnly = false;
		int64 Size = -1;
		int64 ModifySeconds = 0;   // seconds since 1970 (UTC)
		int64 ModifyNanoseconds = 0;
		int64 AccessSeconds = 0;
		int64 AccessNanoseconds = 0;
		int64 CreateSeconds = 0;
	};

	FPosixStat StatPath(const std::string& Path);
	bool FileExists(const std::string& Path);
	bool DirectoryExists(const std::string& Path);
	int64 FileSize(const std::string& Path);
	bool DeleteFile(const std::string& Path);
	bool IsReadOnly(const std::string& Path);
	bool SetReadOnly(const std::string& Path, bool bReadOnly);
	// Renames; across file systems copies and deletes the source.
	bool MoveFile(const std::string& To, const std::string& From);
	// Replaces To whole with a copy of From (its mode too); a failed copy leaves To as it was.
	bool CopyFile(const std::string& To, const std::string& From);
	bool SetModifyTime(const std::string& Path, int64 Seconds, int64 Nanoseconds);
	bool CreateDirectory(const std::string& Path);
	bool CreateDirectoryTree(const std::string& Path);
	// IFileManager::MakePrivateDirectory.
	bool CreatePrivateDirectory(const std::string& Path, bool bTree);
	bool DeleteDirectory(const std::string& Path);
	// Deletes a tree without following symbolic links out of it.
	bool DeleteDirectoryRecursively(const std::string& Path);
	// Visits the entries of a folder ("." and ".." skipped) with their full path; the visitor
	// returns false to stop. Returns false when the folder cannot be read or the visitor stopped.
	bool IterateDirectory(const std::string& Dir, const std::function<bool(const std::string& FullPath, bool bIsDirectory)>& Visitor);
	bool IterateDirectoryRecursively(const std::string& Dir, const std::function<bool(const std::string& FullPath, bool bIsDirectory)>& Visitor);
	bool GetDiskTotalAndFreeSpace(const std::string& Path, uint64& TotalBytes, uint64& FreeBytes);
	std::string GetCurrentDirectory();
	std::string GetExecutablePath();
	// Opens the regular file at Path for reading: its descriptor, or -1. A FIFO, a device or a folder
	// is refused before it could keep the caller waiting.
	int OpenRegularFileForRead(const std::string& Path);
	// The same file as a platform file handle (PlatformFile.cpp), or null.
	IFileHandle* OpenRegularFileHandle(const std::string& Path);
	// The regular file at Relative (steps separated by '/', none empty, "." or "..") inside Folder,
	// opened without following a symbolic link at any step below Folder and without waiting: its
	// descriptor, or -1.
	int OpenRegularFileInside(const std::string& Folder, const std::string& Relative);
	IFileHandle* OpenRegularFileHandleInside(const std::string& Folder, const std::string& Relative);
	// Reads a whole regular file; false when it cannot be opened or read, or is larger than MaxBytes.
	bool ReadWholeFile(const std::string& Path, std::string& Out, uint64 MaxBytes);
	// Writes Bytes to a temporary file beside Path and renames it over Path, so that a failed save
	// leaves the previous file; parents are created. The file keeps the mode of the one it
	// replaces (a new one gets 0644 less the umask), or 0600 with bOwnerOnly. With bAppend the
	// bytes are added to the end of the existing file instead. A read-only target is refused
	// unless bEvenIfReadOnly.
	bool WriteWholeFile(const std::string& Path, const void* Data, size_t Size, bool bAppend, bool bEvenIfReadOnly, bool bOwnerOnly = false);
}
