/*
 * Starts a frame-rendering run only after its launch options and output folder pass, then watches
 * whether the scene opens. StartIfAsked checks the options, proves that the folder can be written,
 * and returns a run object whose ticker polls the scene until a pawn starts, opening fails or time
 * runs out. Refusals and failures are logged and end the program with an exit status. bPawnStarted
 * and bFailed decide both when the ticker stops and what the destructor still reports. The
 * destructor also removes a folder this run made if no file came into it.
 */
#include "System/VornicDirectorCameraRun.h"

#include "Engine/GameInstance.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicSceneSummary.h"

#include <charconv>
#include <filesystem>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicDirectorCameraRun, Log, All);

namespace
{
	namespace fs = std::filesystem;

	// The whole text as one number (an optional sign, then digits), in the C locale whatever the user's.
	template <typename T>
	bool ParseWholeText(const FString& Text, T& Out)
	{
		const std::string S(TCHAR_TO_UTF8(*Text));
		const char* Begin = S.c_str();
		const char* End = Begin + S.size();
		// from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over
		// here.
		if (Begin != End && *Begin == '+')
		{
			++Begin;
		}
		const auto Result = std::from_chars(Begin, End, Out);
		// Parsing must reach the end of the text: "12a" stops at the "a" and is refused, as is a
		// lone "+".
		return Begin != End && Result.ec == std::errc() && Result.ptr == End;
	}

	// A whole number that fits 32 bits.
	bool ParseWhole(const FString& Text, int64& Out)
	{
		// Parsing into 64 bits first lets 3000000000 be read and then refused by range. Out may
		// already hold the value when this returns false.
		return ParseWholeText(Text, Out) && Out >= MIN_int32 && Out <= MAX_int32;
	}

	bool ParseNumber(const FString& Text, double& Out)
	{
		// from_chars also reads "inf" and "nan", which the finite test turns away.
		return ParseWholeText(Text, Out) && FMath::IsFinite(Out);
	}

	FString Given(const FLaunchData& Launch, const TCHAR* Key)
	{
		return Launch.GetArgValue(Key, FString());
	}
}

// Returns an empty string when every option is acceptable, otherwise the message for the first one
// that is not. It changes nothing, so it can run before the output folder is touched.
FString FVornicDirectorCameraRun::CheckOptions(const FLaunchData& Launch)
{
	// Frame numbers.
	int64 Frames[2] = {0, 0};
	const TCHAR* const FrameKeys[] = {TEXT("startframe"), TEXT("endframe")};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const FString Text = Given(Launch, FrameKeys[Index]);
		if (Text.IsEmpty())
		{
			// An option left out keeps frame 0. With -startframe=5 and no -endframe the pair is 5
			// and 0, which the order check below refuses outside a 360 run.
			continue;
		}
		if (!ParseWhole(Text, Frames[Index]) || Frames[Index] < 0)
		{
			return FString::Printf(TEXT("-%s=%s is not a frame number (a whole number, 0 or more)"), FrameKeys[Index], *Text);
		}
	}
	// A 360 run numbers its panoramas by camera and ignores the frame range.
	if (Launch.NavigationMode != ENavigationMode::eDirectorCamera360 && Frames[0] > Frames[1])
	{
		return FString::Printf(TEXT("-startframe=%lld comes after -endframe=%lld: the first frame must not be after the last"), (long long)Frames[0],
			(long long)Frames[1]);
	}

	// The frame size: each side given is drawn; a side not given is the view's.
	const TCHAR* const SideKeys[] = {TEXT("RenderWidth"), TEXT("RenderHeight")};
	const TCHAR* const SideNames[] = {TEXT("width"), TEXT("height")};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const FString Text = Given(Launch, SideKeys[Index]);
		int64 Side = 0;
		// Side is compared only after a successful parse; 1 and MaxFrameSide themselves are
		// accepted.
		if (!Text.IsEmpty() && (!ParseWhole(Text, Side) || Side < 1 || Side > MaxFrameSide))
		{
			return FString::Printf(TEXT("-%s=%s is not a frame %s the director camera can draw (1 to %d pixels)"), SideKeys[Index], *Text,
				SideNames[Index], MaxFrameSide);
		}
	}

	const FString FieldOfView = Given(Launch, TEXT("FOV"));
	double Degrees = 0.0;
	// Both limits are exclusive: 179.9 passes, while 0 and 180 are refused.
	if (!FieldOfView.IsEmpty() && (!ParseNumber(FieldOfView, Degrees) || Degrees <= 0.0 || Degrees >= 180.0))
	{
		return FString::Printf(TEXT("-FOV=%s is not a field of view in degrees (more than 0, less than 180)"), *FieldOfView);
	}
	return FString();
}

// Proves that the folder is writable by creating and deleting a small file in it. OutReason is set
// only on failure and OutStamp only on success; OutMade is written only if this call had to make a
// folder.
bool FVornicDirectorCameraRun::PrepareOutputFolder(const FString& Folder, FString& OutReason, FDateTime& OutStamp, FString* OutMade)
{
	const FString Where = Folder.IsEmpty() ? FString(TEXT(".")) : Folder;
	IFileManager& Files = IFileManager::Get();
	if (!Files.DirectoryExists(*Where))
	{
		// The outermost folder that is missing is the one this call makes.
		FString Outermost = FPaths::ConvertRelativePathToFull(Where);
		// Walks up until a parent exists. For /a/b/c with only /a present, Outermost ends as /a/b,
		// so a later cleanup covers the whole new branch.
		for (FString Parent = FPaths::GetPath(Outermost); !Parent.IsEmpty() && !Files.DirectoryExists(*Parent); Parent = FPaths::GetPath(Parent))
		{
			Outermost = Parent;
		}
		if (!Files.MakeDirectory(*Where, true))
		{
			OutReason = TEXT("the folder cannot be made");
			return false;
		}
		if (OutMade)
		{
			*OutMade = Outermost;
		}
	}
	// The proof file is this run's own, so removing it touches nothing of the user's.
	const FString Proof = FPaths::Combine(Where, FString::Printf(TEXT(".vornic-frames-%u"), FPlatformProcess::GetCurrentProcessId()));
	if (!FFileHelper::SaveStringToFile(FString(), *Proof, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		OutReason = TEXT("no file can be written there");
		return false;
	}
	// The stamp is the file system's own time for the proof file, so it must be read before the
	// file is deleted.
	OutStamp = Files.GetTimeStamp(*Proof);
	Files.Delete(*Proof);
	return true;
}

// Null means either that no director camera was asked for or that the run was refused; in the
// second case an exit has already been requested. Options are checked first, so a refused command
// line leaves no new folder behind.
TSharedPtr<FVornicDirectorCameraRun> FVornicDirectorCameraRun::StartIfAsked(UGameInstance* InGameInstance, const FLaunchData& Launch)
{
	if (Launch.NavigationMode != ENavigationMode::eDirectorCamera && Launch.NavigationMode != ENavigationMode::eDirectorCamera360)
	{
		return nullptr;
	}
	if (const FString Refused = CheckOptions(Launch); !Refused.IsEmpty())
	{
		UE_LOG(LogVornicDirectorCameraRun, Error, TEXT("%s"), *Refused);
		FPlatformMisc::RequestExitWithStatus(false, RefusedStatus, TEXT("FVornicDirectorCameraRun"));
		return nullptr;
	}
	FString Reason;
	FDateTime Stamp;
	FString Made;
	if (!PrepareOutputFolder(Launch.DirectorCameraData.OutputFolder, Reason, Stamp, &Made))
	{
		UE_LOG(LogVornicDirectorCameraRun, Error, TEXT("The director camera cannot write frames into %s: %s"),
			Launch.DirectorCameraData.OutputFolder.IsEmpty() ? TEXT("the working folder") : *Launch.DirectorCameraData.OutputFolder, *Reason);
		FPlatformMisc::RequestExitWithStatus(false, FailedStatus, TEXT("FVornicDirectorCameraRun"));
		return nullptr;
	}
	// Made is empty when the folder already existed, which keeps the destructor from removing it.
	return MakeShared<FVornicDirectorCameraRun>(InGameInstance, Launch.Scene, Made);
}

FVornicDirectorCameraRun::FVornicDirectorCameraRun(UGameInstance* InGameInstance, const FString& InScene, const FString& InMadeFolder)
	: GameInstance(InGameInstance), Scene(InScene), MadeFolder(InMadeFolder), StartSeconds(FPlatformTime::Seconds())
{
	// The ticker holds a bare this pointer, so the destructor must remove it. A delay of 0 calls
	// Tick on every pass of the core ticker.
	TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("DirectorCameraRun"), 0.0f, [this](float DeltaSeconds) { return Tick(DeltaSeconds); });
}

FVornicDirectorCameraRun::~FVornicDirectorCameraRun()
{
	FTSTicker::RemoveTicker(TickHandle);
	// Reached with neither flag set when the program closes while the scene is still loading;
	// without this the exit status would not show that frames are missing.
	if (!bPawnStarted && !bFailed)
	{
		UE_LOG(LogVornicDirectorCameraRun, Error, TEXT("The director camera was stopped before the scene %s opened: no frame was written"), *Scene);
		FPlatformMisc::RequestExitWithStatus(false, FailedStatus, TEXT("FVornicDirectorCameraRun"));
	}
	// A folder made for frames that never came would be left behind empty. Only folders are
	// removed, and only when no file at all lies inside.
	if (!MadeFolder.IsEmpty())
	{
		std::error_code Error;
		const fs::path Made(TCHAR_TO_UTF8(*MadeFolder));
		bool bEmpty = fs::is_directory(Made, Error);
		for (fs::recursive_directory_iterator It(Made, Error), End; bEmpty && !Error && It != End; It.increment(Error))
		{
			// is_directory follows links, so a link to a folder needs the second test to count as
			// content and stop the removal.
			bEmpty = It->is_directory(Error) && !It->is_symlink(Error);
		}
		if (bEmpty && !Error)
		{
			fs::remove_all(Made, Error);
		}
	}
}

void FVornicDirectorCameraRun::Fail(const FString& Line)
{
	// Keeps Tick from polling again and the destructor from reporting a second failure.
	bFailed = true;
	UE_LOG(LogVornicDirectorCameraRun, Error, TEXT("%s"), *Line);
	FPlatformMisc::RequestExitWithStatus(false, FailedStatus, TEXT("FVornicDirectorCameraRun"));
}

// Returning false takes the ticker off the queue; true asks for another call.
bool FVornicDirectorCameraRun::Tick(float /*DeltaSeconds*/)
{
	if (bPawnStarted || bFailed)
	{
		return false;
	}
	if (Scene.IsEmpty())
	{
		Fail(TEXT("The director camera has no scene to render: give -scene=<file>"));
		return false;
	}
	UGameInstance* Instance = GameInstance.Get();
	FString Reason;
	// A known failure is tested before the timeout, so the log gives its reason instead of the
	// elapsed limit.
	if (FVornicSceneSummary::GetOpening(Instance ? Instance->GetWorld() : nullptr, Reason) == EVornicSceneOpening::Failed)
	{
		Fail(FVornicSceneSummary::DidNotOpenLine(Scene, Reason));
		return false;
	}
	if (FPlatformTime::Seconds() - StartSeconds > OpenTimeoutSeconds)
	{
		Fail(FString::Printf(TEXT("The scene %s did not open within %.0f s"), *Scene, OpenTimeoutSeconds));
		return false;
	}
	return true;
}
