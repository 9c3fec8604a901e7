// What the voice tests against the library's stand-in share: the stand-in's handle counters, engine
// frames run until a condition holds, and the main output's recent mix.
#pragma once

#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace VoiceTestSupport
{
	inline int LibraryCounter(const TCHAR* Name)
	{
		void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
		const auto Hook = Library ? reinterpret_cast<int (*)()>(FPlatformProcess::GetDllExport(Library, Name)) : nullptr;
		return Hook ? Hook() : -1;
	}
	// Library objects handed out and not released yet.
	inline int OpenHandles() { return LibraryCounter(TEXT("vornic_ffi_double_open_handles")); }
	// Releases of handles that were never handed out or were released already.
	inline int UnknownDrops() { return LibraryCounter(TEXT("vornic_ffi_double_unknown_drops")); }

	// Engine frames of 10 ms (which also run the capture and the mix), with a little real time for
	// the sockets in between.
	inline bool TickUntil(FTestWorld& Engine, const std::function<bool()>& Done, double Seconds = 10.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			Engine.Tick(0.01f);
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return true;
	}

	inline bool WaitUntil(const std::function<bool()>& Done, double Seconds = 10.0)
	{
		return VornicTests::WaitWithoutRunning(Done, Seconds);
	}

	// The first channel of the main output's last Seconds.
	inline std::vector<float> RecentOutput(double Seconds)
	{
		FAudioDevice* Device = FAudioDeviceManager::Get()->GetMainAudioDeviceRaw();
		std::vector<float> Out;
		if (!Device)
		{
			return Out;
		}
		const int32 Channels = FMath::Max(1, Device->GetDeviceOutputChannels());
		const TArray<float> Mix = Device->GetRecentOutput(Seconds);
		for (int32 I = 0; I + Channels <= Mix.Num(); I += Channels)
		{
			Out.push_back(Mix[I]);
		}
		return Out;
	}
}
