// Reading a whole file that comes from outside (scripts, documents, pictures, descriptions, settings)
// with a size cap that holds whatever happens to the file meanwhile: only a regular file is opened
// (a FIFO or a device cannot keep the reader waiting), its size is taken from the open file and
// checked before anything is read, and nothing past that size is read. Every door that loads a
// whole file, or reads one in parts after a size check, uses this.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/UniquePtr.h"

class IFileHandle;

enum class ECappedFileRead : uint8
{
	Read,
	// Not there, not a regular file, or it cannot be opened.
	Missing,
	// Larger than the cap: nothing was read.
	TooLarge,
	// Reading failed, or the file became shorter while it was read.
	Failed,
};

struct CORE_API FCappedFile
{
	// The whole file at Path when it holds at most MaxBytes; OutBytes is empty otherwise.
	static ECappedFileRead LoadBytes(const FString& Path, int64 MaxBytes, TArray<uint8>& OutBytes);

	// The same, decoded as FFileHelper::LoadFileToString decodes (UTF-16 or UTF-8 by a byte order
	// mark, else UTF-8, else Latin-1).
	static ECappedFileRead LoadText(const FString& Path, int64 MaxBytes, FString& OutText);

	// The open file at Path for a reader that reads it in parts, when it holds at most MaxBytes;
	// null otherwise. OutSize is the file's size, also when it is too large (-1 when it cannot be
	// opened). A reader reads no more than OutSize bytes of it.
	static TUniquePtr<IFileHandle> Open(const FString& Path, int64 MaxBytes, int64& OutSize, ECappedFileRead& OutRead);

	// The same for the file at Relative inside Folder, reached without following a symbolic link
	// below Folder (a link in the folder to a file elsewhere is Missing, as is a name that leaves
	// the folder). A file that is no regular one never keeps the caller waiting.
	static TUniquePtr<IFileHandle> OpenInside(const FString& Folder, const FString& Relative, int64 MaxBytes, int64& OutSize, ECappedFileRead& OutRead);

	// What a load of Path under MaxBytes would find, without reading it (for a file that another
	// reader loads later): Read when it is a regular file of at most MaxBytes. OutSize as Open's.
	static ECappedFileRead Check(const FString& Path, int64 MaxBytes, int64& OutSize);

	// Why a load failed, for its log line: "<Path> is larger than <MaxBytes> bytes", else
	// "cannot read <Path>".
	static FString Describe(ECappedFileRead Read, const FString& Path, int64 MaxBytes);
};

// Loads Path into OutText when it exists and holds at most MaxBytes; otherwise OutError says why.
inline bool LoadCappedTextFile(const FString& Path, int64 MaxBytes, FString& OutText, FString& OutError)
{
	const ECappedFileRead Read = FCappedFile::LoadText(Path, MaxBytes, OutText);
	if (Read != ECappedFileRead::Read)
	{
		OutError = FCappedFile::Describe(Read, Path, MaxBytes);
		return false;
	}
	return true;
}
