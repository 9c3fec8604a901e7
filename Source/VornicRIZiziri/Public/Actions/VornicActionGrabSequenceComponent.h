// The grab-sequence action ("grab rail"): while a user grabs the node, the node follows the path of
// an animation sequence instead of the hand. The bound sequence is a replicated record.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionGrabSequenceComponent.generated.h"

class AVornicAnimationSequence;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabSequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionGrabSequenceComponent>(Outer); }
	UVornicActionGrabSequenceComponent();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	// Binds the rail (null unbinds); a running grab ends when the rail changes under it.
	void ChangeSequence(AVornicAnimationSequence* InSequence);
	AVornicAnimationSequence* GetSequence() const;
	// How often the rail was changed (each change ends a running grab).
	int32 GetNumRailChanges() const { return NumRailChanges; }

	UPROPERTY(Replicated)
	int32 SequencePackageID = -1;
	UPROPERTY(Replicated)
	FString SequenceName;
	UPROPERTY(Replicated)
	FVornicGUID SequenceGUID;
	UPROPERTY(Replicated)
	float SequenceScale = 1.0f;

private:
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
	int32 NumRailChanges = 0;
};
