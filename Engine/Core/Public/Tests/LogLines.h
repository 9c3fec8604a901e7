// For tests that look at what was logged: every log line written while the object lives, from any
// thread.
#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreGlobals.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

#include <mutex>

namespace VornicTests
{
	class FLogLines : public FOutputDevice
	{
	public:
		FLogLines() { GLog->AddOutputDevice(this); }
		~FLogLines() override { GLog->RemoveOutputDevice(this); }
		FLogLines(const FLogLines&) = delete;
		FLogLines& operator=(const FLogLines&) = delete;

		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.Add(Message);
		}
		// Whether a line holds the text, in any letter case.
		bool Contains(const TCHAR* Text) const
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines.ContainsByPredicate([Text](const FString& Line) { return Line.Contains(Text); });
		}
		TArray<FString> Copy() const
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}

	private:
		mutable std::mutex Mutex;
		TArray<FString> Lines;
	};
}
