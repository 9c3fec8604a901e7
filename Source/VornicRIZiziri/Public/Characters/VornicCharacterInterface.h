// What every viewer character offers the scene logic: the location and rotation of its view, its
// interaction mode and the node it builds the scene with.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "VornicCharacterInterface.generated.h"

class AVornicController;
class AVornicTransformNode;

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
	// The location and rotation the pawn's user looks from.
	virtual void GetView(FVector& OutLocation, FRotator& OutRotation) const = 0;
	virtual void SetInteractionMode(EInteractionMode Mode) = 0;
	// Makes the node the character's scene-building target.
	virtual void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) = 0;
	// The player's controller of this character, null when it has none.
	virtual AVornicController* GetSimController() const { return nullptr; }
	// The character lets go of the node it holds.
	virtual void EndGrabInteraction(AVornicTransformNode* Node) { (void)Node; }
};
