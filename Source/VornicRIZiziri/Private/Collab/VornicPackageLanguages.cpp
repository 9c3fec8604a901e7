// languages.lang: its reading rules, the copy in an unpacked package, and the copy inside a package
// zip on a server, found through the zip's end record and central directory with range requests.
#include "Collab/VornicPackageLanguages.h"

#include "Async/Async.h"
#include "Collab/VornicCollab.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Compression.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPackageLanguages, Log, All);

namespace
{
	uint16 U16(const TArray<uint8>& B, int64 At)
	{
		return uint16(B[At]) | uint16(B[At + 1]) << 8;
	}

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
		FRemoteRead(const FString& InUrl, TFunction<void(bool, const FVornicPackageLanguages&)> InOnDone) : Url(InUrl), OnDone(MoveTemp(InOnDone)) {}

		void Start() { Request(TEXT("-65557"), &FRemoteRead::OnTail); }

	private:
		using FStep = void (FRemoteRead::*)(const TArray<uint8>&);

		void Request(const FString& Range, FStep Next)
		{
			const FHttpRequestRef Http = FHttpModule::Get().CreateRequest();
			Http->SetVerb(TEXT("GET"));
			Http->SetURL(Url);
			Http->SetHeader(TEXT("Range"), TEXT("bytes=") + Range);
			const TSharedRef<FRemoteRead> Self = AsShared();
			Http->OnProcessRequestComplete().BindLambda([Self, Next](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
				if (!bConnected || !Response.IsValid() || Response->GetResponseCode() != EHttpResponseCodes::PartialContent)
				{
					Self->Finish(false, FVornicPackageLanguages());
					return;
				}
				(Self.Get().*Next)(Response->GetContent());
			});
			if (!Http->ProcessRequest())
			{
				Finish(false, FVornicPackageLanguages());
			}
		}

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
			if (DirSize == 0xFFFFFFFFll || DirOffset == 0xFFFFFFFFll)
			{
				if (I < 76 || U32(Tail, I - 20) != 0x07064b50 || U32(Tail, I - 76) != 0x06064b50)
				{
					return Finish(false, FVornicPackageLanguages());
				}
				const uint64 RecordOffset = U64(Tail, I - 12);
				const uint64 Size64 = U64(Tail, I - 36);
				const uint64 Offset64 = U64(Tail, I - 28);
				if (RecordOffset > uint64(MAX_int64 / 2) || Size64 > uint64(MAX_int64 / 2) || Offset64 > uint64(MAX_int64 / 2))
				{
					return Finish(false, FVornicPackageLanguages());
				}
				DirSize = int64(Size64);
				DirOffset = int64(Offset64);
				TailStart = int64(RecordOffset) - (I - 76);
			}
			else
			{
				TailStart = DirOffset + DirSize - I;
			}
			// Every value came from the record: the directory is taken from the tail only when it lies
			// wholly inside it, checked without a sum that could overflow.
			const int64 Rel = DirOffset - TailStart;
			if (DirSize >= 0 && Rel >= 0 && Rel <= N && DirSize <= N - Rel)
			{
				TArray<uint8> Directory(Tail.GetData() + Rel, int32(DirSize));
				return OnDirectory(Directory);
			}
			if (DirSize <= 0 || DirSize > VornicPackageLanguages::MaxRangeBytes || DirOffset < 0)
			{
				UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's central directory of %lld bytes is not read"), DirSize);
				return Finish(false, FVornicPackageLanguages());
			}
			Request(Between(DirOffset, DirOffset + DirSize - 1), &FRemoteRead::OnDirectory);
		}

		void OnDirectory(const TArray<uint8>& Dir)
		{
			const int64 Size = Dir.Num();
			for (int64 P = 0;;)
			{
				if (P + 46 > Size || U32(Dir, P) != 0x02014b50)
				{
					return Finish(true, FVornicPackageLanguages());
				}
				const int64 NameLen = U16(Dir, P + 28);
				const int64 ExtraLen = U16(Dir, P + 30);
				const int64 CommentLen = U16(Dir, P + 32);
				if (P + 46 + NameLen + ExtraLen > Size)
				{
					return Finish(true, FVornicPackageLanguages());
				}
				FString Name;
				FFileHelper::BufferToString(Name, Dir.GetData() + P + 46, int32(NameLen));
				Name.ReplaceInline(TEXT("\\"), TEXT("/"));
				if (!Name.Equals(TEXT("languages.lang"), ESearchCase::IgnoreCase))
				{
					P += 46 + NameLen + ExtraLen + CommentLen;
					continue;
				}
				Method = U16(Dir, P + 10);
				CompressedSize = U32(Dir, P + 20);
				UncompressedSize = U32(Dir, P + 24);
				LocalHeaderOffset = U32(Dir, P + 42);
				ReadZip64Extra(Dir, P + 46 + NameLen, ExtraLen);
				if (CompressedSize < 0 || CompressedSize > VornicPackageLanguages::MaxRangeBytes || LocalHeaderOffset < 0)
				{
					UE_LOG(LogVornicPackageLanguages, Warning, TEXT("A package's languages entry of %lld bytes is not read"), CompressedSize);
					return Finish(false, FVornicPackageLanguages());
				}
				return Request(Between(LocalHeaderOffset, LocalHeaderOffset + CompressedSize + 1053), &FRemoteRead::OnLocal);
			}
		}

		// The zip64 sizes and offset of the entry, each only where its 32-bit field says so and only
		// while the block's data holds it.
		void ReadZip64Extra(const TArray<uint8>& Dir, int64 Start, int64 Length)
		{
			if (Length < 4)
			{
				return;
			}
			for (int64 B = Start; B + 4 <= Start + Length;)
			{
				const uint16 Id = U16(Dir, B);
				const int64 DataSize = U16(Dir, B + 2);
				const int64 DataEnd = FMath::Min(B + 4 + DataSize, Start + Length);
				if (Id == 0x0001)
				{
					int64 At = B + 4;
					for (int64* Field : {&UncompressedSize, &CompressedSize, &LocalHeaderOffset})
					{
						if (*Field != 0xFFFFFFFFll)
						{
							continue;
						}
						if (At + 8 > DataEnd)
						{
							break;
						}
						const uint64 Value = U64(Dir, At);
						*Field = Value > uint64(MAX_int64 / 2) ? -1 : int64(Value);
						At += 8;
					}
				}
				B += 4 + DataSize;
			}
		}

		void OnLocal(const TArray<uint8>& Body)
		{
			if (Body.Num() < 30 || U32(Body, 0) != 0x04034b50)
			{
				return Finish(false, FVornicPackageLanguages());
			}
			const int64 DataStart = 30 + int64(U16(Body, 26)) + int64(U16(Body, 28));
			if (DataStart + CompressedSize <= Body.Num())
			{
				TArray<uint8> Data(Body.GetData() + DataStart, int32(CompressedSize));
				return OnData(Data);
			}
			Request(Between(LocalHeaderOffset + DataStart, LocalHeaderOffset + DataStart + CompressedSize - 1), &FRemoteRead::OnData);
		}

		void OnData(const TArray<uint8>& Data)
		{
			TArray<uint8> Plain;
			if (Method == 0)
			{
				Plain = Data;
			}
			else if (Method == 8)
			{
				if (UncompressedSize < 1 || UncompressedSize > VornicPackageLanguages::MaxEntryBytes)
				{
					return Finish(false, FVornicPackageLanguages());
				}
				Plain.SetNumUninitialized(int32(UncompressedSize));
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
			TFunction<void(bool, const FVornicPackageLanguages&)> Done = MoveTemp(OnDone);
			OnDone = nullptr;
			if (!Done)
			{
				return;
			}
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
		int64 TailStart = 0;
		uint16 Method = 0;
		int64 CompressedSize = 0;
		int64 UncompressedSize = 0;
		int64 LocalHeaderOffset = 0;
	};
}

namespace VornicPackageLanguages
{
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
		Out = FFileHelper::LoadFileToString(Text, *(Folder / TEXT("languages.lang"))) ? Parse(Text) : FVornicPackageLanguages();
		return true;
	}

	void ReadRemote(const FString& Url, TFunction<void(bool, const FVornicPackageLanguages&)> OnDone)
	{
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
