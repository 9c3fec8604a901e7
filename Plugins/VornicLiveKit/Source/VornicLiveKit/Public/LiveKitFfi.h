// The process's binding of the voice library: finds and opens it by file name (the plug-in's
// Binaries/ThirdParty/LiveKitFfi/Linux folder, the executable's folder, then the loader's search
// path), initialises it, carries protocol requests across and hands every event to the listeners.
// Where the library is absent, Initialize fails and LastError says where it looked.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

#include <memory>

namespace livekit::proto
{
	class FfiRequest;
	class FfiResponse;
	class FfiEvent;
}

// Receives the library's events on the library's threads; the event lives only for the call.
class VORNICLIVEKIT_API ILiveKitFfiListener
{
public:
	virtual ~ILiveKitFfiListener() = default;
	virtual void OnFfiEvent(const livekit::proto::FfiEvent& Event) = 0;
};

// Parses serialised events into one event it keeps. Audio frames come about a hundred times a second
// per remote voice: after a frame, the next frame's fields are read into the same nested messages,
// emptied rather than freed, so a frame costs no allocation; any other event is parsed afresh. The
// result is the same as a fresh parse of the bytes.
class VORNICLIVEKIT_API FLiveKitFfiEventParser
{
public:
	FLiveKitFfiEventParser();
	~FLiveKitFfiEventParser();
	FLiveKitFfiEventParser(const FLiveKitFfiEventParser&) = delete;
	FLiveKitFfiEventParser& operator=(const FLiveKitFfiEventParser&) = delete;

	// The event, valid until the next call; null when the bytes do not parse (or lack a required field).
	const livekit::proto::FfiEvent* Parse(const uint8* Data, size_t Size);

private:
	std::unique_ptr<livekit::proto::FfiEvent> Event;
};

class VORNICLIVEKIT_API FLiveKitFfi
{
public:
	static FLiveKitFfi& Get();

	static constexpr const TCHAR* LibraryFileName = TEXT("liblivekit_ffi.so");
	static constexpr const char* SdkName = "unreal";
	static constexpr const char* SdkVersion = "0.12.79";

	// Loads the library when needed and initialises it once; false (LastError says why) when it
	// cannot be loaded or lacks its entry points.
	bool Initialize();
	// Drops the listeners and disposes the library's state; the library stays open.
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }
	const FString& GetLastError() const { return LastError; }
	// The places the library is looked for, in order.
	static TArray<FString> GetLibraryCandidates();

	// True when the request was delivered and its response parsed.
	bool Request(const livekit::proto::FfiRequest& InRequest, livekit::proto::FfiResponse& OutResponse);
	// Releases a library handle once; nothing for 0 or without the library.
	void DropHandle(uint64 Handle);

	void AddListener(ILiveKitFfiListener* Listener);
	void RemoveListener(ILiveKitFfiListener* Listener);
	// One serialised event from the library: logs go to the log, panics are dropped, the rest go to
	// every listener in order.
	void DispatchEvent(const uint8* Data, size_t Size);
	// Held while an event is delivered to the listeners (recursive: a listener may take it again). A
	// listener changes what its deliveries read under it: once the change is made, no delivery sees
	// what was there before.
	FCriticalSection& GetDeliveryLock() { return ListenersLock; }

private:
	FLiveKitFfi() = default;
	bool LoadLibrary();
	void DeliverEvent(const livekit::proto::FfiEvent& Event);

	bool bInitialized = false;
	void* LibraryHandle = nullptr;
	FString LastError;
	FCriticalSection RequestLock;
	FCriticalSection ListenersLock;
	TArray<ILiveKitFfiListener*> Listeners;
};
