// The placeholder of a model being brought into the running scene (an imported package, a catalog
// item, a package imported by a node action or a script): a box with eight corner markers and a
// progress column that rises while the package is fetched and read. The player aims and moves the
// box; once read, the model is fitted into it, takes over the player's scene-building target and the
// placeholder goes. On a server the model stays hidden for the server's viewer until every client has
// read it.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicPlacementActor.generated.h"

class AVornicController;
class AVornicDocumentNode;
class UMaterialInstanceDynamic;
struct FVornicReadOperation;
struct FVornicReaderEventData;
struct FVRPackageCache;

UCLASS()
class VORNICRIZIZIRI_API AVornicPlacementActor : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicPlacementActor();
	~AVornicPlacementActor() override;

	// A placeholder in the owner's world at the transform, owned by the owner, with a new document
	// node for the path or URL; null when the owner has no authority. The caller then calls Start().
	static AVornicPlacementActor* Spawn(AActor* Owner, const FString& PathOrUrl, const FTransform& Transform, bool bInKeepNodeLocation,
		bool bInMakeGrabbable);
	// Gives the placeholder itself a grab action on the first channel.
	void MakeGrabbable();
	// A catalog item placed by a player: grabbable, started, and the player's scene-building target
	// (held at the requested distance when the target information asks for one).
	void CatalogItemSetup(const FVornicSetTargetInfo& Info, AVornicController* Controller);
	// Starts loading the document: binds its events, loads it and shows the progress column once
	// the package is being fetched or read.
	void Start();
	// When the local player's scene-building target is this placeholder, makes NewTarget (null
	// clears it) the target, held at Distance when that is above 0.
	void ReplaceTarget(AVornicTransformNode* NewTarget, float Distance);
	// How far in front of the first player a model of the half extent is held: farther for bigger
	// models, never through a wall. False (nothing changed) unless that player's scene-building
	// target is this placeholder and its move information is known.
	bool GetSizedSpawnDistance(const FVector& HalfExtent, float& OutDistance, IVornicCharacterInterface** OutCharacter) const;

	// The document node's events.
	void OnReqeustUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress);
	void OnReadFinished(const FVornicReaderEventData& EventData);
	void OnReadFailed(const FVornicReadOperation* Operation);
	void OnReadProgress(const FVornicReadOperation* Operation);
	void OnPlayerDocStateChanged();

	// Engine and node overrides.
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	FBox GetOverallBoundingBox() override;
	void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren) override;
	// The placeholder's collision is its box's alone.
	void SetNodeCollisionEnabled(bool bEnable) override;
	void SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) override;
	UPrimitiveComponent* GetValidBoundComponent() override;

	UFUNCTION()
	void OnRep_DocumentNode();
	UFUNCTION()
	void OnRep_ServerBounds();

	// The box's parts.
	void BuildCorners();
	void UpdateCorners();
	void SetupProgressMesh();
	// The column stands on the box's floor and reaches its top at 100 per cent.
	void ScaleMeshWithProgress(int32 Percent);
	// Fits the read model into the box, hangs it under the scene root and, when asked, makes it
	// grabbable (on the authority only).
	void SetupImportedScene(AVornicTransformNode* Node);

	// Place the read model at its own location instead of centring it in the box.
	bool bKeepNodeLocation = false;
	bool bMakeGrabbable = true;
	UPROPERTY(ReplicatedUsing = OnRep_DocumentNode)
	AVornicDocumentNode* TheDocument = nullptr;
	UPROPERTY()
	UBoxComponent* PlacementMeshComponent = nullptr;
	UPROPERTY()
	UStaticMesh* CubeMesh = nullptr;
	UPROPERTY()
	UStaticMeshComponent* ProgressMeshComponent = nullptr;
	UPROPERTY()
	UMaterial* ParentMaterial = nullptr;
	UPROPERTY()
	TArray<UStaticMeshComponent*> CornersMeshComponent;
	UPROPERTY()
	UStaticMesh* CornerMesh = nullptr;
	// The last download progress in per cent; 0 when nothing was downloaded.
	int32 DownloadProgress = 0;
	bool bAwaitingFirstUpdate = true;
	// The spawn distance is computed once the model's size is known.
	bool bSizedDistancePending = false;
	float RequestedDistance = 0.0f;
	// 1 once the package's bounding box sized the box.
	float BoundsKnown = 0.0f;
	// The package's bounding box as the server applied it.
	UPROPERTY(ReplicatedUsing = OnRep_ServerBounds)
	FBox ServerBounds = FBox(ForceInit);
	// The path or URL the placeholder was spawned for.
	FString SourcePath;

private:
	// Binds the document node's four loading events to this placeholder.
	void BindDocumentEvents();
	// Sizes the box to a package bounding box (document units: the box becomes 100 x its size wide).
	void ApplyBounds(const FBox& Box);
	// Makes this placeholder the first player's target again, held at the distance sized for the box.
	bool RetargetAtSizedDistance();
	// Rotation and scale of the box, and its centre for the centre of the node's contents.
	void ApplyFittingTransform(AVornicTransformNode* Node) const;
	// The world box of the placement box.
	FBox GetBoxBounds() const;
	float GetMinBoxScale() const;
	UMaterialInstanceDynamic* MakeHelperMaterial() const;
	// Ends the placement after a failed request or read.
	void EndFailedPlacement();

	FDelegateHandle PlayerStateHandle;
	bool bDocumentEventsBound = false;
};
