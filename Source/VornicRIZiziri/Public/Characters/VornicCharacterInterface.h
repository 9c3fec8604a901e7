// What every viewer character offers the scene logic: the location and rotation of its view, its
// interaction mode and the node it builds the scene with.
#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"
#include "UObject/Interface.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCharacterInterface.generated.h"

class AVornicController;
class AVornicPlayerState;
class AVornicTransformNode;
class UPhysicsConstraintComponent;
class UPrimitiveComponent;
class UTexture;
class UVornicInteractionMode;
class UWidgetInteractionComponent;
struct FHitResult;
enum class TriggerChannel : uint8;

// The interaction modes of a character; None is the character's base mode.
UENUM(BlueprintType)
enum class EInteractionMode : uint8
{
	None = 0,
	Free = 1,
	LargeNavigation = 2,
	List = 3,
	SceneBuilding = 4,
	Measurement = 5,
	EditMaterial = 6,
	Drawing = 7,
	Writing = 8,
	Capture = 9,
};

// How a node becomes a character's scene-building target.
USTRUCT(BlueprintType)
struct FVornicSetTargetInfo
{
	GENERATED_BODY()

	UPROPERTY()
	bool bEnableSceneBuild = false;
	UPROPERTY()
	bool bSwapTarget = false;
	UPROPERTY()
	int32 InteractionID = -1;
	// The menu offers a confirm button for the new target.
	UPROPERTY()
	bool bConfirmRequest = false;
	// How far along the pointer the target is held, when set.
	bool bHasTargetDistance = false;
	float TargetDistance = 0.0f;
};

// Where a pointer starts and points, for the move gizmo and the pointing tools.
USTRUCT(BlueprintType)
struct FCharacterMoveTransformInfo
{
	GENERATED_BODY()

	UPROPERTY()
	FVector MovePosition = FVector::ZeroVector;
	UPROPERTY()
	FVector MoveDirection = FVector::ForwardVector;
	UPROPERTY()
	FVector PencilTipPosition = FVector::ZeroVector;
	UPROPERTY()
	bool bUseMoveMotion = false;
	// Change of the target's distance along the pointer asked for since the last query.
	UPROPERTY()
	float DistanceFactor = 0.0f;
	UPROPERTY()
	float BeamDrawPercent = 0.0f;
};

// One thing a character holds: the node and the trigger channel of the action that holds it; the
// node moved in scene building is held by no action (Channel_Null, bSceneBuilding).
struct FGrabbedInfo
{
	// The held node (an AVornicTransformNode).
	TWeakObjectPtr<UObject> Node;
	TriggerChannel Channel{};
	bool bSceneBuilding = false;
};

UINTERFACE(MinimalAPI)
class UVornicCharacterInterface : public UInterface
{
	GENERATED_BODY()
};

class VORNICRIZIZIRI_API IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	// What the pointer of an interaction id hits (false: nothing).
	virtual bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) { (void)OutHit; (void)InteractionId; return false; }
	virtual bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
	{
		(void)OutHit;
		(void)Channel;
		(void)InteractionId;
		return false;
	}
	// The location and rotation the pawn's user looks from; scripts ask any pawn for it by name.
	UFUNCTION(BlueprintCallable)
	virtual void GetView(FVector& OutLocation, FRotator& OutRotation) const = 0;
	virtual void SetCameraFOV(float FOV) { (void)FOV; }
	virtual float GetCameraFOV() const { return 65.0f; }
	virtual bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId)
	{
		(void)OutInfo;
		(void)InteractionId;
		return false;
	}
	// The character lets go of the node it holds.
	virtual void EndGrabInteraction(AVornicTransformNode* Node) { (void)Node; }
	// Makes the node the character's scene-building target; a pawn that builds no scene ignores it.
	virtual void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
	{
		(void)Node;
		(void)Info;
	}
	// The character's scene-building target and the interaction id it uses; without one, null with
	// the id left as it was.
	virtual AVornicTransformNode* GetSceneBuildTarget(int32& OutInteractionID)
	{
		(void)OutInteractionID;
		return nullptr;
	}
	virtual void SetInteractionMode(EInteractionMode Mode) { (void)Mode; }
	// The active interaction mode (its type None, and no mode object, for the base mode).
	virtual EInteractionMode GetInteractionModeType() const { return EInteractionMode::None; }
	virtual UVornicInteractionMode* GetInteractionMode() const { return nullptr; }
	// The component that holds what the hand or pointer of an id grabs.
	virtual UPrimitiveComponent* GetGrabComponent(int32 Id) const { (void)Id; return nullptr; }
	// The joint that holds a grabbed physics body for the hand or pointer of an id.
	virtual UPhysicsConstraintComponent* GetGrabPhysicsConstraint(int32 Id) const { (void)Id; return nullptr; }
	virtual UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const { (void)PointerId; return nullptr; }
	virtual void SetWidgetInteractionActive(bool bActive, int32 UserIndex) { (void)bActive; (void)UserIndex; }
	// The player's controller of this character, null when it has none.
	virtual AVornicController* GetSimController() const { return nullptr; }
	virtual AVornicPlayerState* GetVornicPlayerState() const { return nullptr; }
	// Shows a picture of a place in the scene (the camera marker's preview) and hides it again.
	virtual void ShowPreviewTexture(FVector Location, UTexture* Texture) { (void)Location; (void)Texture; }
	// Hides the camera-marker preview the large navigation shows.
	virtual void HidePreviewTexture() {}
	// What the character holds now, in the order of its interaction ids; empty for a pawn that
	// never grabs.
	virtual TArray<FGrabbedInfo> GetGrabbed() const { return TArray<FGrabbedInfo>(); }
};
