// The per-world scene data: the opened packages indexed by package id, network entities waiting
// for their package, and the derivation of keys for run-time copies.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Data/VornicPackage.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "VornicData.generated.h"

// Network entities waiting for their package, by package id. The game instance owns the map so that
// it outlives a scene data object; the scene data takes a shared reference to it.
using FVornicPendingNetEntities = TMap<int32, TArray<FVornicEntityRef>>;

UCLASS()
class VORNICRIZIZIRI_API UVornicData : public UObject
{
	GENERATED_BODY()

public:
	// The package id of the scene's main (first-loaded) package.
	static int32 MainPackageID;

	// Creates the package of that id (the list grows as needed) and registers the network entities
	// that waited for it. Null for a negative id or an id already in use.
	UVornicPackage* AddPackage(int32 PackageID);
	// Removes the package: its slot becomes empty, the other packages keep their ids.
	void RemovePackage(int32 PackageID);
	// The package of that id; null when out of range, empty or being destroyed.
	UVornicPackage* GetPackage(int32 PackageID) const;
	void ListValidPackages(TArray<UVornicPackage*>& Out) const;
	int32 GetNumPackageSlots() const { return Packages.Num(); }

	template <typename T>
	TSharedPtr<T> GetVornicObjectEntity(const FVornicGUID& Key) const
	{
		const FVornicEntityRef* Ref = FindRef(Key);
		return Ref ? StaticCastSharedPtr<T>(Ref->GetObject()) : TSharedPtr<T>();
	}

	// Registers a replicated entity with the package of its key, or parks it until that package exists.
	void AddNetEntity(IVornicEntity* Entity);
	void SetPendingNetEntities(const TSharedPtr<FVornicPendingNetEntities>& InPending) { PendingNetEntities = InPending; }
	const TSharedPtr<FVornicPendingNetEntities>& GetPendingNetEntities() const { return PendingNetEntities; }

	// Keys of run-time copies: a pre-assigned derivation first, else a new key (random when
	// derivation is off or the source is zero, else derived from the source and a per-source counter,
	// skipping keys that a package already holds). An active collector records (source, derived).
	FGuid DeriveGuid(const FGuid& Source);
	// Tries the derived keys after the source's counter (up to 10000 ahead); stops at the first that
	// no package holds; a held candidate that Test accepts advances the counter and is returned.
	TOptional<FGuid> AdoptDerivedGuid(const FGuid& Source, TFunctionRef<bool(const FGuid&)> Test);
	void PreassignDerivedGuid(const FGuid& Source, const FGuid& Derived) { PreassignedDerivations.Add(Source, Derived); }
	void SetDerivationEnabled(bool bEnabled) { bDerivationEnabled = bEnabled; }
	TArray<TPair<FGuid, FGuid>>* DerivationCollector = nullptr;
	// The derived key of (source, counter value).
	static FGuid DerivedGuidOf(const FGuid& Source, int32 Counter);

	TSet<FVornicGUID> DeletedKeys;

	// The opened scene's nodes, in the order the reader built them.
	UPROPERTY()
	TArray<AVornicTransformNode*> SceneNodes;

private:
	const FVornicEntityRef* FindRef(const FVornicGUID& Key) const;
	bool AnyPackageHolds(const FGuid& Guid) const;

	UPROPERTY()
	TArray<UVornicPackage*> Packages;

	TSharedPtr<FVornicPendingNetEntities> PendingNetEntities = MakeShared<FVornicPendingNetEntities>();
	TMap<FGuid, FGuid> PreassignedDerivations;
	TMap<FGuid, int32> DerivationCounters;
	bool bDerivationEnabled = true;
};
