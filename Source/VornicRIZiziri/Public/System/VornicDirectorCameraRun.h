// A director-camera run seen from outside the pawn: it refuses options the camera cannot follow
// before anything loads, ends the run when the scene does not open (instead of leaving the error
// dialog waiting for a click nobody gives), and reports a run stopped before its pawn took over. From
// its start the director camera pawn reports its own end. Each refusal or failure is one error line
// and a non-zero exit status: 2 for options, 1 for a run that could not do its work. An output
// folder the run made and wrote no frame into is removed again when the run ends.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "UObject/WeakObjectPtr.h"

class UGameInstance;
struct FLaunchData;

class VORNICRIZIZIRI_API FVornicDirectorCameraRun
{
public:
	// Exit statuses of director-camera runs.
	static constexpr uint8 FailedStatus = 1;
	static constexpr uint8 RefusedStatus = 2;
	// The largest frame side, as the screenshot writer allows.
	static constexpr int32 MaxFrameSide = 16384;
	// How long the scene may take to open.
	static constexpr double OpenTimeoutSeconds = 300.0;

	// A run when the launch asks for a director camera; null otherwise, and null after a refusal
	// (the line is logged and the exit requested).
	static TSharedPtr<FVornicDirectorCameraRun> StartIfAsked(UGameInstance* GameInstance, const FLaunchData& Launch);

	// What is wrong with the launch's director-camera options, or empty: frame numbers, sizes and
	// the field of view must be numbers in their ranges, the first frame not after the last.
	static FString CheckOptions(const FLaunchData& Launch);
	// Makes the output folder when it is missing and proves that a file can be written there; false
	// with the reason otherwise. OutStamp is the proof file's time, the earliest a frame of this run
	// can carry. OutMade (when given) receives the outermost folder this call made, or empty.
	static bool PrepareOutputFolder(const FString& Folder, FString& OutReason, FDateTime& OutStamp, FString* OutMade = nullptr);

	FVornicDirectorCameraRun(UGameInstance* GameInstance, const FString& Scene, const FString& MadeFolder = FString());
	~FVornicDirectorCameraRun();
	FVornicDirectorCameraRun(const FVornicDirectorCameraRun&) = delete;
	FVornicDirectorCameraRun& operator=(const FVornicDirectorCameraRun&) = delete;

	// The director camera pawn has begun: it reports the run's end from now on.
	void OnPawnStarted() { bPawnStarted = true; }

private:
	bool Tick(float DeltaSeconds);
	void Fail(const FString& Line);

	TWeakObjectPtr<UGameInstance> GameInstance;
	FString Scene;
	// The outermost folder of the output folder that this run made; empty when it was there.
	FString MadeFolder;
	double StartSeconds = 0.0;
	bool bPawnStarted = false;
	bool bFailed = false;
	FTSTicker::FDelegateHandle TickHandle;
};
