/*
 * Takes pictures of the scene from a given view and renders previews of materials, both with one
 * capture component that is switched between two set-ups. A preview runs in steps:
 * BeginMaterialCaptureScene points the component at the preview model and starts a timer, the
 * timer fires OnMaterialCaptureReady, and the bound lambda captures and calls
 * EndMaterialCaptureScene to return to the scene target. BeginPlay makes the targets and, except
 * on a dedicated server, starts a first such run with a red emitter. That run fills MaterialMask,
 * which later previews use as their alpha.
 */
#include "Tools/VornicSceneCapture2D.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialTypes.h"
#include "System/VornicViewerGameState.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneCapture, Log, All);

namespace
{
	const TCHAR* const SceneRenderTargetPath = TEXT("TextureRenderTarget2D'/Game/Textures/SceneRenderTarget.SceneRenderTarget'");
	const TCHAR* const PreviewModelMesh = TEXT("/Engine/BasicShapes/Sphere.Sphere");
	const TCHAR* const PreviewBackdropMesh = TEXT("/Engine/BasicShapes/Cube.Cube");

	// Gives null for a null actor, an actor without a world, or a game state of another class, so
	// callers test the result.
	AVornicViewerGameState* ViewerState(const AActor* Actor)
	{
		const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
		return World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	}

	UTextureRenderTarget2D* MakeTarget(UObject* Outer, int32 Width, int32 Height)
	{
		UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Outer);
		Target->RenderTargetFormat = RTF_RGBA8;
		Target->ClearColor = FLinearColor(0, 0, 0, 1);
		Target->InitAutoFormat(uint32(Width), uint32(Height));
		return Target;
	}

	// Max is exclusive: (100, 50) to (740, 410) is 640 by 360. An inverted rectangle gives a
	// negative size, which the callers reject.
	int32 RectWidth(const FIntRect& Rect) { return Rect.Max.X - Rect.Min.X; }
	int32 RectHeight(const FIntRect& Rect) { return Rect.Max.Y - Rect.Min.Y; }
}

AVornicSceneCapture2D::AVornicSceneCapture2D()
{
	PrimaryActorTick.bCanEverTick = false;
	// The preview set-up: a sphere wearing the material 1.5 m in front of the lens, before a
	// backdrop box behind it. Both are hidden in scene mode.
	PreviewScene = CreateDefaultSubobject<USceneComponent>(TEXT("PreviewScene"));
	PreviewScene->SetupAttachment(GetCaptureComponent2D());
	PreviewModel = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("PreviewModel"));
	// Attached to the capture component and not to PreviewScene, so SetPreviewSceneShown leaves
	// the model alone and its visibility is set separately.
	PreviewModel->SetupAttachment(GetCaptureComponent2D());
	PreviewModel->SetRelativeLocation(FVector(150, 0, 0));
	PreviewBackdrop = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("PreviewBackdrop"));
	PreviewBackdrop->SetupAttachment(PreviewScene);
	PreviewBackdrop->SetRelativeLocation(FVector(400, 0, 0));
	// The engine cube is 100 units wide, so this is a wall 10 thick and 800 by 800. Its near face
	// lies 395 from the lens, where a 90 degree view reaches 395 to each side, just inside the
	// wall's 400.
	PreviewBackdrop->SetRelativeScale3D(FVector(0.1, 8, 8));
}

UPrimitiveComponent* AVornicSceneCapture2D::GetMaterialCaptureModel_Implementation()
{
	return PreviewModel;
}

USceneComponent* AVornicSceneCapture2D::GetMaterialCaptureScene_Implementation()
{
	return PreviewScene;
}

void AVornicSceneCapture2D::SetPreviewSceneShown(bool bShown)
{
	if (USceneComponent* Scene = GetMaterialCaptureScene())
	{
		// The second argument passes the change on to attached children, which is how the backdrop
		// follows PreviewScene.
		Scene->SetVisibility(bShown, true);
	}
}

void AVornicSceneCapture2D::BeginPlay()
{
	Super::BeginPlay();
	USceneCaptureComponent2D* Capture = GetCaptureComponent2D();
	Capture->PrimitiveRenderMode = PRM_LegacySceneCapture;
	Capture->CaptureSource = SCS_FinalColorHDR;
	// With both switches off, a picture is rendered only when CaptureScene is called.
	Capture->bCaptureEveryFrame = false;
	Capture->bCaptureOnMovement = false;
	// Keeps the view's rendering history between captures, which is otherwise dropped when the
	// component does not capture every frame.
	Capture->bAlwaysPersistRenderingState = true;

	if (UStaticMesh* Sphere = LoadObject<UStaticMesh>(nullptr, PreviewModelMesh, nullptr, LOAD_NoWarn))
	{
		PreviewModel->SetStaticMesh(Sphere);
	}
	if (UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, PreviewBackdropMesh, nullptr, LOAD_NoWarn))
	{
		PreviewBackdrop->SetStaticMesh(Cube);
	}
	// The model shows only in material previews.
	PreviewModel->SetVisibility(false);
	SetPreviewSceneShown(false);
	// A target that is already set is kept.
	if (!MaterialRenderTarget)
	{
		MaterialRenderTarget = MakeTarget(this, MaterialTargetSize, MaterialTargetSize);
	}

	// The scene target: the described asset when there is one, else a target of this actor's own.
	SceneRenderTarget = LoadObject<UTextureRenderTarget2D>(this, SceneRenderTargetPath, nullptr, LOAD_NoWarn);
	if (!SceneRenderTarget)
	{
		SceneRenderTarget = MakeTarget(this, SceneTargetWidth, SceneTargetHeight);
	}
	// A loaded asset may have another size, so it is brought to the same size as an own target.
	SceneRenderTarget->ResizeTarget(SceneTargetWidth, SceneTargetHeight);
	Capture->TextureTarget = SceneRenderTarget;
	// One byte per pixel of the material target. Zero means transparent, so previews have no
	// visible pixel until the mask is filled.
	MaterialMask.SetNumZeroed(MaterialRenderTarget->SizeX * MaterialRenderTarget->SizeY);

	// Comes last because the mask capture needs the material target, and its end puts
	// SceneRenderTarget back on the component.
	if (!bMaterialMaskReady && GetNetMode() != NM_DedicatedServer)
	{
		CaptureMaterialMask();
	}
}

// Returns the component's current target, which is the material target while a material capture is
// under way.
UTextureRenderTarget2D* AVornicSceneCapture2D::GetSceneRenderTarget() const
{
	return GetCaptureComponent2D()->TextureTarget;
}

void AVornicSceneCapture2D::BeginCapture(int32 State, bool bRefresh, bool bSwitch)
{
	AVornicViewerGameState* GameState = ViewerState(this);
	if (!GameState)
	{
		return;
	}
	// Read before the switch, or EndCapture would restore the capture's own state. There is one
	// slot, so a nested BeginCapture overwrites the outer state.
	SavedRenderState = int32(AVornicViewerGameState::GetRenderState());
	// Captures render at once on the game thread here: there are no queued render commands to wait for.
	if (bSwitch)
	{
		GameState->SetRenderState(EVornicSceneRenderState(State), bRefresh);
	}
}

// Restores what the last BeginCapture saved, so the two belong in pairs.
void AVornicSceneCapture2D::EndCapture(bool bRefresh, bool bRestore)
{
	AVornicViewerGameState* GameState = ViewerState(this);
	if (GameState && bRestore)
	{
		GameState->SetRenderState(EVornicSceneRenderState(SavedRenderState), bRefresh);
	}
}

// Leaves the picture in the current target at that target's size; nothing is read back.
void AVornicSceneCapture2D::CaptureSceneFromView(const FTransform& View, float FOV)
{
	USceneCaptureComponent2D* Capture = GetCaptureComponent2D();
	UTextureRenderTarget2D* Target = Capture->TextureTarget;
	if (!Target)
	{
		return;
	}
	// Zero means no override, so the target uses its default gamma. It is set on each call because
	// CaptureSceneToImage leaves its own value behind.
	Target->TargetGamma = 0.0f;
	SetActorTransform(View);
	Capture->CaptureSource = SCS_SceneColorHDR;
	Capture->FOVAngle = FOV;
	Capture->CaptureScene();
}

// Only the size of Rect matters: the whole view is rendered at that size, and its corner crops
// nothing. The actor stays at View afterwards, but the target gets its old size back.
bool AVornicSceneCapture2D::CaptureSceneToImage(const FTransform& View, TArray<FColor>& OutPixels, const FIntRect& Rect, float FOV)
{
	USceneCaptureComponent2D* Capture = GetCaptureComponent2D();
	UTextureRenderTarget2D* Target = Capture->TextureTarget;
	const int32 Width = RectWidth(Rect);
	const int32 Height = RectHeight(Rect);
	if (!Target || Width <= 0 || Height <= 0)
	{
		return false;
	}
	Target->TargetGamma = 1.75f;
	SetActorTransform(View);
	const int32 OldWidth = Target->SizeX;
	const int32 OldHeight = Target->SizeY;
	// ReadPixels returns the whole target, so the target must have exactly the wanted size. The
	// resource is fetched after this, since resizing can replace it.
	Target->ResizeTarget(uint32(Width), uint32(Height));
	Capture->CaptureSource = SCS_FinalColorLDR;
	Capture->FOVAngle = FOV;
	Capture->CaptureScene();
	const FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();
	const bool bRead = Resource && Resource->ReadPixels(OutPixels);
	Target->ResizeTarget(uint32(OldWidth), uint32(OldHeight));
	for (FColor& Pixel : OutPixels)
	{
		// The alpha a capture leaves is no usable opacity, so each pixel is made opaque.
		// CaptureMaterail later puts the mask there.
		Pixel.A = 255;
	}
	return bRead;
}

// The result tells whether the capture worked, not whether a texture was written: with a null
// Texture it can still be true.
bool AVornicSceneCapture2D::CaptureSceneToTexture2D(const FTransform& View, UTexture2D* Texture, const FIntRect& Rect, float FOV)
{
	TArray<FColor> Pixels;
	const bool bCaptured = CaptureSceneToImage(View, Pixels, Rect, FOV);
	if (bCaptured && Texture && Pixels.Num() >= RectWidth(Rect) * RectHeight(Rect))
	{
		SetPixelsToTexture(Texture, Pixels, Rect);
	}
	return bCaptured;
}

// Expects tightly packed rows starting at index 0. Too few pixels leave the texture untouched.
void AVornicSceneCapture2D::SetPixelsToTexture(UTexture2D* Texture, const TArray<FColor>& Pixels, const FIntRect& Rect)
{
	const int32 Width = RectWidth(Rect);
	const int32 Height = RectHeight(Rect);
	if (!Texture || Width <= 0 || Height <= 0 || Pixels.Num() < Width * Height)
	{
		return;
	}
	FTexturePlatformData* Data = new FTexturePlatformData();
	Data->SizeX = Width;
	Data->SizeY = Height;
	// FColor lies in memory as blue, green, red, alpha, so the pixels can be copied as they are.
	Data->PixelFormat = PF_B8G8R8A8;
	FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
	Mip.SizeX = Width;
	Mip.SizeY = Height;
	// Widened before multiplying: 32768 by 16384 pixels need 2^31 bytes, one more than an int32
	// holds.
	const int64 Bytes = int64(Width) * Height * 4;
	Mip.BulkData.Lock(LOCK_READ_WRITE);
	void* Dest = Mip.BulkData.Realloc(Bytes);
	if (Dest)
	{
		std::memcpy(Dest, Pixels.GetData(), size_t(Bytes));
	}
	Mip.BulkData.Unlock();
	// The texture holds Data from here on, so it is not deleted here.
	Texture->SetPlatformData(Data);
	Texture->SRGB = true;
	// There is a single mip, so there is nothing to stream.
	Texture->NeverStream = true;
	// Must come last: it builds the render resource from the data and flags set above.
	Texture->UpdateResource();
}

void AVornicSceneCapture2D::HideActor(AActor* Actor)
{
	// Add does not look for duplicates, and UnhideActor removes one entry. An actor hidden twice
	// therefore needs two calls to show again.
	GetCaptureComponent2D()->HiddenActors.Add(Actor);
}

void AVornicSceneCapture2D::UnhideActor(AActor* Actor)
{
	TArray<TObjectPtr<AActor>>& Hidden = GetCaptureComponent2D()->HiddenActors;
	const int32 Index = Hidden.IndexOfByKey(Actor);
	if (Index != INDEX_NONE)
	{
		Hidden.RemoveAt(Index);
	}
}

// Material previews -------------------------------------------------------------------------------

void AVornicSceneCapture2D::BeginMaterialCaptureScene(UVornicBasicMaterial* Material)
{
	if (UPrimitiveComponent* Model = GetMaterialCaptureModel())
	{
		Model->SetMaterial(0, Material);
		Model->SetVisibility(true);
	}
	if (UWorld* World = GetWorld())
	{
		// The shared handle means a second call restarts the wait instead of adding another. The
		// delay must be above zero, since SetTimer starts no timer otherwise and the ready
		// delegate would not fire.
		World->GetTimerManager().SetTimer(MaterialCaptureTimer, this, &AVornicSceneCapture2D::ContinueAfterMaterialCaptureIsReady, MaterialSettleSeconds, false);
	}
	USceneCaptureComponent2D* Capture = GetCaptureComponent2D();
	// The preview is lit by the ambient cubemap alone, without occlusion.
	FPostProcessSettings& Settings = Capture->PostProcessSettings;
	// A post-process value counts only while its override flag is set.
	Settings.bOverride_AmbientCubemapTint = true;
	Settings.bOverride_AmbientCubemapIntensity = true;
	Settings.bOverride_AmbientOcclusionIntensity = true;
	Settings.AmbientCubemapTint = FLinearColor(1, 1, 1, 1);
	Settings.AmbientCubemapIntensity = 1.0f;
	Settings.AmbientOcclusionIntensity = 0.0f;
	Settings.AmbientCubemap = MaterialAmbientCubemap;
	Capture->ShowFlags.SetFog(false);
	Capture->ShowFlags.SetSkyLighting(false);
	Capture->ShowFlags.SetVolumetricFog(false);
	Capture->TextureTarget = MaterialRenderTarget;
	// Only actors on the show-only list are drawn, so the surrounding scene stays out of the
	// preview.
	Capture->PrimitiveRenderMode = PRM_UseShowOnlyList;
	Capture->ShowOnlyActors.Add(this);
}

void AVornicSceneCapture2D::ContinueAfterMaterialCaptureIsReady()
{
	// The backdrop appears only now, right before the bound lambda takes the picture.
	SetPreviewSceneShown(true);
	OnMaterialCaptureReady.ExecuteIfBound();
}

void AVornicSceneCapture2D::EndMaterialCaptureScene()
{
	SetPreviewSceneShown(false);
	if (UPrimitiveComponent* Model = GetMaterialCaptureModel())
	{
		Model->SetMaterial(0, nullptr);
		Model->SetVisibility(false);
	}
	USceneCaptureComponent2D* Capture = GetCaptureComponent2D();
	FPostProcessSettings& Settings = Capture->PostProcessSettings;
	Settings.bOverride_AmbientCubemapTint = false;
	Settings.bOverride_AmbientCubemapIntensity = false;
	Settings.bOverride_AmbientOcclusionIntensity = false;
	Settings.AmbientCubemap = nullptr;
	Capture->ShowFlags.SetFog(false);
	Capture->ShowFlags.SetVolumetricFog(false);
	Capture->ShowFlags.SetSkyLighting(true);
	Capture->TextureTarget = SceneRenderTarget;
	Capture->PrimitiveRenderMode = PRM_LegacySceneCapture;
	// Takes out the one entry BeginMaterialCaptureScene added, so the list does not grow with each
	// preview.
	const int32 Index = Capture->ShowOnlyActors.IndexOfByKey(this);
	if (Index != INDEX_NONE)
	{
		Capture->ShowOnlyActors.RemoveAt(Index);
	}
}

// Renders the preview model in a pure red emitter and keeps the red channel as coverage. It
// returns before the mask exists; the lambda fills it when the timer fires.
void AVornicSceneCapture2D::CaptureMaterialMask()
{
	AVornicViewerGameState* GameState = ViewerState(this);
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!GameState || !MaterialRenderTarget)
	{
		return;
	}
	UVornicBasicMaterial* Emitter = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicEmitter, Data ? Data->GetUnrealMaterial(TEXT("Emitter")) : nullptr, this);
	if (!Emitter)
	{
		return;
	}
	Emitter->ParentMaterialName = TEXT("Emitter");
	Emitter->SetVectorParameterValue(TEXT("Color"), FLinearColor(1, 0, 0, 1));
	Emitter->SetScalarParameterValue(TEXT("VisibleStrenth"), 1.0f);
	Emitter->SetScalarParameterValue(TEXT("Strength"), 1.0f);
	BeginMaterialCaptureScene(Emitter);
	// Binding after the begin call is early enough, because the timer fires on a later tick.
	OnMaterialCaptureReady.BindWeakLambda(this, [this]() {
		const FIntRect Rect(FIntPoint(0, 0), FIntPoint(MaterialRenderTarget->SizeX, MaterialRenderTarget->SizeY));
		TArray<FColor> Pixels;
		// The model is attached to the camera, so it stays 150 ahead wherever the actor is placed.
		// With a radius of 50 it spans about 35 percent of the frame's width at 90 degrees.
		const bool bCaptured = CaptureSceneToImage(FTransform::Identity, Pixels, Rect, 90.0f);
		// Must follow the capture, which draws into the component's current target; ending first
		// would render the scene instead.
		EndMaterialCaptureScene();
		if (bCaptured)
		{
			for (int32 Index = 0; Index < MaterialMask.Num() && Index < Pixels.Num(); ++Index)
			{
				// Red 255 becomes full opacity and red 0 full transparency. Both arrays run row by
				// row over the same target size, so the indices match.
				MaterialMask[Index] = Pixels[Index].R;
			}
			bMaterialMaskReady = true;
		}
	});
}

// Returns true at once, before there is a picture. Callers learn of the end through the two
// preview delegates.
bool AVornicSceneCapture2D::CaptureMaterail(UVornicBasicMaterial* Material)
{
	TWeakObjectPtr<UVornicBasicMaterial> WeakMaterial(Material);
	OnMaterialCaptureReady.BindWeakLambda(this, [this, WeakMaterial]() {
		const FIntRect Rect(FIntPoint(0, 0), FIntPoint(MaterialRenderTarget->SizeX, MaterialRenderTarget->SizeY));
		TArray<FColor> Pixels;
		if (CaptureSceneToImage(FTransform::Identity, Pixels, Rect, 90.0f))
		{
			// A pixel the mask does not cover is transparent.
			for (int32 Index = 0; Index < Pixels.Num(); ++Index)
			{
				Pixels[Index].A = Index < MaterialMask.Num() ? MaterialMask[Index] : 0;
			}
			if (UVornicBasicMaterial* Live = WeakMaterial.Get())
			{
				// The material is held weakly and may be gone by now; a missing preview texture is
				// turned away in SetPixelsToTexture.
				SetPixelsToTexture(Live->PreviewTexture, Pixels, Rect);
			}
		}
		// Runs after a failed capture too, as do the delegates, so the component leaves preview
		// mode and listeners are not left waiting.
		EndMaterialCaptureScene();
		OnMaterialPreviewDone.ExecuteIfBound();
		OnMaterialPreviewWritten.Broadcast();
	});
	BeginMaterialCaptureScene(Material);
	return true;
}
