#include "Misc/OutputDeviceRedirector.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformMisc.h"
#include "Misc/OutputDeviceFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
	// Standard error: one formatted line per message. Once the run has failed (an exit with a failure
	// status was asked for), the routine lines of the shutdown stay off the terminal, so that the line
	// saying why is the last one there; warnings and errors still show, and log files keep everything.
	class FOutputDeviceStdErr final : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			const bool bRoutine = (Verbosity & ELogVerbosity::VerbosityMask) > ELogVerbosity::Warning;
			if (bRoutine && FPlatformMisc::GetRequestedExitCode() != 0)
			{
				return;
			}
			const FString Line = FormatLogLine(Verbosity, Category, Message, true);
			FTCHARToUTF8 Utf8(*Line, Line.Len());
			std::fwrite(Utf8.Get(), 1, static_cast<size_t>(Utf8.Length()), stderr);
			std::fputc('\n', stderr);
		}

		void Flush() override { std::fflush(stderr); }
	};

	// Set while this thread is inside the redirector's Serialize: a device that logs from its own
	// Serialize would otherwise recurse without end.
	thread_local bool bInsideSerialize = false;
}

struct FOutputDeviceRedirector::FImpl
{
	mutable std::recursive_mutex Mutex;
	std::vector<FOutputDevice*> Devices;
	FOutputDeviceStdErr StdErr;
	bool bStdErrEnabled = true;
	std::unique_ptr<FOutputDeviceFile> File;
};

FOutputDeviceRedirector::FOutputDeviceRedirector() : Impl(std::make_unique<FImpl>()) {}

FOutputDeviceRedirector::~FOutputDeviceRedirector() = default;

FOutputDeviceRedirector* FOutputDeviceRedirector::Get()
{
	// Never destroyed, so that lines logged during static destruction still have somewhere to go.
	static FOutputDeviceRedirector* Instance = new FOutputDeviceRedirector();
	return Instance;
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* OutputDevice)
{
	if (!OutputDevice || OutputDevice == this)
	{
		return;
	}
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	if (std::find(Impl->Devices.begin(), Impl->Devices.end(), OutputDevice) == Impl->Devices.end())
	{
		Impl->Devices.push_back(OutputDevice);
	}
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* OutputDevice)
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	std::erase(Impl->Devices, OutputDevice);
}

bool FOutputDeviceRedirector::IsRedirectingTo(FOutputDevice* OutputDevice) const
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	return std::find(Impl->Devices.begin(), Impl->Devices.end(), OutputDevice) != Impl->Devices.end();
}

bool FOutputDeviceRedirector::SetLogFilePath(const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	if (Impl->File)
	{
		if (Impl->File->GetFilename() == Filename && Impl->File->IsOpened())
		{
			return true;
		}
		Impl->File->TearDown();
		Impl->File.reset();
	}
	if (Filename.IsEmpty())
	{
		return true;
	}
	auto NewFile = std::make_unique<FOutputDeviceFile>(Filename);
	if (!NewFile->Open())
	{
		return false;
	}
	Impl->File = std::move(NewFile);
	return true;
}

FString FOutputDeviceRedirector::GetLogFilePath() const
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	return Impl->File ? Impl->File->GetFilename() : FString();
}

void FOutputDeviceRedirector::SetStandardErrorEnabled(bool bEnabled)
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	Impl->bStdErrEnabled = bEnabled;
}

void FOutputDeviceRedirector::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	if (bInsideSerialize)
	{
		return;
	}
	bInsideSerialize = true;
	{
		std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
		if (Impl->bStdErrEnabled)
		{
			Impl->StdErr.Serialize(Message, Verbosity, Category);
		}
		if (Impl->File)
		{
			Impl->File->Serialize(Message, Verbosity, Category);
		}
		// A copy: a device may remove itself (or others) while being called.
		const std::vector<FOutputDevice*> Devices = Impl->Devices;
		for (FOutputDevice* Device : Devices)
		{
			if (std::find(Impl->Devices.begin(), Impl->Devices.end(), Device) != Impl->Devices.end())
			{
				Device->Serialize(Message, Verbosity, Category);
			}
		}
	}
	bInsideSerialize = false;
}

void FOutputDeviceRedirector::Flush()
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	Impl->StdErr.Flush();
	if (Impl->File)
	{
		Impl->File->Flush();
	}
	for (FOutputDevice* Device : Impl->Devices)
	{
		Device->Flush();
	}
}

void FOutputDeviceRedirector::TearDown()
{
	std::lock_guard<std::recursive_mutex> Guard(Impl->Mutex);
	Impl->StdErr.Flush();
	if (Impl->File)
	{
		Impl->File->TearDown();
		Impl->File.reset();
	}
	const std::vector<FOutputDevice*> Devices = std::move(Impl->Devices);
	Impl->Devices.clear();
	for (FOutputDevice* Device : Devices)
	{
		Device->TearDown();
	}
}
