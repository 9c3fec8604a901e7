// Shared by the online-service tests: the game thread's frame (game-thread queue, then the core
// ticker, which ticks the subsystem and the chat connections), a log watch, and settings.
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace VornicOnlineTests
{
	inline void Frame()
	{
		FGameThreadQueue::Drain();
		FTSTicker::GetCoreTicker().Tick(0.01f);
		FGameThreadQueue::Drain();
	}

	// Frames until Done holds; false when the real-time bound ran out first.
	inline bool FramesUntil(const std::function<bool()>& Done, double Seconds = 60.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			Frame();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return true;
	}

	inline void Frames(double Seconds)
	{
		FramesUntil([] { return false; }, Seconds);
	}

	inline void SetSetting(const TCHAR* Section, const TCHAR* Key, const FString& Value)
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetString(Section, Key, *Value, GEngineIni);
	}

	// Every log line while it lives.
	class FLogWatch : public FOutputDevice
	{
	public:
		FLogWatch() { GLog->AddOutputDevice(this); }
		~FLogWatch() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.Add(Message);
		}
		bool Contains(const FString& Text) const
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			for (const FString& Line : Lines)
			{
				if (Line.Contains(Text))
				{
					return true;
				}
			}
			return false;
		}

	private:
		mutable std::mutex Mutex;
		TArray<FString> Lines;
	};
}
