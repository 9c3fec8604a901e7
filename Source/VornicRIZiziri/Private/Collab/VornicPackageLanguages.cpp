// languages.lang: its reading rules, the copy in an unpacked package, and the copy inside a package
// zip on a server, found through the zip's end record and central directory with range requests.
#include "Collab/VornicPackageLanguages.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Collab/VornicCollab.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/CappedFile.h"
#include "Misc/Compression.h"
#include "Misc/FileHelper.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "VornicZipInside.h"
#include "ZipDirectory/ZipDirectory.h"

// Gets a package's written and voice languages through one parser, from a folder on disk or over
// HTTP. The remote read is a chain of steps: the zip's tail, the directory if the tail does not
// hold it, the entry's local header with its data, and the data alone if that header ran long. A
// step leaves what later ones need in the object's fields, and Finish ends the chain from wherever
// it stands. For a remote read, success with empty lists means that no languages were found, while
// failure means that the read could not be carried through.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPackageLanguages, Log, All);

namespace VornicPackageLanguagesLimits
{
	// The upper limit stays below MAX_int32 because sizes checked against it are cast to int32 for
	// array lengths.
	const TLimitSetting<int64> MaxFileBytes(TEXT("VornicPackages"), TEXT("MaxLanguagesFileBytes"), 4ll * 1024 * 1024, 1, int64(MAX_int32) - 1);
	// Bounds both the directory and the compressed entry, each fetched into memory in one piece.
	const TLimitSetting<int64> MaxRangeBytes(TEXT("VornicPackages"), TEXT("MaxLanguagesRangeBytes"), 16ll * 1024 * 1024, 1, int64(MAX_int32) - 1);
}

namespace
{
	// Zip numbers are little-endian. These readers check no bounds of their own, so the caller
	// must first make sure that the bytes are there.
	uint16 U16(const TArray<uint8>& B, int64 At)
	{
		return uint16(B[At]) | uint16(B[At + 1]) << 8;
	}

	// The bytes 50 4B 05 06 give 0x06054b50, the form in which the signatures below are compared.
	uint32 U32(const TArray<uint8>& B, int64 At)
	{
		return uint32(B[At]) | uint32(B[At + 1]) << 8 | uint32(B[At + 2]) << 16 | uint32(B[At + 3]) << 24;
	}

	uint64 U64(const TArray<uint8>& B, int64 At)
	{
		return uint64(U32(B, At)) | uint64(U32(B, At + 4)) << 32;
	}

	// One remote read: the steps of finding languages.lang in the zip at Url, each a range request.
	class FRemoteRead : public TSharedFromThis<FRemoteRead>
	{
	public:
		FRemoteRead(const FString& InUrl, TFunction<void(bool, const FVornicPackageLanguages&)> InOnDone)
			: Url(InUrl)
			, OnDone(MoveTemp(InOnDone))
			, MaxFileBytes(VornicPackageLanguages::GetMaxFileBytes())
			, MaxRangeBytes(VornicPackageLanguages::GetMaxRangeBytes())
			, Bounds(FVornicZipInside::GetDirectoryBounds())
		{
		}

		// The end record is 22 bytes plus a comment of at most 65535, so the last 65557 bytes hold
		// it whatever the comment's length. For a smaller zip the answer is the whole file.
		void Start() { Request(TEXT("-65557"), 65557, &FRemoteRead::OnTail); }

	private:
		using FStep = void (FRemoteRead::*)(const TArray<uint8>&);

		// Asks for Range, which is Length bytes long: an answer longer than the range fails the read.
		void Request(const FString& Range, int64 Length, FStep Next)
		{
			const FHttpRequestRef Http = FHttpModule::Get().CreateRequest();
			Http->SetVerb(TEXT("GET"));
			Http->SetURL(Url);
			Http->SetHeader(TEXT("Range"), TEXT("bytes=") + Range);
			const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Http, Length);
			// The completion lambda holds this reference, and nothing else keeps the object alive
			// between steps: ReadRemote drops its own as soon as Start returns.
			const TSharedRef<FRemoteRead> Self = AsShared();
			Http->OnProcessRequestComplete().BindLambda([Self, Next, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
				// Only 206 will do. A server that ignores Range answers 200 with the file from its
				// first byte, and the offsets worked out here would then point at the wrong bytes.
				if (!bConnected || !Response.IsValid() || Response->GetResponseCode() != EHttpResponseCodes::PartialContent)
				{
					Self->Finish(false, FVornicPackageLanguages());
					return;
				}
				(Self.Get().*Next)(Received->GetBytes());
			});
			// If the completion lambda runs as well, the second Finish finds OnDone cleared and
			// does nothing.
			if (!Http->ProcessRequest())
			{
				Finish(false, FVornicPackageLanguages());
			}
		}

		// Both ends are inclusive, as HTTP ranges are: ten bytes from 100 are "100-109", hence the
		// -1 in the callers' sums.
		static FString Between(int64 First, int64 Last) { return FString::Printf(TEXT("%lld-%lld"), First, Last); }

		void OnTail(const TArray<uint8>& Body)
		{
			Tail = Body;
			const int64 N = Tail.Num();
			if (N < 22)
			{
				return Finish(false, FVornicPackageLanguages());
			}
			int64 I = N - 22;
			while (I >= 0 && U32(Tail, I) != 0x06054b50)
			{
				--I;
			}
			if (I < 0)
			{
				return Finish(false, FVornicPackageLanguages());
			}
			int64 DirSize = U32(Tail, I + 12);
			int64 DirOffset = U32(Tail, I + 16);
			EntryCount = U16(Tail, I + 10);
			// All ones in either field means that the real value is in the Zip64 record.
			if (DirSize == 0xFFFFFFFFll || DirOffset == 0xFFFFFFFFll)
			{
				// The Zip64 end record (56 bytes) and its locator (20 bytes) are expected directly
				// before the end record, which puts them at I - 76 and I - 20. The first test
				// keeps both inside the tail.
				if (I < 76 || U32(Tail, I - 20) != 0x07064b50 || U32(Tail, I - 76) != 0x06064b50)
				{
					return Finish(false, FVornicPackageLanguages());
				}
				const uint64 RecordOffset = U64(Tail, I - 12);
				const uint64 Size64 = U64(Tail, I - 36);
				const uint64 Offset64 = U64(Tail, I - 28);
				EntryCount = U64(Tail, I - 44);
				// Values up to half of MAX_int64 can be cast to int64, and two of them added,
				// without overflow.
				if (RecordOffset > uint64(MAX_int64 / 2) || Size64 > uint64(MAX_int64 / 2) || Offset64 > uint64(MAX_int64 / 2))
				{
					return Finish(false, FVornicPackageLanguages());
				}
				DirSize = int64(Size64);
				DirOffset = int64(Offset64);
				// The locator gives the record's place in the file and I - 76 its place in the
				// tail; the difference is the file offset of the tail's first byte.
				TailStart = int64(RecordOffset) - (I - 76);
			}
			else
			{
				TailStart = DirOffset + DirSize - I;
			}
			DirectoryOffset = DirOffset;
			// Every value came from the record: the directory is taken from the tail only when it lies
			// wholly inside it, checked without a sum that could overflow.
			const int64 Rel = DirOffset - TailStart;
			if (DirSize >= 0 && Rel >= 0 && Rel <= N && DirSize <= N - Rel)
			{
				TArray<uint8> Directory(Tail.GetData() + Rel, int32(DirSize));
				return OnDirectory(Directory);
			}
			// A size of zero would make a range that ends before it starts, and the upper bound
			// limits what a record's stated size can make this read fetch.
			if (DirSize <= 0 || DirSize > MaxRangeBytes || DirOffset < 0)
			{
				UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's central directory of %lld bytes is not read"), DirSize);
				return Finish(false, FVornicPackageLanguages());
			}
			Request(Between(DirOffset, DirOffset + DirSize - 1), DirSize, &FRemoteRead::OnDirectory);
		}

		void OnDirectory(const TArray<uint8>& Dir)
		{
			// A directory whose records do not hold together has no languages entry to read.
			const ZipDirectory::EResult Read = ZipDirectory::ReadCentralDirectory(Dir.GetData(), size_t(Dir.Num()), EntryCount, uint64(DirectoryOffset), Directory, Bounds);
			if (Read == ZipDirectory::EResult::Damaged)
			{
				return Finish(true, FVornicPackageLanguages());
			}
			if (Read != ZipDirectory::EResult::Ok)
			{
				UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages are not read: %s"), UTF8_TO_TCHAR(ZipDirectory::Describe(Read)));
				return Finish(false, FVornicPackageLanguages());
			}
			// Entry is a field because OnLocal needs the index again. The whole name is compared,
			// so a file of that name in a subfolder does not match, and the first match wins.
			for (Entry = 0; Entry < Directory.Entries.size(); ++Entry)
			{
				FString Name;
				const std::string& Written = Directory.Entries[Entry].Name;
				FFileHelper::BufferToString(Name, reinterpret_cast<const uint8*>(Written.data()), int32(Written.size()));
				Name.ReplaceInline(TEXT("\\"), TEXT("/"));
				if (Name.Equals(TEXT("languages.lang"), ESearchCase::IgnoreCase))
				{
					break;
				}
			}
			if (Entry == Directory.Entries.size())
			{
				return Finish(true, FVornicPackageLanguages());
			}
			const ZipDirectory::FEntry& Found = Directory.Entries[Entry];
			// The bound on the offset keeps the range sums below from overflowing.
			if (Found.CompressedSize > uint64(MaxRangeBytes) || Found.HeaderOffset > uint64(MAX_int64 / 2))
			{
				UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages entry of %llu bytes is not read"), static_cast<unsigned long long>(Found.CompressedSize));
				return Finish(false, FVornicPackageLanguages());
			}
			Method = Found.Method;
			CompressedSize = int64(Found.CompressedSize);
			// -1 marks a size too large to hold. OnData refuses it for a deflated entry and does
			// not look at it for a stored one.
			UncompressedSize = Found.UncompressedSize > uint64(MAX_int64 / 2) ? -1 : int64(Found.UncompressedSize);
			LocalHeaderOffset = int64(Found.HeaderOffset);
			// The local header is 30 bytes plus a name and an extra field, for which 1024 more are
			// asked. With 2,000 compressed bytes at offset 500 the range is 500-3553, or 3,054
			// bytes. A 14-character name and no extra field put the data at 44, and it ends at
			// 2,044, well within the answer.
			Request(Between(LocalHeaderOffset, LocalHeaderOffset + CompressedSize + 1053), CompressedSize + 1054, &FRemoteRead::OnLocal);
		}

		void OnLocal(const TArray<uint8>& Body)
		{
			if (Body.Num() < 30 || U32(Body, 0) != 0x04034b50)
			{
				return Finish(false, FVornicPackageLanguages());
			}
			// The lengths come from the local header itself, since its extra field can differ from
			// the one in the central directory.
			const int64 DataStart = 30 + int64(U16(Body, 26)) + int64(U16(Body, 28));
			// Where the data really starts: it must not reach into another entry either.
			Directory.Entries[Entry].DataOffset = uint64(LocalHeaderOffset + DataStart);
			if (ZipDirectory::HasSharedData(Directory))
			{
				UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages are not read: %s"), UTF8_TO_TCHAR(ZipDirectory::Describe(ZipDirectory::EResult::SharedData)));
				return Finish(false, FVornicPackageLanguages());
			}
			if (DataStart + CompressedSize <= Body.Num())
			{
				TArray<uint8> Data(Body.GetData() + DataStart, int32(CompressedSize));
				return OnData(Data);
			}
			// Reached when the name and extra field outgrew the 1024 spare bytes, or when the
			// answer came up short.
			Request(Between(LocalHeaderOffset + DataStart, LocalHeaderOffset + DataStart + CompressedSize - 1), CompressedSize, &FRemoteRead::OnData);
		}

		void OnData(const TArray<uint8>& Data)
		{
			TArray<uint8> Plain;
			// Method 0 is stored and 8 is deflated; any other fails the read. A stored entry is
			// judged by the bytes that came, not by its stated size.
			if (Method == 0)
			{
				if (Data.Num() > MaxFileBytes)
				{
					UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages entry of %d bytes is not read"), Data.Num());
					return Finish(false, FVornicPackageLanguages());
				}
				Plain = Data;
			}
			else if (Method == 8)
			{
				// Inflated into memory of its stated size: a size within the bound of the bytes that came.
				if (UncompressedSize < 1 || UncompressedSize > MaxFileBytes || uint64(UncompressedSize) > ZipDirectory::MaxInflatedSize(uint64(Data.Num()), Directory.Bounds))
				{
					UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages entry of %lld bytes is not read"), UncompressedSize);
					return Finish(false, FVornicPackageLanguages());
				}
				Plain.SetNumUninitialized(int32(UncompressedSize));
				// Zip entries hold raw deflate data without a zlib header, which the negative
				// window bits tell zlib to expect.
				if (!FCompression::UncompressMemory(NAME_Zlib, Plain.GetData(), UncompressedSize, Data.GetData(), Data.Num(), COMPRESS_NoFlags, -15))
				{
					return Finish(false, FVornicPackageLanguages());
				}
			}
			else
			{
				return Finish(false, FVornicPackageLanguages());
			}
			FString Text;
			FFileHelper::BufferToString(Text, Plain.GetData(), Plain.Num());
			Finish(true, VornicPackageLanguages::Parse(Text));
		}

		void Finish(bool bOk, const FVornicPackageLanguages& Languages)
		{
			// Moved out before the call, so that the callback runs at most once however many paths
			// end here.
			TFunction<void(bool, const FVornicPackageLanguages&)> Done = MoveTemp(OnDone);
			OnDone = nullptr;
			if (!Done)
			{
				return;
			}
			// A copy, because the caller's lists may be gone by the time the queued task runs on
			// the game thread.
			const FVornicPackageLanguages Result = bOk ? Languages : FVornicPackageLanguages();
			if (IsInGameThread())
			{
				Done(bOk, Result);
			}
			else
			{
				AsyncTask(ENamedThreads::GameThread, [Done = MoveTemp(Done), bOk, Result] { Done(bOk, Result); });
			}
		}

		FString Url;
		TFunction<void(bool, const FVornicPackageLanguages&)> OnDone;
		TArray<uint8> Tail;
		// The file offset of Tail's first byte, by which file offsets become places in Tail.
		int64 TailStart = 0;
		// The end record's count of entries and where it puts the directory; the directory read.
		uint64 EntryCount = 0;
		int64 DirectoryOffset = 0;
		ZipDirectory::FDirectory Directory;
		// The languages entry's index in it.
		size_t Entry = 0;
		uint16 Method = 0;
		int64 CompressedSize = 0;
		int64 UncompressedSize = 0;
		int64 LocalHeaderOffset = 0;
		// The limits of this read, as the settings were when it began.
		const int64 MaxFileBytes;
		const int64 MaxRangeBytes;
		const ZipDirectory::FBounds Bounds;
	};
}

namespace VornicPackageLanguages
{
	// Entries that are no object or have no tag are skipped and do not count towards MaxEntries:
	// with a limit of 2, an entry without a tag followed by de, fr and it gives de and fr. A
	// missing or wrongly typed array gives an empty list.
	TArray<FVornicCollabLanguage> ReadList(const TSharedPtr<FJsonObject>& Root, const TCHAR* Key, bool bEmptyNameIsTag, int32 MaxEntries)
	{
		TArray<FVornicCollabLanguage> List;
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (!Root.IsValid() || !Root->TryGetArrayField(Key, Values) || !Values)
		{
			return List;
		}
		for (const TSharedPtr<FJsonValue>& Value : *Values)
		{
			if (!Value.IsValid() || Value->Type != EJson::Object || List.Num() >= MaxEntries)
			{
				continue;
			}
			const TSharedPtr<FJsonObject> Entry = Value->AsObject();
			FVornicCollabLanguage Language;
			Language.Tag = VornicCollab::JsonString(Entry, TEXT("tag"), FString());
			if (Language.Tag.IsEmpty())
			{
				continue;
			}
			Language.Name = VornicCollab::JsonString(Entry, TEXT("name"), Language.Tag);
			// The tag is already the fallback passed for the name; this covers a name that still
			// came out empty, which some callers may want to keep.
			if (Language.Name.IsEmpty() && bEmptyNameIsTag)
			{
				Language.Name = Language.Tag;
			}
			List.Add(MoveTemp(Language));
		}
		return List;
	}

	FVornicPackageLanguages Parse(const FString& Text)
	{
		FVornicPackageLanguages Out;
		const TSharedPtr<FJsonObject> Root = VornicCollab::FromJson(Text);
		Out.Written = ReadList(Root, TEXT("TranslationLanguages"), true, MAX_int32);
		Out.Voice = ReadList(Root, TEXT("Languages"), true, MAX_int32);
		return Out;
	}

	int64 GetMaxFileBytes()
	{
		return VornicPackageLanguagesLimits::MaxFileBytes.Get();
	}

	int64 GetMaxRangeBytes()
	{
		return VornicPackageLanguagesLimits::MaxRangeBytes.Get();
	}

	// True means that the package's folder exists, even when its file is missing, too large or
	// unreadable; Out is then empty. On false, Out is left as it was.
	bool ReadLocal(const FString& PackageId, FVornicPackageLanguages& Out)
	{
		// Package ids name a folder: only plain GUID text does.
		if (PackageId.IsEmpty() || !VornicCollab::IsGuidText(PackageId))
		{
			return false;
		}
		const FString Folder = FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Packages") / PackageId;
		if (!FPaths::DirectoryExists(Folder))
		{
			return false;
		}
		FString Text;
		Out = LoadFileText(Folder, Text) ? Parse(Text) : FVornicPackageLanguages();
		return true;
	}

	bool LoadFileText(const FString& Folder, FString& OutText)
	{
		// A package's file is read up to the same cap as one taken out of a zip.
		OutText.Reset();
		const FString Path = Folder / TEXT("languages.lang");
		const ECappedFileRead Read = FCappedFile::LoadText(Path, GetMaxFileBytes(), OutText);
		// Only an oversized file is logged; other failures, such as a missing file, just return
		// false with an empty text.
		if (Read == ECappedFileRead::TooLarge)
		{
			UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages are not read: %s"), *FCappedFile::Describe(Read, Path, GetMaxFileBytes()));
		}
		if (Read != ECappedFileRead::Read)
		{
			OutText.Reset();
			return false;
		}
		return true;
	}

	void ReadRemote(const FString& Url, TFunction<void(bool, const FVornicPackageLanguages&)> OnDone)
	{
		// Here the callback runs at once, on the calling thread and before ReadRemote returns.
		if (Url.IsEmpty())
		{
			if (OnDone)
			{
				OnDone(false, FVornicPackageLanguages());
			}
			return;
		}
		MakeShared<FRemoteRead>(Url, MoveTemp(OnDone))->Start();
	}
}
