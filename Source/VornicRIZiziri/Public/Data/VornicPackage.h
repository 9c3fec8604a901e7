// One opened package's entity registry: every entity of the package under its key.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "UObject/Object.h"
#include "VornicPackage.generated.h"

class AVornicDocumentNode;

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

	// Set while the package is being removed; lookups then treat it as gone.
	void BeginDestroyPackage();
	bool IsBeingDestroyed() const { return bBeingDestroyed; }

	// The package's document node, null when it has none.
	AVornicDocumentNode* GetDocumentNode() const { return DocumentNode; }
	void SetDocumentNode(AVornicDocumentNode* Node) { DocumentNode = Node; }
	UPROPERTY()
	AVornicDocumentNode* DocumentNode = nullptr;

private:
	int32 PackageID = -1;
	TMap<FVornicGUID, FVornicEntityRef> Entities;
	int32 NetEntityCount = 0;
	TArray<FVornicGUID> NetCopies;
	TArray<FVornicGUID> NetRuntime;
	bool bBeingDestroyed = false;
};
