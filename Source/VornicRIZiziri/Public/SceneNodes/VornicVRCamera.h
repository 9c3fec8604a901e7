// A viewpoint of the scene. In a 3D scene a teleport target: a small glowing marker with a pick
// sphere kept at a constant size on screen. In a 360 scene the camera carries a 360 image and an
// optional mask and shows a ring on the floor that the scene manager places and highlights.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicVRCamera.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPointLightComponent;
class UShapeComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UTexture2D;
class UVornic360ImageData;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRCamera : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicVRCamera();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 7; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Camera"); }
	void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren) override;
	// Node visibility does not change a camera; Show does.
	void SetVisibility(bool /*bVisible*/, bool /*bPropagate*/) override {}
	void SetViewerVisibility(bool /*bVisible*/, bool /*bPropagate*/, bool /*bPropagateFlag*/) override {}
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;

	// The pose a user teleports to: in document space, and in engine space (the camera looks along
	// its local Y axis, without roll).
	UFUNCTION(BlueprintCallable)
	FVector GetTeleportLocation() const;
	UFUNCTION(BlueprintCallable)
	FRotator GetTeleportRotation() const;
	FVector GetTeleportLocationUE() const;
	FRotator GetTeleportRotationUE() const;
	UTexture2D* GetTexture360() const;
	UTexture2D* GetMaskTexture() const;
	UFUNCTION(BlueprintCallable)
	bool IsApplyOrientation() const { return NodeHasAttribute(TEXT("ApplyOrientation")); }
	UFUNCTION(BlueprintCallable)
	void SetCameraFOV(float InFOV) { CameraFOV = InFOV; }
	UFUNCTION(BlueprintCallable)
	float GetCameraFOV() const { return CameraFOV; }
	// Renders the camera's view into a picture of the scene's resources folder (the answer goes to
	// the execution context Value); nothing without the viewer's game state.
	UFUNCTION(BlueprintCallable)
	void CaptureToFile(const FString& FileName, int64 Value);

	// Shows or hides the camera: in a 3D scene the marker only while the viewer's pawn is at least
	// 500 units away.
	void Show(bool bShow);
	void Setup360Collision();
	// Keeps the pick sphere at a constant size on screen and the marker hidden near the viewer.
	void UpdateVRCameraScale();
	void Set360Highlight(bool bHighlight);
	void ApplyNoCullMaterial(bool bActive);
	bool IgnoreMask() const { return bIgnoreMask; }
	void SetIgnoreMask(bool b) { bIgnoreMask = b; }
	// Whether a view direction (engine space, unit length) is a valid target of the camera's mask.
	static bool IsValidHit(AVornicVRCamera* Camera, FVector Direction);
	void SetScale(FVector Scale);
	float Get360RingScale() const;
	void Place360Ring(float Height);
	FVector Get360RingLocation() const;
	bool Is360() const { return bIs360; }

	UPROPERTY()
	UVornic360ImageData* ImageData = nullptr;
	bool bIsTeleportCamera = false;
	UPROPERTY()
	UStaticMeshComponent* StaticMeshComponent = nullptr;
	UPROPERTY()
	UStaticMesh* PlaneMesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialInstance = nullptr;
	UPROPERTY()
	UMaterialInterface* TeleMaterial = nullptr;
	UPROPERTY()
	UPointLightComponent* LightComponent = nullptr;
	UPROPERTY()
	UShapeComponent* CollisionShape = nullptr;

private:
	// Shows or hides the marker here, with the pick sphere's collision.
	void ApplyMarker(bool bShown);

	float CameraFOV = 0.f;
	bool bIs360 = false;
	bool bIgnoreMask = false;
};
