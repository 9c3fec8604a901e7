// The scene manager's 360 viewpoints: the active camera and moving, scaling and ringing them all.
#include "Data/Vornic360ImageData.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Engine/Texture2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicVRCamera.h"

AVornicVRCamera* UVornicViewerSceneManager::GetActiveVRCamera() const
{
	AVornicVRCamera* Camera = ActiveVRCamera.Get();
	return IsValid(Camera) && !Camera->IsActorBeingDestroyed() ? Camera : nullptr;
}

void UVornicViewerSceneManager::SetActiveVRCamera(AVornicVRCamera* Camera)
{
	for (AVornicVRCamera* Each : GetVRCameras())
	{
		Each->Set360Highlight(false);
	}
	if (AVornicVRCamera* Previous = GetActiveVRCamera(); Previous && Previous != Camera)
	{
		Previous->Show(true);
		if (IsValid(Previous->ImageData))
		{
			Previous->ImageData->UnLoadTextures();
		}
	}
	ActiveVRCamera = Camera;
	if (IsValid(Camera))
	{
		Camera->Set360Highlight(true);
		Camera->Show(false);
	}
	ReloadActiveCamera();
}

void UVornicViewerSceneManager::ReloadActiveCamera()
{
	const AVornicVRCamera* Active = GetActiveVRCamera();
	if (!Active)
	{
		return;
	}
	const float Yaw = float(Active->GetActorRotation().Yaw * UE_PI / 180.0);
	for (UMaterialInstanceDynamic* Material : {MaterialVRCam360, MaterialVRCam360NoCulling, MaterialVRCam360Active, MaterialVRCam360NoCullingActive})
	{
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
