#include "Data/Vornic360TextureStream.h"

#include "Data/Vornic360ImageData.h"
#include "Engine/Texture2D.h"
#include "HAL/RunnableThread.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"

FVornic360TextureStream::FVornic360TextureStream() = default;

FVornic360TextureStream::~FVornic360TextureStream()
{
	// The owner stops the thread first; stopping here too keeps a forgotten stop from leaving a
	// thread running on a freed object.
	StopStreamThread();
	PendingImages.Empty();
}

void FVornic360TextureStream::StartStreamThread()
{
	if (Thread || bStarted)
	{
		return;
	}
	bStarted = true;
	RunCounter.Reset();
	RunCounter.Increment();
	Thread = FRunnableThread::Create(this, TEXT("Vornic360TextureStream"), 0, TPri_Normal, ~uint64(0), EThreadCreateFlags::None);
}

void FVornic360TextureStream::StopStreamThread()
{
	if (!Thread)
	{
		return;
	}
	RunCounter.Increment();
	WorkEvent->Trigger();
	Thread->WaitForCompletion();
	delete Thread;
	Thread = nullptr;
}

void FVornic360TextureStream::Stop()
{
	RunCounter.Increment();
	WorkEvent->Trigger();
}

void FVornic360TextureStream::Exit()
{
	Stop();
}

void FVornic360TextureStream::LoadASyncTexture(UVornic360ImageData* Data, int32 RequestKind)
{
	if (!Data || PendingImages.Contains(TWeakObjectPtr<UVornic360ImageData>(Data)) || Data->ImagePath.IsEmpty())
	{
		return;
	}
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Request = MakeShared<FVornic360TexMem, ESPMode::ThreadSafe>();
	Request->ImagePath = Data->ImagePath;
	Request->MaskPath = Data->MaskPath;
	Request->ImageData = Data;
	Request->RequestKind = RequestKind;
	PendingImages.Add(TWeakObjectPtr<UVornic360ImageData>(Data));
	RequestQueue.Enqueue(MoveTemp(Request));
	WorkEvent->Trigger();
}

bool FVornic360TextureStream::Exist(UVornic360ImageData* Data) const
{
	return Data && PendingImages.Contains(TWeakObjectPtr<UVornic360ImageData>(Data));
}

bool FVornic360TextureStream::HasLoadedImages() const
{
	return !LoadedQueue.IsEmpty();
}

bool FVornic360TextureStream::DequeueLoadedImage(TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe>& Out)
{
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result;
	if (!LoadedQueue.Dequeue(Result))
	{
		return false;
	}
	// Keyed weakly, so a record that died in flight is cleared as well.
	PendingImages.Remove(Result->ImageData);
	Out = MoveTemp(Result);
	return true;
}

bool FVornic360TextureStream::LoadTexture(const FString& Path, TArray<uint8>& OutBuffer, int32& OutWidth, int32& OutHeight)
{
	IImageWrapperModule& Module = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	int32 Dot = INDEX_NONE;
	if (!Path.FindLastChar(TCHAR('.'), Dot))
	{
		return false;
	}
	const FString Extension = Path.Mid(Dot).ToLower();
	EImageFormat Format = EImageFormat::Invalid;
	if (Extension == TEXT(".jpg") || Extension == TEXT(".jpeg"))
	{
		Format = EImageFormat::JPEG;
	}
	else if (Extension == TEXT(".png"))
	{
		Format = EImageFormat::PNG;
	}
	else if (Extension == TEXT(".bmp"))
	{
		Format = EImageFormat::BMP;
	}
	else
	{
		return false;
	}
	TSharedPtr<IImageWrapper> Wrapper = Module.CreateImageWrapper(Format);
	TArray<uint8> Compressed;
	if (!Wrapper || !FFileHelper::LoadFileToArray(Compressed, *Path) || Compressed.Num() == 0)
	{
		return false;
	}
	TArray<uint8> Raw;
	if (!Wrapper->SetCompressed(Compressed.GetData(), Compressed.Num()) || !Wrapper->GetRaw(ERGBFormat::BGRA, 8, Raw))
	{
		return false;
	}
	const int64 Width = Wrapper->GetWidth();
	const int64 Height = Wrapper->GetHeight();
	if (Width <= 0 || Height <= 0 || Width > UTexture2D::MaxTextureSize || Height > UTexture2D::MaxTextureSize ||
		int64(Raw.Num()) != Width * Height * 4)
	{
		return false;
	}
	OutWidth = int32(Width);
	OutHeight = int32(Height);
	OutBuffer = MoveTemp(Raw);
	return true;
}

uint32 FVornic360TextureStream::Run()
{
	while (RunCounter.GetValue() == 1)
	{
		LoopPasses.fetch_add(1);
		TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Request;
		if (!RequestQueue.Dequeue(Request))
		{
			bWaiting.store(true);
			// A request or stop that came since the dequeue has already triggered the event.
			if (RunCounter.GetValue() == 1)
			{
				WorkEvent->Wait();
			}
			bWaiting.store(false);
			continue;
		}
		Request->bLoaded = LoadTexture(Request->ImagePath, Request->ImageBuffer, Request->Width, Request->Height);
		if (Request->bLoaded && !Request->MaskPath.IsEmpty())
		{
			LoadTexture(Request->MaskPath, Request->MaskBuffer, Request->MaskWidth, Request->MaskHeight);
		}
		// Failures come back too, so the record's pending mark is cleared and it can be asked again.
		LoadedQueue.Enqueue(MoveTemp(Request));
	}
	return 0;
}
