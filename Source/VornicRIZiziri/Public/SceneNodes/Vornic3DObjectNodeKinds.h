// The mesh node kinds that differ from a plain 3D object node by what they are for: climbable meshes,
// billboards (with their picture), branch billboards (facing along a normal) and liquids (a volume of
// fluid bound to a scene variable).
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DObjectNodeKinds.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornic3DClimbNode : public AVornic3DObjectNode
{
	GENERATED_BODY()
};

// A mesh node that yaws every frame so that it faces the local player's character.
UCLASS()
class VORNICRIZIZIRI_API AVornic3DBillboardNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DBillboardNode();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 14; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Billboard"); }
	AVornicTransformNode* CreateNodeType() override;
	// Turns the node about the vertical so that its local Y axis points away from the viewer.
	void UpdateRotation();

	bool bViewerFound = false;
	TWeakObjectPtr<class AVornicCommonCharacter> ViewerCharacter;
	TWeakObjectPtr<class AVornicController> ViewerController;

	UPROPERTY()
	float Height = 0.0f;
	UPROPERTY()
	float AspectRatio = 0.0f;
	UPROPERTY()
	FString TexturePath;
	UPROPERTY()
	FVector Position = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API AVornic3DBranchBillboardNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVector Normal = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API AVornic3DLiquidNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FLinearColor FluidColor = FLinearColor::Transparent;
	UPROPERTY()
	FVornicGUID VariableGUID;
	// Litres.
	UPROPERTY()
	float CurrentVolume = 0.0f;
};
