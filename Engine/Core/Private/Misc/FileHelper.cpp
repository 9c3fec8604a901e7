/*
 * Moves whole files between disk and memory as raw bytes, one string or a list of lines. The
 * loading functions all read through LoadBytes, and text is then decoded by Files::DecodeTextFile.
 * The saving functions all end in SaveBytes, after text has been encoded to bytes. SaveBytes
 * either appends through an archive or replaces the whole file. Failure is reported as a false
 * return, and nothing is kept between calls.
 */
#include "Misc/FileHelper.h"

#include "Serialization/Archive.h"

#include "Files/FilesLog.h"
#include "Files/PathAlgebra.h"
#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"
#include "Files/TextEncoding.h"

#include <limits>
#include <memory>

namespace Files = UE::Files::Private;

namespace
{
	// Whole files larger than this are not loaded into one array (its count is an int32).
	constexpr int64 MaxLoadBytes = int64(std::numeric_limits<int32>::max()) - 1;

	bool LoadBytes(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags)
	{
		// Emptied before anything can fail, so a false return never leaves the caller's old
		// contents in the array.
		Result.Reset();
		std::unique_ptr<FArchive> Reader(IFileManager::Get().CreateFileReader(Filename, Flags));
		if (!Reader)
		{
			// A missing file is an ordinary outcome; the file manager logs it under FILEREAD_NoFail.
			return false;
		}
		const int64 Size = Reader->TotalSize();
		// Must run before the int32 cast below, which would otherwise cut a larger size down to a
		// wrong count.
		if (Size < 0 || Size > MaxLoadBytes)
		{
			return false;
		}
		// The new elements hold no defined values until Serialize fills them, so this is only
		// right while the read covers exactly Size bytes.
		Result.SetNumUninitialized(int32(Size));
		Reader->Serialize(Result.GetData(), Size);
		// Close gives the verdict on the whole read, so the bytes count as good only after it; on
		// failure they are dropped.
		const bool bOk = Reader->Close();
		if (!bOk)
		{
			Result.Reset();
		}
		return bOk;
	}

	Files::ETextFileEncoding ToEncoding(FFileHelper::EEncodingOptions Options)
	{
		switch (Options)
		{
		case FFileHelper::EEncodingOptions::ForceAnsi: return Files::ETextFileEncoding::ForceAnsi;
		case FFileHelper::EEncodingOptions::ForceUnicode: return Files::ETextFileEncoding::ForceUnicode;
		case FFileHelper::EEncodingOptions::ForceUTF8: return Files::ETextFileEncoding::ForceUTF8;
		case FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM: return Files::ETextFileEncoding::ForceUTF8WithoutBOM;
		case FFileHelper::EEncodingOptions::AutoDetect: break;
		}
		// Reached by AutoDetect and by any value outside the listed enumerators.
		return Files::ETextFileEncoding::AutoDetect;
	}

	bool SaveBytes(const uint8* Data, int64 Size, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
	{
		if (!FileManager || !Filename || !*Filename)
		{
			return false;
		}
		// Appending writes straight into the target and returns here, so the checks and the
		// replacing write below apply only to whole-file saves.
		if (WriteFlags & FILEWRITE_Append)
		{
			std::unique_ptr<FArchive> Writer(FileManager->CreateFileWriter(Filename, WriteFlags));
			if (!Writer)
			{
				return false;
			}
			Writer->Serialize(const_cast<uint8*>(Data), Size);
			return Writer->Close();
		}
		// An existing target makes the save fail without a log line, and this comes before the
		// read-only test.
		if ((WriteFlags & FILEWRITE_NoReplaceExisting) && FileManager->FileExists(Filename))
		{
			return false;
		}
		if (!(WriteFlags & FILEWRITE_EvenIfReadOnly) && FileManager->FileExists(Filename) && FileManager->IsReadOnly(Filename))
		{
			if (!(WriteFlags & FILEWRITE_Silent))
			{
				Files::LogLine("LogFileManager", Files::ELogLevel::Warning, "Cannot save over read-only file '" + Files::ToUtf8(Filename) + "'");
			}
			return false;
		}
		// Beside the target and renamed over it, so the old file stays until the new one is complete.
		return Files::WriteWholeFile(Files::ToUtf8(Filename), Data, size_t(Size), false, (WriteFlags & FILEWRITE_EvenIfReadOnly) != 0,
			(WriteFlags & FILEWRITE_OwnerOnly) != 0);
	}
}

void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
	// An empty file arrives here with Size 0 and gives an empty string, so the decoder is not
	// called for it.
	if (!Buffer || Size <= 0)
	{
		Result = FString();
		return;
	}
	Result = Files::ToFString(Files::DecodeTextFile(Buffer, size_t(Size)));
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags)
{
	return LoadBytes(Result, Filename, Flags);
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename, EHashOptions VerifyFlags, uint32 ReadFlags)
{
	(void)VerifyFlags; // no signed content here
	TArray<uint8> Bytes;
	// On failure Result keeps its earlier value, unlike the array loaders, which empty theirs
	// first.
	if (!LoadBytes(Bytes, Filename, ReadFlags))
	{
		return false;
	}
	BufferToString(Result, Bytes.GetData(), Bytes.Num());
	return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
	return LoadFileToStringArrayWithPredicate(Result, Filename, [](const FString&) { return true; });
}

bool FFileHelper::LoadFileToStringArrayWithPredicate(TArray<FString>& Result, const TCHAR* Filename, TFunctionRef<bool(const FString&)> Predicate)
{
	Result.Empty();
	TArray<uint8> Bytes;
	if (!LoadBytes(Bytes, Filename, 0))
	{
		return false;
	}
	const std::u16string Text = Files::DecodeTextFile(Bytes.GetData(), size_t(Bytes.Num()));
	size_t Start = 0;
	// Each CR, LF or CR LF ends a line, and blank lines are kept: "a\r\n\r\nb" gives "a", "" and
	// "b". A final line break adds no extra empty line, because Start then equals the text size.
	// Without a final break, Start ends one past the size, hence the less-than test.
	while (Start < Text.size())
	{
		size_t End = Text.find_first_of(u"\r\n", Start);
		if (End == std::u16string::npos)
		{
			End = Text.size();
		}
		FString Line(Text.substr(Start, End - Start).c_str());
		// The predicate sees the line without its line break, and must run before the move hands
		// the string's contents to the array.
		if (Predicate(Line))
		{
			Result.Add(MoveTemp(Line));
		}
		// A CR LF pair ends one line.
		Start = End + ((End + 1 < Text.size() && Text[End] == u'\r' && Text[End + 1] == u'\n') ? 2 : 1);
	}
	return true;
}

bool FFileHelper::SaveArrayToFile(TArrayView<const uint8> Array, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
{
	return SaveBytes(Array.GetData(), Array.Num(), Filename, FileManager, WriteFlags);
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions, IFileManager* FileManager, uint32 WriteFlags)
{
	std::u16string_view Text(*String, size_t(String.Len()));
	Files::ETextFileEncoding Encoding = ToEncoding(EncodingOptions);
	if ((WriteFlags & FILEWRITE_Append) && Encoding == Files::ETextFileEncoding::AutoDetect)
	{
		// Appending cannot add a byte order mark in the middle of a file.
		Encoding = Files::ETextFileEncoding::ForceAnsi;
		// Text wholly below 128 stays ForceAnsi; one unit at or above it, such as U+00E9 (233),
		// switches the whole text to UTF-8. An encoding the caller named explicitly skips this
		// scan.
		for (char16_t C : Text)
		{
			if (C >= 128)
			{
				Encoding = Files::ETextFileEncoding::ForceUTF8WithoutBOM;
				break;
			}
		}
	}
	const std::string Bytes = Files::EncodeTextFile(Text, Encoding);
	return SaveBytes(reinterpret_cast<const uint8*>(Bytes.data()), int64(Bytes.size()), Filename, FileManager, WriteFlags);
}

bool FFileHelper::SaveStringArrayToFile(const TArray<FString>& Lines, const TCHAR* Filename, EEncodingOptions EncodingOptions, IFileManager* FileManager, uint32 WriteFlags)
{
	FString Joined;
	for (const FString& Line : Lines)
	{
		// The last line gets a line break too: "a" and "b" become "a\nb\n", which the line loader
		// splits back into the same two. A line that itself contains a break would come back as
		// several.
		Joined += Line;
		Joined += TEXT("\n");
	}
	return SaveStringToFile(Joined, Filename, EncodingOptions, FileManager, WriteFlags);
}
