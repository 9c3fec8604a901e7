// The process's binding of the voice library: finds and opens it by file name (the plug-in's
// Binaries/ThirdParty/LiveKitFfi/Linux folder, the executable's folder, then the loader's search
// path), initialises it, carries protocol requests across and hands every event to the listeners.
// Where the library is absent, Initialize fails and LastError says where it looked.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace livekit::proto
{
	class FfiRequest;
	class FfiResponse;
	class FfiEvent;
}

// Receives the library's events on the library's threads, one at a time under the binding's delivery
// lock; the event lives only for the call.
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

// The lock held while an event is parsed and delivered, hundreds of times a second for each remote
// voice. Recursive: the thread that holds it takes it again with one comparison, and can tell that it
// did (IsNested), which is how a dispatch knows it runs inside another's delivery.
class FLiveKitDeliveryLock
{
public:
	FLiveKitDeliveryLock() = default;
	FLiveKitDeliveryLock(const FLiveKitDeliveryLock&) = delete;
	FLiveKitDeliveryLock& operator=(const FLiveKitDeliveryLock&) = delete;

	void Lock()
	{
		const std::thread::id Self = std::this_thread::get_id();
		// Only this thread ever stores its own id, so a relaxed read that sees it is this thread's hold.
		if (Owner.load(std::memory_order_relaxed) == Self)
		{
			++Depth;
			return;
		}
		Mutex.lock();
		Owner.store(Self, std::memory_order_relaxed);
		Depth = 1;
	}
	// Under the lock: whether this thread held it already when it took it last.
	bool IsNested() const { return Depth > 1; }
	void Unlock()
	{
		if (--Depth == 0)
		{
			Owner.store(std::thread::id(), std::memory_order_relaxed);
			Mutex.unlock();
		}
	}

private:
	std::mutex Mutex;
	std::atomic<std::thread::id> Owner{};
	int32 Depth = 0;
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
	// every listener in order, all under the delivery lock.
	void DispatchEvent(const uint8* Data, size_t Size);
	// Held while an event is parsed and delivered to the listeners (recursive: a listener may take it again). A
	// listener changes what its deliveries read under it: once the change is made, no delivery sees
	// what was there before.
	FLiveKitDeliveryLock& GetDeliveryLock() { return ListenersLock; }

private:
	FLiveKitFfi() = default;
	bool LoadLibrary();
	// Under the delivery lock.
	void DeliverEvent(const livekit::proto::FfiEvent& Event);

	bool bInitialized = false;
	void* LibraryHandle = nullptr;
	FString LastError;
	FCriticalSection RequestLock;
	FLiveKitDeliveryLock ListenersLock;
	TArray<ILiveKitFfiListener*> Listeners;
	// Under the delivery lock: the events' parser, kept between events.
	FLiveKitFfiEventParser Parser;
};
