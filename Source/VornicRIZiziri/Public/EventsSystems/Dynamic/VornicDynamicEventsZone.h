// Users walking into and out of zones: a zone is the collision of a target node (input 1: a node or
// a query's nodes) and its subtree; a user is a player's character, known by its player ID. The
// kinds trip a user zone of the event manager, which tells the room and runs the zone here; every
// machine of a room runs its own zone of the same key, so the event fires everywhere.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsZone.generated.h"

class AActor;
class AVornicController;
class AVornicTransformNode;
class UPrimitiveComponent;
struct FHitResult;

// What both zone kinds keep.
struct VORNICRIZIZIRI_API FVornicUserZoneRecords
{
	TSet<TWeakObjectPtr<AVornicTransformNode>> TargetNodes;
	TMap<uint32, TWeakObjectPtr<UPrimitiveComponent>> ComponentsById;
	TMultiMap<FVornicGUID, uint32> ZoneComponentIds;
	// A component belongs to one zone at a time: the last one set up.
	TMap<uint32, FVornicGUID> ComponentZones;
	// Overlaps in progress per (player ID, zone): (zone component, user component).
	TMap<TTuple<int32, FVornicGUID>, TSet<TTuple<uint32, uint32>>> UserZoneOverlaps;
};

// "User Entered Node": the first overlap of a user's character with a zone begins.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserEnter : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	void RunZone(const FVornicGUID& ZoneGuid, AVornicController* Controller);

	FVornicUserZoneRecords Records;
};

// "User Exited Node": the last overlap of a user's character with a zone ends.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserLeave : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	void RunZone(const FVornicGUID& ZoneGuid, AVornicController* Controller);

	FVornicUserZoneRecords Records;
};
