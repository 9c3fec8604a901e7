// Zip archives of packages: writing a folder as one archive with a chosen file first, extracting an
// archive into a folder without ever writing outside it, and reading single entries, optionally
// protected with traditional zip encryption. Every function is safe to call off the game thread.
#pragma once

#include "CoreMinimal.h"
#include "ZipDirectory/ZipDirectory.h"

// One file to put into an archive: its name inside the archive, the file on disk and, when not
// empty, the password that protects this entry.
struct VORNICZIP_API FVornicZipSource
{
	FString EntryName;
	FString FilePath;
	FString Password;
};

// Bounds of one extraction; 0 leaves a bound out. Whatever the bounds, an archive whose entries share
// their data is refused, and an entry inflates to at most ZipDirectory::MaxInflatedSize of its
// compressed bytes within GetDirectoryBounds.
struct VORNICZIP_API FVornicZipLimits
{
	// Bytes unpacked: the sum of the entries' declared sizes, and the bytes written as they are.
	int64 MaxTotalBytes = 0;
	int64 MaxEntries = 0;
	// The unpacked sizes must fit into the free space of the target's file system.
	bool bCheckFreeSpace = false;
};

class VORNICZIP_API FVornicZipInside
{
public:
	// What every archive read here is held to, from Engine.ini [VornicPackages]: its central
	// directory's size (MaxArchiveDirectoryBytes, 128 MiB), and what an entry may inflate to
	// (MaxInflateRatio, 400 times its compressed bytes, never less than InflateAllowanceBytes,
	// 1 MiB). The largest entry read into memory (metadata, lists, proofs) is MaxInMemoryEntryBytes
	// (64 MiB).
	static ZipDirectory::FBounds GetDirectoryBounds();

	// Writes a new archive (replacing ZipPath) of every file of Folder and its subfolders, with
	// paths relative to Folder, deflated at level 6. The first file whose extension equals
	// FirstExtension (ignoring case) is written first; empty for no preference. False when the
	// folder holds nothing readable or the archive cannot be written; a failed write leaves an
	// earlier archive at ZipPath in place.
	static bool CreateZipFromFolder(FString Folder, const FString& ZipPath, const FString& FirstExtension);

	// Writes a new archive of the given files in the given order. A non-empty Password protects every
	// entry that has no password of its own, with traditional zip encryption.
	static bool CreateZip(const TArray<FVornicZipSource>& Files, const FString& ZipPath, const FString& Password = FString());

	// Extracts every entry (no password) under TargetDir at its own relative path, creating folders
	// and overwriting files of the same name. Entries whose names are absolute or climb out of the
	// folder are refused and make the result false; the other entries are still extracted.
	static bool Extract(const FString& ZipPath, const FString& TargetDir);
	// The same within limits. The archive's directory is checked against them before anything is
	// written; a refusal creates nothing and says why in OutError ("... share their data", "...
	// entries ...", "... bytes ...", "... free space ...", "... times its compressed bytes"). An entry
	// that unpacks to more than it declares fails as damaged; extraction stops when the bytes written
	// pass MaxTotalBytes.
	static bool Extract(const FString& ZipPath, const FString& TargetDir, const FVornicZipLimits& Limits, FString& OutError);

	// Whether the file is a zip archive whose directory reads, inside the file, with no two entries
	// sharing their data; OutError says why not. Every other function refuses such an archive too.
	static bool Check(const FString& ZipPath, FString& OutError);

	// The entry names in archive order; false when the file is no readable zip.
	static bool ListEntries(const FString& ZipPath, TArray<FString>& OutNames);

	// The first entry (in archive order) whose extension equals Extension, ignoring case.
	static bool FindFirstEntryWithExtension(const FString& ZipPath, const FString& Extension, FString& OutEntryName);

	// Reads one entry into memory (at most MaxInMemoryEntryBytes). False when the entry is
	// missing, too large, or its data or password does not check out.
	static bool ReadEntry(const FString& ZipPath, const FString& EntryName, TArray<uint8>& OutData,
		const FString& Password = FString());
	static bool ReadEntryAsString(const FString& ZipPath, const FString& EntryName, FString& OutText,
		const FString& Password = FString());

	// Streams one entry into OutFile (replaced). False, with no file left behind, on any failure,
	// including a wrong password.
	static bool ExtractEntryToFile(const FString& ZipPath, const FString& EntryName, const FString& OutFile,
		const FString& Password = FString());

	// True when the entry name may be extracted: relative, no ".." component, no empty name, no
	// control character and no drive prefix. Backslashes count as separators.
	static bool IsSafeEntryName(const FString& EntryName);
};
