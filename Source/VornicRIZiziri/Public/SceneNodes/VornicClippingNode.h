// A clipping plane: a square that cuts away, in the materials of chosen scene objects, everything
// on one side of it. The plane holds one numbered slot of the clipping parameter collection,
// publishes its position and axes there every frame while it is shown, and tells each object to
// clip which slot to test. It draws its square, an outline, a centre marker and four corners, and
// can be grabbed by its collision box.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "Components/StaticMeshComponent.h"
#include "VornicClippingNode.generated.h"

class UBoxComponent;
class UMaterial;
class UMaterialInstanceDynamic;
class UMaterialParameterCollection;
class UStaticMesh;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicClippingNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicClippingNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void PostActorCreated() override;
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 6; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/ClippingPlane"); }
	void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	// Every peer tells the objects to clip which slot to test.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetupClippableObjects();
	void OnSceneStart();

	void SetHidePlane(bool b) { bHidePlane = b; }
	bool GetHidePlane() const { return bHidePlane; }
	void SetClippableGUIDs(const TArray<FVornicGUID>& Guids) { ClippableGUIDs = Guids; }
	const TArray<FVornicGUID>& GetClippableGUIDs() const { return ClippableGUIDs; }
	int32 GetClipIndex() const { return ClipIndex; }
	bool AreClippablesSetUp() const { return bClippablesSetUp; }

	UPROPERTY()
	UStaticMeshComponent* PlaneMeshComponent = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PlaneMeshComponentForOutline = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PlaneCenterMeshComponent = nullptr;
	UPROPERTY()
	UStaticMesh* PlaneMesh = nullptr;
	UPROPERTY()
	UStaticMesh* PlaneCornerMesh = nullptr;
	UPROPERTY()
	UStaticMesh* PlaneCenterMesh = nullptr;
	UPROPERTY()
	TArray<UStaticMeshComponent*> PlaneCornersComponents;
	UPROPERTY()
	UMaterialParameterCollection* ClippingMatParams = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* ShapesMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* ShapesMaterial2 = nullptr;
	TWeakObjectPtr<UMaterial> ShapesMaterialParent;
	TWeakObjectPtr<UMaterial> ShapesMaterial2Parent;
	UPROPERTY()
	UBoxComponent* BoxCollision = nullptr;
	// From the loaded record: the square is not drawn (the plane still clips).
	UPROPERTY(Replicated)
	bool bHidePlane = false;
	// Nodes to clip besides those marked "clip".
	UPROPERTY(Replicated)
	TArray<FVornicGUID> ClippableGUIDs;

private:
	void SetupClipComponents();
	void UpdatePlaneCornersAndCenter(const FVector& Centre, const FVector& Right, const FVector& Up);
	void SetSlotScalar(const TCHAR* Name, float Value);
	void SetSlotVector(const TCHAR* Name, const FVector& Value);

	int32 ClipIndex = INDEX_NONE;
	bool bIsCopy = false;
	bool bClippablesSetUp = false;
};
