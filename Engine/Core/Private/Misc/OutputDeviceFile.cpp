/*
 * Writes log lines as UTF-8 to a file that is opened by the first line or by an explicit Open. The
 * device moves from unopened to open to closed for good, and a failed open goes straight to the
 * last state. One mutex guards the handle and that state, and each public call takes it for
 * itself.
 */
#include "Misc/OutputDeviceFile.h"

#include "Containers/StringConv.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

struct FOutputDeviceFile::FImpl
{
	std::mutex Mutex;
	std::FILE* Handle = nullptr;
	bool bNoMoreWrites = false;
};

namespace
{
	std::filesystem::path ToPath(const FString& Filename)
	{
		return std::filesystem::path(std::string(TCHAR_TO_UTF8(*Filename)));
	}

	// "<Name>-backup-2024.05.01-10.00.00<.ext>" next to the file.
	std::filesystem::path BackupPathFor(const std::filesystem::path& Path)
	{
		const std::time_t Now = std::time(nullptr);
		std::tm Utc{};
		gmtime_r(&Now, &Utc);
		char Stamp[96];
		std::snprintf(Stamp, sizeof(Stamp), "%04d.%02d.%02d-%02d.%02d.%02d",
			Utc.tm_year + 1900, Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
		std::filesystem::path Backup = Path.parent_path() / (Path.stem().string() + "-backup-" + Stamp + Path.extension().string());
		// Two backups within one second would share a name, so _1, _2 and on up to _99 are tried
		// while the name is taken.
		for (int32 Suffix = 1; std::filesystem::exists(Backup) && Suffix < 100; ++Suffix)
		{
			Backup = Path.parent_path() / (Path.stem().string() + "-backup-" + Stamp + "_" + std::to_string(Suffix) + Path.extension().string());
		}
		return Backup;
	}
}

FOutputDeviceFile::FOutputDeviceFile(const FString& InFilename, bool bInBackupOldFile)
	: Filename(InFilename)
	, bBackupOldFile(bInBackupOldFile)
	, Impl(std::make_unique<FImpl>())
{
}

FOutputDeviceFile::~FOutputDeviceFile()
{
	TearDown();
}

bool FOutputDeviceFile::Open()
{
	std::lock_guard<std::mutex> Guard(Impl->Mutex);
	// Calling again while the file is open succeeds and leaves it alone, which is why Serialize
	// can call this for each line.
	if (Impl->Handle)
	{
		return true;
	}
	if (Impl->bNoMoreWrites || Filename.IsEmpty())
	{
		return false;
	}
	const std::filesystem::path Path = ToPath(Filename);
	std::error_code Error;
	if (Path.has_parent_path())
	{
		// The error is not looked at here: without the directory the fopen below fails and reports
		// it.
		std::filesystem::create_directories(Path.parent_path(), Error);
	}
	// Has to come before the fopen, whose "wb" mode empties an existing file.
	if (bBackupOldFile && std::filesystem::exists(Path, Error))
	{
		std::filesystem::rename(Path, BackupPathFor(Path), Error);
	}
	Impl->Handle = std::fopen(Path.c_str(), "wb");
	if (!Impl->Handle)
	{
		// Do not retry on every line.
		Impl->bNoMoreWrites = true;
		return false;
	}
	return true;
}

bool FOutputDeviceFile::IsOpened() const
{
	std::lock_guard<std::mutex> Guard(Impl->Mutex);
	return Impl->Handle != nullptr;
}

void FOutputDeviceFile::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	// Open takes and releases the mutex itself. The mutex is not recursive, so this call must stay
	// ahead of the guard below.
	if (!Open())
	{
		return;
	}
	const FString Line = FormatLogLine(Verbosity, Category, Message, true);
	FTCHARToUTF8 Utf8(*Line, Line.Len());
	std::lock_guard<std::mutex> Guard(Impl->Mutex);
	// Checked again because TearDown on another thread may have closed the file since Open
	// returned.
	if (Impl->Handle)
	{
		std::fwrite(Utf8.Get(), 1, static_cast<size_t>(Utf8.Length()), Impl->Handle);
		std::fputc('\n', Impl->Handle);
		// Lines reach the disk at once so that a crash keeps them.
		std::fflush(Impl->Handle);
	}
}

void FOutputDeviceFile::Flush()
{
	// Does not open the file: with nothing written yet there is nothing to flush.
	std::lock_guard<std::mutex> Guard(Impl->Mutex);
	if (Impl->Handle)
	{
		std::fflush(Impl->Handle);
	}
}

void FOutputDeviceFile::TearDown()
{
	std::lock_guard<std::mutex> Guard(Impl->Mutex);
	if (Impl->Handle)
	{
		std::fclose(Impl->Handle);
		Impl->Handle = nullptr;
	}
	// Closed for good: a later line must not reopen (and back up) the file.
	Impl->bNoMoreWrites = true;
}
