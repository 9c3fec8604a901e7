// UDecalComponent: a material projected onto the surfaces inside a box (DecalSize half extents,
// projected along the component's X). Its settings, fading and bounds are kept here; the renderer
// projects it.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ObjectPtr.h"
#include "DecalComponent.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;

UCLASS(BlueprintType)
class ENGINE_API UDecalComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UDecalComponent();

	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> DecalMaterial;
	// Half extents of the projection box.
	UPROPERTY(EditAnywhere)
	FVector DecalSize = FVector(128, 256, 256);
	// Higher values draw over lower ones.
	UPROPERTY(EditAnywhere)
	int32 SortOrder = 0;
	// Screen size below which the decal fades out (0: never).
	UPROPERTY(EditAnywhere)
	float FadeScreenSize = 0.01f;
	UPROPERTY(EditAnywhere)
	float FadeStartDelay = 0.f;
	UPROPERTY(EditAnywhere)
	float FadeDuration = 0.f;
	UPROPERTY(EditAnywhere)
	float FadeInStartDelay = 0.f;
	UPROPERTY(EditAnywhere)
	float FadeInDuration = 0.f;
	UPROPERTY(EditAnywhere)
	uint8 bDestroyOwnerAfterFade : 1;

	UFUNCTION(BlueprintCallable)
	void SetDecalMaterial(UMaterialInterface* NewDecalMaterial);
	UFUNCTION(BlueprintCallable)
	UMaterialInterface* GetDecalMaterial() const { return DecalMaterial; }
	UFUNCTION(BlueprintCallable)
	UMaterialInstanceDynamic* CreateDynamicMaterialInstance();
	UFUNCTION(BlueprintCallable)
	void SetSortOrder(int32 Value);
	UFUNCTION(BlueprintCallable)
	void SetFadeScreenSize(float NewFadeScreenSize);
	// Fades out from StartDelay over Duration on the engine clock (the owner is destroyed at the
	// end when bDestroyOwnerAfterFade).
	UFUNCTION(BlueprintCallable)
	void SetFadeOut(float StartDelay, float Duration, bool DestroyOwnerAfterFade = true);
	UFUNCTION(BlueprintCallable)
	void SetFadeIn(float StartDelay, float Duaration);
	// Opacity from the fades at this moment (1: fully shown).
	float GetFadeAlpha() const;
	// The component transform with the box size as scale (a unit cube placed on the box).
	FTransform GetTransformIncludingDecalSize() const;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	float FadeClock = 0.f;
	bool bFadingOut = false;
	bool bFadingIn = false;
};
