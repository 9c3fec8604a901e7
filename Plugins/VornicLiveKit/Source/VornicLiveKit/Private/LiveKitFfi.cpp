#include "LiveKitFfi.h"

#include "HAL/PlatformProcess.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Templates/UnrealTemplate.h"
#include "livekit_ffi.pb.h"
#include "Misc/Redaction.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicLiveKitFfi, Log, All);

namespace
{
	using FFfiCallback = void (*)(const uint8*, size_t);
	using FInitializeFn = void (*)(FFfiCallback, bool, const char*, const char*);
	using FRequestFn = uint64 (*)(const uint8*, size_t, const uint8**, size_t*);
	using FDropHandleFn = bool (*)(uint64);
	using FDisposeFn = void (*)();

	// Written only while loading, before any request or event exists.
	FInitializeFn FfiInitializeFn = nullptr;
	FRequestFn FfiRequestFn = nullptr;
	FDropHandleFn FfiDropHandleFn = nullptr;
	FDisposeFn FfiDisposeFn = nullptr;
	void* FfiInitializeAndroidContextFn = nullptr;

	void LiveKitEventCallback(const uint8* Data, size_t Size)
	{
		FLiveKitFfi::Get().DispatchEvent(Data, Size);
	}
}

FLiveKitFfi& FLiveKitFfi::Get()
{
	static FLiveKitFfi Instance;
	return Instance;
}

TArray<FString> FLiveKitFfi::GetLibraryCandidates()
{
	TArray<FString> Candidates;
	if (const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("VornicLiveKit")))
	{
		const FString InPlugin = FPaths::Combine(Plugin->GetBaseDir(), TEXT("Binaries"), TEXT("ThirdParty"), TEXT("LiveKitFfi"), TEXT("Linux"), LibraryFileName);
		if (!InPlugin.IsEmpty())
		{
			Candidates.Add(InPlugin);
		}
	}
	Candidates.Add(FPaths::Combine(FPlatformProcess::BaseDir(), LibraryFileName));
	Candidates.Add(LibraryFileName);
	return Candidates;
}

bool FLiveKitFfi::LoadLibrary()
{
	if (LibraryHandle)
	{
		return true;
	}
	const TArray<FString> Candidates = GetLibraryCandidates();
	for (const FString& Candidate : Candidates)
	{
		if ((LibraryHandle = FPlatformProcess::GetDllHandle(*Candidate)) != nullptr)
		{
			break;
		}
	}
	if (!LibraryHandle)
	{
		LastError = FString::Printf(TEXT("could not load %s (looked in %s)"), LibraryFileName, *FString::Join(Candidates, TEXT(", ")));
		return false;
	}
	FfiInitializeFn = reinterpret_cast<FInitializeFn>(FPlatformProcess::GetDllExport(LibraryHandle, TEXT("livekit_ffi_initialize")));
	FfiRequestFn = reinterpret_cast<FRequestFn>(FPlatformProcess::GetDllExport(LibraryHandle, TEXT("livekit_ffi_request")));
	FfiDropHandleFn = reinterpret_cast<FDropHandleFn>(FPlatformProcess::GetDllExport(LibraryHandle, TEXT("livekit_ffi_drop_handle")));
	FfiDisposeFn = reinterpret_cast<FDisposeFn>(FPlatformProcess::GetDllExport(LibraryHandle, TEXT("livekit_ffi_dispose")));
	FfiInitializeAndroidContextFn = FPlatformProcess::GetDllExport(LibraryHandle, TEXT("livekit_ffi_initialize_android_context"));
	if (!FfiInitializeFn || !FfiRequestFn || !FfiDropHandleFn)
	{
		LastError = TEXT("the LiveKit library is missing its entry points -- wrong or truncated build");
		FPlatformProcess::FreeDllHandle(LibraryHandle);
		LibraryHandle = nullptr;
		FfiInitializeFn = nullptr;
		FfiRequestFn = nullptr;
		FfiDropHandleFn = nullptr;
		FfiDisposeFn = nullptr;
		FfiInitializeAndroidContextFn = nullptr;
		return false;
	}
	return true;
}

bool FLiveKitFfi::Initialize()
{
	if (bInitialized)
	{
		return true;
	}
	if (!LoadLibrary())
	{
		UE_LOG(LogVornicLiveKitFfi, Warning, TEXT("Voice is unavailable: %s"), *LastError);
		return false;
	}
	bool bLibraryLogs = false;
	if (GConfig)
	{
		GConfig->GetBool(TEXT("/Script/VornicLiveKit.Voice"), TEXT("bLibraryLogs"), bLibraryLogs, GEngineIni);
	}
	FfiInitializeFn(&LiveKitEventCallback, bLibraryLogs, SdkName, SdkVersion);
	bInitialized = true;
	LastError.Empty();
	return true;
}

void FLiveKitFfi::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	bInitialized = false;
	{
		UE::TScopeLock<FLiveKitDeliveryLock> Lock(ListenersLock);
		Listeners.Empty();
	}
	if (FfiDisposeFn)
	{
		FfiDisposeFn();
	}
}

bool FLiveKitFfi::Request(const livekit::proto::FfiRequest& InRequest, livekit::proto::FfiResponse& OutResponse)
{
	if (!FfiRequestFn)
	{
		return false;
	}
	std::string Bytes;
	if (!InRequest.SerializeToString(&Bytes))
	{
		return false;
	}
	FScopeLock Lock(&RequestLock);
	const uint8* ResponseData = nullptr;
	size_t ResponseSize = 0;
	const uint64 Handle = FfiRequestFn(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size(), &ResponseData, &ResponseSize);
	if (Handle == 0)
	{
		return false;
	}
	// The response bytes live until their handle is dropped.
	const bool bParsed = ResponseData && OutResponse.ParseFromArray(ResponseData, static_cast<int>(ResponseSize));
	DropHandle(Handle);
	return bParsed;
}

void FLiveKitFfi::DropHandle(uint64 Handle)
{
	if (Handle != 0 && FfiDropHandleFn)
	{
		FfiDropHandleFn(Handle);
	}
}

void FLiveKitFfi::AddListener(ILiveKitFfiListener* Listener)
{
	UE::TScopeLock<FLiveKitDeliveryLock> Lock(ListenersLock);
	Listeners.AddUnique(Listener);
}

void FLiveKitFfi::RemoveListener(ILiveKitFfiListener* Listener)
{
	UE::TScopeLock<FLiveKitDeliveryLock> Lock(ListenersLock);
	Listeners.Remove(Listener);
}

FLiveKitFfiEventParser::FLiveKitFfiEventParser()
	: Event(std::make_unique<livekit::proto::FfiEvent>())
{
}

FLiveKitFfiEventParser::~FLiveKitFfiEventParser() = default;

const livekit::proto::FfiEvent* FLiveKitFfiEventParser::Parse(const uint8* Data, size_t Size)
{
	if (!Data || Size > static_cast<size_t>(INT32_MAX))
	{
		return nullptr;
	}
	livekit::proto::FfiEvent& Parsed = *Event;
	const int32 NumBytes = static_cast<int32>(Size);
	if (Parsed.has_audio_stream_event() && Parsed.audio_stream_event().has_frame_received() && Parsed.unknown_fields().empty() &&
		Parsed.audio_stream_event().unknown_fields().empty())
	{
		// The last event was a frame: every field it set is cleared, its messages stay allocated.
		livekit::proto::AudioStreamEvent& Stream = *Parsed.mutable_audio_stream_event();
		Stream.clear_stream_handle();
		Stream.mutable_frame_received()->Clear();
		// The merged event is complete only when the bytes set every required field of the frame (or
		// replace it with another event), so nothing of the last frame is left; otherwise they are
		// parsed afresh. The merge itself logs nothing: only a fresh parse reports missing fields.
		google::protobuf::io::ArrayInputStream Input(Data, NumBytes);
		if (Parsed.MergePartialFromBoundedZeroCopyStream(&Input, NumBytes) && Parsed.IsInitialized())
		{
			return &Parsed;
		}
	}
	return Parsed.ParseFromArray(Data, NumBytes) ? &Parsed : nullptr;
}

void FLiveKitFfi::DispatchEvent(const uint8* Data, size_t Size)
{
	// Events are parsed and delivered one at a time under the delivery lock, so one kept parser
	// serves every library thread. A listener may cause an event on its own thread while it is called
	// (the lock is then held already): that one is parsed apart, so the event being delivered stays as
	// it is.
	UE::TScopeLock<FLiveKitDeliveryLock> Lock(ListenersLock);
	if (ListenersLock.IsNested())
	{
		FLiveKitFfiEventParser NestedParser;
		if (const livekit::proto::FfiEvent* Event = NestedParser.Parse(Data, Size))
		{
			DeliverEvent(*Event);
		}
		return;
	}
	if (const livekit::proto::FfiEvent* Event = Parser.Parse(Data, Size))
	{
		DeliverEvent(*Event);
	}
}

void FLiveKitFfi::DeliverEvent(const livekit::proto::FfiEvent& Event)
{
	if (Event.has_panic())
	{
		return;
	}
	if (Event.has_logs())
	{
		for (const livekit::proto::LogRecord& Record : Event.logs().records())
		{
			UE_LOG(LogVornicLiveKitFfi, Log, TEXT("[%s] %s"), UTF8_TO_TCHAR(Record.target().c_str()), *FRedaction::Text(UTF8_TO_TCHAR(Record.message().c_str())));
		}
		return;
	}
	for (ILiveKitFfiListener* Listener : Listeners)
	{
		Listener->OnFfiEvent(Event);
	}
}
