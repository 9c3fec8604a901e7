// One opened package's entity registry: every entity of the package under its key.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Data/VornicEventDiagram.h"
#include "UObject/Object.h"
#include "VornicPackage.generated.h"

class AVornicAnimationSequence;
class AVornicDocumentNode;
class AVornicSceneState;
class AVornicTransformNode;
class UVornicActionComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicPackage : public UObject
{
	GENERATED_BODY()

public:
	void InitPackage(int32 InPackageID) { PackageID = InPackageID; }
	int32 GetPackageID() const { return PackageID; }

	// Registers an entity under its key; a network entity raises the package's network counters
	// (copies and run-time entities have lists of their own) and is told it was added.
	void AddEntity(const FVornicEntityRef& Ref);
	// A material actor that arrived as a network copy takes the look of its source.
	void LoadNetCopy(IVornicEntity* Entity);
	// Registers a plain data object under its key.
	void AddBasicEntity(const TSharedPtr<IVornicObject>& Entity);
	// The registered reference of the key, null when the package does not know it.
	FVornicEntityRef* GetEntityRef(const FVornicGUID& Key);
	const FVornicEntityRef* GetEntityRef(const FVornicGUID& Key) const;
	void RemoveVornicEntity(const FVornicGUID& Key);
	bool HasEntityGuid(const FGuid& Guid) const;
	int32 GetNumEntities() const { return Entities.Num(); }
	int32 GetNumNetEntities() const { return NetEntityCount; }
	const TArray<FVornicGUID>& GetNetCopies() const { return NetCopies; }
	const TArray<FVornicGUID>& GetNetRuntimeEntities() const { return NetRuntime; }
	// On a network client after the package's document was read: completes the copies and the
	// run-time nodes that arrived by replication.
	void LoadNetCopyEntities();
	void LoadNetRuntimeEntities();

	// Set while the package is being removed; lookups then treat it as gone.
	void BeginDestroyPackage();
	bool IsBeingDestroyed() const { return bBeingDestroyed; }

	// The package's document node, null when it has none.
	AVornicDocumentNode* GetDocumentNode() const { return DocumentNode; }
	void SetDocumentNode(AVornicDocumentNode* Node) { DocumentNode = Node; }
	UPROPERTY()
	AVornicDocumentNode* DocumentNode = nullptr;

	// Node actions by their number in the package: a later action of the same number replaces the
	// earlier one; GetVornicAction answers only while the action lives.
	void AddVornicAction(UVornicActionComponent* Action);
	UVornicActionComponent* GetVornicAction(int32 ActionID) const;

	// Scene states, sequences and event diagrams --------------------------------------------------
	// Appends the state and maps its key to it.
	void AddSceneState(AVornicSceneState* State);
	AVornicSceneState* FindSceneState(const FVornicGUID& Key) const;
	void AddSequence(AVornicAnimationSequence* Sequence);
	AVornicAnimationSequence* FindSequences(const FVornicGUID& Key) const;
	void SetMainAnimation(AVornicAnimationSequence* Sequence) { MainAnimation = Sequence; }
	void AddEventDiagram(FVornicEventDiagram Diagram) { EventDiagrams.Add(MoveTemp(Diagram)); }
	TArray<FVornicEventDiagram> GetAllEventDiagrams() const { return EventDiagrams; }

	TArray<AVornicSceneState*> SceneStates;
	TArray<AVornicAnimationSequence*> Sequences;
	AVornicAnimationSequence* MainAnimation = nullptr;

	// Node names: transform nodes are also indexed by their node name (compared ignoring case).
	TArray<AVornicTransformNode*> GetNodesByName(const FString& Name) const;
	// Moves the node's name entry from OldName to its current name.
	void RenameEntity(AVornicTransformNode* Node, const FString& OldName);
	// Every registered reference, in map order.
	const TMap<FVornicGUID, FVornicEntityRef>& GetEntities() const { return Entities; }

	// True when the package's document node has been read on this machine.
	bool IsLocallyLoaded() const;
	// True when the server's count of network entities is known (non-zero) and reached here.
	bool IsNetEntitiesReplicated() const { return ServerNumNetEntites != 0 && NetEntityCount >= ServerNumNetEntites; }
	int32 ServerNumNetEntites = 0;

private:
	void AddNodeName(AVornicTransformNode* Node);
	void RemoveNodeName(AVornicTransformNode* Node, const FString& Name);

	int32 PackageID = -1;
	TMap<FVornicGUID, TWeakObjectPtr<AVornicSceneState>> SceneStateMap;
	TMap<int32, TWeakObjectPtr<UVornicActionComponent>> Actions;
	TMap<FVornicGUID, TWeakObjectPtr<AVornicAnimationSequence>> SequenceMap;
	TArray<FVornicEventDiagram> EventDiagrams;
	TMap<FString, TArray<TWeakObjectPtr<AVornicTransformNode>>> NodesByName;
	TMap<FVornicGUID, FVornicEntityRef> Entities;
	int32 NetEntityCount = 0;
	TArray<FVornicGUID> NetCopies;
	TArray<FVornicGUID> NetRuntime;
	bool bBeingDestroyed = false;
};
