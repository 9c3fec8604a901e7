// FOutputDeviceFile: writes log lines to a text file (UTF-8), one formatted line per message.
#pragma once

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <memory>

class CORE_API FOutputDeviceFile : public FOutputDevice
{
public:
	// Opens nothing yet: the file is created on the first line (or by Open).
	explicit FOutputDeviceFile(const FString& InFilename, bool bInBackupOldFile = true);
	~FOutputDeviceFile() override;

	// Creates the folder and the file now; returns false when that fails. Keeps an existing file as
	// "<Name>-backup-<time stamp>.log" when asked to.
	bool Open();
	bool IsOpened() const;
	const FString& GetFilename() const { return Filename; }

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;
	void TearDown() override;

private:
	struct FImpl;
	FString Filename;
	bool bBackupOldFile;
	std::unique_ptr<FImpl> Impl;
};
