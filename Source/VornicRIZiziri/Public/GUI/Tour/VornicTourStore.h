// The tours the user has already seen, kept in tours.txt (one id a line) in the data directory, so
// that each tour runs once per installation until the user replays the guides. Read once per
// process; every change is written at once (an empty set deletes the file).
#pragma once

#include "CoreMinimal.h"

class VORNICRIZIZIRI_API FVornicTourStore
{
public:
	static const FName Portal;
	static const FName SceneDesktop;
	static const FName SceneMobile;
	static const FName SceneVR;
	static const FName SceneAR;

	static FString GetFilePath();
	// The completed set, read from the file on the first call of the process.
	static TSet<FName>& Load();
	// Whether this process has read the file yet.
	static bool IsLoaded();
	static void Save();
	static bool IsDone(const FName& TourId);
	// Adds the id and saves when it was not there; nothing (no write) when it was.
	static void MarkDone(const FName& TourId);
	// Every tour counts as not seen again; the file is deleted.
	static void ResetAll();

	// The largest tours.txt that is read.
	static constexpr int64 MaxFileBytes = 256 * 1024;
};
