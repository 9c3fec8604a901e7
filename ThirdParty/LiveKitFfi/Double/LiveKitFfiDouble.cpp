// A stand-in of the voice library for tests: the FFI entry points with handles that are counted,
// a dispose request answered with its async id, and hooks (vornic_ffi_double_*) through which a test
// reads the counts and sends events to the registered callback. Messages are encoded by hand.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
	using FCallback = void (*)(const uint8_t*, size_t);
	std::mutex Mutex;
	FCallback Callback = nullptr;
	int Initialisations = 0;
	int Disposals = 0;
	bool bCaptureLogs = false;
	std::string SdkName;
	std::string SdkVersion;
	uint64_t NextHandle = 1;
	std::map<uint64_t, std::string> Handles;
	int DoubleDrops = 0;

	void PutVarint(std::string& Out, uint64_t Value)
	{
		while (Value >= 0x80)
		{
			Out.push_back(static_cast<char>((Value & 0x7f) | 0x80));
			Value >>= 7;
		}
		Out.push_back(static_cast<char>(Value));
	}

	bool GetVarint(const uint8_t*& At, const uint8_t* End, uint64_t& Value)
	{
		Value = 0;
		for (int Shift = 0; At < End && Shift < 64; Shift += 7)
		{
			const uint8_t Byte = *At++;
			Value |= static_cast<uint64_t>(Byte & 0x7f) << Shift;
			if (!(Byte & 0x80))
			{
				return true;
			}
		}
		return false;
	}

	// The field number of the request's first field (its oneof case), 0 when unreadable.
	uint32_t FirstField(const uint8_t* Data, size_t Size)
	{
		const uint8_t* At = Data;
		uint64_t Tag = 0;
		return Data && GetVarint(At, Data + Size, Tag) ? static_cast<uint32_t>(Tag >> 3) : 0;
	}
}

extern "C"
{
	__attribute__((visibility("default"))) void livekit_ffi_initialize(FCallback InCallback, bool bInCaptureLogs, const char* Sdk, const char* Version)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		Callback = InCallback;
		bCaptureLogs = bInCaptureLogs;
		SdkName = Sdk ? Sdk : "";
		SdkVersion = Version ? Version : "";
		++Initialisations;
	}

	// Answers a dispose request (FfiRequest field 2) with FfiResponse { dispose { async_id } }; any
	// other request is refused (0).
	__attribute__((visibility("default"))) uint64_t livekit_ffi_request(const uint8_t* Data, size_t Size, const uint8_t** OutData, size_t* OutSize)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (FirstField(Data, Size) != 2 || !OutData || !OutSize)
		{
			return 0;
		}
		std::string Inner;
		PutVarint(Inner, (1 << 3) | 0);
		PutVarint(Inner, 77);
		std::string Response;
		PutVarint(Response, (2 << 3) | 2);
		PutVarint(Response, Inner.size());
		Response += Inner;
		const uint64_t Handle = NextHandle++;
		std::string& Kept = Handles[Handle];
		Kept = Response;
		*OutData = reinterpret_cast<const uint8_t*>(Kept.data());
		*OutSize = Kept.size();
		return Handle;
	}

	__attribute__((visibility("default"))) bool livekit_ffi_drop_handle(uint64_t Handle)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (Handles.erase(Handle) == 0)
		{
			++DoubleDrops;
			return false;
		}
		return true;
	}

	__attribute__((visibility("default"))) void livekit_ffi_dispose()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		++Disposals;
		Callback = nullptr;
	}

	__attribute__((visibility("default"))) void livekit_ffi_initialize_android_context(void*) {}

	// Test hooks.
	__attribute__((visibility("default"))) int vornic_ffi_double_initialisations() { return Initialisations; }
	__attribute__((visibility("default"))) int vornic_ffi_double_disposals() { return Disposals; }
	__attribute__((visibility("default"))) bool vornic_ffi_double_capture_logs() { return bCaptureLogs; }
	__attribute__((visibility("default"))) const char* vornic_ffi_double_sdk() { return SdkName.c_str(); }
	__attribute__((visibility("default"))) const char* vornic_ffi_double_sdk_version() { return SdkVersion.c_str(); }
	__attribute__((visibility("default"))) int vornic_ffi_double_open_handles()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return static_cast<int>(Handles.size());
	}
	__attribute__((visibility("default"))) int vornic_ffi_double_unknown_drops() { return DoubleDrops; }
	// Sends serialised event bytes through the registered callback; false without one.
	__attribute__((visibility("default"))) bool vornic_ffi_double_emit(const uint8_t* Data, size_t Size)
	{
		FCallback Target = nullptr;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Target = Callback;
		}
		if (!Target)
		{
			return false;
		}
		Target(Data, Size);
		return true;
	}
}
