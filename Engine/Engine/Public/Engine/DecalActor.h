// ADecalActor: an actor whose root is a decal component.
#pragma once

#include "CoreMinimal.h"
#include "Components/DecalComponent.h"
#include "GameFramework/Actor.h"
#include "DecalActor.generated.h"

UCLASS()
class ENGINE_API ADecalActor : public AActor
{
	GENERATED_BODY()
public:
	ADecalActor();

	UDecalComponent* GetDecal() const { return Decal; }
	UFUNCTION(BlueprintCallable)
	void SetDecalMaterial(UMaterialInterface* NewDecalMaterial);
	UFUNCTION(BlueprintCallable)
	UMaterialInterface* GetDecalMaterial() const;

private:
	UPROPERTY()
	TObjectPtr<UDecalComponent> Decal;
};
