// A mesh node drawn as a container holding a liquid. It keeps a volume (cubic centimetres), shows
// its fill level through the parameters of a fluid material and pours: tilted far enough for its
// level, a particle stream runs from its top and a share of its capacity moves each frame into the
// liquid node found straight below. The volume can be bound to a scene variable, which then reads
// it in litres.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/EventsVariable.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Vornic3DLiquidNode.generated.h"

class AVornicViewerGameState;
class UMaterialInstanceDynamic;
class UNiagaraComponent;
struct FVornicRenderInfo;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DLiquidNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornic3DLiquidNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void Tick(float DeltaSeconds) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Binds the variable, gives the stream and the mesh their assets, places and scales the stream
	// at the container's top, sizes the capacity from the mesh width and shows the level.
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;
	// A liquid node never shows a highlight.
	void UpdateHighlightState() override {}

	UFUNCTION(BlueprintCallable)
	float GetFluidFill() const { return FluidFill; }
	UFUNCTION(BlueprintCallable)
	float GetCurrentVolume() const { return CurrentVolume; }
	UFUNCTION(BlueprintCallable)
	float GetMaxVolume() const { return MaxVolume; }
	UFUNCTION(BlueprintCallable)
	FLinearColor GetFluidColor() const { return FluidColor; }
	UFUNCTION(BlueprintCallable)
	FLinearColor GetMixedColor() const { return MixedColor; }
	// The setters store the value only: no material and no variable update.
	UFUNCTION(BlueprintCallable)
	void SetFluidFill(float InFluidFill) { FluidFill = InFluidFill; }
	UFUNCTION(BlueprintCallable)
	void SetCurrentVolume(float InCurrentVolume) { CurrentVolume = InCurrentVolume; }
	UFUNCTION(BlueprintCallable)
	void SetMaxVolume(float InMaxVolume) { MaxVolume = InMaxVolume; }
	UFUNCTION(BlueprintCallable)
	void SetFluidColor(FLinearColor InFluidColor) { FluidColor = InFluidColor; }
	UFUNCTION(BlueprintCallable)
	void SetMixedColor(FLinearColor InMixedColor) { MixedColor = InMixedColor; }
	// Sets the fill level (clamped to 0..1), moves the liquid surface in the material (hidden when
	// empty) and writes the volume in litres to the bound variable.
	UFUNCTION(BlueprintCallable)
	void UpdateFluid(float FillAmount);
	// The scene's render information: its environment cube map reaches the fluid material.
	UFUNCTION()
	void OnApplyRenderInfo(AVornicViewerGameState* GameState, const FVornicRenderInfo& RenderInfo);

	const FVornicGUID& GetVariableGUID() const { return VariableGUID; }
	UEventsVariable* GetBoundVariable() const { return BoundVariable.Get(); }
	UMaterialInstanceDynamic* GetFluidMaterial() const { return FluidMaterial; }
	const FVector& GetPourOrigin() const { return PourOrigin; }
	// The tilt, in degrees, beyond which a container at that fill level pours.
	static float PourThreshold(float Fill);

	UPROPERTY()
	UNiagaraComponent* PouringLiquidSystem = nullptr;
	// Kept for scripts and copied with the node; it affects nothing else.
	UPROPERTY(Replicated)
	FLinearColor MixedColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
	UPROPERTY(Replicated)
	FLinearColor FluidColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
	// 0 (empty) to 1 (full).
	UPROPERTY(Replicated)
	float FluidFill = 0.0f;
	// Capacity, cubic centimetres.
	UPROPERTY(Replicated)
	float MaxVolume = 0.0f;
	// Content, cubic centimetres (the document holds litres).
	UPROPERTY(Replicated)
	float CurrentVolume = 0.0f;
	UPROPERTY(Replicated)
	FVornicGUID VariableGUID;

	// The share of the pouring node's capacity moved per frame.
	float FlowRate = 0.0005f;

private:
	// The stream's particle count (0: no particles).
	void SetStreamCount(float Count);
	// The material's liquid surface at the fill level (hidden when empty).
	void ShowLevel();
	// Moves up to one frame's share into Target, never more than this node holds nor more than the
	// target has room for.
	void PourInto(AVornic3DLiquidNode* Target);

	FVector PourOrigin = FVector::ZeroVector;
	TWeakObjectPtr<UEventsVariable> BoundVariable;
	UPROPERTY(Transient)
	UMaterialInstanceDynamic* FluidMaterial = nullptr;
	// The level the material shows.
	float ShownFill = 0.0f;
};
