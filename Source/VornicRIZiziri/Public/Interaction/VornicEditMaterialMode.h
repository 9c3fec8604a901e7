// The material picker: while a pointer is pressed it marks the 3D object node under it that has a
// material; the release announces that material to the scene UI's material tool.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Interaction/VornicInteractionMode.h"
#include "VornicEditMaterialMode.generated.h"

class AVornicMaterial;
class AVornicTransformNode;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnMaterialPicked, AVornicMaterial*, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicEditMaterialMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	UVornicEditMaterialMode() { bHandlesHover = true; }

	struct FInterData
	{
		int32 InteractionID = -1;
		bool bHasHit = false;
		FHitResult Hit;
		bool bPressed = false;
		TWeakObjectPtr<AVornicTransformNode> Target;
	};

	EInteractionMode GetInteractionType() const override { return EInteractionMode::EditMaterial; }
	void OnModeEnabled() override;
	void OnModeDisabled() override;
	void TickMode(float DeltaTime) override;
	bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel) override;
	bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction) override;
	void CancelInteraction(int32 InteractionID) override;
	bool UpdateHighlight() override;
	bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow) override;
	void UpdateTarget();

	// Highlight codes of a pick candidate and of none.
	static constexpr int32 CandidateHighlight = 34;

	FVornicOnMaterialPicked OnMaterialPicked;
	TMap<int32, FInterData> InterData;
};
