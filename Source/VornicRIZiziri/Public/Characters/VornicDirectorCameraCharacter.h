// The director camera: renders numbered PNG frames of the scene into a folder, stepping the main
// animation one frame per rendered frame (or visiting a list of camera nodes), then quits.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Character.h"
// The reflected camera list needs the whole node type.
#include "SceneNodes/VornicTransformNode.h"
#include "VornicDirectorCameraCharacter.generated.h"

class AVornicTransformNode;
class UCameraComponent;
struct FVornicDirectorCameraData;

UCLASS()
class VORNICRIZIZIRI_API AVornicDirectorCameraCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	AVornicDirectorCameraCharacter();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	// A run that ends before its last frame (a signal, a quit) exits with a failure status.
	void EndPlay(const EEndPlayReason::Type Reason) override;

	UFUNCTION()
	void OnWarmupTimerEnd();
	// Called by the 360 capture content after each capture: the next camera, or the end.
	UFUNCTION()
	void onCaptureDone(const TArray<FColor>& Left, const TArray<FColor>& Right);

	// The file of a frame: the folder (with "/" separators), "Vornic" and the six-digit number.
	static FString GetFramePath(const FString& OutputFolder, int32 Frame);

	UPROPERTY()
	UCameraComponent* FPSCameraComponent = nullptr;
	// Set when a 360 camera position was taken; the next frame collects garbage and clears it.
	UPROPERTY()
	bool render360 = false;
	UPROPERTY()
	TArray<AVornicTransformNode*> cams;

	int32 GetFrameIndex() const { return FrameIndex; }
	bool IsWarmupDone() const { return bWarmupDone; }
	bool IsRender360Mode() const { return bRender360Mode; }
	const FString& GetOutputFolder() const { return OutputFolder; }
	FIntPoint GetRenderSize() const { return FIntPoint(RenderWidth, RenderHeight); }

	// Rendering starts this long after start-up.
	static constexpr float WarmupSeconds = 1.5f;

private:
	// Requests the high-resolution screenshot of the frame.
	void TakeFrameImage(int32 Frame);
	// Moves the camera onto the next 360 camera node.
	void AttachTo360Camera(AVornicTransformNode* Node);
	// The end of the run: exit 0 when every requested frame was written, else one error line and a
	// failure status.
	void RequestExit();
	// Ends the run at once with an error line and Status.
	void EndRun(uint8 Status, const FString& Line);
	// What the launch asks that this scene cannot give (an unknown camera, frames of a still scene);
	// empty when the run can go on.
	FString CheckAgainstScene(const FVornicDirectorCameraData& Settings, const class AVornicAnimationSequence* Sequence) const;
	// How many of the requested frame files this run wrote.
	int32 CountWrittenFrames() const;
	// How many frames the run makes in all.
	int32 GetPlannedFrameCount() const;

	FTimerHandle WarmupTimer;
	bool bWarmupDone = false;
	int32 FrameIndex = 0;
	int32 RenderWidth = 0;
	int32 RenderHeight = 0;
	bool bRender360Mode = false;
	int32 StartFrame = 0;
	int32 EndFrame = 0;
	FString OutputFolder;
	// The first 360 step was made (once per pawn).
	bool bFirst360StepDone = false;
	bool bExitRequested = false;
	// The files asked of the screenshot writer, in order, and the earliest time a file of this run
	// can carry (an older file of that name is an earlier run's).
	TArray<FString> RequestedFrames;
	FDateTime RunStamp;
	bool bRunStarted = false;
};
