/*
 * Opens and loads files only when they are no larger than a given limit, and tells apart missing,
 * failed and oversized ones. Both ways of opening pass their handle to WithinCap, which settles
 * the result; Check and LoadBytes build on Open, and LoadText on LoadBytes. The size is taken from
 * the opened handle rather than from the path, so the check and the read concern the same file.
 */
#include "Misc/CappedFile.h"

#include "GenericPlatform/GenericPlatformFile.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"

#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"

#include <algorithm>
#include <limits>

namespace
{
	// A whole file is loaded into one array, whose count is an int32.
	constexpr int64 MaxArrayBytes = int64(std::numeric_limits<int32>::max()) - 1;

	// The size check of an opened file (null when it could not be opened).
	TUniquePtr<IFileHandle> WithinCap(TUniquePtr<IFileHandle> File, int64 MaxBytes, int64& OutSize, ECappedFileRead& OutRead)
	{
		// The handle is owned by this function's parameter, so each early return of null also
		// destroys it.
		if (!File)
		{
			OutRead = ECappedFileRead::Missing;
			return nullptr;
		}
		OutSize = File->Size();
		if (OutSize < 0)
		{
			OutRead = ECappedFileRead::Failed;
			return nullptr;
		}
		// The limit is inclusive: with MaxBytes at 100, a file of 100 bytes passes and one of 101
		// is TooLarge. OutSize keeps the real size in both cases.
		if (OutSize > MaxBytes)
		{
			OutRead = ECappedFileRead::TooLarge;
			return nullptr;
		}
		OutRead = ECappedFileRead::Read;
		return File;
	}
}

TUniquePtr<IFileHandle> FCappedFile::Open(const FString& Path, int64 MaxBytes, int64& OutSize, ECappedFileRead& OutRead)
{
	OutSize = -1;
	IFileHandle* File = Path.IsEmpty() ? nullptr : UE::Files::Private::OpenRegularFileHandle(UE::Files::Private::ToUtf8(Path));
	return WithinCap(TUniquePtr<IFileHandle>(File), MaxBytes, OutSize, OutRead);
}

TUniquePtr<IFileHandle> FCappedFile::OpenInside(const FString& Folder, const FString& Relative, int64 MaxBytes, int64& OutSize, ECappedFileRead& OutRead)
{
	OutSize = -1;
	FString Normalised;
	// A path that is refused here ends as Missing, just like a file that is not there.
	const bool bInside = !Folder.IsEmpty() && FConfinedPath::Normalise(Relative, Normalised) && !Normalised.IsEmpty();
	IFileHandle* File = bInside ? UE::Files::Private::OpenRegularFileHandleInside(UE::Files::Private::ToUtf8(Folder), UE::Files::Private::ToUtf8(Normalised)) : nullptr;
	return WithinCap(TUniquePtr<IFileHandle>(File), MaxBytes, OutSize, OutRead);
}

ECappedFileRead FCappedFile::Check(const FString& Path, int64 MaxBytes, int64& OutSize)
{
	ECappedFileRead Read = ECappedFileRead::Missing;
	// The returned handle is a temporary and is gone at the end of this statement.
	Open(Path, MaxBytes, OutSize, Read);
	return Read;
}

ECappedFileRead FCappedFile::LoadBytes(const FString& Path, int64 MaxBytes, TArray<uint8>& OutBytes)
{
	OutBytes.Reset();
	int64 Size = -1;
	ECappedFileRead Read = ECappedFileRead::Missing;
	// Lowering the limit to MaxArrayBytes keeps the int32 cast of Size below from overflowing,
	// whatever MaxBytes the caller gives.
	const TUniquePtr<IFileHandle> File = Open(Path, std::min(MaxBytes, MaxArrayBytes), Size, Read);
	if (!File)
	{
		return Read;
	}
	OutBytes.SetNumUninitialized(int32(Size));
	// An empty file is a success with an empty array, and no read is asked for.
	if (Size > 0 && !File->Read(OutBytes.GetData(), Size))
	{
		OutBytes.Empty();
		return ECappedFileRead::Failed;
	}
	return ECappedFileRead::Read;
}

ECappedFileRead FCappedFile::LoadText(const FString& Path, int64 MaxBytes, FString& OutText)
{
	OutText.Reset();
	TArray<uint8> Bytes;
	const ECappedFileRead Read = LoadBytes(Path, MaxBytes, Bytes);
	if (Read == ECappedFileRead::Read)
	{
		FFileHelper::BufferToString(OutText, Bytes.GetData(), Bytes.Num());
	}
	return Read;
}

FString FCappedFile::Describe(ECappedFileRead Read, const FString& Path, int64 MaxBytes)
{
	return Read == ECappedFileRead::TooLarge ? FString::Printf(TEXT("%s is larger than %lld bytes"), *Path, (long long)MaxBytes)
											 : FString::Printf(TEXT("cannot read %s"), *Path);
}
