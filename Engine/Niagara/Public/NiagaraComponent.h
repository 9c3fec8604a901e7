// UNiagaraComponent: shows one particle effect system with per-component overrides of its user
// parameters. Activation and visibility are the component's own.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "NiagaraComponent.generated.h"

class UNiagaraSystem;

UCLASS(BlueprintType)
class NIAGARA_API UNiagaraComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	// Shows System (none: nothing); with bResetExistingOverrideParameters the overrides are dropped.
	void SetAsset(UNiagaraSystem* System, bool bResetExistingOverrideParameters = true);
	UNiagaraSystem* GetAsset() const { return Asset; }

	void SetFloatParameter(FName Name, float Value) { FloatOverrides.Add(Name, Value); }
	void SetVectorParameter(FName Name, FVector Value) { VectorOverrides.Add(Name, Value); }
	void SetColorParameter(FName Name, FLinearColor Value) { ColorOverrides.Add(Name, Value); }
	void SetBoolParameter(FName Name, bool Value) { BoolOverrides.Add(Name, Value); }
	// The override of that name, null when none was set.
	const float* FindFloatParameter(FName Name) const { return FloatOverrides.Find(Name); }
	const FVector* FindVectorParameter(FName Name) const { return VectorOverrides.Find(Name); }
	const FLinearColor* FindColorParameter(FName Name) const { return ColorOverrides.Find(Name); }
	const bool* FindBoolParameter(FName Name) const { return BoolOverrides.Find(Name); }

private:
	UPROPERTY()
	UNiagaraSystem* Asset = nullptr;
	TMap<FName, float> FloatOverrides;
	TMap<FName, FVector> VectorOverrides;
	TMap<FName, FLinearColor> ColorOverrides;
	TMap<FName, bool> BoolOverrides;
};
