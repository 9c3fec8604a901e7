// The scene manager's 360 viewpoints: the active camera and moving, scaling and ringing them all.
#include "Data/Vornic360ImageData.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicViewerGameState.h"

// A camera that is being destroyed counts as none, although the weak pointer may still reach it.
AVornicVRCamera* UVornicViewerSceneManager::GetActiveVRCamera() const
{
	AVornicVRCamera* Camera = ActiveVRCamera.Get();
	return IsValid(Camera) && !Camera->IsActorBeingDestroyed() ? Camera : nullptr;
}

// Exactly one camera ends up highlighted and hidden, or none when Camera is null. The camera left
// is shown again and its panorama released before the new one takes over.
void UVornicViewerSceneManager::SetActiveVRCamera(AVornicVRCamera* Camera)
{
	for (AVornicVRCamera* Each : GetVRCameras())
	{
		Each->Set360Highlight(false);
	}
	// Only a camera being left releases its panorama: made active again, the camera one stands in
	// would otherwise lose the picture on the sky and its mask.
	if (AVornicVRCamera* Previous = GetActiveVRCamera(); Previous && Previous != Camera)
	{
		Previous->Show(true);
		if (IsValid(Previous->ImageData))
		{
			Previous->ImageData->UnLoadTextures();
		}
	}
	// Must be stored before ReloadActiveCamera, which reads the active camera from here.
	ActiveVRCamera = Camera;
	if (IsValid(Camera))
	{
		Camera->Set360Highlight(true);
		Camera->Show(false);
	}
	ReloadActiveCamera();
}

// Copies the active camera's mask and heading to the four ring materials. With no active camera
// they keep the values they had.
void UVornicViewerSceneManager::ReloadActiveCamera()
{
	const AVornicVRCamera* Active = GetActiveVRCamera();
	if (!Active)
	{
		return;
	}
	const USceneComponent* Root = Active->GetRootComponent();
	// The material gets the yaw in radians: 90 degrees becomes about 1.5708.
	const float Yaw = Root ? float(Root->GetComponentRotation().Yaw * 3.1415927 / 180.0) : 0.0f;
	for (UMaterialInstanceDynamic* Material : {MaterialVRCam360, MaterialVRCam360Active, MaterialVRCam360NoCulling, MaterialVRCam360NoCullingActive})
	{
		// The materials do not exist until SetupSceneManagerFor360 has made them.
		if (Material)
		{
			Material->SetTextureParameterValue(FName(TEXT("Image360Mask")), Active->GetMaskTexture());
			Material->SetScalarParameterValue(FName(TEXT("YawRot")), Yaw);
		}
	}
}

void UVornicViewerSceneManager::TransformVRCameras(const FTransform& Transform)
{
	for (AVornicVRCamera* Camera : GetVRCameras())
	{
		const FTransform Current = Camera->GetActorTransform();
		// The parts are combined one by one, not as a matrix product: each camera turns on its own
		// spot and is not swung around the origin. With a 90 degree yaw and a shift of (0, 0, 50),
		// a camera at (100, 0, 0) ends at (100, 0, 50).
		Camera->SetActorTransform(FTransform(Transform.GetRotation() * Current.GetRotation(), Current.GetLocation() + Transform.GetTranslation(),
			Current.GetScale3D() * Transform.GetScale3D()));
	}
}

void UVornicViewerSceneManager::SetVRCamerasScale(const FVector& Scale)
{
	for (AVornicVRCamera* Camera : GetVRCameras())
	{
		Camera->SetScale(Scale);
	}
}

void UVornicViewerSceneManager::PlaceVRCameraRings(float Height)
{
	for (AVornicVRCamera* Camera : GetVRCameras())
	{
		Camera->Place360Ring(Height);
	}
}

void UVornicViewerSceneManager::SetupSceneManagerFor360()
{
	struct FRing
	{
		// A reference to the manager's own pointer, so that assigning through the table entry sets
		// the member.
		UMaterialInstanceDynamic*& Material;
		UMaterial* Base;
		FLinearColor Color;
		float Alpha;
		float Glow;
	};
	const FLinearColor Inactive(1.0f, 1.0f, 1.0f, 1.0f);
	const FLinearColor Active(0.25f, 9.0f, 0.3f, 1.0f);
	for (const FRing& Ring : {FRing{MaterialVRCam360, VRCam360BaseMaterial, Inactive, 0.45f, 1.5f},
			 FRing{MaterialVRCam360Active, VRCam360BaseMaterial, Active, 0.9f, 3.0f},
			 FRing{MaterialVRCam360NoCulling, VRCam360NoCullBaseMaterial, Inactive, 0.45f, 1.5f},
			 FRing{MaterialVRCam360NoCullingActive, VRCam360NoCullBaseMaterial, Active, 0.9f, 3.0f}})
	{
		// New instances start without mask and yaw, so ReloadActiveCamera has to run afterwards
		// for the active camera to show in them.
		Ring.Material = UMaterialInstanceDynamic::Create(Ring.Base, this);
		if (Ring.Material)
		{
			Ring.Material->SetVectorParameterValue(FName(TEXT("Color")), Ring.Color);
			Ring.Material->SetScalarParameterValue(FName(TEXT("Alpha")), Ring.Alpha);
			Ring.Material->SetScalarParameterValue(FName(TEXT("Glow")), Ring.Glow);
		}
	}
}

void UVornicViewerSceneManager::ShowVRCameras(bool bShow, bool /*bSecond*/)
{
	for (AVornicVRCamera* Camera : GetVRCameras())
	{
		Camera->Show(bShow);
	}
}

void UVornicViewerSceneManager::Load360StartCamera()
{
	// The manager's outer is expected to be the game state. With any other outer the choice falls
	// to the registered cameras.
	const AVornicViewerGameState* GameState = Cast<AVornicViewerGameState>(GetOuter());
	AVornicVRCamera* Start = GameState ? GameState->StartVRCamera.Get() : nullptr;
	if (IsValid(Start) && !Start->IsActorBeingDestroyed())
	{
		SetActiveVRCamera(Start);
		return;
	}
	// The first registered camera that still exists: a destroyed one stays in the list until it is
	// unregistered and is passed over.
	const TArray<AVornicVRCamera*> Cameras = GetVRCameras();
	// With no start camera and no registered one, the active camera stays as it was.
	if (Cameras.Num() > 0)
	{
		SetActiveVRCamera(Cameras[0]);
	}
}
