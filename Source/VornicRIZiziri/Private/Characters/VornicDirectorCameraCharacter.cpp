/*
 * Renders a scene unattended into numbered images and ends the process with a status that tells
 * whether the run succeeded. BeginPlay takes the settings from the game state, applies them and
 * ends the run early if they do not fit the scene or the folder cannot be written. After a
 * warm-up, Tick requests one image at a time for an animation or a still scene; for 360 panoramas,
 * Tick takes the first camera and onCaptureDone each one after it. FrameIndex is the next frame or
 * camera throughout. Once bExitRequested is set, Tick stops working and EndPlay reports nothing
 * more.
 */
#include "Characters/VornicDirectorCameraCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/CapsuleComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "Framework/Notifications/NotificationManager.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformMisc.h"
#include "Misc/Paths.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicDirectorCameraRun.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameState.h"
#include "HAL/FileManager.h"
#include "TimerManager.h"
#include "UnrealClient.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDirectorCamera, Log, All);

namespace
{
	// Render settings of the offline frames, in the order they are applied.
	const TCHAR* const DirectorRenderCommands[] = {
		TEXT("r.AntiAliasingMethod 4"),
		TEXT("r.DynamicGlobalIlluminationMethod 1"),
		TEXT("r.ReflectionMethod 1"),
		TEXT("r.ScreenPercentage 200"),
	};
	// Both are relative to the scene node the camera is attached to, and differ only in the sign
	// of the pitch.
	const FRotator SingleCameraRotation(-90.0, 0.0, 90.0);
	const FRotator Camera360Rotation(90.0, 0.0, 90.0);
}

AVornicDirectorCameraCharacter::AVornicDirectorCameraCharacter()
{
	PrimaryActorTick.bCanEverTick = true;
	if (UCapsuleComponent* Capsule = GetCapsuleComponent())
	{
		Capsule->InitCapsuleSize(21.0f, 90.0f);
		// No half height: a sphere of the radius.
		Capsule->SetCapsuleSize(21.0f, 21.0f);
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->bOrientRotationToMovement = true;
		Movement->RotationRate = FRotator(0.0, 640.0, 0.0);
		Movement->SetPlaneConstraintEnabled(true);
		Movement->bSnapToPlaneAtStart = true;
		Movement->bCheatFlying = true;
		// Flying keeps gravity from pulling the pawn, and the camera on it, out of place during
		// the run.
		Movement->SetMovementMode(MOVE_Flying);
	}
	FPSCameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("FPSCameraComponent"));
	FPSCameraComponent->SetupAttachment(GetCapsuleComponent());
	FPSCameraComponent->bLockToHmd = false;
	// The view has to follow the node the camera is attached to; with control rotation on, the
	// controller's rotation would replace it.
	FPSCameraComponent->SetUsePawnControlRotation(false);
	FPSCameraComponent->SetRelativeLocation(FVector(0.0, 0.0, 84.96));
	// The roll is given in degrees as the value of a right angle in radians.
	FPSCameraComponent->SetRelativeRotation(FRotator(0.0, 0.0, -1.5707964));
}

// Folder "D:\out" and frame 12 give "D:/out/Vornic000012.png". Padding to six digits keeps the
// files in frame order when sorted by name.
FString AVornicDirectorCameraCharacter::GetFramePath(const FString& Folder, int32 Frame)
{
	return FPaths::Combine(Folder.Replace(TEXT("\\"), TEXT("/"), ESearchCase::CaseSensitive), FString(TEXT("Vornic")))
		+ FString::Printf(TEXT("%06d.png"), Frame);
}

void AVornicDirectorCameraCharacter::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Started before any check. Tick does nothing until it fires, and a run refused below stays
	// idle because EndRun sets bExitRequested.
	World->GetTimerManager().SetTimer(WarmupTimer, this, &AVornicDirectorCameraCharacter::OnWarmupTimerEnd, WarmupSeconds, false);

	AVornicViewerGameState* GameState = World->GetGameState<AVornicViewerGameState>();
	UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	FVornicDirectorCameraData Settings;
	if (IsValid(GameState))
	{
		Settings = GameState->DirectorCameraData;
	}
	bRender360Mode = Settings.bRender360;
	StartFrame = Settings.StartFrame;
	EndFrame = Settings.EndFrame;
	OutputFolder = Settings.OutputFolder;
	// From here this pawn reports how the run ends.
	bRunStarted = true;
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance()); GameInstance && GameInstance->DirectorCameraRun)
	{
		GameInstance->DirectorCameraRun->OnPawnStarted();
	}

	APlayerController* First = VornicLocalPlayer::GetController(World);
	if (First)
	{
		// Sent before the first frame is requested, so all frames share these settings. Without a
		// local player controller they are not applied.
		for (const TCHAR* Command : DirectorRenderCommands)
		{
			UE_LOG(LogVornicDirectorCamera, Log, TEXT("%s"), Command);
			First->ConsoleCommand(Command, true);
		}
	}

	// Ids that lead to no valid node are skipped while the order is kept. cams is then shorter
	// than CameraIds, which is how CheckAgainstScene notices a missing camera.
	for (const FVornicGUID& Id : Settings.CameraIds)
	{
		FVornicEntityRef* Ref = Data ? Data->GetEntityRef(Id) : nullptr;
		AVornicTransformNode* Node = Ref && Ref->IsUObject() ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
		if (IsValid(Node))
		{
			cams.Add(Node);
		}
	}
	// Only a run with exactly one named camera is attached here. With none or several, the view
	// stays on the pawn, and a 360 run moves it later in AttachTo360Camera.
	if (Settings.CameraIds.Num() == 1 && cams.Num() == 1 && cams[0]->GetRootComponent())
	{
		FPSCameraComponent->AttachToComponent(cams[0]->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
		FPSCameraComponent->SetRelativeLocation(FVector::ZeroVector);
		FPSCameraComponent->SetRelativeRotation(SingleCameraRotation);
	}
	// Checked before the output folder is prepared, so a refused run leaves the disk alone. Its
	// status differs from that of a run that failed.
	if (const FString Refused = CheckAgainstScene(Settings, Main && IsValid(Main->MainAnimation) ? Main->MainAnimation : nullptr); !Refused.IsEmpty())
	{
		EndRun(FVornicDirectorCameraRun::RefusedStatus, Refused);
		return;
	}
	FString Unwritable;
	// Also fills RunStamp, which CountWrittenFrames needs to tell this run's files from older
	// ones.
	if (!FVornicDirectorCameraRun::PrepareOutputFolder(OutputFolder, Unwritable, RunStamp))
	{
		EndRun(FVornicDirectorCameraRun::FailedStatus, FString::Printf(TEXT("The director camera cannot write frames into %s: %s"), *OutputFolder, *Unwritable));
		return;
	}
	// Only an animation begins at StartFrame. A still scene counts from 0, and in a 360 run
	// FrameIndex is an index into cams, where a start frame would skip cameras.
	if (Main && Main->MainAnimation && !bRender360Mode)
	{
		FrameIndex = StartFrame;
	}
	RenderWidth = Settings.RenderWidth;
	RenderHeight = Settings.RenderHeight;
	// The first player controller's field of view (a field of view of 0 leaves the view's own).
	if (Settings.FOV > 0.0f && First)
	{
		First->FOV(Settings.FOV);
	}
	// Pop-up notifications would land in the frames.
	FSlateNotificationManager::Get().SetAllowNotifications(false);
	UE_LOG(LogVornicDirectorCamera, Log, TEXT("Director camera: frames from %d into \"%s\" at %d x %d, viewed from %s"), FrameIndex, *OutputFolder,
		RenderWidth, RenderHeight, *FPSCameraComponent->GetComponentLocation().ToString());
}

void AVornicDirectorCameraCharacter::OnWarmupTimerEnd()
{
	bWarmupDone = true;
}

FString AVornicDirectorCameraCharacter::CheckAgainstScene(const FVornicDirectorCameraData& Settings, const AVornicAnimationSequence* Sequence) const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	TArray<FString> Given;
	if (GameInstance && GameInstance->LaunchData)
	{
		// Empty entries are kept, so each position in Given still matches the same position in
		// CameraIds.
		GameInstance->LaunchData->GetArgValue(TEXT("camid"), FString()).ParseIntoArray(Given, TEXT(","), false);
	}
	// Each named camera must be there: a frame from a camera left out is not the frame asked for.
	// The 360 run visits the cameras that are there (one panorama each) and, without any, ends on
	// its first frame as at the end of its list.
	if (cams.Num() != Settings.CameraIds.Num())
	{
		for (int32 Index = 0; Index < Settings.CameraIds.Num(); ++Index)
		{
			const FVornicGUID& Id = Settings.CameraIds[Index];
			// Reports the text the user typed for this camera if there is one, otherwise the id. A
			// normal run stops at the first missing camera; a 360 run logs each of them and goes
			// on.
			if (!cams.ContainsByPredicate([&Id](const AVornicTransformNode* Node) { return IsValid(Node) && Node->GetEntityGuid() == Id; }))
			{
				const FString Missing = FString::Printf(TEXT("-camid=%s names no camera of the scene"),
					Given.IsValidIndex(Index) ? *Given[Index].TrimStartAndEnd() : *Id.ToString());
				if (!bRender360Mode)
				{
					return Missing;
				}
				UE_LOG(LogVornicDirectorCamera, Warning, TEXT("%s: it is left out of the 360 frames"), *Missing);
			}
		}
	}
	if (bRender360Mode)
	{
		// The 360 run numbers its panoramas by camera: frame options play no part in it.
		if (Settings.StartFrame != 0 || Settings.EndFrame != 0)
		{
			UE_LOG(LogVornicDirectorCamera, Warning, TEXT("-startframe= and -endframe= do not apply to 360 frames and are ignored: each camera of -camid= gives one panorama"));
		}
		return FString();
	}
	if (!Sequence && Settings.StartFrame != 0)
	{
		return FString::Printf(TEXT("-startframe=%d does not apply: the scene has no main animation (a still scene's frames are numbered from 0; "
									"without -startframe= it gives frames 0 to %d)"),
			Settings.StartFrame, Settings.EndFrame);
	}
	// A first frame after the animation's end leaves nothing to render: refused as a reversed range
	// is, rather than ending at once with no frame written and a success status.
	if (Sequence && Settings.StartFrame > Sequence->GetFullRangeEndFrame())
	{
		// With a last frame of 100, a start of 101 is refused, while a start of 100 gives one
		// frame.
		return FString::Printf(TEXT("-startframe=%d is after the main animation's last frame %d"), Settings.StartFrame, Sequence->GetFullRangeEndFrame());
	}
	return FString();
}

int32 AVornicDirectorCameraCharacter::GetPlannedFrameCount() const
{
	if (bRender360Mode)
	{
		return cams.Num();
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	if (Main && IsValid(Main->MainAnimation))
	{
		// Both ends count: start 10, end 50 and an animation ending at 40 give 40 - 10 + 1 = 31. A
		// reversed range would be negative and becomes 0.
		return FMath::Max(0, FMath::Min(EndFrame, Main->MainAnimation->GetFullRangeEndFrame()) - StartFrame + 1);
	}
	// A still scene is numbered from 0, so an end frame of 4 means five frames.
	return EndFrame + 1;
}

int32 AVornicDirectorCameraCharacter::CountWrittenFrames() const
{
	int32 Written = 0;
	for (const FString& Path : RequestedFrames)
	{
		const FDateTime Stamp = IFileManager::Get().GetTimeStamp(*Path);
		// A missing file has the minimum time stamp. One older than RunStamp was left by an
		// earlier run into the same folder and does not count as written.
		Written += Stamp != FDateTime::MinValue() && Stamp >= RunStamp ? 1 : 0;
	}
	return Written;
}

void AVornicDirectorCameraCharacter::EndRun(uint8 Status, const FString& Line)
{
	// Set first, so that the EndPlay that follows during shutdown does not report a second
	// failure.
	bExitRequested = true;
	UE_LOG(LogVornicDirectorCamera, Error, TEXT("%s"), *Line);
	// The first failure's status stands.
	const bool bFailedBefore = IsEngineExitRequested() && FPlatformMisc::GetRequestedExitCode() != 0;
	// If an exit with status 3 is already under way, 3 is kept; a requested exit with status 0 is
	// replaced by Status. The exit is not forced, so the engine still shuts down in its normal
	// order.
	FPlatformMisc::RequestExitWithStatus(false, bFailedBefore ? FPlatformMisc::GetRequestedExitCode() : Status, TEXT("DirectorCamera"));
}

void AVornicDirectorCameraCharacter::RequestExit()
{
	// Both Tick and onCaptureDone can get here, and a run that has already ended must keep its
	// first result.
	if (bExitRequested)
	{
		return;
	}
	// 360 panoramas are written by the capture content, not by the screenshot requests counted here.
	const int32 Written = CountWrittenFrames();
	// A run that requested no frames passes this test, as 0 is not less than 0, and ends as a
	// success.
	if (!bRender360Mode && Written < RequestedFrames.Num())
	{
		EndRun(FVornicDirectorCameraRun::FailedStatus, FString::Printf(TEXT("%d of %d frames were not written to %s"), RequestedFrames.Num() - Written,
			RequestedFrames.Num(), OutputFolder.IsEmpty() ? TEXT("the working folder") : *OutputFolder));
		return;
	}
	bExitRequested = true;
	// FrameIndex is the next frame (or camera): the last one done is the one before it.
	if (FrameIndex > 0)
	{
		UE_LOG(LogVornicDirectorCamera, Log, TEXT("Director camera finished after frame %d"), FrameIndex - 1);
	}
	else
	{
		UE_LOG(LogVornicDirectorCamera, Log, TEXT("Director camera finished: there was no frame to render"));
	}
	FPlatformMisc::RequestExit(false, TEXT("DirectorCamera"));
}

void AVornicDirectorCameraCharacter::EndPlay(const EEndPlayReason::Type Reason)
{
	// Reached when the pawn goes away in the middle of a run, for example when its world is
	// closed. The exit status then shows a failure instead of a finished run.
	if (bRunStarted && !bExitRequested)
	{
		EndRun(FVornicDirectorCameraRun::FailedStatus, FString::Printf(TEXT("The director camera was stopped after %d of %d frames"),
			CountWrittenFrames(), GetPlannedFrameCount()));
	}
	Super::EndPlay(Reason);
}

void AVornicDirectorCameraCharacter::TakeFrameImage(int32 Frame)
{
	const FString Path = GetFramePath(OutputFolder, Frame);
	// Noted before the request is made, so a frame the engine does not write shows up as missing
	// in RequestExit.
	RequestedFrames.Add(Path);
	// A side not given is the view's.
	FIntPoint Size(RenderWidth, RenderHeight);
	// True when exactly one side is given. A width of 1920 with no height, in a view of 1280 x
	// 720, gives 1920 x 720.
	if ((Size.X > 0) != (Size.Y > 0))
	{
		int32 ViewX = 0;
		int32 ViewY = 0;
		if (const APlayerController* First = VornicLocalPlayer::GetController(GetWorld()))
		{
			First->GetViewportSize(ViewX, ViewY);
		}
		Size = FIntPoint(Size.X > 0 ? Size.X : ViewX, Size.Y > 0 ? Size.Y : ViewY);
	}
	if (Size.X <= 0 || Size.Y <= 0)
	{
		// No size given: the picture of the view as it is drawn.
		FScreenshotRequest::RequestScreenshot(Path, false, false);
		return;
	}
	// These are engine-wide values that the viewport reads at its next draw. A second request in
	// the same tick would overwrite the first, so Tick makes one per call.
	FHighResScreenshotConfig& Config = GetHighResScreenshotConfig();
	Config.FilenameOverride = Path;
	GScreenshotResolutionX = uint32(Size.X);
	GScreenshotResolutionY = uint32(Size.Y);
	GIsHighResScreenshot = true;
}

void AVornicDirectorCameraCharacter::AttachTo360Camera(AVornicTransformNode* Node)
{
	if (IsValid(Node) && Node->GetRootComponent())
	{
		FPSCameraComponent->AttachToComponent(Node->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
	}
	// Attaching keeps the offset the camera had before, so the position and rotation are set
	// afterwards to place it exactly on the node.
	FPSCameraComponent->SetRelativeLocation(FVector::ZeroVector);
	FPSCameraComponent->SetRelativeRotation(Camera360Rotation);
}

void AVornicDirectorCameraCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// The warm-up gives the scene time before the first image; the second flag stops further
	// requests while the engine is shutting down.
	if (!bWarmupDone || bExitRequested)
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	AVornicAnimationSequence* Sequence = Main && IsValid(Main->MainAnimation) ? Main->MainAnimation : nullptr;

	if (Sequence)
	{
		// The shorter of the two ranges wins. With end 50 and an animation ending at 40, image 40
		// is the last one, and the next tick finds 41 and ends the run.
		const int32 Limit = FMath::Min(EndFrame, Sequence->GetFullRangeEndFrame());
		if (FrameIndex > Limit)
		{
			RequestExit();
			return;
		}
		// Raised before the image is requested, so the file takes FrameIndex - 1: a run from 10
		// writes number 10 first and leaves 11 as the next index, which RequestExit relies on.
		++FrameIndex;
		Sequence->Seek(float(FrameIndex));
		TakeFrameImage(FrameIndex - 1);
		return;
	}
	if (!bRender360Mode)
	{
		if (FrameIndex > EndFrame)
		{
			RequestExit();
			return;
		}
		// Same counting as for an animation, without a seek: an end frame of 4 gives images 0 to
		// 4.
		++FrameIndex;
		TakeFrameImage(FrameIndex - 1);
		return;
	}
	// Each camera change sets this flag, and the next tick clears it after a full garbage
	// collection, so memory from the previous panorama does not pile up over a long list.
	if (render360)
	{
		CollectGarbage(RF_NoFlags, true);
		render360 = false;
		return;
	}
	// Only the first camera is taken here; the flag keeps later ticks from advancing, since the
	// following cameras wait for onCaptureDone.
	if (!bFirst360StepDone)
	{
		bFirst360StepDone = true;
		// Without a camera there is nothing to visit: the run ends as at the end of the list.
		if (!cams.IsValidIndex(FrameIndex))
		{
			RequestExit();
			return;
		}
		AttachTo360Camera(cams[FrameIndex]);
		render360 = true;
		++FrameIndex;
	}
}

void AVornicDirectorCameraCharacter::onCaptureDone(const TArray<FColor>& /*Left*/, const TArray<FColor>& /*Right*/)
{
	// The pixels are not used; the call only signals that a panorama is done. With two cameras,
	// Tick takes index 0, the first call takes index 1, and the second finds FrameIndex at 2 and
	// ends the run.
	if (FrameIndex >= cams.Num())
	{
		RequestExit();
		return;
	}
	AttachTo360Camera(cams[FrameIndex]);
	++FrameIndex;
	render360 = true;
}
