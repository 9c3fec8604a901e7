#include "Tools/VornicPanoramaCapture.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicDirectorCameraCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/Paths.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"
#include "Tools/VornicSceneCapture2D.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPanoramaCapture, Log, All);

namespace
{
	// The six 90-degree views of a cube around the capture point.
	const FRotator CubeFaces[6] = {
		FRotator(0, 0, 0), FRotator(0, 180, 0), FRotator(0, 90, 0), FRotator(0, -90, 0), FRotator(90, 0, 0), FRotator(-90, 0, 0),
	};

	// The face a direction leaves the cube through: its major axis.
	int32 FaceOf(const FVector& Direction)
	{
		const FVector A = Direction.GetAbs();
		if (A.X >= A.Y && A.X >= A.Z)
		{
			return Direction.X >= 0.0 ? 0 : 1;
		}
		if (A.Y >= A.Z)
		{
			return Direction.Y >= 0.0 ? 2 : 3;
		}
		return Direction.Z >= 0.0 ? 4 : 5;
	}
}

AVornicPanoramaCapture::AVornicPanoramaCapture()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	SetActorHiddenInGame(true);
}

void AVornicPanoramaCapture::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	AVornicDirectorCameraCharacter* Camera = Director.Get();
	if (!Camera || Camera->IsActorBeingDestroyed())
	{
		// The director camera is the local user's pawn.
		NumCaptures = 0;
		const APlayerController* User = VornicLocalPlayer::GetController(GetWorld());
		Camera = User ? Cast<AVornicDirectorCameraCharacter>(User->GetPawn()) : nullptr;
		if (!IsValid(Camera) || Camera->IsActorBeingDestroyed() || !Camera->IsRender360Mode())
		{
			Camera = nullptr;
		}
		Director = Camera;
		// A capture made now has settled (its start-up mask capture is over) when the first place is
		// taken after the camera's warm-up.
		if (Camera)
		{
			GetCapture();
		}
	}
	// A place is taken when the camera counts it and has collected garbage after moving there.
	if (!Camera || !Camera->IsWarmupDone() || Camera->render360 || Camera->GetFrameIndex() <= NumCaptures || !Camera->FPSCameraComponent)
	{
		return;
	}
	const int32 Frame = Camera->GetFrameIndex() - 1;
	NumCaptures = Camera->GetFrameIndex();
	const FIntPoint Size = Camera->GetRenderSize();
	const int32 Width = Size.X > 0 ? Size.X : DefaultWidth;
	const int32 Height = Size.Y > 0 ? Size.Y : DefaultHeight;
	TArray<FColor> Pixels;
	const FString Path = AVornicDirectorCameraCharacter::GetFramePath(Camera->GetOutputFolder(), Frame);
	// The visited node (a camera's own marker) is not part of its view.
	USceneComponent* Parent = Camera->FPSCameraComponent->GetAttachParent();
	AActor* Node = Parent ? Parent->GetOwner() : nullptr;
	const bool bNodeWasHidden = Node && Node->IsHidden();
	if (Node)
	{
		Node->SetActorHiddenInGame(true);
	}
	const bool bCaptured = CapturePanorama(Camera->FPSCameraComponent->GetComponentLocation(), Width, Height, Pixels);
	if (Node)
	{
		Node->SetActorHiddenInGame(bNodeWasHidden);
	}
	if (bCaptured && IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true)
		&& AVornicResourcesUtils::SaveImagePixels(Path, Pixels, Width, Height))
	{
		UE_LOG(LogVornicPanoramaCapture, Log, TEXT("360 capture %d written to \"%s\""), Frame, *Path);
	}
	else
	{
		UE_LOG(LogVornicPanoramaCapture, Warning, TEXT("360 capture %d could not be made"), Frame);
		Pixels.Reset();
	}
	// One eye: both images are the same.
	Camera->onCaptureDone(Pixels, Pixels);
}

AVornicSceneCapture2D* AVornicPanoramaCapture::GetCapture()
{
	UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	if (AVornicSceneCapture2D* SceneCapture = Scenes ? Scenes->GetSceneCapture() : nullptr)
	{
		return SceneCapture;
	}
	if (!OwnCapture.IsValid() && World)
	{
		OwnCapture = World->SpawnActor<AVornicSceneCapture2D>();
	}
	return OwnCapture.Get();
}

bool AVornicPanoramaCapture::CapturePanorama(const FVector& Location, int32 Width, int32 Height, TArray<FColor>& OutPixels)
{
	OutPixels.Reset();
	UWorld* World = GetWorld();
	if (!World || Width <= 0 || Height <= 0 || int64(Width) * Height > (int64(1) << 28))
	{
		return false;
	}
	AVornicSceneCapture2D* Capture = GetCapture();
	if (!Capture)
	{
		return false;
	}
	// Each face holds a quarter of the panorama's width, which samples it about one to one.
	const int32 Face = FMath::Clamp(Width / 4, 16, 4096);
	TArray<FColor> Faces[6];
	const int32 Normal = int32(EVornicSceneRenderState::Normal);
	const bool bSwitch = int32(AVornicViewerGameState::GetRenderState()) != Normal;
	Capture->BeginCapture(Normal, true, bSwitch);
	bool bCaptured = true;
	for (int32 Index = 0; Index < 6 && bCaptured; ++Index)
	{
		const FTransform View(CubeFaces[Index].Quaternion(), Location, FVector::OneVector);
		bCaptured = Capture->CaptureSceneToImage(View, Faces[Index], FIntRect(0, 0, Face, Face), 90.0f) && Faces[Index].Num() >= Face * Face;
	}
	Capture->EndCapture(true, bSwitch);
	if (!bCaptured)
	{
		return false;
	}
	OutPixels.SetNumUninitialized(Width * Height);
	for (int32 Y = 0; Y < Height; ++Y)
	{
		const double Latitude = UE_DOUBLE_HALF_PI - (double(Y) + 0.5) / double(Height) * UE_DOUBLE_PI;
		for (int32 X = 0; X < Width; ++X)
		{
			const double Longitude = (double(X) + 0.5) / double(Width) * UE_DOUBLE_TWO_PI - UE_DOUBLE_PI;
			const FVector Direction(FMath::Cos(Latitude) * FMath::Cos(Longitude), FMath::Cos(Latitude) * FMath::Sin(Longitude), FMath::Sin(Latitude));
			const int32 Index = FaceOf(Direction);
			// In the face's view: forward X, right Y, up Z; the picture's rows run downwards.
			const FVector Local = CubeFaces[Index].Quaternion().UnrotateVector(Direction);
			const double U = Local.Y / Local.X;
			const double V = -Local.Z / Local.X;
			const int32 PX = FMath::Clamp(int32((U + 1.0) * 0.5 * Face), 0, Face - 1);
			const int32 PY = FMath::Clamp(int32((V + 1.0) * 0.5 * Face), 0, Face - 1);
			OutPixels[Y * Width + X] = Faces[Index][PY * Face + PX];
		}
	}
	return true;
}
