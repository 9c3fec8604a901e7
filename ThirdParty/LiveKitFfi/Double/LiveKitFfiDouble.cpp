// A stand-in of the voice library for tests: the FFI entry points with handles that are counted,
// a dispose request answered with its async id, audio processing modules (the far end's latest chunk
// is taken off each microphone frame of the same size: a crude echo canceller of its own), and hooks
// (vornic_ffi_double_*) through which a test reads what it was sent and sends events to the
// registered callback. Those messages are encoded and read by hand. Rooms are joined on the local
// voice room server (LiveKitFfiDoubleRoom.cpp, with the protocol's own messages).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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

	// The fields of one message: varints by field number, and length-delimited bytes.
	struct FFields
	{
		std::map<uint32_t, uint64_t> Numbers;
		std::map<uint32_t, std::string> Bytes;
	};

	bool ReadFields(const uint8_t* Data, size_t Size, FFields& Out)
	{
		const uint8_t* At = Data;
		const uint8_t* End = Data + Size;
		while (At < End)
		{
			uint64_t Tag = 0;
			uint64_t Value = 0;
			if (!GetVarint(At, End, Tag))
			{
				return false;
			}
			const uint32_t Field = static_cast<uint32_t>(Tag >> 3);
			switch (Tag & 7)
			{
			case 0:
				if (!GetVarint(At, End, Value))
				{
					return false;
				}
				Out.Numbers[Field] = Value;
				break;
			case 2:
				if (!GetVarint(At, End, Value) || Value > static_cast<uint64_t>(End - At))
				{
					return false;
				}
				Out.Bytes[Field].assign(reinterpret_cast<const char*>(At), static_cast<size_t>(Value));
				At += Value;
				break;
			default:
				return false;
			}
		}
		return true;
	}

	std::string Message(uint32_t Field, const std::string& Inner)
	{
		std::string Out;
		PutVarint(Out, (Field << 3) | 2);
		PutVarint(Out, Inner.size());
		return Out + Inner;
	}

	std::string Number(uint32_t Field, uint64_t Value)
	{
		std::string Out;
		PutVarint(Out, Field << 3);
		PutVarint(Out, Value);
		return Out;
	}

	// Audio processing: what the modules were asked.
	std::map<uint64_t, std::vector<int16_t>> FarEnd;
	std::vector<uint64_t> NewApmOptions;
	std::vector<int64_t> Delays;
	std::vector<uint32_t> ReverseSizes;
	std::vector<uint32_t> ReverseRates;
	int Processed = 0;

}

namespace LiveKitFfiDouble
{
	std::mutex& StateMutex() { return Mutex; }
	FCallback CurrentCallback()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return Callback;
	}
	// Under StateMutex.
	uint64_t NewHandle(const std::string& Kept)
	{
		const uint64_t Handle = NextHandle++;
		Handles[Handle] = Kept;
		return Handle;
	}
	bool HasHandle(uint64_t Handle) { return Handles.count(Handle) != 0; }
	const std::string& HandleBytes(uint64_t Handle) { return Handles[Handle]; }
	bool IsRoomRequest(uint32_t Kind);
	uint64_t RoomRequest(const uint8_t* Data, size_t Size, const uint8_t** OutData, size_t* OutSize);
	void CloseAllRooms();
}
using LiveKitFfiDouble::NewHandle;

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

	// Answers dispose (request field 2) and the audio processing requests (50-53); any other request
	// is refused (0).
	__attribute__((visibility("default"))) uint64_t livekit_ffi_request(const uint8_t* Data, size_t Size, const uint8_t** OutData, size_t* OutSize)
	{
		FFields Request;
		if (!Data || !OutData || !OutSize || !ReadFields(Data, Size, Request) || Request.Bytes.size() != 1)
		{
			return 0;
		}
		if (LiveKitFfiDouble::IsRoomRequest(Request.Bytes.begin()->first))
		{
			return LiveKitFfiDouble::RoomRequest(Data, Size, OutData, OutSize);
		}
		std::lock_guard<std::mutex> Lock(Mutex);
		const uint32_t Kind = Request.Bytes.begin()->first;
		FFields Inner;
		if (!ReadFields(reinterpret_cast<const uint8_t*>(Request.Bytes.begin()->second.data()), Request.Bytes.begin()->second.size(), Inner))
		{
			return 0;
		}
		std::string Response;
		switch (Kind)
		{
		case 2:
			Response = Message(2, Number(1, 77));
			break;
		case 50:
		{
			// The options as four bits: echo canceller, gain, high-pass, noise suppression.
			uint64_t Options = 0;
			for (uint32_t Field = 1; Field <= 4; ++Field)
			{
				Options |= (Inner.Numbers[Field] ? 1u : 0u) << (Field - 1);
			}
			NewApmOptions.push_back(Options);
			const uint64_t Apm = NewHandle("apm");
			Response = Message(49, Message(1, Message(1, Number(1, Apm))));
			break;
		}
		case 51:
		case 52:
		{
			const uint64_t Apm = Inner.Numbers[1];
			int16_t* Samples = reinterpret_cast<int16_t*>(static_cast<uintptr_t>(Inner.Numbers[2]));
			const size_t Count = Inner.Numbers[3] / 2;
			if (Handles.count(Apm) == 0 || !Samples)
			{
				return 0;
			}
			if (Kind == 52)
			{
				ReverseSizes.push_back(static_cast<uint32_t>(Inner.Numbers[3]));
				ReverseRates.push_back(static_cast<uint32_t>(Inner.Numbers[4]));
				FarEnd[Apm].assign(Samples, Samples + Count);
			}
			else
			{
				++Processed;
				const std::vector<int16_t>& Far = FarEnd[Apm];
				if (Far.size() == Count)
				{
					for (size_t I = 0; I < Count; ++I)
					{
						const int Value = Samples[I] - Far[I];
						Samples[I] = static_cast<int16_t>(Value < -32768 ? -32768 : Value > 32767 ? 32767 : Value);
					}
				}
			}
			Response = Message(Kind - 1, std::string());
			break;
		}
		case 53:
			Delays.push_back(static_cast<int64_t>(static_cast<int32_t>(Inner.Numbers[2])));
			Response = Message(52, std::string());
			break;
		default:
			return 0;
		}
		const uint64_t Handle = NewHandle(Response);
		const std::string& Kept = Handles[Handle];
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
		LiveKitFfiDouble::CloseAllRooms();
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
	__attribute__((visibility("default"))) int vornic_ffi_double_processed_frames() { return Processed; }
	// The latest module's options (bits: echo canceller, gain, high-pass, noise suppression), -1 when none.
	__attribute__((visibility("default"))) int64_t vornic_ffi_double_last_apm_options()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return NewApmOptions.empty() ? -1 : static_cast<int64_t>(NewApmOptions.back());
	}
	// The delays told so far, written to Out (at most Max); returns their number.
	__attribute__((visibility("default"))) int vornic_ffi_double_delays(int64_t* Out, int Max)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		for (int I = 0; I < Max && I < static_cast<int>(Delays.size()); ++I)
		{
			Out[I] = Delays[static_cast<size_t>(I)];
		}
		return static_cast<int>(Delays.size());
	}
	// The far-end chunks so far: their byte sizes and rates (at most Max); returns their number.
	__attribute__((visibility("default"))) int vornic_ffi_double_reverse_chunks(uint32_t* Sizes, uint32_t* Rates, int Max)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		for (int I = 0; I < Max && I < static_cast<int>(ReverseSizes.size()); ++I)
		{
			Sizes[I] = ReverseSizes[static_cast<size_t>(I)];
			Rates[I] = ReverseRates[static_cast<size_t>(I)];
		}
		return static_cast<int>(ReverseSizes.size());
	}
	// A frame buffer holding a copy of Size bytes, as the library hands decoded audio out: returns
	// its handle and points OutData at the kept bytes, which live until the handle is dropped.
	__attribute__((visibility("default"))) uint64_t vornic_ffi_double_lend(const uint8_t* Data, size_t Size, const uint8_t** OutData)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		const uint64_t Handle = NewHandle(std::string(reinterpret_cast<const char*>(Data), Size));
		*OutData = reinterpret_cast<const uint8_t*>(Handles[Handle].data());
		return Handle;
	}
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
