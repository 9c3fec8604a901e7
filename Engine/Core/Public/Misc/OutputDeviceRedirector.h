// FOutputDeviceRedirector: GLog, the device that hands each line to every registered output device.
#pragma once

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <memory>

class CORE_API FOutputDeviceRedirector final : public FOutputDevice
{
public:
	FOutputDeviceRedirector();
	~FOutputDeviceRedirector() override;

	// The process-wide instance (GLog). Created on first use, so logging works during static start-up.
	static FOutputDeviceRedirector* Get();

	// Registers a device (once; adding it again does nothing). The caller keeps ownership and removes
	// the device before destroying it.
	void AddOutputDevice(FOutputDevice* OutputDevice);
	void RemoveOutputDevice(FOutputDevice* OutputDevice);
	bool IsRedirectingTo(FOutputDevice* OutputDevice) const;

	// Writes every line also to this file (created with its folder; an earlier file is kept as
	// "<Name>-backup-<time stamp>.log"). An empty path stops file logging. Returns false when the
	// file cannot be opened. The engine loop sets <Saved>/Logs/<ProjectName>.log at start-up;
	// until then no file is written.
	bool SetLogFilePath(const FString& Filename);
	FString GetLogFilePath() const;

	// Turns the standard error device on or off (on by default).
	void SetStandardErrorEnabled(bool bEnabled);

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;
	// Flushes and detaches every device, including the built-in ones.
	void TearDown() override;

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};
